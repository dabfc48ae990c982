/* Writing the packages into the extraction directory, each under the name its run gives it;
   every file written is then proven byte for byte (VerifyExtractedFile), and its last handle
   denies writing to everyone else until clean-up, so the verified file cannot change under
   the Windows Installer. */
#include "QarnStubExtract.h"
#include "QarnStubExtractDir.h"
#include "QarnStubFileAt.h"
#include "QarnStubMessages.h"
#include "QarnStubResources.h"
#include "QarnStubVerify.h"

#include <rt/dir.h>
#include <rt/err.h>
#include <rt/fs.h>
#include <rt/path.h>
#include <rt/rand.h>
#include <rt/string.h>

int ExtractFile(const char *pszResourceName, const char *pszTarget, HeldDir *hDir, RTFILE hFile, unsigned iPackage)
{
    CleanupRecord *pRec = AddCleanupRecord(pszTarget, true /*fIsFile*/);
    if (!pRec)
    {
        /* Without a record nothing would ever remove the file: take it away now. */
        RTFileClose(hFile);
        RemoveAt(hDir, RTPathFindFilename(pszTarget), false /*fDirectory*/, 0);
        return RTERR_NO_MEMORY;
    }
    pRec->iPackage = iPackage;
    pRec->u.hFile = hFile;
    pRec->hNtHeldDir = hDir;

    const void *pvData = NULL;
    uint32_t cbData = 0;
    int rc = FindResourceData(pszResourceName, &pvData, &cbData);
    if (RT_FAILURE(rc))
        return PrintErrorRc(rc, "#%u: Failed to locate resource '%s': %Rrc", iPackage, pszResourceName, rc);

    rc = RTFileWrite(hFile, pvData, cbData, NULL);
    if (RT_FAILURE(rc))
        return PrintErrorRc(rc, "#%u: RTFileWrite('%s',, %#x,) failed: %Rrc", iPackage, pszTarget, cbData, rc);

    return VerifyExtractedFile(pRec, hDir, (const uint8_t *)pvData, cbData);
}

/* Names for a unique file are drawn at most this often before the run gives up. */
#define QARN_UNIQUE_NAME_ATTEMPTS 10000U

/* Creates a package under a unique name: the run of random characters at the start of the
   target's file name is drawn anew while the name is taken. The file is made in the held
   directory like every other, so it is the one of that name there. */
static int createUnique(HeldDir *hDir, char *pszTarget, bool fRenamable, RTFILE *phFile)
{
    char *pszName = RTPathFindFilename(pszTarget);
    unsigned cAttempts = QARN_UNIQUE_NAME_ATTEMPTS;
    int rc;
    do
    {
        /* Without the random source there is no name to try: never a weaker one. */
        rc = RTRandNameFill(pszName, sizeof(g_szQarnRandomNameTemplate) - 1);
        if (RT_SUCCESS(rc))
            rc = CreateFileAt(hDir, pszName, fRenamable, phFile);
    } while (rc == RTERR_ALREADY_EXISTS && --cAttempts);
    return rc;
}

/* Creates pszName in hDir in place of whatever holds that name: a new file under a unique name
   in pszPath, the held directory, renamed over the old entry. A file there is replaced, not
   written into: another name of the same file (a hard link), or what a symbolic link there
   points to, keeps its content. */
static int createReplacing(HeldDir *hDir, const char *pszPath, const char *pszName, RTFILE *phFile)
{
    char szFresh[RTPATH_MAX];
    int rc = RTPathJoinToBuffer(szFresh, sizeof(szFresh), pszPath, g_szQarnRandomNameTemplate);
    if (RT_SUCCESS(rc))
        rc = createUnique(hDir, szFresh, true /*fRenamable*/, phFile);
    if (RT_FAILURE(rc))
        return rc;
    rc = RenameOverAt(hDir, RTPathFindFilename(szFresh), *phFile, pszName);
    if (RT_FAILURE(rc))
    {
        /* The fresh file goes again, as long as it is the one this run made. */
        FileIdentity Fresh;
        bool const fKnown = RT_SUCCESS(QueryFileIdentity(*phFile, &Fresh));
        RTFileClose(*phFile);
        *phFile = NIL_RTFILE;
        if (fKnown)
            RemoveAt(hDir, RTPathFindFilename(szFresh), false /*fDirectory*/, Fresh.idFile);
    }
    return rc;
}

