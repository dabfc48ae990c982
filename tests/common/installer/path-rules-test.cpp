/* The extraction directory's path rules: names Windows would change on creation, and the final
   path a directory shows when no link led to it. */
#include <gtest/gtest.h>

#include "QarnStubPathRules.h"

TEST(QarnPathRules, EndsInDotOrBlank)
{
    struct { const char *pszPath; bool fRefused; } const aCases[] =
    {
        { "C:\\dir",       false },
        { "C:\\dir.",      true },
        { "C:\\dir ",      true },
        { "C:\\dir. ",     true },
        { "C:\\dir.\\",    true },  /* trailing separators aside */
        { "C:\\dir /",     true },
        { "C:\\d.ir",      false },
        { "C:\\di r",      false },
        { "C:\\dir.\\sub", false }, /* only the last component */
        { "C:\\",          false },
        { "",              false },
    };
    for (const auto &Case : aCases)
    {
        SCOPED_TRACE(Case.pszPath);
        EXPECT_EQ(PathEndsInDotOrBlank(Case.pszPath), Case.fRefused);
    }
}

TEST(QarnPathRules, FinalPathOfChild)
{
    struct { const char *pszFinal; const char *pszParent; const char *pszName; bool fChild; } const aCases[] =
    {
        { "C:\\Temp\\abc",        "C:\\Temp",       "abc",  true },
        { "C:\\TEMP\\ABC",        "C:\\Temp",       "abc",  true },   /* case aside */
        { "C:\\abc",              "C:\\",           "abc",  true },   /* a root keeps its separator */
        { "\\\\srv\\share\\abc",  "\\\\srv\\share", "abc",  true },
        { "C:\\Temp\\real",       "C:\\Temp",       "link", false },  /* a link beside its target */
        { "C:\\Other\\abc",       "C:\\Temp",       "abc",  false },  /* a link elsewhere, same name */
        { "C:\\Tempabc",          "C:\\Temp",       "abc",  false },
        { "C:\\Temp\\abc\\x",     "C:\\Temp",       "abc",  false },
        { "C:\\Temp",             "C:\\Temp",       "abc",  false },
        { "C:\\Temp\\abc",        "",               "abc",  false },
    };
    for (const auto &Case : aCases)
    {
        SCOPED_TRACE(Case.pszFinal);
        EXPECT_EQ(IsFinalPathOfChild(Case.pszFinal, Case.pszParent, Case.pszName), Case.fChild);
    }
}
