/* The cleanup list: everything the installer put on disk, with the handle that keeps it open,
   worked off at the end of an installing run in up to five passes. */
#include "QarnStubCleanup.h"
#include "QarnStubFileAt.h"
#include "QarnStubMessages.h"

#include <rt/err.h>
#include <rt/mem.h>

#include <windows.h>

/* Zero-filled storage, made an empty list by InitCleanupList before a run first uses it. */
CleanupRecord g_CleanupHead;

/* Pause after each pass before the next: short first, then long enough for an installer
   service or virus scanner to let go of a file. */
static const DWORD g_acMsPauseAfterPass[] = {100, 3000, 3000, 3000};
static const unsigned g_cCleanupPasses = 5;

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

/* Out of line: smaller as a call than inlined into the package loop (measured). */
__attribute__((noinline))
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
    const char *pszName = pRec->fIsHeldDir ? "" : RTPathFindFilename(pRec->szPath);
    /* A directory's record has no file identifier (0): it is removed by name alone. */
    return RemoveAt(pRec->hNtHeldDir, pszName ? pszName : "", !pRec->fIsFile, pRec->idFile);
}

/* One walk over the list; true when the list is empty afterwards. */
static bool cleanUpPass(unsigned iPass)
{
    bool const fLastPass = iPass == g_cCleanupPasses - 1;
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

        int rc = removeEntry(pRec);
        if (!pRec->fIsFile && rc == RTERR_DIR_NOT_EMPTY)
        {
            if (fLastPass)
                dropRecord(pRec);
        }
        else if (RT_SUCCESS(rc) || rc == RTERR_FILE_NOT_FOUND || rc == RTERR_PATH_NOT_FOUND || rc == RTERR_MISMATCH)
            dropRecord(pRec);
        else if (fLastPass)
        {
            if (pRec->fIsFile)
                ShowError("Failed to delete temporary file '%s': %Rrc", pRec->szPath, rc);
            else
                ShowError("Failed to delete temporary directory '%s': %Rrc", pRec->szPath, rc);
        }
    }
    return g_CleanupHead.pNext == &g_CleanupHead;
}

void CleanUp(void *hNtDir)
{
    for (unsigned iPass = 0; iPass < g_cCleanupPasses; iPass++)
    {
        bool fEmpty = cleanUpPass(iPass);
        bool const fLastPass = iPass == g_cCleanupPasses - 1;
        if (fEmpty || fLastPass)
        {
            if (!hNtDir)
                return;
            int rc = RemoveAt(hNtDir, "", true /*fDirectory*/, 0);
            if (RT_SUCCESS(rc) || rc == RTERR_FILE_NOT_FOUND || rc == RTERR_PATH_NOT_FOUND || fLastPass)
                return;
        }
        Sleep(g_acMsPauseAfterPass[iPass]);
    }
}
