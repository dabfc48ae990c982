/* The extraction directory's path rules: names Windows would change on creation, and the final
   path a directory shows when no link led to it. */
#include <gtest/gtest.h>

#include "QarnStubPathRules.h"

// Checks three path and file-name rules against tables of literal inputs: whether a path's last
// component ends in a dot or blank, whether a resolved path is the direct child of a given parent,
// and which fault, if any, a package file name has. Each test walks its table, puts the current
// input into a trace for failure messages and compares the result with the row's expectation. The
// EXPECT checks record a failure and go on, so one run shows every row that is wrong. The tests
// share no state, so a new case is just a new row.
TEST(QarnPathRules, EndsInDotOrBlank)
{
    // In "C:\\dir /" the slash is skipped first and the blank before it decides. A dot or blank
    // inside the component does not count. "C:\\" and "" hold the edges: a root leaves only the
    // drive part, and an empty path has no last character to look at.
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

// The final path has to be the parent, one separator and the name, with nothing before, between or
// after: "C:\\Temp" and "abc" give "C:\\Temp\\abc". Comparing the name alone would accept the row
// under "C:\\Other", and comparing the parent alone the row ending in "real".
TEST(QarnPathRules, FinalPathOfChild)
{
    // "C:\\Tempabc" begins with the parent and ends with the name but lacks the separator between
    // them. An empty parent matches nothing.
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
        // "C:\\Temp\\abc" stands in two rows, with parent "C:\\Temp" and with an empty one, so the
        // trace alone does not tell them apart; the expected value does.
        SCOPED_TRACE(Case.pszFinal);
        EXPECT_EQ(IsFinalPathOfChild(Case.pszFinal, Case.pszParent, Case.pszName), Case.fChild);
    }
}

/* The names the builder refuses (tools/qarn-build/qarn_build/package_checks.py), which a
   header can still hold when it was made some other way; each case once, by its first fault. */
TEST(QarnPathRules, PackageFileName)
{
    // Order matters where a name could fit two faults: "..\\a.msi" is reported for its separator.
    // A device name is matched without regard to case on the part before the first dot, trailing
    // blanks aside, so "Nul.tar.cab" and "AUX .msi" are refused. The superscript digits U+00B9 and
    // U+00B3 count as port digits, U+00B4 does not. In new rows, a hex escape takes in every hex
    // digit after it, so the next character must not be one of 0-9 or a-f.
    struct { const char *pszName; PackageNameFault enmFault; uint32_t uCodePoint; } const aCases[] =
    {
        { "a.msi",               PackageNameFault::None,              0 },
        { "data1.cab",           PackageNameFault::None,              0 },
        { "\xC3\x84rger.msi",    PackageNameFault::None,              0 },      /* a letter beyond ASCII */
        { "console.msi",         PackageNameFault::None,              0 },      /* starts like a device */
        { "COM10.msi",           PackageNameFault::None,              0 },
        { "LPT.msi",             PackageNameFault::None,              0 },
        { ".msi",                PackageNameFault::None,              0 },
        { "",                    PackageNameFault::NoFile,            0 },
        { ".",                   PackageNameFault::NoFile,            0 },
        { "..",                  PackageNameFault::NoFile,            0 },
        { "a\xC0\xAF.msi",       PackageNameFault::NotUtf8,           0 },      /* an overlong '/' */
        { "a\xC3.msi",           PackageNameFault::NotUtf8,           0 },      /* a sequence cut short */
        { "a\xEF\xBF\xBE.msi",   PackageNameFault::NotUtf8,           0 },      /* U+FFFE, which UTF-16 conversion refuses */
        { "\xF0\x9F\x93\xA6.msi", PackageNameFault::None,             0 },      /* beyond the BMP */
        { "..\\a.msi",           PackageNameFault::Separator,         '\\' },
        { "sub/a.msi",           PackageNameFault::Separator,         '/' },
        { "a.msi:ads",           PackageNameFault::ReservedCharacter, ':' },
        { "a<b.msi",             PackageNameFault::ReservedCharacter, '<' },
        { "a>b.msi",             PackageNameFault::ReservedCharacter, '>' },
        { "a\"b.msi",            PackageNameFault::ReservedCharacter, '"' },
        { "a|b.msi",             PackageNameFault::ReservedCharacter, '|' },
        { "a?b.msi",             PackageNameFault::ReservedCharacter, '?' },
        { "a*b.msi",             PackageNameFault::ReservedCharacter, '*' },
        { "a\x01.msi",           PackageNameFault::ControlCharacter,  0x01 },
        { "a\x1f.msi",           PackageNameFault::ControlCharacter,  0x1f },
        { "a\tb.msi",            PackageNameFault::ControlCharacter,  '\t' },
        { "b\xE2\x80\xAAx.msi",  PackageNameFault::BidiControl,       0x202A },
        { "b\xE2\x80\xAEgpj.msi", PackageNameFault::BidiControl,      0x202E },
        { "b\xE2\x81\xA6x.msi",  PackageNameFault::BidiControl,       0x2066 },
        { "b\xE2\x81\xA9x.msi",  PackageNameFault::BidiControl,       0x2069 },
        { "b\xE2\x80\xAFx.msi",  PackageNameFault::None,              0 },      /* U+202F is a blank, not a control */
        { "b\xE2\x81\xAAx.msi",  PackageNameFault::None,              0 },      /* U+206A */
        { "a.msi.",              PackageNameFault::EndsInDotOrBlank,  0 },
        { "a.msi ",              PackageNameFault::EndsInDotOrBlank,  0 },
        { "CON",                 PackageNameFault::Device,            0 },
        { "con.msi",             PackageNameFault::Device,            0 },
        { "Nul.tar.cab",         PackageNameFault::Device,            0 },
        { "AUX .msi",            PackageNameFault::Device,            0 },
        { "prn.cab",             PackageNameFault::Device,            0 },
        { "CONIN$.msi",          PackageNameFault::Device,            0 },
        { "conout$",             PackageNameFault::Device,            0 },
        { "COM0.msi",            PackageNameFault::Device,            0 },
        { "lpt9.cab",            PackageNameFault::Device,            0 },
        { "COM\xC2\xB9.msi",     PackageNameFault::Device,            0 },
        { "LPT\xC2\xB3",         PackageNameFault::Device,            0 },
        { "COM\xC2\xB4.msi",     PackageNameFault::None,              0 },
    };
    for (const auto &Case : aCases)
    {
        SCOPED_TRACE(Case.pszName);
        // 12345 is no row's expected value, so a row expecting 0 passes only if the call itself
        // stores 0, also for a name without fault. Setting it anew for each row keeps an earlier
        // result from showing through.
        uint32_t uCodePoint = 12345;
        EXPECT_EQ(CheckPackageFileName(Case.pszName, &uCodePoint), Case.enmFault);
        // The value is the decoded character, not its first byte: E2 80 AA gives 0x2000 + 0 + 0x2A
        // = 0x202A.
        EXPECT_EQ(uCodePoint, Case.uCodePoint);
    }
}
