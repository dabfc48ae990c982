/* Runtime initialisation: the version code table, the loader hardening against recorded
   system calls, and RTR3Init in this process. */
#include <windows.h>

#include <rt/err.h>
#include <rt/initterm.h>
#include <rt/process.h>

#include "../../../Runtime/r3/win/init-win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the table: the version values handed to rtR3WinDeriveVersionCode and the code
// expected back.
struct VersionCase
{
    uint32_t uPlatform, uMajor, uMinor, uBuild;
    // Separates codes of one version: 6.1 build 7601 gives 110 for type 1 but 111 for type 2. It
    // is a byte, so the failure text casts it to int to print a number instead of a character.
    uint8_t bProductType;
    int iCode;
};

TEST(StartupVersionCode, Table)
{
    // Several rows sit on both sides of a build limit: 950 gives 1 and 951 gives 2, 21999 gives
    // 116 and 22000 gives 120, and for type 2 or 3, 26099 gives 119 and 26100 gives 121. Platform
    // 2 versions without a code of their own give 199, while platforms 0 and 3 give 0.
    static const VersionCase s_aCases[] =
    {
        { 1, 4,  0,   950, 0,   1 }, { 1, 4,  0,   951, 0,   2 }, { 1, 4,  0,  1080, 0,   2 },
        { 1, 4,  0,  1081, 0,   3 }, { 1, 4, 10,  1998, 0,   4 }, { 1, 4, 10,  1999, 0,   5 },
        { 1, 4, 10,  2182, 0,   5 }, { 1, 4, 10,  2183, 0,   6 }, { 1, 4, 90,  3000, 0,   7 },
        { 1, 5,  0,     0, 0,   0 },
        { 2, 3, 10,   528, 1, 100 }, { 2, 3, 50,   807, 1, 101 }, { 2, 3, 51,  1057, 1, 102 },
        { 2, 4,  0,  1381, 1, 103 }, { 2, 5,  0,  2195, 1, 104 }, { 2, 5,  1,  2600, 1, 105 },
        { 2, 5,  2,  3790, 3, 107 },
        { 2, 6,  0,  6002, 1, 108 }, { 2, 6,  0,  6002, 3, 109 },
        { 2, 6,  1,  7601, 1, 110 }, { 2, 6,  1,  7601, 2, 111 },
        { 2, 6,  2,  9200, 1, 112 }, { 2, 6,  2,  9200, 3, 113 },
        { 2, 6,  3,  9600, 1, 114 }, { 2, 6,  3,  9600, 3, 115 },
        { 2, 6,  4,  9841, 1, 116 }, { 2, 6,  4,  9841, 3, 117 },
        { 2, 10, 0, 19045, 1, 116 }, { 2, 10, 0, 21999, 1, 116 }, { 2, 10, 0, 22000, 1, 120 },
        { 2, 10, 0, 14393, 3, 117 }, { 2, 10, 0, 17763, 3, 118 }, { 2, 10, 0, 20348, 3, 119 },
        { 2, 10, 0, 26099, 2, 119 }, { 2, 10, 0, 26100, 3, 121 },
        { 2, 6,  5,     0, 1, 199 }, { 2, 10, 1,     0, 1, 199 }, { 2, 11, 0,     0, 1, 199 },
        { 3, 10, 0,     0, 1,   0 }, { 0, 4,  0,   950, 0,   0 },
    };
    for (const VersionCase &Case : s_aCases)
        EXPECT_EQ(rtR3WinDeriveVersionCode(Case.uPlatform, Case.uMajor, Case.uMinor, Case.uBuild, Case.bProductType),
                  Case.iCode)
            << Case.uPlatform << " " << Case.uMajor << "." << Case.uMinor << "." << Case.uBuild << " type "
            << (int)Case.bProductType;
}

/* Recorded calls of the fake system functions. */
std::vector<std::string> g_aCalls;
// Mode held by FakeSetErrorMode between calls, standing in for the process error mode.
UINT g_fFakeErrorMode = 0;
BOOL g_fSetDllDirectoryResult = TRUE;
BOOL g_fSetDefaultDllDirectoriesResult = TRUE;

// Returns the previous mode as the real function does, because the caller can only keep inherited
// bits if it gets them back from its first call.
UINT WINAPI FakeSetErrorMode(UINT uMode)
{
    g_aCalls.push_back("SetErrorMode(" + std::to_string(uMode) + ")");
    UINT uPrev = g_fFakeErrorMode;
    g_fFakeErrorMode = uMode;
    return uPrev;
}

