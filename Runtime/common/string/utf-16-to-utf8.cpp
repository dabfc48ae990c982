/* UTF-16 to UTF-8: sizing (the validating first pass) and the conversion into a caller's buffer
   or a new allocation. */
#include <rt/err.h>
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
        cch += uCp < 0x80 ? 1 : rtUtf8EncodedLength(uCp);
        i += cwcCp;
    }
    *pcch = cch;
    *pcwcText = i;
    return RTINF_SUCCESS;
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
    rc = rtStrConvPickOutput(ppsz, cch, cchText, RTERR_NO_STRING_MEMORY, &pszAlloc, pszTag);
    if (RT_FAILURE(rc))
        return rc;
    char *pszDst = pszAlloc ? pszAlloc : *ppsz;

    /* The walk has validated these very units, so no code point can fail here. */
    char *pszOut = pszDst;
    for (size_t i = 0; i < cwcText;)
    {
        RTUNICP uCp = 0;
        size_t cwcCp = 1;
        (void)rtUtf16ReadCp(pwsz, i, cwcText, &uCp, &cwcCp);
        pszOut = RTStrEncodeCp(pszOut, uCp);
        i += cwcCp;
    }
    *pszOut = '\0';
    *ppsz = pszDst;
    return RTINF_SUCCESS;
}
