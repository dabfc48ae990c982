/* The loader: argument checks, system libraries from the system directory only, module
   records, symbols and error information, against the platform's own loader. */
#include <windows.h>

#include <rt/err.h>
#include <rt/initterm.h>
#include <rt/ldr.h>

#include "../../../Runtime/common/ldr/ldrInternal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the RTLdr functions by comparing their results with what GetModuleHandleW, GetProcAddress
// and GetModuleFileNameW report for the same library. The suite initialises the runtime once,
// before its first test. A typical test opens a library into an RTLDRMOD, looks at the native
// handle or a symbol through it, and closes it again; records built on the stack cover cases that
// no real library produces. All tests share one process, so a library that one test leaves loaded
// is still there for the next, and some tests first check that theirs is not loaded yet.
class Ldr : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_EQ(RTR3Init(0, nullptr, RTR3INIT_FLAG_DLL_SYSTEM32_ONLY), 0); }
};

// The returned length does not count the NUL, so it can size the string directly.
std::wstring SystemDir()
{
    wchar_t wsz[MAX_PATH];
    UINT cwc = GetSystemDirectoryW(wsz, MAX_PATH);
    return std::wstring(wsz, cwc);
}

// Returns the path under which the platform loader recorded the module, which lets a test see the
// file name that was asked for and the directory it came from.
std::wstring ModulePath(uintptr_t hNative)
{
    wchar_t wsz[MAX_PATH];
    DWORD cwc = GetModuleFileNameW((HMODULE)hNative, wsz, MAX_PATH);
    return std::wstring(wsz, cwc);
}

// Cuts each UTF-16 unit down to one char, which is right for ASCII only. That suits messages and
// paths such as C:\Windows\System32; a name with other characters would come out changed.
std::string Narrow(const std::wstring &wstr)
{
    return std::string(wstr.begin(), wstr.end());
}

struct OpenCase
{
    const char *pszName;
    uint32_t fFlags;
    int rcExpected;
};

TEST_F(Ldr, SystemLibOpenRefusesPathsAndFlags)
{
    // The first three names carry a backslash, a slash and a drive colon, each of which would lead
    // away from the system directory. The two flag rows use a name that opens elsewhere in this
    // suite, so the flags alone cause the refusal.
    static const OpenCase s_aCases[] =
    {
        { "sub\\x.dll",  0,     RTERR_INVALID_PARAMETER },
        { "sub/x.dll",   0,     RTERR_INVALID_PARAMETER },
        { "C:x.dll",     0,     RTERR_INVALID_PARAMETER },
        { "",            0,     RTERR_INVALID_PARAMETER },
        { nullptr,       0,     RTERR_INVALID_PARAMETER },
        { "ws2_32",      0x10,  RTERR_INVALID_FLAGS },
        { "ws2_32",      0x800, RTERR_INVALID_FLAGS },
        { "qarn-no-such-library", 0, RTERR_MODULE_NOT_FOUND },
    };
    for (const OpenCase &Case : s_aCases)
    {
        // A value that is neither NIL nor a real handle. Finding NIL afterwards proves that the
        // call itself cleared the output on failure.
        RTLDRMOD hLdrMod = (RTLDRMOD)(uintptr_t)0x12345678;
        EXPECT_EQ(RTLdrSystemLibOpenEx(Case.pszName, Case.fFlags, &hLdrMod), Case.rcExpected)
            << (Case.pszName ? Case.pszName : "(null)");
        EXPECT_EQ(hLdrMod, NIL_RTLDRMOD);
    }
    // The pointer is not null but cannot be a valid address either. The call has to refuse it
    // without writing the NIL handle through it.
    EXPECT_EQ(RTLdrSystemLibOpenEx("ws2_32", 0, (RTLDRMOD *)(uintptr_t)0x10), RTERR_INVALID_PARAMETER);
}

