/* --msi-prop NAME VALUE as the Windows Installer reads it back: every value, whatever it holds,
   reaches the package unchanged, and no value can end itself and set another property. */
#include <gtest/gtest.h>

#include "QarnStubCmdLine.h"
#include "QarnStubMessages.h"
#include "QarnStubMessagesCapture.h"

#include <string>
#include <vector>

namespace {

const QarnVersionInfo g_QuotingTestVersion = { 1, 2, 3, 4 };

/* The MSI parameter text after "setup.exe" + args, or "<rc N>" when the parse did not go on. */
std::string MsiParamsOf(std::vector<std::string> Args)
{
    Args.insert(Args.begin(), "setup.exe");
    std::vector<char *> Argv;
    for (std::string &Arg : Args)
        Argv.push_back(&Arg[0]);
    Argv.push_back(nullptr);
    MessagesCaptureReset();
    static QarnStubSettings s_Settings;
    int rc = ParseCommandLine((int)Args.size(), Argv.data(), &s_Settings, &g_QuotingTestVersion);
    FollowRunSettings(nullptr);
    if (rc != QARN_CMDLINE_CONTINUE)
        return "<rc " + std::to_string(rc) + ">";
    return s_Settings.szMsiParams;
}

TEST(QarnMsiPropQuoting, ValuesAsTheWindowsInstallerReadsThem)
{
    struct { const char *pszCase; std::string Value; const char *pszExpected; } const aCases[] =
    {
        { "plain",                     "ab",               "NAME=ab" },
        { "plain with a backslash",    "C:\\Apps\\",       "NAME=C:\\Apps\\" },
        { "blank",                     "a b",              "NAME=\"a b\"" },
        { "tab",                       "a\tb",             "NAME=\"a\tb\"" },
        { "line feed",                 "a\nb",             "NAME=\"a\nb\"" },
        { "carriage return",           "a\rb",             "NAME=\"a\rb\"" },
        { "quote",                     "a\"b",             "NAME=\"a\"\"b\"" },
        { "quote and blank",           "a \"b\" c",        "NAME=\"a \"\"b\"\" c\"" },
        { "only a quote",              "\"",               "NAME=\"\"\"\"" },
        { "empty",                     "",                 "NAME=\"\"" },
        { "trailing backslash quoted", "C:\\My Apps\\",    "NAME=\"C:\\My Apps\\\"" },
        { "a value that tries to end itself", "x\" EVIL=\"pwned", "NAME=\"x\"\" EVIL=\"\"pwned\"" },
    };
    for (const auto &Case : aCases)
    {
        SCOPED_TRACE(Case.pszCase);
        EXPECT_EQ(MsiParamsOf({ "--msi-prop", "NAME", Case.Value }), Case.pszExpected);
    }
}

/* An empty value no longer swallows the property after it. */
TEST(QarnMsiPropQuoting, EmptyValueKeepsTheNextPropertyApart)
{
    EXPECT_EQ(MsiParamsOf({ "--msi-prop", "NAME", "", "--msi-prop", "X", "1" }), "NAME=\"\" X=1");
}

/* The doubled quotes count against the 4095 bytes of the text; a value that does not fit whole
   is refused whole. */
TEST(QarnMsiPropQuoting, DoubledQuotesCountAgainstTheLimit)
{
    /* N= + the two outer quotes + 2 per quote + the final v: 2 + 2 + 2 * 2045 + 1 = 4095. */
    std::string const strFits = MsiParamsOf({ "--msi-prop", "N", std::string(2045, '"') + "v" });
    EXPECT_EQ(strFits.size(), 4095U);
    EXPECT_EQ(strFits.substr(0, 5), "N=\"\"\"");
    EXPECT_EQ(strFits.substr(strFits.size() - 2), "v\"");
    EXPECT_EQ(MsiParamsOf({ "--msi-prop", "N", std::string(2045, '"') + "vv" }), "<rc 2>");
    ASSERT_EQ(MessagesCaptured().size(), 1U);
    EXPECT_EQ(MessagesCaptured()[0].Text, "Out of space for MSI parameters and properties");
}

} /* namespace */
