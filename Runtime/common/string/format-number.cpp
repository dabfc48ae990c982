/* The number converter: one integer in base 8, 10 or 16 with sign, prefix, padding,
   precision zeros and thousands grouping. The rule for "%5.3d" lives here and only here. */
#include "format-internal.h"

#include <rt/err.h>

namespace {

/* The text never exceeds this many characters; space padding stops one earlier. */
constexpr int RTFMT_NUM_MAX_TEXT = 63;
constexpr int RTFMT_NUM_MAX_SPACED = 62;

/* Divides *pu64 by the base (at most 16) and returns the remainder, with 32-bit divisions
   only: the high half directly, the low half in two 16-bit pieces, whose partial dividends
   stay below 2^20. The toolchain's 64-bit division helpers stay out of the program. */
unsigned rtFmtDivByBase(uint64_t *pu64, unsigned uiBase)
{
    uint32_t const uHigh = (uint32_t)(*pu64 >> 32);
    uint32_t const uLow  = (uint32_t)*pu64;
    uint32_t const uPart1 = (uHigh % uiBase) << 16 | uLow >> 16;
    uint32_t const uPart0 = (uPart1 % uiBase) << 16 | (uLow & 0xFFFF);
    *pu64 = (uint64_t)(uHigh / uiBase) << 32 | (uPart1 / uiBase) << 16 | uPart0 / uiBase;
    return uPart0 % uiBase;
}

inline int rtFmtMin(int a, int b) { return a < b ? a : b; }
inline int rtFmtMax0(int a) { return a > 0 ? a : 0; }

/* The flags that apply: left alignment overrides zero padding, grouping is for plain decimals. */
unsigned rtFmtNumberFlags(unsigned uiBase, unsigned fFlags)
{
    if (fFlags & RTFMT_F_LEFT)
        fFlags &= ~RTFMT_F_ZEROPAD;
    if (uiBase != 10 || (fFlags & RTFMT_F_ZEROPAD))
        fFlags &= ~RTFMT_F_THOUSANDS;
    return fFlags;
}

/* Sign and magnitude; the most negative value keeps its bit pattern as magnitude. */
uint64_t rtFmtNumberMagnitude(uint64_t u64Value, unsigned fFlags, bool *pfNegative)
{
    *pfNegative = false;
    if (!(fFlags & RTFMT_F_SIGNED))
        return u64Value;
    /* A 32-bit value is widened with its sign, so that one 64-bit negation serves both. */
    if (!(fFlags & RTFMT_F_64BIT) && (u64Value >> 32) == 0)
        u64Value = (uint64_t)(int64_t)(int32_t)(uint32_t)u64Value;
    *pfNegative = (int64_t)u64Value < 0;
    return *pfNegative ? 0 - u64Value : u64Value;
}

/* cTimes is never negative: every count below is clamped at zero. */
char *rtFmtWriteRepeated(char *psz, char ch, int cTimes)
{
    __builtin_memset(psz, ch, (size_t)cTimes);
    return psz + cTimes;
}

} // namespace

/* What one conversion writes, left to right: spaces, sign, prefix, zeros, digits (grouped),
   and with RTFMT_F_LEFT the spaces after them instead. The digits are made first, from the
   right, so that their count is known without dividing twice. */
