/* Text to number conversions behind the option values (and the logger's settings). Every
   public form is one call of rtStrConvInteger with its width, signedness and text rule. */
#include "getopt-internal.h"
#include <rt/err.h>

namespace {

constexpr size_t g_cchNoLimit = ~(size_t)0;

unsigned rtStrDigitValue(char ch)
{
    unsigned const uDecimal = (unsigned char)ch - (unsigned)'0';
    if (uDecimal <= 9)
        return uDecimal;
    /* Setting bit 5 turns exactly 'A'-'Z' into 'a'-'z' and leaves 'a'-'z' as they are. */
    unsigned const uLetter = ((unsigned char)ch | 0x20U) - (unsigned)'a';
    return uLetter <= 'z' - 'a' ? uLetter + 10 : 0xFF;
}

bool rtStrIsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

/* What follows a number within the byte limit. */
enum RTSTRCONVTRAIL
{
    RTSTRCONVTRAIL_NONE,    /* the text or the limit ends there */
    RTSTRCONVTRAIL_BLANKS,  /* only spaces and tabs */
    RTSTRCONVTRAIL_CHARS    /* anything else */
};

RTSTRCONVTRAIL rtStrConvTrailing(const char *psz, size_t cchLeft)
{
    if (!cchLeft || !*psz)
        return RTSTRCONVTRAIL_NONE;
    while (cchLeft && rtStrIsBlank(*psz))
    {
        psz++;
        cchLeft--;
    }
    return !cchLeft || !*psz ? RTSTRCONVTRAIL_BLANKS : RTSTRCONVTRAIL_CHARS;
}

/* The sign rules of the 64-bit result: an unsigned number after a minus sign is its two's
   complement with a warning (unless the status already says more); a signed one must fit, with
   2^63 allowed only when negative. */
int rtStrConvApplySign(int rc, bool fNegative, bool fSigned, uint64_t *puValue)
{
    uint64_t uValue = *puValue;
    if (fSigned && (uValue >> 63) && !(uValue == UINT64_C(0x8000000000000000) && fNegative))
        rc = RTWRN_NUMBER_TOO_BIG;
    else if (!fSigned && fNegative && rc == 0)
        rc = RTWRN_NEGATIVE_UNSIGNED;
    if (fNegative)
        uValue = 0 - uValue; /* 2^63 is its own negation */
    *puValue = uValue;
    return rc;
}

/* Whether the 64-bit result is a value of cBits bits: at most the largest one, after moving a
   signed range [-2^(cBits-1), 2^(cBits-1)) up to start at 0. */
bool rtStrConvFits(uint64_t uValue, unsigned cBits, bool fSigned)
{
    if (cBits == 64)
        return true;
    /* The narrower widths are at most 32 bits: the high half must be clear, and the low half
       must have nothing above the width. */
    if (fSigned)
        uValue += UINT32_C(1) << (cBits - 1);
    uint32_t const uLow = (uint32_t)uValue;
    return !(uint32_t)(uValue >> 32) && (cBits == 32 || !(uLow >> cBits));
}

} /* namespace */

bool rtStrHasHexPrefix(const char *psz)
{
    return psz[0] == '0' && (psz[1] == 'x' || psz[1] == 'X') && rtStrDigitValue(psz[2]) < 16;
}

