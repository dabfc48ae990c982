/* The process-wide list of everything the installer put on disk, worked off at the end. */
#ifndef QARNSTUB_CLEANUP_H
#define QARNSTUB_CLEANUP_H

#include <rt/cdefs.h>
#include <rt/file.h>
#include <rt/dir.h>
#include <rt/path.h>

#include "QarnStubFileAt.h"

struct CleanupRecord
{
    CleanupRecord *pNext;
    CleanupRecord *pPrev;
    uint32_t iPackage;      /* package index, 0xFFFFFFFF for directories */
    bool fIsFile;
    bool fDontDelete;       /* a directory that existed before the run */
    bool fKeepsContent;     /* a directory that holds what stays on purpose (the installer log, a
                               copied tree): when it is not empty, it is left at once */
    union
    {
        RTFILE hFile;       /* NIL_RTFILE when none */
        RTDIR hDir;         /* NIL_RTDIR when none */
    } u;
    HeldDir *hNtHeldDir;    /* the held directory the entry is removed through (not owned); null:
                               nothing to remove it through, so it is left where it is */
    bool fIsHeldDir;        /* the entry is that directory itself, not a name in it: removed
                               last, through CleanUp's handle of it */
    uint64_t idFile;        /* a file's identifier as written (0: not known); another file that
                               has taken its name is not removed */
    char szPath[1];         /* the full path, NUL-terminated (allocated to fit) */
};

/* Sentinel head of the circular list; newest records right after it. Valid once
   InitCleanupList has run. */
extern CleanupRecord g_CleanupHead;

/* Makes the list empty (head pointing to itself). */
void InitCleanupList(void);
/* New record inserted after the head, or null after showing "Out of memory!". */
CleanupRecord *AddCleanupRecord(const char *pszPath, bool fIsFile);
/* Works off the list; what failed for a reason that passes is tried again after a short pause,
   up to five attempts in all. The held directory's own record comes last, once it is the only
   one left: its handle, the one in *phNtHeldDir (null: it is not removed), is closed then and
   *phNtHeldDir set to null. Returns the number of attempts made. */
unsigned CleanUp(HeldDir **phNtHeldDir);
/* First record of package iPackage, or null. */
CleanupRecord *FindCleanupRecordByPackage(uint32_t iPackage);
/* Unlinks and frees every remaining record without closing or deleting anything. */
void DropCleanupRecords(void);

#endif
