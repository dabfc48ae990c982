/* The ANSI code-page conversion as far as it is the same everywhere: ASCII comes through
   unchanged, invalid UTF-8 is refused without a result, an empty text gives an empty text. */
#include <rt/err.h>
#include <rt/string.h>

#include <gtest/gtest.h>

namespace {

TEST(UtfAnsi, AsciiAndEmpty)
{
    for (const char *psz : { "", "abc", "C:\\Temp\\setup.msi", "line\r\n" })
    {
        char *pszAnsi = (char *)"junk";
        ASSERT_EQ(0, RTStrToAnsiCodePage(&pszAnsi, psz, __FILE__)) << psz;
        ASSERT_NE(nullptr, pszAnsi);
        EXPECT_STREQ(psz, pszAnsi);
        EXPECT_NE(psz, pszAnsi);
        RTStrRelease(pszAnsi);
    }
}

TEST(UtfAnsi, InvalidInputGivesNoResult)
{
    struct { const char *psz; int rc; } const s_aCases[] = {
        { "ab\xFF", RTERR_INVALID_UTF8_ENCODING },
        { "\xC0\x80", RTERR_INVALID_UTF8_ENCODING },
        { "\xED\xA0\x80", RTERR_CODE_POINT_SURROGATE },
        { "x\xEF\xBF\xBF", RTERR_CODE_POINT_NONCHARACTER },
    };
    for (const auto &c : s_aCases)
    {
        char *pszAnsi = (char *)"junk";
        EXPECT_EQ(c.rc, RTStrToAnsiCodePage(&pszAnsi, c.psz, __FILE__));
        EXPECT_EQ(nullptr, pszAnsi);
    }
}

} /* namespace */
