/* Start-up steps the entry calls (product only). */
#ifndef RT_R3_WIN_NOCRT_STARTUP_WIN_H
#define RT_R3_WIN_NOCRT_STARTUP_WIN_H

#include <rt/cdefs.h>

/* Zeroes the section parts beyond their raw data on Windows NT before 3.50; nothing elsewhere. */
void rtNoCrtZeroSectionTails(void);
/* Runs the status initialisers (a failure ends the process with its result, without
   callbacks or terminators), then the constructors. */
void rtNoCrtRunInitialisers(void);

/* The entry's rule for the executable path record (rtProcInitExePath-win.cpp). */
void rtNoCrtSplitExecPath(const char *pszPath, uint32_t cchPath, uint32_t *pcchDir, uint32_t *poffName);

#endif
