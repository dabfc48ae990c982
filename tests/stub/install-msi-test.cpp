/* InstallMsi and RemoveMsiProduct against a scripted Windows Installer: the calls they make (UI
   level, log, command line, the product's removal), how every kind of result becomes an exit
   code and a message, and what the message handler takes from the Windows Installer for the
   run log. The message texts of failures are compared with what FormatMessageW itself gives
   for the same code. */
#include "QarnStubExitCode.h"
#include "QarnStubCmdLine.h"
#include "QarnStubMessages.h"
#include "QarnStubMsi.h"
#include "common/installer/QarnStubMessagesCapture.h"

#include <rt/stream.h>
#include <rt/string.h>
#include <rt/utf16.h>

#include <gtest/gtest.h>

#include <windows.h>
#include <msi.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

/* What the scripted installer was asked, and what it answers. */
struct FakeMsi
{
    INSTALLUILEVEL enmUiResult = INSTALLUILEVEL_DEFAULT; /* previous level; 0 = failure */
    UINT uLogResult = ERROR_SUCCESS;
    UINT uInstallResult = ERROR_SUCCESS;

    // The fake functions below fill the fields from here on, while the three results above are set
    // by a test before it calls InstallMsi.
    std::vector<std::string> Calls;
    // Starts at a level that no test expects, so a check for NONE or FULL passes only if
    // MsiSetInternalUI was really called.
    INSTALLUILEVEL enmUiLevel = INSTALLUILEVEL_NOCHANGE;
    bool fUiWindowNull = false;
    DWORD fLogMode = 0, fLogAttributes = 0;
    std::wstring LogFile;
    std::wstring Package;
    bool fCommandLineNull = false;
    std::wstring CommandLine;

    /* The removal of a product. */
    UINT uRemoveResult = ERROR_SUCCESS;
    std::wstring Product;
    int iInstallLevel = -1;
    INSTALLSTATE enmInstallState = INSTALLSTATE_UNKNOWN;

    /* Messages the scripted installer hands to the external handler during the call, and what
       the handler answered to each. */
    std::vector<std::pair<UINT, std::wstring>> Messages;
    std::vector<int> HandlerAnswers;
};
// The fakes have the fixed signatures of the platform's functions and take no context argument, so
// script and record are shared through this global. SetUp replaces it as a whole.
FakeMsi g_Msi;

/* The external handler, registered once for the whole process as in the product. */
struct ExternalUi
{
    INSTALLUI_HANDLERW pfnHandler = nullptr;
    DWORD fFilter = 0;
    unsigned cRegistrations = 0;
};
ExternalUi g_ExternalUi;

void DeliverMessages()
{
    for (const auto &Message : g_Msi.Messages)
        if (g_ExternalUi.pfnHandler && (g_ExternalUi.fFilter & (1u << (Message.first >> 24))))
            g_Msi.HandlerAnswers.push_back(g_ExternalUi.pfnHandler(nullptr, Message.first, Message.second.c_str()));
}

std::string Utf8(const wchar_t *pwsz)
{
    char *psz = nullptr;
    // With a null buffer pointer and size 0 the runtime allocates the result itself, which is why
    // it is copied and then released with RTStrRelease.
    if (RTUtf16ToUtf8Ex((const RTUTF16 *)pwsz, RTSTR_MAX, &psz, 0, nullptr) < 0)
        return "<invalid UTF-16>";
    std::string Text(psz);
    RTStrRelease(psz);
    return Text;
}

/* The system's text for a code, as InstallMsi should look it up (netmsg.dll first in its range). */
std::string SystemText(UINT uCode)
{
    // No insert arguments are passed, so placeholders such as %1 must stay in the text as they
    // are.
    DWORD fFlags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM;
    HMODULE hMod = nullptr;
    if (uCode >= 2100 && uCode <= 2999)
    {
        /* From the system directory by full path, never through the search order. */
        wchar_t wszDir[MAX_PATH];
        UINT const cwcDir = GetSystemDirectoryW(wszDir, MAX_PATH);
        if (cwcDir && cwcDir < MAX_PATH)
            hMod = LoadLibraryExW((std::wstring(wszDir, cwcDir) + L"\\netmsg.dll").c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE);
        // With both source flags set, FormatMessageW searches the module first and then the
        // system. If the module could not be loaded, the system's table alone is asked.
        if (hMod)
            fFlags |= FORMAT_MESSAGE_FROM_HMODULE;
    }
    wchar_t *pwsz = nullptr;
    std::string Text;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the function store a pointer to its own buffer through
    // this argument, hence the cast and the LocalFree afterwards.
    if (FormatMessageW(fFlags, hMod, uCode, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), (LPWSTR)&pwsz, 0, nullptr)
        && pwsz)
        Text = Utf8(pwsz);
    if (pwsz)
        LocalFree(pwsz);
    // The module has to stay loaded until FormatMessageW has read its message table.
    if (hMod)
        FreeLibrary(hMod);
    // An empty string means that no text was found; the caller then expects the code as a decimal
    // number.
    return Text;
}

class InstallMsiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Msi = FakeMsi();
        m_Run = QarnStubSettings{};
        m_Run.fSilent = true;
        FollowRunSettings(&m_Run);
        MessagesCaptureReset();
    }
    void TearDown() override
    {
        FollowRunSettings(nullptr);
    }

    /* The run the installation belongs to: silent unless a test says otherwise. */
    QarnStubSettings m_Run{};

    // The size is asserted first because the lines after it index element 0. A failed ASSERT here
    // leaves only this helper, and the calling test goes on.
    static void ExpectOneError(const std::string &Text)
    {
        ASSERT_EQ(MessagesCaptured().size(), 1u);
        EXPECT_EQ(MessagesCaptured()[0].Kind, CapturedKind::Error);
        EXPECT_EQ(MessagesCaptured()[0].Text, Text);
    }
};

} /* namespace */

extern "C" {
// This and the next two functions take the names and signatures declared in msi.h, so InstallMsi's
// calls end here: each notes its name in Calls, keeps its arguments and returns the scripted
// result.
INSTALLUILEVEL WINAPI MsiSetInternalUI(INSTALLUILEVEL dwUILevel, HWND *phWnd)
{
    g_Msi.Calls.push_back("ui");
    g_Msi.enmUiLevel = dwUILevel;
    g_Msi.fUiWindowNull = phWnd == nullptr;
    return g_Msi.enmUiResult;
}

UINT WINAPI MsiEnableLogW(DWORD dwLogMode, LPCWSTR szLogFile, DWORD dwLogAttributes)
{
    g_Msi.Calls.push_back("log");
    g_Msi.fLogMode = dwLogMode;
    // A std::wstring cannot be built from a null pointer, so null is recorded as a marker text
    // that also differs from an empty name.
    g_Msi.LogFile = szLogFile ? szLogFile : L"<null>";
    g_Msi.fLogAttributes = dwLogAttributes;
    return g_Msi.uLogResult;
}

UINT WINAPI MsiInstallProductW(LPCWSTR szPackagePath, LPCWSTR szCommandLine)
{
    g_Msi.Calls.push_back("install");
    g_Msi.Package = szPackagePath ? szPackagePath : L"<null>";
    g_Msi.fCommandLineNull = szCommandLine == nullptr;
    g_Msi.CommandLine = szCommandLine ? szCommandLine : L"";
    DeliverMessages();
    return g_Msi.uInstallResult;
}

UINT WINAPI MsiConfigureProductExW(LPCWSTR szProduct, int iInstallLevel, INSTALLSTATE eInstallState,
                                   LPCWSTR szCommandLine)
{
    g_Msi.Calls.push_back("remove");
    g_Msi.Product = szProduct ? szProduct : L"<null>";
    g_Msi.iInstallLevel = iInstallLevel;
    g_Msi.enmInstallState = eInstallState;
    g_Msi.fCommandLineNull = szCommandLine == nullptr;
    g_Msi.CommandLine = szCommandLine ? szCommandLine : L"";
    DeliverMessages();
    return g_Msi.uRemoveResult;
}

INSTALLUI_HANDLERW WINAPI MsiSetExternalUIW(INSTALLUI_HANDLERW puiHandler, DWORD dwMessageFilter, LPVOID pvContext)
{
    (void)pvContext;
    INSTALLUI_HANDLERW pfnPrevious = g_ExternalUi.pfnHandler;
    g_ExternalUi.pfnHandler = puiHandler;
    g_ExternalUi.fFilter = dwMessageFilter;
    g_ExternalUi.cRegistrations++;
    return pfnPrevious;
}
}

