/* Creating, removing and testing directories through Win32. */
#include <windows.h>

#include <rt/dir.h>
#include <rt/err.h>
#include <rt/nt-path.h>
#include <rt/private-sd.h>

#include "fs-win.h"

namespace {

/* Modes that cannot describe a directory. */
bool rtDirIsValidMode(uint32_t fMode)
{
    /* Attribute bits only, with the reparse-point attribute: would read as a link to a directory. */
    if ((fMode & UINT32_C(0xFFFF)) == 0 && (fMode & RTFS_DOS_NT_REPARSE_POINT))
        return false;
    /* A type other than directory together with the directory attribute. */
    const uint32_t fType = fMode & RTFS_TYPE_MASK;
    if (fType != 0 && fType != RTFS_TYPE_DIRECTORY && (fMode & RTFS_DOS_DIRECTORY))
        return false;
    return true;
}

/* Mode 0700 asks for a directory nobody else may use. */
bool rtDirIsPrivateMode(uint32_t fMode)
{
    return (fMode & RTFS_UNIX_MASK) == 0700;
}

} // namespace

int RTDirMake(const char *pszPath, uint32_t fMode, uint32_t fCreate)
{
    if (!RT_VALID_PTR(pszPath))
        return RTERR_INVALID_POINTER;
    if (!rtDirIsValidMode(fMode))
        return RTERR_INVALID_MODE;
    /* A private directory gets its own protected descriptor at creation, so that it never
       exists, not even for a moment, with the parent's permissions. Any other mode gets the
       platform's default security. */
    RTFSPRIVATESECDESC SecDesc;
    SECURITY_ATTRIBUTES SecAttr = { sizeof(SecAttr), &SecDesc, FALSE };
    SECURITY_ATTRIBUTES *pSecAttr = NULL;
    if (rtDirIsPrivateMode(fMode))
    {
        int rc = RTFsBuildPrivateSecDesc(&SecDesc, RTFSPRIVATEUSER::Process);
        if (RT_FAILURE(rc))
            return rc;
        pSecAttr = &SecAttr;
    }

    RTUTF16 *pwszPath = NULL;
    int rc = RTPathToPlatformUtf16(&pwszPath, pszPath);
    if (RT_FAILURE(rc))
        return rc;
    if (!CreateDirectoryW((LPCWSTR)pwszPath, pSecAttr))
        rc = RTErrConvertFromWin32(GetLastError());
    else if (!(fCreate & RTDIRMAKE_KEEP_INDEXED))
    {
        if (!SetFileAttributesW((LPCWSTR)pwszPath, FILE_ATTRIBUTE_NOT_CONTENT_INDEXED) && !(fCreate & RTDIRMAKE_INDEX_OPTIONAL))
            rc = RTErrConvertFromWin32(GetLastError());
    }
    RTPathFreePlatformUtf16(pwszPath);
    return rc;
}

int RTDirDelete(const char *pszPath)
{
    if (!RT_VALID_PTR(pszPath))
        return RTERR_INVALID_POINTER;
    RTUTF16 *pwszPath = NULL;
    int rc = RTPathToPlatformUtf16(&pwszPath, pszPath);
    if (RT_FAILURE(rc))
        return rc;
    if (!RemoveDirectoryW((LPCWSTR)pwszPath))
        rc = RTErrConvertFromWin32(GetLastError());
    RTPathFreePlatformUtf16(pwszPath);
    return rc;
}

bool RTDirExists(const char *pszPath)
{
    RTFSOBJDESC ObjInfo;
    int rc = RTPathQueryObjInfo(pszPath, &ObjInfo, RTFSOBJEXTRA_NONE, RTPATHQUERY_FOLLOW_LINK);
    return RT_SUCCESS(rc) && (ObjInfo.fMode & RTFS_TYPE_MASK) == RTFS_TYPE_DIRECTORY;
}
