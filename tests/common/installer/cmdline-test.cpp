/* The installer's command line: every written form of its options, their effects, the MSI
   parameter text at its size limit, help and version, and every refusal with its message. */
#include <gtest/gtest.h>

#include "QarnStubCmdLine.h"
#include "QarnStubExitCode.h"
#include "QarnStubMessages.h"
#include "QarnStubMessagesCapture.h"

#include <rt/err.h>
#include <rt/format.h>
#include <rt/path.h>

#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Four different numbers, so that swapped fields would show in "1.2.3r4".
const QarnVersionInfo g_TestVersion = { 1, 2, 3, 4 };

// The outcome of one parse, taken out of the globals so that it outlives their reset. The settings
// are held by unique_ptr, so a result can be moved but not copied.
struct RunResult
{
    int rc;
    std::unique_ptr<QarnStubSettings> pSettings;
    bool fSilent;
    uint32_t cVerbosity;
    bool fMsiExitCodes;
    std::vector<CapturedMessage> Messages;
};

RunResult ParseArgs(const Strings &Args)
{
    Strings Storage(Args);
    Storage.insert(Storage.begin(), "setup.exe");
    std::vector<char *> Argv;
    for (std::string &Arg : Storage)
        Argv.push_back(&Arg[0]);
    Argv.push_back(NULL);

    MessagesCaptureReset();
    RunResult Result;
    Result.pSettings.reset(new QarnStubSettings);
    memset(Result.pSettings.get(), 0xCC, sizeof(QarnStubSettings));
    Result.rc = ParseCommandLine((int)Storage.size(), Argv.data(), Result.pSettings.get(), &g_TestVersion);
    Result.fSilent = Result.pSettings->fSilent;
    Result.cVerbosity = Result.pSettings->cVerbosity;
    Result.fMsiExitCodes = Result.pSettings->fMsiExitCodes;
    Result.Messages = MessagesCaptured();
    FollowRunSettings(nullptr); /* the settings go with the result */
    return Result;
}

/* A command line the installer takes without a word: it goes on to run. */
RunResult ParseAccepted(const Strings &Args)
{
    RunResult R = ParseArgs(Args);
    EXPECT_EQ(R.rc, QARN_CMDLINE_CONTINUE);
    EXPECT_TRUE(R.Messages.empty());
    return R;
}

std::string Trace(const Strings &Args)
{
    std::string Text;
    // Cut to 40 bytes because some rows pass arguments of several thousand characters.
    for (const std::string &Arg : Args)
        Text += "[" + Arg.substr(0, 40) + "] ";
    return Text;
}

std::string Absolute(const char *pszPath)
{
    char szAbs[RTPATH_MAX];
    // The expected path comes from the runtime's own function, so a relative input such as "rel"
    // works whatever the current directory is.
    EXPECT_EQ(RTPathMakeAbsolute(pszPath, szAbs, sizeof(szAbs)), 0);
    return szAbs;
}

std::string Fmt(const char *pszFormat, int rc)
{
    char szBuf[1024];
    RTFmtToBuf(szBuf, sizeof(szBuf), pszFormat, rc);
    return szBuf;
}

/* Expected effect of a successful parse. */
struct Effect
{
    Strings Args;
    const char *pszMsiParams;
    bool fSilent;
    uint32_t cVerbosity;
    bool fExtractOnly;
    bool fInstallCert;
    bool fLogging;
    bool fIgnoreReboot;
};

