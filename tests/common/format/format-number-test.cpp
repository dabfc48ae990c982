/* The number and double converters, and the bounded operations at every buffer size. */
#include "format-test-util.h"

#include <string.h>

#include <rt/err.h>

namespace {

// Checks the integer and double converters against exact expected text and exact returned lengths.
// Tables of inputs drive RTFmtNumber, which is given no buffer size, and RTFmtDouble, which is.
// The bounded calls go through CheckBoundedAllSizes, which takes the full text and a callback and
// repeats the conversion for each buffer size up to the first that fits. Buffers are mostly filled
// with '#' beforehand, so a missing terminator or a write past the end shows up.
struct NumberCase
{
    uint64_t    u64Value;
    unsigned    uiBase;
    // -1 leaves the width or the precision unset.
    int         cchWidth;
    int         cchPrecision;
    // Without RTFMT_F_64BIT a signed value that fits in 32 bits is read as a 32-bit one, so
    // 0xFFFFFFFF gives -1, while a larger value is taken as 64-bit.
    unsigned    fFlags;
    const char *pszExpected;
};

TEST(FormatNumber, Table)
{
    // A sign or base prefix counts towards the width: 0xAB at width 8 is "0x" plus six digits.
    // Zero padding to a width turns the grouping off, but zeros from the precision are grouped.
    static const NumberCase s_aCases[] =
    {
        { 0, 10, -1, -1, 0, "0" },
        { 7, 10, 5, 3, RTFMT_F_SIGNED, "    007" },
        { (uint64_t)-42, 10, 5, -1, RTFMT_F_SIGNED | RTFMT_F_ZEROPAD, "-0042" },
        { 0xFFFFFFFF, 10, -1, -1, RTFMT_F_SIGNED, "-1" },                          /* 32-bit value */
        { 0xFFFFFFFF, 10, -1, -1, RTFMT_F_SIGNED | RTFMT_F_64BIT, "4294967295" },  /* 64-bit value */
        { 0x80000000, 10, -1, -1, RTFMT_F_SIGNED, "-2147483648" },
        { UINT64_C(0x8000000000000000), 10, -1, -1, RTFMT_F_SIGNED, "-9223372036854775808" },
        { UINT64_MAX, 10, -1, -1, 0, "18446744073709551615" },
        { UINT64_MAX, 8, -1, -1, RTFMT_F_SPECIAL, "01777777777777777777777" },
        { 0, 16, -1, -1, RTFMT_F_SPECIAL, "0x0" },
        { 0, 8, -1, -1, RTFMT_F_SPECIAL, "00" },
        { 0xABC, 16, -1, -1, RTFMT_F_SPECIAL | RTFMT_F_CAPITAL, "0XABC" },
        { 0xAB, 16, 8, -1, RTFMT_F_SPECIAL | RTFMT_F_ZEROPAD, "0x0000ab" },
        { 0xAB, 16, 8, -1, RTFMT_F_SPECIAL | RTFMT_F_ZEROPAD | RTFMT_F_LEFT, "0xab    " },
        { 5, 10, -1, -1, RTFMT_F_SIGNED | RTFMT_F_PLUS, "+5" },
        { 5, 10, -1, -1, RTFMT_F_SIGNED | RTFMT_F_BLANK, " 5" },
        { 5, 10, -1, -1, RTFMT_F_PLUS | RTFMT_F_BLANK, "5" },                      /* unsigned */
        { 1234567, 10, -1, -1, RTFMT_F_THOUSANDS, "1 234 567" },
        { 123, 10, -1, -1, RTFMT_F_THOUSANDS, "123" },
        { 123456, 10, -1, -1, RTFMT_F_THOUSANDS, "123 456" },
        { 1234567, 16, -1, -1, RTFMT_F_THOUSANDS, "12d687" },
        { 1234567, 10, 10, -1, RTFMT_F_THOUSANDS | RTFMT_F_ZEROPAD, "0001234567" },
        { 1234, 10, -1, 6, RTFMT_F_THOUSANDS, "001 234" },  /* precision zeros before the grouping */
        /* Zero padding lowers the remaining precision: "%08.5d" gives "00000042". */
        { 42, 10, 8, 5, RTFMT_F_SIGNED | RTFMT_F_ZEROPAD, "00000042" },
        { 42, 10, 4, 6, RTFMT_F_SIGNED | RTFMT_F_ZEROPAD, "000042" },
        { 1, 12, -1, -1, 0, "1" },  /* other bases are decimal */
    };
    for (const NumberCase &c : s_aCases)
    {
        char szBuf[64];
        // The fill has no zero byte, so the terminator that ends the comparison below has to come
        // from the converter.
        memset(szBuf, '#', sizeof(szBuf));
        int cch = RTFmtNumber(szBuf, c.u64Value, c.uiBase, c.cchWidth, c.cchPrecision, c.fFlags);
        EXPECT_EQ(std::string(szBuf), c.pszExpected) << "value " << c.u64Value << " flags " << c.fFlags;
        EXPECT_EQ(cch, (int)strlen(c.pszExpected));
    }
}

TEST(FormatNumber, NeverMoreThan63Characters)
{
    // 63 characters and the terminator fill 64 bytes exactly. Padding with spaces alone stops one
    // earlier, at 62.
    static const struct { int cchWidth; int cchPrecision; unsigned fFlags; size_t cchMax; } s_aCases[] =
    {
        { 200, -1, 0, 62 },
        { 200, -1, RTFMT_F_LEFT, 62 },
        { 200, -1, RTFMT_F_ZEROPAD, 63 },
        { -1, 200, 0, 63 },
        { 200, 200, 0, 63 },
        { 200, 200, RTFMT_F_LEFT, 63 },
        { 200, 200, RTFMT_F_ZEROPAD | RTFMT_F_SIGNED | RTFMT_F_PLUS, 63 },
        { 61, 61, RTFMT_F_SPECIAL, 63 },
    };
    // In base 10 with RTFMT_F_SIGNED the last two are -1 and the lowest 64-bit value, whose
    // magnitude does not fit in int64_t.
    static const uint64_t s_au64Values[] = { 0, 1, UINT64_MAX, UINT64_C(0x8000000000000000) };
    static const unsigned s_auBases[] = { 8, 10, 16 };
    for (const auto &c : s_aCases)
        for (uint64_t u64 : s_au64Values)
            for (unsigned uiBase : s_auBases)
            {
                // The 16 extra bytes keep a write past byte 64 inside the array, where the check
                // of szBuf[64] can see it.
                char szBuf[64 + 16];
                memset(szBuf, '#', sizeof(szBuf));
                int cch = RTFmtNumber(szBuf, u64, uiBase, c.cchWidth, c.cchPrecision, c.fFlags | RTFMT_F_SIGNED);
                EXPECT_LE((size_t)cch, c.cchMax);
                EXPECT_EQ(strlen(szBuf), (size_t)cch);
                EXPECT_EQ(szBuf[64], '#') << "wrote past 64 bytes";
                /* The digits are never cut. */
                char szPlain[64];
                int cchPlain = RTFmtNumber(szPlain, u64, uiBase, -1, -1, RTFMT_F_SIGNED);
                std::string const str(szBuf, (size_t)cch);
                // The sign is dropped because padding zeros may stand between it and the digits:
                // "-0042" does not contain "-42".
                std::string const strDigits = szPlain[0] == '-' ? szPlain + 1 : szPlain;
                EXPECT_NE(str.find(strDigits), std::string::npos) << str;
                (void)cchPlain;
            }
}

/* The bounded operations at every buffer size from 0 to the text length + 1, in a heap block
   of exactly that size followed by a guard. */
template<typename Fn>
void CheckBoundedAllSizes(const std::string &strFull, Fn fnFormat)
{
    // The last size is the only one with room for the text and its terminator.
    for (size_t cb = 0; cb <= strFull.size() + 1; cb++)
    {
        // At size 0 the block is all guard, so even a lone terminator would be caught.
        std::vector<char> buf(cb + 8, '#');
        int rc = fnFormat(buf.data(), cb);
        // ASSERT_EQ returns from this helper at the first damaged byte, which is why the helper
        // must return void.
        for (size_t i = cb; i < buf.size(); i++)
            ASSERT_EQ(buf[i], '#') << "size " << cb << " overrun at " << i;
        if (cb > strFull.size())
        {
            EXPECT_EQ(rc, (int)strFull.size());
            EXPECT_EQ(std::string(buf.data()), strFull);
        }
        else
        {
            // A size equal to the text length still overflows, as the terminator needs a byte:
            // "0x0000beef" in 10 bytes leaves "0x0000bee".
            EXPECT_EQ(rc, RTERR_BUFFER_OVERFLOW) << "size " << cb;
            // With size 0 nothing is written, so there is no string to read.
            if (cb)
                EXPECT_EQ(std::string(buf.data()), strFull.substr(0, cb - 1));
        }
    }
}

TEST(FormatNumber, U32ToBufAtEverySize)
{
    CheckBoundedAllSizes("0x0000beef", [](char *p, size_t cb) {
        return RTFmtU32ToBuf(p, cb, 0xBEEF, 16, 10, -1, RTFMT_F_SPECIAL | RTFMT_F_ZEROPAD);
    });
    /* The caller cannot make a 32-bit operation 64-bit: 0xFFFFFFFF signed is -1. */
    char sz[64];
    EXPECT_EQ(RTFmtU32ToBuf(sz, sizeof(sz), 0xFFFFFFFF, 10, -1, -1, RTFMT_F_SIGNED | RTFMT_F_64BIT), 2);
    EXPECT_STREQ(sz, "-1");
}

TEST(FormatNumber, U64ToBufAtEverySize)
{
    CheckBoundedAllSizes("18 446 744 073 709 551 615", [](char *p, size_t cb) {
        return RTFmtU64ToBuf(p, cb, UINT64_MAX, 10, -1, -1, RTFMT_F_THOUSANDS);
    });
    // The requested width of 100 is held to 62, hence 60 spaces before the two characters of "-1".
    CheckBoundedAllSizes(std::string(60, ' ') + "-1", [](char *p, size_t cb) {
        return RTFmtU64ToBuf(p, cb, UINT64_MAX, 10, 100, -1, RTFMT_F_SIGNED);
    });
}

struct DoubleCase
{
    // Raw bits select the sign of zero and the quiet bit of a NaN, which a decimal literal cannot
    // spell.
    uint64_t    u64Bits;
    const char *pszExpected;
};

TEST(FormatDouble, Forms)
{
    // The text is sign, leading bit, 13 hex digits of fraction and unbiased exponent. 3.0 is 1.5 *
    // 2^1, so the fraction is 0x8000000000000 and the exponent 0x400 - 0x3FF = 1. Subnormals lead
    // with 0 and carry no exponent. Bit 51 tells a quiet NaN from a signaling one.
    static const DoubleCase s_aCases[] =
    {
        { UINT64_C(0x3FF0000000000000), "+1m0x0000000000000^0" },    /* 1.0 */
        { UINT64_C(0x4008000000000000), "+1m0x8000000000000^1" },    /* 3.0 */
        { UINT64_C(0xBFE0000000000000), "-1m0x0000000000000^-1" },   /* -0.5 */
        { UINT64_C(0x0000000000000000), "+0" },
        { UINT64_C(0x8000000000000000), "-0" },
        { UINT64_C(0x7FF0000000000000), "+Inf" },
        { UINT64_C(0xFFF0000000000000), "-Inf" },
        { UINT64_C(0x7FF8000000000000), "+QNan" },
        { UINT64_C(0xFFF8000000000001), "-QNan" },
        { UINT64_C(0x7FF0000000000001), "+SNan" },
        { UINT64_C(0xFFF4000000000000), "-SNan" },
        { UINT64_C(0x0000000000000001), "+0m0x0000000000001" },      /* smallest subnormal */
        { UINT64_C(0x800FFFFFFFFFFFFF), "-0m0xfffffffffffff" },
        { UINT64_C(0x0010000000000000), "+1m0x0000000000000^-1022" }, /* smallest normal */
        { UINT64_C(0x7FEFFFFFFFFFFFFF), "+1m0xfffffffffffff^1023" },  /* largest */
    };
    for (const DoubleCase &c : s_aCases)
    {
        double rd;
        memcpy(&rd, &c.u64Bits, sizeof(rd));
        char szBuf[64];
        // The double goes in by address, so a signaling NaN arrives with its bits unchanged.
        int cch = RTFmtDouble(szBuf, sizeof(szBuf), &rd);
        EXPECT_STREQ(szBuf, c.pszExpected);
        EXPECT_EQ(cch, (int)strlen(c.pszExpected));
#if defined(__i386__)
        /* Passing a double by value through the x87 unit quiets a signaling NaN. */
        bool const fSignalingNan = (c.u64Bits & UINT64_C(0x7FF0000000000000)) == UINT64_C(0x7FF0000000000000)
                                && (c.u64Bits & UINT64_C(0x000FFFFFFFFFFFFF)) != 0
                                && !(c.u64Bits & UINT64_C(0x0008000000000000));
        // Only the by-value check below is skipped; the checks on RTFmtDouble have already run.
        if (fSignalingNan)
            continue;
#endif
        // "%g" yields the same form as RTFmtDouble, not the decimal text of the C library.
        EXPECT_EQ(fmttest::Fmt("%g", rd), c.pszExpected);
    }
}

TEST(FormatDouble, AtEverySize)
{
    double const rd = -1.0 / 3.0;
    char szFull[64];
    // This text is the reference for every size below, so the test stops if it was not produced.
    // It is "-1m0x5555555555555^-2", 21 characters, which gives sizes 0 to 22.
    ASSERT_GT(RTFmtDouble(szFull, sizeof(szFull), &rd), 0);
    CheckBoundedAllSizes(szFull, [rd](char *p, size_t cb) { return RTFmtDouble(p, cb, &rd); });
}

} // namespace
