/* Turning an option's value text into the typed member of the value union. */
#include "getopt-internal.h"
#include <rt/getopt-extra-types.h>
#include <rt/err.h>

namespace {

constexpr uint32_t g_fBaseFlags = RTOPT_FLAG_HEX | RTOPT_FLAG_OCT | RTOPT_FLAG_DEC;

bool rtGetOptHasHexPrefix(const char *psz)
{
    if (psz[0] != '0' || (psz[1] != 'x' && psz[1] != 'X'))
        return false;
    char ch = psz[2];
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

/* One boolean keyword: every prefix length marked '+' in the mask is accepted. */
struct RTGETOPTBOOLWORD
{
    const char *pszLower;
    const char *pszUpper;
    const char *pszLengths;
    bool        fValue;
};

constexpr RTGETOPTBOOLWORD g_aBoolWords[] =
{
    { "true",     "TRUE",     "+--+",     true  },
    { "yes",      "YES",      "+-+",      true  },
    { "enabled",  "ENABLED",  "++---++",  true  },
    { "on",       "ON",       "-+",       true  },
    { "1",        "1",        "+",        true  },
    { "false",    "FALSE",    "+---+",    false },
    { "no",       "NO",       "++",       false },
    { "disabled", "DISABLED", "+-+---++", false },
    { "off",      "OFF",      "--+",      false },
    { "0",        "0",        "+",        false },
};

bool rtGetOptMatchBoolWord(const RTGETOPTBOOLWORD &Word, const char *pszValue)
{
    size_t i = 0;
    for (; pszValue[i]; i++)
    {
        if (!Word.pszLower[i])
            return false;
        if (pszValue[i] != Word.pszLower[i] && pszValue[i] != Word.pszUpper[i])
            return false;
    }
    return i > 0 && Word.pszLengths[i - 1] == '+';
}

int rtGetOptConvertBool(uint32_t uType, const char *pszValue, RTOPTUNION *pValue)
{
    if (uType == RTOPT_TYPE_ON_OFF)
    {
        static constexpr RTGETOPTBOOLWORD s_aOnOff[] =
        {
            { "on",  "ON",  "-+",  true  },
            { "off", "OFF", "--+", false },
        };
        for (const RTGETOPTBOOLWORD &Word : s_aOnOff)
            if (rtGetOptMatchBoolWord(Word, pszValue))
            {
                pValue->f = Word.fValue;
                return 0;
            }
    }
    else
        for (const RTGETOPTBOOLWORD &Word : g_aBoolWords)
            if (rtGetOptMatchBoolWord(Word, pszValue))
            {
                pValue->f = Word.fValue;
                return 0;
            }
    pValue->psz = pszValue;
    return RTERR_ARG_UNKNOWN_OPTION;
}

/* The conversion of an integer type: types 2 to 9 are the signed and unsigned types of 8, 16,
   32 and 64 bits, in that order. */
static_assert(RTOPT_TYPE_UINT8 == RTOPT_TYPE_INT8 + 1 && RTOPT_TYPE_INT16 == RTOPT_TYPE_INT8 + 2
              && RTOPT_TYPE_UINT64 == RTOPT_TYPE_INT8 + 7, "integer types in pairs of growing width");

unsigned rtGetOptIntegerConv(uint32_t uType)
{
    unsigned const iType = uType - RTOPT_TYPE_INT8;
    return RTSTRCONV_WHOLE | (iType & 1 ? 0 : RTSTRCONV_SIGNED) | (8U << (iType / 2));
}

/* Integers of every width: the whole text, status exactly 0. The union receives the value cut
   to the type's width (its other bytes zero). */
int rtGetOptConvertInteger(unsigned fConv, unsigned uBase, const char *pszValue, RTOPTUNION *pValue)
{
    uint64_t u64 = 0;
    if (rtStrConvInteger(pszValue, NULL, uBase, fConv, &u64) != 0)
        return RTERR_ARG_BAD_FORMAT;
    pValue->u64 = u64 & (UINT64_MAX >> (64 - (fConv & RTSTRCONV_BITS_MASK)));
    return 0;
}

unsigned rtGetOptPairBase(uint32_t fBase, const char *psz)
{
    if (fBase == RTOPT_FLAG_HEX || rtGetOptHasHexPrefix(psz))
        return 16;
    return fBase == RTOPT_FLAG_OCT ? 8 : 10;
}

/* One number of a pair: RTStrConvU32 or RTStrConvU64 by cBits. */
int rtGetOptPairNumber(const char *psz, char **ppszEnd, uint32_t fBase, unsigned cBits, uint64_t *pu64)
{
    return rtStrConvInteger(psz, ppszEnd, rtGetOptPairBase(fBase, psz), cBits, pu64);
}

int rtGetOptConvertPair(uint32_t uType, uint32_t fBase, const char *pszValue, RTOPTUNION *pValue)
{
    bool const f64 = uType == RTOPT_TYPE_UINT64_PAIR || uType == RTOPT_TYPE_UINT64_OPT_PAIR;
    bool const fOptional = uType == RTOPT_TYPE_UINT32_OPT_PAIR || uType == RTOPT_TYPE_UINT64_OPT_PAIR;
    unsigned const cBits = f64 ? 64 : 32;

    char *pszEnd = NULL;
    uint64_t uFirst = 0;
    int rc = rtGetOptPairNumber(pszValue, &pszEnd, fBase, cBits, &uFirst);
    if (rc != 0 && rc != RTWRN_TRAILING_CHARS && rc != RTWRN_TRAILING_SPACES)
        return RTERR_ARG_BAD_FORMAT;

    uint64_t uSecond = UINT64_MAX;
    const char *psz = pszEnd;
    while (*psz == ' ' || *psz == '\t')
        psz++;
    if (*psz == ':' || *psz == '/' || *psz == '|')
    {
        psz++;
        while (*psz == ' ' || *psz == '\t')
            psz++;
    }
    if (psz == pszEnd)
    {
        if (!fOptional)
            return RTERR_ARG_BAD_FORMAT;
    }
    else if (rtGetOptPairNumber(psz, NULL, fBase, cBits, &uSecond) != 0)
        return RTERR_ARG_BAD_FORMAT;

    if (f64)
    {
        pValue->PairU64.uFirst = uFirst;
        pValue->PairU64.uSecond = uSecond;
    }
    else
    {
        pValue->PairU32.uFirst = (uint32_t)uFirst;
        pValue->PairU32.uSecond = (uint32_t)uSecond;
    }
    return 0;
}

} /* namespace */

int rtGetOptConvertValue(uint32_t fFlags, const char *pszValue, RTOPTUNION *pValue)
{
    uint32_t const uType = fFlags & RTOPT_TYPE_MASK;
    uint32_t const fBase = fFlags & g_fBaseFlags;
    bool const fOneBase = fBase == 0 || fBase == RTOPT_FLAG_HEX || fBase == RTOPT_FLAG_OCT || fBase == RTOPT_FLAG_DEC;
    if (!fOneBase)
        return RTERR_INTERNAL_ERROR;

    switch (uType)
    {
        case RTOPT_TYPE_INT8:
        case RTOPT_TYPE_UINT8:
        case RTOPT_TYPE_INT16:
        case RTOPT_TYPE_UINT16:
        case RTOPT_TYPE_INT32:
        case RTOPT_TYPE_UINT32:
        case RTOPT_TYPE_INT64:
        case RTOPT_TYPE_UINT64:
        {
            unsigned const fConv = rtGetOptIntegerConv(uType);
            if (fBase == 0)
            {
                int rc = rtGetOptConvertInteger(fConv, 10, pszValue, pValue);
                if (rc != 0 && rtGetOptHasHexPrefix(pszValue))
                    rc = rtGetOptConvertInteger(fConv, 16, pszValue, pValue);
                return rc;
            }
            return rtGetOptConvertInteger(fConv, fBase == RTOPT_FLAG_HEX ? 16 : fBase == RTOPT_FLAG_OCT ? 8 : 10,
                                          pszValue, pValue);
        }

        case RTOPT_TYPE_UINT32_PAIR:
        case RTOPT_TYPE_UINT64_PAIR:
        case RTOPT_TYPE_UINT32_OPT_PAIR:
        case RTOPT_TYPE_UINT64_OPT_PAIR:
            return rtGetOptConvertPair(uType, fBase, pszValue, pValue);

        default:
            break;
    }

    if (fBase != 0)
        return RTERR_INTERNAL_ERROR;
    switch (uType)
    {
        case RTOPT_TYPE_STRING:
            pValue->psz = pszValue;
            return 0;

        case RTOPT_TYPE_ON_OFF:
        case RTOPT_TYPE_BOOL:
            return rtGetOptConvertBool(uType, pszValue, pValue);

        default:
            /* Network addresses and UUIDs, when the program carries them. */
            return g_pfnRtGetOptConvertExtra ? g_pfnRtGetOptConvertExtra(uType, pszValue, pValue)
                                             : RTERR_INTERNAL_ERROR;
    }
}
