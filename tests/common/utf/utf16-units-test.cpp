/* UTF-16 input at its edges: sizing, conversion to UTF-8 and the code-point decoders in both
   byte orders must agree on every unit sequence. */
#include <rt/err.h>
#include <rt/utf16.h>

#include <gtest/gtest.h>

#include "utf-test-util.h"

using utftest::Hex16;

namespace {

// Checks that sizing, conversion to UTF-8 and decoding give the same status for the same UTF-16
// units. Each row of the table is one short sequence that gtest passes to both parameterized
// tests, which append a terminator before use. The failure contracts differ: sizing sets its count
// to RTSTR_MAX, conversion leaves its outputs alone, and the decoders yield RTUNICP_INVALID and
// advance one unit. The plain tests at the end cover limits that split a pair or reach past the
// terminator, and a walk over mixed text.
struct UnitsCase
{
    std::vector<RTUTF16> units; /* without terminator */
    size_t cwcLimit;            /* RTSTR_MAX: up to the terminator */
    int rc;                     /* sizing, conversion and decoding of the first code point */
    std::string utf8;           /* the conversion when rc is 0 */
    const char *what;
};

// Takes the length from the array type, so it works for string literals only; a pointer argument
// would yield the size of the pointer.
#define S(lit) std::string(lit, sizeof(lit) - 1)

// The emoji row traced: 0xD83D gives 0x3D and 0xDE00 gives 0x200, so 0x10000 + (0x3D << 10) +
// 0x200 is 0x1F600, which takes four bytes in UTF-8. Test names come from the row index, so a row
// inserted in the middle renames those after it.
const UnitsCase g_aUnitsCases[] = {
    { { 0x41 },           RTSTR_MAX, 0, S("A"),                "ASCII" },
    { { 0x7F },           RTSTR_MAX, 0, S("\x7F"),             "last 1-byte" },
    { { 0x80 },           RTSTR_MAX, 0, S("\xC2\x80"),         "first 2-byte" },
    { { 0x7FF },          RTSTR_MAX, 0, S("\xDF\xBF"),         "last 2-byte" },
    { { 0x800 },          RTSTR_MAX, 0, S("\xE0\xA0\x80"),     "first 3-byte" },
    { { 0xD7FF },         RTSTR_MAX, 0, S("\xED\x9F\xBF"),     "below the surrogates" },
    { { 0xE000 },         RTSTR_MAX, 0, S("\xEE\x80\x80"),     "above the surrogates" },
    { { 0xFFFD },         RTSTR_MAX, 0, S("\xEF\xBF\xBD"),     "U+FFFD" },
    { { 0xD800, 0xDC00 }, RTSTR_MAX, 0, S("\xF0\x90\x80\x80"), "first pair" },
    { { 0xD83D, 0xDE00 }, RTSTR_MAX, 0, S("\xF0\x9F\x98\x80"), "emoji pair" },
    { { 0xDBFF, 0xDFFF }, RTSTR_MAX, 0, S("\xF4\x8F\xBF\xBF"), "last pair" },
    { { 0xD83D, 0xDE00 }, 2,         0, S("\xF0\x9F\x98\x80"), "pair exactly within the limit" },
    { { 0xFFFE },         RTSTR_MAX, RTERR_CODE_POINT_NONCHARACTER, "", "U+FFFE" },
    { { 0xFFFF },         RTSTR_MAX, RTERR_CODE_POINT_NONCHARACTER, "", "U+FFFF" },
    { { 0xDC00 },         RTSTR_MAX, RTERR_INVALID_UTF16_ENCODING, "", "lone low surrogate" },
    { { 0xDFFF, 0xDC00 }, RTSTR_MAX, RTERR_INVALID_UTF16_ENCODING, "", "low then low" },
    { { 0xDC00, 0xD800 }, RTSTR_MAX, RTERR_INVALID_UTF16_ENCODING, "", "pair in the wrong order" },
    { { 0xD800 },         RTSTR_MAX, RTERR_INVALID_UTF16_ENCODING, "", "high surrogate before the terminator" },
    { { 0xD800, 0x0041 }, RTSTR_MAX, RTERR_INVALID_UTF16_ENCODING, "", "high surrogate before ASCII" },
    { { 0xDBFF, 0xD800 }, RTSTR_MAX, RTERR_INVALID_UTF16_ENCODING, "", "high then high" },
    { { 0xDBFF, 0xE000 }, RTSTR_MAX, RTERR_INVALID_UTF16_ENCODING, "", "high before U+E000" },
};

class Utf16Units : public testing::TestWithParam<UnitsCase> {};

std::string CaseName(const testing::TestParamInfo<UnitsCase> &info)
{
    // gtest accepts only letters, digits and underscores in these names and they must be unique,
    // so the free text in what cannot be used.
    return "n" + std::to_string(info.index);
}

TEST_P(Utf16Units, SizingAndConversion)
{
    const UnitsCase &c = GetParam();
    SCOPED_TRACE(std::string(c.what) + ": " + Hex16(c.units));
    std::vector<RTUTF16> text = c.units;
    // For a lone high surrogate this zero is the unit examined as its partner, so it is part of
    // the case and not just an end mark.
    text.push_back(0);

    size_t cch = 4242;
    EXPECT_EQ(c.rc, RTUtf16CountUtf8Bytes(text.data(), c.cwcLimit, &cch));
    // On failure the count is overwritten with RTSTR_MAX, unlike in the conversion below, which
    // keeps the preset 4242.
    EXPECT_EQ(c.rc == 0 ? c.utf8.size() : RTSTR_MAX, cch);

    // The longest result is 4 bytes plus terminator, so 16 bytes rule out an overflow status that
    // would hide the one expected.
    char sz[16];
    memset(sz, 'Z', sizeof(sz));
    char *psz = sz;
    cch = 4242;
    EXPECT_EQ(c.rc, RTUtf16ToUtf8Ex(text.data(), c.cwcLimit, &psz, sizeof(sz), &cch));
    EXPECT_EQ(sz, psz);
    if (c.rc != 0)
    {
        EXPECT_EQ(4242u, cch);
        // Compared by size over the whole array, since after a failure it contains no terminator.
        EXPECT_EQ(std::string(sizeof(sz), 'Z'), std::string(sz, sizeof(sz)));
        return;
    }
    EXPECT_EQ(c.utf8.size(), cch);
    EXPECT_EQ(utftest::Hex(c.utf8), utftest::Hex(sz));
}

TEST_P(Utf16Units, Decoders)
{
    const UnitsCase &c = GetParam();
    SCOPED_TRACE(std::string(c.what) + ": " + Hex16(c.units));
    std::vector<RTUTF16> text = c.units;
    text.push_back(0);
    // A valid row is consumed whole, two units for a pair. A bad one advances by a single unit
    // even if more follow, so that the next unit gets its own chance to be decoded.
    size_t const cwcStep = c.rc == 0 ? c.units.size() : 1;
    // The expected value comes from decoding the row's UTF-8 text, so a fault in RTStrFirstCp
    // would show up here as well.
    RTUNICP const cpExpected = c.rc == 0 ? RTStrFirstCp(c.utf8.c_str()) : RTUNICP_INVALID;

    const RTUTF16 *pwsz = text.data();
    RTUNICP cp = 0;
    EXPECT_EQ(c.rc, RTUtf16DecodeCp(&pwsz, &cp));
    EXPECT_EQ(cpExpected, cp);
    EXPECT_EQ(cwcStep, (size_t)(pwsz - text.data()));

    /* The same units stored big-endian. */
    std::vector<RTUTF16> big;
    for (RTUTF16 wc : text)
    {
        // Laying out the bytes by hand gives big-endian storage on any host: 0xD83D is stored as
        // D8 3D, which a little-endian machine reads back as 0x3DD8.
        unsigned char ab[2] = { (unsigned char)(wc >> 8), (unsigned char)wc };
        RTUTF16 wcBig;
        memcpy(&wcBig, ab, sizeof(wcBig));
        big.push_back(wcBig);
    }
    pwsz = big.data();
    cp = 0;
    EXPECT_EQ(c.rc, RTUtf16BigDecodeCp(&pwsz, &cp));
    EXPECT_EQ(cpExpected, cp);
    EXPECT_EQ(cwcStep, (size_t)(pwsz - big.data()));
}

INSTANTIATE_TEST_SUITE_P(Utf16Edges, Utf16Units, testing::ValuesIn(g_aUnitsCases), CaseName);

/* A high surrogate as the last unit within the limit is invalid, though a low one follows. */
TEST(Utf16Limits, PairCutByTheUnitCount)
{
    static const RTUTF16 s_awc[] = { 0x61, 0xD83D, 0xDE00, 0 };
    size_t cch = 0;
    EXPECT_EQ(RTERR_INVALID_UTF16_ENCODING, RTUtf16CountUtf8Bytes(s_awc, 2, &cch));
    EXPECT_EQ(RTSTR_MAX, cch);
    EXPECT_EQ(0, RTUtf16CountUtf8Bytes(s_awc, 1, &cch));
    EXPECT_EQ(1u, cch);
    EXPECT_EQ(0, RTUtf16CountUtf8Bytes(s_awc, 3, &cch));
    // One byte for 'a' and four for the pair. A limit of 0 is a valid empty input, not an error.
    EXPECT_EQ(5u, cch);
    EXPECT_EQ(0, RTUtf16CountUtf8Bytes(s_awc, 0, &cch));
    EXPECT_EQ(0u, cch);
    char *psz = nullptr;
    EXPECT_EQ(RTERR_INVALID_UTF16_ENCODING, RTUtf16ToUtf8Ex(s_awc, 2, &psz, 0, nullptr));
    // Nothing was allocated, so there is nothing to release.
    EXPECT_EQ(nullptr, psz);
}

TEST(Utf16Limits, TerminatorEndsTheInputEarly)
{
    // The lone 0xDC00 would be an error if it were reached, but the zero before it ends the text
    // although the count covers all four units.
    static const RTUTF16 s_awc[] = { 0x62, 0, 0xDC00, 0x63 };
    char *psz = nullptr;
    size_t cch = 0;
    ASSERT_EQ(0, RTUtf16ToUtf8Ex(s_awc, RT_ELEMENTS(s_awc), &psz, 0, &cch));
    EXPECT_EQ(1u, cch);
    EXPECT_STREQ("b", psz);
    RTStrRelease(psz);
}

TEST(Utf16Decode, WalksATextAndSkipsBadUnits)
{
    static const RTUTF16 s_awc[] = { 0x41, 0xDC00, 0xD83D, 0xDE00, 0xFFFF, 0xE9, 0 };
    struct { int rc; RTUNICP cp; } const s_aExpected[] = {
        { 0, 0x41 }, { RTERR_INVALID_UTF16_ENCODING, RTUNICP_INVALID }, { 0, 0x1F600 },
        { RTERR_CODE_POINT_NONCHARACTER, RTUNICP_INVALID }, { 0, 0xE9 }, { 0, 0 },
    };
    const RTUTF16 *pwsz = s_awc;
    for (const auto &e : s_aExpected)
    {
        // No expected value is 1, so a call that fails to store its output is noticed.
        RTUNICP cp = 1;
        EXPECT_EQ(e.rc, RTUtf16DecodeCp(&pwsz, &cp));
        EXPECT_EQ(e.cp, cp);
    }
    // Six steps cover seven units because the pair takes two. The last step decodes the terminator
    // and moves past it, so another call would read beyond the array.
    EXPECT_EQ(s_awc + RT_ELEMENTS(s_awc), pwsz);
}

} /* namespace */
