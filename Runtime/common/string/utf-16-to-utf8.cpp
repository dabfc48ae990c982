/* UTF-16 to UTF-8: sizing (the validating first pass) and the conversion into a caller's buffer
   or a new allocation. */
#include <rt/err.h>
#include <rt/mem.h>
#include <rt/utf16.h>

#include "utf-internal.h"

namespace {

/* Reads the code point at pwsz[i] within cwc units: 0 with *pCp and *pcwcCp, or a status. */
int rtUtf16ReadCp(const RTUTF16 *pwsz, size_t i, size_t cwc, RTUNICP *pCp, size_t *pcwcCp)
{
    RTUNICP const wc = pwsz[i];
    RTUNICP const wcNext = rtUtf16IsHighSurrogate(wc) && i + 1 < cwc ? pwsz[i + 1] : 0;
    return rtUtf16CombineUnits(wc, wcNext, pCp, pcwcCp);
}

/* Validates up to the terminator or cwc units: the UTF-8 bytes needed and the units read. */
int rtUtf16Walk(const RTUTF16 *pwsz, size_t cwc, size_t *pcch, size_t *pcwcText)
{
    size_t i = 0;
    size_t cch = 0;
    while (i < cwc && pwsz[i] != 0)
    {
        RTUNICP uCp;
        size_t cwcCp;
        int rc = rtUtf16ReadCp(pwsz, i, cwc, &uCp, &cwcCp);
        if (RT_FAILURE(rc))
            return rc;
        cch += rtUtf8CpLength(uCp);
        i += cwcCp;
    }
    *pcch = cch;
    *pcwcText = i;
    return RTINF_SUCCESS;
}

/* Second pass over the cwcText units rtUtf16Walk sized, into psz of cchCapacity bytes (at
   least one), terminated. It checks again what it writes instead of trusting the walk: a unit
   that does not decode or a text that would not fit with its terminator ends it with a
   status, the output terminated where it stopped. */
int rtUtf16EncodeToUtf8(const RTUTF16 *pwsz, size_t cwcText, char *psz, size_t cchCapacity)
{
    size_t iOut = 0;
    int rc = RTINF_SUCCESS;
    for (size_t i = 0; i < cwcText;)
    {
        RTUNICP uCp;
        size_t cwcCp;
        rc = rtUtf16ReadCp(pwsz, i, cwcText, &uCp, &cwcCp);
        if (RT_FAILURE(rc))
            break;
        size_t const cchCp = rtUtf8CpLength(uCp);
        if (cchCapacity - iOut <= cchCp)
        {
            rc = RTERR_BUFFER_OVERFLOW;
            break;
        }
        iOut = (size_t)(RTStrEncodeCp(&psz[iOut], uCp) - psz);
        i += cwcCp;
    }
    psz[iOut] = '\0';
    return rc;
}

} /* namespace */

int RTUtf16CountUtf8Bytes(const RTUTF16 *pwsz, size_t cwc, size_t *pcch)
{
    size_t cch, cwcText;
    int rc = rtUtf16Walk(pwsz, cwc, &cch, &cwcText);
    *pcch = RT_SUCCESS(rc) ? cch : RTSTR_MAX;
    return rc;
}

int RTUtf16ToUtf8Ex(const RTUTF16 *pwsz, size_t cwc, char **ppsz, size_t cch, size_t *pcch,
                    const char *pszTag)
{
    size_t cchText, cwcText;
    int rc = rtUtf16Walk(pwsz, cwc, &cchText, &cwcText);
    if (RT_FAILURE(rc))
        return rc;
    if (pcch)
        *pcch = cchText;

    char *pszAlloc;
    size_t cchCapacity;
    rc = rtStrConvPickOutput(ppsz, cch, cchText, RTERR_NO_STRING_MEMORY, &pszAlloc, &cchCapacity, pszTag);
    if (RT_FAILURE(rc))
        return rc;
    char *pszDst = pszAlloc ? pszAlloc : *ppsz;

    rc = rtUtf16EncodeToUtf8(pwsz, cwcText, pszDst, cchCapacity);
    if (RT_FAILURE(rc))
    {
        RTMemFree(pszAlloc);
        return rc;
    }
    *ppsz = pszDst;
    return RTINF_SUCCESS;
}
