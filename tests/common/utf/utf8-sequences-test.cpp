/* One table of single UTF-8 sequences at every edge, run through every operation that
   validates or decodes UTF-8, so that they all agree on what is valid. */
#include <rt/err.h>
#include <rt/string.h>
#include <rt/utf16.h>

#include <gtest/gtest.h>

#include "utf-test-util.h"

using utftest::Hex;

namespace {

// Holds the validating, sizing, decoding, encoding and converting calls to one shared table of
// single UTF-8 sequences. gtest hands each row to every parameterized test through a fixture
// without state of its own. A row carries two statuses because forms above U+10FFFF pass plain
// validation and decoding but cannot become UTF-16; rcPlain and rcUtf16 must be matched to the
// right call. The plain tests after the instantiation cover what one sequence cannot show: cuts by
// the byte count, bytes after the terminator, the length flags and texts of several code points.
struct SeqCase
{
    std::string bytes;  /* one sequence (or one broken one), no terminator */
    int rcPlain;        /* validation of RFC 2279 forms, and the decoders */
    int rcUtf16;        /* sizing for UTF-16 */
    RTUNICP cp;         /* decoded value when rcPlain is 0 */
    const char *what;
};

// The length comes from the array type, less the implicit terminator, so the argument must be a
// string literal and not a pointer.
#define S(lit) std::string(lit, sizeof(lit) - 1)

// The order of the checks matters for some rows. F0 8D A0 80 carries the value 0xD800, but four
// bytes are reserved for 0x10000 and up, so it is an encoding error and not a surrogate. Where
// rcPlain is an error, cp is just a filler 0 and must not be used as an expected value.
const SeqCase g_aSeqCases[] = {
    /* Valid, at the ends of every form. */
    { S("A"),                        0, 0, 0x41,       "ASCII" },
    { S("\x7F"),                     0, 0, 0x7F,       "last 1-byte" },
    { S("\xC2\x80"),                 0, 0, 0x80,       "first 2-byte" },
    { S("\xC3\xA9"),                 0, 0, 0xE9,       "e acute" },
    { S("\xDF\xBF"),                 0, 0, 0x7FF,      "last 2-byte" },
    { S("\xE0\xA0\x80"),             0, 0, 0x800,      "first 3-byte" },
    { S("\xED\x9F\xBF"),             0, 0, 0xD7FF,     "below the surrogates" },
    { S("\xEE\x80\x80"),             0, 0, 0xE000,     "above the surrogates" },
    { S("\xEF\xBF\xBD"),             0, 0, 0xFFFD,     "replacement character" },
    { S("\xF0\x90\x80\x80"),         0, 0, 0x10000,    "first 4-byte" },
    { S("\xF0\x9F\x98\x80"),         0, 0, 0x1F600,    "emoji" },
    { S("\xF0\x9F\xBF\xBE"),         0, 0, 0x1FFFE,    "plane-1 noncharacter is allowed" },
    { S("\xF4\x8F\xBF\xBF"),         0, 0, 0x10FFFF,   "last Unicode code point" },
    /* Valid RFC 2279 forms beyond Unicode: accepted by validation, not convertible to UTF-16. */
    { S("\xF4\x90\x80\x80"),         0, RTERR_CODE_POINT_OUT_OF_RANGE, 0x110000,   "U+110000" },
    { S("\xF7\xBF\xBF\xBF"),         0, RTERR_CODE_POINT_OUT_OF_RANGE, 0x1FFFFF,   "last 4-byte" },
    { S("\xF8\x88\x80\x80\x80"),     0, RTERR_CODE_POINT_OUT_OF_RANGE, 0x200000,   "first 5-byte" },
    { S("\xFB\xBF\xBF\xBF\xBF"),     0, RTERR_CODE_POINT_OUT_OF_RANGE, 0x3FFFFFF,  "last 5-byte" },
    { S("\xFC\x84\x80\x80\x80\x80"), 0, RTERR_CODE_POINT_OUT_OF_RANGE, 0x4000000,  "first 6-byte" },
    { S("\xFD\xBF\xBF\xBF\xBF\xBF"), 0, RTERR_CODE_POINT_OUT_OF_RANGE, 0x7FFFFFFF, "last 6-byte" },
    /* Surrogates and noncharacters in the 3-byte form. */
    { S("\xED\xA0\x80"), RTERR_CODE_POINT_SURROGATE, RTERR_CODE_POINT_SURROGATE, 0, "U+D800" },
    { S("\xED\xAF\xBF"), RTERR_CODE_POINT_SURROGATE, RTERR_CODE_POINT_SURROGATE, 0, "U+DBFF" },
    { S("\xED\xB0\x80"), RTERR_CODE_POINT_SURROGATE, RTERR_CODE_POINT_SURROGATE, 0, "U+DC00" },
    { S("\xED\xBF\xBF"), RTERR_CODE_POINT_SURROGATE, RTERR_CODE_POINT_SURROGATE, 0, "U+DFFF" },
    { S("\xEF\xBF\xBE"), RTERR_CODE_POINT_NONCHARACTER, RTERR_CODE_POINT_NONCHARACTER, 0, "U+FFFE" },
    { S("\xEF\xBF\xBF"), RTERR_CODE_POINT_NONCHARACTER, RTERR_CODE_POINT_NONCHARACTER, 0, "U+FFFF" },
    /* Overlong forms, at both ends of each (an overlong surrogate is overlong first). */
    { S("\xC0\x80"),                 RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "overlong NUL" },
    { S("\xC1\xBF"),                 RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "overlong 2-byte 0x7F" },
    { S("\xE0\x80\x80"),             RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "overlong 3-byte 0" },
    { S("\xE0\x9F\xBF"),             RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "overlong 3-byte 0x7FF" },
    { S("\xF0\x80\x80\x80"),         RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "overlong 4-byte 0" },
    { S("\xF0\x8D\xA0\x80"),         RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "overlong 4-byte U+D800" },
    { S("\xF0\x8F\xBF\xBF"),         RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "overlong 4-byte U+FFFF" },
    { S("\xF8\x80\x80\x80\x80"),     RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "overlong 5-byte 0" },
    { S("\xF8\x87\xBF\xBF\xBF"),     RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "overlong 5-byte 0x1FFFFF" },
    { S("\xFC\x80\x80\x80\x80\x80"), RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "overlong 6-byte 0" },
    { S("\xFC\x83\xBF\xBF\xBF\xBF"), RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "overlong 6-byte 0x3FFFFFF" },
    /* Bytes that cannot lead. */
    { S("\x80"), RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "lone continuation 0x80" },
    { S("\xBF"), RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "lone continuation 0xBF" },
    { S("\xFE"), RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "0xFE" },
    { S("\xFF"), RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "0xFF" },
    /* Truncated at the end of the input. */
    { S("\xC3"),                 RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "2-byte cut" },
    { S("\xE2\x82"),             RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "3-byte cut" },
    { S("\xF0\x9F\x98"),         RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "4-byte cut" },
    { S("\xF8\x88\x80\x80"),     RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "5-byte cut" },
    { S("\xFC\x84\x80\x80\x80"), RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "6-byte cut" },
    /* A non-continuation byte inside the sequence. */
    { S("\xC3\x41"),             RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "2-byte, ASCII second" },
    { S("\xC3\xC3\xA9"),         RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "2-byte, lead second" },
    { S("\xE2\x28\xA1"),         RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "3-byte, ASCII second" },
    { S("\xE2\x82\xC0"),         RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "3-byte, lead third" },
    { S("\xF0\x9F\x98\x7F"),     RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "4-byte, ASCII fourth" },
    { S("\xFD\xBF\xBF\xBF\xBF\xFF"), RTERR_INVALID_UTF8_ENCODING, RTERR_INVALID_UTF8_ENCODING, 0, "6-byte, 0xFF last" },
};

class Utf8Sequence : public testing::TestWithParam<SeqCase> {};

std::string CaseName(const testing::TestParamInfo<SeqCase> &info)
{
    // The index gives unique names of letters and digits, as gtest requires; the descriptions
    // contain spaces and repeat no fixed pattern.
    return "n" + std::to_string(info.index);
}

/* The UTF-16 form of a valid code point up to U+10FFFF. */
std::vector<RTUTF16> Utf16Of(RTUNICP cp)
{
    // Up to 0xFFFF one unit holds the value itself. Surrogates are not filtered here, so callers
    // must pass only values from rows that convert.
    if (cp < 0x10000)
        return { (RTUTF16)cp };
    // What remains fits in 20 bits, ten for each surrogate. For 0x1F600 it is 0xF600: the upper
    // bits 0x3D give 0xD83D and the lower bits 0x200 give 0xDE00.
    cp -= 0x10000;
    return { (RTUTF16)(0xD800 | (cp >> 10)), (RTUTF16)(0xDC00 | (cp & 0x3FF)) };
}

TEST_P(Utf8Sequence, Validation)
{
    const SeqCase &c = GetParam();
    SCOPED_TRACE(std::string(c.what) + ": " + Hex(c.bytes));
    /* Limited by the byte count and, separately, by the terminator. */
    EXPECT_EQ(c.rcPlain, RTStrCheckEncoding(c.bytes.data(), c.bytes.size(), 0));
    // Without a byte limit, the terminator is what a cut sequence meets where its next
    // continuation byte should be, and it must be refused just the same.
    EXPECT_EQ(c.rcPlain, RTStrCheckEncoding(c.bytes.c_str(), RTSTR_MAX, 0));
    // The count has no status of its own: an invalid text yields 0, the same as an empty one.
    EXPECT_EQ(c.rcPlain == 0 ? 1u : 0u, RTStrCountCodePoints(c.bytes.c_str()));

    size_t cwc = 12345;
    EXPECT_EQ(c.rcUtf16, RTStrCountUtf16Units(c.bytes.data(), c.bytes.size(), &cwc));
    // On failure the sizing call replaces the preset 12345 with RTSTR_MAX. Valid rows need one
    // unit, or two from U+10000 on.
    EXPECT_EQ(c.rcUtf16 == 0 ? Utf16Of(c.cp).size() : RTSTR_MAX, cwc);
}

TEST_P(Utf8Sequence, Decoders)
{
    const SeqCase &c = GetParam();
    SCOPED_TRACE(std::string(c.what) + ": " + Hex(c.bytes));
    // An error advances by one byte, however long the sequence looks. E2 28 A1 leaves the cursor
    // on 28, so an ASCII byte after a broken lead is not lost.
    size_t const cbStep = c.rcPlain == 0 ? c.bytes.size() : 1;
    RTUNICP const cpExpected = c.rcPlain == 0 ? c.cp : RTUNICP_INVALID;

    const char *psz = c.bytes.c_str();
    RTUNICP cp = 0;
    EXPECT_EQ(c.rcPlain, RTStrDecodeCp(&psz, &cp));
    EXPECT_EQ(cpExpected, cp);
    EXPECT_EQ(cbStep, (size_t)(psz - c.bytes.c_str()));

    // The first decoder has moved the cursor, so it goes back to the start before the bounded form
    // runs over the same bytes.
    psz = c.bytes.c_str();
    size_t cchLeft = c.bytes.size();
    cp = 0;
    EXPECT_EQ(c.rcPlain, RTStrDecodeCpBounded(&psz, &cchLeft, &cp));
    EXPECT_EQ(cpExpected, cp);
    EXPECT_EQ(cbStep, (size_t)(psz - c.bytes.c_str()));
    // The remaining count has to fall by exactly as much as the cursor advances; the cut E2 82
    // leaves 1. If the two drifted apart, a loop could read past its input.
    EXPECT_EQ(c.bytes.size() - cbStep, cchLeft);

    // This call returns no status, so RTUNICP_INVALID is the only sign of an error.
    EXPECT_EQ(cpExpected, RTStrFirstCp(c.bytes.c_str()));

    /* The sequence stepped back over from its end. */
    const char *pszEnd = c.bytes.c_str() + c.bytes.size();
    // Restricted to valid rows, because the table does not say where stepping back over a broken
    // sequence should land.
    if (c.rcPlain == 0)
        EXPECT_EQ(c.bytes.c_str(), RTStrPrevCpStart(c.bytes.c_str(), pszEnd));
}

TEST_P(Utf8Sequence, EncodeReproducesValidForms)
{
    const SeqCase &c = GetParam();
    // Invalid rows have no code point to encode. Returning here makes them count as passed, not as
    // skipped.
    if (c.rcPlain != 0)
        return;
    SCOPED_TRACE(std::string(c.what) + ": " + Hex(c.bytes));
    // Room for the longest form, six bytes, with zeros behind it.
    char sz[8] = { 0 };
    char *pszEnd = RTStrEncodeCp(sz, c.cp);
    // The end pointer sets the length of the string compared, so the check does not rely on a
    // terminator written by the encoder.
    EXPECT_EQ(c.bytes, std::string(sz, pszEnd));
}

TEST_P(Utf8Sequence, ConversionToUtf16)
{
    const SeqCase &c = GetParam();
    SCOPED_TRACE(std::string(c.what) + ": " + Hex(c.bytes));
    // Two units and a terminator are the most a row can produce, so the size never causes an
    // overflow status.
    RTUTF16 awc[8];
    for (RTUTF16 &wc : awc)
        wc = 0xAAAA;
    RTUTF16 *pwsz = awc;
    size_t cwc = 777;
    int rc = RTStrToUtf16Ex(c.bytes.data(), c.bytes.size(), &pwsz, RT_ELEMENTS(awc), &cwc);
    EXPECT_EQ(c.rcUtf16, rc);
    // A caller buffer with a nonzero size is used in place, so the pointer must not change,
    // whether the call succeeds or fails.
    EXPECT_EQ(awc, pwsz);
    if (c.rcUtf16 != 0)
    {
        /* Nothing is written or reported for invalid input. */
        EXPECT_EQ(777u, cwc);
        for (RTUTF16 wc : awc)
            EXPECT_EQ(0xAAAA, wc);
        // Starts as a non-null address, so the null found afterwards must have been stored by the
        // call. This differs from RTStrToUtf16Ex, which leaves the caller's pointer alone on
        // failure.
        RTUTF16 *pwszAlloc = (RTUTF16 *)&cwc;
        EXPECT_EQ(c.rcUtf16, RTStrToUtf16(c.bytes.c_str(), &pwszAlloc));
        EXPECT_EQ(nullptr, pwszAlloc);
        // The rest needs a value that Utf16Of can represent, which rows beyond U+10FFFF do not
        // have.
        return;
    }
    std::vector<RTUTF16> const expected = Utf16Of(c.cp);
    EXPECT_EQ(expected.size(), cwc);
    EXPECT_EQ(utftest::Hex16(expected), utftest::Hex16(utftest::Units(awc)));

    /* And back. */
    char sz[8];
    char *psz = sz;
    size_t cch = 0;
    // An ASSERT, because sz is not initialised and would be read as text below even if the
    // conversion had failed.
    ASSERT_EQ(0, RTUtf16ToUtf8Ex(awc, RTSTR_MAX, &psz, sizeof(sz), &cch));
    EXPECT_EQ(c.bytes.size(), cch);
    EXPECT_EQ(c.bytes, std::string(sz));
}

TEST_P(Utf8Sequence, ConversionToCodePoints)
{
    const SeqCase &c = GetParam();
    SCOPED_TRACE(std::string(c.what) + ": " + Hex(c.bytes));
    RTUNICP *paCps = nullptr;
    size_t cCps = 999;
    // A null pointer with size 0 asks the call to allocate. The status to expect is rcPlain: code
    // points have room for the 5- and 6-byte forms that UTF-16 has to refuse.
    int rc = RTStrToCodePoints(c.bytes.data(), c.bytes.size(), &paCps, 0, &cCps);
    EXPECT_EQ(c.rcPlain, rc);
    if (rc != 0)
    {
        // Neither output is touched on failure, and as no block was handed out there is none to
        // release.
        EXPECT_EQ(999u, cCps);
        EXPECT_EQ(nullptr, paCps);
        return;
    }
    ASSERT_NE(nullptr, paCps);
    EXPECT_EQ(1u, cCps);
    EXPECT_EQ(c.cp, paCps[0]);
    // The array ends with a zero entry that the reported count does not include.
    EXPECT_EQ(0u, paCps[1]);
    RTStrRelease(paCps);
}

INSTANTIATE_TEST_SUITE_P(Utf8Edges, Utf8Sequence, testing::ValuesIn(g_aSeqCases), CaseName);

/* A sequence cut by the byte count is invalid even when the rest of it follows in memory. */
TEST(Utf8Limits, SequenceCutByTheByteCount)
{
    // The literal is split before b because a hex escape takes in every hex digit that follows,
    // and b is one.
    static const char s_sz[] = "a\xC3\xA9" "b";
    EXPECT_EQ(0, RTStrCheckEncoding(s_sz, 4, 0));
    // Two bytes end the input between C3 and A9. One byte leaves just the a, which is complete,
    // and zero bytes are a valid empty text.
    EXPECT_EQ(RTERR_INVALID_UTF8_ENCODING, RTStrCheckEncoding(s_sz, 2, 0));
    EXPECT_EQ(0, RTStrCheckEncoding(s_sz, 1, 0));
    EXPECT_EQ(0, RTStrCheckEncoding(s_sz, 0, 0));
    size_t cwc;
    EXPECT_EQ(RTERR_INVALID_UTF8_ENCODING, RTStrCountUtf16Units(s_sz, 2, &cwc));
    EXPECT_EQ(0, RTStrCountUtf16Units(s_sz, 3, &cwc));
    // Three bytes hold a and U+00E9, one unit each.
    EXPECT_EQ(2u, cwc);

    const char *psz = s_sz + 1;
    // The cursor starts on the lead byte C3 with only that byte in the count, so A9 is out of
    // bounds although it lies right behind.
    size_t cchLeft = 1;
    RTUNICP cp;
    EXPECT_EQ(RTERR_INVALID_UTF8_ENCODING, RTStrDecodeCpBounded(&psz, &cchLeft, &cp));
    EXPECT_EQ(s_sz + 2, psz);
    // The error uses up the last byte, and that is what lets the next call report the end of the
    // string.
    EXPECT_EQ(0u, cchLeft);
    EXPECT_EQ(RTUNICP_INVALID, cp);
    /* At the end nothing moves, so a loop over the input stops. */
    EXPECT_EQ(RTERR_END_OF_STRING, RTStrDecodeCpBounded(&psz, &cchLeft, &cp));
    EXPECT_EQ(s_sz + 2, psz);
    EXPECT_EQ(0u, cchLeft);
    EXPECT_EQ(RTUNICP_INVALID, cp);
}

/* An invalid byte after the terminator within the count is never looked at. */
TEST(Utf8Limits, TerminatorEndsTheInputEarly)
{
    // The count passed is the full four bytes, so only the zero at offset 1 keeps FF from being
    // read as an invalid lead.
    static const char s_ab[] = { 'a', '\0', '\xFF', 'b' };
    EXPECT_EQ(0, RTStrCheckEncoding(s_ab, sizeof(s_ab), 0));
    size_t cwc = 0;
    EXPECT_EQ(0, RTStrCountUtf16Units(s_ab, sizeof(s_ab), &cwc));
    EXPECT_EQ(1u, cwc);
    RTUTF16 *pwsz = nullptr;
    ASSERT_EQ(0, RTStrToUtf16Ex(s_ab, sizeof(s_ab), &pwsz, 0, &cwc));
    // The terminator is not part of the count, and the allocated text below ends after the same
    // single unit.
    EXPECT_EQ(1u, cwc);
    EXPECT_EQ(utftest::Hex16({ 0x61 }), utftest::Hex16(utftest::Units(pwsz)));
    RTStrRelease(pwsz);
}

TEST(Utf8CheckEncoding, LengthFlags)
{
    // With both flags cch includes the terminator: for "abc" 4 is right, 5 is a mismatch and 3 an
    // overflow. With the exact-length flag alone it counts text bytes, and the text may go on
    // beyond them, so 2 and 3 pass and 4 fails. With the terminated flag alone the terminator just
    // has to lie somewhere within cch, so 9 passes and 3 does not.
    struct
    {
        const char *psz;
        size_t cch;
        // Bits other than the two named flags are refused, as the rows with 4 and 0x80000000 show.
        uint32_t fFlags;
        int rc;
    } const s_aCases[] = {
        { "abc", 4, RTSTRCHECK_F_TERMINATED | RTSTRCHECK_F_EXACT_LENGTH, 0 },
        { "abc", 5, RTSTRCHECK_F_TERMINATED | RTSTRCHECK_F_EXACT_LENGTH, RTERR_LENGTH_MISMATCH },
        { "abc", 3, RTSTRCHECK_F_TERMINATED | RTSTRCHECK_F_EXACT_LENGTH, RTERR_BUFFER_OVERFLOW },
        { "abc", 3, RTSTRCHECK_F_EXACT_LENGTH, 0 },
        { "abc", 4, RTSTRCHECK_F_EXACT_LENGTH, RTERR_LENGTH_MISMATCH },
        { "abc", 2, RTSTRCHECK_F_EXACT_LENGTH, 0 },
        { "abc", 3, RTSTRCHECK_F_TERMINATED, RTERR_BUFFER_OVERFLOW },
        { "abc", 4, RTSTRCHECK_F_TERMINATED, 0 },
        { "abc", 9, RTSTRCHECK_F_TERMINATED, 0 },
        { "abc", RTSTR_MAX, RTSTRCHECK_F_TERMINATED, 0 },
        { "", 0, RTSTRCHECK_F_TERMINATED, RTERR_BUFFER_OVERFLOW },
        { "", 1, RTSTRCHECK_F_TERMINATED | RTSTRCHECK_F_EXACT_LENGTH, 0 },
        { "abc", 3, 0, 0 },
        { "abc", 3, 4, RTERR_INVALID_PARAMETER },
        { "abc", 3, 0x80000000U, RTERR_INVALID_PARAMETER },
        /* Encoding errors come before the length rules. */
        { "a\xC0\x80", 4, RTSTRCHECK_F_TERMINATED | RTSTRCHECK_F_EXACT_LENGTH, RTERR_INVALID_UTF8_ENCODING },
    };
    for (const auto &c : s_aCases)
        EXPECT_EQ(c.rc, RTStrCheckEncoding(c.psz, c.cch, c.fFlags))
            << Hex(c.psz) << " cch=" << c.cch << " flags=" << c.fFlags;
}

TEST(Utf8Count, TextsOfSeveralCodePoints)
{
    EXPECT_EQ(0u, RTStrCountCodePoints(""));
    // Seven bytes in sequences of 1, 2 and 4 make three code points.
    EXPECT_EQ(3u, RTStrCountCodePoints("a\xC3\xA9\xF0\x9F\x98\x80"));
    // One bad byte at the end voids the whole count; the three valid characters before it are not
    // reported.
    EXPECT_EQ(0u, RTStrCountCodePoints("abc\xC3"));
    size_t cwc = 0;
    EXPECT_EQ(0, RTStrCountUtf16Units("A\xC3\xA9", RTSTR_MAX, &cwc));
    EXPECT_EQ(2u, cwc);
    EXPECT_EQ(0, RTStrCountUtf16Units("a\xC3\xA9\xF0\x9F\x98\x80", RTSTR_MAX, &cwc));
    // One unit each for a and U+00E9 and two for the emoji, which needs a surrogate pair.
    EXPECT_EQ(4u, cwc);
    /* The first error of a later code point decides. */
    EXPECT_EQ(RTERR_CODE_POINT_SURROGATE, RTStrCountUtf16Units("ab\xED\xA0\x80\xC0\x80", RTSTR_MAX, &cwc));
    EXPECT_EQ(RTSTR_MAX, cwc);
}

} /* namespace */
