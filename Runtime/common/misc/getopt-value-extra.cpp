/* Option values that are network addresses or UUIDs. */
#include <rt/getopt-extra-types.h>
#include <rt/err.h>

// Expects the bare type, which rtGetOptConvertTyped has already masked out of the flags. Each
// parser fills a local first, so a refused text leaves *pValue unchanged, and its particular error
// becomes RTERR_ARG_BAD_FORMAT.
int rtGetOptConvertNetOrUuid(uint32_t uType, const char *pszValue, RTOPTUNION *pValue)
{
    switch (uType)
    {
        case RTOPT_TYPE_IPV4_ADDR:
        {
            RTNETADDRIPV4 Addr;
            if (RTNetParseIPv4Addr(pszValue, &Addr) != 0)
                return RTERR_ARG_BAD_FORMAT;
            pValue->IPv4Addr = Addr;
            return 0;
        }

        case RTOPT_TYPE_IPV4_CIDR:
        {
            uint32_t uAddress = 0, uMask = 0;
            if (RTNetParseIPv4Cidr(pszValue, &uAddress, &uMask) != 0)
                return RTERR_ARG_BAD_FORMAT;
            // Both are plain numbers with the first octet in the top byte: "10/8" gives 0x0A000000
            // and 0xFF000000.
            pValue->CidrIPv4.uAddress = uAddress;
            pValue->CidrIPv4.uMask = uMask;
            return 0;
        }

        case RTOPT_TYPE_MAC_ADDR:
        {
            RTMAC Mac;
            if (RTNetParseMacAddr(pszValue, &Mac) != 0)
                return RTERR_ARG_BAD_FORMAT;
            pValue->MacAddr = Mac;
            return 0;
        }

        case RTOPT_TYPE_UUID:
        {
            RTUUID Uuid;
            if (RTUuidParse(&Uuid, pszValue) != 0)
                return RTERR_ARG_BAD_FORMAT;
            pValue->Uuid = Uuid;
            return 0;
        }

        // Reached through the option's definition, not the user's text, hence a status other than
        // bad format.
        default:
            return RTERR_INTERNAL_ERROR;
    }
}
