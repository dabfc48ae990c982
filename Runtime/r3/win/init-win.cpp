/* The Windows steps of runtime initialisation: system module handles, the version record
   and code, process hardening, the optional system functions and the Windows Sockets error
   functions. */
#include "init-win.h"

#include <rt/err.h>
#include <rt/ldr.h>

#include <windows.h>
#include <winternl.h>

HMODULE g_hModKernel32 = nullptr;
HMODULE g_hModNtDll = nullptr;
extern const WCHAR g_wszrtWinNtDll[] = L"ntdll.dll";
OSVERSIONINFOEXW g_rtWinOsInfoEx;
int g_rtWinVersionCode = 0;

PFNRTISDEBUGGERPRESENT           g_pfnIsDebuggerPresent = nullptr;
PFNRTGETSYSTEMTIMEASFILETIME     g_pfnGetSystemTimeAsFileTime = nullptr;
PFNRTISPROCESSORFEATUREPRESENT   g_pfnIsProcessorFeaturePresent = nullptr;
PFNRTNTQUERYFULLATTRIBUTESFILE   g_pfnNtQueryFullAttributesFile = nullptr;
PFNRTGETCURRENTTHREADSTACKLIMITS g_pfnGetCurrentThreadStackLimits = nullptr;
PFNRTWSAGETLASTERROR             g_pfnWSAGetLastError = nullptr;
PFNRTWSASETLASTERROR             g_pfnWSASetLastError = nullptr;

typedef LPTOP_LEVEL_EXCEPTION_FILTER (WINAPI *PFNSETUNHANDLEDEXCEPTIONFILTER)(LPTOP_LEVEL_EXCEPTION_FILTER);
typedef LONG (WINAPI *PFNUNHANDLEDEXCEPTIONFILTER)(EXCEPTION_POINTERS *);
static PFNSETUNHANDLEDEXCEPTIONFILTER g_pfnSetUnhandledExceptionFilter = nullptr;
static PFNUNHANDLEDEXCEPTIONFILTER    g_pfnUnhandledExceptionFilter = nullptr;
static LPTOP_LEVEL_EXCEPTION_FILTER   g_pfnPrevUnhandledXcptFilter = nullptr;

static_assert(sizeof(OSVERSIONINFOEXW) == 284, "the extended version record is 284 bytes");
static_assert(sizeof(OSVERSIONINFOW) == 276, "the short version record is 276 bytes");

/* A lookup changes nothing this program relies on besides its result (a failed one sets
   the last error, which no caller here reads), so it is declared pure: where a program
   never reads one of the optional pointers, the compiler may leave that lookup out. */
__attribute__((noinline, pure)) static void *rtR3WinLookup(HMODULE hMod, const char *pszName)
{
    return (void *)GetProcAddress(hMod, pszName);
}

template<typename T> static T rtR3WinResolve(HMODULE hMod, const char *pszName)
{
    return (T)rtR3WinLookup(hMod, pszName);
}


/*
 * Version.
 */

int rtR3WinDeriveVersionCode(uint32_t uPlatform, uint32_t uMajor, uint32_t uMinor, uint32_t uBuild,
                             uint8_t bProductType)
{
    /* Each comparison that holds counts one step up the table. */
    int const iServer = bProductType != VER_NT_WORKSTATION;
    if (uPlatform == VER_PLATFORM_WIN32_WINDOWS)
    {
        if (uMajor != 4)
            return 0;
        if (uMinor < 10) /* 950, 951-1080, above: 1, 2, 3 */
            return (uBuild >= 950) + (uBuild >= 951) + (uBuild >= 1081);
        if (uMinor == 10) /* 1998, 1999-2182, above: 4, 5, 6 */
            return uBuild >= 1998 ? 4 + (uBuild >= 1999) + (uBuild >= 2183) : 0;
        return uMinor == 90 ? 7 : 0;
    }
    if (uPlatform != VER_PLATFORM_WIN32_NT)
        return 0;
    switch (uMajor)
    {
        case 3:
            return 100 + (uMinor >= 50) + (uMinor > 50);
        case 4:
            return 103;
        case 5:
            return uMinor == 0 ? 104 : uMinor == 1 ? 105 : 107;
        case 6:
            return uMinor <= 4 ? 108 + 2 * (int)uMinor + iServer : 199;
        case 10:
            if (uMinor != 0)
                return 199;
            if (!iServer)
                return uBuild < 22000 ? 116 : 120;
            return 117 + (uBuild >= 17763) + (uBuild >= 20348) + 2 * (uBuild >= 26100);
        default:
            return 199;
    }
}

/* The version record cleared, with its size field set for the next attempt to fill it.
   Out of line, and its result is what the fields are written and read through: one
   register instead of an absolute address (and a base relocation) for every field. */
