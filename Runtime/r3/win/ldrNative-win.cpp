/* The native module kind on Windows: LoadLibraryExW by full path, GetProcAddress, and the
   rule that puts system libraries in the system directory (or where the side-by-side
   configuration redirects them inside the component store). */
#include "../../common/ldr/ldrInternal.h"
#include "init-win.h"

#include <rt/dir.h>
#include <rt/err.h>
#include <rt/path.h>
#include <rt/string.h>
#include <rt/utf16.h>

#include <windows.h>
#include <winternl.h>

/*
 * The operations of the native kind.
 */

static int rtldrNativeClose(RTLDRMODINTERNAL *pMod)
{
    if (!(pMod->fFlags & RTLDRLOAD_FLAGS_NO_UNLOAD) && !FreeLibrary((HMODULE)pMod->hNative))
        return RTErrConvertFromWin32(GetLastError());
    pMod->hNative = RTLDRMOD_NIL_NATIVE;
    return 0;
}

static int rtldrNativeGetSymbol(RTLDRMODINTERNAL *pMod, const char *pszSymbol, void **ppvValue)
{
    FARPROC pfn = GetProcAddress((HMODULE)pMod->hNative, pszSymbol);
    if (!pfn)
    {
        *ppvValue = nullptr;
        return RTErrConvertFromWin32(GetLastError());
    }
    *ppvValue = (void *)pfn;
    return 0;
}

static int rtldrNativeDone(RTLDRMODINTERNAL *) { return 0; }
static int rtldrNativeEnumSymbols(RTLDRMODINTERNAL *) { return RTERR_NOT_SUPPORTED; }

const RTLDROPS g_rtldrNativeOps =
{
    "native", rtldrNativeClose, rtldrNativeGetSymbol, rtldrNativeDone, rtldrNativeEnumSymbols,
    nullptr, {}, RTLDROPS_END_MARKER
};


/*
 * Loading by path.
 */

/* Where this file's assertion lines say they fired: fixed text that log readers match, so
   it stays the same wherever this code moves (and one copy serves every report). */
constexpr const char g_szAssertFile[] = "Runtime/r3/win/ldrNative-win.cpp";
constexpr int        g_iRelativePathAssertLine = 74;

/* The loader needs the module handles that runtime initialisation records; called before
   that, it says so (one message text for every caller) and goes on. The report's location
   names pszLocation: the load by path gives its signature, which its relative-path report
   carries anyway; the system-library load its bare name, so that no second signature text
   is kept for this one report. */
RT_SIZE_HINT_NOINLINE(rtldrNativeCheckConfigured)
static void rtldrNativeCheckConfigured(const char *pszFunction, unsigned uLine, const char *pszLocation,
                                       const char *pszName)
{
    if (!g_hModKernel32)
        rtldrAssertMsg("g_hModKernel32", g_szAssertFile, uLine, pszLocation,
                       "%s(%s,,) is called before ZEPL has configured the windows loader!\n", pszFunction, pszName);
}

enum RTLDRSEARCHPROBE { RTLDRSEARCHPROBE_UNKNOWN, RTLDRSEARCHPROBE_SUPPORTED, RTLDRSEARCHPROBE_UNSUPPORTED };
static RTLDRSEARCHPROBE g_enmSearchProbe = RTLDRSEARCHPROBE_UNKNOWN;