// The certificate is installed unless -c or a long form of it says otherwise, and the four
// timestamp options are accepted without effect. Verbosity counts its occurrences, so four forms
// give 4. Short letters may be joined, as in "-svxclr". The bytes E2 80 90 are the Unicode hyphen,
// which is taken as a dash when an option is recognised. Once parameter text has begun, loose
// words such as "B=2" or "/q" are appended to it after one space. A property value is taken as it
// stands, even "--silent", and is quoted only when it contains a blank.
const Effect g_aEffects[] =
{
    { {},                                   "", false, 0, false, true, false, false },
    { { "--extract" },                      "", false, 0, true, true, false, false },
    { { "-extract" },                       "", false, 0, true, true, false, false },
    { { "/extract" },                       "", false, 0, true, true, false, false },
    { { "-x" },                             "", false, 0, true, true, false, false },
    { { "--silent" },                       "", true, 0, false, true, false, false },
    { { "-silent" },                        "", true, 0, false, true, false, false },
    { { "/silent" },                        "", true, 0, false, true, false, false },
    { { "-s" },                             "", true, 0, false, true, false, false },
    { { "\xE2\x80\x90\xE2\x80\x90silent" }, "", true, 0, false, true, false, false },
    { { "--no-silent-cert" },               "", false, 0, false, false, false, false },
    { { "-no-silent-cert" },                "", false, 0, false, false, false, false },
    { { "/no-silent-cert" },                "", false, 0, false, false, false, false },
    { { "-c" },                             "", false, 0, false, false, false, false },
    { { "--no-install-timestamp-ca", "--force-install-timestamp-ca", "-t", "-T" }, "", false, 0, false, true, false, false },
    { { "--logging" },                      "", false, 0, false, true, true, false },
    { { "-logging" },                       "", false, 0, false, true, true, false },
    { { "/logging" },                       "", false, 0, false, true, true, false },
    { { "-l" },                             "", false, 0, false, true, true, false },
    { { "--ignore-reboot" },                "", false, 0, false, true, false, true },
    { { "-r" },                             "", false, 0, false, true, false, true },
    { { "--verbose", "-verbose", "/verbose", "-v" }, "", false, 4, false, true, false, false },
    { { "-svxclr" },                        "", true, 1, true, false, true, true },
    { { "--msiparams", "A=1" },             "A=1", false, 0, false, true, false, false },
    { { "--msiparams=A=1" },                "A=1", false, 0, false, true, false, false },
    { { "-msiparams", "A=1" },              "A=1", false, 0, false, true, false, false },
    { { "-mA=1" },                          "A=1", false, 0, false, true, false, false },
    { { "-m=A=1" },                         "A=1", false, 0, false, true, false, false },
    { { "-m", "A=1" },                      "A=1", false, 0, false, true, false, false },
    { { "--msiparams", "" },                "", false, 0, false, true, false, false },
    { { "--msiparams", "A=1", "B=2" },      "A=1 B=2", false, 0, false, true, false, false },
    { { "--msiparams", "A=1", "/q" },       "A=1 /q", false, 0, false, true, false, false },
    { { "--msiparams", "A=1", "\xE2\x80\x90q" }, "A=1 \xE2\x80\x90q", false, 0, false, true, false, false },
    { { "--msiparams", "A=1", "--msiparams", "C=3" }, "A=1 C=3", false, 0, false, true, false, false },
    { { "--reinstall", "--msiparams", "X=1" }, "REINSTALLMODE=vomus REINSTALL=ALL X=1", false, 0, false, true, false, false },
    { { "-reinstall" },                     "REINSTALLMODE=vomus REINSTALL=ALL", false, 0, false, true, false, false },
    { { "/reinstall" },                     "REINSTALLMODE=vomus REINSTALL=ALL", false, 0, false, true, false, false },
    { { "-f", "-f" },                       "REINSTALLMODE=vomus REINSTALL=ALL REINSTALLMODE=vomus REINSTALL=ALL", false, 0, false, true, false, false },
    { { "--msi-prop", "INSTALLDIR", "D:\\Apps" }, "INSTALLDIR=D:\\Apps", false, 0, false, true, false, false },
    { { "-P", "NAME", "a b" },              "NAME=\"a b\"", false, 0, false, true, false, false },
    { { "--msi-prop", "NAME", "ab" },       "NAME=ab", false, 0, false, true, false, false },
    { { "--msi-prop", "NAME", "--silent" }, "NAME=--silent", false, 0, false, true, false, false },
    { { "--msi-prop=NAME", "-v" },          "NAME=-v", false, 0, false, true, false, false },
    { { "--msiparams", "A=1", "--msi-prop", "B", "2", "C=3" }, "A=1 B=2 C=3", false, 0, false, true, false, false },
    { { "--msi-prop", "", "x" },            "=x", false, 0, false, true, false, false },
    { { "--msiparams", "A=1", "--" , "-q" }, "A=1 -q", false, 0, false, true, false, false },
};