// Only a non-null empty string is recorded as \"\"; null or other text becomes (?), so a wrong
// argument shows up in the call list.
BOOL WINAPI FakeSetDllDirectoryW(LPCWSTR pwsz)
{
    g_aCalls.push_back(pwsz && !*pwsz ? "SetDllDirectoryW(\"\")" : "SetDllDirectoryW(?)");
    return g_fSetDllDirectoryResult;
}

BOOL WINAPI FakeSetDefaultDllDirectories(DWORD fDirs)
{
    char sz[64];
    snprintf(sz, sizeof(sz), "SetDefaultDllDirectories(%#lx)", (unsigned long)fDirs);
    g_aCalls.push_back(sz);
    return g_fSetDefaultDllDirectoriesResult;
}

struct HardenCase
{
    uint32_t fFlags;
    int iVersionCode;
    BOOL fDllDirOk, fDefaultDirsOk;
    int rcExpected;
    const char *pszDefaultDirsCall; /* null: not called */
};

TEST(StartupHarden, LibrarySearchAndErrorMode)
{
    // Without the flag, code 109 gets the 0xa00 call and 108 gets none; with the flag, even 105
    // gets the 0x800 call. The failing rows show that a failed SetDllDirectoryW does not stop the
    // next call, and that the first failure decides the result: both failing gives
    // RTERR_INTERNAL_ERROR_3.
    static const HardenCase s_aCases[] =
    {
        { RTR3INIT_FLAG_DLL_SYSTEM32_ONLY, 116, TRUE,  TRUE,  0, "SetDefaultDllDirectories(0x800)" },
        { 0,                               116, TRUE,  TRUE,  0, "SetDefaultDllDirectories(0xa00)" },
        { 0,                               109, TRUE,  TRUE,  0, "SetDefaultDllDirectories(0xa00)" },
        { 0,                               108, TRUE,  TRUE,  0, nullptr },
        { RTR3INIT_FLAG_DLL_SYSTEM32_ONLY, 105, TRUE,  TRUE,  0, "SetDefaultDllDirectories(0x800)" },
        { RTR3INIT_FLAG_DLL_SYSTEM32_ONLY, 116, FALSE, TRUE,  RTERR_INTERNAL_ERROR_3, "SetDefaultDllDirectories(0x800)" },
        { RTR3INIT_FLAG_DLL_SYSTEM32_ONLY, 116, TRUE,  FALSE, RTERR_INTERNAL_ERROR_4, "SetDefaultDllDirectories(0x800)" },
        { RTR3INIT_FLAG_DLL_SYSTEM32_ONLY, 116, FALSE, FALSE, RTERR_INTERNAL_ERROR_3, "SetDefaultDllDirectories(0x800)" },
    };
    RTR3WINHARDENAPI Api = { FakeSetErrorMode, FakeSetDllDirectoryW, FakeSetDefaultDllDirectories };
    for (const HardenCase &Case : s_aCases)
    {
        // The fakes share globals, so calls, mode and results are set afresh for each row.
        g_aCalls.clear();
        g_fFakeErrorMode = 0x4; /* SEM_NOALIGNMENTFAULTEXCEPT from the parent stays */
        g_fSetDllDirectoryResult = Case.fDllDirOk;
        g_fSetDefaultDllDirectoriesResult = Case.fDefaultDirsOk;
        EXPECT_EQ(rtR3WinHardenLoader(&Api, Case.fFlags, Case.iVersionCode), Case.rcExpected);

        // 32769 is 0x8001. That first call returns the old 0x4, and the second sets 0x8001 | 0x4 =
        // 0x8005, which is 32773.
        std::vector<std::string> aExpected = { "SetErrorMode(32769)", "SetErrorMode(32773)", "SetDllDirectoryW(\"\")" };
        if (Case.pszDefaultDirsCall)
            aExpected.push_back(Case.pszDefaultDirsCall);
        EXPECT_EQ(g_aCalls, aExpected) << "flags " << Case.fFlags << " code " << Case.iVersionCode;
        EXPECT_EQ(g_fFakeErrorMode, 0x8005U);
    }
}

