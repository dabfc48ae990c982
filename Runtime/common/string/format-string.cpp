/* Converter of 's' and 'S': UTF-8 text, UTF-16 text (size 'l') and 32-bit code points
   (size 'L'). Pointers near address zero print a marker instead of being followed. */
#include "format-internal.h"

#include <rt/utf16.h>

namespace {

/* The next code point of a UTF-16 text (fUtf16) or of a code-point array; false at the
   terminator and, for UTF-16, at the first unit the decoder rejects. */
bool rtFmtNextCp(const void **ppv, bool fUtf16, RTUNICP *pCp)
{
    if (fUtf16)
    {
        const RTUTF16 *pwsz = (const RTUTF16 *)*ppv;
        if (!*pwsz || RTUtf16DecodeCp(&pwsz, pCp) < 0)
            return false;
        *ppv = pwsz;
        return true;
    }
    const RTUNICP *puc = (const RTUNICP *)*ppv;
    *pCp = *puc;
    *ppv = puc + 1;
    return *pCp != 0;
}

size_t rtFmtOutCp(const RTFMTCONV *pConv, RTUNICP Cp)
{
    char achUtf8[8];
    char *pszEnd = RTStrEncodeCp(achUtf8, Cp);
    return rtFmtOut(pConv, achUtf8, (size_t)(pszEnd - achUtf8));
}

/* A UTF-16 text or a code-point array as UTF-8: at most the precision in code points, padded
   by code points. The writing pass stops where the decoder stops, whatever the count said. */
size_t rtFmtOutWideText(const RTFMTCONV *pConv, const void *pvText, bool fUtf16)
{
    RTUNICP Cp;
    size_t cCps = 0;
    const void *pv = pvText;
    while ((pConv->cchPrecision < 0 || cCps < (size_t)pConv->cchPrecision) && rtFmtNextCp(&pv, fUtf16, &Cp))
        cCps++;
    size_t cbDone = rtFmtOutPadding(pConv, cCps, false);
    pv = pvText;
    for (size_t i = 0; i < cCps && rtFmtNextCp(&pv, fUtf16, &Cp); i++)
        cbDone += rtFmtOutCp(pConv, Cp);
    return cbDone + rtFmtOutPadding(pConv, cCps, true);
}

} // namespace

size_t rtFmtConvString(const RTFMTCONV *pConv)
{
    const void *pv = va_arg(*pConv->pArgs, const void *);
    if (!RT_VALID_PTR(pv))
    {
        const char *pszKind = pConv->chArgSize == 'l' ? "!BadStrW"
                            : pConv->chArgSize == 'L' ? "!BadStrU" : "!BadStr";
        char szMarker[32];
        size_t cch = rtFmtFormatBadPtr(szMarker, pv, pszKind);
        return rtFmtOutPadded(pConv, szMarker, cch);
    }
    if (pConv->chArgSize == 'l' || pConv->chArgSize == 'L')
        return rtFmtOutWideText(pConv, pv, pConv->chArgSize == 'l');
    const char *psz = (const char *)pv;
    return rtFmtOutPadded(pConv, psz, rtFmtStrNLen(psz, pConv->cchPrecision));
}
