/* The number types of "%R": sized and typed integers, hex values and booleans, read from the
   table and formatted; two families of their own (the sized integers and the boolean alone,
   and every number type) for programs that format no other type. */
#include "format-rt-types.h"

using namespace rtfmttypes;

namespace {

// Finds the name at *ppsz in a sorted table by binary search, reads one argument with the size and
// sign of the matched entry, and writes it as a number, boolean or mask. The constexpr checks
// prove at compile time what the search and the reader rely on: order, names that are no prefix of
// one another, and whole sizes. rtFmtRtNumberTypes asks the sized family first and goes on to its
// own table only if *ppsz did not move.
constexpr int rtFmtNameCmp(const char *psz1, const char *psz2)
{
    for (;; psz1++, psz2++)
        if (*psz1 != *psz2 || !*psz1)
            return (int)(unsigned char)*psz1 - (int)(unsigned char)*psz2;
}

// Equal names count as prefixes too. If pszLong ends first, its NUL differs from the character in
// pszShort and stops the loop.
constexpr bool rtFmtNamesArePrefix(const char *pszShort, const char *pszLong)
{
    for (; *pszShort; pszShort++, pszLong++)
        if (*pszShort != *pszLong)
            return false;
    return true;
}

// Equal neighbours fail as well, so a table that passes holds no duplicate name.
template<size_t N>
constexpr bool rtFmtTypesAreSorted(const RTFMTTYPE (&aTypes)[N])
{
    for (size_t i = 1; i < N; i++)
        if (rtFmtNameCmp(aTypes[i - 1].szName, aTypes[i].szName) >= 0)
            return false;
    return true;
}

template<size_t N1, size_t N2>
constexpr bool rtFmtNoNameIsPrefix(const RTFMTTYPE (&aTypes1)[N1], const RTFMTTYPE (&aTypes2)[N2])
{
    // The address comparison skips an entry paired with itself when both arguments are the same
    // table. Only names of aTypes1 are tested as the shorter one, so two different tables need a
    // call in each direction.
    for (size_t i = 0; i < N1; i++)
        for (size_t j = 0; j < N2; j++)
            if ((&aTypes1[i] != &aTypes2[j] && rtFmtNamesArePrefix(aTypes1[i].szName, aTypes2[j].szName)))
                return false;
    return true;
}

/* Every entry whose value rtFmtReadTypeValue reads has 1, 2, 4 or 8 bytes. The far pointers
   of 6 and 10 bytes come as records and are read by their own code, and the pointer kinds
   as pointers. */
template<size_t N>
constexpr bool rtFmtValuesHaveWholeSizes(const RTFMTTYPE (&aTypes)[N])
{
    for (size_t i = 0; i < N; i++)
    {
        bool const fReadAsValue = !rtFmtIsPointerKind(aTypes[i].enmKind) && !rtFmtIsFarRecordKind(aTypes[i].enmKind);
        if (fReadAsValue && aTypes[i].cbArg != 1 && aTypes[i].cbArg != 2 && aTypes[i].cbArg != 4
            && aTypes[i].cbArg != 8)
            return false;
    }
    return true;
}
static_assert(rtFmtValuesHaveWholeSizes(g_aSizedTypes) && rtFmtValuesHaveWholeSizes(g_aNumberTypes)
              && rtFmtValuesHaveWholeSizes(g_aOtherTypes), "values read as numbers have 1, 2, 4 or 8 bytes");

// 13 sized, 41 number and 10 other entries. Adding or removing a type means changing this total.
static_assert(RT_ELEMENTS(g_aSizedTypes) + RT_ELEMENTS(g_aNumberTypes) + RT_ELEMENTS(g_aOtherTypes) == 64,
              "the runtime type table has 64 entries");
static_assert(rtFmtTypesAreSorted(g_aSizedTypes) && rtFmtTypesAreSorted(g_aNumberTypes)
              && rtFmtTypesAreSorted(g_aOtherTypes), "type names must be sorted");
// The nine calls cover each ordered pair of the three tables. With a prefix among the names, the
// result would depend on which entry the search or the family order reached first.
static_assert(rtFmtNoNameIsPrefix(g_aSizedTypes, g_aSizedTypes) && rtFmtNoNameIsPrefix(g_aSizedTypes, g_aNumberTypes)
              && rtFmtNoNameIsPrefix(g_aSizedTypes, g_aOtherTypes) && rtFmtNoNameIsPrefix(g_aNumberTypes, g_aSizedTypes)
              && rtFmtNoNameIsPrefix(g_aNumberTypes, g_aNumberTypes) && rtFmtNoNameIsPrefix(g_aNumberTypes, g_aOtherTypes)
              && rtFmtNoNameIsPrefix(g_aOtherTypes, g_aSizedTypes) && rtFmtNoNameIsPrefix(g_aOtherTypes, g_aNumberTypes)
              && rtFmtNoNameIsPrefix(g_aOtherTypes, g_aOtherTypes),
              "no type name may be the prefix of another");

unsigned rtFmtSizeHint(unsigned cbArg)
{
    switch (cbArg)
    {
        case 1:  return RTFMT_F_8BIT;
        case 2:  return RTFMT_F_16BIT;
        case 4:  return RTFMT_F_32BIT;
        case 8:  return RTFMT_F_64BIT;
        default: return 0;
    }
}

// Width and precision are not applied here. The table's boolean is read as an unsigned byte, so
// odd values run from 2 to 255.
size_t rtFmtOutBoolean(const RTFMTCONV *pConv, uint64_t u64Value, unsigned fFlags)
{
    if (u64Value == 1) /* "true", or with '#' "true " (as wide as "false") */
        return rtFmtOut(pConv, "true ", fFlags & RTFMT_F_SPECIAL ? 5 : 4);
    if (u64Value == 0)
        return rtFmtOut(pConv, "false", 5);
    /* Any other value shows as "!<signed value>!". */
    char szText[RTFMT_NUM_BUF + 2];
    szText[0] = '!';
    // For the value 2 the number has one digit, so the closing mark goes to index 2 and three
    // characters are written: "!2!".
    int const cch = RTFmtNumber(&szText[1], u64Value, 10, -1, -1, RTFMT_F_SIGNED | RTFMT_F_64BIT);
    szText[1 + cch] = '!';
    return rtFmtOut(pConv, szText, (size_t)cch + 2);
}

} // namespace

