/* Mode words from platform attributes, additional attributes, file system kinds and the
   classification of a write that failed for lack of space. */
#include <rt/err.h>
#include <rt/fs.h>
#include <rt/file.h>

#include "fs-win.h"
#include "../nt/internal-nt.h"

namespace {

/* Suffixes that make a file executable, each in four bytes with its dot. */
constexpr char kExecSuffixes[] = ".exe.bat.com.cmd.btm";

bool rtFsHasExecSuffix(const char *pszName, size_t cchName)
{
    if (!pszName)
        return false;
    if (cchName == RTFS_NAME_LEN_UNKNOWN)
        cchName = __builtin_strlen(pszName);
    if (cchName < 4)
        return false;
    /* The dot and the suffix compared as one word, with bit 5 of the suffix's bytes set (the
       upper three of the little-endian word): that lowers capitals and maps no other byte
       onto a lowercase letter, and the suffixes are lowercase letters only. */
    uint32_t uSuffix;
    __builtin_memcpy(&uSuffix, &pszName[cchName - 4], 4);
    uSuffix |= UINT32_C(0x20202000);
    for (size_t off = 0; off + 4 <= sizeof(kExecSuffixes); off += 4)
    {
        uint32_t uExec;
        __builtin_memcpy(&uExec, &kExecSuffixes[off], 4);
        if (uSuffix == uExec)
            return true;
    }
    return false;
}

/* The names file systems report, compared in this order, exactly: one text of
   NUL-terminated names, and the kind of each, then the kind of any other name (the lookup's
   index for no match). */
constexpr char kFsKindNames[] = "NTFS\0FAT\0FAT32\0exFAT\0UDF\0CDFS\0HPFS\0ReFS\0QarnSharedFolderFS";
constexpr unsigned kcFsKindNames = 9;
constexpr uint8_t kFsKinds[kcFsKindNames + 1] =
{
    RTFSKIND_NTFS, RTFSKIND_FAT, RTFSKIND_FAT, RTFSKIND_EXFAT, RTFSKIND_UDF, RTFSKIND_CDFS, RTFSKIND_HPFS,
    RTFSKIND_REFS, RTFSKIND_SHARED_FOLDER, RTFSKIND_UNKNOWN,
};
static_assert(rtFsCountPackedNames(kFsKindNames, sizeof(kFsKindNames)) == kcFsKindNames, "one kind per name");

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
    /* Each variant is zero (empty names included) but for its id, none, and the one link a
       Unix description counts. */
    __builtin_memset(&pObjInfo->u, 0, sizeof(pObjInfo->u));
    /* The Unix, owner and group variants start with their id (a common initial sequence). */
    static_assert(RTFSOBJEXTRA_OWNER == RTFSOBJEXTRA_UNIX + 1 && RTFSOBJEXTRA_GROUP == RTFSOBJEXTRA_UNIX + 2, "kinds");
    static_assert(NIL_RTUID == NIL_RTGID, "one value for no id");
    if ((uint32_t)(enmExtra - RTFSOBJEXTRA_UNIX) <= RTFSOBJEXTRA_GROUP - RTFSOBJEXTRA_UNIX)
        pObjInfo->u.Unix.uid = NIL_RTUID;
    if (enmExtra == RTFSOBJEXTRA_UNIX)
    {
        pObjInfo->u.Unix.gid        = NIL_RTGID;
        pObjInfo->u.Unix.cHardlinks = 1;
    }
}

int rtFsClassifyDiskFull(uint64_t cbNeeded, RTFSKIND enmKind)
{
    /* The largest file of the kinds that have a limit, as a power of two. */
    unsigned cMaxShift;
    switch (enmKind)
    {
        case RTFSKIND_FAT:  cMaxShift = 32; break;
        case RTFSKIND_HPFS: cMaxShift = 31; break;
        case RTFSKIND_CDFS: cMaxShift = 43; break;
        default:            return RTERR_DISK_FULL;
    }
    return cbNeeded >> cMaxShift ? RTERR_FILE_TOO_BIG : RTERR_DISK_FULL;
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

unsigned rtFsFindPackedName(const uint16_t *pwcName, size_t cwcName, const char *pszNames, unsigned cNames)
{
    unsigned iName = 0;
    for (; iName < cNames; iName++)
    {
        size_t i = 0;
        while (pszNames[i] && i < cwcName && pwcName[i] == (uint16_t)(unsigned char)pszNames[i])
            i++;
        if (!pszNames[i] && i == cwcName)
            break;
        while (pszNames[i])
            i++;
        pszNames += i + 1;
    }
    return iName;
}

RTFSKIND rtFsKindFromName(const uint16_t *pwcName, size_t cbName)
{
    return (RTFSKIND)kFsKinds[rtFsFindPackedName(pwcName, cbName / sizeof(uint16_t), kFsKindNames, kcFsKindNames)];
}

int RTFsQueryKind(RTFILE hFile, RTFSKIND *penmKind)
{
    *penmKind = RTFSKIND_UNKNOWN;
    /* Room for names longer than any kind's: a name that does not fit (the query reports an
       overflow) is of no known kind. The lookup reads no further into a name than the
       longest kind's, so the reported length needs no clamp. */
    union
    {
        FILE_FS_ATTRIBUTE_INFORMATION Info;
        uint8_t abBuf[sizeof(FILE_FS_ATTRIBUTE_INFORMATION) + 64];
    } u;
    static_assert(sizeof(u) - offsetof(FILE_FS_ATTRIBUTE_INFORMATION, FileSystemName)
                  > rtFsLongestPackedName(kFsKindNames, sizeof(kFsKindNames)) * sizeof(WCHAR),
                  "room for every kind's name");
    IO_STATUS_BLOCK Ios;
    NTSTATUS rcNt = NtQueryVolumeInformationFile((HANDLE)hFile, &Ios, &u, sizeof(u), FileFsAttributeInformation);
    if (rcNt == rtnt::kStatusBufferOverflow)
        return RTINF_SUCCESS;
    if (!NT_SUCCESS(rcNt))
        return RTErrConvertFromNtStatus(rcNt);
    *penmKind = rtFsKindFromName((const uint16_t *)u.Info.FileSystemName, u.Info.FileSystemNameLength);
    return RTINF_SUCCESS;
}