TEST(QarnCmdLine, Effects)
{
    for (const Effect &E : g_aEffects)
    {
        SCOPED_TRACE(Trace(E.Args));
        // ParseAccepted already checks for the continue code and for silence, so only the effects
        // remain to be compared.
        RunResult R = ParseAccepted(E.Args);
        EXPECT_STREQ(R.pSettings->szMsiParams, E.pszMsiParams);
        EXPECT_EQ(R.fSilent, E.fSilent);
        EXPECT_EQ(R.cVerbosity, E.cVerbosity);
        EXPECT_EQ(R.pSettings->fExtractOnly, E.fExtractOnly);
        EXPECT_EQ(R.pSettings->fInstallCert, E.fInstallCert);
        EXPECT_EQ(R.pSettings->fLogging, E.fLogging);
        EXPECT_EQ(R.pSettings->fIgnoreReboot, E.fIgnoreReboot);
        // No row in this table names a path, so these three stay empty, and the switch for MSI
        // exit codes stays off.
        EXPECT_STREQ(R.pSettings->szExtractPath, "");
        EXPECT_STREQ(R.pSettings->szMsiLogFile, "");
        EXPECT_STREQ(R.pSettings->szRunLogFile, "");
        EXPECT_FALSE(R.fMsiExitCodes);
        // The parser neither creates the directory record nor takes the instance lock; it only has
        // to clear both fields, which later steps can then test for null.
        EXPECT_EQ(R.pSettings->pDirRecord, nullptr);
        EXPECT_EQ(R.pSettings->hInstanceLock, nullptr);
    }
}

TEST(QarnCmdLine, Paths)
{
    // A value may follow as its own argument, after "=" or ":", or straight after the short
    // letter. The last use wins, and an empty value clears an earlier path instead of becoming the
    // current directory. Dot parts are removed, so "C:\\Qarn\\.\\x" comes out as "C:\\Qarn\\x".
    struct { Strings Args; std::string Path; std::string LogFile; } const aCases[] =
    {
        { { "--path", "C:\\Qarn" },               Absolute("C:\\Qarn"), "" },
        { { "-path", "C:\\Qarn\\.\\x" },          Absolute("C:\\Qarn\\x"), "" },
        { { "/path:C:\\Qarn" },                   Absolute("C:\\Qarn"), "" },
        { { "-pC:\\Qarn" },                       Absolute("C:\\Qarn"), "" },
        { { "--path", "rel" },                    Absolute("rel"), "" },
        { { "--path", "C:\\Qarn", "--path", "" }, "", "" },
        { { "--path=" },                          "", "" },
        { { "--msi-log-file", "C:\\log.txt" },    "", Absolute("C:\\log.txt") },
        { { "-msilogfile", "C:\\log.txt" },       "", Absolute("C:\\log.txt") },
        { { "--msi-log-file=C:\\l", "--msi-log-file", "" }, "", "" },
    };
    for (const auto &Case : aCases)
    {
        SCOPED_TRACE(Trace(Case.Args));
        RunResult R = ParseAccepted(Case.Args);
        EXPECT_EQ(R.pSettings->szExtractPath, Case.Path);
        EXPECT_EQ(R.pSettings->szMsiLogFile, Case.LogFile);
        // Naming an MSI log file does not switch on logging by itself; that flag belongs to
        // --logging.
        EXPECT_FALSE(R.pSettings->fLogging);
    }
}

/* The options for deployment tools: a run log path made absolute like the other paths, and
   the exit-code switch; neither touches the Windows Installer's own log or parameters. */
