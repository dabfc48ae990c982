/* UUIDs as option values: "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", optionally in braces. */
#include <rt/getopt.h>
#include <rt/err.h>

namespace {

constexpr unsigned g_cchUuid = 36;

// The -1 lets RTUuidParse use this as its digit test as well; the terminating zero also yields it.
int rtUuidHexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// The digits must have been checked already, since a -1 would set all bits of the result. Eight
// digits are the most that fit.
uint32_t rtUuidHexField(const char *psz, unsigned cDigits)
{
    uint32_t u = 0;
    for (unsigned i = 0; i < cDigits; i++)
        u = u << 4 | (uint32_t)rtUuidHexValue(psz[i]);
    return u;
}

} /* namespace */

int RTUuidParse(RTUUID *pUuid, const char *pszUuid)
{
    if (!RT_VALID_PTR(pUuid) || !RT_VALID_PTR(pszUuid))
        return RTERR_INVALID_PARAMETER;
    bool const fBraces = *pszUuid == '{';
    const char *psz = pszUuid + (fBraces ? 1 : 0);
    // The whole text is checked before *pUuid is touched. A terminating zero is neither dash nor
    // digit, so a short text stops the loop at its end.
    for (unsigned i = 0; i < g_cchUuid; i++)
    {
        bool const fDash = i == 8 || i == 13 || i == 18 || i == 23;
        if (fDash ? psz[i] != '-' : rtUuidHexValue(psz[i]) < 0)
            return RTERR_INVALID_UUID_FORMAT;
    }
    const char *pszEnd = psz + g_cchUuid;
    if (fBraces && *pszEnd++ != '}')
        return RTERR_INVALID_UUID_FORMAT;
    if (*pszEnd != '\0')
        return RTERR_INVALID_UUID_FORMAT;

    // The offsets step over the dashes at 8, 13, 18 and 23. Each field becomes a number with its
    // first digit highest: "12345678" gives 0x12345678.
    pUuid->Gen.u32TimeLow              = rtUuidHexField(psz, 8);
    pUuid->Gen.u16TimeMid              = (uint16_t)rtUuidHexField(psz + 9, 4);
    pUuid->Gen.u16TimeHiAndVersion     = (uint16_t)rtUuidHexField(psz + 14, 4);
    pUuid->Gen.u8ClockSeqHiAndReserved = (uint8_t)rtUuidHexField(psz + 19, 2);
    pUuid->Gen.u8ClockSeqLow           = (uint8_t)rtUuidHexField(psz + 21, 2);
    for (unsigned i = 0; i < 6; i++)
        pUuid->Gen.au8Node[i] = (uint8_t)rtUuidHexField(psz + 24 + i * 2, 2);
    return 0;
}