TEST_F(InstallMsiTest, SilentRunWithLogPassesEverythingInOrder)
{
    // The bytes C3 A4 are the UTF-8 form of U+00E4, so the package path recorded below must hold
    // that single UTF-16 unit.
    const char szPackage[] = "C:\\t\\x\\Paket \xC3\xA4.msi";
    EXPECT_EQ(InstallMsi(szPackage, "A=1 B=\"x y\"", "C:\\logs\\install log.txt"), 0);
    EXPECT_EQ(g_Msi.Calls, (std::vector<std::string>{"ui", "log", "install"}));
    EXPECT_EQ(g_Msi.enmUiLevel, INSTALLUILEVEL_NONE);
    EXPECT_TRUE(g_Msi.fUiWindowNull);
    EXPECT_EQ(g_Msi.fLogMode, 0x1000u);
    EXPECT_EQ(g_Msi.fLogAttributes, 2u);
    EXPECT_EQ(g_Msi.LogFile, L"C:\\logs\\install log.txt");
    EXPECT_EQ(g_Msi.Package, L"C:\\t\\x\\Paket \u00e4.msi");
    EXPECT_EQ(g_Msi.CommandLine, L"A=1 B=\"x y\"");
    EXPECT_TRUE(MessagesCaptured().empty());
}

TEST_F(InstallMsiTest, InteractiveRunWithoutLogAndEmptyParameters)
{
    m_Run.fSilent = false;
    EXPECT_EQ(InstallMsi("C:\\p.msi", "", nullptr), 0);
    EXPECT_EQ(g_Msi.Calls, (std::vector<std::string>{"ui", "install"}));
    EXPECT_EQ(g_Msi.enmUiLevel, INSTALLUILEVEL_FULL);
    EXPECT_FALSE(g_Msi.fCommandLineNull) << "empty parameters are an empty command line, not none";
    EXPECT_EQ(g_Msi.CommandLine, L"");
}

TEST_F(InstallMsiTest, FailingUiLevelStopsBeforeTheInstallation)
{
    // A log file is passed as well, so the single "ui" entry shows that not even logging is tried
    // after this failure.
    g_Msi.enmUiResult = (INSTALLUILEVEL)0;
    EXPECT_EQ(InstallMsi("C:\\p.msi", "", "C:\\l.txt"), 1);
    EXPECT_EQ(g_Msi.Calls, (std::vector<std::string>{"ui"}));
    ExpectOneError("Internal error: MsiSetInternalUI failed.");
}

TEST_F(InstallMsiTest, FailingLogStopsBeforeTheInstallation)
{
    g_Msi.uLogResult = ERROR_INVALID_PARAMETER;
    EXPECT_EQ(InstallMsi("C:\\p.msi", "", "C:\\l.txt"), 1);
    EXPECT_EQ(g_Msi.Calls, (std::vector<std::string>{"ui", "log"}));
    ExpectOneError("MsiEnableLogW failed");
}

TEST_F(InstallMsiTest, LogFileThatIsNotUtf8IsRefused)
{
    // The byte FF never occurs in UTF-8. The UI level is set before the log path is converted, so
    // "ui" is still recorded but "log" is not.
    EXPECT_EQ(InstallMsi("C:\\p.msi", "", "C:\\bad\xFF.txt"), 1);
    ExpectOneError("RTStrToUtf16 failed on 'C:\\bad\xFF.txt': RTERR_INVALID_UTF8_ENCODING");
    EXPECT_EQ(g_Msi.Calls, (std::vector<std::string>{"ui"}));
}