const RTFMTTYPE *rtFmtLookupType(const RTFMTTYPE *paTypes, size_t cTypes, const char **ppsz)
{
    const char *const pszText = *ppsz;
    size_t iLow = 0;
    size_t iHigh = cTypes;
    while (iLow < iHigh)
    {
        size_t const i = iLow + (iHigh - iLow) / 2;
        const RTFMTTYPE *pType = &paTypes[i];
        int iDiff = 0;
        size_t off = 0;
        // The NUL of the format differs from any character of a name, so the scan stops there at
        // the latest. On a full match off is the length of the name: "U32 left" ends with off 3,
        // and *ppsz moves to the space.
        for (; pType->szName[off] && !iDiff; off++)
            iDiff = (int)(unsigned char)pszText[off] - (int)(unsigned char)pType->szName[off];
        if (!iDiff)
        {
            *ppsz = &pszText[off]; /* the whole name matched */
            return pType;
        }
        // "X64" among the 13 sized entries probes index 6 (U32), 10 (X32) and 12 (X8), then
        // matches at 11.
        if (iDiff < 0)
            iHigh = i;
        else
            iLow = i + 1;
    }
    return NULL;
}

unsigned rtFmtTypeFlags(const RTFMTCONV *pConv, const RTFMTTYPE *pType)
{
    return pConv->fFlags | pType->fFlags | rtFmtSizeHint(pType->cbArg);
}

uint64_t rtFmtReadTypeValue(va_list *pArgs, const RTFMTTYPE *pType)
{
    if (pType->cbArg == 8)
        return va_arg(*pArgs, uint64_t);
    uint32_t const u32 = va_arg(*pArgs, uint32_t);
    if (pType->fFlags & RTFMT_F_SIGNED)
        return (uint64_t)(int64_t)(int32_t)u32;
    /* An unsigned value keeps the bits of its size (1, 2 or 4 bytes; the tables are checked
       for that above); a mask is shifted only for sizes below 4, so by less than 32. */
    if (pType->cbArg >= 4)
        return u32;
    return u32 & ((UINT32_C(1) << (8U * pType->cbArg)) - 1);
}

