/* The buffer conventions of the conversions: caller buffers of size 0, exactly full and one
   short, allocation of max(size, length + 1), and the count output. */
#include <rt/err.h>
#include <rt/utf16.h>

#include <gtest/gtest.h>

#include "utf-test-util.h"

using utftest::Hex16;
using utftest::Units;

namespace {

const char g_szEmoji[] = "\xF0\x9F\x98\x80"; /* U+1F600: two units */
const char g_szMixed[] = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; /* A é € U+1F600: 5 units, 10 bytes */

TEST(UtfBuffers, ToUtf16CallerBufferSizes)
{
    struct { size_t cwc; int rc; } const s_aCases[] = {
        { 2, RTERR_BUFFER_OVERFLOW }, /* one short: no room for the terminator */
        { 1, RTERR_BUFFER_OVERFLOW },
        { 3, 0 },                     /* exactly full */
        { 4, 0 },
    };
    for (const auto &c : s_aCases)
    {
        RTUTF16 awc[4] = { 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA };
        RTUTF16 *pwsz = awc;
        size_t cwc = 0;
        EXPECT_EQ(c.rc, RTStrToUtf16Ex(g_szEmoji, RTSTR_MAX, &pwsz, c.cwc, &cwc)) << c.cwc;
        EXPECT_EQ(awc, pwsz);
        EXPECT_EQ(2u, cwc) << "the size needed is reported either way";
        if (c.rc == 0)
            EXPECT_EQ(Hex16({ 0xD83D, 0xDE00 }), Hex16(Units(awc)));
        else
            EXPECT_EQ(0xAAAA, awc[0]) << "nothing written into a short buffer";
    }
}

TEST(UtfBuffers, ToUtf16Allocates)
{
    /* Size 0 allocates even when a buffer is passed; a null pointer allocates whatever the size. */
    RTUTF16 awc[1] = { 0xAAAA };
    RTUTF16 *pwsz = awc;
    size_t cwc = 0;
    ASSERT_EQ(0, RTStrToUtf16Ex(g_szMixed, RTSTR_MAX, &pwsz, 0, &cwc));
    EXPECT_NE(awc, pwsz);
    EXPECT_EQ(0xAAAA, awc[0]);
    EXPECT_EQ(5u, cwc);
    EXPECT_EQ(Hex16({ 0x41, 0xE9, 0x20AC, 0xD83D, 0xDE00 }), Hex16(Units(pwsz)));
    RTStrRelease(pwsz);

    /* A larger size than needed is honoured: the whole block is usable. */
    pwsz = nullptr;
    ASSERT_EQ(0, RTStrToUtf16Ex("ab", RTSTR_MAX, &pwsz, 64, nullptr));
    ASSERT_NE(nullptr, pwsz);
    pwsz[63] = 0x7A;
    EXPECT_EQ(Hex16({ 0x61, 0x62 }), Hex16(Units(pwsz)));
    RTStrRelease(pwsz);

    /* The byte count limits the input. */
    pwsz = nullptr;
    ASSERT_EQ(0, RTStrToUtf16Ex(g_szMixed, 3, &pwsz, 0, &cwc));
    EXPECT_EQ(2u, cwc);
    EXPECT_EQ(Hex16({ 0x41, 0xE9 }), Hex16(Units(pwsz)));
    RTStrRelease(pwsz);

    ASSERT_EQ(0, RTStrToUtf16("", &pwsz));
    EXPECT_EQ(0u, RTUtf16Length(pwsz));
    RTStrRelease(pwsz);
}

TEST(UtfBuffers, ToUtf16NeverYieldsPartialOutput)
{
    /* Valid text up to an invalid byte near the end. */
    RTUTF16 awc[16];
    for (RTUTF16 &wc : awc)
        wc = 0xAAAA;
    RTUTF16 *pwsz = awc;
    size_t cwc = 99;
    EXPECT_EQ(RTERR_INVALID_UTF8_ENCODING, RTStrToUtf16Ex("abcdef\xFF", RTSTR_MAX, &pwsz, 16, &cwc));
    EXPECT_EQ(99u, cwc);
    for (RTUTF16 wc : awc)
        EXPECT_EQ(0xAAAA, wc);
    pwsz = awc;
    EXPECT_EQ(RTERR_CODE_POINT_OUT_OF_RANGE, RTStrToUtf16Ex("x\xF8\x88\x80\x80\x80", RTSTR_MAX, &pwsz, 0, &cwc));
    EXPECT_EQ(awc, pwsz) << "the result pointer is untouched when sizing fails";
}

TEST(UtfBuffers, ToUtf8CallerBufferSizes)
{
    static const RTUTF16 s_awc[] = { 0x41, 0xE9, 0x20AC, 0xD83D, 0xDE00, 0 }; /* 10 bytes */
    struct { size_t cch; int rc; } const s_aCases[] = {
        { 10, RTERR_BUFFER_OVERFLOW }, { 1, RTERR_BUFFER_OVERFLOW }, { 11, 0 }, { 12, 0 },
    };
    for (const auto &c : s_aCases)
    {
        char sz[12];
        memset(sz, 'Z', sizeof(sz));
        char *psz = sz;
        size_t cch = 0;
        EXPECT_EQ(c.rc, RTUtf16ToUtf8Ex(s_awc, RTSTR_MAX, &psz, c.cch, &cch)) << c.cch;
        EXPECT_EQ(sz, psz);
        EXPECT_EQ(10u, cch);
        if (c.rc == 0)
            EXPECT_STREQ(g_szMixed, sz);
        else
            EXPECT_EQ('Z', sz[0]);
    }

    char *psz = nullptr;
    size_t cch = 0;
    ASSERT_EQ(0, RTUtf16ToUtf8Ex(s_awc, RTSTR_MAX, &psz, 0, &cch));
    EXPECT_STREQ(g_szMixed, psz);
    RTStrRelease(psz);

    /* A unit count from a counted platform string, without a terminator in reach. */
    psz = nullptr;
    ASSERT_EQ(0, RTUtf16ToUtf8Ex(s_awc, 2, &psz, 32, &cch));
    EXPECT_EQ(3u, cch);
    EXPECT_STREQ("A\xC3\xA9", psz);
    psz[31] = 'x'; /* the requested size was allocated */
    RTStrRelease(psz);
}

TEST(UtfBuffers, CodePointsCallerBufferSizes)
{
    RTUNICP aCps[4] = { 7, 7, 7, 7 };
    RTUNICP *paCps = aCps;
    size_t cCps = 0;
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTStrToCodePoints("a\xF8\x88\x80\x80\x80" "b", RTSTR_MAX, &paCps, 3, &cCps));
    EXPECT_EQ(3u, cCps);
    EXPECT_EQ(7u, aCps[0]);
    ASSERT_EQ(0, RTStrToCodePoints("a\xF8\x88\x80\x80\x80" "b", RTSTR_MAX, &paCps, 4, &cCps));
    EXPECT_EQ(aCps, paCps);
    EXPECT_EQ(0x61u, aCps[0]);
    EXPECT_EQ(0x200000u, aCps[1]);
    EXPECT_EQ(0x62u, aCps[2]);
    EXPECT_EQ(0u, aCps[3]);
}

} /* namespace */
