/* Network addresses and UUIDs of the type table: IPv4, IPv6 (with the "::" shortening and
   embedded IPv4), MAC, the network address record, and the UUID text. */
#include "format-internal.h"

namespace {

// Builds address and identifier texts in a local text buffer and sends each to the output in one
// call. The append helpers write to a buffer passed in by the caller, which lets the address
// record wrap the same IPv4, IPv6 and MAC texts with ports and brackets. Bytes are read in memory
// order, apart from the first three UUID fields, which are loaded as host integers. The entry
// points take values or pointers that were already fetched and follow the pointers without a
// check.
constexpr int RTFMT_IPV6_GROUPS = 8;

void rtFmtTextAppendIpv4(RTFMTTEXT *pText, const uint8_t *pb)
{
    for (int i = 0; i < 4; i++)
    {
        if (i)
            rtFmtTextAppendCh(pText, '.');
        rtFmtTextAppendU(pText, pb[i]);
    }
}

void rtFmtTextAppendMac(RTFMTTEXT *pText, const uint8_t *pb)
{
    for (int i = 0; i < 6; i++)
    {
        if (i)
            rtFmtTextAppendCh(pText, ':');
        rtFmtTextAppendX2(pText, pb[i]);
    }
}

bool rtFmtAllZero(const uint8_t *pb, size_t cb)
{
    for (size_t i = 0; i < cb; i++)
        if (pb[i])
            return false;
    return true;
}

/* Mapped (::ffff:a.b.c.d), translated (::ffff:0:a.b.c.d) and compatible (::a.b.c.d)
   addresses end in an IPv4 address. */
bool rtFmtIpv6HasEmbeddedIpv4(const uint8_t *pb)
{
    if (!rtFmtAllZero(pb, 8))
        return false;
    if (pb[8] == 0 && pb[9] == 0 && pb[10] == 0xFF && pb[11] == 0xFF)
        return true;
    if (pb[8] == 0xFF && pb[9] == 0xFF && pb[10] == 0 && pb[11] == 0)
        return true;
    if (!rtFmtAllZero(pb + 8, 4))
        return false;
    bool const fAllZero = rtFmtAllZero(pb + 12, 4);
    bool const fLoopback = pb[12] == 0 && pb[13] == 0 && pb[14] == 0 && pb[15] == 1;
    return !fAllZero && !fLoopback;
}

} // namespace

void rtFmtTextAppendIpv6(RTFMTTEXT *pText, const uint8_t *pbAddr)
{
    uint16_t au16Groups[RTFMT_IPV6_GROUPS];
    for (int i = 0; i < RTFMT_IPV6_GROUPS; i++)
        au16Groups[i] = (uint16_t)(pbAddr[i * 2] << 8 | pbAddr[i * 2 + 1]);
    bool const fIpv4 = rtFmtIpv6HasEmbeddedIpv4(pbAddr);
    // The last two groups are printed as dotted decimal when an IPv4 address is embedded, so they
    // take no part in the search for zeros.
    int const cGroups = fIpv4 ? 6 : RTFMT_IPV6_GROUPS;

    /* The longest run of at least two zero groups; the first one wins a tie. */
    int iRunStart = -1;
    // Starting at 1 means that a single zero group does not win. The loop ends once the groups
    // left cannot beat the best run.
    int cRun = 1;
    for (int i = 0; i < cGroups && cRun < cGroups - i; )
    {
        if (au16Groups[i])
        {
            i++;
            continue;
        }
        int iEnd = i;
        while (iEnd < cGroups && !au16Groups[iEnd])
            iEnd++;
        // The strict comparison keeps the first of two equal runs: 2001:db8:0:0:1:0:0:1 becomes
        // 2001:db8::1:0:0:1.
        if (iEnd - i > cRun)
        {
            iRunStart = i;
            cRun = iEnd - i;
        }
        i = iEnd;
    }

    if (iRunStart < 0)
        for (int i = 0; i < cGroups; i++)
        {
            if (i)
                rtFmtTextAppendCh(pText, ':');
            rtFmtTextAppendNum(pText, au16Groups[i], 16, -1, -1, 0);
        }
    else
    {
        // The "::" is made from two single colons. The first is this one, or the one after the
        // last group before the run; the second comes from the run reaching the end or from the
        // colon in front of the next group. An all-zero address thus gives "::".
        if (iRunStart == 0)
            rtFmtTextAppendCh(pText, ':');
        for (int i = 0; i < iRunStart; i++)
        {
            rtFmtTextAppendNum(pText, au16Groups[i], 16, -1, -1, 0);
            rtFmtTextAppendCh(pText, ':');
        }
        if (iRunStart + cRun >= cGroups)
            rtFmtTextAppendCh(pText, ':');
        else
            for (int i = iRunStart + cRun; i < cGroups; i++)
            {
                rtFmtTextAppendCh(pText, ':');
                rtFmtTextAppendNum(pText, au16Groups[i], 16, -1, -1, 0);
            }
    }

    if (fIpv4)
    {
        bool const fEndsInDoubleColon = pText->cch >= 2 && pText->ach[pText->cch - 1] == ':'
                                     && pText->ach[pText->cch - 2] == ':';
        if (!fEndsInDoubleColon)
            rtFmtTextAppendCh(pText, ':');
        rtFmtTextAppendIpv4(pText, pbAddr + 12);
    }
}

