/* Windows parts of runtime initialisation shared with the loader and the tests. */
#ifndef RT_R3_WIN_INIT_WIN_H
#define RT_R3_WIN_INIT_WIN_H

#include <rt/initterm.h>

#include <windows.h>

/* Recorded by the first initialisation step; null before. The loader refuses to guess
   module handles before they exist. */
extern HMODULE g_hModKernel32;
extern HMODULE g_hModNtDll;
/* The name the ntdll handle is looked up by (one copy for every user). */
extern const WCHAR g_wszrtWinNtDll[];
/* The pseudo handles of the calling process and thread: the constants GetCurrentProcess and
   GetCurrentThread return (the driver kit's NtCurrentProcess and NtCurrentThread), without
   an import and a call for a fixed value. */
static HANDLE const kWinProcessSelf = (HANDLE)(LONG_PTR)-1;
static HANDLE const kWinThreadSelf = (HANDLE)(LONG_PTR)-2;
/* The system's version record as read at start. */
extern OSVERSIONINFOEXW g_rtWinOsInfoEx;

/* The version code of the table for a version record's values. */
int rtR3WinDeriveVersionCode(uint32_t uPlatform, uint32_t uMajor, uint32_t uMinor, uint32_t uBuild,
                             uint8_t bProductType);

/* The system calls process hardening makes; the tests substitute their own. */
struct RTR3WINHARDENAPI
{
    UINT (WINAPI *pfnSetErrorMode)(UINT uMode);
    BOOL (WINAPI *pfnSetDllDirectoryW)(LPCWSTR pwszPath);             /* may be null */
    BOOL (WINAPI *pfnSetDefaultDllDirectories)(DWORD fDirectoryFlags); /* may be null */
};
/* Error mode and library search hardening: 0, -227 (SetDllDirectoryW failed) or -228
   (SetDefaultDllDirectories failed); every step runs even after a failure. */
int rtR3WinHardenLoader(const RTR3WINHARDENAPI *pApi, uint32_t fFlags, int iVersionCode);

/* The first initialisation steps on Windows (module handles, version, hardening, optional
   functions, Windows Sockets error functions). */
int rtR3InitWinFirst(uint32_t fFlags);

/* Thread support: set up once, with the calling thread adopted under pszName; needs the
   module handles of rtR3InitWinFirst. */
int rtR3InitThreads(const char *pszName);
/* Name of the calling thread when it was adopted; null otherwise. */
const char *rtR3ThreadSelfName(void);

/* The executable's path (UTF-8) into a buffer of cbPath bytes: 0, the converted Windows
   error, or the conversion's failure (RTERR_BUFFER_OVERFLOW when it does not fit). */
int rtProcInitExePath(char *pszPath, size_t cbPath);

/* The process's unhandled-exception filter. */
LONG WINAPI rtR3WinUnhandledXcptFilter(EXCEPTION_POINTERS *pXcptPtrs);

#endif
