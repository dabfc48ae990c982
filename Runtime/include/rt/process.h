/* Process-wide values recorded at start-up. */
#ifndef RT_PROCESS_H
#define RT_PROCESS_H

#include <rt/cdefs.h>

/* Executable path record: written by the process entry and again by runtime
   initialisation; empty (cchPath 0) until then. */
struct RTEXECPATH
{
    char     szPath[RTPATH_MAX]; /* full path of the executable, UTF-8 */
    uint32_t cchPath;            /* length of szPath in bytes */
    uint32_t cchDir;             /* directory part without trailing separators, but 'C:\' keeps its '\' */
    uint32_t offName;            /* offset of the file name within szPath */
};

extern RTEXECPATH g_rtExecPath;

#endif
