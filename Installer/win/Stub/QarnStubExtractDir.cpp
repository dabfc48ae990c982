/* The extraction directory's whole life: chosen (a --path, the temporary directory, or a new
   private directory under it), created or adopted, opened, entered, left and removed. */
#include "QarnStubCleanup.h"
#include "QarnStubExtractDir.h"
#include "QarnStubFileAt.h"
#include "QarnStubMessages.h"
#include "QarnStubPathRules.h"

#include <rt/dir.h>
#include <rt/err.h>
#include <rt/path.h>

const char g_szQarnRandomNameTemplate[24 + 1] = "XXXXXXXXXXXXXXXXXXXXXXXX";
static_assert(sizeof("XXXXXXXXXXXXXXXXXXXXXXXX") == sizeof(g_szQarnRandomNameTemplate), "24 random characters");

/* The held directory: opened where it was made or adopted, closed after the clean-up. */
static HeldDir *g_hNtExtractionDir = nullptr;
static char g_szFinalPath[RTPATH_MAX];

ExtractionDir GetExtractionDir(void)
{
    return ExtractionDir{g_hNtExtractionDir, g_szFinalPath};
}

/* Lets the directory's record be removed through the held handle. */
static void attachHeldDirectory(CleanupRecord *pDirRecord)
{
    pDirRecord->hNtHeldDir = g_hNtExtractionDir;
    pDirRecord->fIsHeldDir = true;
}

/* Holds the directory open, never through a link, and attaches its record (if any) to it. */
static QarnExitCode holdDirectory(const char *pszPath, CleanupRecord *pDirRecord)
{
    int rc = OpenDirNoLinks(pszPath, &g_hNtExtractionDir, g_szFinalPath, sizeof(g_szFinalPath));
    /* One call for both reports: the link's text does not read the status. */
    if (RT_FAILURE(rc))
        return ShowError(rc == RTERR_IS_A_SYMLINK ? "The extraction path '%s' is a junction or symbolic link. The "
                                                    "installer does not extract through links."
                                                  : "Failed to open extraction path '%s': %Rrc", pszPath, rc);
    if (pDirRecord)
        attachHeldDirectory(pDirRecord);
    return QARN_EXIT_SUCCESS;
}

static void releaseDirectory(void)
{
    CloseDirHandle(g_hNtExtractionDir);
    g_hNtExtractionDir = nullptr;
}

/* The temporary directory as an absolute path, made so against the current directory at start:
   the run later changes into the extraction directory, where a relative path would name
   something else. An empty value would make the extraction path relative or empty. */
static QarnExitCode queryAbsoluteTempDir(char *pszPath, size_t cbPath)
{
    char szTemp[RTPATH_MAX];
    int rc = RTPathQueryTempDir(szTemp, sizeof(szTemp));
    if (RT_SUCCESS(rc) && !szTemp[0])
        return ShowError("Failed to find temporary directory: the variable that names it "
                         "(ZEPL_TMPDIR, TMP, TEMP or USERPROFILE) is empty");
    if (RT_SUCCESS(rc))
        rc = RTPathMakeAbsolute(szTemp, pszPath, cbPath);
    if (RT_FAILURE(rc))
        return ShowError("Failed to find temporary directory: %Rrc", rc);
    return QARN_EXIT_SUCCESS;
}