TEST(QarnCmdLine, DeploymentOptions)
{
    // The run log and the MSI log are kept in separate fields, and giving both fills both.
    // Repeating the exit-code switch changes nothing. With --msi-prop the second argument is
    // consumed as the value, so "--log-file" there opens no log. After --msiparams, by contrast, a
    // known option is still recognised as one and is not appended to the parameter text.
    struct { Strings Args; std::string RunLog; bool fMsiExitCodes; std::string MsiLog; } const aCases[] =
    {
        { { "--log-file", "C:\\logs\\run.log" },                  Absolute("C:\\logs\\run.log"), false, "" },
        { { "--log-file=rel.log" },                                 Absolute("rel.log"), false, "" },
        { { "--log-file", "C:\\a", "--log-file", "" },              "", false, "" },
        { { "--log-file", "C:\\a", "--msi-log-file", "C:\\b" },     Absolute("C:\\a"), false, Absolute("C:\\b") },
        { { "--msi-exit-codes" },                                   "", true, "" },
        { { "--msi-exit-codes", "--msi-exit-codes" },               "", true, "" },
        { { "--silent", "--msi-exit-codes", "--log-file", "x" },    Absolute("x"), true, "" },
        { { "--msi-prop", "N", "--log-file" },                      "", false, "" },
        { { "--msiparams", "A=1", "--log-file", "C:\\a" },          Absolute("C:\\a"), false, "" },
    };
    for (const auto &Case : aCases)
    {
        SCOPED_TRACE(Trace(Case.Args));
        RunResult R = ParseAccepted(Case.Args);
        EXPECT_EQ(R.pSettings->szRunLogFile, Case.RunLog);
        EXPECT_EQ(R.fMsiExitCodes, Case.fMsiExitCodes);
        EXPECT_EQ(R.pSettings->szMsiLogFile, Case.MsiLog);
        EXPECT_FALSE(R.pSettings->fLogging);
    }
    /* A value that looks like an option is taken as the property value, not as --log-file. */
    RunResult R = ParseArgs({ "--msi-prop", "N", "--log-file" });
    EXPECT_STREQ(R.pSettings->szMsiParams, "N=--log-file");
}

/* The chain's options: --uninstall in the three forms of the older options, --rollback; both
   may be repeated and leave everything else as it was. */
TEST(QarnCmdLine, ChainOptions)
{
    struct { Strings Args; bool fUninstall; bool fRollback; } const aCases[] =
    {
        { {},                                        false, false },
        { { "--uninstall" },                         true,  false },
        { { "-uninstall" },                          true,  false },
        { { "/uninstall" },                          true,  false },
        { { "--rollback" },                          false, true },
        { { "--rollback", "--silent", "--rollback" }, false, true },
        { { "--silent", "--uninstall", "--msi-exit-codes", "--uninstall" }, true, false },
    };
    for (const auto &Case : aCases)
    {
        SCOPED_TRACE(Trace(Case.Args));
        RunResult R = ParseAccepted(Case.Args);
        EXPECT_EQ(R.pSettings->fUninstall, Case.fUninstall);
        EXPECT_EQ(R.pSettings->fRollback, Case.fRollback);
        EXPECT_STREQ(R.pSettings->szMsiParams, "");
        EXPECT_FALSE(R.pSettings->fExtractOnly);
    }
    /* After an MSI parameter a slash form is still the option, not a parameter. */
    RunResult R = ParseArgs({ "--msiparams", "A=1", "/uninstall" });
    EXPECT_TRUE(R.pSettings->fUninstall);
    EXPECT_STREQ(R.pSettings->szMsiParams, "A=1");
}

/* One refused command line: exit code, message kind and text. */
struct Refusal
{
    Strings Args;
    int rc;
    CapturedKind Kind;
    std::string Text;
    // Options act in written order, so this tells whether --silent came before the argument that
    // was refused.
    bool fSilentAtMessage;
};

// Ends the messages for unknown options and general parse errors. Messages about one option's
// value, such as a path that is too long, go without it.
const std::string g_strHint = "\nPlease refer to the command line help by specifying \"-?\"\nto get more information.";