int rtldrNativeLoad(const char *pszPath, uintptr_t *phHandle, uint32_t fFlags, RTERRINFO *pErrInfo)
{
    if (fFlags & RTLDRLOAD_FLAGS_LOCAL)
        return RTERR_INVALID_FLAGS;
    if (!RTPathStartsWithRoot(pszPath))
    {
        rtldrMsg("AssertLogRel %s(%d) %s: %s\n", g_szAssertFile, g_iRelativePathAssertLine, __PRETTY_FUNCTION__,
                 "RTPathStartsWithRoot(pszFilename)");
        rtldrMsg("pszFilename='%s'\n", pszPath);
        return RTERR_INTERNAL_ERROR_2;
    }
    rtldrNativeCheckConfigured(__func__, __LINE__, __PRETTY_FUNCTION__, pszPath);

    /* The UTF-16 path, with ".DLL" added to a bare name unless told not to; the conversion
       allocates room for the suffix either way. */
    bool const fAddSuffix = !RTPathFindSuffix(pszPath) && !(fFlags & RTLDRLOAD_FLAGS_NO_SUFFIX);
    RTUTF16 *pwszPath = nullptr;
    size_t cwc = 0;
    int rc = RTStrCountUtf16Units(pszPath, RTSTR_MAX, &cwc);
    if (RT_SUCCESS(rc))
        rc = RTStrToUtf16Ex(pszPath, RTSTR_MAX, &pwszPath, cwc + 5, nullptr);
    if (RT_FAILURE(rc))
    {
        if (pErrInfo)
            rtldrErrInfoSetF(pErrInfo, rc, "Error converting UTF-8 to UTF-16 string.");
        return rc;
    }
    if (fAddSuffix)
    {
        static const RTUTF16 s_wszSuffix[] = { '.', 'D', 'L', 'L', 0 };
        __builtin_memcpy(&pwszPath[cwc], s_wszSuffix, sizeof(s_wszSuffix));
    }
    for (RTUTF16 *pwc = pwszPath; *pwc; pwc++)
        if (*pwc == '/')
            *pwc = '\\';

    /* Systems without the search flags refuse them as an invalid parameter: the first
       refusal is remembered and the load repeated without them. */
    DWORD const fSearch = (fFlags & RTLDRLOAD_FLAGS_NT_SEARCH_DLL_LOAD_DIR) && g_enmSearchProbe != RTLDRSEARCHPROBE_UNSUPPORTED
                        ? LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR
                        : 0;
    HMODULE hMod = LoadLibraryExW((LPCWSTR)pwszPath, nullptr, fSearch);
    if (fSearch && g_enmSearchProbe == RTLDRSEARCHPROBE_UNKNOWN)
    {
        if (!hMod && GetLastError() == ERROR_INVALID_PARAMETER)
        {
            g_enmSearchProbe = RTLDRSEARCHPROBE_UNSUPPORTED;
            hMod = LoadLibraryExW((LPCWSTR)pwszPath, nullptr, 0);
        }
        else
            g_enmSearchProbe = RTLDRSEARCHPROBE_SUPPORTED;
    }

    if (hMod)
    {
        *phHandle = (uintptr_t)hMod;
        RTStrRelease(pwszPath);
        return 0;
    }
    DWORD const dwErr = GetLastError();
    rc = RTErrConvertFromWin32(dwErr);
    if (pErrInfo)
        rtldrErrInfoSetF(pErrInfo, rc, "GetLastError=%u", (unsigned)dwErr);
    RTStrRelease(pwszPath);
    return rc;
}


/*
 * System libraries.
 */

typedef NTSTATUS (NTAPI *PFNRTLDOSAPPLYFILEISOLATIONREDIRECTIONUSTR)(ULONG fFlags, PUNICODE_STRING pOriginalName,
    PUNICODE_STRING pExtension, PUNICODE_STRING pStaticString, PUNICODE_STRING pDynamicString,
    PUNICODE_STRING *ppNewName, PULONG pfNewFlags, PSIZE_T pcbFileName, PSIZE_T pcbRequired);

static bool g_fRedirectionResolved = false;
static PFNRTLDOSAPPLYFILEISOLATIONREDIRECTIONUSTR g_pfnRtlDosApplyFileIsolationRedirection_Ustr = nullptr;


static inline RTUTF16 rtldrFoldAscii(RTUTF16 wc) { return wc >= 'A' && wc <= 'Z' ? (RTUTF16)(wc + 32) : wc; }

