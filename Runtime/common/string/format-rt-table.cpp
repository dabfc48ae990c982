/* The type table of "%R": sized and typed integers, hex values, booleans, far pointers and
   the pointer kinds (network addresses, UUIDs, error information). */
#include "format-internal.h"

#include <rt/err.h>

namespace {

enum class RTFMTKIND : uint8_t
{
    Integer,
    HexValue,
    Boolean,
    Far16,
    Far32,
    Far64,
    Ipv4,
    Ipv6,      /* pointer */
    Mac,       /* pointer */
    NetAddr,   /* pointer */
    Uuid,      /* pointer */
    ErrInfo,   /* pointer: status message, then the message text */
    ErrInfoMsg /* pointer: the message text only */
};

struct RTFMTTYPE
{
    uint8_t   cchName;
    char      szName[11];
    uint8_t   cbArg;
    uint8_t   uBase;
    RTFMTKIND enmKind;
    uint16_t  fFlags;
};

constexpr uint16_t S = RTFMT_F_SIGNED;
constexpr uint16_t Z = RTFMT_F_ZEROPAD;
constexpr uint16_t K = RTFMT_F_MASKED;
using Kind = RTFMTKIND;

/* Sorted by name in byte order; the lookup is a binary search over name prefixes. */
constexpr RTFMTTYPE g_aTypes[] =
{
    { 2, "Ci",      4, 10, Kind::Integer,    S },
    { 2, "Cp",      8, 16, Kind::HexValue,   0 },
    { 2, "Cr",      4, 16, Kind::HexValue,   0 },
    { 2, "Cu",      4, 10, Kind::Integer,    0 },
    { 2, "Cv",      4, 16, Kind::HexValue,   0 },
    { 2, "Cx",      4, 16, Kind::Integer,    0 },
    { 2, "Gi",      8, 10, Kind::Integer,    S },
    { 2, "Gp",      8, 16, Kind::HexValue,   0 },
    { 2, "Gr",      8, 16, Kind::HexValue,   0 },
    { 2, "Gu",      8, 10, Kind::Integer,    0 },
    { 2, "Gv",      8, 16, Kind::HexValue,   0 },
    { 2, "Gx",      8, 16, Kind::Integer,    0 },
    { 2, "Hi",      4, 10, Kind::Integer,    S },
    { 2, "Hp",      8, 16, Kind::HexValue,   0 },
    { 2, "Hr",      4, 16, Kind::HexValue,   0 },
    { 2, "Hu",      4, 10, Kind::Integer,    0 },
    { 2, "Hv",      4, 16, Kind::HexValue,   0 },
    { 2, "Hx",      4, 16, Kind::Integer,    0 },
    { 3, "I16",     2, 10, Kind::Integer,    S },
    { 3, "I32",     4, 10, Kind::Integer,    S },
    { 3, "I64",     8, 10, Kind::Integer,    S },
    { 2, "I8",      1, 10, Kind::Integer,    S },
    { 2, "Kv",      4, 16, Kind::Integer,    K },
    { 2, "Rv",      4, 16, Kind::HexValue,   0 },
    { 5, "Tbool",   1, 10, Kind::Boolean,    0 },
    { 4, "Teic",    4, 16, Kind::ErrInfo,    0 },
    { 4, "Teim",    4, 16, Kind::ErrInfoMsg, 0 },
    { 5, "Tfile",   4, 10, Kind::Integer,    0 },
    { 6, "Tfmode",  4, 16, Kind::HexValue,   0 },
    { 5, "Tfoff",   8, 10, Kind::Integer,    S },
    { 5, "Tfp16",   4, 16, Kind::Far16,      Z },
    { 5, "Tfp32",   6, 16, Kind::Far32,      Z },
    { 5, "Tfp64",  10, 16, Kind::Far64,      Z },
    { 4, "Tgid",    4, 10, Kind::Integer,    S },
    { 4, "Tino",    8, 16, Kind::HexValue,   0 },
    { 4, "Tint",    4, 10, Kind::Integer,    S },
    { 4, "Tiop",    2, 16, Kind::HexValue,   0 },
    { 5, "Tldrm",   4, 16, Kind::HexValue,   0 },
    { 4, "Tmac",    4, 16, Kind::Mac,        0 },
    { 6, "Tnaddr",  4, 10, Kind::NetAddr,    0 },
    { 7, "Tnaipv4", 4, 10, Kind::Ipv4,       0 },
    { 7, "Tnaipv6", 4, 16, Kind::Ipv6,       0 },
    { 6, "Tnthrd",  4, 16, Kind::HexValue,   0 },
    { 5, "Tproc",   4, 16, Kind::HexValue,   0 },
    { 4, "Tptr",    8, 16, Kind::HexValue,   0 },
    { 4, "Treg",    4, 16, Kind::HexValue,   0 },
    { 4, "Tsel",    2, 16, Kind::HexValue,   0 },
    { 4, "Tsem",    4, 16, Kind::HexValue,   0 },
    { 5, "Tsock",   4, 10, Kind::Integer,    0 },
    { 5, "Tthrd",   4, 16, Kind::HexValue,   0 },
    { 4, "Tuid",    4, 10, Kind::Integer,    S },
    { 5, "Tuint",   4, 10, Kind::Integer,    0 },
    { 6, "Tunicp",  4, 16, Kind::HexValue,   Z },
    { 6, "Tutf16",  2, 16, Kind::HexValue,   Z },
    { 5, "Tuuid",   4, 16, Kind::Uuid,       0 },
    { 5, "Txint",   4, 16, Kind::Integer,    0 },
    { 3, "U16",     2, 10, Kind::Integer,    0 },
    { 3, "U32",     4, 10, Kind::Integer,    0 },
    { 3, "U64",     8, 10, Kind::Integer,    0 },
    { 2, "U8",      1, 10, Kind::Integer,    0 },
    { 3, "X16",     2, 16, Kind::Integer,    0 },
    { 3, "X32",     4, 16, Kind::Integer,    0 },
    { 3, "X64",     8, 16, Kind::Integer,    0 },
    { 2, "X8",      1, 16, Kind::Integer,    0 },
};

constexpr int rtFmtNameCmp(const char *psz1, const char *psz2)
{
    for (;; psz1++, psz2++)
        if (*psz1 != *psz2 || !*psz1)
            return (int)(unsigned char)*psz1 - (int)(unsigned char)*psz2;
}

constexpr bool rtFmtTypesAreSorted()
{
    for (size_t i = 0; i < RT_ELEMENTS(g_aTypes); i++)
    {
        size_t cch = 0;
        while (g_aTypes[i].szName[cch])
            cch++;
        if (cch != g_aTypes[i].cchName)
            return false;
        if (i && rtFmtNameCmp(g_aTypes[i - 1].szName, g_aTypes[i].szName) >= 0)
            return false;
    }
    return true;
}
static_assert(RT_ELEMENTS(g_aTypes) == 64, "the runtime type table has 64 entries");
static_assert(rtFmtTypesAreSorted(), "type names must be sorted and their lengths right");
static_assert(rtFmtNameCmp(g_aTypes[RT_ELEMENTS(g_aTypes) / 2].szName, "Tfp64") == 0,
              "the binary search starts at Tfp64");

/* The entry whose whole name equals the next characters of the format, or null. */
const RTFMTTYPE *rtFmtLookupType(const char *pszText)
{
    size_t iLow = 0;
    size_t iHigh = RT_ELEMENTS(g_aTypes);
    while (iLow < iHigh)
    {
        size_t const i = iLow + (iHigh - iLow) / 2;
        const RTFMTTYPE *pType = &g_aTypes[i];
        int iDiff = 0;
        for (size_t off = 0; off < pType->cchName && !iDiff; off++)
            iDiff = (int)(unsigned char)pszText[off] - (int)(unsigned char)pType->szName[off];
        if (!iDiff)
            return pType;
        if (iDiff < 0)
            iHigh = i;
        else
            iLow = i + 1;
    }
    return NULL;
}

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

bool rtFmtIsPointerKind(RTFMTKIND enmKind)
{
    return enmKind == RTFMTKIND::Ipv6 || enmKind == RTFMTKIND::Mac || enmKind == RTFMTKIND::NetAddr
        || enmKind == RTFMTKIND::Uuid || enmKind == RTFMTKIND::ErrInfo || enmKind == RTFMTKIND::ErrInfoMsg;
}

/* The argument of a value kind, widened to 64 bits. */
uint64_t rtFmtReadTypeValue(va_list *pArgs, const RTFMTTYPE *pType)
{
    if (pType->fFlags & RTFMT_F_SIGNED)
        return pType->cbArg == 8 ? va_arg(*pArgs, uint64_t) : (uint64_t)(int64_t)va_arg(*pArgs, int32_t);
    switch (pType->cbArg)
    {
        case 1:  return (uint8_t)va_arg(*pArgs, uint32_t);
        case 2:  return (uint16_t)va_arg(*pArgs, uint32_t);
        case 8:  return va_arg(*pArgs, uint64_t);
        default: return va_arg(*pArgs, uint32_t);
    }
}

size_t rtFmtOutFar(const RTFMTCONV *pConv, uint16_t uSel, uint64_t u64Off, int cchOff, unsigned fFlags)
{
    unsigned const fDigits = (fFlags & RTFMT_F_CAPITAL) | RTFMT_F_ZEROPAD;
    RTFMTTEXT Text;
    rtFmtTextInit(&Text);
    rtFmtTextAppendNum(&Text, uSel, 16, 4, -1, fDigits);
    rtFmtTextAppendCh(&Text, ':');
    rtFmtTextAppendNum(&Text, u64Off, 16, cchOff, -1, fDigits | RTFMT_F_64BIT);
    return rtFmtOutText(pConv, &Text);
}

size_t rtFmtOutErrInfo(const RTFMTCONV *pConv, const RTERRINFO *pErrInfo, bool fWithStatus, unsigned fFlags)
{
    if (!RT_VALID_PTR(pErrInfo) || (pErrInfo->fFlags & RTERRINFO_MAGIC_MASK) != RTERRINFO_MAGIC
        || !(pErrInfo->fFlags & RTERRINFO_F_SET))
        return 0;
    size_t cbDone = 0;
    if (fWithStatus)
    {
        char szScratch[80];
        cbDone += rtErrFormatMessage(pErrInfo->rc, pConv->pfnOutput, pConv->pvArgOutput,
                                     szScratch, sizeof(szScratch));
    }
    if (pErrInfo->cbMsg && RT_VALID_PTR(pErrInfo->pszMsg))
    {
        size_t cchMsg = 0;
        while (cchMsg < pErrInfo->cbMsg && pErrInfo->pszMsg[cchMsg])
            cchMsg++;
        cbDone += rtFmtOutSz(pConv, fFlags & RTFMT_F_SPECIAL ? " - " : ": ");
        cbDone += rtFmtOut(pConv, pErrInfo->pszMsg, cchMsg);
    }
    return cbDone;
}

size_t rtFmtOutPointerKind(const RTFMTCONV *pConv, const RTFMTTYPE *pType, const void *pv, unsigned fFlags)
{
    const char *pszKind = NULL;
    switch (pType->enmKind)
    {
        case RTFMTKIND::Ipv6:    pszKind = "!BadIPv6"; break;
        case RTFMTKIND::Mac:     pszKind = "!BadMac"; break;
        case RTFMTKIND::NetAddr: pszKind = "!BadNetAddr"; break;
        case RTFMTKIND::Uuid:    pszKind = "!BadUuid"; break;
        default:
            return rtFmtOutErrInfo(pConv, (const RTERRINFO *)pv, pType->enmKind == RTFMTKIND::ErrInfo, fFlags);
    }
    if (!RT_VALID_PTR(pv))
    {
        char szMarker[32];
        return rtFmtOut(pConv, szMarker, rtFmtFormatBadPtr(szMarker, pv, pszKind));
    }
    switch (pType->enmKind)
    {
        case RTFMTKIND::Ipv6:    return rtFmtRtIpv6(pConv, (const uint8_t *)pv);
        case RTFMTKIND::Mac:     return rtFmtRtMac(pConv, (const uint8_t *)pv);
        case RTFMTKIND::NetAddr: return rtFmtRtNetAddr(pConv, (const RTNETADDR *)pv);
        default:                 return rtFmtRtUuid(pConv, (const uint8_t *)pv);
    }
}

size_t rtFmtOutBoolean(const RTFMTCONV *pConv, uint64_t u64Value, unsigned fFlags)
{
    if (u64Value == 1)
        return rtFmtOutSz(pConv, fFlags & RTFMT_F_SPECIAL ? "true " : "true");
    if (u64Value == 0)
        return rtFmtOutSz(pConv, "false");
    RTFMTTEXT Text;
    rtFmtTextInit(&Text);
    rtFmtTextAppendCh(&Text, '!');
    rtFmtTextAppendNum(&Text, u64Value, 10, -1, -1, RTFMT_F_SIGNED | RTFMT_F_64BIT);
    rtFmtTextAppendCh(&Text, '!');
    return rtFmtOutText(pConv, &Text);
}

} // namespace

