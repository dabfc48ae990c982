/* The installer's option value types: with the stub's own (null) converter of the types beyond
   strings linked, strings convert as in the full runtime and every other type fails as an
   unknown type does. */
#include <rt/err.h>
#include <rt/getopt.h>

#include <gtest/gtest.h>

namespace {

TEST(StubOptionTypes, OnlyStringsAreCarried)
{
    RTOPTUNION Value;
    ASSERT_EQ(0, rtGetOptConvertValue(RTOPT_TYPE_STRING, "a b", &Value));
    EXPECT_STREQ(Value.psz, "a b");
    EXPECT_EQ(RTERR_INTERNAL_ERROR, rtGetOptConvertValue(RTOPT_TYPE_STRING | RTOPT_FLAG_HEX, "a", &Value));
    for (uint32_t uType = RTOPT_TYPE_STRING + 1; uType <= RTOPT_TYPE_MASK; uType++)
        EXPECT_EQ(RTERR_INTERNAL_ERROR, rtGetOptConvertValue(uType, "1", &Value)) << uType;
}

} // namespace
