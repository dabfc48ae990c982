/* Writing the packages into the extraction directory and proving that what lies on disk is
   byte for byte what the program carries. The last handle of each file denies writing to
   everyone else and stays open until clean-up, so the verified file cannot change under the
   Windows Installer. */
#include "QarnStubExtract.h"
#include "QarnStubExtractDir.h"
#include "QarnStubFileAt.h"
#include "QarnStubMessages.h"
#include "QarnStubResources.h"

#include <rt/dir.h>
#include <rt/err.h>
#include <rt/fs.h>
#include <rt/path.h>
#include <rt/rand.h>
#include <rt/string.h>


/* Block size of the content comparison. */
#define QARN_VERIFY_BLOCK 65536U

#ifdef QARN_STUB_TEST_HOOKS
# include <windows.h>
/* Test builds only (cmake/StubTestBuild.cmake): once the write handle is closed and the first
   read handle is open, announce it and wait, so that a test process can change the file at
   exactly the moment the verification must notice. Never compiled into the product. */
static void testHookAfterFirstReopen(void)
{
    HANDLE hPaused = CreateEventW(NULL, FALSE /*auto-reset*/, FALSE, L"QarnStubTest-Paused");
    HANDLE hResume = CreateEventW(NULL, FALSE /*auto-reset*/, FALSE, L"QarnStubTest-Resume");
    if (hPaused && hResume)
    {
        SetEvent(hPaused);
        WaitForSingleObject(hResume, 120000);
    }
    if (hPaused)
        CloseHandle(hPaused);
    if (hResume)
        CloseHandle(hResume);
}
#endif

/* Compares the file behind hFile, from its start, with the resource bytes. */
static int verifyContent(RTFILE hFile, const uint8_t *pbData, uint32_t cbData, unsigned iPackage,
                         const char *pszTarget)
{
    uint8_t abBlock[QARN_VERIFY_BLOCK];
    for (uint32_t off = 0; off < cbData;)
    {
        uint32_t cb = cbData - off < QARN_VERIFY_BLOCK ? cbData - off : QARN_VERIFY_BLOCK;
        int rc = RTFileRead(hFile, abBlock, cb, NULL);
        if (RT_FAILURE(rc))
            return PrintErrorRc(rc, "#%u: RTFileRead failed on '%s' at offset %#RX32: %Rrc", iPackage, pszTarget,
                                off, rc);
        if (__builtin_memcmp(abBlock, pbData + off, cb) != 0)
            return PrintErrorRc(RTERR_MISMATCH, "#%u: File '%s' has change (mismatch in %#zx byte block at %#RX32)",
                                iPackage, pszTarget, (size_t)cb, off);
        off += cb;
    }
    return RTINF_SUCCESS;
}

