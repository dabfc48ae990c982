/* The extraction directory's whole life: chosen (a --path, the temporary directory, or a new
   private directory under it), created or adopted, opened, entered, left and removed. */
#include "QarnStubCleanup.h"
#include "QarnStubExtractDir.h"
#include "QarnStubMessages.h"

#include <rt/dir.h>
#include <rt/err.h>
#include <rt/path.h>

int ChooseExtractionDir(QarnStubSettings *pSettings)
{
    InitCleanupList();
    pSettings->pDirRecord = nullptr;
    if (!pSettings->szExtractPath[0])
    {
        int rc = RTPathQueryTempDir(pSettings->szExtractPath, sizeof(pSettings->szExtractPath));
        if (RT_FAILURE(rc))
            return ShowError("Failed to find temporary directory: %Rrc", rc);
        if (!pSettings->fExtractOnly)
        {
            rc = RTPathAppendPart(pSettings->szExtractPath, sizeof(pSettings->szExtractPath),
                                  g_szQarnRandomNameTemplate);
            if (RT_SUCCESS(rc))
                rc = RTDirCreateFromTemplate(pSettings->szExtractPath, 0700);
            if (RT_FAILURE(rc))
                return ShowError("Failed to create extraction path: %Rrc", rc);
            pSettings->pDirRecord = AddCleanupRecord(pSettings->szExtractPath, false /*fIsFile*/);
        }
    }
    RTPathToBackslashes(pSettings->szExtractPath);
    return QARN_EXIT_SUCCESS;
}

int EnterExtractionDir(QarnStubSettings *pSettings)
{
    const char *pszPath = pSettings->szExtractPath;
    CleanupRecord **ppDirRecord = &pSettings->pDirRecord;
    if (!RTDirExists(pszPath))
    {
        if (*ppDirRecord)
            return ShowError("RTDirExists failed on '%s' which we just created!", pszPath);
        int rc = RTDirMake(pszPath, 0700, 0);
        if (RT_FAILURE(rc))
            return ShowError("Failed to create extraction path '%s': %Rrc", pszPath, rc);
        *ppDirRecord = AddCleanupRecord(pszPath, false /*fIsFile*/);
        if (!*ppDirRecord)
            return PrintErrorExit("Failed to add cleanup record for dir '%s'", pszPath);
    }
    else if (!*ppDirRecord)
    {
        /* It existed before the run: closed at the end, never removed. */
        *ppDirRecord = AddCleanupRecord(pszPath, false /*fIsFile*/);
        if (!*ppDirRecord)
            return PrintErrorExit("Failed to add cleanup record for existing dir '%s'", pszPath);
        (*ppDirRecord)->fDontDelete = true;
    }

    int rc = RTDirOpenPath(&(*ppDirRecord)->u.hDir, pszPath);
    if (RT_FAILURE(rc))
        return ShowError("Failed to open extraction path '%s': %Rrc", pszPath, rc);
    RTPathChangeCurrentDir(pszPath);
    return QARN_EXIT_SUCCESS;
}

void LeaveAndRemoveExtractionDir(const QarnStubSettings *pSettings)
{
    RTPathChangeCurrentDir("..");
    bool const fRemoveDir = !pSettings->fLogging && pSettings->pDirRecord && !pSettings->pDirRecord->fDontDelete;
    CleanUp(fRemoveDir ? pSettings->szExtractPath : nullptr);
    DropCleanupRecords();
}

void DiscardExtractionDir(void)
{
    CleanUp(nullptr);
    DropCleanupRecords();
}

void KeepExtractionDir(void)
{
    DropCleanupRecords();
}
