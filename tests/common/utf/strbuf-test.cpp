/* Fixed-buffer string operations: copies and appends that never shorten silently, the
   UTF-8/ASCII comparison, the set search and the ASCII widening. */
#include <rt/err.h>
#include <rt/string.h>

#include <gtest/gtest.h>

#include "utf-test-util.h"

namespace {

// Pins down what the fixed-buffer calls return and what they leave in memory, with tables that
// give the input, the buffer size, the status and the resulting text. Where a call writes to a
// buffer, the array is first filled with a sentinel ('Z' or 0xAAAA), and whatever lies past the
// stated size must still hold it afterwards. A result that does not fit is reported as overflow,
// yet the part that fits stays in the buffer with its terminator. The comparison and search tests
// look at return values instead. No state is shared, so the tests can run in any order.
TEST(StrBuf, CopyBufSizes)
{
    // cb includes the terminator: "abcd" in 4 bytes leaves room for three characters, so the call
    // reports the overflow and the buffer holds "abc".
    struct { const char *pszSrc; size_t cb; int rc; const char *pszExpected; } const s_aCases[] = {
        { "abc", 4, 0, "abc" },                     /* exactly full */
        { "abcd", 4, RTERR_BUFFER_OVERFLOW, "abc" }, /* one short */
        { "abc", 8, 0, "abc" },
        { "", 1, 0, "" },
        { "a", 1, RTERR_BUFFER_OVERFLOW, "" },
    };
    for (const auto &c : s_aCases)
    {
        char sz[8];
        memset(sz, 'Z', sizeof(sz));
        EXPECT_EQ(c.rc, RTStrCopyBuf(sz, c.cb, c.pszSrc)) << c.pszSrc << " " << c.cb;
        EXPECT_STREQ(c.pszExpected, sz);
        for (size_t i = c.cb; i < sizeof(sz); i++)
            EXPECT_EQ('Z', sz[i]) << "written beyond the buffer at " << i;
    }
    // With size 0 not even a terminator fits, so the empty text overflows too and the byte must
    // stay as it was.
    char ch = 'Z';
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTStrCopyBuf(&ch, 0, "abc"));
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTStrCopyBuf(&ch, 0, ""));
    EXPECT_EQ('Z', ch);
}

TEST(StrBuf, AppendBufSizes)
{
    // cb is the whole buffer, not the room left: 3 old characters, 4 new ones and the terminator
    // make exactly 8. One character more gives the overflow status, but the seven that fit are
    // kept.
    struct { const char *pszInit; size_t cb; const char *pszSrc; int rc; const char *pszExpected; } const s_aCases[] = {
        { "abc", 8, "defg", 0, "abcdefg" },                      /* exactly full */
        { "abc", 8, "defgh", RTERR_BUFFER_OVERFLOW, "abcdefg" }, /* one short */
        { "abc", 8, "", 0, "abc" },
        { "", 8, "xyz", 0, "xyz" },
        { "abcdefg", 8, "", 0, "abcdefg" },
        { "abcdefg", 8, "h", RTERR_BUFFER_OVERFLOW, "abcdefg" },
        { "abc", 4, "d", RTERR_BUFFER_OVERFLOW, "abc" },
    };
    for (const auto &c : s_aCases)
    {
        char sz[12];
        memset(sz, 'Z', sizeof(sz));
        // The initial text has to go in after the fill, which would otherwise overwrite it. The
        // array is larger than any cb in the table, so sentinel bytes remain to be checked in each
        // row.
        strcpy(sz, c.pszInit);
        EXPECT_EQ(c.rc, RTStrAppendBuf(sz, c.cb, c.pszSrc)) << c.pszInit << "+" << c.pszSrc;
        EXPECT_STREQ(c.pszExpected, sz);
        for (size_t i = c.cb; i < sizeof(sz); i++)
            EXPECT_EQ('Z', sz[i]) << "written beyond the buffer at " << i;
    }

    /* No terminated text in the buffer: refused, buffer unchanged. */
    char ach[4] = { 'x', 'y', 'z', 'Q' };
    // The size covers only x, y and z, so no terminator is found within it. Size 0 gives this same
    // status here, whereas the copy reports an overflow for it.
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTStrAppendBuf(ach, 3, "a"));
    EXPECT_EQ(0, memcmp(ach, "xyzQ", 4));
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTStrAppendBuf(ach, 0, "a"));
}

// Reduces a comparison result to -1, 0 or 1, so the table fixes the order but not the size of the
// difference.
int Sign(int i)
{
    return i < 0 ? -1 : i > 0 ? 1 : 0;
}

