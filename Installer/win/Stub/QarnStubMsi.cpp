/* Handing one extracted package to the Windows Installer service and turning its result into
   the program's exit code. MSI.DLL and COMCTL32.DLL are bound on the first call (lazy import
   tables); the message texts come from kernel32 (and netmsg.dll for the network range). */
#include "QarnStubExitCode.h"
#include "QarnStubMessages.h"
#include "QarnStubMsi.h"
#include "QarnStubMsiUi.h"

#include <rt/err.h>
#include <rt/ldr.h>
#include <rt/message.h>
#include <rt/string.h>
#include <rt/utf16.h>

#include <windows.h>
#include <commctrl.h>
#include <msi.h>

/* Windows Installer results with a handling of their own. */
enum MsiResult : UINT
{
    kMsiSuccess             = ERROR_SUCCESS,
    kMsiRebootRequired      = ERROR_SUCCESS_REBOOT_REQUIRED,
    kMsiUserExit            = ERROR_INSTALL_USEREXIT,
    kMsiPackageVersion      = ERROR_INSTALL_PACKAGE_VERSION,
    kMsiPlatformUnsupported = ERROR_INSTALL_PLATFORM_UNSUPPORTED,
    kMsiRebootInitiated     = ERROR_SUCCESS_REBOOT_INITIATED,
    kNetMsgFirst            = 2100, /* the codes whose texts netmsg.dll keeps */
    kNetMsgLast             = 2999,
};

/* Verbose log, written anew and flushed line by line so that it survives a crash of the service. */
static constexpr DWORD g_fLogMode = INSTALLLOGMODE_VERBOSE;
static constexpr DWORD g_fLogAttributes = INSTALLLOGATTRIBUTES_FLUSHEACHLINE;

/* The window classes the installer's own dialogs use. */
static constexpr DWORD g_fCommonControls = ICC_WIN95_CLASSES | ICC_USEREX_CLASSES | ICC_PAGESCROLLER_CLASS
                                         | ICC_STANDARD_CLASSES | ICC_LINK_CLASS;

static constexpr DWORD g_fFormatFlags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS
                                      | FORMAT_MESSAGE_FROM_SYSTEM;
static constexpr DWORD g_idUserDefaultLanguage = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);

/* The system's text for a Windows Installer result (netmsg.dll first for the network range),
   for LocalFree; null when the system has none. */
static WCHAR *lookUpResultText(UINT uResult)
{
    DWORD fFlags = g_fFormatFlags;
    HMODULE hNetMsg = nullptr;
    if (uResult >= kNetMsgFirst && uResult <= kNetMsgLast)
    {
        /* The system directory's copy only: a planted one could fake the text. */
        uintptr_t hNative = 0;
        if (RT_SUCCESS(RTLdrSystemDataFileOpen("netmsg.dll", &hNative)))
            hNetMsg = (HMODULE)hNative;
        if (hNetMsg)
            fFlags |= FORMAT_MESSAGE_FROM_HMODULE;
    }

    WCHAR *pwszText = nullptr;
    DWORD cwcText = FormatMessageW(fFlags, hNetMsg, uResult, g_idUserDefaultLanguage, (LPWSTR)&pwszText, 0, nullptr);
    if (!cwcText && pwszText)
    {
        LocalFree(pwszText);
        pwszText = nullptr;
    }
    if (hNetMsg)
        FreeLibrary(hNetMsg);
    return pwszText;
}

/* What the Windows Installer was asked to do, for the failure message. */
static const char g_szInstallation[] = "Installation";
static const char g_szUninstallation[] = "Uninstallation";

/* A failure the Windows Installer describes only by number: the system's text for it, else
   the number itself. */
static QarnExitCode showInstallFailure(UINT uResult, const char *pszWhat)
{
    WCHAR *pwszText = lookUpResultText(uResult);
    if (pwszText)
        ShowError("%s failed! Error: %ls", pszWhat, pwszText);
    else
        ShowError("%s failed! Error: %u", pszWhat, uResult);
    if (pwszText)
        LocalFree(pwszText);
    return QARN_EXIT_FAILURE;
}

char *MsiResultText(uint32_t uResult)
{
    WCHAR *pwszText = lookUpResultText(uResult);
    char *pszText = nullptr;
    if (pwszText && RT_FAILURE(RTUtf16ToUtf8Ex((const RTUTF16 *)pwszText, RTSTR_MAX, &pszText, 0, nullptr)))
        pszText = nullptr;
    if (pwszText)
        LocalFree(pwszText);
    return pszText;
}

/* The program's exit code for a Windows Installer result. */
static QarnExitCode resultToExitCode(UINT uResult, const char *pszPackage, const char *pszWhat)
{
    switch (uResult)
    {
        case kMsiSuccess:
            return QARN_EXIT_SUCCESS;
        case kMsiRebootInitiated:
            /* Deployment tools read 1641 as success with a reboot; by default it is a failure. */
            if (!RunTakesMsiExitCodes())
                return showInstallFailure(uResult, pszWhat);
            [[fallthrough]];
        case kMsiRebootRequired:
            if (RunIsSilent())
                RTMsgOutInfo("Reboot required (by %s)\n", pszPackage);
            return (QarnExitCode)uResult; /* 3010 is the program's own reboot code; 1641 passes as it is */
        case kMsiUserExit:
            return QARN_EXIT_FAILURE; /* the user cancelled: nothing to tell them */
        case kMsiPackageVersion:
            return ShowError("This installation package cannot be installed by the Windows Installer service.\n"
                             "You must install a Windows service pack that contains a newer version of the "
                             "Windows Installer service.");
        case kMsiPlatformUnsupported:
            return ShowError("This installation package is not supported on this platform.");
        default:
            return showInstallFailure(uResult, pszWhat);
    }
}

