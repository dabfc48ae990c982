/* UTF-8 to UTF-16: sizing (the validating first pass) and the conversions into a caller's
   buffer or a new allocation. */
#include <rt/err.h>
#include <rt/mem.h>

#include "utf-internal.h"

namespace {

/* Second pass over input already sized by rtUtf8Walk: cchText bytes into pwsz, terminated.
   The walk has validated those very bytes, so no sequence can fail or exceed U+10FFFF here. */
void rtUtf8DecodeToUtf16(const char *psz, size_t cchText, RTUTF16 *pwsz)
{
    const unsigned char *pb = (const unsigned char *)psz;
    size_t off = 0;
    while (off < cchText)
    {
        if (pb[off] < 0x80)
        {
            *pwsz++ = pb[off++];
            continue;
        }
        RTUNICP uCp = 0;
        size_t cbSeq = 1;
        (void)rtUtf8DecodeSeq(&pb[off], cchText - off, &uCp, &cbSeq);
        if (uCp >= 0x10000)
        {
            uCp -= 0x10000;
            *pwsz++ = (RTUTF16)(0xD800 | (uCp >> 10));
            *pwsz++ = (RTUTF16)(0xDC00 | (uCp & 0x3FF));
        }
        else
            *pwsz++ = (RTUTF16)uCp;
        off += cbSeq;
    }
    *pwsz = 0;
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
    rc = rtStrConvPickOutput(ppwsz, cwc, cwcText, RTERR_NO_UTF16_MEMORY, &pwszAlloc, pszTag);
    if (RT_FAILURE(rc))
        return rc;
    RTUTF16 *pwszDst = pwszAlloc ? pwszAlloc : *ppwsz;

    rtUtf8DecodeToUtf16(psz, cchText, pwszDst);
    *ppwsz = pwszDst;
    return RTINF_SUCCESS;
}

int RTStrToUtf16(const char *psz, RTUTF16 **ppwsz)
{
    *ppwsz = NULL;
    return RTStrToUtf16Ex(psz, RTSTR_MAX, ppwsz, 0, NULL, __FILE__);
}