QarnExitCode ChooseExtractionDir(QarnStubSettings *pSettings)
{
    InitCleanupList();
    pSettings->pDirRecord = nullptr;
    bool const fGivenPath = pSettings->szExtractPath[0] != '\0';
    if (!fGivenPath)
    {
        QarnExitCode rcExit = queryAbsoluteTempDir(pSettings->szExtractPath, sizeof(pSettings->szExtractPath));
        if (rcExit != QARN_EXIT_SUCCESS)
            return rcExit;
    }
    /* One form of the path from here on: the one that is created, registered, opened and removed. */
    RTPathToBackslashes(pSettings->szExtractPath);
    if (PathEndsInDotOrBlank(pSettings->szExtractPath))
        return ShowError("The extraction path must not end in a dot or a blank: '%s'", pSettings->szExtractPath);
    if (fGivenPath || pSettings->fExtractOnly)
        return QARN_EXIT_SUCCESS;

    int rc = RTPathAppendPart(pSettings->szExtractPath, sizeof(pSettings->szExtractPath), g_szQarnRandomNameTemplate);
    if (RT_SUCCESS(rc))
        rc = RTDirCreateFromTemplate(pSettings->szExtractPath, 0700);
    if (RT_FAILURE(rc))
        return ShowError("Failed to create extraction path: %Rrc", rc);
    pSettings->pDirRecord = AddCleanupRecord(pSettings->szExtractPath, false /*fIsFile*/);
    return holdDirectory(pSettings->szExtractPath, pSettings->pDirRecord);
}

/* Reported when a directory the run made cannot be registered for removal. */
static const char g_szDirRecordFailed[] = "Failed to add cleanup record for dir '%s'";

QarnExitCode EnterExtractionDir(QarnStubSettings *pSettings)
{
    const char *pszPath = pSettings->szExtractPath;
    CleanupRecord **ppDirRecord = &pSettings->pDirRecord;
    if (!g_hNtExtractionDir)
    {
        bool const fExisted = RTDirExists(pszPath);
        if (!fExisted)
        {
            if (*ppDirRecord)
                return ShowError("RTDirExists failed on '%s' which we just created!", pszPath);
            int rc = RTDirMake(pszPath, 0700, 0);
            if (RT_FAILURE(rc))
                return ShowError("Failed to create extraction path '%s': %Rrc", pszPath, rc);
        }
        if (!*ppDirRecord)
        {
            /* One that existed before the run is closed at the end, never removed. */
            *ppDirRecord = AddCleanupRecord(pszPath, false /*fIsFile*/);
            if (!*ppDirRecord)
                return PrintErrorExit(fExisted ? "Failed to add cleanup record for existing dir '%s'"
                                               : g_szDirRecordFailed, pszPath);
            (*ppDirRecord)->fDontDelete = fExisted;
        }
        QarnExitCode rcExit = holdDirectory(pszPath, *ppDirRecord);
        if (rcExit != QARN_EXIT_SUCCESS)
            return rcExit;
    }
    else if (!*ppDirRecord)
    {
        /* The private directory this run made and holds, whose record could not be added then
           (out of memory): registered now, to be removed at the end. */
        *ppDirRecord = AddCleanupRecord(pszPath, false /*fIsFile*/);
        if (!*ppDirRecord)
            return PrintErrorExit(g_szDirRecordFailed, pszPath);
        attachHeldDirectory(*ppDirRecord);
    }

    int rc = RTDirOpenPath(&(*ppDirRecord)->u.hDir, g_szFinalPath);
    if (RT_FAILURE(rc))
        return ShowError("Failed to open extraction path '%s': %Rrc", pszPath, rc);
    RTPathChangeCurrentDir(g_szFinalPath);
    return QARN_EXIT_SUCCESS;
}

void KeepExtractionDir(void)
{
    DropCleanupRecords();
    releaseDirectory();
}

/* The clean-up, and with it the removal of the directory when this run made it (its record
   then is not marked to be kept) and nothing is left in it. */
static void cleanUp(const QarnStubSettings *pSettings)
{
    /* With logging the installer log may lie in it (by default it does). */
    if (pSettings->pDirRecord)
        pSettings->pDirRecord->fKeepsContent = pSettings->fLogging;
    CleanUp(&g_hNtExtractionDir);
    KeepExtractionDir(); /* what the clean-up could not remove stays */
}

void LeaveAndRemoveExtractionDir(const QarnStubSettings *pSettings)
{
    RTPathChangeCurrentDir("..");
    cleanUp(pSettings);
}

void DiscardExtractionDir(const QarnStubSettings *pSettings)
{
    cleanUp(pSettings);
}