TEST_F(Ldr, SystemLibOpenNameLength)
{
    // Together with the resize below this pins the limit from both sides: 3075 characters are
    // refused as a parameter, 3074 pass that check.
    std::string strName(3075, 'a');
    RTLDRMOD hLdrMod;
    EXPECT_EQ(RTLdrSystemLibOpenEx(strName.c_str(), 0, &hLdrMod), RTERR_INVALID_PARAMETER);
    strName.resize(3074); /* accepted as a name, and then not found */
    int rc = RTLdrSystemLibOpenEx(strName.c_str(), 0, &hLdrMod);
    // Which failure a name of this length ends in is left open; it only must not be the parameter
    // error.
    EXPECT_NE(rc, RTERR_INVALID_PARAMETER);
    EXPECT_TRUE(RT_FAILURE(rc));
}

TEST_F(Ldr, SystemLibOpenAddsSuffixOnlyToBareNames)
{
    std::wstring const wstrSysDir = SystemDir();

    RTLDRMOD hLdrMod = NIL_RTLDRMOD;
    ASSERT_EQ(RTLdrSystemLibOpenEx("ws2_32", RTLDRLOAD_FLAGS_NO_UNLOAD, &hLdrMod), 0);
    uintptr_t hNative = RTLdrNativeModuleHandle(hLdrMod);
    // GetModuleHandleW adds no reference, so this comparison does not keep the library loaded by
    // itself.
    EXPECT_EQ((HMODULE)hNative, GetModuleHandleW(L"ws2_32.dll"));
    EXPECT_EQ(_wcsicmp(ModulePath(hNative).c_str(), (wstrSysDir + L"\\ws2_32.dll").c_str()), 0)
        << Narrow(ModulePath(hNative));
    // The record is closed, but the module stays because of the no-unload flag. The next line
    // shows this by finding it at the same address.
    EXPECT_EQ(RTLdrModuleClose(hLdrMod), 0);
    EXPECT_EQ(GetModuleHandleW(L"ws2_32.dll"), (HMODULE)hNative); /* kept loaded */

    /* A library this process has not loaded shows the name as the loader built it. */
    ASSERT_EQ(GetModuleHandleW(L"mpr.dll"), nullptr);
    ASSERT_EQ(RTLdrSystemLibOpen("mpr", true, &hLdrMod), 0);
    std::wstring wstrPath = ModulePath(RTLdrNativeModuleHandle(hLdrMod));
    // The bare name "mpr" got a suffix. The comparison ignores case, so it checks the name and the
    // directory but not how the suffix is spelled.
    EXPECT_EQ(_wcsicmp(wstrPath.c_str(), (wstrSysDir + L"\\mpr.DLL").c_str()), 0) << Narrow(wstrPath);
    EXPECT_EQ(RTLdrModuleClose(hLdrMod), 0);

    // The counterpart: a name that already has a suffix must not turn into imagehlp.dll.DLL. As
    // above, an earlier load would leave its own path in the loader's record and make the
    // comparison below meaningless.
    ASSERT_EQ(GetModuleHandleW(L"imagehlp.dll"), nullptr);
    ASSERT_EQ(RTLdrSystemLibOpen("imagehlp.dll", true, &hLdrMod), 0);
    wstrPath = ModulePath(RTLdrNativeModuleHandle(hLdrMod));
    EXPECT_EQ(_wcsicmp(wstrPath.c_str(), (wstrSysDir + L"\\imagehlp.dll").c_str()), 0) << Narrow(wstrPath);
    EXPECT_EQ(RTLdrModuleClose(hLdrMod), 0);
}