TEST_F(InstallMsiTest, PackageOrParametersThatAreNotUtf8AreRefused)
{
    // C3 opens a two-byte sequence but is followed by a dot, and E2 82 is a three-byte sequence
    // cut off by the end of the string.
    struct { const char *pszPackage, *pszParams, *pszBad; } const aCases[] = {
        { "C:\\bad\xC3.msi", "", "C:\\bad\xC3.msi" },
        { "C:\\p.msi", "A=\xE2\x82", "A=\xE2\x82" },
    };
    for (const auto &Case : aCases)
    {
        // Clears the calls and messages of the previous case, which would otherwise add up and
        // break the exact comparisons.
        SetUp();
        EXPECT_EQ(InstallMsi(Case.pszPackage, Case.pszParams, nullptr), 1);
        EXPECT_EQ(g_Msi.Calls, (std::vector<std::string>{"ui"})) << Case.pszBad;
        ASSERT_EQ(MessagesCaptured().size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that leaves the status name at the end open.
        EXPECT_EQ(MessagesCaptured()[0].Text.rfind(std::string("RTStrToUtf16 failed on '") + Case.pszBad + "': ", 0), 0u)
            << MessagesCaptured()[0].Text;
    }
}

TEST_F(InstallMsiTest, ResultsWithAHandlingOfTheirOwn)
{
    struct { UINT uResult; bool fSilent; int rcExpected; const char *pszMessage; } const aCases[] = {
        { 0,    true,  0,    nullptr },
        { 3010, true,  3010, nullptr }, /* the reboot line goes to standard output, not through ShowError */
        { 3010, false, 3010, nullptr },
        { 1602, false, 1,    nullptr },
        { 1602, true,  1,    nullptr },
        { 1613, true,  1,    "This installation package cannot be installed by the Windows Installer service.\n"
                             "You must install a Windows service pack that contains a newer version of the "
                             "Windows Installer service." },
        { 1633, false, 1,    "This installation package is not supported on this platform." },
    };
    for (const auto &Case : aCases)
    {
        SetUp();
        m_Run.fSilent = Case.fSilent;
        g_Msi.uInstallResult = Case.uResult;
        EXPECT_EQ(InstallMsi("C:\\p.msi", "", nullptr), Case.rcExpected) << Case.uResult;
        if (Case.pszMessage)
            ExpectOneError(Case.pszMessage);
        else
            EXPECT_TRUE(MessagesCaptured().empty()) << Case.uResult;
    }
}

/* 1603 and 1619 have system texts; 2102 lies in the netmsg.dll range; the last ones have none. */
TEST_F(InstallMsiTest, OtherResultsAreDescribedByTheSystemOrByNumber)
{
    UINT const aResults[] = { 1603, 1619, 2102, 2999, 0xABCD, 0x7FFF0000 };
    for (UINT uResult : aResults)
    {
        SetUp();
        g_Msi.uInstallResult = uResult;
        EXPECT_EQ(InstallMsi("C:\\p.msi", "", nullptr), 1) << uResult;
        // Looking the text up at run time keeps the test independent of the system's language.
        // Without a text the number is expected: 0x7FFF0000 gives "Installation failed! Error:
        // 2147418112".
        std::string const Text = SystemText(uResult);
        ExpectOneError(Text.empty() ? "Installation failed! Error: " + std::to_string(uResult)
                                    : "Installation failed! Error: " + Text);
    }
    // These two checks make sure that the loop has really covered both forms of the message, the
    // system's text and the bare number.
    EXPECT_FALSE(SystemText(1603).empty()) << "the system has a text for ERROR_INSTALL_FAILURE";
    EXPECT_TRUE(SystemText(0x7FFF0000).empty()) << "a code without text is needed for the numeric form";
}

/* With --msi-exit-codes a failure ends with the Windows Installer's own number and the same
   message as without it; 1641 becomes success with a reboot instead of a failure. */
TEST_F(InstallMsiTest, WindowsInstallerResultsAsExitCodes)
{
    struct { UINT uResult; bool fOption; int rcExpected; bool fMessage; } const aCases[] = {
        { 0,    true,  0,    false },
        { 3010, true,  3010, false },
        { 1641, false, 1,    true },  /* by default the system's text as a failure */
        { 1641, true,  1641, false },
        { 1602, true,  1602, false }, /* cancelled: still no message */
        { 1603, true,  1603, true },
        { 1618, true,  1618, true },
        { 1633, true,  1633, true },
        { 1638, true,  1638, true },
    };
    for (const auto &Case : aCases)
    {
        SCOPED_TRACE(std::to_string(Case.uResult) + (Case.fOption ? " with the option" : ""));
        SetUp();
        m_Run.fMsiExitCodes = Case.fOption;
        g_Msi.uInstallResult = Case.uResult;
        EXPECT_EQ(InstallMsi("C:\\p.msi", "", nullptr), Case.rcExpected);
        EXPECT_EQ(MessagesCaptured().size(), Case.fMessage ? 1u : 0u);
        if (Case.fMessage && !MessagesCaptured().empty() && Case.uResult != 1633)
            EXPECT_EQ(MessagesCaptured()[0].Text.rfind("Installation failed! Error: ", 0), 0u)
                << MessagesCaptured()[0].Text;
    }
}

/* The installer's own failures around the call keep 1 under the option. */
TEST_F(InstallMsiTest, OwnFailuresKeepOneWithTheOption)
{
    m_Run.fMsiExitCodes = true;
    g_Msi.uLogResult = ERROR_INVALID_PARAMETER;
    EXPECT_EQ(InstallMsi("C:\\p.msi", "", "C:\\l.txt"), 1);
    ExpectOneError("MsiEnableLogW failed");
    SetUp();
    m_Run.fMsiExitCodes = true;
    g_Msi.enmUiResult = (INSTALLUILEVEL)0;
    EXPECT_EQ(InstallMsi("C:\\p.msi", "", nullptr), 1);
    ExpectOneError("Internal error: MsiSetInternalUI failed.");
}

/* A removal is the product's configuration to absent, with the user's properties and the same
   UI level and log as an installation; 1605 (the product is not there) is success. */
TEST_F(InstallMsiTest, RemovalOfAProduct)
{
    uint32_t uMsiResult = 0;
    EXPECT_EQ(RemoveMsiProduct("{5A7E0C01-E2E0-4001-9001-000000010001}", "C:\\t\\a.msi", "A=1", "C:\\l.txt",
                               &uMsiResult), 0);
    EXPECT_EQ(g_Msi.Calls, (std::vector<std::string>{"ui", "log", "remove"}));
    EXPECT_EQ(g_Msi.Product, L"{5A7E0C01-E2E0-4001-9001-000000010001}");
    EXPECT_EQ(g_Msi.iInstallLevel, INSTALLLEVEL_DEFAULT);
    EXPECT_EQ(g_Msi.enmInstallState, INSTALLSTATE_ABSENT);
    EXPECT_EQ(g_Msi.CommandLine, L"A=1");
    EXPECT_EQ(uMsiResult, 0u);
    EXPECT_TRUE(MessagesCaptured().empty());

    struct { UINT uResult; bool fOption; int rcExpected; const char *pszMessage; } const aCases[] = {
        { 1605, false, 0,    nullptr },
        { 1605, true,  0,    nullptr },
        { 3010, false, 3010, nullptr },
        { 1602, false, 1,    nullptr },
        { 1603, false, 1,    "Uninstallation failed! Error: " },
        { 1603, true,  1603, "Uninstallation failed! Error: " },
        { 1618, true,  1618, "Uninstallation failed! Error: " },
    };
    for (const auto &Case : aCases)
    {
        SCOPED_TRACE(std::to_string(Case.uResult) + (Case.fOption ? " with the option" : ""));
        SetUp();
        m_Run.fMsiExitCodes = Case.fOption;
        g_Msi.uRemoveResult = Case.uResult;
        EXPECT_EQ(RemoveMsiProduct("{X}", "C:\\a.msi", nullptr, nullptr, &uMsiResult), Case.rcExpected);
        EXPECT_EQ(uMsiResult, Case.uResult);
        EXPECT_FALSE(g_Msi.fCommandLineNull) << "no properties are an empty command line";
        if (!Case.pszMessage)
            EXPECT_TRUE(MessagesCaptured().empty());
        else
        {
            ASSERT_EQ(MessagesCaptured().size(), 1u);
            std::string const Text = SystemText(Case.uResult);
            EXPECT_EQ(MessagesCaptured()[0].Text, Case.pszMessage + (Text.empty() ? std::to_string(Case.uResult) : Text));
        }
    }

    /* The installer's own failure before the call: no result. */
    SetUp();
    g_Msi.enmUiResult = (INSTALLUILEVEL)0;
    EXPECT_EQ(RemoveMsiProduct("{X}", "C:\\a.msi", "", nullptr, &uMsiResult), 1);
    EXPECT_EQ(uMsiResult, QARN_MSI_NO_RESULT);
    EXPECT_EQ(g_Msi.Calls, (std::vector<std::string>{"ui"}));
}

TEST_F(InstallMsiTest, WindowsInstallerResultReachesTheCaller)
{
    uint32_t uMsiResult = 0;
    g_Msi.uInstallResult = 1603;
    EXPECT_EQ(InstallMsi("C:\\p.msi", "", nullptr, &uMsiResult), 1);
    EXPECT_EQ(uMsiResult, 1603u);
    SetUp();
    g_Msi.uLogResult = ERROR_INVALID_PARAMETER;
    EXPECT_EQ(InstallMsi("C:\\p.msi", "", "C:\\l.txt", &uMsiResult), 1);
    EXPECT_EQ(uMsiResult, QARN_MSI_NO_RESULT) << "the Windows Installer was not asked";
    /* The log's text for a result is the system's, the same as the failure message's. */
    char *pszText = MsiResultText(1603);
    ASSERT_NE(pszText, nullptr);
    EXPECT_EQ(std::string(pszText), SystemText(1603));
    RTStrRelease(pszText);
    EXPECT_EQ(MsiResultText(0x7FFF0000), nullptr);
}

/* The handler is registered once, for fatal exits, errors and warnings; it takes each text
   as one event into the run log and leaves every message to the Windows Installer (answer 0).
   Other kinds (progress, action data) never reach it. Wine's Windows Installer hands it no
   text at UI level none, so the messages here are the scripted ones Windows sends. */
TEST_F(InstallMsiTest, MessageHandlerTakesErrorsAndWarningsForTheRunLog)
{
    g_Msi.Messages = {
        { INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR, L"This package needs SAMPLEALLOW.\r\nAsk your administrator.\r\n" },
        { INSTALLMESSAGE_WARNING | MB_OK, L"Disk space is low" },
        { INSTALLMESSAGE_FATALEXIT, L"Installation ended prematurely \u00e4" },
        { INSTALLMESSAGE_INFO, L"not for the log" },
        { INSTALLMESSAGE_ERROR, L"" },
    };
    g_Msi.uInstallResult = 1603;
    EXPECT_EQ(InstallMsi("C:\\p.msi", "", nullptr), 1);
    EXPECT_EQ(g_ExternalUi.cRegistrations, 1u);
    EXPECT_EQ(g_ExternalUi.fFilter, (DWORD)(INSTALLLOGMODE_FATALEXIT | INSTALLLOGMODE_ERROR | INSTALLLOGMODE_WARNING));
    EXPECT_EQ(g_Msi.HandlerAnswers, (std::vector<int>{ 0, 0, 0, 0 })) << "every message stays the Windows Installer's";
    EXPECT_EQ(MessagesCapturedOf(CapturedKind::RunLog), (std::vector<std::string>{
        "Windows Installer error: This package needs SAMPLEALLOW.\nAsk your administrator.",
        "Windows Installer warning: Disk space is low",
        "Windows Installer fatal error: Installation ended prematurely \xC3\xA4" }));

    /* A second call keeps the one registration. */
    SetUp();
    EXPECT_EQ(InstallMsi("C:\\p.msi", "", nullptr), 0);
    EXPECT_EQ(g_ExternalUi.cRegistrations, 1u);
}

/* In a silent run with --verbose the messages also go onto standard error, line by line; the
   run log still takes each as one event. */
TEST_F(InstallMsiTest, MessageHandlerPrintsInAVerboseSilentRun)
{
    char szPath[MAX_PATH];
    char szDir[MAX_PATH];
    ASSERT_NE(GetTempPathA(sizeof(szDir), szDir), 0u);
    ASSERT_NE(GetTempFileNameA(szDir, "qmu", 0, szPath), 0u);
    PRTSTREAM pFile = nullptr;
    ASSERT_EQ(RTStreamOpen(szPath, "wb", &pFile), 0);
    PRTSTREAM pSavedStdErr = g_pStreamStdErr;
    g_pStreamStdErr = pFile;
    m_Run.cVerbosity = 1;
    g_Msi.Messages = { { INSTALLMESSAGE_ERROR, L"first\nsecond\n" } };
    EXPECT_EQ(InstallMsi("C:\\p.msi", "", nullptr), 0);
    m_Run.cVerbosity = 0;
    g_pStreamStdErr = pSavedStdErr;
    EXPECT_EQ(RTStreamClose(pFile), 0);

    std::string Printed;
    if (FILE *pf = fopen(szPath, "rb"))
    {
        char ach[256];
        size_t cb;
        while ((cb = fread(ach, 1, sizeof(ach), pf)) > 0)
            Printed.append(ach, cb);
        fclose(pf);
    }
    DeleteFileA(szPath);
    EXPECT_EQ(Printed, "Windows Installer error: first\nWindows Installer error: second\n");
    EXPECT_EQ(MessagesCapturedOf(CapturedKind::RunLog),
              (std::vector<std::string>{ "Windows Installer error: first\nsecond" }));
}
