/* Text memory: allocation sizes, prefix copies and resizing of UTF-8 and UTF-16 texts. */
#include <rt/err.h>
#include <rt/utf16.h>

#include <gtest/gtest.h>

#include "utf-test-util.h"

namespace {

TEST(UtfMemory, AllocTextIsEmptyAndUsable)
{
    for (size_t cb : { (size_t)0, (size_t)1, (size_t)17 })
    {
        char *psz = RTStrAllocText(cb);
        ASSERT_NE(nullptr, psz);
        EXPECT_EQ('\0', psz[0]);
        memset(psz, 'x', cb ? cb : 1);
        RTStrRelease(psz);
    }
    RTStrRelease(nullptr);
}

TEST(UtfMemory, DupAndPrefix)
{
    char *psz = RTStrDupText("h\xC3\xA9llo");
    EXPECT_STREQ("h\xC3\xA9llo", psz);
    RTStrRelease(psz);

    struct { const char *psz; size_t cch; const char *pszExpected; } const s_aCases[] = {
        { "abcdef", 3, "abc" }, { "abc", 10, "abc" }, { "abc", 3, "abc" }, { "abc", 0, "" },
        { "", 5, "" }, { "ab\0cd", 5, "ab" }, { "abc", RTSTR_MAX, "abc" },
    };
    for (const auto &c : s_aCases)
    {
        psz = RTStrDupPrefix(c.psz, c.cch);
        EXPECT_STREQ(c.pszExpected, psz);
        RTStrRelease(psz);
        psz = (char *)"junk";
        EXPECT_EQ(0, RTStrDupPrefixEx(&psz, c.psz, c.cch));
        EXPECT_STREQ(c.pszExpected, psz);
        RTStrRelease(psz);
    }

    /* The prefix may end inside a buffer that has no terminator at all. */
    static const char s_ach[3] = { 'x', 'y', 'z' };
    psz = RTStrDupPrefix(s_ach, sizeof(s_ach));
    EXPECT_STREQ("xyz", psz);
    RTStrRelease(psz);
}

TEST(UtfMemory, StrResize)
{
    char *psz = nullptr;
    ASSERT_EQ(0, RTStrResize(&psz, 8));
    ASSERT_NE(nullptr, psz);
    EXPECT_STREQ("", psz);
    EXPECT_EQ('\0', psz[7]);
    memcpy(psz, "abcdefg", 8);

    ASSERT_EQ(0, RTStrResize(&psz, 4)); /* shrinking cuts the text at the new end */
    EXPECT_STREQ("abc", psz);
    ASSERT_EQ(0, RTStrResize(&psz, 100));
    EXPECT_STREQ("abc", psz);
    EXPECT_EQ('\0', psz[99]);

    EXPECT_EQ(0, RTStrResize(&psz, 0));
    EXPECT_EQ(nullptr, psz);
}

TEST(UtfMemory, Utf16AllocRoundsToUnits)
{
    struct { size_t cb; size_t cbUsable; } const s_aCases[] = {
        { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 4 }, { 4, 4 }, { 5, 6 },
    };
    for (const auto &c : s_aCases)
    {
        RTUTF16 *pwsz = RTUtf16AllocText(c.cb);
        ASSERT_NE(nullptr, pwsz);
        EXPECT_EQ(0u, RTUtf16Length(pwsz));
        memset(pwsz, 0x55, c.cbUsable); /* ASan checks the block really is this big */
        RTStrRelease(pwsz);
    }
}

TEST(UtfMemory, Utf16DupAndLength)
{
    static const RTUTF16 s_awc[] = { 0x41, 0xD83D, 0xDE00, 0 };
    EXPECT_EQ(3u, RTUtf16Length(s_awc));
    EXPECT_EQ(0u, RTUtf16Length(nullptr));
    RTUTF16 *pwsz = RTUtf16DupText(s_awc);
    ASSERT_NE(nullptr, pwsz);
    EXPECT_EQ(0, memcmp(s_awc, pwsz, sizeof(s_awc)));
    RTStrRelease(pwsz);
}

TEST(UtfMemory, Utf16Resize)
{
    RTUTF16 *pwsz = nullptr;
    ASSERT_EQ(0, RTUtf16Resize(&pwsz, 5)); /* 6 bytes, the third unit terminates */
    ASSERT_NE(nullptr, pwsz);
    EXPECT_EQ(0, pwsz[0]);
    EXPECT_EQ(0, pwsz[2]);
    pwsz[0] = 0x61;
    pwsz[1] = 0x62;
    EXPECT_EQ(2u, RTUtf16Length(pwsz));

    ASSERT_EQ(0, RTUtf16Resize(&pwsz, 4)); /* shrunk to 2 units: the last becomes 0 */
    EXPECT_EQ(1u, RTUtf16Length(pwsz));
    ASSERT_EQ(0, RTUtf16Resize(&pwsz, 20));
    EXPECT_EQ(1u, RTUtf16Length(pwsz));
    EXPECT_EQ(0, pwsz[9]);

    EXPECT_EQ(0, RTUtf16Resize(&pwsz, 0));
    EXPECT_EQ(nullptr, pwsz);
}

TEST(UtfMemory, Utf16ResizeOfAnImpossibleSizeKeepsTheText)
{
    RTUTF16 *pwsz = RTUtf16DupText(reinterpret_cast<const RTUTF16 *>(u"ab"));
    ASSERT_NE(nullptr, pwsz);
    /* Rounding SIZE_MAX up to even must not wrap to 0 (which would release the text). */
    EXPECT_EQ(RTERR_NO_STRING_MEMORY, RTUtf16Resize(&pwsz, RTSTR_MAX));
    ASSERT_NE(nullptr, pwsz);
    EXPECT_EQ(2u, RTUtf16Length(pwsz));
    RTStrRelease(pwsz);
}

} /* namespace */
