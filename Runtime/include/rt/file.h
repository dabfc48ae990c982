/* Files: open, read, write, position, query, delete and close, by UTF-8 path. */
#ifndef RT_FILE_H
#define RT_FILE_H

#include <rt/cdefs.h>
#include <rt/fs.h>

/* A file handle is the platform handle value itself. */
typedef void *RTFILE;
/* The platform's invalid handle value (all bits set). */
#define NIL_RTFILE ((RTFILE)~(uintptr_t)0)

/* Open flags (64 bits; only the low half carries meaning). */
#define RTFOPEN_READ               UINT64_C(0x00000001) /* read data */
#define RTFOPEN_WRITE              UINT64_C(0x00000002) /* write data */
#define RTFOPEN_READWRITE          UINT64_C(0x00000003) /* read and write data */
#define RTFOPEN_ACCESS_MASK        UINT64_C(0x00000003)
#define RTFOPEN_APPEND             UINT64_C(0x00000004) /* writes go to the end */
#define RTFOPEN_DENY_READ          UINT64_C(0x00000010) /* others may not read */
#define RTFOPEN_DENY_WRITE         UINT64_C(0x00000020) /* others may not write */
#define RTFOPEN_DENY_READWRITE     UINT64_C(0x00000030) /* others may neither read nor write */
#define RTFOPEN_ALLOW_DELETE       UINT64_C(0x00000040) /* others may delete (alone or with a DENY_*) */
#define RTFOPEN_DENY_NONE          UINT64_C(0x00000080) /* others may read and write */
#define RTFOPEN_DENY_MASK          UINT64_C(0x000000F0) /* sharing field */
#define RTFOPEN_OPEN_OR_CREATE     UINT64_C(0x00000100) /* open, create when missing */
#define RTFOPEN_CREATE_NEW         UINT64_C(0x00000200) /* create, fail when it exists */
#define RTFOPEN_CREATE_OR_REPLACE  UINT64_C(0x00000300) /* create, replace when it exists */
#define RTFOPEN_OPEN_EXISTING      UINT64_C(0x00000700) /* open, fail when missing */
#define RTFOPEN_ACTION_MASK        UINT64_C(0x00000700) /* action field */
#define RTFOPEN_NO_INDEX           UINT64_C(0x00000800) /* created/replaced file is not content-indexed */
#define RTFOPEN_TRUNCATE           UINT64_C(0x00001000) /* truncate an opened existing file */
#define RTFOPEN_INHERIT            UINT64_C(0x00002000) /* inheritable by child processes */
#define RTFOPEN_WRITE_THROUGH      UINT64_C(0x00008000) /* writes go through to the device */
#define RTFOPEN_ATTR_READ          UINT64_C(0x00010000) /* read attributes */
#define RTFOPEN_ATTR_WRITE         UINT64_C(0x00020000) /* write attributes */
#define RTFOPEN_ATTR_MASK          UINT64_C(0x00030000)
#define RTFOPEN_ASYNC              UINT64_C(0x00040000) /* overlapped input and output */
#define RTFOPEN_NO_CACHE           UINT64_C(0x00080000) /* unbuffered input and output */
#define RTFOPEN_CREATE_MODE_SHIFT  20                   /* Unix create mode x 0x100000 (not applied here) */
#define RTFOPEN_CREATE_MODE_MASK   UINT64_C(0x1FF00000)
#define RTFOPEN_TEMPORARY          UINT64_C(0x40000000) /* deleted when the last handle closes */
/* Create mode as open-flags bits, e.g. RTFOPEN_CREATE_MODE(0700) == 0x1C000000. */
#define RTFOPEN_CREATE_MODE(m)     ((uint64_t)(m) << RTFOPEN_CREATE_MODE_SHIFT)

/* What an open did (optional output of RTFileOpenPathEx). */
enum RTFACTION : uint32_t
{
    RTFACTION_INVALID   = 0, /* nothing (failure) */
    RTFACTION_OPENED    = 1, /* an existing file was opened */
    RTFACTION_CREATED   = 2, /* a new file was created */
    RTFACTION_REPLACED  = 3, /* an existing file was replaced */
    RTFACTION_TRUNCATED = 4, /* an existing file was opened and truncated */
    RTFACTION_EXISTS    = 5  /* creation failed because the file exists */
};

/* Seek origins. */
#define RTFSEEK_BEGIN   0U
#define RTFSEEK_CURRENT 1U
#define RTFSEEK_END     2U

/* Validates the open flags and completes them (defaults filled in, high half cleared). */
int RTFileCheckOpenFlags(uint64_t *pfOpen);
/* Opens or creates; *phFile is NIL first and holds the handle only on success. */
int RTFileOpenPath(RTFILE *phFile, const char *pszPath, uint64_t fOpen);
/* As RTFileOpenPath, also reporting what was done (penmAction may be null). */
int RTFileOpenPathEx(const char *pszPath, uint64_t fOpen, RTFILE *phFile, RTFACTION *penmAction);
/* Closes the handle; NIL is success. */
int RTFileClose(RTFILE hFile);
/* Without pcbRead: reads exactly cbToRead bytes or fails (-110 at end of file). With it: one read, may be short. */
int RTFileRead(RTFILE hFile, void *pvBuf, size_t cbToRead, size_t *pcbRead);
/* Without pcbWritten: writes everything or fails. With it: may be short. */
int RTFileWrite(RTFILE hFile, const void *pvBuf, size_t cbToWrite, size_t *pcbWritten);
/* Moves the position by offOrigin from uMethod (RTFSEEK_*); poffActual may be null. */
int RTFileSetPosition(RTFILE hFile, int64_t offOrigin, unsigned uMethod, uint64_t *poffActual);
/* Current position; UINT64_MAX on failure. */
uint64_t RTFileGetPosition(RTFILE hFile);
/* Describes the open file; enmExtra selects the additional attributes. */
int RTFileQueryInfo(RTFILE hFile, RTFSOBJDESC *pObjInfo, RTFSOBJEXTRA enmExtra);
/* Deletes a file; a directory is -127, a symbolic link or other reparse point -160. */
int RTFileRemove(const char *pszPath);
/* Wraps a platform handle; NIL gives -4. */
int RTFileAdoptNative(RTFILE *phFile, uintptr_t uNative);
/* True when the handle refers to an open platform object. */
bool RTFileIsUsable(RTFILE hFile);
/* Creates a new file from a name template (run of 'X' replaced in place; emptied on failure).
   fOpen must say RTFOPEN_CREATE_NEW. *phFile is NIL first. */
int RTFileCreateFromTemplate(RTFILE *phFile, char *pszTemplate, uint64_t fOpen);

/* File system kind of the handle's volume; RTFSKIND_UNKNOWN on failure. */
int RTFsQueryKind(RTFILE hFile, RTFSKIND *penmKind);

#endif
