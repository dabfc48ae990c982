/* Native stand-in for the current directory of the Windows build, so that the path
   arithmetic can be tested natively with Windows-style paths. The process starts in
   "C:\qarn\cwd"; RTPathChangeCurrentDir accepts absolute DOS-style paths and keeps one
   current directory per drive letter, as Windows does ("X:\" for a drive never visited).
   Not thread-safe; the stand-in serves tests only. The argument checks are the platform
   unit's own (RTPathCurrentDirArgs.cpp). */
#include "../../common/path/path-internal.h"

#include <rt/err.h>
#include <string.h>

namespace {

char g_szCwd[RTPATH_MAX] = "C:\\qarn\\cwd";
char g_aszDriveCwd[26][RTPATH_MAX];

int rtPathPosixCopyOut(const char *pszSrc, char *pszDst, size_t cbDst)
{
    const size_t cch = strlen(pszSrc);
    if (cch >= cbDst)
        return RTERR_BUFFER_OVERFLOW;
    memcpy(pszDst, pszSrc, cch + 1);
    return 0;
}

int rtPathPosixDriveIndex(char ch)
{
    if (ch >= 'a' && ch <= 'z')
        return ch - 'a';
    if (ch >= 'A' && ch <= 'Z')
        return ch - 'A';
    return -1;
}

} /* namespace */

int RTPathQueryCurrentDir(char *pszPath, size_t cbPath)
{
    int rc = rtPathCheckQueryCurrentDirArgs(pszPath, cbPath);
    if (RT_FAILURE(rc))
        return rc;
    return rtPathPosixCopyOut(g_szCwd, pszPath, cbPath);
}

int RTPathQueryCurrentDirOnDrive(char chDrive, char *pszPath, size_t cbPath)
{
    int rc = rtPathCheckQueryCurrentDirOnDriveArgs(chDrive, pszPath, cbPath);
    if (RT_FAILURE(rc))
        return rc;
    const int iDrive = rtPathPosixDriveIndex(chDrive);
    if (rtPathPosixDriveIndex(g_szCwd[0]) == iDrive && g_szCwd[1] == ':')
        return rtPathPosixCopyOut(g_szCwd, pszPath, cbPath);
    if (g_aszDriveCwd[iDrive][0])
        return rtPathPosixCopyOut(g_aszDriveCwd[iDrive], pszPath, cbPath);
    const char szRoot[4] = { chDrive, ':', '\\', '\0' };
    return rtPathPosixCopyOut(szRoot, pszPath, cbPath);
}

int RTPathChangeCurrentDir(const char *pszPath)
{
    int rc = rtPathCheckChangeCurrentDirArgs(pszPath);
    if (RT_FAILURE(rc))
        return rc;
    char szAbs[RTPATH_MAX];
    size_t cb = sizeof(szAbs);
    rc = RTPathAbsEx(NULL, pszPath, RTPATHSTYLE_DOS, szAbs, &cb);
    if (RT_FAILURE(rc))
        return rc;
    /* Like the platform: no trailing separator except after a drive's root. */
    size_t cch = strlen(szAbs);
    if (cch >= 2 && RTPathIsSep(szAbs[cch - 1]) && szAbs[cch - 2] != ':')
        szAbs[cch - 1] = '\0';
    if (g_szCwd[1] == ':' && rtPathPosixDriveIndex(g_szCwd[0]) >= 0)
        memcpy(g_aszDriveCwd[rtPathPosixDriveIndex(g_szCwd[0])], g_szCwd, sizeof(g_szCwd));
    memcpy(g_szCwd, szAbs, strlen(szAbs) + 1);
    return 0;
}
