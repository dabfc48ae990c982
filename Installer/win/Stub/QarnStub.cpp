/* The installer's run, from the command line to the exit code: single-instance lock,
   extraction directory, optional verbose console, extraction and verification, custom
   files, certificate, the Windows Installer per package, clean-up. */
#include "QarnStubCertUtil.h"
#include "QarnStubCleanup.h"
#include "QarnStubCmdLine.h"
#include "QarnStubCustom.h"
#include "QarnStubExitCodes.h"
#include "QarnStubExtract.h"
#include "QarnStubMessages.h"
#include "QarnStubMsi.h"
#include "QarnStubResources.h"
#include "QarnStubRunLog.h"
#include "QarnStubVersion.h"

#include <rt/dir.h>
#include <rt/err.h>
#include <rt/getopt.h>
#include <rt/initterm.h>
#include <rt/message.h>
#include <rt/path.h>
#include <rt/stream.h>
#include <rt/string.h>

#include <windows.h>

/* The Windows Installer's result when the installation needs a reboot. */
static constexpr int QARN_EXIT_REBOOT_REQUIRED = 3010;

static const char g_szExtractTemplate[] = "XXXXXXXXXXXXXXXXXXXXXXXX";
static_assert(sizeof(g_szExtractTemplate) == 24 + 1, "24 random characters");
static const char g_szDefaultLogName[] = "QarnInstallLog.txt";

/* 6. Single instance: the named mutex is only created and tested, never waited on. Without
   a handle the run goes on unlocked. */
static int TakeInstanceLock(QarnStubSettings *pSettings)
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
    return 0;
}

static void ReleaseInstanceLock(QarnStubSettings *pSettings)
{
    if (pSettings->hInstanceLock)
    {
        CloseHandle((HANDLE)pSettings->hInstanceLock);
        pSettings->hInstanceLock = nullptr;
    }
}

/* 7. The extraction directory: a new private directory under the temporary directory, or for
   an extract-only run the temporary directory itself. A --path is used as given (the
   extraction creates it when missing). */
static int PrepareExtractionPath(QarnStubSettings *pSettings)
{
    InitCleanupList();
    pSettings->pDirRecord = nullptr;
    if (pSettings->szExtractPath[0])
        return 0;

    int rc = RTPathQueryTempDir(pSettings->szExtractPath, sizeof(pSettings->szExtractPath));
    if (RT_FAILURE(rc))
        return ShowError("Failed to find temporary directory: %Rrc", rc);
    if (pSettings->fExtractOnly)
        return 0;

    rc = RTPathAppendPart(pSettings->szExtractPath, sizeof(pSettings->szExtractPath), g_szExtractTemplate);
    if (RT_SUCCESS(rc))
        rc = RTDirCreateFromTemplate(pSettings->szExtractPath, 0700);
    if (RT_FAILURE(rc))
        return ShowError("Failed to create extraction path: %Rrc", rc);
    pSettings->pDirRecord = AddCleanupRecord(pSettings->szExtractPath, false /*fIsFile*/);
    return 0;
}

/* 9. Verbose runs get a console; both standard streams then write to it unbuffered. A
   process that a parent already gave a console (access denied) uses that one. */
static int OpenVerboseConsole(void)
{
    if (!g_cQarnVerbosity)
        return 0;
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
    return 0;
}

/* 10. A log file turns logging on; logging without a file logs into the extraction directory. */
static int ChooseLogFile(QarnStubSettings *pSettings)
{
    if (!pSettings->fLogging && pSettings->szMsiLogFile[0])
        pSettings->fLogging = true;
    if (!pSettings->fLogging || pSettings->szMsiLogFile[0])
        return 0;
    int rc = RTStrCopyBuf(pSettings->szMsiLogFile, sizeof(pSettings->szMsiLogFile), pSettings->szExtractPath);
    if (RT_SUCCESS(rc))
        rc = RTPathAppendPart(pSettings->szMsiLogFile, sizeof(pSettings->szMsiLogFile), g_szDefaultLogName);
    if (RT_FAILURE(rc))
    {
        pSettings->szMsiLogFile[0] = '\0';
        return ShowError("Error creating MSI log file name, rc=%Rrc", rc);
    }
    return 0;
}

