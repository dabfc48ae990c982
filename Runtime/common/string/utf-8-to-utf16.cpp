/* UTF-8 to UTF-16: sizing (the validating first pass) and the conversions into a caller's
   buffer or a new allocation. */
#include <rt/err.h>
#include <rt/mem.h>

#include "utf-internal.h"

namespace {

/* Second pass over the cchText bytes rtUtf8Walk sized, into pwsz of cwcCapacity units
   (at least one), terminated. It checks again what it writes instead of trusting the walk:
   a sequence that does not decode, a code point beyond U+10FFFF or a text that would not fit
   with its terminator ends it with a status, the output terminated where it stopped. */
int rtUtf8DecodeToUtf16(const char *psz, size_t cchText, RTUTF16 *pwsz, size_t cwcCapacity)
{
    const unsigned char *pb = (const unsigned char *)psz;
    size_t off = 0;
    size_t iOut = 0;
    int rc = RTINF_SUCCESS;
    while (off < cchText)
    {
        RTUNICP uCp;
        size_t cbSeq;
        rc = rtUtf8ReadCp(pb, off, cchText, &uCp, &cbSeq);
        if (RT_SUCCESS(rc) && uCp > 0x10FFFF)
            rc = RTERR_CODE_POINT_OUT_OF_RANGE;
        if (RT_FAILURE(rc))
            break;
        size_t const cwcCp = uCp >= 0x10000 ? 2 : 1;
        if (cwcCapacity - iOut <= cwcCp)
        {
            rc = RTERR_BUFFER_OVERFLOW;
            break;
        }
        if (cwcCp == 2)
        {
            uCp -= 0x10000;
            pwsz[iOut++] = (RTUTF16)(0xD800 | (uCp >> 10));
            pwsz[iOut++] = (RTUTF16)(0xDC00 | (uCp & 0x3FF));
        }
        else
            pwsz[iOut++] = (RTUTF16)uCp;
        off += cbSeq;
    }
    pwsz[iOut] = 0;
    return rc;
}

} /* namespace */

int RTStrCountUtf16Units(const char *psz, size_t cch, size_t *pcwc)
{
    size_t cwc, cchText;
    int rc = rtUtf8Walk(psz, cch, RTUTF8WALK_UTF16, &cwc, &cchText);
    *pcwc = RT_SUCCESS(rc) ? cwc : RTSTR_MAX;
    return rc;
}

int RTStrToUtf16Ex(const char *psz, size_t cch, RTUTF16 **ppwsz, size_t cwc, size_t *pcwc,
                   const char *pszTag)
{
    size_t cwcText, cchText;
    int rc = rtUtf8Walk(psz, cch, RTUTF8WALK_UTF16, &cwcText, &cchText);
    if (RT_FAILURE(rc))
        return rc;
    if (pcwc)
        *pcwc = cwcText;

    RTUTF16 *pwszAlloc;
    size_t cwcCapacity;
    rc = rtStrConvPickOutput(ppwsz, cwc, cwcText, RTERR_NO_UTF16_MEMORY, &pwszAlloc, &cwcCapacity, pszTag);
    if (RT_FAILURE(rc))
        return rc;
    RTUTF16 *pwszDst = pwszAlloc ? pwszAlloc : *ppwsz;

    rc = rtUtf8DecodeToUtf16(psz, cchText, pwszDst, cwcCapacity);
    if (RT_FAILURE(rc))
    {
        RTMemFree(pwszAlloc);
        return rc;
    }
    *ppwsz = pwszDst;
    return RTINF_SUCCESS;
}

int RTStrToUtf16(const char *psz, RTUTF16 **ppwsz)
{
    *ppwsz = NULL;
    return RTStrToUtf16Ex(psz, RTSTR_MAX, ppwsz, 0, NULL, __FILE__);
}
