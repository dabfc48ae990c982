/* The package chain: which carried package goes to the Windows Installer, and the run log's
   line for each. */
#include "QarnStubChain.h"
#include "QarnStubCleanup.h"
#include "QarnStubFileAt.h"
#include "QarnStubMessages.h"
#include "QarnStubMsi.h"
#include "QarnStubPackageLine.h"
#include "QarnStubResources.h"
#include "QarnStubRunLog.h"

#include <rt/err.h>
#include <rt/path.h>
#include <rt/stream.h>
#include <rt/string.h>

namespace {

/* The package's line: on standard output in a verbose run (the run log copies it), else in
   the run log alone. */
void reportPackage(const PackageHeader *pHeader, PackageDecision enmDecision, uint32_t uMsiResult)
{
    char *pszMsiText = uMsiResult != QARN_MSI_NO_RESULT ? MsiResultText(uMsiResult) : nullptr;
    PackageLine const Line = { pHeader->szFileName, pHeader->uArch, IsHost64Bit(), enmDecision, uMsiResult, pszMsiText };
    char *pszLine = FormatPackageLine(&Line);
    RTStrRelease(pszMsiText);
    if (!pszLine)
        return;
    if (g_cQarnVerbosity)
        RTPrintfOut("%s\n", pszLine);
    else
        LogRunLine(pszLine);
    RTStrRelease(pszLine);
}

/* A result the chain goes on after: success, or success that needs a reboot. */
bool isSuccess(QarnExitCode rcExit)
{
    return rcExit == QARN_EXIT_SUCCESS || rcExit == QARN_EXIT_REBOOT_REQUIRED;
}

const char *msiLogFile(const QarnStubSettings *pSettings)
{
    return pSettings->szMsiLogFile[0] ? pSettings->szMsiLogFile : nullptr;
}

enum class PackageKind { Msi, Cabinet, Unknown };

PackageKind kindOf(const char *pszPath)
{
    /* No suffix (null) matches neither: RTStrICmpAscii orders null before any text. */
    const char *pszSuffix = RTPathFindSuffix(pszPath);
    if (RTStrICmpAscii(pszSuffix, ".msi") == 0)
        return PackageKind::Msi;
    if (RTStrICmpAscii(pszSuffix, ".cab") == 0)
        return PackageKind::Cabinet;
    return PackageKind::Unknown;
}

/* The Windows Installer opens the package by its path: that must still be the file the run
   verified and holds, in the directory it holds. A status; a failure is reported. */
int checkHeldPackage(const CleanupRecord *pRec)
{
    int rc = CheckPathLeadsTo(pRec->szPath, pRec->hNtHeldDir, pRec->u.hFile);
    if (RT_FAILURE(rc))
        ShowError("The path '%s' no longer leads to the package the installer extracted and verified "
                  "(%Rrc). The installer does not install it.", pRec->szPath, rc);
    return rc;
}

/* One extracted package: a .msi goes to the Windows Installer, a .cab only lies beside it. */
RT_SIZE_HINT_NOINLINE(installPackage)
QarnExitCode installPackage(const QarnStubSettings *pSettings, unsigned iPackage, const PackageHeader *pHeader)
{
    CleanupRecord *pRec = FindCleanupRecordByPackage(iPackage);
    if (!pRec)
        return PrintErrorExit("Package #%u not found in cleanup records", iPackage);
    RTPathToBackslashes(pRec->szPath);
    switch (kindOf(pRec->szPath))
    {
        case PackageKind::Msi:
        {
            int rc = checkHeldPackage(pRec);
            if (RT_FAILURE(rc))
            {
                reportPackage(pHeader, PackageDecision::Failed, QARN_MSI_NO_RESULT);
                return QARN_EXIT_FAILURE;
            }
            uint32_t uMsiResult = QARN_MSI_NO_RESULT;
            QarnExitCode rcExit = InstallMsi(pRec->szPath, pSettings->szMsiParams, msiLogFile(pSettings), &uMsiResult);
            reportPackage(pHeader, isSuccess(rcExit) || rcExit == (int)QARN_MSI_REBOOT_INITIATED
                                   ? PackageDecision::Installed : PackageDecision::Failed, uMsiResult);
            return rcExit;
        }
        case PackageKind::Cabinet:
            reportPackage(pHeader, PackageDecision::ExtractedOnly, QARN_MSI_NO_RESULT);
            return QARN_EXIT_SUCCESS;
        case PackageKind::Unknown:
            break;
    }
    QarnExitCode rcExit = ShowError("Internal error: Do not know how to handle file '%s' (%s).", pHeader->szFileName, pRec->szPath);
    reportPackage(pHeader, PackageDecision::UnknownKind, QARN_MSI_NO_RESULT);
    return rcExit;
}

} /* namespace */

QarnExitCode RunPackageChain(const QarnStubSettings *pSettings, unsigned cPackages, QarnExitCode rcExit)
{
    for (unsigned i = 0; i < cPackages && isSuccess(rcExit); i++)
    {
        const PackageHeader *pHeader = FindPackageHeader(i);
        if (!pHeader)
            return QARN_EXIT_FAILURE;
        if (!PackageSuitsHost(pHeader))
        {
            reportPackage(pHeader, PackageDecision::SkippedForHost, QARN_MSI_NO_RESULT);
            continue;
        }
        QarnExitCode rcPackage = installPackage(pSettings, i, pHeader);
        if (rcPackage != QARN_EXIT_SUCCESS)
            rcExit = rcPackage;
    }
    return rcExit;
}
