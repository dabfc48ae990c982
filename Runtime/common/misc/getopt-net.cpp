/* IPv4 addresses and networks and Ethernet addresses as option values. */
#include <rt/getopt.h>
#include <rt/err.h>

namespace {

bool rtNetIsSpace(char ch)
{
    return ch == ' ' || (ch >= 0x09 && ch <= 0x0D);
}

bool rtNetIsHexDigit(char ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// The caller must have checked ch with rtNetIsHexDigit: whatever is neither a decimal digit nor
// 'a' to 'f' is computed as if it were 'A' to 'F'.
uint8_t rtNetHexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return (uint8_t)(ch - '0');
    if (ch >= 'a' && ch <= 'f')
        return (uint8_t)(ch - 'a' + 10);
    return (uint8_t)(ch - 'A' + 10);
}

} /* namespace */

int RTNetParseIPv4AddrEx(const char *pszAddr, RTNETADDRIPV4 *pAddr, char **ppszNext)
{
    if (!RT_VALID_PTR(pszAddr))
        return RTERR_INVALID_POINTER;
    RTNETADDRIPV4 Addr;
    const char *psz = pszAddr;
    char *pszNext = NULL;
    int rc = 0;
    for (unsigned i = 0; i < 4; i++)
    {
        rc = RTStrConvU8(psz, &pszNext, 10, &Addr.au8[i]);
        if (i < 3)
        {
            // The dot must follow the digits directly, so "1.2.3" ends here at its third octet,
            // and 256 is refused through its too-big warning.
            if ((rc != 0 && rc != RTWRN_TRAILING_CHARS) || *pszNext != '.')
                return RTERR_INVALID_PARAMETER;
            psz = pszNext + 1;
        }
        else if (rc != 0 && rc != RTWRN_TRAILING_CHARS && rc != RTWRN_TRAILING_SPACES)
            return RTERR_INVALID_PARAMETER;
    }
    if (pAddr)
        *pAddr = Addr;
    if (ppszNext)
        *ppszNext = pszNext;
    return rc;
}

int RTNetParseIPv4Addr(const char *pszAddr, RTNETADDRIPV4 *pAddr)
{
    if (!RT_VALID_PTR(pszAddr))
        return RTERR_INVALID_POINTER;
    while (rtNetIsSpace(*pszAddr))
        pszAddr++;
    RTNETADDRIPV4 Addr;
    int rc = RTNetParseIPv4AddrEx(pszAddr, &Addr, NULL);
    if (rc != 0 && rc != RTWRN_TRAILING_SPACES)
        return RTERR_INVALID_PARAMETER;
    if (pAddr)
        *pAddr = Addr;
    return 0;
}

int RTNetParseIPv4Cidr(const char *pszAddr, uint32_t *puAddress, uint32_t *puMask)
{
    if (!RT_VALID_PTR(pszAddr))
        return RTERR_INVALID_POINTER;

    // The prefix is read before the octets because it decides how many of them are required;
    // without a slash it stays 32, a single host.
    const char *pszSlash = NULL;
    for (const char *psz = pszAddr; *psz; psz++)
        if (*psz == '/')
        {
            pszSlash = psz;
            break;
        }
    uint8_t cPrefix = 32;
    if (pszSlash)
    {
        if (RTStrConvU8(pszSlash + 1, NULL, 10, &cPrefix) != 0 || cPrefix > 32)
            return RTERR_INVALID_PARAMETER;
    }
    // Shifting a 32-bit value by 32 is undefined, so prefix 0 gets its mask separately; prefix 8
    // gives 0xFF000000.
    uint32_t const uMask = cPrefix ? UINT32_MAX << (32 - cPrefix) : 0;

    uint8_t abAddr[4] = { 0, 0, 0, 0 };
    unsigned cOctets = 0;
    const char *psz = pszAddr;
    for (;;)
    {
        char *pszNext = NULL;
        int rc = RTStrConvU8(psz, &pszNext, 10, &abAddr[cOctets]);
        if (rc < 0 || rc == RTWRN_NUMBER_TOO_BIG)
            return RTERR_INVALID_PARAMETER;
        cOctets++;
        psz = pszNext;
        if (*psz == '.' && cOctets < 4)
        {
            psz++;
            continue;
        }
        break;
    }
    unsigned const cRequired = cPrefix <= 8 ? 1 : cPrefix <= 16 ? 2 : cPrefix <= 24 ? 3 : 4;
    if (cOctets < cRequired)
        return RTERR_INVALID_PARAMETER;
    if (*psz != '\0' && psz != pszSlash)
        return RTERR_INVALID_PARAMETER;

    uint32_t const uAddress = (uint32_t)abAddr[0] << 24 | (uint32_t)abAddr[1] << 16
                            | (uint32_t)abAddr[2] << 8 | abAddr[3];
    if (abAddr[0] == 0)
    {
        if (uAddress != 0 || uMask == UINT32_MAX)
            return RTERR_INVALID_PARAMETER;
    }
    else if (uAddress & ~uMask)
        return RTERR_INVALID_PARAMETER;

    if (puAddress)
        *puAddress = uAddress;
    if (puMask)
        *puMask = uMask;
    return 0;
}

int RTNetParseMacAddr(const char *pszAddr, RTMAC *pMac)
{
    if (!RT_VALID_PTR(pszAddr))
        return RTERR_INVALID_POINTER;
    RTMAC Mac;

    /* Compact form: twelve hexadecimal digits. */
    unsigned cHex = 0;
    while (cHex < 12 && rtNetIsHexDigit(pszAddr[cHex]))
        cHex++;
    // Twelve digits followed by anything but whitespace are not refused here; the colon form
    // judges the text again from its start.
    if (cHex == 12)
    {
        const char *psz = pszAddr + 12;
        while (rtNetIsSpace(*psz))
            psz++;
        if (!*psz)
        {
            for (unsigned i = 0; i < 6; i++)
                Mac.au8[i] = (uint8_t)(rtNetHexValue(pszAddr[i * 2]) << 4 | rtNetHexValue(pszAddr[i * 2 + 1]));
            if (pMac)
                *pMac = Mac;
            return 0;
        }
    }

    /* Colon form: six fields; the inner ones may be empty. */
    const char *psz = pszAddr;
    while (rtNetIsSpace(*psz))
        psz++;
    for (unsigned i = 0; i < 6; i++)
    {
        // An empty inner field counts as 0, so "8:::::1" gives 08:00:00:00:00:01. The first and
        // last fields need a digit.
        if (i >= 1 && i <= 4 && *psz == ':')
        {
            Mac.au8[i] = 0;
            psz++;
            continue;
        }
        char *pszNext = NULL;
        int rc = RTStrConvU8(psz, &pszNext, 16, &Mac.au8[i]);
        if (i < 5)
        {
            // After the first field the conversion's own error is passed on: a missing digit gives
            // RTERR_NO_DIGITS here, but RTERR_INVALID_PARAMETER in the first field.
            if (rc < 0 && i > 0)
                return rc;
            if (rc != RTWRN_TRAILING_CHARS || *pszNext != ':')
                return RTERR_INVALID_PARAMETER;
            psz = pszNext + 1;
        }
        else
        {
            if (rc < 0)
                return rc;
            if (rc != 0 && rc != RTWRN_TRAILING_SPACES)
                return RTERR_INVALID_PARAMETER;
        }
    }
    if (pMac)
        *pMac = Mac;
    return 0;
}