TEST(StrBuf, ICmpAscii)
{
    // The '[' rows fix the direction of folding. 'Z' becomes 'z' (0x7A) and sorts after '['
    // (0x5B); folding to upper case would reverse the "[" and "a" row. '@' and '`' are 0x20 apart
    // like a letter pair, but must not be folded together.
    struct { const char *psz1; const char *psz2; int iSign; } const s_aCases[] = {
        { ".MSI", ".msi", 0 },
        { ".Msi", ".msi", 0 },
        { "setup.MSI", "setup.msi", 0 },
        { "\xC3\xA9", "e", 1 },          /* a non-ASCII code point never equals an ASCII byte */
        { ".msix", ".msi", 1 },
        { ".ms", ".msi", -1 },
        { "", "", 0 },
        { "", "a", -1 },
        { "a", "", 1 },
        { "[", "a", -1 },               /* '[' is after 'Z' but before 'a': compared folded */
        { "Z", "[", 1 },                /* 'z' after '[' */
        { "@", "`", -1 },
        /* Invalid UTF-8: the rest is compared byte by byte, case-sensitively. */
        { "A\xFF" "B", "a\xFF" "B", 0 },
        { "A\xFF" "B", "a\xFF" "b", -1 },
        { "\xFF", "\xFF", 0 },
        { "\xFF", "\xFE", 1 },
        { "\xFF", "a", 1 },             /* compared as unsigned bytes */
        { "a\xC3", "a", 1 },            /* a cut sequence at the end */
    };
    for (const auto &c : s_aCases)
        EXPECT_EQ(c.iSign, Sign(RTStrICmpAscii(c.psz1, c.psz2)))
            << utftest::Hex(c.psz1) << " vs " << utftest::Hex(c.psz2);

    /* Nor the bytes of its own encoding (separate arrays: literals may share storage). */
    static const char s_szE1[] = "\xC3\xA9";
    static const char s_szE2[] = "\xC3\xA9";
    // Equal bytes on both sides still give 1, and swapping the arguments would not change that, so
    // the result is no ordering for texts that are non-ASCII on both sides.
    EXPECT_EQ(1, Sign(RTStrICmpAscii(s_szE1, s_szE2)));

    static const char s_sz[] = "abc";
    EXPECT_EQ(0, RTStrICmpAscii(s_sz, s_sz));
    EXPECT_EQ(0, RTStrICmpAscii(nullptr, nullptr));
    // A null pointer sorts before a text, and two null pointers are equal.
    EXPECT_EQ(-1, RTStrICmpAscii(nullptr, "a"));
    EXPECT_EQ(1, RTStrICmpAscii("a", nullptr));
}

TEST(StrBuf, FindAnyOf)
{
    static const char s_szBlanks[] = " \t\n\r";
    static const char s_szAB[] = "a b";
    EXPECT_EQ(s_szAB + 1, RTStrFindAnyOf(s_szAB, s_szBlanks));
    EXPECT_EQ(nullptr, RTStrFindAnyOf("ab", s_szBlanks));
    EXPECT_EQ(nullptr, RTStrFindAnyOf("", s_szBlanks));
    // An empty set matches nothing; the terminator of the searched text does not count as a hit.
    EXPECT_EQ(nullptr, RTStrFindAnyOf("ab", ""));
    static const char s_szPath[] = "C:\\dir/file";
    // The earliest hit in the text wins, not the first member of the set: the backslash at offset
    // 2 is found before the slash at offset 6.
    EXPECT_EQ(s_szPath + 2, RTStrFindAnyOf(s_szPath, "/\\"));
    char szMutable[] = "key=value";
    char *psz = RTStrFindAnyOf(szMutable, "=");
    // Must be an ASSERT, because the next statement writes through the pointer.
    ASSERT_EQ(szMutable + 3, psz);
    *psz = '\0';
    EXPECT_STREQ("key", szMutable);
}

TEST(StrBuf, AsciiToUtf16Buf)
{
    // cwc counts units including the terminator. Each non-ASCII byte turns into its own 0x7F, so
    // the two bytes of U+00E9 give two units.
    struct
    {
        const char *pszSrc;
        size_t cwc;
        int rc;
        std::vector<RTUTF16> expected;
    } const s_aCases[] = {
        { "ab", 4, 0, { 0x61, 0x62 } },
        { "abc", 4, 0, { 0x61, 0x62, 0x63 } },                       /* exactly full */
        { "abcd", 4, RTERR_BUFFER_OVERFLOW, { 0x61, 0x62, 0x63 } },  /* one short */
        { "", 1, 0, {} },
        { "a", 1, RTERR_BUFFER_OVERFLOW, {} },
        { "a\xC3\xA9", 8, RTERR_NO_ASCII, { 0x61, 0x7F, 0x7F } },
        { "\xC3\xA9" "abcdef", 4, RTERR_BUFFER_OVERFLOW, { 0x7F, 0x7F, 0x61 } }, /* cut wins */
        { "KERNEL32.DLL", 13, 0, { 'K', 'E', 'R', 'N', 'E', 'L', '3', '2', '.', 'D', 'L', 'L' } },
    };
    for (const auto &c : s_aCases)
    {
        RTUTF16 awc[16];
        for (RTUTF16 &wc : awc)
            wc = 0xAAAA;
        EXPECT_EQ(c.rc, RTStrAsciiToUtf16Buf(awc, c.cwc, c.pszSrc)) << c.pszSrc << " " << c.cwc;
        // Units() reads up to the first zero, so a terminator put in the wrong place shows up here
        // as a different dump.
        EXPECT_EQ(utftest::Hex16(c.expected), utftest::Hex16(utftest::Units(awc)));
        for (size_t i = c.cwc; i < RT_ELEMENTS(awc); i++)
            EXPECT_EQ(0xAAAA, awc[i]) << "written beyond the buffer at " << i;
    }
    RTUTF16 wc = 0xAAAA;
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTStrAsciiToUtf16Buf(&wc, 0, "a"));
    EXPECT_EQ(0xAAAA, wc);
}

} /* namespace */
