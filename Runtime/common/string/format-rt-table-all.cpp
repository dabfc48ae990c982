/* Every type of the "%R" type table: the number types, then far pointers and the pointer kinds
   (network addresses, UUIDs, error information). */
#include "format-rt-types.h"

#include <rt/err.h>

using namespace rtfmttypes;

namespace {

// The selector and offset are gathered in one text and output together, the selector as 4 hex
// digits and the offset zero-padded to cchOff: selector 0x23 with offset 0x1000 and cchOff 8 gives
// "0023:00001000".
size_t rtFmtOutFar(const RTFMTCONV *pConv, uint16_t uSel, uint64_t u64Off, int cchOff, unsigned fFlags)
{
    // Of the directive's flags only the capital one survives, so '#', '+' or '-' cannot change the
    // two fixed-width fields.
    unsigned const fDigits = (fFlags & RTFMT_F_CAPITAL) | RTFMT_F_ZEROPAD;
    RTFMTTEXT Text;
    rtFmtTextInit(&Text);
    rtFmtTextAppendNum(&Text, uSel, 16, 4, -1, fDigits);
    rtFmtTextAppendCh(&Text, ':');
    rtFmtTextAppendNum(&Text, u64Off, 16, cchOff, -1, fDigits | RTFMT_F_64BIT);
    return rtFmtOutText(pConv, &Text);
}

// A record without the magic or the set flag yields no output at all, not a marker.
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
        // The scan stops at cbMsg even when no terminator was found, so the message need not be
        // NUL-terminated.
        size_t cchMsg = 0;
        while (cchMsg < pErrInfo->cbMsg && pErrInfo->pszMsg[cchMsg])
            cchMsg++;
        // The separator depends on there being a message, not on a status before it, so the
        // message-only kind begins with it too.
        cbDone += rtFmtOutSz(pConv, fFlags & RTFMT_F_SPECIAL ? " - " : ": ");
        cbDone += rtFmtOut(pConv, pErrInfo->pszMsg, cchMsg);
    }
    return cbDone;
}

// The first switch picks the marker for a bad pointer and sends the error information kinds off
// before the pointer check, because rtFmtOutErrInfo does its own.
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
        // Only Uuid can get here; the first switch has already returned for every other kind.
        default:                 return rtFmtRtUuid(pConv, (const uint8_t *)pv);
    }
}

} // namespace

size_t rtFmtRtTypeTable(const RTFMTCONV *pConv, const char **ppsz)
{
    const char *const pszName = *ppsz;
    size_t const cbNumber = rtFmtRtNumberTypes(pConv, ppsz);
    // The moved position, not the byte count, tells that a number type matched, since a match may
    // also return 0. Going on after one would consume a second argument.
    if (*ppsz != pszName)
        return cbNumber;
    const RTFMTTYPE *pType = rtFmtLookupType(g_aOtherTypes, RT_ELEMENTS(g_aOtherTypes), ppsz);
    if (!pType)
        return 0;

    unsigned const fFlags = rtFmtTypeFlags(pConv, pType);
    va_list *pArgs = pConv->pArgs;
    if (rtFmtIsPointerKind(pType->enmKind))
    {
        const void *pv = va_arg(*pArgs, const void *);
        return rtFmtOutPointerKind(pConv, pType, pv, fFlags);
    }

    /* Far pointers come as records; the others are plain values. */
    uint16_t uSel = 0;
    uint64_t u64 = 0;
    // rtFmtReadTypeValue would read these 6 and 10 byte entries as a single 32-bit argument, so
    // each record is fetched by its own type.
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

    switch (pType->enmKind)
    {
        case RTFMTKIND::Far16:
            // The selector is the high half of the 32-bit value: 0x12345678 gives "1234:5678".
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