__attribute__((noinline)) static OSVERSIONINFOEXW *rtR3WinClearVersion(DWORD cbRecord)
{
    __builtin_memset(&g_rtWinOsInfoEx, 0, sizeof(g_rtWinOsInfoEx));
    g_rtWinOsInfoEx.dwOSVersionInfoSize = cbRecord;
    return &g_rtWinOsInfoEx;
}

static void rtR3WinInitVersion(HMODULE hModNtDll)
{
    typedef NTSTATUS (NTAPI *PFNRTLGETVERSION)(OSVERSIONINFOW *);
    typedef BOOLEAN (NTAPI *PFNRTLGETNTPRODUCTTYPE)(ULONG *);
    PFNRTLGETVERSION pfnRtlGetVersion = rtR3WinResolve<PFNRTLGETVERSION>(hModNtDll, "RtlGetVersion");

    /* The first that succeeds: RtlGetVersion, then GetVersionExW with the extended record. */
    OSVERSIONINFOEXW *pInfo = rtR3WinClearVersion(sizeof(OSVERSIONINFOEXW));
    if (   !(pfnRtlGetVersion && pfnRtlGetVersion((OSVERSIONINFOW *)pInfo) == 0)
        && !GetVersionExW((OSVERSIONINFOW *)(pInfo = rtR3WinClearVersion(sizeof(OSVERSIONINFOEXW)))))
    {
        /* Then the short record, or what GetVersion tells; both without a product type. */
        if (!GetVersionExW((OSVERSIONINFOW *)(pInfo = rtR3WinClearVersion(sizeof(OSVERSIONINFOW)))))
        {
            pInfo = rtR3WinClearVersion(0);
            DWORD const uVersion = GetVersion();
            pInfo->dwMajorVersion = uVersion & 0xFF;
            pInfo->dwMinorVersion = (uVersion >> 8) & 0xFF;
            pInfo->dwBuildNumber = uVersion & 0x80000000U ? 511 : uVersion >> 16;
            pInfo->dwPlatformId = VER_PLATFORM_WIN32_NT;
        }
        pInfo->dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
        pInfo->wProductType = VER_NT_WORKSTATION;
        PFNRTLGETNTPRODUCTTYPE pfnRtlGetNtProductType =
            rtR3WinResolve<PFNRTLGETNTPRODUCTTYPE>(hModNtDll, "RtlGetNtProductType");
        ULONG uProductType = 0;
        if (pfnRtlGetNtProductType && pfnRtlGetNtProductType(&uProductType))
            pInfo->wProductType = (BYTE)uProductType;
    }
    g_rtWinVersionCode = rtR3WinDeriveVersionCode(pInfo->dwPlatformId, pInfo->dwMajorVersion, pInfo->dwMinorVersion,
                                                  pInfo->dwBuildNumber, pInfo->wProductType);
}


/*
 * Process hardening.
 */

