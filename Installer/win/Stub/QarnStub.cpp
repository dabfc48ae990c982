/* The installer's run, from the command line to the exit code: single-instance lock,
   extraction directory, optional verbose console, extraction and verification, custom
   files, certificate, the Windows Installer per package, clean-up. */
#include "QarnStubCertUtil.h"
#include "QarnStubChain.h"
#include "QarnStubCleanup.h"
#include "QarnStubCmdLine.h"
#include "QarnStubCustom.h"
#include "QarnStubExtract.h"
#include "QarnStubExtractDir.h"
#include "QarnStubFileAt.h"
#include "QarnStubMessages.h"
#include "QarnStubMsi.h"
#include "QarnStubResources.h"
#include "QarnStubRunLog.h"
#include "QarnStubVersion.h"

#include <rt/dir.h>
#include <rt/err.h>
#include <rt/file.h>
#include <rt/getopt.h>
#include <rt/initterm.h>
#include <rt/message.h>
#include <rt/path.h>
#include <rt/stream.h>
#include <rt/string.h>

#include <windows.h>

static const char g_szDefaultLogName[] = "QarnInstallLog.txt";
/* Logging without a log file of the user's: the installer log goes into the extraction directory. */
static bool g_fLogInExtractionDir = false;

/* Single instance: the named mutex is only created and tested, never waited on. Without
   a handle the run goes on unlocked. */
static QarnExitCode TakeInstanceLock(QarnStubSettings *pSettings)
{
    SetLastError(0);
    HANDLE hMutex = CreateMutexW(nullptr, FALSE, L"QarnStubInstaller");
    if (hMutex && GetLastError() == ERROR_ALREADY_EXISTS)
    {
        CloseHandle(hMutex);
        ShowError("Another installer is already running");
        return ExitCodeForBusyInstaller();
    }
    pSettings->hInstanceLock = hMutex;
    return QARN_EXIT_SUCCESS;
}

static void ReleaseInstanceLock(QarnStubSettings *pSettings)
{
    if (pSettings->hInstanceLock)
        CloseHandle((HANDLE)pSettings->hInstanceLock);
    pSettings->hInstanceLock = nullptr;
}

/* Verbose runs get a console; both standard streams then write to it unbuffered. A
   process that a parent already gave a console (access denied) uses that one. */
static QarnExitCode OpenVerboseConsole(const QarnStubSettings *pSettings)
{
    if (!pSettings->cVerbosity)
        return QARN_EXIT_SUCCESS;
    if (!AllocConsole())
    {
        DWORD const dwErr = GetLastError();
        if (dwErr != ERROR_ACCESS_DENIED)
            return ShowError("Unable to allocate console: LastError=%u\n", dwErr);
    }
    PRTSTREAM pConsole = nullptr;
    if (RT_SUCCESS(RTStreamOpen("CONOUT$", "a", &pConsole)))
    {
        RTStreamSetBuffering(pConsole, RTSTREAM_BUF_NONE);
        g_pStreamStdOut = pConsole;
        g_pStreamStdErr = pConsole;
    }
    return QARN_EXIT_SUCCESS;
}

/* A log file turns logging on; logging without a file logs into the extraction directory. */
static QarnExitCode ChooseLogFile(QarnStubSettings *pSettings)
{
    if (pSettings->szMsiLogFile[0])
    {
        pSettings->fLogging = true;
        return QARN_EXIT_SUCCESS;
    }
    if (!pSettings->fLogging)
        return QARN_EXIT_SUCCESS;
    /* The extraction path copied, then the name appended; a failure ends the run before the
       name is used. */
    int rc = RTPathJoinToBuffer(pSettings->szMsiLogFile, sizeof(pSettings->szMsiLogFile), pSettings->szExtractPath,
                                g_szDefaultLogName);
    if (RT_FAILURE(rc))
        return ShowError("Error creating MSI log file name, rc=%Rrc", rc);
    g_fLogInExtractionDir = true;
    return QARN_EXIT_SUCCESS;
}