// The silent flag decides which way a parse error is reported. Without it the installer words a
// SyntaxError itself; once --silent has been read, RTGetOptReportError does it, so "-q --silent"
// and "--silent -q" end in different kinds and texts. In a joined group only the offending letter
// is quoted, which is why "-sq" names 'q' without a dash. Errors in an option's value, and the
// version text, keep their kind in both modes.
std::vector<Refusal> Refusals()
{
    // Long enough that making the path absolute overflows the parser's buffer, which the three
    // path options each report under their own name.
    std::string strLong(5000, 'a');
    std::string strLongPath = "C:\\" + strLong;
    return {
        { { "-q" },                     2, CapturedKind::SyntaxError, "Unknown option \"-q\"" + g_strHint, false },
        { { "--silent=1" },             2, CapturedKind::SyntaxError, "Unknown option \"--silent=1\"" + g_strHint, false },
        { { "--SILENT" },               2, CapturedKind::SyntaxError, "Unknown option \"--SILENT\"" + g_strHint, false },
        { { "-sq" },                    2, CapturedKind::GetOptError, "Unknown option: 'q'", true },
        { { "-q", "--silent" },         2, CapturedKind::SyntaxError, "Unknown option \"-q\"" + g_strHint, false },
        { { "--silent", "-q" },         2, CapturedKind::GetOptError, "Unknown option: '-q'", true },
        { { "B=2" },                    2, CapturedKind::SyntaxError, Fmt("Parameter parsing error: %Rrc", RTINF_ARG_NOT_OPTION) + g_strHint, false },
        { { "/q" },                     2, CapturedKind::SyntaxError, Fmt("Parameter parsing error: %Rrc", RTINF_ARG_NOT_OPTION) + g_strHint, false },
        { { "--silent", "/q" },         2, CapturedKind::GetOptError, "Invalid parameter: /q", true },
        { { "--reinstall", "--", "--x" }, QARN_CMDLINE_CONTINUE, CapturedKind::Info, "", false },
        { { "--path" },                 2, CapturedKind::SyntaxError, Fmt("Parameter parsing error: %Rrc", RTERR_ARG_VALUE_MISSING) + g_strHint, false },
        { { "-s", "--path" },           2, CapturedKind::GetOptError, "--path: " + Fmt("%Rrs\n", RTERR_ARG_VALUE_MISSING), true },
        { { "-sp" },                    2, CapturedKind::GetOptError, "--path: " + Fmt("%Rrs\n", RTERR_ARG_VALUE_MISSING), true },
        { { "--msi-prop" },             2, CapturedKind::SyntaxError, Fmt("Parameter parsing error: %Rrc", RTERR_ARG_VALUE_MISSING) + g_strHint, false },
        { { "--msi-prop", "NAME" },     2, CapturedKind::SyntaxError, "--msi-prop takes two arguments, the 2nd is missing", false },
        { { "--msi-prop", "A B", "x" }, 2, CapturedKind::SyntaxError, "The first argument to --msi-prop must not contain spaces: A B", false },
        { { "--msi-prop", "A\tB", "x" },2, CapturedKind::SyntaxError, "The first argument to --msi-prop must not contain spaces: A\tB", false },
        { { "--msi-prop", "A\rB", "x" },2, CapturedKind::SyntaxError, "The first argument to --msi-prop must not contain spaces: A\rB", false },
        { { "--msi-prop", "A\nB", "x" },2, CapturedKind::SyntaxError, "The first argument to --msi-prop must not contain spaces: A\nB", false },
        { { "--path", strLongPath },    2, CapturedKind::SyntaxError, Fmt("Extraction path is too long (%Rrc)", RTERR_BUFFER_OVERFLOW), false },
        { { "--msi-log-file", strLongPath }, 2, CapturedKind::SyntaxError, Fmt("MSI log file path is too long (%Rrc)", RTERR_BUFFER_OVERFLOW), false },
        { { "--log-file", strLongPath }, 2, CapturedKind::SyntaxError, Fmt("Log file path is too long (%Rrc)", RTERR_BUFFER_OVERFLOW), false },
        { { "--log-file" },             2, CapturedKind::SyntaxError, Fmt("Parameter parsing error: %Rrc", RTERR_ARG_VALUE_MISSING) + g_strHint, false },
        { { "-s", "--log-file" },       2, CapturedKind::GetOptError, "--log-file: " + Fmt("%Rrs\n", RTERR_ARG_VALUE_MISSING), true },
        { { "--msi-exit-codes=1" },     2, CapturedKind::SyntaxError, "Unknown option \"--msi-exit-codes=1\"" + g_strHint, false },
        { { "/log-file", "x" },         2, CapturedKind::SyntaxError, Fmt("Parameter parsing error: %Rrc", RTINF_ARG_NOT_OPTION) + g_strHint, false },
        { { "\xC3" },                   2, CapturedKind::SyntaxError, Fmt("Parameter parsing error: %Rrc", RTERR_INVALID_UTF8_ENCODING) + g_strHint, false },
        { { "--version", "-q" },        0, CapturedKind::Info, "Version: 1.2.3r4", false },
        { { "-V" },                     0, CapturedKind::Info, "Version: 1.2.3r4", false },
        { { "/version" },               0, CapturedKind::Info, "Version: 1.2.3r4", false },
        { { "-version" },               0, CapturedKind::Info, "Version: 1.2.3r4", false },
        { { "-s", "-V" },               0, CapturedKind::Info, "Version: 1.2.3r4", true },
    };
}

