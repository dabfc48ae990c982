/* The package chain: which carried package goes to the Windows Installer and in which order,
   the removal of a chain (--uninstall), the undoing of a failed one (--rollback), and the run
   log's line for each package. */
#include "QarnStubChain.h"
#include "QarnStubCleanup.h"
#include "QarnStubFileAt.h"
#include "QarnStubMessages.h"
#include "QarnStubMsi.h"
#include "QarnStubMsiProduct.h"
#include "QarnStubPackageLine.h"
#include "QarnStubResources.h"
#include "QarnStubRunLog.h"

#include <rt/err.h>
#include <rt/path.h>
#include <rt/stream.h>
#include <rt/string.h>

namespace {

/* Whether a package this run installed may be removed again when a later one fails. */
enum class RollbackChoice : uint8_t
{
    Fresh,         /* its product was unknown to the machine before: this run made it */
    WasPresent,    /* upgraded (also from another version it replaced), repaired or
                      reinstalled: never removed */
    Unreadable     /* the product code could not be read: never removed on a guess */
};

/* What the chain has installed so far, in order: at most one entry per package (a manifest
   counts at most 255). */
struct ChainState
{
    const QarnStubSettings *pSettings;
    unsigned cInstalled;
    struct
    {
        const PackageHeader *pHeader;   /* valid for the whole run, as the resources are */
        uint8_t iPackage;
        RollbackChoice enmChoice;
    } aInstalled[256];
};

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
    if (RunIsVerbose())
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

/* A package's result that is no failure: with --msi-exit-codes also a restart the Windows
   Installer started (which ends the chain all the same). */
bool isDone(QarnExitCode rcExit)
{
    return isSuccess(rcExit) || rcExit == (QarnExitCode)QARN_MSI_REBOOT_INITIATED;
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

/* The record of package iPackage's extracted file, its path in the form the Windows Installer
   is given; null after the message. */
const CleanupRecord *extractedPackage(unsigned iPackage)
{
    CleanupRecord *pRec = FindCleanupRecordByPackage(iPackage);
    if (!pRec)
    {
        PrintErrorExit("Package #%u not found in cleanup records", iPackage);
        return nullptr;
    }
    RTPathToBackslashes(pRec->szPath);
    return pRec;
}

/* The Windows Installer opens the package by its path, and the product code is read through
   it: that must still be the file the run verified and holds, in the directory it holds.
   False after the message. */
bool isStillHeld(const CleanupRecord *pRec, bool fRemoval)
{
    int rc = CheckPathLeadsTo(pRec->szPath, pRec->hNtHeldDir, pRec->u.hFile);
    if (RT_SUCCESS(rc))
        return true;
    ShowError("The path '%s' no longer leads to the package the installer extracted and verified "
              "(%Rrc). The installer does not %s it.", pRec->szPath, rc, fRemoval ? "remove" : "install");
    return false;
}

QarnExitCode installMsiPackage(ChainState *pChain, unsigned iPackage, const PackageHeader *pHeader, const char *pszPath)
{
    const QarnStubSettings *pSettings = pChain->pSettings;
    /* Whether the product was there is asked before the Windows Installer changes it. */
    RollbackChoice enmChoice = RollbackChoice::Unreadable;
    bool fKnown;
    if (pSettings->fRollback && RT_SUCCESS(IsPackageProductKnown(pszPath, &fKnown)))
        enmChoice = fKnown ? RollbackChoice::WasPresent : RollbackChoice::Fresh;

    uint32_t uMsiResult = QARN_MSI_NO_RESULT;
    QarnExitCode rcExit = InstallMsi(pszPath, pSettings->szMsiParams, msiLogFile(pSettings), &uMsiResult);
    bool const fDone = isDone(rcExit);
    reportPackage(pHeader, fDone ? PackageDecision::Installed : PackageDecision::Failed, uMsiResult);
    if (fDone && pChain->cInstalled < RT_ELEMENTS(pChain->aInstalled))
    {
        pChain->aInstalled[pChain->cInstalled].pHeader = pHeader;
        pChain->aInstalled[pChain->cInstalled].iPackage = (uint8_t)iPackage;
        pChain->aInstalled[pChain->cInstalled].enmChoice = enmChoice;
        pChain->cInstalled++;
    }
    return rcExit;
}

/* Removes the package's product when it is installed; one that is not there is done.
   enmDone is the decision a removal is logged with (removed, or rolled back, which is also
   reported: only a product that was removed). */
QarnExitCode removeMsiPackage(const QarnStubSettings *pSettings, const PackageHeader *pHeader, const char *pszPath,
                              PackageDecision enmDone)
{
    char szCode[QARN_PRODUCT_CODE_SIZE];
    int rc = ReadPackageProductCode(pszPath, szCode);
    if (RT_FAILURE(rc))
    {
        QarnExitCode rcExit = ShowError("Cannot read the product code of '%s': %Rrc", pHeader->szFileName, rc);
        reportPackage(pHeader, PackageDecision::Failed, QARN_MSI_NO_RESULT);
        return rcExit;
    }
    if (!IsProductInstalled(szCode))
    {
        reportPackage(pHeader, PackageDecision::NotInstalled, QARN_MSI_NO_RESULT);
        return QARN_EXIT_SUCCESS;
    }
    uint32_t uMsiResult = QARN_MSI_NO_RESULT;
    QarnExitCode rcExit = RemoveMsiProduct(szCode, pszPath, pSettings->szMsiParams, msiLogFile(pSettings), &uMsiResult);
    PackageDecision enmDecision = !isDone(rcExit) ? PackageDecision::Failed
                                : uMsiResult == QARN_MSI_UNKNOWN_PRODUCT ? PackageDecision::NotInstalled : enmDone;
    reportPackage(pHeader, enmDecision, uMsiResult);
    if (enmDecision == PackageDecision::RolledBack)
        ShowInfo("Rolled back %s: this run had installed it", pHeader->szFileName);
    return rcExit;
}

/* One extracted package: a .msi goes to the Windows Installer (installed, or removed with
   --uninstall), a .cab only lies beside it. */
RT_SIZE_HINT_NOINLINE(handlePackage)
QarnExitCode handlePackage(ChainState *pChain, unsigned iPackage, const PackageHeader *pHeader)
{
    const CleanupRecord *pRec = extractedPackage(iPackage);
    if (!pRec)
        return QARN_EXIT_FAILURE;
    bool const fUninstall = pChain->pSettings->fUninstall;
    switch (kindOf(pRec->szPath))
    {
        case PackageKind::Msi:
            if (!isStillHeld(pRec, fUninstall))
            {
                reportPackage(pHeader, PackageDecision::Failed, QARN_MSI_NO_RESULT);
                return QARN_EXIT_FAILURE;
            }
            if (fUninstall)
                return removeMsiPackage(pChain->pSettings, pHeader, pRec->szPath, PackageDecision::Removed);
            return installMsiPackage(pChain, iPackage, pHeader, pRec->szPath);
        case PackageKind::Cabinet:
            reportPackage(pHeader, PackageDecision::ExtractedOnly, QARN_MSI_NO_RESULT);
            return QARN_EXIT_SUCCESS;
        case PackageKind::Unknown:
            break;
    }
    QarnExitCode rcExit = ShowError("Internal error: Do not know how to handle file '%s' (%s).", pHeader->szFileName,
                                    pRec->szPath);
    reportPackage(pHeader, PackageDecision::UnknownKind, QARN_MSI_NO_RESULT);
    return rcExit;
}

/* After a failed package: what this run installed before it goes again, last first, unless
   its product was there before the run. The run's exit code stays the failure's. */
void rollBack(const ChainState *pChain)
{
    for (unsigned i = pChain->cInstalled; i-- > 0;)
    {
        unsigned const iPackage = pChain->aInstalled[i].iPackage;
        const PackageHeader *pHeader = pChain->aInstalled[i].pHeader;
        if (pChain->aInstalled[i].enmChoice != RollbackChoice::Fresh)
        {
            reportPackage(pHeader, pChain->aInstalled[i].enmChoice == RollbackChoice::WasPresent
                                   ? PackageDecision::KeptFromBefore : PackageDecision::KeptUnreadable,
                          QARN_MSI_NO_RESULT);
            continue;
        }
        const CleanupRecord *pRec = extractedPackage(iPackage);
        if (pRec && isStillHeld(pRec, true))
            removeMsiPackage(pChain->pSettings, pHeader, pRec->szPath, PackageDecision::RolledBack);
    }
}

/* The header of a package in chain order, or null when it is for another host (its line
   says so). False when the header cannot be found (reported). */
bool findSuitingHeader(unsigned iPackage, const PackageHeader **ppHeader)
{
    const PackageHeader *pHeader = FindPackageHeader(iPackage);
    *ppHeader = nullptr;
    if (!pHeader)
        return false;
    if (PackageSuitsHost(pHeader))
        *ppHeader = pHeader;
    else
        reportPackage(pHeader, PackageDecision::SkippedForHost, QARN_MSI_NO_RESULT);
    return true;
}

} /* namespace */

QarnExitCode RunPackageChain(const QarnStubSettings *pSettings, unsigned cPackages, QarnExitCode rcExit)
{
    ChainState Chain;
    Chain.pSettings = pSettings;
    Chain.cInstalled = 0;
    /* An installation goes first to last, a removal last to first: what a later package
       builds on is still there while the later one is removed. */
    bool const fReverse = pSettings->fUninstall;
    for (unsigned n = 0; n < cPackages && isSuccess(rcExit); n++)
    {
        unsigned const i = fReverse ? cPackages - 1 - n : n;
        const PackageHeader *pHeader;
        if (!findSuitingHeader(i, &pHeader))
            return QARN_EXIT_FAILURE;
        if (!pHeader)
            continue;
        QarnExitCode rcPackage = handlePackage(&Chain, i, pHeader);
        if (rcPackage != QARN_EXIT_SUCCESS)
            rcExit = rcPackage;
        if (!isDone(rcPackage) && pSettings->fRollback && !pSettings->fUninstall)
            rollBack(&Chain);
    }
    return rcExit;
}