int RTFmtNumber(char *pszBuffer, uint64_t u64Value, unsigned uiBase, int cchWidth,
                int cchPrecision, unsigned fFlags)
{
    if (uiBase != 8 && uiBase != 16)
        uiBase = 10;
    fFlags = rtFmtNumberFlags(uiBase, fFlags);
    bool fNegative = false;
    uint64_t u64 = rtFmtNumberMagnitude(u64Value, fFlags, &fNegative);

    /* Digits from the right, a space before every complete group of three; 22 octal digits
       or 20 decimal ones with 6 separators at most. */
    char const chTen = fFlags & RTFMT_F_CAPITAL ? 'A' : 'a'; /* the digit of ten */
    char achPositions[32];
    char *const pchEnd = &achPositions[sizeof(achPositions)];
    char *pchFirst = pchEnd;
    int cDigits = 0;
    do
    {
        if (cDigits && cDigits % 3 == 0 && (fFlags & RTFMT_F_THOUSANDS))
            *--pchFirst = ' ';
        unsigned const uDigit = rtFmtDivByBase(&u64, uiBase);
        *--pchFirst = (char)(uDigit < 10 ? '0' + uDigit : chTen + uDigit - 10);
        cDigits++;
    } while (u64);
    int const cPositions = (int)(pchEnd - pchFirst);

    /* The sign and the base prefix, which go out together before any zeros. */
    char achPrefix[3];
    int cchPrefix = 0;
    if (fFlags & RTFMT_F_SIGNED)
    {
        char const chSign = fNegative ? '-' : fFlags & RTFMT_F_PLUS ? '+' : fFlags & RTFMT_F_BLANK ? ' ' : 0;
        if (chSign)
            achPrefix[cchPrefix++] = chSign;
    }
    if ((fFlags & RTFMT_F_SPECIAL) && uiBase != 10)
    {
        achPrefix[cchPrefix++] = '0';
        if (uiBase == 16)
            achPrefix[cchPrefix++] = fFlags & RTFMT_F_CAPITAL ? 'X' : 'x';
    }

    /* Padding counts the digit positions, sign and prefix, but not the precision zeros. */
    int const cchCore = cPositions + cchPrefix;
    int const cPad = rtFmtMax0(cchWidth - cchCore);
    int cZeroPad = 0;
    int cPrecisionLeft = cchPrecision;
    if (fFlags & RTFMT_F_ZEROPAD)
    {
        cZeroPad = rtFmtMin(cPad, RTFMT_NUM_MAX_TEXT - cchCore);
        cPrecisionLeft -= cZeroPad;
    }
    int const cPrecisionZeros = rtFmtMin(rtFmtMax0(cPrecisionLeft - cDigits),
                                         RTFMT_NUM_MAX_TEXT - cchCore - cZeroPad);
    int cSpaces = 0;
    if (!(fFlags & RTFMT_F_ZEROPAD))
        cSpaces = rtFmtMax0(rtFmtMin(rtFmtMin(cPad, RTFMT_NUM_MAX_SPACED - cchCore),
                                     RTFMT_NUM_MAX_TEXT - cchCore - cPrecisionZeros));

    char *psz = pszBuffer;
    if (!(fFlags & RTFMT_F_LEFT))
        psz = rtFmtWriteRepeated(psz, ' ', cSpaces);
    __builtin_memcpy(psz, achPrefix, (size_t)cchPrefix);
    psz += cchPrefix;
    psz = rtFmtWriteRepeated(psz, '0', cZeroPad + cPrecisionZeros);
    __builtin_memcpy(psz, pchFirst, (size_t)cPositions);
    psz += cPositions;
    if (fFlags & RTFMT_F_LEFT)
        psz = rtFmtWriteRepeated(psz, ' ', cSpaces);
    *psz = '\0';
    return (int)(psz - pszBuffer);
}

int rtFmtCopyBounded(char *pszDst, size_t cbDst, const char *pszText, size_t cchText)
{
    if (cchText < cbDst)
    {
        __builtin_memcpy(pszDst, pszText, cchText + 1);
        return (int)cchText;
    }
    if (cbDst)
    {
        __builtin_memcpy(pszDst, pszText, cbDst - 1);
        pszDst[cbDst - 1] = '\0';
    }
    return RTERR_BUFFER_OVERFLOW;
}

namespace {

/* Bits of the caller's flags the bounded operations keep. */
constexpr unsigned RTFMT_F_NUMBER_MASK = 0x07FF;

int rtFmtNumberToBuf(char *pszBuffer, size_t cbBuffer, uint64_t u64Value, unsigned uiBase,
                     int cchWidth, int cchPrecision, unsigned fFlags)
{
    if (cbBuffer >= RTFMT_NUM_BUF)
        return RTFmtNumber(pszBuffer, u64Value, uiBase, cchWidth, cchPrecision, fFlags);
    char szTmp[RTFMT_NUM_BUF];
    int cch = RTFmtNumber(szTmp, u64Value, uiBase, cchWidth, cchPrecision, fFlags);
    return rtFmtCopyBounded(pszBuffer, cbBuffer, szTmp, (size_t)cch);
}

} // namespace

int RTFmtU32ToBuf(char *pszBuffer, size_t cbBuffer, uint32_t u32Value, unsigned uiBase,
                  int cchWidth, int cchPrecision, unsigned fFlags)
{
    return rtFmtNumberToBuf(pszBuffer, cbBuffer, u32Value, uiBase, cchWidth, cchPrecision,
                            (fFlags & RTFMT_F_NUMBER_MASK) | RTFMT_F_32BIT);
}

int RTFmtU64ToBuf(char *pszBuffer, size_t cbBuffer, uint64_t u64Value, unsigned uiBase,
                  int cchWidth, int cchPrecision, unsigned fFlags)
{
    return rtFmtNumberToBuf(pszBuffer, cbBuffer, u64Value, uiBase, cchWidth, cchPrecision,
                            (fFlags & RTFMT_F_NUMBER_MASK) | RTFMT_F_64BIT);
}