/* 11. The settings echo of a verbose run. */
static void EchoSettings(const QarnStubSettings *pSettings)
{
    if (!g_cQarnVerbosity)
        return;
    RTPrintfOut("Extraction path          : %s\n", pSettings->szExtractPath);
    RTPrintfOut("Silent installation      : %RTbool\n", g_fQarnSilent);
    RTPrintfOut("Certificate installation : %RTbool\n", pSettings->fInstallCert);
    RTPrintfOut("Additional MSI parameters: %s\n", pSettings->szMsiParams[0] ? pSettings->szMsiParams : "<None>");
    RTPrintfOut("Logging to file          : %s\n", pSettings->szMsiLogFile[0] ? pSettings->szMsiLogFile : "<None>");
}

/* 12. Interactive installations are refused on 32-bit hosts. */
static int CheckHost(const QarnStubSettings *pSettings)
{
    if (pSettings->fExtractOnly || g_fQarnSilent || IsHost64Bit())
        return 0;
    return ShowError("32-bit Windows hosts are not supported by this Quarnell release.");
}

/* 13. The number of packages the program carries. */
static int ReadPackageCount(unsigned *pcPackages)
{
    const void *pvManifest = nullptr;
    int rc = FindResourceData("MANIFEST", &pvManifest, nullptr);
    if (RT_FAILURE(rc))
        return ShowError("Internal package error: Manifest not found (%Rrc)", rc);
    *pcPackages = ((const PackageManifest *)pvManifest)->cPackages;
    return 0;
}

/* 16. The embedded certificates into the local machine's trusted publishers; the first
   failure stops the step (and with it every installation of the run). */
static int AddCertificates(void)
{
    for (unsigned i = 0; i < g_cEmbeddedCertificates; i++)
        if (!AddCertificateToStore(0x20000 /*CERT_SYSTEM_STORE_LOCAL_MACHINE*/, "TrustedPublisher",
                                   g_aEmbeddedCertificates[i].pbCert, g_aEmbeddedCertificates[i].cbCert))
            return ShowError("Failed to add our certificate(s) to trusted publisher store.");
    return 0;
}

/* 17.3. One extracted package: a .msi goes to the Windows Installer, a .cab only lies beside it. */
static int InstallPackage(const QarnStubSettings *pSettings, unsigned iPackage, const PackageHeader *pHeader)
{
    CleanupRecord *pRec = FindCleanupRecordByPackage(iPackage);
    if (!pRec)
        return PrintErrorExit("Package #%u not found in cleanup records", iPackage);
    RTPathToBackslashes(pRec->szPath);
    const char *pszSuffix = RTPathFindSuffix(pRec->szPath);
    if (pszSuffix && RTStrICmpAscii(pszSuffix, ".msi") == 0)
        return InstallMsi(pRec->szPath, pSettings->szMsiParams,
                          pSettings->szMsiLogFile[0] ? pSettings->szMsiLogFile : nullptr);
    if (pszSuffix && RTStrICmpAscii(pszSuffix, ".cab") == 0)
        return 0;
    return ShowError("Internal error: Do not know how to handle file '%s' (%s).", pHeader->szFileName, pRec->szPath);
}

/* 17. Every package for this host, in order, while the results are success or reboot
   required; a later success never replaces an earlier 3010. */
static int InstallPackages(const QarnStubSettings *pSettings, unsigned cPackages, int rcExit)
{
    uint32_t const uHostArch = IsHost64Bit() ? (uint32_t)PackageArch::Host64 : (uint32_t)PackageArch::Host32;
    for (unsigned i = 0; i < cPackages && (rcExit == 0 || rcExit == QARN_EXIT_REBOOT_REQUIRED); i++)
    {
        const PackageHeader *pHeader = FindPackageHeader(i);
        if (!pHeader)
            return 1;
        if (pHeader->uArch != (uint32_t)PackageArch::Any && pHeader->uArch != uHostArch)
            continue;
        int rc = InstallPackage(pSettings, i, pHeader);
        if (rc != 0)
            rcExit = rc;
    }
    return rcExit;
}

/* 18. Leave the extraction directory and remove what the run put on disk; the directory
   itself only when the run made it and no installer log was written into it. */
