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

/* The codes of g_rtWinVersionCode, in release order within each family. */
enum RTWINVER
{
    RTWINVER_UNKNOWN  = 0,
    RTWINVER_95       = 1,   /* 4.0 build 950 */
    RTWINVER_95_SP1   = 2,   /* 4.0 builds 951-1080 */
    RTWINVER_95_OSR2  = 3,   /* 4.0 later builds */
    RTWINVER_98       = 4,   /* 4.10 build 1998 */
    RTWINVER_98_SP1   = 5,   /* 4.10 builds 1999-2182 */
    RTWINVER_98_SE    = 6,   /* 4.10 build 2183 and later */
    RTWINVER_ME       = 7,   /* 4.90 */
    RTWINVER_NT31     = 100, /* 3.x below 3.50 */
    RTWINVER_NT350    = 101,
    RTWINVER_NT351    = 102, /* 3.x above 3.50 */
    RTWINVER_NT4      = 103,
    RTWINVER_2K       = 104, /* 5.0 */
    RTWINVER_XP       = 105, /* 5.1 */
    RTWINVER_2003     = 107, /* 5.2 and later 5.x */
    RTWINVER_VISTA    = 108, /* 6.0 workstation */
    RTWINVER_2008     = 109, /* 6.0 server */
    RTWINVER_7        = 110,
    RTWINVER_2008_R2  = 111,
    RTWINVER_8        = 112,
    RTWINVER_2012     = 113,
    RTWINVER_81       = 114,
    RTWINVER_2012_R2  = 115,
    RTWINVER_10       = 116, /* 10.0 workstation below build 22000; 6.4 workstation */
    RTWINVER_2016     = 117, /* 10.0 server below build 17763; 6.4 server */
    RTWINVER_2019     = 118, /* 10.0 server below build 20348 */
    RTWINVER_2022     = 119, /* 10.0 server below build 26100 */
    RTWINVER_11       = 120, /* 10.0 workstation from build 22000 */
    RTWINVER_2025     = 121, /* 10.0 server from build 26100 */
    RTWINVER_NT_OTHER = 199  /* any other NT version */
};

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
   error, or the conversion's failure (RTERR_BUFFER_OVERFLOW when it does not fit). The one
   reader of the path, for the entry and for initialisation. */
int rtProcInitExePath(char *pszPath, size_t cbPath);

/* The process's unhandled-exception filter. */
LONG WINAPI rtR3WinUnhandledXcptFilter(EXCEPTION_POINTERS *pXcptPtrs);

#endif
