/* Converter of 's' and 'S': UTF-8 text, UTF-16 text (size 'l') and 32-bit code points
   (size 'L'). Pointers near address zero print a marker instead of being followed. */
#include "format-internal.h"

#include <rt/utf16.h>

namespace {

/* UTF-16 code points, at most cMax (< 0: unbounded); stops at the terminator and at the
   first unit the decoder rejects. */
size_t rtFmtUtf16CountCps(const RTUTF16 *pwsz, int cMax)
{
    size_t cCps = 0;
    while ((cMax < 0 || cCps < (size_t)cMax) && *pwsz)
    {
        RTUNICP Cp;
        if (RTUtf16DecodeCp(&pwsz, &Cp) < 0)
            break;
        cCps++;
    }
    return cCps;
}

size_t rtFmtOutCp(const RTFMTCONV *pConv, RTUNICP Cp)
{
    char achUtf8[8];
    char *pszEnd = RTStrEncodeCp(achUtf8, Cp);
    return rtFmtOut(pConv, achUtf8, (size_t)(pszEnd - achUtf8));
}

size_t rtFmtOutUtf16(const RTFMTCONV *pConv, const RTUTF16 *pwsz)
{
    size_t const cCps = rtFmtUtf16CountCps(pwsz, pConv->cchPrecision);
    size_t cbDone = rtFmtOutRepeat(pConv, ' ', rtFmtPadCount(cCps, pConv->cchWidth, pConv->fFlags, false));
    for (size_t i = 0; i < cCps; i++)
    {
        RTUNICP Cp;
        RTUtf16DecodeCp(&pwsz, &Cp);
        cbDone += rtFmtOutCp(pConv, Cp);
    }
    return cbDone + rtFmtOutRepeat(pConv, ' ', rtFmtPadCount(cCps, pConv->cchWidth, pConv->fFlags, true));
}

size_t rtFmtOutCodePoints(const RTFMTCONV *pConv, const RTUNICP *puszText)
{
    size_t cCps = 0;
    while ((pConv->cchPrecision < 0 || cCps < (size_t)pConv->cchPrecision) && puszText[cCps])
        cCps++;
    size_t cbDone = rtFmtOutRepeat(pConv, ' ', rtFmtPadCount(cCps, pConv->cchWidth, pConv->fFlags, false));
    for (size_t i = 0; i < cCps; i++)
        cbDone += rtFmtOutCp(pConv, puszText[i]);
    return cbDone + rtFmtOutRepeat(pConv, ' ', rtFmtPadCount(cCps, pConv->cchWidth, pConv->fFlags, true));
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
        return rtFmtOutPadded(pConv, szMarker, cch, pConv->cchWidth, pConv->fFlags);
    }
    if (pConv->chArgSize == 'l')
        return rtFmtOutUtf16(pConv, (const RTUTF16 *)pv);
    if (pConv->chArgSize == 'L')
        return rtFmtOutCodePoints(pConv, (const RTUNICP *)pv);
    const char *psz = (const char *)pv;
    return rtFmtOutPadded(pConv, psz, rtFmtStrNLen(psz, pConv->cchPrecision), pConv->cchWidth, pConv->fFlags);
}
