/* Texts cut out of other texts: the base name of a path ("%Rbn"), the function name of a
   signature ("%Rfn"), and big-endian UTF-16 text ("%lRbs"). */
#include "format-internal.h"

#include <rt/path.h>
#include <rt/utf16.h>

namespace {

/* Where a path's last name may begin after: a separator or a drive's colon. */
inline bool rtFmtIsNameBoundary(char ch)
{
    return RTPathIsSep(ch) || ch == ':';
}

size_t rtFmtOutBaseName(const RTFMTCONV *pConv, const char *psz)
{
    size_t const cch = __builtin_strlen(psz);
    size_t offEndOfName = cch; /* before a trailing run of separators */
    while (offEndOfName > 0 && rtFmtIsNameBoundary(psz[offEndOfName - 1]))
        offEndOfName--;
    size_t offStart = offEndOfName;
    while (offStart > 0 && !rtFmtIsNameBoundary(psz[offStart - 1]))
        offStart--;
    /* A text of separators only is output whole; a trailing run stays with its component. */
    return rtFmtOut(pConv, psz + offStart, cch - offStart);
}

size_t rtFmtOutFunctionName(const RTFMTCONV *pConv, const char *psz)
{
    const char *pszStart = psz;
    const char *pch = psz;
    int iDepth = 0;
    while (*pch)
    {
        char const ch = *pch;
        if (ch == ' ' || ch == '\t')
        {
            while (*pch == ' ' || *pch == '\t' || *pch == '(')
                pch++;
            // A blank outside angle brackets means that what came before was a return type or
            // qualifier, so the name restarts here. "int foo(int)" gives "foo", while the blank in
            // "A<int, char>::f(int)" is at depth 1 and the whole "A<int, char>::f" is kept.
            if (*pch && iDepth == 0)
                pszStart = pch;
            continue;
        }
        if (ch == '(')
            break;
        if (ch == '<')
            iDepth++;
        else if (ch == '>')
            iDepth--;
        pch++;
    }
    return rtFmtOut(pConv, pszStart, (size_t)(pch - pszStart));
}

inline uint16_t rtFmtBigUnit(const uint8_t *pb)
{
    // Built from single bytes, so the result does not depend on the byte order of the host: 00 41
    // gives 0x0041.
    return (uint16_t)(pb[0] << 8 | pb[1]);
}

/* Decodes the code point at *ppb within cUnitsLeft units; a high surrogate in the last unit
   is not paired with whatever lies beyond the limit. */
RTUNICP rtFmtBigNextCp(const uint8_t **ppb, size_t cUnitsLeft)
{
    uint16_t const u16 = rtFmtBigUnit(*ppb);
    if (cUnitsLeft < 2 && u16 >= 0xD800 && u16 <= 0xDBFF)
    {
        *ppb += 2;
        return RTUNICP_INVALID;
    }
    const RTUTF16 *pwsz = (const RTUTF16 *)(const void *)*ppb;
    RTUNICP Cp;
    RTUtf16BigDecodeCp(&pwsz, &Cp);
    *ppb = (const uint8_t *)(const void *)pwsz;
    return Cp;
}

size_t rtFmtOutBigEndianUtf16(const RTFMTCONV *pConv, const void *pv)
{
    alignas(2) static const uint8_t s_abNull[] = { 0, '<', 0, 'N', 0, 'U', 0, 'L', 0, 'L', 0, '>', 0, 0 };
    const uint8_t *pb = RT_VALID_PTR(pv) ? (const uint8_t *)pv : s_abNull;

    // The precision limits UTF-16 units, not characters, and is tested before the unit is read, so
    // the text needs no terminator within that limit.
    size_t cUnits = 0;
    size_t const cMaxUnits = pConv->cchPrecision > 0 ? (size_t)pConv->cchPrecision : 0;
    while (cUnits < cMaxUnits && rtFmtBigUnit(pb + cUnits * 2) != 0)
        cUnits++;

    // A first pass counts code points, because the width is measured in them and left padding must
    // be written before the text. Both passes have to decode alike; a surrogate pair takes two
    // units but counts once.
    size_t cCps = 0;
    for (const uint8_t *pbCur = pb; pbCur < pb + cUnits * 2; cCps++)
        rtFmtBigNextCp(&pbCur, cUnits - (size_t)(pbCur - pb) / 2);

    size_t cbDone = rtFmtOutPadding(pConv, cCps, false);
    for (const uint8_t *pbCur = pb; pbCur < pb + cUnits * 2; )
    {
        RTUNICP Cp = rtFmtBigNextCp(&pbCur, cUnits - (size_t)(pbCur - pb) / 2);
        char achUtf8[8];
        char *pszEnd = RTStrEncodeCp(achUtf8, Cp);
        cbDone += rtFmtOut(pConv, achUtf8, (size_t)(pszEnd - achUtf8));
    }
    return cbDone + rtFmtOutPadding(pConv, cCps, true);
}

size_t rtFmtOutNameMarker(const RTFMTCONV *pConv, const void *pv, const char *pszKind)
{
    char szMarker[32];
    return rtFmtOut(pConv, szMarker, rtFmtFormatBadPtr(szMarker, pv, pszKind));
}

} // namespace

size_t rtFmtRtNames(const RTFMTCONV *pConv, const char **ppsz)
{
    const char *psz = *ppsz; /* on the 'b' or 'f' */
    if (psz[0] == 'b' && psz[1] == 'n')
    {
        *ppsz = psz + 2;
        const char *pszPath = va_arg(*pConv->pArgs, const char *);
        if (!RT_VALID_PTR(pszPath))
            return rtFmtOutNameMarker(pConv, pszPath, "!BadBaseName");
        return rtFmtOutBaseName(pConv, pszPath);
    }
    if (psz[0] == 'b' && psz[1] == 's')
    {
        *ppsz = psz + 2;
        // Taken before the size check, so the form without 'l' prints nothing but still uses up
        // its argument.
        const void *pv = va_arg(*pConv->pArgs, const void *);
        return pConv->chArgSize == 'l' ? rtFmtOutBigEndianUtf16(pConv, pv) : 0;
    }
    if (psz[0] == 'f' && psz[1] == 'n')
    {
        *ppsz = psz + 2;
        const char *pszSignature = va_arg(*pConv->pArgs, const char *);
        if (!RT_VALID_PTR(pszSignature))
            return rtFmtOutNameMarker(pConv, pszSignature, "!BadFnNm");
        return rtFmtOutFunctionName(pConv, pszSignature);
    }
    return 0;
}