size_t rtFmtOutMasked(const RTFMTCONV *pConv, unsigned fFlags)
{
    static const char s_szMask[] = "0xXXXXXXXX"; /* without '#' its tail, without the "0x" */
    return fFlags & RTFMT_F_SPECIAL ? rtFmtOut(pConv, s_szMask, 10) : rtFmtOut(pConv, &s_szMask[2], 8);
}

/* A sized integer or the boolean from its argument value and flags. The sized family needs no
   other kind, so it does without the cases of the hex values and the masked value. */
static size_t rtFmtOutSizedValue(const RTFMTCONV *pConv, const RTFMTTYPE *pType, uint64_t u64, unsigned fFlags)
{
    if (pType->enmKind == RTFMTKIND::Boolean)
        return rtFmtOutBoolean(pConv, u64, fFlags);
    // Any kind other than Boolean and Hex would come out as decimal here; the assertion below
    // keeps such kinds out of the sized table.
    return rtFmtOutNumber(pConv, u64, pType->enmKind == RTFMTKIND::Hex ? 16 : 10, pConv->cchWidth,
                          pConv->cchPrecision, fFlags);
}

template<size_t N>
constexpr bool rtFmtTypesAreSizedKinds(const RTFMTTYPE (&aTypes)[N])
{
    for (size_t i = 0; i < N; i++)
        if (aTypes[i].enmKind != RTFMTKIND::Decimal && aTypes[i].enmKind != RTFMTKIND::Hex
            && aTypes[i].enmKind != RTFMTKIND::Boolean)
            return false;
    return true;
}
static_assert(rtFmtTypesAreSizedKinds(g_aSizedTypes), "the sized family formats decimals, hex and booleans only");

/* A number type: its argument read, masked or formatted. */
static size_t rtFmtOutNumberType(const RTFMTCONV *pConv, const RTFMTTYPE *pType)
{
    unsigned const fFlags = rtFmtTypeFlags(pConv, pType);
    // Read before the kind is looked at, so that a masked value also uses up its argument;
    // otherwise the next directive would get it.
    uint64_t const u64 = rtFmtReadTypeValue(pConv->pArgs, pType);
    switch (pType->enmKind)
    {
        case RTFMTKIND::Masked:
            return rtFmtOutMasked(pConv, fFlags);
        case RTFMTKIND::HexValue:
            // A negative width means none was given. A 4-byte value then gets width 4 * 2 = 8, so
            // 0x1234 shows as 00001234; with '#' the width is 10 to make room for "0x".
            if (pConv->cchWidth < 0)
                return rtFmtOutNumber(pConv, u64, 16, pType->cbArg * 2 + (fFlags & RTFMT_F_SPECIAL ? 2 : 0),
                                      pConv->cchPrecision, fFlags | RTFMT_F_ZEROPAD);
            return rtFmtOutNumber(pConv, u64, 16, pConv->cchWidth, pConv->cchPrecision, fFlags);
        default:
            return rtFmtOutSizedValue(pConv, pType, u64, fFlags);
    }
}

size_t rtFmtRtSizedTypes(const RTFMTCONV *pConv, const char **ppsz)
{
    const RTFMTTYPE *pType = rtFmtLookupType(g_aSizedTypes, RT_ELEMENTS(g_aSizedTypes), ppsz);
    // Nothing has been read from the arguments yet, so the caller can still try another table.
    if (!pType)
        return 0;
    return rtFmtOutSizedValue(pConv, pType, rtFmtReadTypeValue(pConv->pArgs, pType), rtFmtTypeFlags(pConv, pType));
}

size_t rtFmtRtNumberTypes(const RTFMTCONV *pConv, const char **ppsz)
{
    const char *const pszName = *ppsz;
    size_t const cbSized = rtFmtRtSizedTypes(pConv, ppsz);
    // The position tells a match, not the count, since 0 is also the answer for an unknown name.
    // After a match the argument is gone and no second lookup may follow.
    if (*ppsz != pszName)
        return cbSized;
    const RTFMTTYPE *pType = rtFmtLookupType(g_aNumberTypes, RT_ELEMENTS(g_aNumberTypes), ppsz);
    if (!pType)
        return 0;
    return rtFmtOutNumberType(pConv, pType);
}
