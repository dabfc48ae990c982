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

} // namespace

int rtDirNativeOpen(RTDIRINTERNAL *pDir)
{
    UNICODE_STRING NtName;
    HANDLE hRootDir = NULL;
    int rc = RTNtNameFromPath(&NtName, &hRootDir, pDir->pszPath);
    if (RT_FAILURE(rc))
        return rc;
    /* Only raw NT paths may name NT object directories. */
    const bool fObjDirAllowed = RTPathIsNtPassthru(pDir->pszPath);

    ACCESS_MASK fAccess = kDirAccess;
    ULONG fOptions = kDirOptions;
    if ((pDir->fFlags & RTDIROPEN_NO_FOLLOW) && !pDir->fDirSlash && g_enmDirReparseSupport != kReparseUnsupported)
        fOptions |= FILE_OPEN_REPARSE_POINT;

    for (;;)
    {
        HANDLE hDir = INVALID_HANDLE_VALUE;
        bool fObjDir = false;
        rc = RTNtOpenRelative(hRootDir, &NtName, fAccess, kDirShare, fOptions, OBJ_CASE_INSENSITIVE, &hDir,
                              fObjDirAllowed ? &fObjDir : NULL);
        if (rc == RTERR_ACCESS_DENIED && (fAccess & FILE_TRAVERSE))
        {
            fAccess &= ~(ACCESS_MASK)FILE_TRAVERSE;
            continue;
        }
        if (fOptions & FILE_OPEN_REPARSE_POINT)
        {
            if (rc == RTERR_INVALID_PARAMETER)
            {
                if (g_enmDirReparseSupport == kReparseUndecided)
                    g_enmDirReparseSupport = kReparseUnsupported;
                fOptions &= ~(ULONG)FILE_OPEN_REPARSE_POINT;
                continue;
            }
            if (RT_SUCCESS(rc))
            {
                if (g_enmDirReparseSupport == kReparseUndecided)
                    g_enmDirReparseSupport = kReparseSupported;
                FILE_ATTRIBUTE_TAG_INFORMATION TagInfo = {};
                if (!fObjDir)
                {
                    IO_STATUS_BLOCK Ios = {};
                    if (!NT_SUCCESS(NtQueryInformationFile(hDir, &Ios, &TagInfo, sizeof(TagInfo), FileAttributeTagInformation)))
                        TagInfo.FileAttributes = 0;
                }
                if (TagInfo.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                {
                    NtClose(hDir);
                    if (TagInfo.ReparseTag == IO_REPARSE_TAG_SYMLINK)
                    {
                        rc = RTERR_IS_A_SYMLINK;
                        break;
                    }
                    /* A junction or mount point: open what it points to. */
                    fOptions &= ~(ULONG)FILE_OPEN_REPARSE_POINT;
                    continue;
                }
            }
        }
        if (RT_SUCCESS(rc))
        {
            pDir->hDir = hDir;
            pDir->fIsObjDir = fObjDir;
        }
        break;
    }

    RTNtNameFree(&NtName);
    return rc;
}

void rtDirFreeRecord(RTDIRINTERNAL *pDir)
{
    pDir->u32Magic = RTDIR_MAGIC_DEAD;
    RTStrRelease(pDir->NtFilterStr.Buffer);
    pDir->NtFilterStr.Buffer = NULL;
    RTMemFree(pDir->pvBuf);
    pDir->pvBuf = NULL;
    RTMemFree(pDir);
}

int RTDirClose(RTDIR hDir)
{
    RTDIRINTERNAL *pDir = hDir;
    if (!RT_VALID_PTR(pDir) || pDir->u32Magic != RTDIR_MAGIC)
        return RTERR_INVALID_PARAMETER;
    pDir->u32Magic = RTDIR_MAGIC_DEAD;
    if (pDir->hDir != INVALID_HANDLE_VALUE)
        NtClose(pDir->hDir);
    pDir->hDir = INVALID_HANDLE_VALUE;
    rtDirFreeRecord(pDir);
    return RTINF_SUCCESS;
}

bool RTDirIsOpenHandle(RTDIR hDir)
{
    return RT_VALID_PTR(hDir) && hDir->u32Magic == RTDIR_MAGIC;
}
