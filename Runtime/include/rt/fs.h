/* File system objects: the object information record, the mode word and file system kinds. */
#ifndef RT_FS_H
#define RT_FS_H

#include <rt/cdefs.h>

/* Mode word: bits 0-8 Unix permissions, bits 12-15 the type, bits 16-31 the platform's
   file attributes shifted left by 16. */
#define RTFS_UNIX_MASK              0x000001FFU /* permission bits (owner, group, others) */
#define RTFS_UNIX_ALL_ACCESS_PERMS  0x000001FFU /* 0777 */
#define RTFS_UNIX_ALL_READ          0x00000124U /* 0444 */
#define RTFS_UNIX_ALL_WRITE         0x00000092U /* 0222 */
#define RTFS_UNIX_ALL_EXECUTE       0x00000049U /* 0111 */

#define RTFS_TYPE_MASK              0x0000F000U /* type field */
#define RTFS_TYPE_DEV_CHAR          0x00002000U /* character device */
#define RTFS_TYPE_DIRECTORY         0x00004000U /* directory */
#define RTFS_TYPE_FILE              0x00008000U /* regular file */
#define RTFS_TYPE_SYMLINK           0x0000A000U /* symbolic link */

#define RTFS_DOS_SHIFT              16          /* platform attributes sit in the upper half */
#define RTFS_DOS_MASK               0x7FFF0000U /* the 15 attribute bits carried over */
#define RTFS_DOS_READONLY           0x00010000U
#define RTFS_DOS_HIDDEN             0x00020000U
#define RTFS_DOS_SYSTEM             0x00040000U
#define RTFS_DOS_DIRECTORY          0x00100000U
#define RTFS_DOS_ARCHIVED           0x00200000U
#define RTFS_DOS_NT_DEVICE          0x00400000U
#define RTFS_DOS_NT_NORMAL          0x00800000U
#define RTFS_DOS_NT_TEMPORARY       0x01000000U
#define RTFS_DOS_NT_SPARSE_FILE     0x02000000U
#define RTFS_DOS_NT_REPARSE_POINT   0x04000000U
#define RTFS_DOS_NT_COMPRESSED      0x08000000U
#define RTFS_DOS_NT_OFFLINE         0x10000000U
#define RTFS_DOS_NT_NOT_CONTENT_INDEXED 0x20000000U
#define RTFS_DOS_NT_ENCRYPTED       0x40000000U

/* Which variant of RTFSOBJDESC::u is valid. */
enum RTFSOBJEXTRA : uint32_t
{
    RTFSOBJEXTRA_NONE   = 1, /* nothing beyond the common fields */
    RTFSOBJEXTRA_UNIX   = 2, /* owner, group, link count, file index and its device */
    RTFSOBJEXTRA_OWNER  = 3, /* owner id and name */
    RTFSOBJEXTRA_GROUP  = 4, /* group id and name */
    RTFSOBJEXTRA_EASIZE = 5  /* extended-attribute size */
};

/* Owner/group id meaning "none". */
#define NIL_RTUID ((uint32_t)-1)
#define NIL_RTGID ((uint32_t)-1)

/* Description of a file system object. Times are nanoseconds since 1970-01-01 UTC. */
struct RTFSOBJDESC
{
    int64_t      cbObject;          /* logical size (end of file) */
    int64_t      cbAllocated;       /* bytes allocated on the volume */
    int64_t      AccessTime;        /* last access */
    int64_t      ModificationTime;  /* last data write */
    int64_t      ChangeTime;        /* last attribute or data change */
    int64_t      BirthTime;         /* creation */
    uint32_t     fMode;             /* RTFS_TYPE_*, RTFS_UNIX_*, RTFS_DOS_* */
    RTFSOBJEXTRA enmExtra;          /* valid variant of u */
    union
    {
        struct
        {
            uint32_t uid;           /* owner id, NIL_RTUID when none */
            uint32_t gid;           /* group id, NIL_RTGID when none */
            uint32_t cHardlinks;    /* hard-link count, at least 1 */
            uint32_t INodeIdDevice; /* device of the file index: the volume serial number */
            uint64_t INodeId;       /* file index, unique per volume */
            uint32_t fFlags;        /* always 0 here */
            uint32_t GenerationId;  /* always 0 here */
            uint32_t Device;        /* always 0 here */
        } Unix;
        struct
        {
            uint32_t uid;           /* owner id */
            char     szName[36];    /* owner name, NUL-terminated */
        } Owner;
        struct
        {
            uint32_t gid;           /* group id */
            char     szName[36];    /* group name, NUL-terminated */
        } Group;
        struct
        {
            uint64_t cb;            /* extended-attribute size */
        } EASize;
    } u;
};
static_assert(sizeof(((RTFSOBJDESC *)0)->u) == 40, "additional attributes are 40 bytes");

/* Kind of file system a handle lives on. */
enum RTFSKIND : uint32_t
{
    RTFSKIND_UNKNOWN       = 0,
    RTFSKIND_UDF           = 1,
    RTFSKIND_CDFS          = 2,
    RTFSKIND_SHARED_FOLDER = 4,
    RTFSKIND_NTFS          = 18,
    RTFSKIND_FAT           = 19, /* FAT and FAT32 */
    RTFSKIND_EXFAT         = 20,
    RTFSKIND_REFS          = 21,
    RTFSKIND_HPFS          = 29
};

#endif
