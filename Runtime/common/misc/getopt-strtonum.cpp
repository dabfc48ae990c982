/* Text to number conversions behind the option values (and the logger's settings). Every
   public form is one call of rtStrConvInteger with its width, signedness and text rule. */
#include "getopt-internal.h"
#include <rt/err.h>

namespace {

constexpr size_t g_cchNoLimit = ~(size_t)0;

unsigned rtStrDigitValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return (unsigned)(ch - '0');
    if (ch >= 'a' && ch <= 'z')
        return (unsigned)(ch - 'a') + 10;
    if (ch >= 'A' && ch <= 'Z')
        return (unsigned)(ch - 'A') + 10;
    return 0xFF;
}

bool rtStrIsHexDigit(char ch)
{
    return rtStrDigitValue(ch) < 16;
}

bool rtStrIsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

/* What the signed and unsigned forms share: signs, base prefix, digits and the trailing-text
   warnings. */
struct RTSTRCONVCORE
{
    uint64_t    uValue;
    bool        fNegative;
    bool        fDigits;
    int         rc;         /* 0, RTWRN_NUMBER_TOO_BIG, RTWRN_TRAILING_xxx */
    const char *pszEnd;
    size_t      cchLeft;    /* limit left at pszEnd */
};

void rtStrConvCore(const char *psz, unsigned uBase, RTSTRCONVCORE *pCore)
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

    bool const fHexPrefix = psz[0] == '0' && (psz[1] == 'x' || psz[1] == 'X') && rtStrIsHexDigit(psz[2])
                         && cchLeft >= 2;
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

    pCore->pszEnd = psz;
    if (rc == 0 && cchLeft && *psz)
    {
        while (cchLeft && rtStrIsBlank(*psz))
        {
            psz++;
            cchLeft--;
        }
        rc = !cchLeft || !*psz ? RTWRN_TRAILING_SPACES : RTWRN_TRAILING_CHARS;
    }
    pCore->uValue = uValue;
    pCore->fNegative = fNegative;
    pCore->fDigits = fDigits;
    pCore->rc = rc;
    pCore->cchLeft = cchLeft + (size_t)(psz - pCore->pszEnd);
}

/* The sign rules of the 64-bit result: an unsigned number after a minus sign is its two's
   complement with a warning; a signed one must fit, with 2^63 allowed only when negative. */
int rtStrConvApplySign(const RTSTRCONVCORE *pCore, bool fSigned, uint64_t *puValue)
{
    int rc = pCore->rc;
    uint64_t uValue = pCore->uValue;
    bool const fTopBit = (uValue >> 63) != 0;
    if (!fSigned || !fTopBit)
    {
        if (pCore->fNegative)
        {
            if (!fSigned && rc == 0)
                rc = RTWRN_NEGATIVE_UNSIGNED;
            uValue = 0 - uValue;
        }
    }
    else if (!(uValue == UINT64_C(0x8000000000000000) && pCore->fNegative))
    {
        rc = RTWRN_NUMBER_TOO_BIG;
        if (pCore->fNegative)
            uValue = 0 - uValue;
    }
    if (!pCore->fDigits)
        rc = RTERR_NO_DIGITS;
    *puValue = uValue;
    return rc;
}

/* The whole-text rule on top of a core status. */
int rtStrConvWhole(int rc, const char *pszEnd, size_t cchLeft)
{
    if (rc < 0 || *pszEnd == '\0')
        return rc;
    switch (rc)
    {
        case RTWRN_TRAILING_CHARS:  return RTERR_TRAILING_CHARS;
        case RTWRN_TRAILING_SPACES: return RTERR_TRAILING_SPACES;
        case 0:                     return 0; /* the byte limit stopped the reading */
        default:
            break;
    }
    if (!cchLeft)
        return rc;
    while (cchLeft && rtStrIsBlank(*pszEnd))
    {
        pszEnd++;
        cchLeft--;
    }
    return !cchLeft || !*pszEnd ? RTERR_TRAILING_SPACES : RTERR_TRAILING_CHARS;
}

/* Whether the 64-bit result is a value of cBits bits (the sign-extension of its low bits for
   a signed type). */
bool rtStrConvFits(uint64_t uValue, unsigned cBits, bool fSigned)
{
    if (cBits >= 64)
        return true;
    uint64_t const uAbove = fSigned ? (uint64_t)((int64_t)uValue >> (cBits - 1)) : uValue >> cBits;
    return uAbove == 0 || (fSigned && uAbove == UINT64_MAX);
}

} /* namespace */

int rtStrConvInteger(const char *psz, char **ppszNext, unsigned uBase, unsigned fConv, uint64_t *pu64)
{
    RTSTRCONVCORE Core;
    rtStrConvCore(psz, uBase, &Core);
    bool const fSigned = (fConv & RTSTRCONV_SIGNED) != 0;
    uint64_t uValue = 0;
    int rc = rtStrConvApplySign(&Core, fSigned, &uValue);
    if (fConv & RTSTRCONV_WHOLE)
        rc = rtStrConvWhole(rc, Core.pszEnd, Core.cchLeft);
    if (rc >= 0 && !rtStrConvFits(uValue, fConv & RTSTRCONV_BITS_MASK, fSigned))
        rc = RTWRN_NUMBER_TOO_BIG;
    if (ppszNext)
        *ppszNext = const_cast<char *>(Core.pszEnd);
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
