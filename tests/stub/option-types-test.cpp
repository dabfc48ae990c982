/* The installer's option value types: with the stub's own (null) converter of the network and
   UUID types linked, those types fail as unknown types do, and every other type converts as in
   the full runtime. */
#include <rt/err.h>
#include <rt/getopt.h>

#include <gtest/gtest.h>

namespace {

TEST(StubOptionTypes, NetworkAndUuidTypesAreNotCarried)
{
    static const uint32_t s_auTypes[] = { RTOPT_TYPE_IPV4_ADDR, RTOPT_TYPE_IPV4_CIDR, RTOPT_TYPE_MAC_ADDR, RTOPT_TYPE_UUID };
    for (uint32_t uType : s_auTypes)
    {
        RTOPTUNION Value;
        EXPECT_EQ(RTERR_INTERNAL_ERROR, rtGetOptConvertValue(uType, "10.0.0.1", &Value)) << uType;
    }
}

TEST(StubOptionTypes, OtherTypesConvert)
{
    RTOPTUNION Value;
    ASSERT_EQ(0, rtGetOptConvertValue(RTOPT_TYPE_STRING, "a b", &Value));
    EXPECT_STREQ(Value.psz, "a b");
    ASSERT_EQ(0, rtGetOptConvertValue(RTOPT_TYPE_UINT32, "0x10", &Value));
    EXPECT_EQ(Value.u32, 16u);
    ASSERT_EQ(0, rtGetOptConvertValue(RTOPT_TYPE_UINT64, "18446744073709551615", &Value));
    EXPECT_EQ(Value.u64, UINT64_MAX);
    EXPECT_EQ(RTERR_ARG_BAD_FORMAT, rtGetOptConvertValue(RTOPT_TYPE_UINT64, "18446744073709551616", &Value));
    ASSERT_EQ(0, rtGetOptConvertValue(RTOPT_TYPE_BOOL, "yes", &Value));
    EXPECT_TRUE(Value.f);
    ASSERT_EQ(0, rtGetOptConvertValue(RTOPT_TYPE_UINT32_PAIR, "1:2", &Value));
    EXPECT_EQ(Value.PairU32.uSecond, 2u);
}

} // namespace