// Null pointers are skipped and the result stays 0; the two recorded calls are the error mode
// pair.
TEST(StartupHarden, MissingFunctionsAreNoFailure)
{
    RTR3WINHARDENAPI Api = { FakeSetErrorMode, nullptr, nullptr };
    g_aCalls.clear();
    EXPECT_EQ(rtR3WinHardenLoader(&Api, RTR3INIT_FLAG_DLL_SYSTEM32_ONLY, 116), 0);
    EXPECT_EQ(g_aCalls.size(), 2U);
}

TEST(StartupR3Init, RecordsProcessValues)
{
    ASSERT_EQ(RTR3Init(0, nullptr, RTR3INIT_FLAG_DLL_SYSTEM32_ONLY), 0);
    EXPECT_EQ(RTR3Init(0, nullptr, 0), 0); /* later calls only count */
    // The count belongs to the whole process, so the two calls above give only a lower bound.
    EXPECT_GE(g_crtR3Users, 2);
    EXPECT_FALSE(g_frtR3Initializing);

    EXPECT_EQ(RTProcGetId(), GetCurrentProcessId());
    EXPECT_NE(g_rtWinVersionCode, 0);
    EXPECT_NE(g_pfnIsDebuggerPresent, nullptr);
    EXPECT_NE(g_pfnGetCurrentThreadStackLimits, nullptr);

    /* The executable path record, rewritten with the root-aware split. */
    wchar_t wszPath[MAX_PATH];
    DWORD cwc = GetModuleFileNameW(nullptr, wszPath, MAX_PATH);
    char szPath[MAX_PATH * 3];
    int cb = WideCharToMultiByte(CP_UTF8, 0, wszPath, (int)cwc, szPath, sizeof(szPath), nullptr, nullptr);
    // WideCharToMultiByte was given an explicit length without the terminator, so it wrote none.
    szPath[cb] = '\0';
    EXPECT_STREQ(RTProcGetExecPath(), szPath);
    EXPECT_EQ(g_rtExecPath.cchPath, (uint32_t)cb);
    const char *pszName = strrchr(szPath, '\\') + 1;
    EXPECT_STREQ(RTProcGetShortName(), pszName);
    // For C:\Apps\setup.exe the name starts at offset 8 and the directory length is 7, without the
    // separator.
    EXPECT_EQ(g_rtExecPath.offName, (uint32_t)(pszName - szPath));
    EXPECT_EQ(g_rtExecPath.cchDir, g_rtExecPath.offName - 1);

    EXPECT_STREQ(rtR3ThreadSelfName(), "main");

    /* The Windows Sockets error functions work through their pointers. */
    ASSERT_NE(g_pfnWSASetLastError, nullptr);
    ASSERT_NE(g_pfnWSAGetLastError, nullptr);
    g_pfnWSASetLastError(10054);
    EXPECT_EQ(g_pfnWSAGetLastError(), 10054);

    /* The error mode keeps the two bits on top of what was there. */
    UINT fMode = SetErrorMode(0);
    // SetErrorMode(0) reads the mode by replacing it, so the old value is put back at once.
    SetErrorMode(fMode);
    EXPECT_EQ(fMode & 0x8001U, 0x8001U);

    /* Every function of the program's list sits in its slot, resolved from its own module. */
    HMODULE const hModWinSock = GetModuleHandleW(L"ws2_32.dll");
    // The list ends at the entry whose pszName is null.
    for (const RTR3WINOPTFN *pFn = g_aRtR3WinOptionalFns; pFn->pszName; pFn++)
    {
        HMODULE const hMod = pFn->enmModule == RTR3WINOPTMOD::NtDll ? GetModuleHandleW(L"ntdll.dll")
                           : pFn->enmModule == RTR3WINOPTMOD::WinSock ? hModWinSock
                           : GetModuleHandleW(L"kernel32.dll");
        void *pvSlot;
        // pvSlot is the address of a function pointer variable; copying its bytes reads the
        // pointer whatever its function type.
        memcpy(&pvSlot, pFn->pvSlot, sizeof(pvSlot));
        EXPECT_EQ(pvSlot, (void *)GetProcAddress(hMod, pFn->pszName)) << pFn->pszName;
        // The comparison above would also hold if both sides were null, so this makes a function
        // that was not found fail the test.
        EXPECT_NE(pvSlot, nullptr) << pFn->pszName;
    }
}

} /* namespace */
