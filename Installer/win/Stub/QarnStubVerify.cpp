/* Proving an extracted package file: re-opened twice, the second time denying writes, and
   compared with the resource by size, identity and content. */
#include "QarnStubMessages.h"
#include "QarnStubVerify.h"

#include <rt/err.h>
#include <rt/path.h>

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

int VerifyExtractedFile(CleanupRecord *pRec, HeldDir *hDir, const uint8_t *pbData, uint32_t cbData)
{
    unsigned const iPackage = pRec->iPackage;
    const char *pszTarget = pRec->szPath;
    /* Every open goes by name relative to the held directory, never through a link. */
    const char *pszName = RTPathFindFilename(pszTarget);
    RTFILE const hFile = pRec->u.hFile;

    /* Both identity queries fail with this message. */
    const char *pszFailure = "#%u: RTFileQueryInfo failed on '%s': %Rrc";
    FileIdentity Written, Verified;
    int rc = QueryFileIdentity(hFile, &Written);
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

    return verifyContent(hFile3, pbData, cbData, iPackage, pszTarget);
}
