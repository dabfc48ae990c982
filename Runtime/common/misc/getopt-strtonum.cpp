/* Text to number conversions behind the option values (and the logger's settings). */
#include <rt/getopt.h>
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

/* What both cores share: signs, base prefix, digits and the trailing-text warnings. */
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
        /* Exact overflow test of value * radix + digit, without a 64-bit division. */
        uint64_t uNext = 0;
        if (__builtin_mul_overflow(uValue, (uint64_t)uRadix, &uNext) | __builtin_add_overflow(uNext, (uint64_t)uDigit, &uNext))
            rc = RTWRN_NUMBER_TOO_BIG;
        uValue = uValue * uRadix + uDigit;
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

int rtStrConvU64Ex(const char *psz, char **ppszNext, unsigned uBase, uint64_t *pu64, size_t *pcchLeft)
{
    RTSTRCONVCORE Core;
    rtStrConvCore(psz, uBase, &Core);
    int rc = Core.rc;
    uint64_t uValue = Core.uValue;
    if (Core.fNegative)
    {
        if (rc == 0)
            rc = RTWRN_NEGATIVE_UNSIGNED;
        uValue = 0 - uValue;
    }
    if (!Core.fDigits)
        rc = RTERR_NO_DIGITS;
    if (ppszNext)
        *ppszNext = const_cast<char *>(Core.pszEnd);
    if (pu64)
        *pu64 = uValue;
    if (pcchLeft)
        *pcchLeft = Core.cchLeft;
    return rc;
}

int rtStrConvI64Ex(const char *psz, char **ppszNext, unsigned uBase, int64_t *pi64, size_t *pcchLeft)
{
    RTSTRCONVCORE Core;
    rtStrConvCore(psz, uBase, &Core);
    int rc = Core.rc;
    uint64_t uValue = Core.uValue;
    if (!Core.fDigits)
        rc = RTERR_NO_DIGITS;
    else if (uValue & UINT64_C(0x8000000000000000))
    {
        if (!(uValue == UINT64_C(0x8000000000000000) && Core.fNegative))
        {
            rc = RTWRN_NUMBER_TOO_BIG;
            if (Core.fNegative)
                uValue = 0 - uValue;
        }
    }
    else if (Core.fNegative)
        uValue = 0 - uValue;
    if (ppszNext)
        *ppszNext = const_cast<char *>(Core.pszEnd);
    if (pi64)
        *pi64 = (int64_t)uValue;
    if (pcchLeft)
        *pcchLeft = Core.cchLeft;
    return rc;
}

int rtStrNarrowUnsigned(int rc, uint64_t uValue, unsigned cBits)
{
    if (rc >= 0 && (uValue >> cBits) != 0)
        rc = RTWRN_NUMBER_TOO_BIG;
    return rc;
}

int rtStrNarrowSigned(int rc, int64_t iValue, unsigned cBits)
{
    uint64_t const uLow = (uint64_t)iValue & ((UINT64_C(1) << cBits) - 1);
    uint64_t const uSign = UINT64_C(1) << (cBits - 1);
    int64_t const iExtended = (int64_t)((uLow ^ uSign) - uSign);
    if (rc >= 0 && iExtended != iValue)
        rc = RTWRN_NUMBER_TOO_BIG;
    return rc;
}

} /* namespace */

int RTStrConvU64(const char *psz, char **ppszNext, unsigned uBase, uint64_t *pu64)
{
    return rtStrConvU64Ex(psz, ppszNext, uBase, pu64, NULL);
}

int RTStrConvI64(const char *psz, char **ppszNext, unsigned uBase, int64_t *pi64)
{
    return rtStrConvI64Ex(psz, ppszNext, uBase, pi64, NULL);
}

int RTStrConvU32(const char *psz, char **ppszNext, unsigned uBase, uint32_t *pu32)
{
    uint64_t u64 = 0;
    int rc = RTStrConvU64(psz, ppszNext, uBase, &u64);
    rc = rtStrNarrowUnsigned(rc, u64, 32);
    if (pu32)
        *pu32 = (uint32_t)u64;
    return rc;
}

int RTStrConvU8(const char *psz, char **ppszNext, unsigned uBase, uint8_t *pu8)
{
    uint64_t u64 = 0;
    int rc = RTStrConvU64(psz, ppszNext, uBase, &u64);
    rc = rtStrNarrowUnsigned(rc, u64, 8);
    if (pu8)
        *pu8 = (uint8_t)u64;
    return rc;
}

int RTStrConvU64Whole(const char *psz, unsigned uBase, uint64_t *pu64)
{
    char *pszEnd = NULL;
    size_t cchLeft = 0;
    int rc = rtStrConvU64Ex(psz, &pszEnd, uBase, pu64, &cchLeft);
    return rtStrConvWhole(rc, pszEnd, cchLeft);
}

int RTStrConvI64Whole(const char *psz, unsigned uBase, int64_t *pi64)
{
    char *pszEnd = NULL;
    size_t cchLeft = 0;
    int rc = rtStrConvI64Ex(psz, &pszEnd, uBase, pi64, &cchLeft);
    return rtStrConvWhole(rc, pszEnd, cchLeft);
}

int RTStrConvU32Whole(const char *psz, unsigned uBase, uint32_t *pu32)
{
    uint64_t u64 = 0;
    int rc = RTStrConvU64Whole(psz, uBase, &u64);
    rc = rtStrNarrowUnsigned(rc, u64, 32);
    if (pu32)
        *pu32 = (uint32_t)u64;
    return rc;
}

int RTStrConvU16Whole(const char *psz, unsigned uBase, uint16_t *pu16)
{
    uint64_t u64 = 0;
    int rc = RTStrConvU64Whole(psz, uBase, &u64);
    rc = rtStrNarrowUnsigned(rc, u64, 16);
    if (pu16)
        *pu16 = (uint16_t)u64;
    return rc;
}

int RTStrConvU8Whole(const char *psz, unsigned uBase, uint8_t *pu8)
{
    uint64_t u64 = 0;
    int rc = RTStrConvU64Whole(psz, uBase, &u64);
    rc = rtStrNarrowUnsigned(rc, u64, 8);
    if (pu8)
        *pu8 = (uint8_t)u64;
    return rc;
}

int RTStrConvI32Whole(const char *psz, unsigned uBase, int32_t *pi32)
{
    int64_t i64 = 0;
    int rc = RTStrConvI64Whole(psz, uBase, &i64);
    rc = rtStrNarrowSigned(rc, i64, 32);
    if (pi32)
        *pi32 = (int32_t)i64;
    return rc;
}

int RTStrConvI16Whole(const char *psz, unsigned uBase, int16_t *pi16)
{
    int64_t i64 = 0;
    int rc = RTStrConvI64Whole(psz, uBase, &i64);
    rc = rtStrNarrowSigned(rc, i64, 16);
    if (pi16)
        *pi16 = (int16_t)i64;
    return rc;
}

int RTStrConvI8Whole(const char *psz, unsigned uBase, int8_t *pi8)
{
    int64_t i64 = 0;
    int rc = RTStrConvI64Whole(psz, uBase, &i64);
    rc = rtStrNarrowSigned(rc, i64, 8);
    if (pi8)
        *pi8 = (int8_t)i64;
    return rc;
}