int ExtractFile(const char *pszResourceName, const char *pszTarget, void *hDir, RTFILE hFile, unsigned iPackage)
{
    /* Every open after the first goes by name relative to the held directory, never through a link. */
    const char *pszName = RTPathFindFilename(pszTarget);
    CleanupRecord *pRec = AddCleanupRecord(pszTarget, true /*fIsFile*/);
    if (!pRec)
    {
        /* Without a record nothing would ever remove the file: take it away now. */
        RTFileClose(hFile);
        RemoveAt(hDir, pszName, false /*fDirectory*/, 0);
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

    /* Both identity queries below fail with this message. */
    FileIdentity Written, Verified;
    const char *pszFailure = "#%u: RTFileQueryInfo failed on '%s': %Rrc";
    rc = QueryFileIdentity(hFile, &Written);
    if (RT_FAILURE(rc))
        return PrintErrorRc(rc, pszFailure, iPackage, pszTarget, rc);
    pRec->idFile = Written.idFile;

    RTFILE hFile2 = NIL_RTFILE;
    rc = OpenFileAt(hDir, pszName, false /*fDenyWrite*/, &hFile2);
    if (RT_FAILURE(rc))
        return PrintErrorRc(rc, "#%u: First re-opening of '%s' failed: %Rrc", iPackage, pszTarget, rc);

    rc = RTFileClose(hFile);
    if (RT_FAILURE(rc))
    {
        RTFileClose(hFile2);
        /* The write handle's state is unknown now; the record must not close it again. */
        pRec->u.hFile = NIL_RTFILE;
        return PrintErrorRc(rc, "#%u: RTFileClose('%s') failed: %Rrc", iPackage, pszTarget, rc);
    }
    pRec->u.hFile = hFile2;
#ifdef QARN_STUB_TEST_HOOKS
    testHookAfterFirstReopen();
#endif

    RTFILE hFile3 = NIL_RTFILE;
    rc = OpenFileAt(hDir, pszName, true /*fDenyWrite*/, &hFile3);
    if (RT_FAILURE(rc))
        return PrintErrorRc(rc, "#%u: Second re-opening of '%s' failed: %Rrc", iPackage, pszTarget, rc);
    pRec->u.hFile = hFile3;
    rc = RTFileClose(hFile2);
    if (RT_FAILURE(rc))
        PrintError("#%u: Failed to close 2nd handle to '%s': %Rrc", iPackage, pszTarget, rc);

    rc = QueryFileIdentity(hFile3, &Verified);
    if (RT_FAILURE(rc))
        return PrintErrorRc(rc, pszFailure, iPackage, pszTarget, rc);

    if (Verified.cbFile != cbData)
        return PrintErrorRc(RTERR_MISMATCH, "#%u: File size of '%s' changed: %'RU64, expected %'RU32", iPackage,
                            pszTarget, Verified.cbFile, cbData);
    if (Verified.idFile != Written.idFile)
        return PrintErrorRc(RTERR_MISMATCH, "#%u: File ID of '%s' changed: %#RX64, expected %#RX64", iPackage,
                            pszTarget, Verified.idFile, Written.idFile);

    return verifyContent(hFile3, (const uint8_t *)pvData, cbData, iPackage, pszTarget);
}

/* Names for a unique file are drawn at most this often before the run gives up. */
#define QARN_UNIQUE_NAME_ATTEMPTS 10000U

/* Creates a package under a unique name: the run of random characters at the start of the
   target's file name is drawn anew while the name is taken. The file is made in the held
   directory like every other, so it is the one of that name there. */
static int createUnique(void *hDir, char *pszTarget, RTFILE *phFile)
{
    char *pszName = RTPathFindFilename(pszTarget);
    unsigned cAttempts = QARN_UNIQUE_NAME_ATTEMPTS;
    int rc;
    do
    {
        /* Without the random source there is no name to try: never a weaker one. */
        rc = RTRandNameFill(pszName, sizeof(g_szQarnRandomNameTemplate) - 1);
        if (RT_SUCCESS(rc))
            rc = CreateFileAt(hDir, pszName, false /*fReplace*/, phFile);
    } while (rc == RTERR_ALREADY_EXISTS && --cAttempts);
    return rc;
}

/* The summary of a package that could not be extracted; the details went to standard error. */
static int showExtractionFailure(unsigned iPackage, const PackageHeader *pHdr, int rc)
{
    return ShowError("Error extracting package #%u (%s): %Rrc", iPackage, pHdr->szFileName, rc);
}

/* Names and creates the file of one package: under its own name (extract-only runs and
   packages for every host), else under a unique one. 0, or 1 after a reported failure. */
static int createPackageFile(const PackageHeader *pHdr, unsigned iPackage, const char *pszPath, void *hDir,
                             bool fExtractOnly, char *pszTarget, RTFILE *phFile)
{
    bool const fOwnName = fExtractOnly || pHdr->uArch == (uint32_t)PackageArch::Any;
    const char *pszSuffix = RTPathFindSuffix(pHdr->szFileName);
    int rc = RTPathJoinToBuffer(pszTarget, RTPATH_MAX, pszPath, fOwnName ? pHdr->szFileName : g_szQarnRandomNameTemplate);
    if (RT_SUCCESS(rc) && !fOwnName && pszSuffix)
        rc = RTStrAppendBuf(pszTarget, RTPATH_MAX, pszSuffix);
    if (RT_FAILURE(rc))
        return ShowError("Internal error: Build extraction file name failed: %Rrc", rc);

    if (!fOwnName)
    {
        rc = createUnique(hDir, pszTarget, phFile);
        if (RT_FAILURE(rc))
            return ShowError("Failed to create unique filename for '%s' in '%s': %Rrc", pHdr->szFileName, pszPath, rc);
        return 0;
    }

    /* An installing run never replaces a file it did not create: the package's own name is
       made as a new file, and whatever holds the name already (a link too) stays. An
       extract-only run replaces a plain file of that name. */
    rc = CreateFileAt(hDir, pHdr->szFileName, fExtractOnly /*fReplace*/, phFile);
    if (rc == RTERR_ALREADY_EXISTS)
        return ShowError("The extraction directory already holds '%s'. The installer does not replace "
                         "a file it did not create; nothing was written to it.", pszTarget);
    if (RT_FAILURE(rc))
    {
        PrintError("#%u: Failed to create/replace '%s' for writing: %Rrc", iPackage, pszTarget, rc);
        return showExtractionFailure(iPackage, pHdr, rc);
    }
    return 0;
}

int ExtractPackages(unsigned cPackages, const char *pszPath, void *hDir, bool fExtractOnly)
{
    for (unsigned i = 0; i < cPackages; i++)
    {
        const PackageHeader *pHdr = FindPackageHeader(i);
        if (!pHdr)
            return 1;
        if (!fExtractOnly && !PackageSuitsHost(pHdr))
            continue;

        char szTarget[RTPATH_MAX];
        RTFILE hFile = NIL_RTFILE;
        if (createPackageFile(pHdr, i, pszPath, hDir, fExtractOnly, szTarget, &hFile) != 0)
            return 1;
        int rc = ExtractFile(pHdr->szResourceName, szTarget, hDir, hFile, i);
        if (RT_FAILURE(rc))
            return showExtractionFailure(i, pHdr, rc);
    }
    return 0;
}