static void CleanUpExtraction(const QarnStubSettings *pSettings)
{
    RTPathChangeCurrentDir("..");
    bool const fRemoveDir = !pSettings->fLogging && pSettings->pDirRecord && !pSettings->pDirRecord->fDontDelete;
    CleanUp(fRemoveDir ? pSettings->szExtractPath : nullptr);
}

/* A run that ends before anything was extracted removes the empty directory it made. */
static void DiscardUnusedDirectory(void)
{
    CleanUp(nullptr);
    DropCleanupRecords();
}

/* 13-19. Extraction, custom files, certificates, installation and clean-up. */
static int ExtractAndInstall(QarnStubSettings *pSettings)
{
    unsigned cPackages = 0;
    int rcExit = ReadPackageCount(&cPackages);
    if (rcExit != 0)
    {
        DiscardUnusedDirectory();
        return rcExit;
    }

    rcExit = ExtractPackages(cPackages, pSettings->szExtractPath, pSettings->fExtractOnly, &pSettings->pDirRecord);
    if (pSettings->fExtractOnly)
    {
        /* Whatever was extracted stays. */
        if (rcExit == 0)
            ShowInfo("Files were extracted to: %s", pSettings->szExtractPath);
        DropCleanupRecords();
        return rcExit;
    }

    if (rcExit == 0)
        rcExit = CopyCustomDir(pSettings->szExtractPath);
    if (rcExit == 0 && pSettings->fInstallCert && g_fQarnSilent)
        rcExit = AddCertificates();
    rcExit = InstallPackages(pSettings, cPackages, rcExit);

    CleanUpExtraction(pSettings);
    DropCleanupRecords();
    return rcExit;
}

/* 20. The end of every run past the lock. */
static int EndRun(QarnStubSettings *pSettings, int rcExit)
{
    if (g_cQarnVerbosity)
        FreeConsole();
    ReleaseInstanceLock(pSettings);
    if (rcExit == QARN_EXIT_REBOOT_REQUIRED && pSettings->fIgnoreReboot)
        rcExit = 0;
    return rcExit;
}

extern "C" int main(int cArgs, char **papszArgs, char **papszEnv)
{
    (void)papszEnv;
    static QarnStubSettings s_Settings; /* 12 KiB of text buffers: not on the stack */
    QarnStubSettings *pSettings = &s_Settings;

    /* 1. The runtime, with library loading restricted to the system directory. */
    int rc = RTR3Init(cArgs, &papszArgs, RTR3INIT_FLAG_DLL_SYSTEM32_ONLY);
    if (RT_FAILURE(rc))
        return RTMsgOutInitFailure(rc);

    /* 2-5. The options; help, version and command-line errors end the run here. Parse errors
       of a silent run go to standard error as error lines. */
    RTGetOptSetErrorOutput(RTMsgOutErrorV);
    BeginRunLog(&g_QarnVersion);
    int rcExit = ParseCommandLine(cArgs, papszArgs, pSettings, &g_QarnVersion);
    OpenRunLog(pSettings->szRunLogFile);
    if (rcExit != QARN_CMDLINE_CONTINUE)
        return EndRunLog(rcExit);

    /* 6. One installer at a time. */
    rcExit = TakeInstanceLock(pSettings);
    if (rcExit != 0)
        return EndRunLog(rcExit);

    /* 7-8. Where the packages go. */
    rcExit = PrepareExtractionPath(pSettings);
    if (rcExit != 0)
    {
        ReleaseInstanceLock(pSettings);
        return EndRunLog(rcExit);
    }
    RTPathToBackslashes(pSettings->szExtractPath);

    /* 9-11. Console, log file, settings echo. */
    rcExit = OpenVerboseConsole();
    if (rcExit == 0)
        rcExit = ChooseLogFile(pSettings);
    if (rcExit != 0)
    {
        DiscardUnusedDirectory();
        ReleaseInstanceLock(pSettings);
        return EndRunLog(rcExit);
    }
    EchoSettings(pSettings);

    /* 12-19. Host check, then extraction, installation and clean-up. */
    rcExit = CheckHost(pSettings);
    if (rcExit == 0)
        rcExit = ExtractAndInstall(pSettings);
    else
        DiscardUnusedDirectory();

    /* 20. Console, lock and the reboot result. */
    return EndRunLog(EndRun(pSettings, rcExit));
}
