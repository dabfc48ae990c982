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

namespace {

/* Every narrow conversion has one shape: convert at 64 bits, then narrow to T, where a value
   that does not fit gives RTWRN_NUMBER_TOO_BIG (unless the conversion already failed) and is
   cut to T's width. */
template <typename T>
int rtStrNarrow(int rc, uint64_t uWide, T *pValue)
{
    constexpr unsigned cBits = sizeof(T) * 8;
    constexpr bool fSigned = (T)-1 < (T)0;
    rc = fSigned ? rtStrNarrowSigned(rc, (int64_t)uWide, cBits) : rtStrNarrowUnsigned(rc, uWide, cBits);
    if (pValue)
        *pValue = (T)uWide;
    return rc;
}

/* The whole text as a number of type T. */
template <typename T>
int rtStrConvNarrowWhole(const char *psz, unsigned uBase, T *pValue)
{
    if constexpr ((T)-1 < (T)0)
    {
        int64_t i64 = 0;
        int rc = RTStrConvI64Whole(psz, uBase, &i64);
        return rtStrNarrow(rc, (uint64_t)i64, pValue);
    }
    else
    {
        uint64_t u64 = 0;
        int rc = RTStrConvU64Whole(psz, uBase, &u64);
        return rtStrNarrow(rc, u64, pValue);
    }
}

/* A number of unsigned type T at the start of the text. */
template <typename T>
int rtStrConvNarrowPrefix(const char *psz, char **ppszNext, unsigned uBase, T *pValue)
{
    uint64_t u64 = 0;
    int rc = RTStrConvU64(psz, ppszNext, uBase, &u64);
    return rtStrNarrow(rc, u64, pValue);
}

} /* namespace */

int RTStrConvU32(const char *psz, char **ppszNext, unsigned uBase, uint32_t *pu32)
{
    return rtStrConvNarrowPrefix(psz, ppszNext, uBase, pu32);
}

int RTStrConvU8(const char *psz, char **ppszNext, unsigned uBase, uint8_t *pu8)
{
    return rtStrConvNarrowPrefix(psz, ppszNext, uBase, pu8);
}

int RTStrConvU32Whole(const char *psz, unsigned uBase, uint32_t *pu32)
{
    return rtStrConvNarrowWhole(psz, uBase, pu32);
}

int RTStrConvU16Whole(const char *psz, unsigned uBase, uint16_t *pu16)
{
    return rtStrConvNarrowWhole(psz, uBase, pu16);
}

int RTStrConvU8Whole(const char *psz, unsigned uBase, uint8_t *pu8)
{
    return rtStrConvNarrowWhole(psz, uBase, pu8);
}

int RTStrConvI32Whole(const char *psz, unsigned uBase, int32_t *pi32)
{
    return rtStrConvNarrowWhole(psz, uBase, pi32);
}

int RTStrConvI16Whole(const char *psz, unsigned uBase, int16_t *pi16)
{
    return rtStrConvNarrowWhole(psz, uBase, pi16);
}

int RTStrConvI8Whole(const char *psz, unsigned uBase, int8_t *pi8)
{
    return rtStrConvNarrowWhole(psz, uBase, pi8);
}
