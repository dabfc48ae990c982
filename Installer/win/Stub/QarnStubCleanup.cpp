/* The cleanup list: everything the installer put on disk, with the handle that keeps it open,
   worked off at the end of an installing run. A removal is tried again only while it failed
   for a reason that passes (another process still holds a file, or a name it deleted lingers
   in a directory); what stays on purpose (the installer log, a copied .custom tree) is left at
   once. */
#include "QarnStubCleanup.h"
#include "QarnStubFileAt.h"
#include "QarnStubMessages.h"

#include <rt/err.h>
#include <rt/mem.h>

#include <windows.h>

/* Zero-filled storage, made an empty list by InitCleanupList before a run first uses it. */
CleanupRecord g_CleanupHead;

/* Pause after each attempt before the next: long enough for an installer service or virus
   scanner to close a file it glanced at, short enough that nobody waits for a held file
   (1.85 s in all). */
static const DWORD g_acMsPauseAfterPass[] = {100, 250, 500, 1000};
static const unsigned g_cCleanupPasses = RT_ELEMENTS(g_acMsPauseAfterPass) + 1;

void InitCleanupList(void)
{
    g_CleanupHead.pNext = &g_CleanupHead;
    g_CleanupHead.pPrev = &g_CleanupHead;
}

CleanupRecord *AddCleanupRecord(const char *pszPath, bool fIsFile)
{
    size_t cchPath = __builtin_strlen(pszPath);
    /* The path continues past the record's last field; a short path still gets the whole
       record, padding included. */
    size_t const cbPathed = offsetof(CleanupRecord, szPath) + cchPath + 1;
    CleanupRecord *pRec = (CleanupRecord *)RTMemAllocZ(cbPathed > sizeof(CleanupRecord) ? cbPathed : sizeof(CleanupRecord));
    if (!pRec)
    {
        ShowError("Out of memory!");
        return NULL;
    }
    pRec->fIsFile = fIsFile;
    pRec->iPackage = UINT32_MAX;
    static_assert(NIL_RTDIR == nullptr, "a zero-filled record holds no directory handle");
    if (fIsFile)
        pRec->u.hFile = NIL_RTFILE;
    __builtin_memcpy(pRec->szPath, pszPath, cchPath + 1);

    pRec->pPrev = &g_CleanupHead;
    pRec->pNext = g_CleanupHead.pNext;
    g_CleanupHead.pNext->pPrev = pRec;
    g_CleanupHead.pNext = pRec;
    return pRec;
}

CleanupRecord *FindCleanupRecordByPackage(uint32_t iPackage)
{
    for (CleanupRecord *pRec = g_CleanupHead.pNext; pRec != &g_CleanupHead; pRec = pRec->pNext)
        if (pRec->iPackage == iPackage)
            return pRec;
    return NULL;
}

static void dropRecord(CleanupRecord *pRec)
{
    pRec->pPrev->pNext = pRec->pNext;
    pRec->pNext->pPrev = pRec->pPrev;
    pRec->pNext = NULL;
    pRec->pPrev = NULL;
    RTMemFree(pRec);
}

void DropCleanupRecords(void)
{
    while (g_CleanupHead.pNext != &g_CleanupHead)
        dropRecord(g_CleanupHead.pNext);
}

/* Closes the record's handle once; a record that survives to the next pass has none left. */
static void closeRecordHandle(CleanupRecord *pRec)
{
    if (pRec->fIsFile)
    {
        if (pRec->u.hFile != NIL_RTFILE)
        {
            if (RTFileIsUsable(pRec->u.hFile))
            {
                int rc = RTFileClose(pRec->u.hFile);
                if (RT_FAILURE(rc))
                    PrintError("Cleanup file '%s' for #%u: RTFileClose(%p) failed: %Rrc", pRec->szPath,
                               pRec->iPackage, pRec->u.hFile, rc);
            }
            pRec->u.hFile = NIL_RTFILE;
        }
    }
    else if (pRec->u.hDir != NIL_RTDIR)
    {
        if (RTDirIsOpenHandle(pRec->u.hDir))
        {
            int rc = RTDirClose(pRec->u.hDir);
            if (RT_FAILURE(rc))
                PrintError("Cleanup dir '%s' for #%u: RTDirClose(%p) failed: %Rrc", pRec->szPath,
                           pRec->iPackage, pRec->u.hDir, rc);
        }
        pRec->u.hDir = NIL_RTDIR;
    }
}

/* Removes the entry through the directory the run holds, never by resolving its path again:
   a link put in its place goes itself, a file that took its name stays (RTERR_MISMATCH). */
