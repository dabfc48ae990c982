/* The directory handle record and its native open, shared by the directory functions. */
#ifndef RT_R3_NT_DIRENUM_R3_NT_H
#define RT_R3_NT_DIRENUM_R3_NT_H

#include <windows.h>
#include <winternl.h>

#include <rt/dir.h>
#include <rt/string.h>

/* Validity marker values: open, and after RTDirClose. */
#define RTDIR_MAGIC       UINT32_C(0x19291102)
#define RTDIR_MAGIC_DEAD  UINT32_C(0x19500201)

/* One heap block: this record, then the filter code points and the filter text; the path
   text is an allocation of its own. */
struct RTDIRINTERNAL
{
    uint32_t       u32Magic;      /* RTDIR_MAGIC while open */
    RTDIRFILTER    enmFilter;     /* RTDIRFILTER_NONE or RTDIRFILTER_WILDCARD */
    RTUNICP       *puszFilter;    /* upper-cased filter, runs of '*' reduced to one; null without filter */
    size_t         cucFilter;     /* its code points */
    const char    *pszFilter;     /* filter as passed (UTF-8); null without filter */
    size_t         cchFilter;     /* its length */
    UNICODE_STRING NtFilterStr;   /* filter for the platform's name matching (own allocation) */
    char          *pszPath;       /* directory path, ending in a separator (own text allocation) */
    size_t         cchPath;       /* its length */
    uint32_t       fFlags;        /* RTDIROPEN_* */
    bool           fDirSlash;     /* the caller's path ended in a separator (or a filter was split off) */
    bool           fIsObjDir;     /* hDir is an NT object directory, not a file system directory */
    HANDLE         hDir;          /* native handle; INVALID_HANDLE_VALUE until opened */
};

/* Opens pDir->pszPath natively and stores the handle; follows or refuses links per pDir->fFlags. */
int rtDirNativeOpen(RTDIRINTERNAL *pDir);
/* The same for a record without RTDIROPEN_NO_FOLLOW: links are followed. */
int rtDirNativeOpenFollow(RTDIRINTERNAL *pDir);
/* Frees what belongs to the record (not the native handle) and the record itself. */
void rtDirFreeRecord(RTDIRINTERNAL *pDir);

#endif
