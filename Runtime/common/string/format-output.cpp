/* Output helpers shared by the converters: padding, numbers, bad-pointer markers and the
   small text a conversion assembles before handing it over in one piece. */
#include "format-internal.h"

size_t rtFmtOutRepeat(const RTFMTCONV *pConv, char ch, size_t cch)
{
    size_t cbDone = 0;
    for (size_t i = 0; i < cch; i++)
        cbDone += pConv->pfnOutput(pConv->pvArgOutput, &ch, 1);
    return cbDone;
}

size_t rtFmtPadCount(size_t cchText, int cchWidth, unsigned fFlags, bool fAfter)
{
    if (cchWidth < 0 || (size_t)cchWidth <= cchText)
        return 0;
    bool const fLeft = (fFlags & RTFMT_F_LEFT) != 0;
    return fLeft == fAfter ? (size_t)cchWidth - cchText : 0;
}

size_t rtFmtOutPadding(const RTFMTCONV *pConv, size_t cchText, bool fAfter)
{
    return rtFmtOutRepeat(pConv, ' ', rtFmtPadCount(cchText, pConv->cchWidth, pConv->fFlags, fAfter));
}

size_t rtFmtOutPadded(const RTFMTCONV *pConv, const char *pach, size_t cch)
{
    size_t cbDone = rtFmtOutPadding(pConv, cch, false);
    cbDone += rtFmtOut(pConv, pach, cch);
    return cbDone + rtFmtOutPadding(pConv, cch, true);
}

size_t rtFmtOutNumber(const RTFMTCONV *pConv, uint64_t u64Value, unsigned uiBase, int cchWidth,
                      int cchPrecision, unsigned fFlags)
{
    char szNum[RTFMT_NUM_BUF];
    int cch = RTFmtNumber(szNum, u64Value, uiBase, cchWidth, cchPrecision, fFlags);
    return rtFmtOut(pConv, szNum, (size_t)cch);
}

/* Put together in place rather than through a text record, whose appends only the runtime's
   other conversions need. The kinds are short literals ("!BadBaseName" is the longest), so
   only a kind longer than the room left is cut, to keep the marker within 31 characters. */
size_t rtFmtFormatBadPtr(char *pszBuf, const void *pv, const char *pszKind)
{
    if (!pv)
    {
        __builtin_memcpy(pszBuf, "<NULL>", sizeof("<NULL>"));
        return sizeof("<NULL>") - 1;
    }
    pszBuf[0] = '<';
    size_t cch = 1 + (size_t)RTFmtNumber(&pszBuf[1], (uintptr_t)pv, 16, RTFMT_PTR_DIGITS, -1, RTFMT_F_ZEROPAD);
    size_t cchKind = __builtin_strlen(pszKind);
    if (cchKind > 30 - cch)
        cchKind = 30 - cch;
    __builtin_memcpy(&pszBuf[cch], pszKind, cchKind);
    cch += cchKind;
    pszBuf[cch++] = '>';
    pszBuf[cch] = '\0';
    return cch;
}

void rtFmtTextAppend(RTFMTTEXT *pText, const char *pach, size_t cch)
{
    size_t const cbRoom = sizeof(pText->ach) - 1 - pText->cch;
    if (cch > cbRoom)
        cch = cbRoom;
    __builtin_memcpy(&pText->ach[pText->cch], pach, cch);
    pText->cch += cch;
}

void rtFmtTextAppendSz(RTFMTTEXT *pText, const char *psz)
{
    rtFmtTextAppend(pText, psz, __builtin_strlen(psz));
}

void rtFmtTextAppendCh(RTFMTTEXT *pText, char ch)
{
    rtFmtTextAppend(pText, &ch, 1);
}

void rtFmtTextAppendNum(RTFMTTEXT *pText, uint64_t u64Value, unsigned uiBase, int cchWidth,
                        int cchPrecision, unsigned fFlags)
{
    char szNum[RTFMT_NUM_BUF];
    int cch = RTFmtNumber(szNum, u64Value, uiBase, cchWidth, cchPrecision, fFlags);
    rtFmtTextAppend(pText, szNum, (size_t)cch);
}

size_t rtFmtStrNLen(const char *psz, int cchMax)
{
    size_t cch = 0;
    if (cchMax < 0)
        while (psz[cch])
            cch++;
    else
        while (cch < (size_t)cchMax && psz[cch])
            cch++;
    return cch;
}