static int removeEntry(const CleanupRecord *pRec)
{
    if (!pRec->hNtHeldDir)
        return RTERR_FILE_NOT_FOUND;
    const char *pszName = RTPathFindFilename(pRec->szPath);
    /* A directory's record has no file identifier (0): it is removed by name alone. */
    return RemoveAt(pRec->hNtHeldDir, pszName ? pszName : "", !pRec->fIsFile, pRec->idFile);
}

/* Failures that pass by themselves: another process still has the entry open, or has open a
   file that was deleted inside the directory (the name lingers until it is closed). */
static bool mayPass(int rc)
{
    return rc == RTERR_SHARING_VIOLATION || rc == RTERR_FILE_LOCK_VIOLATION || rc == RTERR_DIR_NOT_EMPTY;
}

/* Set once something is left for good: every directory of the list holds it then, so none of
   them can become empty and none is waited for. */
static bool g_fSomethingStays;

/* The end of a record that will not go: with a note for the run log when attempts were spent
   on it. */
static void giveUp(CleanupRecord *pRec, unsigned cAttempts, int rc)
{
    if (cAttempts > 1)
        LogNote("Clean-up gave up on '%s' after %u attempts: %Rrc", pRec->szPath, cAttempts, rc);
    g_fSomethingStays = true;
    dropRecord(pRec);
}

/* What becomes of a record after an attempt at removing it that gave rc; true when it is
   worth another attempt after a pause. */
static bool settle(CleanupRecord *pRec, int rc, unsigned iPass)
{
    bool const fLastPass = iPass == g_cCleanupPasses - 1;
    if (RT_SUCCESS(rc) || rc == RTERR_FILE_NOT_FOUND || rc == RTERR_PATH_NOT_FOUND || rc == RTERR_MISMATCH)
        dropRecord(pRec);
    else if (!pRec->fIsFile && rc == RTERR_DIR_NOT_EMPTY && (pRec->fKeepsContent || g_fSomethingStays))
        giveUp(pRec, 1, rc); /* it stays on purpose: no message, no wait */
    else if (mayPass(rc) && !fLastPass)
        return true;
    else
    {
        /* A directory still not empty is given up without a message. */
        if (pRec->fIsFile)
            ShowError("Failed to delete temporary file '%s': %Rrc", pRec->szPath, rc);
        else if (rc != RTERR_DIR_NOT_EMPTY)
            ShowError("Failed to delete temporary directory '%s': %Rrc", pRec->szPath, rc);
        giveUp(pRec, iPass + 1, rc);
    }
    return false;
}

/* The held directory itself: it can only be removed once its handle is closed (nothing can
   open it for deletion while it is held), and nothing else in the list needs that handle then.
   The first attempt closes the handle in *phNtHeldDir; every attempt finds the directory by the
   path it had then, and removes it only while it is still the one that was held. */
static int removeHeldDir(const CleanupRecord *pRec, HeldDir **phNtHeldDir, ReleasedDir *pReleased)
{
    if (!phNtHeldDir)
        return RTERR_FILE_NOT_FOUND; /* nothing to remove it through: it stays where it is */
    if (*phNtHeldDir)
        ReleaseHeldDir(phNtHeldDir, pRec->szPath, pReleased);
    return RemoveReleasedDir(pReleased);
}

/* One walk over the list, the held directory last; true when something is worth another
   attempt after a pause. */
static bool cleanUpPass(unsigned iPass, HeldDir **phNtHeldDir, ReleasedDir *pReleased)
{
    bool fRetry = false;
    CleanupRecord *pHeldDir = nullptr;
    CleanupRecord *pNext;
    for (CleanupRecord *pRec = g_CleanupHead.pNext; pRec != &g_CleanupHead; pRec = pNext)
    {
        pNext = pRec->pNext;
        closeRecordHandle(pRec);
        if (pRec->fDontDelete)
        {
            dropRecord(pRec);
            continue;
        }
        if (pRec->fIsHeldDir)
        {
            pHeldDir = pRec;
            continue;
        }
        if (settle(pRec, removeEntry(pRec), iPass))
            fRetry = true;
    }
    if (pHeldDir && !fRetry && g_CleanupHead.pNext == pHeldDir && pHeldDir->pNext == &g_CleanupHead)
        fRetry = settle(pHeldDir, removeHeldDir(pHeldDir, phNtHeldDir, pReleased), iPass);
    return fRetry;
}

unsigned CleanUp(HeldDir **phNtHeldDir)
{
    g_fSomethingStays = false;
    ReleasedDir Released; /* where the held directory was when its handle was closed */
    Released.idDir = 0;
    for (unsigned iPass = 0;; iPass++)
    {
        if (!cleanUpPass(iPass, phNtHeldDir, &Released))
            return iPass + 1;
        Sleep(g_acMsPauseAfterPass[iPass]);
    }
}
