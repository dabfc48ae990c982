/* Deleting a file through the NT interface: the object is opened itself (never a link's
   target), checked, and only then marked for deletion. */
#include <windows.h>
#include <winternl.h>

#include <rt/err.h>
#include <rt/file.h>
#include <rt/nt-path.h>

#include "../nt/internal-nt.h"

namespace {

// DELETE is what setting the disposition needs, FILE_READ_ATTRIBUTES serves the attribute queries
// before it, and the synchronous open option requires SYNCHRONIZE.
constexpr ACCESS_MASK kRemoveAccess = DELETE | SYNCHRONIZE | FILE_READ_ATTRIBUTES; /* 0x110080 */
// FILE_NON_DIRECTORY_FILE makes the open itself fail on a directory, before any attribute is
// looked at.
constexpr ULONG kRemoveOptions = FILE_OPEN_FOR_BACKUP_INTENT | FILE_NON_DIRECTORY_FILE
                               | FILE_SYNCHRONOUS_IO_NONALERT;                   /* 0x4060 */
// Sharing everything lets the open succeed beside handles that others hold for reading or writing,
// as long as those handles share deletion themselves.
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/* Checks the opened object and marks it for deletion. */
int rtFileRemoveOpened(HANDLE hFile, bool fOpenedReparsePoint)
{
    IO_STATUS_BLOCK Ios;
    NTSTATUS rcNt;
    if (fOpenedReparsePoint)
    {
        // The three statuses let through below mean that this information class is not available;
        // the basic attributes then decide alone. Any other failure ends the removal with the file
        // untouched.
        FILE_ATTRIBUTE_TAG_INFORMATION TagInfo = {};
        rcNt = NtQueryInformationFile(hFile, &Ios, &TagInfo, sizeof(TagInfo), FileAttributeTagInformation);
        if (NT_SUCCESS(rcNt))
        {
            if (TagInfo.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                return RTERR_IS_A_SYMLINK;
        }
        else if (   rcNt != rtnt::kStatusInvalidParameter
                 && rcNt != rtnt::kStatusNotImplemented
                 && rcNt != rtnt::kStatusInvalidInfoClass)
            return RTErrConvertFromNtStatus(rcNt);
    }

    FILE_BASIC_INFORMATION BasicInfo = {};
    rcNt = NtQueryInformationFile(hFile, &Ios, &BasicInfo, sizeof(BasicInfo), FileBasicInformation);
    if (!NT_SUCCESS(rcNt))
        return RTErrConvertFromNtStatus(rcNt);
    if (BasicInfo.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return RTERR_IS_A_DIRECTORY;
    if (BasicInfo.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return RTERR_IS_A_SYMLINK;

    // This only sets the delete-on-close state: the name goes away once the handles to the file
    // are closed, so the caller's NtClose is part of the removal. A read-only file is refused
    // here.
    FILE_DISPOSITION_INFORMATION Disposition;
    Disposition.DoDeleteFile = TRUE;
    rcNt = NtSetInformationFile(hFile, &Ios, &Disposition, sizeof(Disposition), FileDispositionInformation);
    if (!NT_SUCCESS(rcNt))
        return RTErrConvertFromNtStatus(rcNt);
    return RTINF_SUCCESS;
}

} // namespace

int RTFileRemove(const char *pszPath)
{
    if (!pszPath)
        return RTERR_INVALID_PARAMETER;
    if (!RT_VALID_PTR(pszPath))
        return RTERR_INVALID_POINTER;

    UNICODE_STRING NtName;
    HANDLE hRootDir = NULL;
    int rc = RTNtNameFromPath(&NtName, &hRootDir, pszPath);
    if (RT_FAILURE(rc))
        return rc;

    OBJECT_ATTRIBUTES ObjAttr;
    // ObjAttr points at NtName rather than copying it, so the name has to stay allocated until the
    // second open attempt is over.
    rtNtInitObjAttr(&ObjAttr, &NtName, OBJ_CASE_INSENSITIVE, hRootDir);
    HANDLE hFile = INVALID_HANDLE_VALUE;
    IO_STATUS_BLOCK Ios;
    bool fOpenedReparsePoint = true;
    // FILE_OPEN never creates, so a missing file comes back as a failure status.
    NTSTATUS rcNt = NtCreateFile(&hFile, kRemoveAccess, &ObjAttr, &Ios, NULL, FILE_ATTRIBUTE_NORMAL, kShareAll,
                                 FILE_OPEN, kRemoveOptions | FILE_OPEN_REPARSE_POINT, NULL, 0);
    if (rcNt == rtnt::kStatusInvalidParameter)
    {
        /* The platform does not know FILE_OPEN_REPARSE_POINT. */
        fOpenedReparsePoint = false;
        Ios = IO_STATUS_BLOCK();
        rcNt = NtCreateFile(&hFile, kRemoveAccess, &ObjAttr, &Ios, NULL, FILE_ATTRIBUTE_NORMAL, kShareAll,
                            FILE_OPEN, kRemoveOptions, NULL, 0);
    }
    RTNtNameFree(&NtName);
    if (!NT_SUCCESS(rcNt))
        return RTErrConvertFromNtStatus(rcNt);

    rc = rtFileRemoveOpened(hFile, fOpenedReparsePoint);
    // The handle is closed whether or not the marking worked. A close failure is reported only
    // after a success, so an earlier error is not overwritten.
    rcNt = NtClose(hFile);
    if (RT_SUCCESS(rc) && !NT_SUCCESS(rcNt))
        rc = RTErrConvertFromNtStatus(rcNt);
    return rc;
}
