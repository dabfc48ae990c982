/* The process-wide list of everything the installer put on disk, worked off at the end. */
#ifndef QARNSTUB_CLEANUP_H
#define QARNSTUB_CLEANUP_H

#include <rt/cdefs.h>
#include <rt/file.h>
#include <rt/dir.h>

struct CleanupRecord
{
    CleanupRecord *pNext;
    CleanupRecord *pPrev;
    uint32_t iPackage;      /* package index, 0xFFFFFFFF for directories */
    bool fIsFile;
    bool fDontDelete;       /* a directory that existed before the run */
    union
    {
        RTFILE hFile;       /* NIL_RTFILE when none */
        RTDIR hDir;         /* NIL_RTDIR when none */
    } u;
    char szPath[1];         /* the full path, NUL-terminated (allocated to fit) */
};

/* Sentinel head of the circular list; newest records right after it. */
extern CleanupRecord g_CleanupHead;

/* Makes the list empty (head pointing to itself). */
void InitCleanupList(void);
/* New record inserted after the head, or null after showing "Out of memory!". */
CleanupRecord *AddCleanupRecord(const char *pszPath, bool fIsFile);
/* Works off the list in up to five passes, then removes pszDir (may be null). */
void CleanUp(const char *pszDir);
/* First record of package iPackage, or null. */
CleanupRecord *FindCleanupRecordByPackage(uint32_t iPackage);
/* Unlinks and frees every remaining record without closing or deleting anything. */
void DropCleanupRecords(void);

#endif
