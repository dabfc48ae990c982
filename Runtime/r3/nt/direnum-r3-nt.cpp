/* Directory handles over the NT interface: the native open with its fallbacks, close,
   and the open-handle test. */
#include <windows.h>
#include <winternl.h>

#include <rt/err.h>
#include <rt/mem.h>
#include <rt/nt-path.h>
#include <rt/string.h>

#include "direnum-r3-nt.h"
#include "internal-nt.h"

namespace {

/* Whether the platform takes FILE_OPEN_REPARSE_POINT on directory opens; racing writers
   store the same conclusion. */
enum ReparseOpenSupport : int32_t { kReparseUndecided = 0, kReparseSupported = 1, kReparseUnsupported = -1 };
volatile int32_t g_enmDirReparseSupport = kReparseUndecided;

constexpr ACCESS_MASK kDirAccess  = SYNCHRONIZE | FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES; /* 0x1000A1 */
constexpr ULONG       kDirShare   = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr ULONG       kDirOptions = FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT; /* 0x4021 */

/* One directory open: the path (raw NT paths may name NT object directories), and what the
   attempts so far left of the access asked for. */
struct DirNtOpen
{
    const char    *pszPath;
    ACCESS_MASK    fAccess;
    HANDLE         hDir;
    bool           fObjDir;
};

/* Opens the name with fOptions. The first time an open is refused while FILE_TRAVERSE is
   asked for, it is repeated without, and FILE_TRAVERSE stays off for any further attempt. */
int rtDirNtOpen(DirNtOpen *pOpen, ULONG fOptions)
{
    for (;;)
    {
        int rc = RTNtOpenByPath(pOpen->pszPath, pOpen->fAccess, kDirShare, fOptions, OBJ_CASE_INSENSITIVE,
                                &pOpen->hDir, &pOpen->fObjDir);
        if (rc != RTERR_ACCESS_DENIED || !(pOpen->fAccess & FILE_TRAVERSE))
            return rc;
        pOpen->fAccess &= ~(ACCESS_MASK)FILE_TRAVERSE;
    }
}

/* The same with a final link opened itself: a symbolic link is refused, a junction or mount
   point is opened again with fOptions alone, i.e. followed. */
int rtDirNtOpenNoFollow(DirNtOpen *pOpen, ULONG fOptions)
{
    if (g_enmDirReparseSupport == kReparseUnsupported)
        return rtDirNtOpen(pOpen, fOptions);
    int rc = rtDirNtOpen(pOpen, fOptions | FILE_OPEN_REPARSE_POINT);
    if (rc == RTERR_INVALID_PARAMETER)
    {
        /* The platform does not take the option. */
        if (g_enmDirReparseSupport == kReparseUndecided)
            g_enmDirReparseSupport = kReparseUnsupported;
        return rtDirNtOpen(pOpen, fOptions);
    }
    if (RT_FAILURE(rc))
        return rc;
    if (g_enmDirReparseSupport == kReparseUndecided)
        g_enmDirReparseSupport = kReparseSupported;
    FILE_ATTRIBUTE_TAG_INFORMATION TagInfo = {};
    if (!pOpen->fObjDir)
    {
        IO_STATUS_BLOCK Ios;
        if (!NT_SUCCESS(NtQueryInformationFile(pOpen->hDir, &Ios, &TagInfo, sizeof(TagInfo), FileAttributeTagInformation)))
            TagInfo.FileAttributes = 0;
    }
    if (!(TagInfo.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return rc;
    NtClose(pOpen->hDir);
    pOpen->hDir = INVALID_HANDLE_VALUE;
    if (TagInfo.ReparseTag == IO_REPARSE_TAG_SYMLINK)
        return RTERR_IS_A_SYMLINK;
    return rtDirNtOpen(pOpen, fOptions);
}

/* Opens the record's path with pfnOpen and stores the handle on success. */
int rtDirNativeOpenWith(RTDIRINTERNAL *pDir, int (*pfnOpen)(DirNtOpen *pOpen, ULONG fOptions))
{
    DirNtOpen Open;
    Open.pszPath = pDir->pszPath;
    Open.fAccess = kDirAccess;
    int rc = pfnOpen(&Open, kDirOptions);
    if (RT_SUCCESS(rc))
    {
        pDir->hDir      = Open.hDir;
        pDir->fIsObjDir = Open.fObjDir;
    }
    return rc;
}

} // namespace

int rtDirNativeOpen(RTDIRINTERNAL *pDir)
{
    const bool fNoFollow = (pDir->fFlags & RTDIROPEN_NO_FOLLOW) && !pDir->fDirSlash;
    return rtDirNativeOpenWith(pDir, fNoFollow ? rtDirNtOpenNoFollow : rtDirNtOpen);
}

int rtDirNativeOpenFollow(RTDIRINTERNAL *pDir)
{
    return rtDirNativeOpenWith(pDir, rtDirNtOpen);
}

void rtDirFreeRecord(RTDIRINTERNAL *pDir)
{
    pDir->u32Magic = RTDIR_MAGIC_DEAD;
    RTStrRelease(pDir->NtFilterStr.Buffer);
    RTStrRelease(pDir->pszPath);
    RTMemFree(pDir);
}

int RTDirClose(RTDIR hDir)
{
    RTDIRINTERNAL *pDir = hDir;
    if (!RT_VALID_PTR(pDir) || pDir->u32Magic != RTDIR_MAGIC)
        return RTERR_INVALID_PARAMETER;
    /* The record marks itself closed as it is freed. */
    if (pDir->hDir != INVALID_HANDLE_VALUE)
        NtClose(pDir->hDir);
    rtDirFreeRecord(pDir);
    return RTINF_SUCCESS;
}

bool RTDirIsOpenHandle(RTDIR hDir)
{
    return RT_VALID_PTR(hDir) && hDir->u32Magic == RTDIR_MAGIC;
}
