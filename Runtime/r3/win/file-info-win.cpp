/* Describing an open file: FileAllInformation, with console handles described as devices. */
#include <windows.h>
#include <winternl.h>

#include <rt/err.h>
#include <rt/file.h>

#include "fs-win.h"
#include "../nt/internal-nt.h"

namespace {

typedef BOOL (WINAPI *PFNVERIFYCONSOLEIOHANDLE)(HANDLE hHandle);

/* What the mode rule makes of the device attribute alone, without a name: a regular file,
   readable and writable by all. */
constexpr uint32_t kModeDevice = RTFS_DOS_NT_DEVICE | RTFS_TYPE_FILE | 0666;
static_assert(kModeDevice == 0x4081B6, "device mode");

/* The NT query rejects console handles on older platforms; tell them from bad handles. */
bool rtFileIsConsoleOrUnknownHandle(HANDLE hFile)
{
    PFNVERIFYCONSOLEIOHANDLE pfnVerify = (PFNVERIFYCONSOLEIOHANDLE)rtFsGetVerifyConsoleIoHandle();
    if (pfnVerify)
        return pfnVerify(hFile) != FALSE;
    SetLastError(NO_ERROR);
    if (GetFileType(hFile) == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR)
        return false;
    return true;
}

} // namespace

/* Shared with the path query: the serial number of the handle's volume, 0 when unknown. The
   label is not wanted: one too long for the fixed part still leaves that, and with it the
   serial, filled. */
uint32_t rtFsVolumeSerial(HANDLE hFile)
{
    FILE_FS_VOLUME_INFORMATION Info;
    IO_STATUS_BLOCK Ios;
    NTSTATUS rcNt = NtQueryVolumeInformationFile(hFile, &Ios, &Info, sizeof(Info), FileFsVolumeInformation);
    if (NT_SUCCESS(rcNt) || rcNt == rtnt::kStatusBufferOverflow)
        return Info.VolumeSerialNumber;
    return 0;
}

/* Shared with the path query: three kinds of platform record come here. */
void rtFsObjFromNt(RTFSOBJDESC *pObjInfo, const LARGE_INTEGER *pcbEof, const LARGE_INTEGER *pcbAlloc,
                   const LARGE_INTEGER *paTimes, ULONG fAttributes, const char *pszName, uint32_t uReparseTag,
                   RTFSOBJEXTRA enmExtra)
{
    pObjInfo->cbObject         = pcbEof->QuadPart;
    pObjInfo->cbAllocated      = pcbAlloc->QuadPart;
    /* The record's times in the platform's order. */
    static constexpr int64_t RTFSOBJDESC::*s_apTimes[4] =
        { &RTFSOBJDESC::BirthTime, &RTFSOBJDESC::AccessTime, &RTFSOBJDESC::ModificationTime, &RTFSOBJDESC::ChangeTime };
    for (unsigned i = 0; i < 4; i++)
        pObjInfo->*s_apTimes[i] = rtFsTimeFromNt(paTimes[i].QuadPart);
    pObjInfo->fMode = rtFsModeFromDos((fAttributes & 0x7FFFU) << RTFS_DOS_SHIFT, pszName, RTFS_NAME_LEN_UNKNOWN,
                                      uReparseTag, 0);
    rtFsObjSetDefaultExtra(pObjInfo, enmExtra);
}

/* Shared with the path query. The fixed part is enough: the name that follows it is not
   wanted, and the overflow it causes is accepted (the query fills the fixed part first). */
RT_SIZE_HINT_NOINLINE(rtFsObjFromHandle)
NTSTATUS rtFsObjFromHandle(RTFSOBJDESC *pObjInfo, HANDLE hFile, const char *pszName, uint32_t uReparseTag,
                           RTFSOBJEXTRA enmExtra)
{
    union
    {
        FILE_ALL_INFORMATION Info;
        uint8_t abBuf[sizeof(FILE_ALL_INFORMATION)];
    } u; /* read only when the query succeeds or overflows */
    IO_STATUS_BLOCK Ios;
    NTSTATUS rcNt = NtQueryInformationFile(hFile, &Ios, &u, sizeof(u), FileAllInformation);
    if (!NT_SUCCESS(rcNt) && rcNt != rtnt::kStatusBufferOverflow)
        return rcNt;
    const FILE_ALL_INFORMATION *pAll = &u.Info;
    rtFsObjFromNt(pObjInfo, &pAll->StandardInformation.EndOfFile, &pAll->StandardInformation.AllocationSize,
                  &pAll->BasicInformation.CreationTime, pAll->BasicInformation.FileAttributes, pszName, uReparseTag,
                  enmExtra);
    if (enmExtra == RTFSOBJEXTRA_UNIX)
    {
        uint32_t cLinks = pAll->StandardInformation.NumberOfLinks;
        pObjInfo->u.Unix.cHardlinks    = cLinks ? cLinks : 1;
        pObjInfo->u.Unix.INodeId       = (uint64_t)pAll->InternalInformation.IndexNumber.QuadPart;
        pObjInfo->u.Unix.INodeIdDevice = rtFsVolumeSerial(hFile);
    }
    return rtnt::kStatusSuccess;
}

int RTFileQueryInfo(RTFILE hFile, RTFSOBJDESC *pObjInfo, RTFSOBJEXTRA enmExtra)
{
    if (hFile == NIL_RTFILE || !pObjInfo || enmExtra < RTFSOBJEXTRA_NONE || enmExtra > RTFSOBJEXTRA_EASIZE)
        return RTERR_INVALID_PARAMETER;
    if (!RT_VALID_PTR(pObjInfo))
        return RTERR_INVALID_POINTER;

    NTSTATUS rcNt = rtFsObjFromHandle(pObjInfo, (HANDLE)hFile, NULL, 0, enmExtra);
    if (NT_SUCCESS(rcNt))
        return RTINF_SUCCESS;

    int rc = RTErrConvertFromNtStatus(rcNt);
    if (rc == RTERR_INVALID_HANDLE || rc == RTERR_ACCESS_DENIED || rc == RTERR_OBJECT_TYPE_MISMATCH)
    {
        if (!rtFileIsConsoleOrUnknownHandle((HANDLE)hFile))
            return RTERR_INVALID_HANDLE;
    }
    else if (rc != RTERR_INVALID_FUNCTION && rc != RTERR_DEV_INVALID_REQUEST)
        return rc;

    /* A console or other device the file query does not describe. */
    uint8_t *pb = (uint8_t *)pObjInfo;
    for (size_t i = 0; i < sizeof(*pObjInfo); i++)
        pb[i] = 0;
    pObjInfo->enmExtra = enmExtra;
    pObjInfo->fMode = kModeDevice;
    return RTINF_SUCCESS;
}