/* A new UTF-16 copy of pszText for a Windows Installer call, or null after the message. */
static RTUTF16 *toUtf16(const char *pszText)
{
    RTUTF16 *pwszText = nullptr;
    int rc = RTStrToUtf16(pszText, &pwszText);
    if (RT_FAILURE(rc))
        ShowError("RTStrToUtf16 failed on '%s': %Rrc", pszText, rc);
    return pwszText;
}

/* Set once the run has made the log file the Windows Installer writes. */
static bool g_fAppendLog = false;

void AppendToMsiLog(void)
{
    g_fAppendLog = true;
}

/* What every call of the Windows Installer needs first: the UI level, the log, the window
   classes, the message handler. QARN_EXIT_SUCCESS, or QARN_EXIT_FAILURE after the message. */
static QarnExitCode prepareWindowsInstaller(const char *pszLogFile)
{
    /* The previous level comes back; 0 means the call failed. */
    if (MsiSetInternalUI(RunIsSilent() ? INSTALLUILEVEL_NONE : INSTALLUILEVEL_FULL, nullptr) == 0)
        return ShowError("Internal error: MsiSetInternalUI failed.");

    if (pszLogFile)
    {
        RTUTF16 *pwszLogFile = toUtf16(pszLogFile);
        if (!pwszLogFile)
            return QARN_EXIT_FAILURE;
        UINT uLog = MsiEnableLogW(g_fLogMode, (LPCWSTR)pwszLogFile,
                                  g_fLogAttributes | (g_fAppendLog ? INSTALLLOGATTRIBUTES_APPEND : 0));
        RTStrRelease(pwszLogFile);
        if (uLog != ERROR_SUCCESS)
            return ShowError("MsiEnableLogW failed");
    }

    INITCOMMONCONTROLSEX CommonControls;
    CommonControls.dwSize = sizeof(CommonControls);
    CommonControls.dwICC = g_fCommonControls;
    static_assert(sizeof(CommonControls) == 8, "INITCOMMONCONTROLSEX");
    InitCommonControlsEx(&CommonControls);

    ListenToWindowsInstaller();
    return QARN_EXIT_SUCCESS;
}

/* What a call asks of the Windows Installer: a package installed (by its path), or a product
   removed (by its product code). */
enum class MsiCall { Install, Remove };

/* The Windows Installer's call for pszFirst (the package's path or the product code) with
   the parameters (empty when null: empty parameters go as an empty command line, never as
   none), after the preparation; the result into *puMsiResult, kept at QARN_MSI_NO_RESULT when
   the call is not made. */
static QarnExitCode callWindowsInstaller(MsiCall enmCall, const char *pszFirst, const char *pszPackage,
                                         const char *pszMsiParams, const char *pszLogFile, uint32_t *puMsiResult)
{
    uint32_t uIgnored;
    if (!puMsiResult)
        puMsiResult = &uIgnored;
    *puMsiResult = QARN_MSI_NO_RESULT;
    QarnExitCode rcExit = prepareWindowsInstaller(pszLogFile);
    if (rcExit != QARN_EXIT_SUCCESS)
        return rcExit;

    RTUTF16 *pwszFirst = toUtf16(pszFirst);
    if (!pwszFirst)
        return QARN_EXIT_FAILURE;
    RTUTF16 *pwszMsiParams = toUtf16(pszMsiParams ? pszMsiParams : "");
    if (!pwszMsiParams)
    {
        RTStrRelease(pwszFirst);
        return QARN_EXIT_FAILURE;
    }
    UINT const uResult = enmCall == MsiCall::Install
                       ? MsiInstallProductW((LPCWSTR)pwszFirst, (LPCWSTR)pwszMsiParams)
                       : MsiConfigureProductExW((LPCWSTR)pwszFirst, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT,
                                                (LPCWSTR)pwszMsiParams);
    RTStrRelease(pwszFirst);
    RTStrRelease(pwszMsiParams);
    *puMsiResult = uResult;
    /* A product gone already (removed by someone else meanwhile): what was asked for is done. */
    if (enmCall == MsiCall::Remove && uResult == QARN_MSI_UNKNOWN_PRODUCT)
        return QARN_EXIT_SUCCESS;
    return ExitCodeForMsiResult(uResult, resultToExitCode(uResult, pszPackage, enmCall == MsiCall::Install
                                                                                  ? g_szInstallation
                                                                                  : g_szUninstallation));
}

QarnExitCode InstallMsi(const char *pszPackage, const char *pszMsiParams, const char *pszLogFile, uint32_t *puMsiResult)
{
    return callWindowsInstaller(MsiCall::Install, pszPackage, pszPackage, pszMsiParams, pszLogFile, puMsiResult);
}

QarnExitCode RemoveMsiProduct(const char *pszProductCode, const char *pszPackage, const char *pszMsiParams,
                              const char *pszLogFile, uint32_t *puMsiResult)
{
    return callWindowsInstaller(MsiCall::Remove, pszProductCode, pszPackage, pszMsiParams, pszLogFile, puMsiResult);
}
