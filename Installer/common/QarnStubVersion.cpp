/* The fixed part of a VERSIONINFO resource: the block header, its key "VS_VERSION_INFO" and
   the VS_FIXEDFILEINFO that follows it on a 32-bit boundary. Only the product version is read;
   the string tables after it are for Explorer. */
#include "QarnStubVersion.h"

namespace
{

constexpr size_t g_offKey = 6;           /* after wLength, wValueLength, wType */
constexpr size_t g_offFixed = 40;        /* the key (16 UTF-16 units) rounded up to 4 bytes */
constexpr size_t g_cbFixed = 52;         /* VS_FIXEDFILEINFO */
constexpr uint32_t g_uFixedSignature = 0xFEEF04BDu;
constexpr char g_szKey[] = "VS_VERSION_INFO";
static_assert(g_offKey + sizeof(g_szKey) * 2 <= g_offFixed, "key fits before the fixed part");

uint16_t readU16(const uint8_t *pb)
{
    return (uint16_t)(pb[0] | (pb[1] << 8));
}

uint32_t readU32(const uint8_t *pb)
{
    return (uint32_t)readU16(pb) | ((uint32_t)readU16(pb + 2) << 16);
}

bool hasKey(const uint8_t *pb)
{
    for (size_t i = 0; i < sizeof(g_szKey); i++)
        if (readU16(pb + g_offKey + 2 * i) != (uint8_t)g_szKey[i])
            return false;
    return true;
}

} /* namespace */

bool ParseVersionResource(const void *pvResource, size_t cbResource, QarnVersionInfo *pVersion)
{
    *pVersion = QarnVersionInfo{0, 0, 0, 0};
    const uint8_t *pb = (const uint8_t *)pvResource;
    if (!pb || cbResource < g_offFixed + g_cbFixed)
        return false;
    size_t const cbBlock = readU16(pb);
    if (cbBlock < g_offFixed + g_cbFixed || cbBlock > cbResource || readU16(pb + 2) < g_cbFixed || !hasKey(pb))
        return false;
    const uint8_t *pbFixed = pb + g_offFixed;
    if (readU32(pbFixed) != g_uFixedSignature)
        return false;
    uint32_t const uProductMS = readU32(pbFixed + 16);
    uint32_t const uProductLS = readU32(pbFixed + 20);
    *pVersion = QarnVersionInfo{uProductMS >> 16, uProductMS & 0xFFFF, uProductLS >> 16, uProductLS & 0xFFFF};
    return true;
}