TEST(QarnCmdLine, RefusalsAndEarlyEnds)
{
    for (const Refusal &Case : Refusals())
    {
        SCOPED_TRACE(Trace(Case.Args));
        // ParseArgs rather than ParseAccepted, because most rows are expected to stop with a
        // message.
        RunResult R = ParseArgs(Case.Args);
        EXPECT_EQ(R.rc, Case.rc);
        // One row, "--reinstall -- --x", is accepted: --reinstall has begun the parameter text, so
        // words after "--" are added to it. Its Kind and Text are filler and must not be compared.
        if (Case.rc == QARN_CMDLINE_CONTINUE)
        {
            EXPECT_TRUE(R.Messages.empty());
            continue;
        }
        // ASSERT, because the next lines index the first message. Exactly one is required, so an
        // error must not be reported twice or be followed by errors for later arguments.
        ASSERT_EQ(R.Messages.size(), 1U);
        EXPECT_EQ(R.Messages[0].Kind, Case.Kind);
        EXPECT_EQ(R.Messages[0].Text, Case.Text);
        EXPECT_EQ(R.Messages[0].fSilent, Case.fSilentAtMessage);
    }
}

TEST(QarnCmdLine, DoubleDashEndsOptionsAndFeedsParameters)
{
    RunResult R = ParseArgs({ "--reinstall", "--", "--x" });
    // After "--" even "--x" is a plain word, joined with one space to the text that --reinstall
    // put there.
    EXPECT_STREQ(R.pSettings->szMsiParams, "REINSTALLMODE=vomus REINSTALL=ALL --x");
}

/* The help text's golden copy, which the product's help is checked against. */
const char g_szHelpFormat[] =
#include "QarnStubHelp.inc"
    ;

/* What the help shows for this test's version and program name, formatted by the host. */
std::string ExpectedHelp()
{
    char szHelp[4096];
    // The arguments must keep the order of the conversions in QarnStubHelp.inc: title, four
    // version numbers, then the program name twice. The product formats the same text with the
    // runtime's formatter, so both formatters must agree on it.
    snprintf(szHelp, sizeof(szHelp), g_szHelpFormat, "Quarnell Installer", g_TestVersion.uMajor, g_TestVersion.uMinor,
             g_TestVersion.uBuild, g_TestVersion.uRevision, "setup.exe", "setup.exe");
    return szHelp;
}