TEST_F(Ldr, SymbolsAndRecords)
{
    RTLDRMOD hLdrMod = NIL_RTLDRMOD;
    // kernel32 is loaded in every Win32 process, so its handle and exports are there to compare
    // with.
    ASSERT_EQ(RTLdrSystemLibOpen("kernel32", true, &hLdrMod), 0);
    EXPECT_EQ((HMODULE)RTLdrNativeModuleHandle(hLdrMod), GetModuleHandleW(L"kernel32.dll"));

    void *pv = nullptr;
    EXPECT_EQ(RTLdrSymbolAddress(hLdrMod, "GetTickCount", &pv), 0);
    EXPECT_EQ(pv, (void *)GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTickCount"));

    // A non-null start value shows that a failed lookup resets the output to null.
    pv = (void *)1;
    EXPECT_EQ(RTLdrSymbolAddress(hLdrMod, "QarnNoSuchExport", &pv), RTErrConvertFromWin32(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(pv, nullptr);
    EXPECT_EQ(RTLdrSymbolAddress(hLdrMod, nullptr, &pv), RTERR_INVALID_PARAMETER);
    // Two output pointers out of range, one just above address zero and one at the start of the
    // last 32 bytes of the address space. Both must be refused before anything is stored through
    // them.
    EXPECT_EQ(RTLdrSymbolAddress(hLdrMod, "GetTickCount", (void **)(uintptr_t)0x20), RTERR_INVALID_POINTER);
    EXPECT_EQ(RTLdrSymbolAddress(hLdrMod, "GetTickCount", (void **)~(uintptr_t)0x1F), RTERR_INVALID_POINTER);
    EXPECT_EQ(RTLdrSymbolAddress(NIL_RTLDRMOD, "GetTickCount", &pv), RTERR_INVALID_HANDLE);
    EXPECT_EQ(RTLdrModuleClose(hLdrMod), 0);

    /* A record whose magic was advanced by a close, and a record of another kind. */
    RTLDRMODINTERNAL Fake = {};
    // The pOps and hNative fields are filled in correctly, so the magic is the only thing wrong
    // and the refusals below can come from nothing else. The record lives on the stack, so the
    // close must also not try to free it.
    Fake.u32Magic = RTLDRMOD_MAGIC + 1;
    Fake.pOps = &g_rtldrNativeOps;
    Fake.hNative = (uintptr_t)GetModuleHandleW(L"kernel32.dll");
    EXPECT_EQ(RTLdrModuleClose(&Fake), RTERR_INVALID_HANDLE);
    EXPECT_EQ(RTLdrSymbolAddress(&Fake, "GetTickCount", &pv), RTERR_INVALID_HANDLE);
    // All bits set is the failure value of this function, which has no status code to return.
    EXPECT_EQ(RTLdrNativeModuleHandle(&Fake), ~(uintptr_t)0);
    RTLDROPS OtherOps = {};
    // With the magic valid again, the calls get past the handle check and reach the operations
    // table. That table is not g_rtldrNativeOps, so there is no native handle to give out, and it
    // has no lookup function, hence "not supported" for the symbol.
    Fake.u32Magic = RTLDRMOD_MAGIC;
    Fake.pOps = &OtherOps;
    EXPECT_EQ(RTLdrNativeModuleHandle(&Fake), ~(uintptr_t)0);
    EXPECT_EQ(RTLdrSymbolAddress(&Fake, "GetTickCount", &pv), RTERR_NOT_SUPPORTED);

    // Closing NIL succeeds and does nothing, so cleanup code may close a handle that was never
    // opened. Asking NIL for its native handle still gives the failure value.
    EXPECT_EQ(RTLdrModuleClose(NIL_RTLDRMOD), 0);
    EXPECT_EQ(RTLdrNativeModuleHandle(NIL_RTLDRMOD), ~(uintptr_t)0);
}

/* A kind that only answers through the extended lookup: values beyond 32 bits do not fit. */
int FakeGetSymbolEx(RTLDRMODINTERNAL *, const char *pszSymbol, uint64_t *pu64Value)
{
    *pu64Value = pszSymbol[0] == 'b' ? UINT64_C(0x100000000) : UINT64_C(0x1234);
    // Success is reported for the oversized value too, so the overflow error in the test must come
    // from RTLdrSymbolAddress itself.
    return 0;
}

TEST_F(Ldr, ExtendedSymbolLookup)
{
    RTLDROPS Ops = {};
    // Every other entry stays null, which forces the lookup through the extended function.
    Ops.pfnGetSymbolEx = FakeGetSymbolEx;
    RTLDRMODINTERNAL Fake = {};
    Fake.u32Magic = RTLDRMOD_MAGIC;
    Fake.pOps = &Ops;
    void *pv = nullptr;
    EXPECT_EQ(RTLdrSymbolAddress(&Fake, "small", &pv), 0);
    EXPECT_EQ(pv, (void *)(uintptr_t)0x1234);
    // The value is 0x100000000, one more than 32 bits can hold. Cut down to a 32-bit pointer it
    // would be 0, so it has to be reported rather than stored.
    EXPECT_EQ(RTLdrSymbolAddress(&Fake, "big", &pv), RTERR_BUFFER_OVERFLOW);
    EXPECT_EQ(pv, nullptr);
}

TEST_F(Ldr, SystemSymbolAddress)
{
    // This function returns only the address. The three calls that follow show that a missing
    // export, a refused name and a missing library all come back as null, with nothing to tell
    // them apart.
    EXPECT_EQ(RTLdrSystemSymbolAddress("kernel32", "GetTickCount"),
              (void *)GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTickCount"));
    EXPECT_EQ(RTLdrSystemSymbolAddress("kernel32", "QarnNoSuchExport"), nullptr);
    EXPECT_EQ(RTLdrSystemSymbolAddress("sub\\kernel32", "GetTickCount"), nullptr);
    EXPECT_EQ(RTLdrSystemSymbolAddress("qarn-no-such-library", "GetTickCount"), nullptr);
}

TEST_F(Ldr, OpenByPath)
{
    std::string const strSysDir = Narrow(SystemDir());
    RTLDRMOD hLdrMod = (RTLDRMOD)(uintptr_t)0x12345678;

    EXPECT_EQ(RTLdrOpenByPath("ws2_32.dll", &hLdrMod, 0, nullptr), RTERR_INTERNAL_ERROR_2); /* relative */
    EXPECT_EQ(hLdrMod, NIL_RTLDRMOD);
    // An unknown flag bit gives the parameter error here, while RTLdrSystemLibOpenEx answers the
    // same bit with RTERR_INVALID_FLAGS. RTLDRLOAD_FLAGS_LOCAL, in the next call, is a defined
    // flag and gets the flags error.
    EXPECT_EQ(RTLdrOpenByPath((strSysDir + "\\ws2_32.dll").c_str(), &hLdrMod, 0x10, nullptr), RTERR_INVALID_PARAMETER);
    EXPECT_EQ(RTLdrOpenByPath((strSysDir + "\\ws2_32.dll").c_str(), &hLdrMod, RTLDRLOAD_FLAGS_LOCAL, nullptr),
              RTERR_INVALID_FLAGS);
    EXPECT_EQ(RTLdrOpenByPath(nullptr, &hLdrMod, 0, nullptr), RTERR_INVALID_POINTER);
    EXPECT_EQ(RTLdrOpenByPath((strSysDir + "\\ws2_32.dll").c_str(), nullptr, 0, nullptr), RTERR_INVALID_POINTER);

    /* The system's refusal arrives as a status and a message. */
    char szMsg[64] = "stale";
    // Prepared as if an earlier failure had filled it: marked as set, status -1 and an old
    // message. Whatever the checks below find must have been written by the call.
    RTERRINFO ErrInfo = { RTERRINFO_MAGIC | RTERRINFO_F_SET, -1, sizeof(szMsg), szMsg };
    int rc = RTLdrOpenByPath((strSysDir + "\\qarn-no-such.dll").c_str(), &hLdrMod, 0, &ErrInfo);
    EXPECT_EQ(rc, RTErrConvertFromWin32(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(hLdrMod, NIL_RTLDRMOD);
    // ERROR_MOD_NOT_FOUND is 126, and the message carries the raw Win32 number while the status
    // holds the converted one.
    EXPECT_STREQ(szMsg, "GetLastError=126");
    EXPECT_EQ(ErrInfo.rc, rc);
    EXPECT_TRUE(ErrInfo.fFlags & RTERRINFO_F_SET);

    /* Success clears what an earlier failure left; forward slashes are accepted. */
    std::string strPath = strSysDir + "/ws2_32";
    for (char &ch : strPath)
        if (ch == '\\')
            ch = '/';
    // The name has no suffix either, and the handle check below shows that it still leads to
    // ws2_32.dll.
    ASSERT_EQ(RTLdrOpenByPath(strPath.c_str(), &hLdrMod, RTLDRLOAD_FLAGS_NO_UNLOAD, &ErrInfo), 0);
    EXPECT_FALSE(ErrInfo.fFlags & RTERRINFO_F_SET);
    // szMsg is the buffer ErrInfo points to, so an empty string here means that the old message
    // was wiped along with the flag.
    EXPECT_STREQ(szMsg, "");
    EXPECT_EQ((HMODULE)RTLdrNativeModuleHandle(hLdrMod), GetModuleHandleW(L"ws2_32.dll"));
    EXPECT_EQ(RTLdrModuleClose(hLdrMod), 0);

    /* The restricted search flags are taken (or found unsupported and dropped). */
    ASSERT_EQ(RTLdrOpenByPath((strSysDir + "\\ws2_32.dll").c_str(), &hLdrMod,
                              RTLDRLOAD_FLAGS_NO_UNLOAD | RTLDRLOAD_FLAGS_NT_SEARCH_DLL_LOAD_DIR, nullptr), 0);
    EXPECT_EQ(RTLdrModuleClose(hLdrMod), 0);
}

TEST_F(Ldr, CloseUnloadsUnlessKept)
{
    std::string const strPath = Narrow(SystemDir()) + "\\cabinet.dll";
    // An earlier load would hold a reference of its own. The module would then outlive the close,
    // and the last check would fail without the loader being at fault.
    if (GetModuleHandleW(L"cabinet.dll"))
        GTEST_SKIP() << "cabinet.dll is loaded already";
    RTLDRMOD hLdrMod;
    ASSERT_EQ(RTLdrOpenByPath(strPath.c_str(), &hLdrMod, 0, nullptr), 0);
    EXPECT_NE(GetModuleHandleW(L"cabinet.dll"), nullptr);
    EXPECT_EQ(RTLdrModuleClose(hLdrMod), 0);
    // No flag asked to keep the library, so closing the record gives up the only reference and the
    // module goes away.
    EXPECT_EQ(GetModuleHandleW(L"cabinet.dll"), nullptr);
}

TEST_F(Ldr, DataFileNamesWithoutPath)
{
    // The last entry is the full path of a file in the system directory itself: even that is
    // refused, because only a plain name is accepted.
    const char *const apszBad[] = { "", "sub\\netmsg.dll", "C:netmsg.dll", "a/netmsg.dll", "C:\\Windows\\System32\\netmsg.dll" };
    for (const char *pszName : apszBad)
    {
        // Starts at 1 so that the 0 expected afterwards must have been written by the failing
        // call.
        uintptr_t hNative = 1;
        EXPECT_EQ(RTLdrSystemDataFileOpen(pszName, &hNative), RTERR_INVALID_PARAMETER) << pszName;
        EXPECT_EQ(hNative, 0U) << pszName;
    }
    uintptr_t hNative = 1;
    EXPECT_EQ(RTLdrSystemDataFileOpen(nullptr, &hNative), RTERR_INVALID_PARAMETER);
    EXPECT_EQ(hNative, 0U);
    EXPECT_EQ(RTLdrSystemDataFileOpen("netmsg.dll", nullptr), RTERR_INVALID_PARAMETER);
    // The same length that RTLdrSystemLibOpenEx refuses.
    EXPECT_EQ(RTLdrSystemDataFileOpen(std::string(3075, 'a').c_str(), &hNative), RTERR_INVALID_PARAMETER);
}

TEST_F(Ldr, DataFileFromTheSystemDirectoryOnly)
{
    /* The system's copy, with and without suffix: its resources are there. */
    for (const char *pszName : { "kernel32.dll", "KERNEL32" })
    {
        uintptr_t hNative = 0;
        ASSERT_EQ(RTLdrSystemDataFileOpen(pszName, &hNative), 0) << pszName;
        ASSERT_NE(hNative, 0U);
        // Finding the version resource shows that the handle can be used for resource lookups,
        // which is what a data file is opened for.
        EXPECT_NE(FindResourceW((HMODULE)hNative, MAKEINTRESOURCEW(1), (LPCWSTR)RT_VERSION), nullptr) << pszName;
        // The output is a plain native handle without a module record, so the caller releases it
        // with FreeLibrary and not with RTLdrModuleClose.
        EXPECT_TRUE(FreeLibrary((HMODULE)hNative));
    }

    /* A file beside the program and in the current directory, but not in the system directory. */
    wchar_t wszExe[MAX_PATH];
    DWORD cwcExe = GetModuleFileNameW(nullptr, wszExe, MAX_PATH);
    ASSERT_GT(cwcExe, 0U);
    std::wstring wstrExe(wszExe, cwcExe);
    // The directory is kept without its trailing backslash; the + 1 below skips that character to
    // reach the bare file name.
    std::wstring wstrDir = wstrExe.substr(0, wstrExe.find_last_of(L'\\'));
    std::string strName = Narrow(wstrExe.substr(wstrDir.size() + 1));
    wchar_t wszCwd[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, wszCwd), 0U);
    // The program's own file now lies both in the program directory and in the current directory,
    // two places a normal library search would look. "Not found" therefore means that neither was
    // used.
    ASSERT_TRUE(SetCurrentDirectoryW(wstrDir.c_str()));
    uintptr_t hNative = 1;
    EXPECT_EQ(RTLdrSystemDataFileOpen(strName.c_str(), &hNative), RTERR_MODULE_NOT_FOUND) << strName;
    EXPECT_EQ(hNative, 0U);
    // The current directory belongs to the whole process and has to be put back for later tests.
    // The checks since the change are EXPECTs, so a failure among them still gets here.
    SetCurrentDirectoryW(wszCwd);

    /* netmsg.dll as the system has it, or not at all. */
    bool fSystemHasIt = GetFileAttributesW((SystemDir() + L"\\netmsg.dll").c_str()) != INVALID_FILE_ATTRIBUTES;
    hNative = 1;
    int rc = RTLdrSystemDataFileOpen("netmsg.dll", &hNative);
    if (fSystemHasIt)
    {
        EXPECT_EQ(rc, 0);
        // Only a successful open leaves a handle to release.
        EXPECT_TRUE(FreeLibrary((HMODULE)hNative));
    }
    else
    {
        EXPECT_EQ(rc, RTERR_MODULE_NOT_FOUND);
        EXPECT_EQ(hNative, 0U);
    }
}

TEST_F(Ldr, RedirectionOnlyIntoTheSystemDirectoryOrTheComponentStore)
{
    // Fixed directories in place of the machine's own make this a test of path text alone, with
    // the same outcome on any system.
    static const wchar_t s_wszSysDir[] = L"C:\\Windows\\System32";
    static const wchar_t s_wszWinDir[] = L"C:\\Windows";
    // The accepted rows lie directly in the system directory, or at any depth below WinSxS. Letter
    // case and the kind of slash do not matter, but a directory name must match as a whole, so
    // WinSxSx and System32x fail. Dot components, doubled separators, a second colon, wildcards
    // and a missing file name are refused even below the right directory.
    struct Case { const wchar_t *pwszName; bool fTrusted; } static const s_aCases[] =
    {
        { L"C:\\Windows\\WinSxS\\x86_common-controls_6.0\\comctl32.dll", true },
        { L"c:\\WINDOWS\\winsxs\\x86_common-controls_6.0\\comctl32.dll", true },
        { L"C:/Windows/WinSxS/x86_cc/comctl32.dll",                            true },
        { L"C:\\Windows\\WinSxS\\comctl32.dll",                             true },
        { L"C:\\Windows\\System32\\version.dll",                            true },
        { L"c:\\windows\\SYSTEM32\\version.dll",                            true },
        /* The two path levels the system directory shares with the Windows directory: no longer enough. */
        { L"C:\\Windows\\Temp\\app\\version.dll",                           false },
        { L"C:\\Windows\\version.dll",                                     false },
        { L"C:\\Windows\\WinSxSx\\comctl32.dll",                            false },
        { L"C:\\Windows\\System32x\\version.dll",                           false },
        { L"C:\\Windows\\System32\\sub\\version.dll",                       false },
        { L"C:\\Windows\\System32\\..\\Temp\\version.dll",                  false },
        { L"C:\\Windows\\WinSxS\\..\\Temp\\comctl32.dll",                   false },
        { L"C:\\Windows\\WinSxS\\.\\comctl32.dll",                          false },
        { L"C:\\Windows\\WinSxS\\x86\\\\comctl32.dll",                      false },
        { L"C:\\Windows\\WinSxS\\",                                      false },
        { L"C:\\Windows\\WinSxS",                                        false },
        { L"C:\\Windows\\System32\\",                                    false },
        { L"C:\\Windows\\System32\\version.dll:stream",                     false },
        { L"C:\\Windows\\System32\\*.dll",                                  false },
        { L"C:\\\\Windows\\WinSxS\\x86\\comctl32.dll",                      false },
        { L"D:\\Windows\\WinSxS\\x86\\comctl32.dll",                        false },
        { L"C:\\Other\\comctl32.dll",                                      false },
        { L"\\\\?\\C:\\Windows\\System32\\version.dll",                     false },
        { L"\\\\srv\\share\\comctl32.dll",                                 false },
        { L"C:comctl32.dll",                                               false },
        { L"",                                                             false },
    };
    // The length is passed separately and counts characters without the NUL. The casts work
    // because wchar_t has 16 bits on Windows.
    for (const Case &c : s_aCases)
        EXPECT_EQ(c.fTrusted, rtldrNativeIsTrustedRedirection((const uint16_t *)s_wszSysDir, (const uint16_t *)s_wszWinDir,
                                                              (const uint16_t *)c.pwszName, wcslen(c.pwszName)))
            << Narrow(c.pwszName);

    /* The name's length bounds it: what follows is not read. */
    static const wchar_t s_wszLonger[] = L"C:\\Windows\\System32\\version.dll\\..\\x";
    // Only the first 31 characters are passed in, ending after "version.dll". Reading on would
    // meet the ".." component and turn the answer to false.
    EXPECT_TRUE(rtldrNativeIsTrustedRedirection((const uint16_t *)s_wszSysDir, (const uint16_t *)s_wszWinDir,
                                                (const uint16_t *)s_wszLonger, wcslen(L"C:\\Windows\\System32\\version.dll")));
    /* A system directory given with a trailing separator, and no Windows directory at all. */
    static const wchar_t s_wszSysDirSlash[] = L"C:\\Windows\\System32\\";
    static const wchar_t s_wszNone[] = L"";
    static const wchar_t s_wszInSys[] = L"C:\\Windows\\System32\\version.dll";
    static const wchar_t s_wszInStore[] = L"C:\\Windows\\WinSxS\\x86\\comctl32.dll";
    // The separator that ends the directory must not be expected a second time in front of the
    // file name.
    EXPECT_TRUE(rtldrNativeIsTrustedRedirection((const uint16_t *)s_wszSysDirSlash, (const uint16_t *)s_wszWinDir,
                                                (const uint16_t *)s_wszInSys, wcslen(s_wszInSys)));
    // With an empty Windows directory there is no component store to compare with, so a path that
    // was accepted in that form above is now refused.
    EXPECT_FALSE(rtldrNativeIsTrustedRedirection((const uint16_t *)s_wszSysDir, (const uint16_t *)s_wszNone,
                                                 (const uint16_t *)s_wszInStore, wcslen(s_wszInStore)));
}

} /* namespace */
