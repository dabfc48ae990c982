/* The lazy import tables, on a table of this test's own over VERSION.DLL (the installer's
   tables are linked into the product only): the first call binds the function's slot and
   loads the library from the system directory, later calls go straight to the function,
   and the thunk keeps every register and the stdcall stack a caller relies on. The calls
   below are plain calls of the platform headers' declarations, as in the product. */
#include <windows.h>

#include <rt/initterm.h>

#include "../../../Runtime/r3/win/ldrLazy-win.h"

#include <gtest/gtest.h>

RTLDRLAZY_LIBRARY(TestVersion, "VERSION.DLL")
RTLDRLAZY_FUNCTION(TestVersion, GetFileVersionInfoSizeW, 8);
RTLDRLAZY_FUNCTION(TestVersion, GetFileVersionInfoW, 16);
RTLDRLAZY_FUNCTION(TestVersion, VerQueryValueW, 16);
RTLDRLAZY_FUNCTION(TestVersion, GetFileVersionInfoSizeExW, 12);

extern "C" {
extern RTLDRLAZYLIB g_rtldrLazyLibTestVersion;
extern void *g_pvSlotSize __asm__("__imp__GetFileVersionInfoSizeW@8");
extern void *g_pvSlotInfo __asm__("__imp__GetFileVersionInfoW@16");
extern void *g_pvSlotQuery __asm__("__imp__VerQueryValueW@16");
extern void *g_pvSlotSizeEx __asm__("__imp__GetFileVersionInfoSizeExW@12");
void StubQueryValue(void) __asm__("_VerQueryValueW@16");

/* Registers after a call made by rtTestCallWithRegs. */
struct RTTESTREGS
{
    uint32_t uEbx, uEsi, uEdi, uEbp;
    int32_t  cbStackDelta; /* esp after the call minus esp before the arguments: 0 for stdcall */
};
uint32_t rtTestCallWithRegs(void *pfn, const uint32_t *pauArgs, uint32_t cArgs, RTTESTREGS *pRegs);
uint32_t g_uTestSavedEsp, g_uTestEspAfter, g_uTestRet;
}

/* Pushes the arguments, loads known values into ebx, esi, edi and ebp, calls pfn and
   records those registers and the stack balance afterwards. */
__asm__(".text\n\t"
        ".globl _rtTestCallWithRegs\n"
        "_rtTestCallWithRegs:\n\t"
        "pushl %ebp\n\t"
        "pushl %ebx\n\t"
        "pushl %esi\n\t"
        "pushl %edi\n\t"
        "movl 20(%esp), %eax\n\t"   /* pfn */
        "movl 24(%esp), %edx\n\t"   /* pauArgs */
        "movl 28(%esp), %ecx\n\t"   /* cArgs */
        "movl %esp, _g_uTestSavedEsp\n"
        "1:\n\t"
        "testl %ecx, %ecx\n\t"
        "jz 2f\n\t"
        "decl %ecx\n\t"
        "pushl (%edx,%ecx,4)\n\t"
        "jmp 1b\n"
        "2:\n\t"
        "movl $0x11111111, %ebx\n\t"
        "movl $0x22222222, %esi\n\t"
        "movl $0x33333333, %edi\n\t"
        "movl $0x44444444, %ebp\n\t"
        "call *%eax\n\t"
        "movl %esp, _g_uTestEspAfter\n\t"
        "movl %eax, _g_uTestRet\n\t"
        "movl _g_uTestSavedEsp, %esp\n\t"
        "movl 32(%esp), %eax\n\t"   /* pRegs */
        "movl %ebx, 0(%eax)\n\t"
        "movl %esi, 4(%eax)\n\t"
        "movl %edi, 8(%eax)\n\t"
        "movl %ebp, 12(%eax)\n\t"
        "movl _g_uTestEspAfter, %ecx\n\t"
        "subl _g_uTestSavedEsp, %ecx\n\t"
        "movl %ecx, 16(%eax)\n\t"
        "movl _g_uTestRet, %eax\n\t"
        "popl %edi\n\t"
        "popl %esi\n\t"
        "popl %ebx\n\t"
        "popl %ebp\n\t"
        "ret\n");

namespace {

bool InThisExe(void *pv)
{
    HMODULE hMod = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       (LPCWSTR)pv, &hMod);
    return hMod == GetModuleHandleW(nullptr);
}

void *Real(const char *pszName)
{
    HMODULE hMod = GetModuleHandleW(L"version.dll");
    return hMod ? (void *)GetProcAddress(hMod, pszName) : nullptr;
}

