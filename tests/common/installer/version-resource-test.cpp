/* The product version from the fixed part of a VERSIONINFO resource, and every way the bytes
   can fail to be one (then all four numbers are 0). */
#include <gtest/gtest.h>

#include "QarnStubVersion.h"

#include <cstdint>
#include <vector>

namespace {

void PutU16(std::vector<uint8_t> &v, size_t off, uint16_t u)
{
    v[off] = (uint8_t)u;
    v[off + 1] = (uint8_t)(u >> 8);
}

void PutU32(std::vector<uint8_t> &v, size_t off, uint32_t u)
{
    PutU16(v, off, (uint16_t)u);
    PutU16(v, off + 2, (uint16_t)(u >> 16));
}

/* A VS_VERSIONINFO block with only its fixed part: file version 9.9.9.9, product version
   1.2.3.4 (the product version is the one shown). */
std::vector<uint8_t> Block()
{
    std::vector<uint8_t> v(92, 0);
    PutU16(v, 0, 92);
    PutU16(v, 2, 52);
    const char szKey[] = "VS_VERSION_INFO";
    for (size_t i = 0; i < sizeof(szKey); i++)
        PutU16(v, 6 + 2 * i, (uint8_t)szKey[i]);
    PutU32(v, 40, 0xFEEF04BDu);
    PutU32(v, 44, 0x00010000u);
    PutU32(v, 48, 0x00090009u);
    PutU32(v, 52, 0x00090009u);
    PutU32(v, 56, 0x00010002u);
    PutU32(v, 60, 0x00030004u);
    return v;
}

TEST(VersionResource, ProductVersionOfTheFixedPart)
{
    std::vector<uint8_t> v = Block();
    QarnVersionInfo Version;
    ASSERT_TRUE(ParseVersionResource(v.data(), v.size(), &Version));
    EXPECT_EQ(Version.uMajor, 1u);
    EXPECT_EQ(Version.uMinor, 2u);
    EXPECT_EQ(Version.uBuild, 3u);
    EXPECT_EQ(Version.uRevision, 4u);

    PutU32(v, 56, 0xFFFF0000u);
    PutU32(v, 60, 0x0000FFFFu);
    ASSERT_TRUE(ParseVersionResource(v.data(), v.size(), &Version));
    EXPECT_EQ(Version.uMajor, 65535u);
    EXPECT_EQ(Version.uMinor, 0u);
    EXPECT_EQ(Version.uBuild, 0u);
    EXPECT_EQ(Version.uRevision, 65535u);
}

TEST(VersionResource, BytesThatAreNoVersionBlock)
{
    struct Case
    {
        const char *pszWhat;
        size_t cb;       /* the resource size handed over */
        size_t off;      /* where a 16-bit value is changed, or SIZE_MAX */
        uint16_t u;
    };
    const Case aCases[] = {
        {"one byte short of the fixed part", 91, SIZE_MAX, 0},
        {"empty", 0, SIZE_MAX, 0},
        {"block length past the resource", 92, 0, 93},
        {"block length shorter than the fixed part", 92, 0, 91},
        {"value shorter than the fixed part", 92, 2, 51},
        {"another key", 92, 6, 'W'},
        {"key without its terminator", 92, 36, 'X'},
        {"wrong signature", 92, 40, 0x04BC},
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        std::vector<uint8_t> v = Block();
        if (c.off != SIZE_MAX)
            PutU16(v, c.off, c.u);
        QarnVersionInfo Version = {7, 7, 7, 7};
        EXPECT_FALSE(ParseVersionResource(v.data(), c.cb, &Version));
        EXPECT_EQ(Version.uMajor | Version.uMinor | Version.uBuild | Version.uRevision, 0u);
    }
    QarnVersionInfo Version = {7, 7, 7, 7};
    EXPECT_FALSE(ParseVersionResource(nullptr, 92, &Version));
    EXPECT_EQ(Version.uMajor, 0u);
}

} // namespace