TEST(QarnCmdLine, HelpInEveryForm)
{
    // Help ends parsing at once. The last two rows show it: the unknown "-q" after --help is not
    // refused, and the missing value of the final --path is not reported.
    for (const Strings &Args : { Strings{ "-?" }, Strings{ "-h" }, Strings{ "/?" }, Strings{ "/help" },
                                 Strings{ "-help" }, Strings{ "--help" }, Strings{ "--help", "-q" },
                                 Strings{ "--msiparams", "A=1", "-h", "--path" } })
    {
        SCOPED_TRACE(Trace(Args));
        RunResult R = ParseArgs(Args);
        EXPECT_EQ(R.rc, 0);
        ASSERT_EQ(R.Messages.size(), 1U);
        EXPECT_EQ(R.Messages[0].Kind, CapturedKind::Info);
        EXPECT_EQ(R.Messages[0].Text, ExpectedHelp());
        EXPECT_FALSE(R.Messages[0].fSilent);
    }
    /* The silent flag counts at the moment the help is shown. */
    RunResult R = ParseArgs({ "--silent", "--help" });
    // ASSERT guards the index below. The order of the two options is reversed in the second call,
    // where parsing ends before --silent is reached and the flag is still false.
    ASSERT_EQ(R.Messages.size(), 1U);
    EXPECT_TRUE(R.Messages[0].fSilent);
    R = ParseArgs({ "--help", "--silent" });
    ASSERT_EQ(R.Messages.size(), 1U);
    EXPECT_FALSE(R.Messages[0].fSilent);
}

/* The parameter text holds 4095 bytes and its NUL; one byte more is refused whole. */
TEST(QarnCmdLine, MsiParameterTextLimit)
{
    const std::string strOutOfSpace = "Out of space for MSI parameters and properties";
    // Each piece after the first costs one more byte for the space before it: 4093 + 1 + 1 = 4095
    // fits, with "BC" it is 4096 and does not. The --reinstall text has 33 bytes, so 4061 + 1 + 33
    // = 4095 is its last fit. A property adds "=", and two quotes if the value has a blank: "N="
    // with quotes takes 4, leaving 4091 for the value, which is the blank and 4090 letters. For
    // refused rows cchResult is the length of what was there before, so 0 when the first piece
    // already fails.
    struct { Strings Args; bool fFits; size_t cchResult; } const aCases[] =
    {
        { { "--msiparams", std::string(4095, 'a') },                         true, 4095 },
        { { "--msiparams", std::string(4096, 'a') },                         false, 0 },
        { { "--msiparams", std::string(4093, 'a'), "B" },                    true, 4095 },
        { { "--msiparams", std::string(4093, 'a'), "BC" },                   false, 4093 },
        { { "--msiparams", std::string(4093, 'a'), "--msiparams", "B" },     true, 4095 },
        { { "--msiparams", std::string(4093, 'a'), "--msiparams", "BC" },    false, 4093 },
        { { "--msiparams", std::string(4061, 'a'), "--reinstall" },          true, 4095 },
        { { "--msiparams", std::string(4062, 'a'), "--reinstall" },          false, 4062 },
        { { "--msi-prop", "N", std::string(4093, 'v') },                     true, 4095 },
        { { "--msi-prop", "N", std::string(4094, 'v') },                     false, 0 },
        { { "--msi-prop", "N", " " + std::string(4090, 'v') },               true, 4095 },
        { { "--msi-prop", "N", " " + std::string(4091, 'v') },               false, 0 },
        { { "--msiparams", std::string(4090, 'a'), "--msi-prop", "N", "vv" },  true, 4095 },
        { { "--msiparams", std::string(4090, 'a'), "--msi-prop", "N", "vvv" }, false, 4090 },
        { { "--msiparams", "A", "--msi-prop", std::string(5000, 'n'), "v" }, false, 1 },
    };
    for (const auto &Case : aCases)
    {
        SCOPED_TRACE(Trace(Case.Args));
        RunResult R = ParseArgs(Case.Args);
        if (Case.fFits)
        {
            // A text of exactly the limit is no special case and passes without a warning.
            EXPECT_EQ(R.rc, QARN_CMDLINE_CONTINUE);
            EXPECT_TRUE(R.Messages.empty());
        }
        else
        {
            EXPECT_EQ(R.rc, 2);
            ASSERT_EQ(R.Messages.size(), 1U);
            // All ways of adding text share one message, whether the piece came from --msiparams,
            // a loose word, --reinstall or --msi-prop.
            EXPECT_EQ(R.Messages[0].Kind, CapturedKind::SyntaxError);
            EXPECT_EQ(R.Messages[0].Text, strOutOfSpace);
        }
        /* Never cut: a refused piece leaves the text as it was before it. */
        EXPECT_EQ(strlen(R.pSettings->szMsiParams), Case.cchResult);
    }
}

