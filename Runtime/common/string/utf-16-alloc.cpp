/* Memory of UTF-16 texts: allocation, copies, length and resizing. They are released with
   RTStrRelease like every other text. */
#include <rt/err.h>
#include <rt/mem.h>
#include <rt/utf16.h>

RTUTF16 *RTUtf16AllocText(size_t cb)
{
    if (cb < 3)
        cb = 2;
    else if (cb & 1)
    {
        if (cb == RTSTR_MAX)
            return NULL;
        cb++;
    }
    RTUTF16 *pwsz = (RTUTF16 *)RTMemAlloc(cb);
    if (pwsz)
        pwsz[0] = 0;
    return pwsz;
}

size_t RTUtf16Length(const RTUTF16 *pwsz)
{
    if (!pwsz)
        return 0;
    size_t cwc = 0;
    while (pwsz[cwc] != 0)
        cwc++;
    return cwc;
}

RTUTF16 *RTUtf16DupText(const RTUTF16 *pwsz)
{
    size_t const cb = (RTUtf16Length(pwsz) + 1) * sizeof(RTUTF16);
    RTUTF16 *pwszCopy = (RTUTF16 *)RTMemAlloc(cb);
    if (pwszCopy)
        __builtin_memcpy(pwszCopy, pwsz, cb);
    return pwszCopy;
}

int RTUtf16Resize(RTUTF16 **ppwsz, size_t cbNew)
{
    if (cbNew == 0)
    {
        RTMemFree(*ppwsz);
        *ppwsz = NULL;
        return RTINF_SUCCESS;
    }
    /* Rounding up the largest odd size would wrap to 0 and release the text. */
    bool const fAlloc = *ppwsz == NULL;
    if (cbNew == RTSTR_MAX)
        return fAlloc ? RTERR_NO_UTF16_MEMORY : RTERR_NO_STRING_MEMORY;
    cbNew = (cbNew + 1) & ~(size_t)1;

    RTUTF16 *pwszNew;
    if (fAlloc)
    {
        pwszNew = (RTUTF16 *)RTMemAlloc(cbNew);
        if (!pwszNew)
            return RTERR_NO_UTF16_MEMORY;
        pwszNew[0] = 0;
    }
    else
    {
        pwszNew = (RTUTF16 *)RTMemRealloc(*ppwsz, cbNew);
        if (!pwszNew)
            return RTERR_NO_STRING_MEMORY;
    }
    pwszNew[cbNew / sizeof(RTUTF16) - 1] = 0;
    *ppwsz = pwszNew;
    return RTINF_SUCCESS;
}
