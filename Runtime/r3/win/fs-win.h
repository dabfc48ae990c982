/* Internal helpers shared by the file, directory and path-query functions: mode words from
   platform attributes, time conversion, the additional attributes, the disk-full
   classification, and the seam to optional platform functions. */
#ifndef RT_R3_WIN_FS_WIN_H
#define RT_R3_WIN_FS_WIN_H

#include <windows.h>
#include <winternl.h>

#include <rt/fs.h>
#include <rt/file.h>

/* Reparse tag of a symbolic link. */
#define RTFS_REPARSE_TAG_SYMLINK UINT32_C(0xA000000C)

/* Mode word from platform attributes already shifted into the upper half (fMode), an optional
   name (cchName RTFS_NAME_LEN_UNKNOWN: measure it), a reparse tag and a type hint (RTFS_TYPE_DIRECTORY or 0). */
#define RTFS_NAME_LEN_UNKNOWN (~(size_t)0)
uint32_t rtFsModeFromDos(uint32_t fMode, const char *pszName, size_t cchName, uint32_t uReparseTag, uint32_t fTypeHint);

/* Platform time (100 ns units since 1601) to nanoseconds since 1970, modulo 2^64. */
inline int64_t rtFsTimeFromNt(int64_t iNtTime)
{
    return (int64_t)((uint64_t)iNtTime * 100U - UINT64_C(11644473600000000000));
}

/* Sets the additional attributes of a record for enmExtra the way a query without owner
   information does: ids none, one link, everything else zero. */
void rtFsObjSetDefaultExtra(RTFSOBJDESC *pObjInfo, RTFSOBJEXTRA enmExtra);

/* Status for a write that failed for lack of space when the file needed cbNeeded bytes on a
   file system of that kind: RTERR_FILE_TOO_BIG at or above the kind's largest file (FAT
   2^32 bytes, HPFS 2^31, CDFS 2^43, the others without limit), else RTERR_DISK_FULL. */
int rtFsClassifyDiskFull(uint64_t cbNeeded, RTFSKIND enmKind);
/* As above, querying the kind of the handle's volume only when the size needs it. */
int rtFileCheckSizeForDiskFull(RTFILE hFile, uint64_t cbNeeded);
/* The index of the UTF-16 name (cwcName units) among cNames NUL-terminated ASCII names packed
   in one text, compared exactly; cNames when it is none of them. */
unsigned rtFsFindPackedName(const uint16_t *pwcName, size_t cwcName, const char *pszNames, unsigned cNames);
/* The number of names in such a text of cbNames bytes (its terminators), for checking counts. */
constexpr unsigned rtFsCountPackedNames(const char *pszNames, size_t cbNames)
{
    return cbNames ? (pszNames[0] == '\0') + rtFsCountPackedNames(pszNames + 1, cbNames - 1) : 0;
}
/* The length of the longest name in such a text, for checking buffer sizes. */
constexpr size_t rtFsLongestPackedName(const char *pszNames, size_t cbNames)
{
    size_t cchLongest = 0;
    size_t cchName = 0;
    for (size_t off = 0; off < cbNames; off++)
    {
        if (pszNames[off])
            cchName++;
        else
        {
            cchLongest = cchName > cchLongest ? cchName : cchLongest;
            cchName = 0;
        }
    }
    return cchLongest;
}
/* File system kind from the name the volume reports (UTF-16, cbName bytes). */
RTFSKIND rtFsKindFromName(const uint16_t *pwcName, size_t cbName);

/* The common fields of a record: sizes, the four platform times in the order every platform
   record keeps them (creation, last access, last write, change), the mode from the attributes
   (pszName decides execute permission) and the default additional attributes for enmExtra. */
void rtFsObjFromNt(RTFSOBJDESC *pObjInfo, const LARGE_INTEGER *pcbEof, const LARGE_INTEGER *pcbAlloc,
                   const LARGE_INTEGER *paTimes, ULONG fAttributes, const char *pszName, uint32_t uReparseTag,
                   RTFSOBJEXTRA enmExtra);
/* Describes an open object from FileAllInformation (pszName decides execute permission),
   with the Unix-style additional attributes (links, file index, volume serial) for
   RTFSOBJEXTRA_UNIX. Returns the query's status; the record is filled only on success. */
NTSTATUS rtFsObjFromHandle(RTFSOBJDESC *pObjInfo, HANDLE hFile, const char *pszName, uint32_t uReparseTag,
                           RTFSOBJEXTRA enmExtra);
/* The serial number of the volume the handle lives on; 0 when the query fails. */
uint32_t rtFsVolumeSerial(HANDLE hFile);

/* The path query's parent-directory step alone (the description from the parent's entry);
   the full query reaches it when the object itself cannot be opened. */
int rtPathQueryObjInfoByParent(const char *pszPath, RTFSOBJDESC *pObjInfo, RTFSOBJEXTRA enmExtra);

/* The buffer both directory listings of the path query use (the parent's entry, an object
   directory's entries): RTFS_LIST_BUF_SIZE bytes, released with RTMemFree; null when out of
   memory. */
#define RTFS_LIST_BUF_SIZE 8312
void *rtFsAllocListBuf(void);

/* Splits an NT name at its last separator (one trailing '\' ignored); without one the parent is ".". */
void rtFsSplitNtName(const UNICODE_STRING *pName, UNICODE_STRING *pParent, UNICODE_STRING *pFinal);
/* Describes a name in the NT object namespace from its object directory's listing. */
int rtFsQueryNtObjectDir(const UNICODE_STRING *pName, HANDLE hRootDir, RTFSOBJDESC *pObjInfo, RTFSOBJEXTRA enmExtra);

/*
 * Optional platform functions, in one place.
 */
/* NtQueryFullAttributesFile as runtime initialisation found it; null before RTR3Init or when missing. */
void *rtFsGetNtQueryFullAttributesFile(void);
/* kernel32's VerifyConsoleIoHandle, looked up once; null when missing. */
void *rtFsGetVerifyConsoleIoHandle(void);

#endif