size_t rtFmtRtIpv4(const RTFMTCONV *pConv, uint32_t u32Addr)
{
    uint8_t ab[4];
    __builtin_memcpy(ab, &u32Addr, sizeof(ab)); /* the bytes in memory order */
    RTFMTTEXT Text;
    rtFmtTextInit(&Text);
    rtFmtTextAppendIpv4(&Text, ab);
    return rtFmtOutText(pConv, &Text);
}

size_t rtFmtRtIpv6(const RTFMTCONV *pConv, const uint8_t *pbAddr)
{
    RTFMTTEXT Text;
    rtFmtTextInit(&Text);
    rtFmtTextAppendIpv6(&Text, pbAddr);
    return rtFmtOutText(pConv, &Text);
}

size_t rtFmtRtMac(const RTFMTCONV *pConv, const uint8_t *pbMac)
{
    RTFMTTEXT Text;
    rtFmtTextInit(&Text);
    rtFmtTextAppendMac(&Text, pbMac);
    return rtFmtOutText(pConv, &Text);
}

size_t rtFmtRtNetAddr(const RTFMTCONV *pConv, const RTNETADDR *pAddr)
{
    RTFMTTEXT Text;
    rtFmtTextInit(&Text);
    switch (pAddr->enmType)
    {
        case RTNETADDRTYPE_IPV4:
            rtFmtTextAppendIpv4(&Text, pAddr->abAddr);
            if (pAddr->uPort != RTNETADDR_PORT_NA)
            {
                rtFmtTextAppendCh(&Text, ':');
                rtFmtTextAppendU(&Text, pAddr->uPort);
            }
            break;
        case RTNETADDRTYPE_IPV6:
            // With a port the address goes in brackets, since its own colons would otherwise run
            // into the port: [::1]:80.
            if (pAddr->uPort != RTNETADDR_PORT_NA)
            {
                rtFmtTextAppendCh(&Text, '[');
                rtFmtTextAppendIpv6(&Text, pAddr->abAddr);
                rtFmtTextAppendSz(&Text, "]:");
                rtFmtTextAppendU(&Text, pAddr->uPort);
            }
            else
                rtFmtTextAppendIpv6(&Text, pAddr->abAddr);
            break;
        case RTNETADDRTYPE_MAC:
            rtFmtTextAppendMac(&Text, pAddr->abAddr);
            break;
        default:
            rtFmtTextAppendSz(&Text, "unsupported-netaddr-type=");
            rtFmtTextAppendU(&Text, pAddr->enmType);
            break;
    }
    return rtFmtOutText(pConv, &Text);
}

size_t rtFmtRtUuid(const RTFMTCONV *pConv, const uint8_t *pbUuid)
{
    uint32_t u32TimeLow;
    uint16_t u16TimeMid, u16TimeHigh;
    // Copied rather than read through a cast, so pbUuid needs no alignment. These three fields
    // print as host integers: on a little-endian machine the leading bytes 01 02 03 04 give
    // "04030201". The remaining bytes print in memory order.
    __builtin_memcpy(&u32TimeLow, pbUuid, 4);
    __builtin_memcpy(&u16TimeMid, pbUuid + 4, 2);
    __builtin_memcpy(&u16TimeHigh, pbUuid + 6, 2);

    RTFMTTEXT Text;
    rtFmtTextInit(&Text);
    rtFmtTextAppendNum(&Text, u32TimeLow, 16, 8, -1, RTFMT_F_ZEROPAD);
    rtFmtTextAppendCh(&Text, '-');
    rtFmtTextAppendNum(&Text, u16TimeMid, 16, 4, -1, RTFMT_F_ZEROPAD);
    rtFmtTextAppendCh(&Text, '-');
    rtFmtTextAppendNum(&Text, u16TimeHigh, 16, 4, -1, RTFMT_F_ZEROPAD);
    rtFmtTextAppendCh(&Text, '-');
    rtFmtTextAppendX2(&Text, pbUuid[8]);
    rtFmtTextAppendX2(&Text, pbUuid[9]);
    rtFmtTextAppendCh(&Text, '-');
    for (int i = 10; i < 16; i++)
        rtFmtTextAppendX2(&Text, pbUuid[i]);
    return rtFmtOutText(pConv, &Text);
}