TEST(LdrLazy, FirstCallBindsLaterCallsGoStraight)
{
    ASSERT_EQ(RTR3Init(0, nullptr, RTR3INIT_FLAG_DLL_SYSTEM32_ONLY), 0);
    ASSERT_EQ(GetModuleHandleW(L"version.dll"), nullptr) << "the library must not be loaded before the first call";
    ASSERT_EQ(g_rtldrLazyLibTestVersion.hLdrMod, NIL_RTLDRMOD);
    EXPECT_TRUE(InThisExe(g_pvSlotSize));
    EXPECT_TRUE(InThisExe(g_pvSlotInfo));

    static const wchar_t s_wszFile[] = L"C:\\windows\\system32\\kernel32.dll";
    DWORD dwHandle = 1;
    DWORD cbInfo = GetFileVersionInfoSizeW(s_wszFile, &dwHandle);

    /* Bound: the library from the system directory, this slot only. */
    HMODULE hModVersion = GetModuleHandleW(L"version.dll");
    ASSERT_NE(hModVersion, nullptr);
    wchar_t wszPath[MAX_PATH], wszSysDir[MAX_PATH];
    GetModuleFileNameW(hModVersion, wszPath, MAX_PATH);
    GetSystemDirectoryW(wszSysDir, MAX_PATH);
    EXPECT_EQ(_wcsnicmp(wszPath, wszSysDir, wcslen(wszSysDir)), 0);
    EXPECT_EQ(g_pvSlotSize, Real("GetFileVersionInfoSizeW"));
    EXPECT_TRUE(InThisExe(g_pvSlotInfo));
    EXPECT_TRUE(InThisExe(g_pvSlotQuery));
    RTLDRMOD const hLdrMod = g_rtldrLazyLibTestVersion.hLdrMod;
    EXPECT_NE(hLdrMod, NIL_RTLDRMOD);

    /* The call went through to the function with its arguments. */
    typedef DWORD (WINAPI *PFNSIZE)(LPCWSTR, LPDWORD);
    DWORD dwHandleDirect = 1;
    EXPECT_EQ(cbInfo, ((PFNSIZE)Real("GetFileVersionInfoSizeW"))(s_wszFile, &dwHandleDirect));
    EXPECT_EQ(dwHandle, dwHandleDirect);
    ASSERT_GT(cbInfo, 0U);

    /* A second function reuses the library; a later call of the first changes nothing. */
    std::vector<uint8_t> abInfo(cbInfo);
    EXPECT_TRUE(GetFileVersionInfoW(s_wszFile, 0, cbInfo, abInfo.data()));
    EXPECT_EQ(g_pvSlotInfo, Real("GetFileVersionInfoW"));
    EXPECT_EQ(g_rtldrLazyLibTestVersion.hLdrMod, hLdrMod);
    EXPECT_EQ(GetFileVersionInfoSizeW(s_wszFile, &dwHandle), cbInfo);
    EXPECT_EQ(g_pvSlotSize, Real("GetFileVersionInfoSizeW"));

    /* The stub (for callers that do not import) leads through the same slot. */
    void *pvValue = nullptr;
    UINT cbValue = 0;
    typedef BOOL (WINAPI *PFNQUERY)(LPCVOID, LPCWSTR, LPVOID *, PUINT);
    EXPECT_TRUE(((PFNQUERY)(void *)StubQueryValue)(abInfo.data(), L"\\", &pvValue, &cbValue));
    EXPECT_EQ(cbValue, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(g_pvSlotQuery, Real("VerQueryValueW"));
}

TEST(LdrLazy, ThunkKeepsRegistersAndStack)
{
    ASSERT_EQ(RTR3Init(0, nullptr, RTR3INIT_FLAG_DLL_SYSTEM32_ONLY), 0);
    static const wchar_t s_wszFile[] = L"C:\\windows\\system32\\kernel32.dll";
    DWORD dwHandle = 0;
    uint32_t const auArgs[3] = { 0, (uint32_t)(uintptr_t)s_wszFile, (uint32_t)(uintptr_t)&dwHandle };

    for (int iCall = 0; iCall < 2; iCall++) /* through the thunk, then straight */
    {
        bool const fUnbound = InThisExe(g_pvSlotSizeEx);
        EXPECT_EQ(fUnbound, iCall == 0);
        RTTESTREGS Regs = {};
        uint32_t cb = rtTestCallWithRegs(g_pvSlotSizeEx, auArgs, 3, &Regs);
        EXPECT_GT(cb, 0U) << iCall;
        EXPECT_EQ(Regs.uEbx, 0x11111111U) << iCall;
        EXPECT_EQ(Regs.uEsi, 0x22222222U) << iCall;
        EXPECT_EQ(Regs.uEdi, 0x33333333U) << iCall;
        EXPECT_EQ(Regs.uEbp, 0x44444444U) << iCall;
        EXPECT_EQ(Regs.cbStackDelta, 0) << iCall;
    }
    EXPECT_EQ(g_pvSlotSizeEx, Real("GetFileVersionInfoSizeExW"));
}

} /* namespace */
