/* An optional ".custom" directory beside the executable is copied, as a whole tree, into the
   extraction directory, so that the packages find it beside themselves. The copy is the
   shell's (SHELL32.DLL, bound on the first call through the lazy import tables), without any
   user interface. The copy is registered for clean-up and held open until then. */
#include "QarnStubCleanup.h"
#include "QarnStubCustom.h"
#include "QarnStubExtractDir.h"
#include "QarnStubMessages.h"

#include <rt/dir.h>
#include <rt/err.h>
#include <rt/fs.h>
#include <rt/path.h>
#include <rt/string.h>

#include <windows.h>
#include <shellapi.h>

static const char g_szCustomDirName[] = ".custom";

/* A shell path list of one entry: the text, its terminator and one more NUL. */
#define QARN_SHELL_PATH_UNITS (RTPATH_MAX + 1)

/* No dialogs of the shell's own: no progress, no confirmation, no error boxes. */
static constexpr FILEOP_FLAGS g_fCopyFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;

/* Converts pszPath into a one-entry shell path list in pwszList (QARN_SHELL_PATH_UNITS units). */
static QarnExitCode toShellPathList(const char *pszPath, RTUTF16 *pwszList)
{
    size_t cwc = 0;
    RTUTF16 *pwsz = pwszList;
    int rc = RTStrToUtf16Ex(pszPath, RTSTR_MAX, &pwsz, QARN_SHELL_PATH_UNITS - 1, &cwc);
    if (RT_FAILURE(rc))
        return ShowError("RTStrToUtf16Ex failed on '%s': %Rrc", pszPath, rc);
    pwszList[cwc + 1] = 0;
    return QARN_EXIT_SUCCESS;
}

QarnExitCode CopyCustomDir(void)
{
    ExtractionDir const Dir = GetExtractionDir();
    char szSource[RTPATH_MAX];
    char szDest[RTPATH_MAX];
    RTUTF16 wszFrom[QARN_SHELL_PATH_UNITS];
    RTUTF16 wszTo[QARN_SHELL_PATH_UNITS];
    RTFSOBJDESC ObjInfo;

    int rc = RTPathQueryExecDir(szSource, sizeof(szSource));
    if (RT_SUCCESS(rc))
        rc = RTPathAppendPart(szSource, sizeof(szSource), g_szCustomDirName);
    if (RT_FAILURE(rc))
        return ShowError("Failed to construct '.custom' dir path: %Rrc", rc);

    /* Nothing to copy; a file of that name counts as absent. */
    if (!RTDirExists(szSource))
        return QARN_EXIT_SUCCESS;

    /* The shell's copy would merge into an existing one and overwrite what lies there. */
    rc = RTPathJoinToBuffer(szDest, sizeof(szDest), Dir.pszFinalPath, g_szCustomDirName);
    if (RT_FAILURE(rc))
        return ShowError("Failed to construct '.custom' dir path: %Rrc", rc);
    rc = RTPathQueryObjInfo(szDest, &ObjInfo, RTFSOBJEXTRA_NONE, RTPATHQUERY_ON_LINK);
    if (rc != RTERR_FILE_NOT_FOUND && rc != RTERR_PATH_NOT_FOUND)
        return ShowError("The extraction directory already holds '%s'. The installer does not copy the "
                         "'.custom' dir over it.", szDest);

    QarnExitCode rcExit = toShellPathList(szSource, wszFrom);
    if (rcExit == QARN_EXIT_SUCCESS)
        rcExit = toShellPathList(Dir.pszFinalPath, wszTo);
    if (rcExit != QARN_EXIT_SUCCESS)
        return rcExit;

    /* The shell copies the directory itself into the destination: <extraction>\.custom\... */
    SHFILEOPSTRUCTW Op = {}; /* no owner window, no name mappings, no progress title */
    Op.wFunc = FO_COPY;
    Op.pFrom = (LPCWSTR)wszFrom;
    Op.pTo = (LPCWSTR)wszTo;
    Op.fFlags = g_fCopyFlags;
    int rcShell = SHFileOperationW(&Op);
    if (rcShell != 0)
        return ShowError("Copying the '.custom' dir failed: %#x", rcShell);

    CleanupRecord *pRec = AddCleanupRecord(szDest, false /*fIsFile*/);
    if (!pRec)
        return QARN_EXIT_FAILURE;
    pRec->hNtHeldDir = Dir.hDir;
    pRec->fKeepsContent = true; /* the copied files are the packages' to use, not the run's to delete */
    /* Held open until the clean-up, which removes the directory only when it is empty. */
    rc = RTDirOpenPath(&pRec->u.hDir, szDest);
    if (RT_FAILURE(rc))
    {
        pRec->u.hDir = NIL_RTDIR;
        return ShowError("Unable to open the destination .custom directory: %Rrc", rc);
    }
    return QARN_EXIT_SUCCESS;
}