int rtR3WinHardenLoader(const RTR3WINHARDENAPI *pApi, uint32_t fFlags, int iVersionCode)
{
    /* No critical-error or file-open-error boxes, on top of whatever the parent set. */
    UINT const fPrevMode = pApi->pfnSetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    pApi->pfnSetErrorMode(fPrevMode | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

    int rc = 0;
    /* The empty text takes the current directory out of the library search path. */
    static WCHAR s_wszEmpty[] = L"";
    if (pApi->pfnSetDllDirectoryW && !pApi->pfnSetDllDirectoryW(s_wszEmpty))
        rc = RTERR_INTERNAL_ERROR_3;

    if (iVersionCode > 108 || (fFlags & RTR3INIT_FLAG_DLL_SYSTEM32_ONLY))
    {
        DWORD const fDirs = fFlags & RTR3INIT_FLAG_DLL_SYSTEM32_ONLY
                          ? LOAD_LIBRARY_SEARCH_SYSTEM32
                          : LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
        if (pApi->pfnSetDefaultDllDirectories && !pApi->pfnSetDefaultDllDirectories(fDirs) && RT_SUCCESS(rc))
            rc = RTERR_INTERNAL_ERROR_4;
    }
    return rc;
}

static int rtR3WinHardenProcess(HMODULE hModKernel32, uint32_t fFlags)
{
    RTR3WINHARDENAPI Api;
    Api.pfnSetErrorMode = SetErrorMode;
    Api.pfnSetDllDirectoryW = rtR3WinResolve<BOOL (WINAPI *)(LPCWSTR)>(hModKernel32, "SetDllDirectoryW");
    Api.pfnSetDefaultDllDirectories = rtR3WinResolve<BOOL (WINAPI *)(DWORD)>(hModKernel32,
                                                                             "SetDefaultDllDirectories");
    int rc = rtR3WinHardenLoader(&Api, fFlags, g_rtWinVersionCode);

    g_pfnGetCurrentThreadStackLimits = rtR3WinResolve<PFNRTGETCURRENTTHREADSTACKLIMITS>(hModKernel32,
                                                                                     "GetCurrentThreadStackLimits");
    g_pfnSetUnhandledExceptionFilter = rtR3WinResolve<PFNSETUNHANDLEDEXCEPTIONFILTER>(hModKernel32,
                                                                                   "SetUnhandledExceptionFilter");
    g_pfnUnhandledExceptionFilter = rtR3WinResolve<PFNUNHANDLEDEXCEPTIONFILTER>(hModKernel32,
                                                                             "UnhandledExceptionFilter");
    if (g_pfnSetUnhandledExceptionFilter && !g_pfnPrevUnhandledXcptFilter)
    {
        LPTOP_LEVEL_EXCEPTION_FILTER pfnPrev = g_pfnSetUnhandledExceptionFilter(rtR3WinUnhandledXcptFilter);
        if (pfnPrev != rtR3WinUnhandledXcptFilter)
            g_pfnPrevUnhandledXcptFilter = pfnPrev;
    }
    return rc;
}

/* The report of an unhandled exception goes to a logger, and this program never creates
   one; what remains is to pass the exception on to the filter that was there before. */
LONG WINAPI rtR3WinUnhandledXcptFilter(EXCEPTION_POINTERS *pXcptPtrs)
{
    LPTOP_LEVEL_EXCEPTION_FILTER pfnPrev = g_pfnPrevUnhandledXcptFilter;
    if (pfnPrev && pfnPrev != rtR3WinUnhandledXcptFilter)
        return pfnPrev(pXcptPtrs);
    return EXCEPTION_CONTINUE_SEARCH;
}


/*
 * Windows Sockets error functions: from the library when it is loaded already, else from
 * the system directory's copy (kept loaded). Their absence is not a failure.
 */

static void rtR3WinInitSockets(void)
{
    /* The narrow name is the one the loader below takes as well: one copy of the text. */
    HMODULE hModWinSock = GetModuleHandleA("ws2_32.dll");
    if (!hModWinSock)
    {
        static const char * const s_apszLibs[] = { "ws2_32.dll", "wsock32.dll" };
        for (const char *pszLib : s_apszLibs)
        {
            RTLDRMOD hLdrMod;
            if (RT_SUCCESS(RTLdrSystemLibOpen(pszLib, true /*fNoUnload*/, &hLdrMod)))
            {
                hModWinSock = (HMODULE)RTLdrNativeModuleHandle(hLdrMod);
                RTLdrModuleClose(hLdrMod);
                break;
            }
        }
    }
    if (hModWinSock && hModWinSock != (HMODULE)~(uintptr_t)0)
    {
        g_pfnWSAGetLastError = rtR3WinResolve<PFNRTWSAGETLASTERROR>(hModWinSock, "WSAGetLastError");
        g_pfnWSASetLastError = rtR3WinResolve<PFNRTWSASETLASTERROR>(hModWinSock, "WSASetLastError");
    }
}

int rtR3InitWinFirst(uint32_t fFlags)
{
    /* Kept in locals as well: the globals would be read again after every call. */
    HMODULE const hModKernel32 = g_hModKernel32 = GetModuleHandleW(L"kernel32.dll");
    HMODULE const hModNtDll = g_hModNtDll = GetModuleHandleW(g_wszrtWinNtDll);
    if (!hModKernel32 || !hModNtDll)
        return RTERR_INTERNAL_ERROR_2;

    rtR3WinInitVersion(hModNtDll);

    int rc = 0;
    if (!(fFlags & RTR3INIT_FLAG_NO_PROCESS_CHANGES))
        rc = rtR3WinHardenProcess(hModKernel32, fFlags);

    g_pfnIsDebuggerPresent = rtR3WinResolve<PFNRTISDEBUGGERPRESENT>(hModKernel32, "IsDebuggerPresent");
    g_pfnGetSystemTimeAsFileTime = rtR3WinResolve<PFNRTGETSYSTEMTIMEASFILETIME>(hModKernel32,
                                                                                "GetSystemTimeAsFileTime");
    g_pfnIsProcessorFeaturePresent = rtR3WinResolve<PFNRTISPROCESSORFEATUREPRESENT>(hModKernel32,
                                                                                    "IsProcessorFeaturePresent");
    g_pfnNtQueryFullAttributesFile = rtR3WinResolve<PFNRTNTQUERYFULLATTRIBUTESFILE>(hModNtDll,
                                                                                    "NtQueryFullAttributesFile");
    rtR3WinInitSockets();
    return rc;
}