/* Length of the part of pwchName that is the directory pwszDir followed by one separator
   (letters folded, either separator, a trailing separator of the directory allowed), or 0
   when the name does not start with that directory. */
static size_t rtldrMatchDirectory(const RTUTF16 *pwszDir, const RTUTF16 *pwchName, size_t cwcName)
{
    size_t cwcDir = 0;
    while (pwszDir[cwcDir])
        cwcDir++;
    while (cwcDir > 0 && RTPathIsSepW(pwszDir[cwcDir - 1]))
        cwcDir--;
    if (cwcDir == 0 || cwcName <= cwcDir)
        return 0;
    for (size_t off = 0; off < cwcDir; off++)
    {
        RTUTF16 wcDir = pwszDir[off];
        RTUTF16 wcName = pwchName[off];
        if (RTPathIsSepW(wcDir) ? !RTPathIsSepW(wcName)
            : wcDir != wcName && !(wcDir < 127 && wcName < 127 && rtldrFoldAscii(wcDir) == rtldrFoldAscii(wcName)))
            return 0;
    }
    return RTPathIsSepW(pwchName[cwcDir]) ? cwcDir + 1 : 0;
}

/* Number of components of a relative path, or 0 when one of them is empty, "." or "..",
   or the text holds a NUL, ':' (a drive or a stream) or a wildcard. */
static unsigned rtldrCountPlainComponents(const RTUTF16 *pwch, size_t cwc)
{
    unsigned cComponents = 0;
    size_t off = 0;
    while (off <= cwc)
    {
        size_t offEnd = off;
        while (offEnd < cwc && !RTPathIsSepW(pwch[offEnd]))
        {
            RTUTF16 wc = pwch[offEnd];
            if (wc == 0 || wc == ':' || wc == '*' || wc == '?' || wc == '<' || wc == '>' || wc == '"')
                return 0;
            offEnd++;
        }
        size_t cwcComponent = offEnd - off;
        if (   cwcComponent == 0
            || (cwcComponent == 1 && pwch[off] == '.')
            || (cwcComponent == 2 && pwch[off] == '.' && pwch[off + 1] == '.'))
            return 0;
        cComponents++;
        off = offEnd + 1;
    }
    return cComponents;
}

bool rtldrNativeIsTrustedRedirection(const RTUTF16 *pwszSysDir, const RTUTF16 *pwszWinDir, const RTUTF16 *pwchName,
                                     size_t cwcName)
{
    /* A file directly in the system directory. */
    size_t offRest = rtldrMatchDirectory(pwszSysDir, pwchName, cwcName);
    if (offRest)
        return rtldrCountPlainComponents(pwchName + offRest, cwcName - offRest) == 1;

    /* Anything inside the component store, the Windows directory's "WinSxS". */
    offRest = rtldrMatchDirectory(pwszWinDir, pwchName, cwcName);
    if (!offRest)
        return false;
    static const RTUTF16 s_wszWinSxS[] = { 'w', 'i', 'n', 's', 'x', 's', 0 };
    size_t offStore = rtldrMatchDirectory(s_wszWinSxS, pwchName + offRest, cwcName - offRest);
    if (!offStore)
        return false;
    offRest += offStore;
    return rtldrCountPlainComponents(pwchName + offRest, cwcName - offRest) >= 1;
}

/* Where the side-by-side configuration puts pszName, when that is the system directory or
   the component store: true with the UTF-8 path in pszPath. Anywhere else (a manifest
   beside the program can name a file in any directory) the redirection is not followed. */