size_t rtFmtRtTypeTable(const RTFMTCONV *pConv, const char **ppsz)
{
    const RTFMTTYPE *pType = rtFmtLookupType(*ppsz);
    if (!pType)
        return 0;
    *ppsz += pType->cchName;

    unsigned const fFlags = pConv->fFlags | pType->fFlags | rtFmtSizeHint(pType->cbArg);
    va_list *pArgs = pConv->pArgs;
    if (rtFmtIsPointerKind(pType->enmKind))
    {
        const void *pv = va_arg(*pArgs, const void *);
        return rtFmtOutPointerKind(pConv, pType, pv, fFlags);
    }

    /* Far pointers come as records; everything else is a plain value. */
    uint16_t uSel = 0;
    uint64_t u64 = 0;
    if (pType->enmKind == RTFMTKIND::Far32)
    {
        RTFAR32 Far = va_arg(*pArgs, RTFAR32);
        uSel = Far.sel;
        u64 = Far.off;
    }
    else if (pType->enmKind == RTFMTKIND::Far64)
    {
        RTFAR64 Far = va_arg(*pArgs, RTFAR64);
        uSel = Far.sel;
        u64 = Far.off;
    }
    else
        u64 = rtFmtReadTypeValue(pArgs, pType);

    if (fFlags & RTFMT_F_MASKED)
        return rtFmtOutSz(pConv, fFlags & RTFMT_F_SPECIAL ? "0xXXXXXXXX" : "XXXXXXXX");

    switch (pType->enmKind)
    {
        case RTFMTKIND::Integer:
            return rtFmtOutNumber(pConv, u64, pType->uBase, pConv->cchWidth, pConv->cchPrecision, fFlags);
        case RTFMTKIND::HexValue:
            if (pConv->cchWidth < 0)
                return rtFmtOutNumber(pConv, u64, 16, pType->cbArg * 2 + (fFlags & RTFMT_F_SPECIAL ? 2 : 0),
                                      pConv->cchPrecision, fFlags | RTFMT_F_ZEROPAD);
            return rtFmtOutNumber(pConv, u64, 16, pConv->cchWidth, pConv->cchPrecision, fFlags);
        case RTFMTKIND::Boolean:
            return rtFmtOutBoolean(pConv, u64, fFlags);
        case RTFMTKIND::Far16:
            return rtFmtOutFar(pConv, (uint16_t)(u64 >> 16), (uint16_t)u64, 4, fFlags);
        case RTFMTKIND::Far32:
            return rtFmtOutFar(pConv, uSel, u64, 8, fFlags);
        case RTFMTKIND::Far64:
            return rtFmtOutFar(pConv, uSel, u64, 16, fFlags);
        case RTFMTKIND::Ipv4:
            return rtFmtRtIpv4(pConv, (uint32_t)u64);
        default:
            return 0;
    }
}