int rtStrConvInteger(const char *psz, char **ppszNext, unsigned uBase, unsigned fConv, uint64_t *pu64)
{
    unsigned uRadix = uBase & 0xFF;
    size_t cchLeft = uBase >> 8;
    if (!cchLeft)
        cchLeft = g_cchNoLimit;
    /* Base 1 cannot make progress; it chooses automatically like 0 and 36 and above. */
    if (uRadix < 2 || uRadix >= 36)
        uRadix = 0;

    bool fNegative = false;
    while (cchLeft && (*psz == '+' || *psz == '-'))
    {
        fNegative = *psz == '-' ? !fNegative : false;
        psz++;
        cchLeft--;
    }

    bool const fHexPrefix = rtStrHasHexPrefix(psz) && cchLeft >= 2;
    if (uRadix == 0)
    {
        if (fHexPrefix)
            uRadix = 16;
        else if (psz[0] == '0' && psz[1] >= '0' && psz[1] <= '7')
            uRadix = 8;
        else
            uRadix = 10;
    }
    if (uRadix == 16 && fHexPrefix)
    {
        psz += 2;
        cchLeft -= 2;
    }

    int rc = 0;
    uint64_t uValue = 0;
    bool fDigits = false;
    while (cchLeft)
    {
        unsigned uDigit = rtStrDigitValue(*psz);
        if (uDigit >= uRadix)
            break;
        /* value * radix + digit, one 32-bit half at a time (the multiplications stay 32 by 32
           bits): the result overflows exactly when the high half carries out. */
        uint64_t const uLow = (uint64_t)(uint32_t)uValue * uRadix + uDigit;
        uint64_t const uHigh = (uint64_t)(uint32_t)(uValue >> 32) * uRadix + (uint32_t)(uLow >> 32);
        if (uHigh >> 32)
            rc = RTWRN_NUMBER_TOO_BIG;
        uValue = (uHigh << 32) | (uint32_t)uLow;
        fDigits = true;
        psz++;
        cchLeft--;
    }

    RTSTRCONVTRAIL const enmTrail = rtStrConvTrailing(psz, cchLeft);
    if (rc == 0 && enmTrail != RTSTRCONVTRAIL_NONE)
        rc = enmTrail == RTSTRCONVTRAIL_BLANKS ? RTWRN_TRAILING_SPACES : RTWRN_TRAILING_CHARS;
    bool const fSigned = (fConv & RTSTRCONV_SIGNED) != 0;
    rc = rtStrConvApplySign(rc, fNegative, fSigned, &uValue);
    if (!fDigits)
        rc = RTERR_NO_DIGITS;
    /* The whole-text forms refuse what follows the number (warnings become errors). */
    if ((fConv & RTSTRCONV_WHOLE) && rc >= 0 && enmTrail != RTSTRCONVTRAIL_NONE)
        rc = enmTrail == RTSTRCONVTRAIL_BLANKS ? RTERR_TRAILING_SPACES : RTERR_TRAILING_CHARS;
    if (rc >= 0 && !rtStrConvFits(uValue, fConv & RTSTRCONV_BITS_MASK, fSigned))
        rc = RTWRN_NUMBER_TOO_BIG;
    if (ppszNext)
        *ppszNext = const_cast<char *>(psz);
    if (pu64)
        *pu64 = uValue;
    return rc;
}

namespace {

/* A public form: the conversion at 64 bits, its value cut to T's width (and stored even when
   it does not fit). */
template <typename T>
int rtStrConvTo(const char *psz, char **ppszNext, unsigned uBase, unsigned fText, T *pValue)
{
    constexpr bool fSigned = (T)-1 < (T)0;
    uint64_t u64 = 0;
    int rc = rtStrConvInteger(psz, ppszNext, uBase, fText | (fSigned ? RTSTRCONV_SIGNED : 0) | (unsigned)(sizeof(T) * 8),
                              &u64);
    if (pValue)
        *pValue = (T)u64;
    return rc;
}

} /* namespace */

int RTStrConvU64(const char *psz, char **ppszNext, unsigned uBase, uint64_t *pu64)
{
    return rtStrConvTo(psz, ppszNext, uBase, 0, pu64);
}

int RTStrConvI64(const char *psz, char **ppszNext, unsigned uBase, int64_t *pi64)
{
    return rtStrConvTo(psz, ppszNext, uBase, 0, pi64);
}

int RTStrConvU32(const char *psz, char **ppszNext, unsigned uBase, uint32_t *pu32)
{
    return rtStrConvTo(psz, ppszNext, uBase, 0, pu32);
}

int RTStrConvU8(const char *psz, char **ppszNext, unsigned uBase, uint8_t *pu8)
{
    return rtStrConvTo(psz, ppszNext, uBase, 0, pu8);
}

int RTStrConvU64Whole(const char *psz, unsigned uBase, uint64_t *pu64)
{
    return rtStrConvTo(psz, NULL, uBase, RTSTRCONV_WHOLE, pu64);
}

int RTStrConvU32Whole(const char *psz, unsigned uBase, uint32_t *pu32)
{
    return rtStrConvTo(psz, NULL, uBase, RTSTRCONV_WHOLE, pu32);
}

int RTStrConvU16Whole(const char *psz, unsigned uBase, uint16_t *pu16)
{
    return rtStrConvTo(psz, NULL, uBase, RTSTRCONV_WHOLE, pu16);
}

int RTStrConvU8Whole(const char *psz, unsigned uBase, uint8_t *pu8)
{
    return rtStrConvTo(psz, NULL, uBase, RTSTRCONV_WHOLE, pu8);
}

int RTStrConvI64Whole(const char *psz, unsigned uBase, int64_t *pi64)
{
    return rtStrConvTo(psz, NULL, uBase, RTSTRCONV_WHOLE, pi64);
}

int RTStrConvI32Whole(const char *psz, unsigned uBase, int32_t *pi32)
{
    return rtStrConvTo(psz, NULL, uBase, RTSTRCONV_WHOLE, pi32);
}

int RTStrConvI16Whole(const char *psz, unsigned uBase, int16_t *pi16)
{
    return rtStrConvTo(psz, NULL, uBase, RTSTRCONV_WHOLE, pi16);
}

int RTStrConvI8Whole(const char *psz, unsigned uBase, int8_t *pi8)
{
    return rtStrConvTo(psz, NULL, uBase, RTSTRCONV_WHOLE, pi8);
}