static bool rtldrQueryRedirection(const char *pszName, const RTUTF16 *pwszSysDir, const RTUTF16 *pwszWinDir,
                                  char *pszPath, size_t cbPath)
{
    RTUTF16 wszName[MAX_PATH];
    RTUTF16 *pwszName = wszName;
    size_t cwcName = 0;
    if (RT_FAILURE(RTStrToUtf16Ex(pszName, RTSTR_MAX, &pwszName, RT_ELEMENTS(wszName), &cwcName)))
        return false;

    UNICODE_STRING Name;
    Name.Buffer = (PWSTR)wszName;
    Name.Length = (USHORT)(cwcName * sizeof(RTUTF16));
    Name.MaximumLength = (USHORT)(Name.Length + sizeof(RTUTF16));

    static WCHAR s_wszExt[] = L".dll";
    UNICODE_STRING Ext;
    Ext.Buffer = s_wszExt;
    Ext.Length = 8;
    Ext.MaximumLength = 10;

    WCHAR wszStatic[259];
    __builtin_memset(wszStatic, 0, sizeof(wszStatic));
    UNICODE_STRING StaticString;
    StaticString.Buffer = wszStatic;
    StaticString.Length = 0;
    StaticString.MaximumLength = sizeof(wszStatic);
    static_assert(sizeof(wszStatic) == 518, "static result string of 518 bytes");

    UNICODE_STRING DynamicString = { 0, 0, nullptr };
    PUNICODE_STRING pFullName = nullptr;
    NTSTATUS rcNt = g_pfnRtlDosApplyFileIsolationRedirection_Ustr(1, &Name, &Ext, &StaticString, &DynamicString,
                                                                  &pFullName, nullptr, nullptr, nullptr);
    if (rcNt < 0 || !pFullName || !pFullName->Buffer)
    {
        if (DynamicString.Buffer)
            RtlFreeUnicodeString(&DynamicString);
        return false;
    }

    bool fFound = false;
    size_t cwcFull = pFullName->Length / sizeof(RTUTF16);
    if (rtldrNativeIsTrustedRedirection(pwszSysDir, pwszWinDir, (const RTUTF16 *)pFullName->Buffer, cwcFull))
        fFound = RT_SUCCESS(RTUtf16ToUtf8Ex((const RTUTF16 *)pFullName->Buffer, cwcFull, &pszPath, cbPath, nullptr));
    if (DynamicString.Buffer)
        RtlFreeUnicodeString(&DynamicString);
    return fFound;
}

/* The system directory as the platform names it, terminated; longer than MAX_PATH is refused. */
static int rtldrNativeQuerySystemDir(RTUTF16 (&wszSysDir)[MAX_PATH + 1], UINT *pcwcSysDir)
{
    UINT cwcSysDir = GetSystemDirectoryW((LPWSTR)wszSysDir, MAX_PATH);
    if (cwcSysDir >= MAX_PATH)
        return RTERR_FILENAME_TOO_LONG;
    wszSysDir[cwcSysDir] = 0;
    *pcwcSysDir = cwcSysDir;
    return RTINF_SUCCESS;
}

/* The system directory's path of a library: the directory, the name, the suffix if any. */
static int rtldrNativeSystemDirPath(const RTUTF16 *pwszSysDir, size_t cwcSysDir, const char *pszName,
                                    const char *pszSuffix, char *pszPath, size_t cbPath)
{
    int rc = RTUtf16ToUtf8Ex(pwszSysDir, cwcSysDir, &pszPath, cbPath, nullptr);
    if (RT_SUCCESS(rc))
        rc = RTPathAppendPart(pszPath, cbPath, pszName);
    if (RT_SUCCESS(rc) && pszSuffix)
        rc = RTStrAppendBuf(pszPath, cbPath, pszSuffix);
    return rc;
}

static bool rtldrNativeIsRegularFile(const char *pszPath)
{
    RTFSOBJDESC ObjInfo;
    return RT_SUCCESS(RTPathQueryObjInfo(pszPath, &ObjInfo, RTFSOBJEXTRA_NONE, RTPATHQUERY_FOLLOW_LINK))
        && (ObjInfo.fMode & RTFS_TYPE_MASK) == RTFS_TYPE_FILE;
}