/* The installer log in the extraction directory is made by the run, private as the directory
   is (Wine applies no inherited entries), and the Windows Installer appends to it. One that is
   there already (an existing --path) stays as it is, and is written anew. */
static void CreateLogInExtractionDir(void)
{
    RTFILE hFile = NIL_RTFILE;
    if (   g_fLogInExtractionDir
        && RT_SUCCESS(CreateFileAt(GetExtractionDir().hDir, g_szDefaultLogName, false /*fRenamable*/, &hFile)))
    {
        RTFileClose(hFile);
        AppendToMsiLog();
    }
}

/* The settings echo of a verbose run, one print a line: each is an event of its own in the
   run log. */
static void EchoSettings(const QarnStubSettings *pSettings)
{
    if (!pSettings->cVerbosity)
        return;
    static const char s_szNone[] = "<None>";
    RTPrintfOut("Extraction path          : %s\n", pSettings->szExtractPath);
    RTPrintfOut("Silent installation      : %RTbool\n", pSettings->fSilent);
    RTPrintfOut("Certificate installation : %RTbool\n", pSettings->fInstallCert);
    RTPrintfOut("Additional MSI parameters: %s\n", pSettings->szMsiParams[0] ? pSettings->szMsiParams : s_szNone);
    RTPrintfOut("Logging to file          : %s\n", pSettings->szMsiLogFile[0] ? pSettings->szMsiLogFile : s_szNone);
}

/* Interactive installations are refused on 32-bit hosts. */
static QarnExitCode CheckHost(const QarnStubSettings *pSettings)
{
    if (pSettings->fExtractOnly || pSettings->fSilent || IsHost64Bit())
        return QARN_EXIT_SUCCESS;
    return ShowError("32-bit Windows hosts are not supported by this Quarnell release.");
}

/* The number of packages the program carries. */
static QarnExitCode ReadPackageCount(unsigned *pcPackages)
{
    const void *pvManifest = nullptr;
    uint32_t cbManifest = 0;
    int rc = FindResourceData("MANIFEST", &pvManifest, &cbManifest);
    if (RT_FAILURE(rc))
        return ShowError("Internal package error: Manifest not found (%Rrc)", rc);
    /* Read in place, a short one would be read past its end. */
    if (cbManifest < sizeof(PackageManifest))
        return ShowError("Internal package error: The manifest 'MANIFEST' holds %u bytes, too few for its package "
                         "count (a manifest has %u).", cbManifest, (unsigned)sizeof(PackageManifest));
    *pcPackages = ((const PackageManifest *)pvManifest)->cPackages;
    /* The publisher's choice, which the run follows; an administrator reading the log should
       not have to guess why nothing happened. */
    if (!*pcPackages)
        LogNote("The installer carries no package: its manifest counts 0.");
    return QARN_EXIT_SUCCESS;
}

/* The certificate the program carries into the local machine's trusted publishers, read in
   place like the packages. A program without one (the plain stub) has nothing to add; a
   failure stops every installation of the run. */
static QarnExitCode AddCertificates(void)
{
    const void *pvCert = nullptr;
    uint32_t cbCert = 0;
    int rc = FindResourceData(QARN_CERT_RESOURCE, &pvCert, &cbCert);
    if (IsResourceMissing(rc))
        return QARN_EXIT_SUCCESS;
    if (   RT_FAILURE(rc)
        || !AddCertificateToStore(0x20000 /*CERT_SYSTEM_STORE_LOCAL_MACHINE*/, "TrustedPublisher", pvCert, cbCert))
        return ShowError("Failed to add our certificate(s) to trusted publisher store.");
    return QARN_EXIT_SUCCESS;
}

