/* Mode words from platform attributes, additional attributes, file system kinds and the
   classification of a write that failed for lack of space. */
#include <rt/err.h>
#include <rt/fs.h>
#include <rt/file.h>

#include "fs-win.h"
#include "../nt/internal-nt.h"

namespace {

/* Suffixes that make a file executable. */
constexpr char kExecSuffixes[][4] = { "exe", "bat", "com", "cmd", "btm" };

bool rtFsHasExecSuffix(const char *pszName, size_t cchName)
{
    if (!pszName)
        return false;
    if (cchName == RTFS_NAME_LEN_UNKNOWN)
    {
        cchName = 0;
        while (pszName[cchName])
            cchName++;
    }
    if (cchName < 4 || pszName[cchName - 4] != '.')
        return false;
    char szSuffix[4];
    for (size_t i = 0; i < 3; i++)
    {
        char ch = pszName[cchName - 3 + i];
        szSuffix[i] = ch >= 'A' && ch <= 'Z' ? (char)(ch + ('a' - 'A')) : ch;
    }
    for (const char *pszExec : kExecSuffixes)
        if (szSuffix[0] == pszExec[0] && szSuffix[1] == pszExec[1] && szSuffix[2] == pszExec[2])
            return true;
    return false;
}

struct FsKindName
{
    const char *pszName;
    RTFSKIND    enmKind;
};

/* Compared in this order, exactly. */
constexpr FsKindName kFsKindNames[] =
{
    { "NTFS",               RTFSKIND_NTFS },
    { "FAT",                RTFSKIND_FAT },
    { "FAT32",              RTFSKIND_FAT },
    { "exFAT",              RTFSKIND_EXFAT },
    { "UDF",                RTFSKIND_UDF },
    { "CDFS",               RTFSKIND_CDFS },
    { "HPFS",               RTFSKIND_HPFS },
    { "ReFS",               RTFSKIND_REFS },
    { "QarnSharedFolderFS", RTFSKIND_SHARED_FOLDER },
};

} // namespace

uint32_t rtFsModeFromDos(uint32_t fMode, const char *pszName, size_t cchName, uint32_t uReparseTag, uint32_t fTypeHint)
{
    fMode &= ~UINT32_C(0xFFFF);
    if (fTypeHint == RTFS_TYPE_DIRECTORY)
        fMode |= RTFS_DOS_DIRECTORY;

    if (fMode & RTFS_DOS_DIRECTORY)
        fMode |= RTFS_TYPE_DIRECTORY | RTFS_UNIX_ALL_READ | RTFS_UNIX_ALL_EXECUTE;
    else if (rtFsHasExecSuffix(pszName, cchName))
        fMode |= RTFS_TYPE_FILE | RTFS_UNIX_ALL_READ | RTFS_UNIX_ALL_EXECUTE;
    else
        fMode |= RTFS_TYPE_FILE | RTFS_UNIX_ALL_READ;

    if ((fMode & RTFS_DOS_NT_REPARSE_POINT) && uReparseTag == RTFS_REPARSE_TAG_SYMLINK)
        fMode = (fMode & ~RTFS_TYPE_MASK) | RTFS_TYPE_SYMLINK;

    if (!(fMode & RTFS_DOS_READONLY) || (fMode & RTFS_DOS_DIRECTORY))
        fMode |= RTFS_UNIX_ALL_WRITE;
    return fMode;
}

void rtFsObjSetDefaultExtra(RTFSOBJDESC *pObjInfo, RTFSOBJEXTRA enmExtra)
{
    pObjInfo->enmExtra = enmExtra;
    switch (enmExtra)
    {
        case RTFSOBJEXTRA_UNIX:
            pObjInfo->u.Unix.uid           = NIL_RTUID;
            pObjInfo->u.Unix.gid           = NIL_RTGID;
            pObjInfo->u.Unix.cHardlinks    = 1;
            pObjInfo->u.Unix.INodeIdDevice = 0;
            pObjInfo->u.Unix.INodeId       = 0;
            pObjInfo->u.Unix.fFlags        = 0;
            pObjInfo->u.Unix.GenerationId  = 0;
            pObjInfo->u.Unix.Device        = 0;
            break;
        case RTFSOBJEXTRA_OWNER:
            pObjInfo->u.Owner.uid       = NIL_RTUID;
            pObjInfo->u.Owner.szName[0] = '\0';
            break;
        case RTFSOBJEXTRA_GROUP:
            pObjInfo->u.Group.gid       = NIL_RTGID;
            pObjInfo->u.Group.szName[0] = '\0';
            break;
        case RTFSOBJEXTRA_EASIZE:
            pObjInfo->u.EASize.cb = 0;
            break;
        case RTFSOBJEXTRA_NONE:
        default:
            break;
    }
}

uint64_t rtFsKindMaxFileSize(RTFSKIND enmKind)
{
    switch (enmKind)
    {
        case RTFSKIND_FAT:  return UINT64_C(1) << 32;
        case RTFSKIND_HPFS: return UINT64_C(1) << 31;
        case RTFSKIND_CDFS: return UINT64_C(1) << 43;
        default:            return 0;
    }
}

int rtFsClassifyDiskFull(uint64_t cbNeeded, RTFSKIND enmKind)
{
    uint64_t cbMax = rtFsKindMaxFileSize(enmKind);
    return cbMax && cbNeeded >= cbMax ? RTERR_FILE_TOO_BIG : RTERR_DISK_FULL;
}

int rtFileCheckSizeForDiskFull(RTFILE hFile, uint64_t cbNeeded)
{
    /* Every file system takes files this small; no need to ask the volume. */
    if (cbNeeded < UINT64_C(0x7FFFFFFF))
        return RTERR_DISK_FULL;
    RTFSKIND enmKind = RTFSKIND_UNKNOWN;
    RTFsQueryKind(hFile, &enmKind);
    return rtFsClassifyDiskFull(cbNeeded, enmKind);
}

RTFSKIND rtFsKindFromName(const uint16_t *pwcName, size_t cbName)
{
    size_t cwcName = cbName / sizeof(uint16_t);
    for (const FsKindName &Entry : kFsKindNames)
    {
        size_t cch = 0;
        while (Entry.pszName[cch])
            cch++;
        if (cch != cwcName)
            continue;
        size_t i = 0;
        while (i < cch && pwcName[i] == (uint16_t)(unsigned char)Entry.pszName[i])
            i++;
        if (i == cch)
            return Entry.enmKind;
    }
    return RTFSKIND_UNKNOWN;
}

int RTFsQueryKind(RTFILE hFile, RTFSKIND *penmKind)
{
    *penmKind = RTFSKIND_UNKNOWN;
    union
    {
        FILE_FS_ATTRIBUTE_INFORMATION Info;
        uint8_t abBuf[4112];
    } u;
    IO_STATUS_BLOCK Ios = {};
    NTSTATUS rcNt = NtQueryVolumeInformationFile((HANDLE)hFile, &Ios, &u, sizeof(u), FileFsAttributeInformation);
    if (!NT_SUCCESS(rcNt))
        return RTErrConvertFromNtStatus(rcNt);
    size_t cbName = u.Info.FileSystemNameLength;
    size_t cbMaxName = sizeof(u) - offsetof(FILE_FS_ATTRIBUTE_INFORMATION, FileSystemName);
    if (cbName > cbMaxName)
        cbName = cbMaxName;
    *penmKind = rtFsKindFromName((const uint16_t *)u.Info.FileSystemName, cbName);
    return RTINF_SUCCESS;
}