/* The redirection check needs the Windows directory as the system has it (not as the
   environment says): without it, only the system directory counts. */
static bool rtldrQueryRedirectionInWindowsDir(const char *pszName, const RTUTF16 *pwszSysDir, char *pszPath,
                                              size_t cbPath)
{
    RTUTF16 wszWinDir[MAX_PATH + 1];
    UINT cwcWinDir = GetSystemWindowsDirectoryW((LPWSTR)wszWinDir, MAX_PATH);
    if (cwcWinDir >= MAX_PATH)
        cwcWinDir = 0;
    wszWinDir[cwcWinDir] = 0;
    return rtldrQueryRedirection(pszName, pwszSysDir, wszWinDir, pszPath, cbPath);
}

/* The path of a system library that is a plain file: the system directory's copy, or with
   fRedirect the side-by-side redirection's target where it is a trusted one. */
static int rtldrNativeFindSystemFile(const char *pszName, const char *pszSuffix, bool fRedirect, char *pszPath,
                                     size_t cbPath)
{
    RTUTF16 wszSysDir[MAX_PATH + 1];
    UINT cwcSysDir = 0;
    int rc = rtldrNativeQuerySystemDir(wszSysDir, &cwcSysDir);
    if (RT_FAILURE(rc))
        return rc;
    if (!fRedirect || !rtldrQueryRedirectionInWindowsDir(pszName, wszSysDir, pszPath, cbPath))
    {
        rc = rtldrNativeSystemDirPath(wszSysDir, cwcSysDir, pszName, pszSuffix, pszPath, cbPath);
        if (RT_FAILURE(rc))
            return rc;
    }
    if (!rtldrNativeIsRegularFile(pszPath))
        return RTERR_MODULE_NOT_FOUND;
    return RTINF_SUCCESS;
}

int rtldrNativeLoadSystem(const char *pszName, const char *pszSuffix, uint32_t fFlags, RTLDRMOD *phLdrMod)
{
    rtldrNativeCheckConfigured(__func__, __LINE__, __func__, pszName);

    if (!g_fRedirectionResolved)
    {
        HMODULE hModNtDll = g_hModNtDll ? g_hModNtDll : GetModuleHandleW(g_wszrtWinNtDll);
        if (hModNtDll)
            g_pfnRtlDosApplyFileIsolationRedirection_Ustr = (PFNRTLDOSAPPLYFILEISOLATIONREDIRECTIONUSTR)(void *)
                GetProcAddress(hModNtDll, "RtlDosApplyFileIsolationRedirection_Ustr");
        g_fRedirectionResolved = true;
    }

    char szPath[RTPATH_MAX];
    int rc = rtldrNativeFindSystemFile(pszName, pszSuffix, g_pfnRtlDosApplyFileIsolationRedirection_Ustr != nullptr,
                                       szPath, sizeof(szPath));
    if (RT_FAILURE(rc))
        return rc;
    return RTLdrOpenByPath(szPath, phLdrMod, fFlags, nullptr);
}

int rtldrNativeLoadSystemDataFile(const char *pszName, const char *pszSuffix, uintptr_t *phNative)
{
    /* Resources only: no side-by-side redirection, the system directory's copy or nothing. */
    char szPath[RTPATH_MAX];
    int rc = rtldrNativeFindSystemFile(pszName, pszSuffix, false /*fRedirect*/, szPath, sizeof(szPath));
    if (RT_FAILURE(rc))
        return rc;

    RTUTF16 *pwszPath = nullptr;
    rc = RTStrToUtf16(szPath, &pwszPath);
    if (RT_FAILURE(rc))
        return rc;
    HMODULE hMod = LoadLibraryExW((LPCWSTR)pwszPath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    rc = hMod ? RTINF_SUCCESS : RTErrConvertFromWin32(GetLastError());
    RTStrRelease(pwszPath);
    *phNative = (uintptr_t)hMod;
    return rc;
}
