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
PFNRTUNHANDLEDEXCEPTIONFILTER    g_pfnUnhandledExceptionFilter = nullptr;

typedef LPTOP_LEVEL_EXCEPTION_FILTER (WINAPI *PFNSETUNHANDLEDEXCEPTIONFILTER)(LPTOP_LEVEL_EXCEPTION_FILTER);
static PFNSETUNHANDLEDEXCEPTIONFILTER g_pfnSetUnhandledExceptionFilter = nullptr;
static LPTOP_LEVEL_EXCEPTION_FILTER   g_pfnPrevUnhandledXcptFilter = nullptr;

static_assert(sizeof(OSVERSIONINFOEXW) == 284, "the extended version record is 284 bytes");
static_assert(sizeof(OSVERSIONINFOW) == 276, "the short version record is 276 bytes");

template<typename T> static T rtR3WinResolve(HMODULE hMod, const char *pszName)
{
    return (T)(void *)GetProcAddress(hMod, pszName);
}

/* The program's optional functions that come from enmModule, resolved from hMod. */
static void rtR3WinResolveOptional(RTR3WINOPTMOD enmModule, HMODULE hMod)
{
    static_assert(sizeof(void *) == sizeof(PFNRTISDEBUGGERPRESENT), "function pointers are plain pointers");
    for (const RTR3WINOPTFN *pFn = g_aRtR3WinOptionalFns; pFn->pszName; pFn++)
        if (pFn->enmModule == enmModule)
        {
            /* Stored as bytes: the slot is a function pointer variable of its own type. */
            void *pv = (void *)GetProcAddress(hMod, pFn->pszName);
            __builtin_memcpy(pFn->pvSlot, &pv, sizeof(pv));
        }
}


/*
 * Version.
 */

int rtR3WinDeriveVersionCode(uint32_t uPlatform, uint32_t uMajor, uint32_t uMinor, uint32_t uBuild,
                             uint8_t bProductType)
{
    bool const fServer = bProductType != VER_NT_WORKSTATION;
    if (uPlatform == VER_PLATFORM_WIN32_WINDOWS)
    {
        if (uMajor != 4)
            return RTWINVER_UNKNOWN;
        if (uMinor < 10)
            return uBuild > 1080 ? RTWINVER_95_OSR2 : uBuild > 950 ? RTWINVER_95_SP1
                 : uBuild == 950 ? RTWINVER_95 : RTWINVER_UNKNOWN;
        if (uMinor == 10)
            return uBuild > 2182 ? RTWINVER_98_SE : uBuild > 1998 ? RTWINVER_98_SP1
                 : uBuild == 1998 ? RTWINVER_98 : RTWINVER_UNKNOWN;
        return uMinor == 90 ? RTWINVER_ME : RTWINVER_UNKNOWN;
    }
    if (uPlatform != VER_PLATFORM_WIN32_NT)
        return RTWINVER_UNKNOWN;
    switch (uMajor)
    {
        case 3:
            return uMinor < 50 ? RTWINVER_NT31 : uMinor == 50 ? RTWINVER_NT350 : RTWINVER_NT351;
        case 4:
            return RTWINVER_NT4;
        case 5:
            return uMinor == 0 ? RTWINVER_2K : uMinor == 1 ? RTWINVER_XP : RTWINVER_2003;
        case 6:
        {
            /* Workstation and server of 6.0 to 6.4 (6.4: the previews of Windows 10). */
            static const uint8_t s_abNt6[5][2] =
            {
                { RTWINVER_VISTA, RTWINVER_2008 },   { RTWINVER_7,  RTWINVER_2008_R2 },
                { RTWINVER_8,     RTWINVER_2012 },   { RTWINVER_81, RTWINVER_2012_R2 },
                { RTWINVER_10,    RTWINVER_2016 },
            };
            if (uMinor >= RT_ELEMENTS(s_abNt6))
                return RTWINVER_NT_OTHER;
            return s_abNt6[uMinor][fServer];
        }
        case 10:
            if (uMinor != 0)
                return RTWINVER_NT_OTHER;
            if (!fServer)
                return uBuild < 22000 ? RTWINVER_10 : RTWINVER_11;
            return uBuild < 17763 ? RTWINVER_2016 : uBuild < 20348 ? RTWINVER_2019
                 : uBuild < 26100 ? RTWINVER_2022 : RTWINVER_2025;
        default:
            return RTWINVER_NT_OTHER;
    }
}

/* The version record cleared, with its size field set for the next attempt to fill it. */
RT_SIZE_HINT_NOINLINE(rtR3WinClearVersion)
static OSVERSIONINFOEXW *rtR3WinClearVersion(DWORD cbRecord)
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

    /* Vista has the call only with an update; every later version has it. */
    if (iVersionCode > RTWINVER_VISTA || (fFlags & RTR3INIT_FLAG_DLL_SYSTEM32_ONLY))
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

    rtR3WinResolveOptional(RTR3WINOPTMOD::Kernel32Hardening, hModKernel32);
    g_pfnSetUnhandledExceptionFilter = rtR3WinResolve<PFNSETUNHANDLEDEXCEPTIONFILTER>(hModKernel32,
                                                                                   "SetUnhandledExceptionFilter");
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
 * the system directory's copy (kept loaded). Their absence is not a failure. A program whose
 * list names none of them gets no sockets library loaded for nothing.
 */

static void rtR3WinInitSockets(void)
{
    if (!g_fRtR3WinOptionalWinSock)
        return;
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
        rtR3WinResolveOptional(RTR3WINOPTMOD::WinSock, hModWinSock);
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

    rtR3WinResolveOptional(RTR3WINOPTMOD::Kernel32, hModKernel32);
    rtR3WinResolveOptional(RTR3WINOPTMOD::NtDll, hModNtDll);
    rtR3WinInitSockets();
    return rc;
}
