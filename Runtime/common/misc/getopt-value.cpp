/* Turning an option's value text into the typed member of the value union. */
#include "getopt-internal.h"
#include <rt/getopt-extra-types.h>
#include <rt/err.h>

namespace {

constexpr uint32_t g_fBaseFlags = RTOPT_FLAG_HEX | RTOPT_FLAG_OCT | RTOPT_FLAG_DEC;

/* The prefix lengths a keyword accepts, from its mask ('+' at every accepted length): bit
   n - 1 stands for the first n characters. */
constexpr uint8_t rtGetOptPrefixLengths(const char *pszMask)
{
    uint8_t fLengths = 0;
    for (unsigned i = 0; pszMask[i]; i++)
        if (pszMask[i] == '+')
            fLengths |= (uint8_t)(1U << i);
    return fLengths;
}

/* One boolean keyword, kept inline (no pointers): its upper-case form is its ASCII capitals. */
struct RTGETOPTBOOLWORD
{
    char    szLower[9];
    uint8_t fPrefixLengths; /* rtGetOptPrefixLengths */
    bool    fValue;
    bool    fOnOff;         /* one of the two words RTOPT_TYPE_ON_OFF accepts */
};

constexpr RTGETOPTBOOLWORD g_aBoolWords[] =
{
    { "true",     rtGetOptPrefixLengths("+--+"),     true,  false },
    { "yes",      rtGetOptPrefixLengths("+-+"),      true,  false },
    { "enabled",  rtGetOptPrefixLengths("++---++"),  true,  false },
    { "on",       rtGetOptPrefixLengths("-+"),       true,  true  },
    { "1",        rtGetOptPrefixLengths("+"),        true,  false },
    { "false",    rtGetOptPrefixLengths("+---+"),    false, false },
    { "no",       rtGetOptPrefixLengths("++"),       false, false },
    { "disabled", rtGetOptPrefixLengths("+-+---++"), false, false },
    { "off",      rtGetOptPrefixLengths("--+"),      false, true  },
    { "0",        rtGetOptPrefixLengths("+"),        false, false },
};

bool rtGetOptMatchBoolWord(const RTGETOPTBOOLWORD &Word, const char *pszValue)
{
    size_t i = 0;
    for (; pszValue[i]; i++)
    {
        char const chLower = Word.szLower[i];
        if (!chLower)
            return false;
        /* A letter also matches its capital: setting bit 5 turns exactly that into it. */
        char const ch = pszValue[i];
        bool const fLetter = chLower >= 'a' && chLower <= 'z';
        if (ch != chLower && !(fLetter && (char)(ch | 0x20) == chLower))
            return false;
    }
    return i > 0 && (Word.fPrefixLengths >> (i - 1)) & 1;
}

int rtGetOptConvertBool(uint32_t uType, const char *pszValue, RTOPTUNION *pValue)
{
    bool const fOnOffOnly = uType == RTOPT_TYPE_ON_OFF;
    for (const RTGETOPTBOOLWORD &Word : g_aBoolWords)
        if ((Word.fOnOff || !fOnOffOnly) && rtGetOptMatchBoolWord(Word, pszValue))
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

/* The base that one base flag (or none) gives. */
unsigned rtGetOptBase(uint32_t fBase)
{
    return fBase == RTOPT_FLAG_HEX ? 16 : fBase == RTOPT_FLAG_OCT ? 8 : 10;
}

/* One number of a pair, as RTStrConvU32 or RTStrConvU64 (by cBits) read it: "0x" makes it
   hexadecimal whatever the base flag. */
int rtGetOptPairNumber(const char *psz, char **ppszEnd, uint32_t fBase, unsigned cBits, uint64_t *pu64)
{
    unsigned const uBase = rtStrHasHexPrefix(psz) ? 16 : rtGetOptBase(fBase);
    return rtStrConvInteger(psz, ppszEnd, uBase, cBits, pu64);
}

/* Pair types 18 to 21: 32 and 64 bits, then the same with the second number optional. */
static_assert(RTOPT_TYPE_UINT64_PAIR == RTOPT_TYPE_UINT32_PAIR + 1 && RTOPT_TYPE_UINT32_OPT_PAIR == RTOPT_TYPE_UINT32_PAIR + 2
              && RTOPT_TYPE_UINT64_OPT_PAIR == RTOPT_TYPE_UINT32_PAIR + 3, "pair types in this order");

int rtGetOptConvertPair(uint32_t uType, uint32_t fBase, const char *pszValue, RTOPTUNION *pValue)
{
    bool const f64 = (uType - RTOPT_TYPE_UINT32_PAIR) & 1;
    bool const fOptional = uType >= RTOPT_TYPE_UINT32_OPT_PAIR;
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

int rtGetOptConvertTyped(uint32_t fFlags, const char *pszValue, RTOPTUNION *pValue)
{
    uint32_t const uType = fFlags & RTOPT_TYPE_MASK;
    uint32_t const fBase = fFlags & g_fBaseFlags;
    if (uType >= RTOPT_TYPE_INT8 && uType <= RTOPT_TYPE_UINT64)
    {
        unsigned const fConv = rtGetOptIntegerConv(uType);
        if (fBase)
            return rtGetOptConvertInteger(fConv, rtGetOptBase(fBase), pszValue, pValue);
        int rc = rtGetOptConvertInteger(fConv, 10, pszValue, pValue);
        if (rc != 0 && rtStrHasHexPrefix(pszValue))
            rc = rtGetOptConvertInteger(fConv, 16, pszValue, pValue);
        return rc;
    }
    if (uType >= RTOPT_TYPE_UINT32_PAIR && uType <= RTOPT_TYPE_UINT64_OPT_PAIR)
        return rtGetOptConvertPair(uType, fBase, pszValue, pValue);

    if (fBase != 0)
        return RTERR_INTERNAL_ERROR;
    if (uType == RTOPT_TYPE_ON_OFF || uType == RTOPT_TYPE_BOOL)
        return rtGetOptConvertBool(uType, pszValue, pValue);
    return rtGetOptConvertNetOrUuid(uType, pszValue, pValue);
}

int rtGetOptConvertValue(uint32_t fFlags, const char *pszValue, RTOPTUNION *pValue)
{
    uint32_t const fBase = fFlags & g_fBaseFlags;
    if (fBase & (fBase - 1))
        return RTERR_INTERNAL_ERROR; /* more than one base flag */
    if ((fFlags & RTOPT_TYPE_MASK) == RTOPT_TYPE_STRING)
    {
        if (fBase)
            return RTERR_INTERNAL_ERROR;
        pValue->psz = pszValue;
        return 0;
    }
    /* Every other type, when the program carries its converter. */
    return g_pfnRtGetOptConvertExtra ? g_pfnRtGetOptConvertExtra(fFlags, pszValue, pValue) : RTERR_INTERNAL_ERROR;
}
