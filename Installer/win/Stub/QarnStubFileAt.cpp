/* Files and directories relative to a held directory handle (NtCreateFile with a root
   directory), opened without following reparse points. Wine does not report a Unix symbolic
   link as a reparse point on an open handle; its final path does show where the link led, so
   the directory check compares that too, which holds on Windows as well. */
#include "QarnStubFileAt.h"
#include "QarnStubPathRules.h"

#include <rt/err.h>
#include <rt/fs.h>
#include <rt/nt-path.h>
#include <rt/path.h>
#include <rt/private-sd.h>
#include <rt/string.h>
#include <rt/utf16.h>

#include <windows.h>
#include <winternl.h>

extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE hDir, HANDLE hEvent, PIO_APC_ROUTINE pfnApc, PVOID pvApcCtx,
                                               PIO_STATUS_BLOCK pIos, PVOID pvInfo, ULONG cbInfo,
                                               FILE_INFORMATION_CLASS enmClass, BOOLEAN fSingle,
                                               PUNICODE_STRING pMask, BOOLEAN fRestart);

namespace {

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
/* A held directory lets nobody open it for deletion, which a rename needs too. */
constexpr ULONG kShareHeld = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr ACCESS_MASK kDirAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr ACCESS_MASK kWriteAccess = FILE_GENERIC_WRITE | FILE_READ_ATTRIBUTES;
constexpr ACCESS_MASK kReadAccess = FILE_GENERIC_READ;
constexpr ACCESS_MASK kDeleteAccess = DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr ULONG kNoFollow = FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT;
constexpr FILE_INFORMATION_CLASS kFileStandardInformation = (FILE_INFORMATION_CLASS)5;
constexpr FILE_INFORMATION_CLASS kFileInternalInformation = (FILE_INFORMATION_CLASS)6;
constexpr FILE_INFORMATION_CLASS kFileRenameInformation = (FILE_INFORMATION_CLASS)10;
constexpr FILE_INFORMATION_CLASS kFileDispositionInformation = (FILE_INFORMATION_CLASS)13;
constexpr FILE_INFORMATION_CLASS kFileAttributeTagInformation = (FILE_INFORMATION_CLASS)35;
constexpr FILE_INFORMATION_CLASS kFileDirectoryInformation = (FILE_INFORMATION_CLASS)1;
constexpr NTSTATUS kStatusDeletePending = (NTSTATUS)0xC0000056;
constexpr NTSTATUS kStatusObjectNameCollision = (NTSTATUS)0xC0000035;
constexpr NTSTATUS kStatusBufferOverflow = (NTSTATUS)0x80000005;

struct StandardInfo
{
    LARGE_INTEGER cbAllocated;
    LARGE_INTEGER cbEndOfFile;
    ULONG cLinks;
    BOOLEAN fDeletePending;
    BOOLEAN fDirectory;
};

/* FILE_RENAME_INFORMATION with room for any name the run renames to. */
struct RenameInfo
{
    BOOLEAN fReplaceIfExists;
    HANDLE hRootDir;
    ULONG cbName;
    WCHAR wszName[RTPATH_MAX];
};

struct FileAttributeTag
{
    ULONG fAttributes;
    ULONG uReparseTag;
};

/* A name for the NT interfaces and the units it points into. Every name here comes from a
   path buffer of RTPATH_MAX bytes, and UTF-16 never needs more units than UTF-8 has bytes. */
struct NtName
{
    UNICODE_STRING Name;
    RTUTF16        awc[RTPATH_MAX];
};

/* pszName (UTF-8, may be empty) as a counted UTF-16 name for the NT interfaces. */
int toNtName(const char *pszName, NtName *pNtName)
{
    UNICODE_STRING *pName = &pNtName->Name;
    RTUTF16 *pwsz = pNtName->awc;
    size_t cwc = 0;
    int rc = RTStrToUtf16Ex(pszName, RTSTR_MAX, &pwsz, RT_ELEMENTS(pNtName->awc), &cwc);
    pName->Buffer = cwc ? (PWSTR)pNtName->awc : nullptr;
    pName->Length = (USHORT)(cwc * sizeof(RTUTF16));
    pName->MaximumLength = pName->Length;
    return rc;
}

/* NtCreateFile of pszName (UTF-8, may be empty) relative to hDir; a file it creates gets
   pvSecDesc (null: what it inherits). */
int createAt(HANDLE hDir, const char *pszName, ACCESS_MASK fAccess, ULONG fShare, ULONG uDisposition,
             ULONG fOptions, HANDLE *phFile, void *pvSecDesc = nullptr)
{
    *phFile = INVALID_HANDLE_VALUE;
    NtName Name;
    int rc = toNtName(pszName, &Name);
    if (RT_FAILURE(rc))
        return rc;
    OBJECT_ATTRIBUTES ObjAttr;
    InitializeObjectAttributes(&ObjAttr, &Name.Name, OBJ_CASE_INSENSITIVE, hDir, pvSecDesc);
    IO_STATUS_BLOCK Ios = {};
    NTSTATUS rcNt = NtCreateFile(phFile, fAccess, &ObjAttr, &Ios, nullptr, FILE_ATTRIBUTE_NORMAL, fShare,
                                 uDisposition, fOptions, nullptr, 0);
    if (!NT_SUCCESS(rcNt))
    {
        *phFile = INVALID_HANDLE_VALUE;
        return rcNt == kStatusObjectNameCollision ? RTERR_ALREADY_EXISTS : RTErrConvertFromNtStatus(rcNt);
    }
    return 0;
}

/* The attributes the directory hDir lists for its entry pszName (Wine shows a Unix symbolic
   link to a directory as a reparse point here, though not on a handle opened through it). */
bool listedAsReparsePoint(HANDLE hDir, const char *pszName)
{
    NtName Mask;
    if (RT_FAILURE(toNtName(pszName, &Mask)))
        return false;
    union
    {
        FILE_DIRECTORY_INFORMATION Info;
        uint8_t ab[sizeof(FILE_DIRECTORY_INFORMATION) + RTPATH_MAX * sizeof(WCHAR)];
    } Buf;
    IO_STATUS_BLOCK Ios = {};
    NTSTATUS rcNt = NtQueryDirectoryFile(hDir, nullptr, nullptr, nullptr, &Ios, &Buf, sizeof(Buf),
                                         kFileDirectoryInformation, TRUE, &Mask.Name, TRUE);
    return NT_SUCCESS(rcNt) && (Buf.Info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool isReparsePoint(HANDLE h)
{
    FileAttributeTag Tag = {};
    IO_STATUS_BLOCK Ios = {};
    NTSTATUS rcNt = NtQueryInformationFile(h, &Ios, &Tag, sizeof(Tag), kFileAttributeTagInformation);
    return NT_SUCCESS(rcNt) && (Tag.fAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

/* The identifier of h on its volume (the file index). */
NTSTATUS queryFileId(HANDLE h, uint64_t *pidFile)
{
    IO_STATUS_BLOCK Ios;
    return NtQueryInformationFile(h, &Ios, pidFile, sizeof(*pidFile), kFileInternalInformation);
}

/* The final path of h in UTF-8, without the "\\?\" prefix (and "\\?\UNC\" as "\\"). */
int queryFinalPath(HANDLE h, char *pszPath, size_t cbPath)
{
    WCHAR wszFinal[RTNT_MAX_NAME_UNITS + 1];
    DWORD cwc = GetFinalPathNameByHandleW(h, wszFinal, RTNT_MAX_NAME_UNITS, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (cwc == 0)
        return RTErrConvertFromWin32(GetLastError());
    if (cwc >= RTNT_MAX_NAME_UNITS)
        return RTERR_BUFFER_OVERFLOW;
    const WCHAR *pwsz = wszFinal;
    bool fUnc = false;
    static const WCHAR s_wszLongPrefix[4] = {'\\', '\\', '?', '\\'};
    if (__builtin_memcmp(pwsz, s_wszLongPrefix, sizeof(s_wszLongPrefix)) == 0)
    {
        pwsz += 4;
        if ((pwsz[0] == 'U' || pwsz[0] == 'u') && (pwsz[1] == 'N' || pwsz[1] == 'n') && (pwsz[2] == 'C' || pwsz[2] == 'c')
            && pwsz[3] == '\\')
        {
            pwsz += 2; /* keep "C\" and turn it into "\\" below */
            fUnc = true;
        }
    }
    char *psz = pszPath;
    int rc = RTUtf16ToUtf8Ex((const RTUTF16 *)pwsz, RTSTR_MAX, &psz, cbPath, nullptr);
    if (RT_SUCCESS(rc) && fUnc)
        pszPath[0] = '\\';
    return rc;
}

} /* namespace */

namespace {

/* A path split into its directory (with its trailing separator, so that "C:\" stays a root)
   and its last component (trailing separators dropped). */
struct PathSplit
{
    char szParent[RTPATH_MAX];
    char szName[RTPATH_MAX];
};

/* Splits pszPath and opens its directory into *phParent: INVALID_HANDLE_VALUE when pszPath is
   a root or the directory cannot be opened. */
int openParent(const char *pszPath, PathSplit *pSplit, HANDLE *phParent)
{
    *phParent = INVALID_HANDLE_VALUE;
    int rc = RTStrCopyBuf(pSplit->szParent, sizeof(pSplit->szParent), pszPath);
    if (RT_FAILURE(rc))
        return rc;
    size_t cch = __builtin_strlen(pSplit->szParent);
    while (cch > 1 && RTPathIsSep(pSplit->szParent[cch - 1]))
        pSplit->szParent[--cch] = '\0';
    char *pszName = RTPathFindFilename(pSplit->szParent);
    if (pszName && *pszName && pszName != pSplit->szParent)
    {
        RTStrCopyBuf(pSplit->szName, sizeof(pSplit->szName), pszName);
        *pszName = '\0';
        if (RT_FAILURE(RTNtOpenByPath(pSplit->szParent, kDirAccess, kShareAll, FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT,
                                      OBJ_CASE_INSENSITIVE, phParent, nullptr)))
            *phParent = INVALID_HANDLE_VALUE;
    }
    return 0;
}

} /* namespace */

int OpenDirNoLinks(const char *pszPath, HeldDir **phDir, char *pszFinal, size_t cbFinal)
{
    *phDir = nullptr;
    PathSplit Split;
    char szParentFinal[RTPATH_MAX];
    HANDLE hParent = INVALID_HANDLE_VALUE;
    int rc = openParent(pszPath, &Split, &hParent);
    if (RT_FAILURE(rc))
        return rc;

    bool fParentFinal = false;
    bool fListedAsLink = false;
    HANDLE hDir = INVALID_HANDLE_VALUE;
    if (hParent != INVALID_HANDLE_VALUE)
    {
        fParentFinal = RT_SUCCESS(queryFinalPath(hParent, szParentFinal, sizeof(szParentFinal)));
        rc = createAt(hParent, Split.szName, kDirAccess, kShareHeld, FILE_OPEN, FILE_DIRECTORY_FILE | kNoFollow, &hDir);
        fListedAsLink = RT_SUCCESS(rc) && listedAsReparsePoint(hParent, Split.szName);
        NtClose(hParent);
    }
    else
    {
        /* A root, or a parent the run may not list: the directory by its own path, still without
           following a reparse point in its last component. */
        rc = RTNtOpenByPath(pszPath, kDirAccess, kShareHeld, FILE_DIRECTORY_FILE | kNoFollow, OBJ_CASE_INSENSITIVE,
                            &hDir, nullptr);
    }
    if (RT_FAILURE(rc))
        return rc;

    if (fListedAsLink || isReparsePoint(hDir))
        rc = RTERR_IS_A_SYMLINK;
    else if (fParentFinal && RT_SUCCESS(queryFinalPath(hDir, pszFinal, cbFinal)))
    {
        if (!IsFinalPathOfChild(pszFinal, szParentFinal, Split.szName))
            rc = RTERR_IS_A_SYMLINK;
    }
    else
    {
        /* Some paths have no final path to show (Wine, beyond MAX_PATH): the directory is held all
           the same, and named as given. */
        rc = RTStrCopyBuf(pszFinal, cbFinal, pszPath);
    }
    if (RT_FAILURE(rc))
    {
        NtClose(hDir);
        return rc;
    }
    *phDir = (HeldDir *)hDir;
    return 0;
}

int CheckReachedWithoutLink(void *h, const char *pszPath)
{
    PathSplit Split;
    HANDLE hParent = INVALID_HANDLE_VALUE;
    int rc = openParent(pszPath, &Split, &hParent);
    if (RT_FAILURE(rc) || hParent == INVALID_HANDLE_VALUE)
        return rc;
    char szParentFinal[RTPATH_MAX];
    char szFinal[RTPATH_MAX];
    bool const fFinal = RT_SUCCESS(queryFinalPath(hParent, szParentFinal, sizeof(szParentFinal)))
                     && RT_SUCCESS(queryFinalPath((HANDLE)h, szFinal, sizeof(szFinal)));
    NtClose(hParent);
    /* No final path to show (Wine, beyond MAX_PATH): nothing tells a link, as for a directory. */
    return !fFinal || IsFinalPathOfChild(szFinal, szParentFinal, Split.szName) ? 0 : RTERR_IS_A_SYMLINK;
}

int CreateFileAt(HeldDir *hDir, const char *pszName, bool fRenamable, RTFILE *phFile)
{
    *phFile = NIL_RTFILE;
    /* Private from its creation on, as the directory is: Wine applies no inherited entries. */
    RTFSPRIVATESECDESC SecDesc;
    int rc = RTFsBuildPrivateSecDesc(&SecDesc, RTFSPRIVATEUSER::Process);
    if (RT_FAILURE(rc))
        return rc;
    HANDLE hFile = INVALID_HANDLE_VALUE;
    rc = createAt((HANDLE)hDir, pszName, kWriteAccess, fRenamable ? FILE_SHARE_READ | FILE_SHARE_DELETE : FILE_SHARE_READ,
                  FILE_CREATE, FILE_NON_DIRECTORY_FILE | kNoFollow, &hFile, &SecDesc);
    if (RT_FAILURE(rc))
        return rc;
    return RTFileAdoptNative(phFile, (uintptr_t)hFile);
}

int RenameOverAt(HeldDir *hDir, const char *pszFrom, RTFILE hFile, const char *pszTo)
{
    NtName Name;
    int rc = toNtName(pszTo, &Name);
    if (RT_FAILURE(rc))
        return rc;
    /* A handle for the rename, which needs delete access, of the very file hFile writes. */
    HANDLE h = INVALID_HANDLE_VALUE;
    rc = createAt((HANDLE)hDir, pszFrom, kDeleteAccess, kShareAll, FILE_OPEN, FILE_NON_DIRECTORY_FILE | kNoFollow, &h);
    if (RT_FAILURE(rc))
        return rc;
    uint64_t idWritten = 0;
    uint64_t idFound = 0;
    NTSTATUS rcNt = queryFileId((HANDLE)hFile, &idWritten);
    if (NT_SUCCESS(rcNt))
        rcNt = queryFileId(h, &idFound);
    if (NT_SUCCESS(rcNt) && idFound == idWritten)
    {
        RenameInfo Rename;
        Rename.fReplaceIfExists = TRUE;
        Rename.hRootDir = (HANDLE)hDir;
        Rename.cbName = Name.Name.Length;
        __builtin_memcpy(Rename.wszName, Name.awc, Name.Name.Length);
        IO_STATUS_BLOCK Ios = {};
        rcNt = NtSetInformationFile(h, &Ios, &Rename, offsetof(RenameInfo, wszName) + Name.Name.Length,
                                    kFileRenameInformation);
    }
    NtClose(h);
    if (!NT_SUCCESS(rcNt))
        return RTErrConvertFromNtStatus(rcNt);
    return idFound == idWritten ? 0 : RTERR_MISMATCH;
}

int OpenFileAt(HeldDir *hDir, const char *pszName, bool fDenyWrite, RTFILE *phFile)
{
    *phFile = NIL_RTFILE;
    HANDLE hFile = INVALID_HANDLE_VALUE;
    int rc = createAt((HANDLE)hDir, pszName, kReadAccess, fDenyWrite ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE,
                      FILE_OPEN, FILE_NON_DIRECTORY_FILE | kNoFollow, &hFile);
    if (RT_FAILURE(rc))
        return rc;
    return RTFileAdoptNative(phFile, (uintptr_t)hFile);
}

namespace {

/* Deletes what h, opened for deletion without following a link, names: not when its
   identifier is not idFile (when not 0), a link itself and never its target. Closes h. */
int deleteOpened(HANDLE h, uint64_t idFile)
{
    IO_STATUS_BLOCK Ios = {};
    if (idFile)
    {
        uint64_t idFound = 0;
        if (!NT_SUCCESS(queryFileId(h, &idFound)) || idFound != idFile)
        {
            NtClose(h);
            return RTERR_MISMATCH;
        }
    }
    BOOLEAN fDelete = TRUE;
    NTSTATUS rcNt = NtSetInformationFile(h, &Ios, &fDelete, sizeof(fDelete), kFileDispositionInformation);
    NtClose(h);
    if (rcNt == kStatusDeletePending)
        return 0;
    return NT_SUCCESS(rcNt) ? 0 : RTErrConvertFromNtStatus(rcNt);
}

/* The volume and the identifier on it of the object h. */
struct ObjectIdentity
{
    uint32_t uVolumeSerial;
    uint64_t idObject;
};

int queryObjectIdentity(HANDLE h, ObjectIdentity *pIdentity)
{
    FILE_FS_VOLUME_INFORMATION Volume;
    IO_STATUS_BLOCK Ios;
    NTSTATUS rcNt = NtQueryVolumeInformationFile(h, &Ios, &Volume, sizeof(Volume), FileFsVolumeInformation);
    /* The label, which is not wanted, may not fit: the serial before it is filled all the same. */
    if (NT_SUCCESS(rcNt) || rcNt == kStatusBufferOverflow)
        rcNt = queryFileId(h, &pIdentity->idObject);
    if (!NT_SUCCESS(rcNt))
        return RTErrConvertFromNtStatus(rcNt);
    pIdentity->uVolumeSerial = Volume.VolumeSerialNumber;
    return 0;
}

/* Does pszPath, opened the way any program opens it (links followed), lead to the object that
   hHeld holds? RTERR_MISMATCH when it leads to another one. */
int pathLeadsTo(const char *pszPath, HANDLE hHeld, bool fDirectory)
{
    ObjectIdentity Held, Found;
    int rc = queryObjectIdentity(hHeld, &Held);
    if (RT_FAILURE(rc))
        return rc;
    HANDLE h = INVALID_HANDLE_VALUE;
    /* Attributes only: no sharing conflict with the handles that hold it. */
    rc = RTNtOpenByPath(pszPath, FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                        (fDirectory ? FILE_DIRECTORY_FILE : FILE_NON_DIRECTORY_FILE) | FILE_SYNCHRONOUS_IO_NONALERT,
                        OBJ_CASE_INSENSITIVE, &h, nullptr);
    if (RT_FAILURE(rc))
        return rc;
    rc = queryObjectIdentity(h, &Found);
    NtClose(h);
    if (RT_SUCCESS(rc) && (Found.uVolumeSerial != Held.uVolumeSerial || Found.idObject != Held.idObject))
        rc = RTERR_MISMATCH;
    return rc;
}

} /* namespace */

int RemoveAt(HeldDir *hDir, const char *pszName, bool fDirectory, uint64_t idFile)
{
    HANDLE h = INVALID_HANDLE_VALUE;
    int rc = createAt((HANDLE)hDir, pszName, kDeleteAccess, kShareAll, FILE_OPEN,
                      (fDirectory ? FILE_DIRECTORY_FILE : FILE_NON_DIRECTORY_FILE) | kNoFollow, &h);
    if (RT_FAILURE(rc))
        return rc == RTERR_PATH_NOT_FOUND ? RTERR_FILE_NOT_FOUND : rc;
    return deleteOpened(h, idFile);
}

void ReleaseHeldDir(HeldDir **phDir, const char *pszPath, ReleasedDir *pReleased)
{
    HANDLE hDir = (HANDLE)*phDir;
    *phDir = nullptr;
    pReleased->idDir = 0;
    /* Where the directory is now, should it have been moved all the same (a Linux process
       under Wine is not held back by sharing). */
    if (RT_FAILURE(queryFinalPath(hDir, pReleased->szPath, sizeof(pReleased->szPath))))
        RTStrCopyBuf(pReleased->szPath, sizeof(pReleased->szPath), pszPath);
    if (!NT_SUCCESS(queryFileId(hDir, &pReleased->idDir)))
        pReleased->idDir = 0;
    NtClose(hDir);
}

int RemoveReleasedDir(const ReleasedDir *pReleased)
{
    /* Without its identifier nothing tells it from a directory put in its place. */
    if (!pReleased->idDir)
        return RTERR_MISMATCH;
    HANDLE h = INVALID_HANDLE_VALUE;
    int rc = RTNtOpenByPath(pReleased->szPath, kDeleteAccess, kShareAll, FILE_DIRECTORY_FILE | kNoFollow,
                            OBJ_CASE_INSENSITIVE, &h, nullptr);
    if (RT_FAILURE(rc))
        return rc == RTERR_PATH_NOT_FOUND ? RTERR_FILE_NOT_FOUND : rc;
    return deleteOpened(h, pReleased->idDir);
}

int CheckPathLeadsTo(const char *pszPath, HeldDir *hDir, RTFILE hFile)
{
    int rc = pathLeadsTo(pszPath, (HANDLE)hFile, false /*fDirectory*/);
    if (RT_FAILURE(rc))
        return rc;
    /* The directory too: the packages beside it (cabinets) are looked up there. */
    char szDir[RTPATH_MAX];
    rc = RTStrCopyBuf(szDir, sizeof(szDir), pszPath);
    if (RT_FAILURE(rc))
        return rc;
    char *pszName = RTPathFindFilename(szDir);
    if (pszName)
        *pszName = '\0'; /* the separator stays, so that "C:\" stays a root */
    return pathLeadsTo(szDir, (HANDLE)hDir, true /*fDirectory*/);
}

int QueryFileIdentity(RTFILE hFile, FileIdentity *pIdentity)
{
    StandardInfo Standard;
    IO_STATUS_BLOCK Ios;
    NTSTATUS rcNt = NtQueryInformationFile((HANDLE)hFile, &Ios, &Standard, sizeof(Standard), kFileStandardInformation);
    if (NT_SUCCESS(rcNt))
        rcNt = queryFileId((HANDLE)hFile, &pIdentity->idFile);
    if (!NT_SUCCESS(rcNt))
        return RTErrConvertFromNtStatus(rcNt);
    pIdentity->cbFile = (uint64_t)Standard.cbEndOfFile.QuadPart;
    return 0;
}

void CloseDirHandle(HeldDir *hDir)
{
    if (hDir)
        NtClose((HANDLE)hDir);
}