TEST(QarnCmdLine, TableHasEveryWrittenForm)
{
    EXPECT_EQ(RT_ELEMENTS(g_aQarnOptions), 42U);
    for (const RTOPTDEF &Opt : g_aQarnOptions)
    {
        SCOPED_TRACE(Opt.pszLong);
        uint32_t uType = Opt.fFlags & RTOPT_TYPE_MASK;
        bool fText = Opt.iShort == QARN_OPT_MSI_LOG_FILE || Opt.iShort == 'p' || Opt.iShort == 'm' || Opt.iShort == 'P'
                  || Opt.iShort == QARN_OPT_LOG_FILE;
        EXPECT_EQ(uType, fText ? RTOPT_TYPE_STRING : RTOPT_TYPE_NONE);
        EXPECT_EQ(Opt.fFlags & ~RTOPT_TYPE_MASK, 0U);
    }
    EXPECT_STREQ(g_aQarnOptions[0].pszLong, "--extract");
    EXPECT_STREQ(g_aQarnOptions[13].pszLong, "--msi-log-file");
    EXPECT_STREQ(g_aQarnOptions[15].pszLong, "/logging");
    EXPECT_STREQ(g_aQarnOptions[35].pszLong, "/?");
    /* The options for deployment tools come after the 36 older forms, which keep their order. */
    EXPECT_STREQ(g_aQarnOptions[36].pszLong, "--log-file");
    EXPECT_STREQ(g_aQarnOptions[37].pszLong, "--msi-exit-codes");
    EXPECT_STREQ(g_aQarnOptions[38].pszLong, "--uninstall");
    EXPECT_STREQ(g_aQarnOptions[39].pszLong, "-uninstall");
    EXPECT_STREQ(g_aQarnOptions[40].pszLong, "/uninstall");
    EXPECT_STREQ(g_aQarnOptions[41].pszLong, "--rollback");
}

TEST(QarnCmdLine, NoOptionTakesATypeTheStubLeavesOut)
{
    /* The stub carries no converter of the types beyond strings (QarnStubOptionTypes.cpp). */
    for (const RTOPTDEF &Opt : g_aQarnOptions)
    {
        uint32_t uType = Opt.fFlags & RTOPT_TYPE_MASK;
        // A new option of another type would need its converter in the stub as well. The option's
        // name is printed on failure to show which entry it is.
        EXPECT_TRUE(uType == RTOPT_TYPE_NONE || uType == RTOPT_TYPE_STRING) << Opt.pszLong;
    }
}

TEST(QarnCmdLine, ParserThatCannotStart)
{
    QarnStubSettings Settings;
    char *apsz[] = { NULL };
    // ParseCommandLine is called directly because ParseArgs always supplies a program name and so
    // cannot pass such a count. The capture therefore has to be reset by hand.
    MessagesCaptureReset();
    // A negative count makes RTGetOptInit fail before any argument is read. That is an internal
    // error rather than a user's mistake, so the result is 1 with kind Error, not 2 with a syntax
    // error.
    EXPECT_EQ(ParseCommandLine(-1, apsz, &Settings, &g_TestVersion), 1);
    ASSERT_EQ(MessagesCaptured().size(), 1U);
    EXPECT_EQ(MessagesCaptured()[0].Kind, CapturedKind::Error);
    EXPECT_EQ(MessagesCaptured()[0].Text, Fmt("RTGetOptInit failed: %Rrc", RTERR_INVALID_PARAMETER));
}

TEST(QarnCmdLine, NoArgumentsAtAll)
{
    QarnStubSettings Settings;
    char *apsz[] = { NULL };
    MessagesCaptureReset();
    // With a count of 0 there is not even a program name, yet this is a valid start: the parser
    // runs out of arguments at once and goes on.
    EXPECT_EQ(ParseCommandLine(0, apsz, &Settings, &g_TestVersion), QARN_CMDLINE_CONTINUE);
    // Settings is not initialised here, so the true value has to come from the defaults the parser
    // sets before it looks at arguments.
    EXPECT_TRUE(Settings.fInstallCert);
}

} /* namespace */
