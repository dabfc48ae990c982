/* Directories: create, remove, test, open and close; unique names from templates;
   the description of the object at a path. */
#ifndef RT_DIR_H
#define RT_DIR_H

#include <rt/cdefs.h>
#include <rt/fs.h>

/* Directory handle: an opaque heap record owned by the handle. */
typedef struct RTDIRINTERNAL *RTDIR;
#define NIL_RTDIR ((RTDIR)0)

/* Directory creation flags. */
#define RTDIRMAKE_KEEP_INDEXED    0x2U /* do not set the not-content-indexed attribute */
#define RTDIRMAKE_INDEX_OPTIONAL  0x4U /* a failure to set it is ignored */

/* Directory open flags (values above 15 are -13). */
#define RTDIROPEN_NO_SYMLINKS     0x1U /* accepted, no effect here */
#define RTDIROPEN_DENY_ASCENT     0x2U /* accepted, no effect here */
#define RTDIROPEN_NO_FOLLOW       0x4U /* a symbolic link as final component is not followed (-160) */
#define RTDIROPEN_KEEP_RELATIVE   0x8U /* the path is not made absolute */
#define RTDIROPEN_VALID_MASK      0xFU

/* Filter kinds. */
enum RTDIRFILTER : uint32_t
{
    RTDIRFILTER_INVALID      = 0,
    RTDIRFILTER_NONE         = 1, /* no filter */
    RTDIRFILTER_WILDCARD     = 2, /* the last component is a wildcard filter */
    RTDIRFILTER_WILDCARD_DOS = 3, /* not available (-12) */
    RTDIRFILTER_UNIX         = 4  /* not available (-12) */
};

/* Path query flags. */
#define RTPATHQUERY_ON_LINK       0x1U /* describe a final symbolic link itself */
#define RTPATHQUERY_FOLLOW_LINK   0x2U /* follow a final symbolic link */
#define RTPATHQUERY_NO_AUTOMOUNT  0x4U /* accepted, no effect here */

/* Creates one directory; fMode is a mode word (permissions not applied here). Existing: -105. */
int RTDirMake(const char *pszPath, uint32_t fMode, uint32_t fCreate);
/* Removes an empty directory; not empty: -125. */
int RTDirDelete(const char *pszPath);
/* True when the path names a directory (links followed). */
bool RTDirExists(const char *pszPath);
/* Opens a directory handle without filter and flags. */
int RTDirOpenPath(RTDIR *phDir, const char *pszPath);
/* Opens a directory handle; with RTDIRFILTER_WILDCARD the last component is the filter. */
int RTDirOpenWithFilter(RTDIR *phDir, const char *pszPath, RTDIRFILTER enmFilter, uint32_t fFlags);
/* Closes and frees; a pointer that is not a live handle is -2. */
int RTDirClose(RTDIR hDir);
/* True for a valid pointer whose record is still open. */
bool RTDirIsOpenHandle(RTDIR hDir);
/* Creates a directory from a name template (run of 'X' replaced in place; emptied on failure). */
int RTDirCreateFromTemplate(char *pszTemplate, uint32_t fMode);

/* Describes the object at a path; fFlags is RTPATHQUERY_ON_LINK or RTPATHQUERY_FOLLOW_LINK. */
int RTPathQueryObjInfo(const char *pszPath, RTFSOBJDESC *pObjInfo, RTFSOBJEXTRA enmExtra, uint32_t fFlags);

#endif