/* The host check, then extraction, custom files, certificates, installation and clean-up. */
static QarnExitCode ExtractAndInstall(QarnStubSettings *pSettings)
{
    unsigned cPackages = 0;
    QarnExitCode rcExit = CheckHost(pSettings);
    if (rcExit == QARN_EXIT_SUCCESS)
        rcExit = ReadPackageCount(&cPackages);
    if (rcExit != QARN_EXIT_SUCCESS)
    {
        DiscardExtractionDir(pSettings);
        return rcExit;
    }

    rcExit = EnterExtractionDir(pSettings);
    if (rcExit == QARN_EXIT_SUCCESS)
        rcExit = ExtractPackages(cPackages, pSettings->fExtractOnly);
    if (pSettings->fExtractOnly)
    {
        /* Whatever was extracted stays. */
        if (rcExit == QARN_EXIT_SUCCESS)
            ShowInfo("Files were extracted to: %s", pSettings->szExtractPath);
        KeepExtractionDir();
        return rcExit;
    }

    if (rcExit == QARN_EXIT_SUCCESS)
        rcExit = CopyCustomDir();
    /* A removal trusts nothing new: the certificate is for what gets installed. */
    if (rcExit == QARN_EXIT_SUCCESS && pSettings->fInstallCert && pSettings->fSilent && !pSettings->fUninstall)
        rcExit = AddCertificates();
    if (rcExit == QARN_EXIT_SUCCESS)
        CreateLogInExtractionDir();
    rcExit = RunPackageChain(pSettings, cPackages, rcExit);

    LeaveAndRemoveExtractionDir(pSettings);
    return rcExit;
}

/* Console, log file and settings echo. */
static QarnExitCode PrepareRunOutput(QarnStubSettings *pSettings)
{
    QarnExitCode rcExit = OpenVerboseConsole(pSettings);
    if (rcExit == QARN_EXIT_SUCCESS)
        rcExit = ChooseLogFile(pSettings);
    if (rcExit == QARN_EXIT_SUCCESS)
        EchoSettings(pSettings);
    return rcExit;
}

/* The run under the single-instance lock. Failures up to the run's output end it at once;
   from the host check on, every run goes through the clean-up and frees its console. */
static QarnExitCode RunLocked(QarnStubSettings *pSettings)
{
    QarnExitCode rcExit = TakeInstanceLock(pSettings);
    if (rcExit != QARN_EXIT_SUCCESS)
        return rcExit;
    rcExit = ChooseExtractionDir(pSettings);
    if (rcExit == QARN_EXIT_SUCCESS)
    {
        rcExit = PrepareRunOutput(pSettings);
        if (rcExit == QARN_EXIT_SUCCESS)
        {
            rcExit = ExtractAndInstall(pSettings);
            if (pSettings->cVerbosity)
                FreeConsole();
        }
        else
            DiscardExtractionDir(pSettings);
    }
    ReleaseInstanceLock(pSettings);
    if (rcExit == QARN_EXIT_REBOOT_REQUIRED && pSettings->fIgnoreReboot)
        rcExit = QARN_EXIT_SUCCESS;
    return rcExit;
}

extern "C" int main(int cArgs, char **papszArgs, char **papszEnv)
{
    (void)papszEnv;
    /* The run's settings live as long as the run, in main's frame like any other state of
       one call; every step is handed them. */
    QarnStubSettings Settings;

    /* Library loading of the whole process is restricted to the system directory. */
    int rc = RTR3Init(cArgs, &papszArgs, RTR3INIT_FLAG_DLL_SYSTEM32_ONLY);
    if (RT_FAILURE(rc))
        return RTMsgOutInitFailure(rc);

    /* Help, version and command-line errors end the run here. Parse errors of a silent run
       go to standard error as error lines. The run log (--log-file) keeps what is printed from
       here on and is written once the options have named its file. */
    RTGetOptSetErrorOutput(PrintParseError);
    QarnVersionInfo Version;
    ReadOwnVersion(&Version);
    BeginRunLog(&Version);
    QarnExitCode rcExit = ParseCommandLine(cArgs, papszArgs, &Settings, &Version);
    OpenRunLog(Settings.szRunLogFile);
    if (rcExit == QARN_CMDLINE_CONTINUE)
        rcExit = RunLocked(&Settings);
    rcExit = EndRunLog(rcExit);
    /* The messages stop following settings that end with this frame. */
    FollowRunSettings(nullptr);
    return rcExit;
}
