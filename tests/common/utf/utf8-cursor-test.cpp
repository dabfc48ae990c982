/* Cursor operations over UTF-8 texts: walking forwards with the decoders, backwards with
   RTStrPrevCpStart, and the encoder at every form boundary. */
#include <rt/err.h>
#include <rt/string.h>

#include <gtest/gtest.h>

#include "utf-test-util.h"

namespace {

TEST(Utf8Cursor, DecodeSkipsOneByteAndGoesOn)
{
    static const char s_sz[] = "a\xC3\xA9\xFF\xED\xA0\x80" "b";
    struct { int rc; RTUNICP cp; ptrdiff_t off; } const s_aSteps[] = {
        { 0, 0x61, 1 },
        { 0, 0xE9, 3 },
        { RTERR_INVALID_UTF8_ENCODING, RTUNICP_INVALID, 4 },
        { RTERR_CODE_POINT_SURROGATE, RTUNICP_INVALID, 5 },
        { RTERR_INVALID_UTF8_ENCODING, RTUNICP_INVALID, 6 }, /* the surrogate's continuation bytes */
        { RTERR_INVALID_UTF8_ENCODING, RTUNICP_INVALID, 7 },
        { 0, 0x62, 8 },
        { 0, 0, 9 },
    };
    const char *psz = s_sz;
    const char *pszBounded = s_sz;
    size_t cchLeft = sizeof(s_sz) - 1;
    for (const auto &s : s_aSteps)
    {
        RTUNICP cp = 1;
        EXPECT_EQ(s.rc, RTStrDecodeCp(&psz, &cp)) << s.off;
        EXPECT_EQ(s.cp, cp);
        EXPECT_EQ(s.off, psz - s_sz);
        if (s.off < (ptrdiff_t)sizeof(s_sz))
        {
            cp = 1;
            EXPECT_EQ(s.rc, RTStrDecodeCpBounded(&pszBounded, &cchLeft, &cp)) << s.off;
            EXPECT_EQ(s.cp, cp);
            EXPECT_EQ(s.off, pszBounded - s_sz);
        }
    }
    /* The bounded form stops at its count, before the terminator. */
    EXPECT_EQ(0u, cchLeft);
    RTUNICP cp;
    EXPECT_EQ(RTERR_END_OF_STRING, RTStrDecodeCpBounded(&pszBounded, &cchLeft, &cp));
}

TEST(Utf8Cursor, BoundedDecodeStopsAtTheCount)
{
    const char *psz = "\xE2\x82\xAC";
    size_t cchLeft = 2;
    RTUNICP cp;
    EXPECT_EQ(RTERR_INVALID_UTF8_ENCODING, RTStrDecodeCpBounded(&psz, &cchLeft, &cp));
    EXPECT_EQ(1u, cchLeft);
    EXPECT_EQ(RTUNICP_INVALID, cp);
}

TEST(Utf8Cursor, FirstCp)
{
    EXPECT_EQ(0u, RTStrFirstCp(""));
    EXPECT_EQ(0x20ACu, RTStrFirstCp("\xE2\x82\xAC" "abc"));
    EXPECT_EQ(RTUNICP_INVALID, RTStrFirstCp("\xEF\xBF\xBF"));
}

TEST(Utf8Cursor, PrevCpStart)
{
    static const char s_sz[] = "a\xC3\xA9\xF0\x9F\x98\x80" "b";
    const char *const p = s_sz;
    struct { ptrdiff_t offPos; ptrdiff_t offExpected; } const s_aCases[] = {
        { 0, 0 }, { 1, 0 }, { 3, 1 }, { 7, 3 }, { 8, 7 },
        { 2, 0 }, /* just after a lead byte: the code point does not end there */
        { 5, 0 }, /* inside the 4-byte sequence: the lead has too many one bits */
    };
    for (const auto &c : s_aCases)
        EXPECT_EQ(p + c.offExpected, RTStrPrevCpStart(p, p + c.offPos)) << c.offPos;

    /* A stray continuation byte after ASCII, too many continuation bytes, and a sequence that
       reaches back to the start without its lead. */
    static const char s_szStray[] = "a\x80";
    EXPECT_EQ(s_szStray, RTStrPrevCpStart(s_szStray, s_szStray + 2));
    static const char s_szSeven[] = "x\xFD\x80\x80\x80\x80\x80\x80";
    EXPECT_EQ(s_szSeven, RTStrPrevCpStart(s_szSeven, s_szSeven + 8));
    static const char s_szSix[] = "x\xFD\x80\x80\x80\x80\x80";
    EXPECT_EQ(s_szSix + 1, RTStrPrevCpStart(s_szSix, s_szSix + 7));
    static const char s_szHeadless[] = "\x80\x80";
    EXPECT_EQ(s_szHeadless, RTStrPrevCpStart(s_szHeadless, s_szHeadless + 2));

    /* Walking back over a whole text visits every code point. */
    const char *psz = p + sizeof(s_sz) - 1;
    int cSteps = 0;
    while (psz != p)
    {
        psz = RTStrPrevCpStart(p, psz);
        cSteps++;
    }
    EXPECT_EQ(4, cSteps);

    char szMutable[] = "\xC3\xA9";
    char *pszMutable = RTStrPrevCpStart(szMutable, szMutable + 2);
    EXPECT_EQ(szMutable, pszMutable);
}

TEST(Utf8Cursor, EncodeAtFormBoundaries)
{
    struct { RTUNICP cp; size_t cb; } const s_aCases[] = {
        { 0, 1 }, { 0x7F, 1 }, { 0x80, 2 }, { 0x7FF, 2 }, { 0x800, 3 }, { 0xFFFF, 3 },
        { 0x10000, 4 }, { 0x1FFFFF, 4 }, { 0x200000, 5 }, { 0x3FFFFFF, 5 }, { 0x4000000, 6 },
        { 0x7FFFFFFF, 6 },
    };
    for (const auto &c : s_aCases)
    {
        char sz[8] = { 0 };
        char *pszEnd = RTStrEncodeCp(sz, c.cp);
        ASSERT_EQ(c.cb, (size_t)(pszEnd - sz)) << std::hex << c.cp;
        /* What the decoder reads back (U+FFFF is refused in its 3-byte form). */
        const char *psz = sz;
        size_t cchLeft = c.cb;
        RTUNICP cp = 1;
        int rc = RTStrDecodeCpBounded(&psz, &cchLeft, &cp);
        if (c.cp == 0xFFFF)
            EXPECT_EQ(RTERR_CODE_POINT_NONCHARACTER, rc);
        else
        {
            EXPECT_EQ(0, rc) << std::hex << c.cp;
            EXPECT_EQ(c.cp, cp);
        }
    }
    /* A value with the top bit set has no form: one placeholder byte. */
    for (RTUNICP cp : { 0x80000000U, 0xFFFFFFFEU, 0xFFFFFFFFU })
    {
        char sz[8] = { 0 };
        EXPECT_EQ(sz + 1, RTStrEncodeCp(sz, cp));
        EXPECT_EQ('\x7F', sz[0]);
        EXPECT_EQ('\0', sz[1]);
    }
}

} /* namespace */