/* The summary of a package that could not be extracted; the details went to standard error. */
static QarnExitCode showExtractionFailure(unsigned iPackage, const PackageHeader *pHdr, int rc)
{
    return ShowError("Error extracting package #%u (%s): %Rrc", iPackage, pHdr->szFileName, rc);
}

/* Names and creates the file of one package in the extraction directory Dir: under its own
   name (extract-only runs and packages for every host), else under a unique one. */
static QarnExitCode createPackageFile(const PackageHeader *pHdr, unsigned iPackage, const ExtractionDir &Dir,
                                      bool fExtractOnly, char *pszTarget, RTFILE *phFile)
{
    const char *pszPath = Dir.pszFinalPath;
    HeldDir *hDir = Dir.hDir;
    bool const fOwnName = fExtractOnly || pHdr->uArch == (uint32_t)PackageArch::Any;
    const char *pszSuffix = RTPathFindSuffix(pHdr->szFileName);
    int rc = RTPathJoinToBuffer(pszTarget, RTPATH_MAX, pszPath, fOwnName ? pHdr->szFileName : g_szQarnRandomNameTemplate);
    if (RT_SUCCESS(rc) && !fOwnName && pszSuffix)
        rc = RTStrAppendBuf(pszTarget, RTPATH_MAX, pszSuffix);
    if (RT_FAILURE(rc))
        return ShowError("Internal error: Build extraction file name failed: %Rrc", rc);

    if (!fOwnName)
    {
        rc = createUnique(hDir, pszTarget, false /*fRenamable*/, phFile);
        if (RT_FAILURE(rc))
            return ShowError("Failed to create unique filename for '%s' in '%s': %Rrc", pHdr->szFileName, pszPath, rc);
        return QARN_EXIT_SUCCESS;
    }

    /* An installing run never replaces a file it did not create: the package's own name is
       made as a new file, and whatever holds the name already (a link too) stays. An
       extract-only run replaces what holds the name, as a directory entry. */
    rc = fExtractOnly ? createReplacing(hDir, pszPath, pHdr->szFileName, phFile)
                      : CreateFileAt(hDir, pHdr->szFileName, false /*fRenamable*/, phFile);
    if (rc == RTERR_ALREADY_EXISTS && !fExtractOnly)
        return ShowError("The extraction directory already holds '%s'. The installer does not replace "
                         "a file it did not create; nothing was written to it.", pszTarget);
    if (RT_FAILURE(rc))
    {
        PrintError("#%u: Failed to create/replace '%s' for writing: %Rrc", iPackage, pszTarget, rc);
        return showExtractionFailure(iPackage, pHdr, rc);
    }
    return QARN_EXIT_SUCCESS;
}

QarnExitCode ExtractPackages(unsigned cPackages, bool fExtractOnly)
{
    ExtractionDir const Dir = GetExtractionDir();
    for (unsigned i = 0; i < cPackages; i++)
    {
        const PackageHeader *pHdr = FindPackageHeader(i);
        if (!pHdr)
            return QARN_EXIT_FAILURE;
        if (!fExtractOnly && !PackageSuitsHost(pHdr))
            continue;

        char szTarget[RTPATH_MAX];
        RTFILE hFile = NIL_RTFILE;
        QarnExitCode rcExit = createPackageFile(pHdr, i, Dir, fExtractOnly, szTarget, &hFile);
        if (rcExit != QARN_EXIT_SUCCESS)
            return rcExit;
        int rc = ExtractFile(pHdr->szResourceName, szTarget, Dir.hDir, hFile, i);
        if (RT_FAILURE(rc))
            return showExtractionFailure(i, pHdr, rc);
    }
    return QARN_EXIT_SUCCESS;
}
