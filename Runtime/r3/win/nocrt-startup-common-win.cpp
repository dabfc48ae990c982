/* The start-up steps the entry shares: the early writers (over rtNoCrtWriteStdErr of
   stderr-early-win.cpp), the executable path at entry,
   the section tails of very old systems, the toolchain's initialiser and terminator tables,
   and the exit path. */
#include <rt/format.h>
#include <rt/nocrt.h>
#include <rt/process.h>

#include "init-win.h"
#include "nocrt-startup-win.h"

#include <windows.h>
#include <winternl.h>


/*
 * Early writers.
 */

extern "C" void rtNoCrtWriteStdErrTerm(const char *pch, size_t cch)
{
    rtNoCrtWriteStdErr(pch, cch);
    rtNoCrtWriteStdErr(pch, 0);
}

extern "C" void rtNoCrtWriteStatus(const char *pch, size_t cch, int rc)
{
    rtNoCrtWriteStdErr(pch, cch);
    char szNum[128];
    int cchNum = RTFmtNumber(szNum, (uint32_t)rc, 10, -1, -1, RTFMT_F_SIGNED);
    rtNoCrtWriteStdErr(szNum, (size_t)cchNum);
    rtNoCrtWriteStdErr("\r\n", 2);
}

extern "C" void rtNoCrtWriteNumber(uint32_t uValue)
{
    char szText[168];
    size_t off = (size_t)RTFmtNumber(szText, uValue, 10, -1, -1, 0);
    __builtin_memcpy(&szText[off], " (0x", 4);
    off += 4;
    off += (size_t)RTFmtNumber(&szText[off], uValue, 16, -1, -1, 0);
    szText[off++] = ')';
    rtNoCrtWriteStdErr(szText, off);
}

extern "C" void rtNoCrtWriteHex(uint32_t uValue)
{
    char szText[128];
    szText[0] = '0';
    szText[1] = 'x';
    size_t cch = 2 + (size_t)RTFmtNumber(&szText[2], uValue, 16, -1, -1, 0);
    rtNoCrtWriteStdErr(szText, cch);
}

extern "C" void rtNoCrtWritePointer(uintptr_t uValue)
{
    char szText[128];
    int cch = RTFmtNumber(szText, uValue, 16, 8, 8, RTFMT_F_WIDTH | RTFMT_F_PRECISION);
    rtNoCrtWriteStdErr(szText, (size_t)cch);
}

extern "C" void rtNoCrtWriteString(const char *psz)
{
    if (!RT_VALID_PTR(psz))
    {
        rtNoCrtWriteStdErr("<pszString=", 11);
        rtNoCrtWritePointer((uintptr_t)psz);
        rtNoCrtWriteStdErr(">", 1);
        return;
    }
    rtNoCrtWriteStdErr(psz, __builtin_strlen(psz));
}


/*
 * The executable path as the entry records it.
 */

extern "C" void initProcExecPath(void)
{
    /* Read by the runtime's one reader of the path, into the whole record. */
    int rc = rtProcInitExePath(g_rtExecPath.szPath, sizeof(g_rtExecPath.szPath));
    if (RT_FAILURE(rc))
    {
        g_rtExecPath.szPath[0] = '\0'; /* the record stays empty rather than half written */
        static const char s_szMsg[] = "initProcExecPath: reading the executable path failed: ";
        rtNoCrtWriteStatus(s_szMsg, sizeof(s_szMsg) - 1, rc);
        return;
    }
    g_rtExecPath.cchPath = (uint32_t)__builtin_strlen(g_rtExecPath.szPath);
    rtNoCrtSplitExecPath(g_rtExecPath.szPath, g_rtExecPath.cchPath, &g_rtExecPath.cchDir, &g_rtExecPath.offName);
}


/*
 * Section tails: Windows NT before 3.50 does not zero the part of a section beyond its raw
 * data, which the compiler expects to be zero (.bss folded into .data).
 */

[[noreturn]] static void rtNoCrtFatalTrap(void)
{
    for (;;)
        __builtin_trap();
}

typedef NTSTATUS (NTAPI *PFNNTPROTECTVIRTUALMEMORY)(HANDLE hProcess, PVOID *ppvBase, PSIZE_T pcb, ULONG fNew,
                                                   PULONG pfOld);

void rtNoCrtZeroSectionTails(void)
{
    DWORD const uVersion = GetVersion();
    if ((uVersion & 0xFF) != 3 || ((uVersion >> 8) & 0xFF) >= 50)
        return;

    uint8_t *pbImage = (uint8_t *)GetModuleHandleW(nullptr);
    IMAGE_DOS_HEADER const *pDosHdr = (IMAGE_DOS_HEADER const *)pbImage;
    if (pDosHdr->e_magic != IMAGE_DOS_SIGNATURE)
        rtNoCrtFatalTrap();
    IMAGE_NT_HEADERS32 const *pNtHdrs = (IMAGE_NT_HEADERS32 const *)(pbImage + pDosHdr->e_lfanew);
    if (pNtHdrs->Signature != IMAGE_NT_SIGNATURE)
        rtNoCrtFatalTrap();

    PFNNTPROTECTVIRTUALMEMORY pfnNtProtectVirtualMemory = nullptr;
    IMAGE_SECTION_HEADER const *paSections = IMAGE_FIRST_SECTION(pNtHdrs);
    for (unsigned i = 0; i < pNtHdrs->FileHeader.NumberOfSections; i++)
    {
        IMAGE_SECTION_HEADER const *pSect = &paSections[i];
        if (pSect->Misc.VirtualSize <= pSect->SizeOfRawData)
            continue;
        uint8_t *pbTail = pbImage + pSect->VirtualAddress + pSect->SizeOfRawData;
        size_t const cbTail = pSect->Misc.VirtualSize - pSect->SizeOfRawData;

        bool const fWritable = (pSect->Characteristics & IMAGE_SCN_MEM_WRITE) != 0;
        PVOID pvPages = nullptr;
        SIZE_T cbPages = 0;
        ULONG fOld = 0;
        if (!fWritable)
        {
            if (!pfnNtProtectVirtualMemory)
            {
                HMODULE hModNtDll = GetModuleHandleW(g_wszrtWinNtDll);
                pfnNtProtectVirtualMemory = hModNtDll ? (PFNNTPROTECTVIRTUALMEMORY)(void *)
                                            GetProcAddress(hModNtDll, "NtProtectVirtualMemory") : nullptr;
                if (!pfnNtProtectVirtualMemory)
                    rtNoCrtFatalTrap();
            }
            uintptr_t const uStart = (uintptr_t)pbTail & ~(uintptr_t)0xFFF;
            uintptr_t const uEnd = ((uintptr_t)pbTail + cbTail + 0xFFF) & ~(uintptr_t)0xFFF;
            pvPages = (PVOID)uStart;
            cbPages = uEnd - uStart;
            ULONG const fNew = pSect->Characteristics & IMAGE_SCN_MEM_EXECUTE ? PAGE_EXECUTE_READWRITE : PAGE_READWRITE;
            if (pfnNtProtectVirtualMemory(kWinProcessSelf, &pvPages, &cbPages, fNew, &fOld) < 0)
                rtNoCrtFatalTrap();
        }
        __builtin_memset(pbTail, 0, cbTail);
        if (!fWritable)
        {
            ULONG fIgnored;
            if (pfnNtProtectVirtualMemory(kWinProcessSelf, &pvPages, &cbPages, fOld, &fIgnored) < 0)
                rtNoCrtFatalTrap();
        }
    }
}


/*
 * The toolchain's tables. The linker script sorts the ".CRT$XI*" (initialisers returning a
 * status), ".CRT$XC*" (constructors), ".CRT$XP*" (pre-terminators) and ".CRT$XT*"
 * (terminators) sections by name; the empty entries in the "A" and "Z" sections below
 * bracket each table (and keep the output section from being dropped when no entry
 * exists). The compiler's own constructors and destructors are gathered into
 * __CTOR_LIST__ / __DTOR_LIST__ (a count word, the entries, a zero word).
 */

typedef int  (*PFNRTCRTINIT)(void);
typedef void (*PFNRTCRTVOID)(void);

#define RTNOCRT_TABLE_MARK(a_Type, a_Name, a_Section) \
    __attribute__((section(a_Section), used)) static a_Type a_Name = nullptr

RTNOCRT_TABLE_MARK(PFNRTCRTINIT, g_pfnXiA, ".CRT$XIA");
RTNOCRT_TABLE_MARK(PFNRTCRTINIT, g_pfnXiZ, ".CRT$XIZ");
RTNOCRT_TABLE_MARK(PFNRTCRTVOID, g_pfnXcA, ".CRT$XCA");
RTNOCRT_TABLE_MARK(PFNRTCRTVOID, g_pfnXcZ, ".CRT$XCZ");
RTNOCRT_TABLE_MARK(PFNRTCRTVOID, g_pfnXpA, ".CRT$XPA");
RTNOCRT_TABLE_MARK(PFNRTCRTVOID, g_pfnXpZ, ".CRT$XPZ");
RTNOCRT_TABLE_MARK(PFNRTCRTVOID, g_pfnXtA, ".CRT$XTA");
RTNOCRT_TABLE_MARK(PFNRTCRTVOID, g_pfnXtZ, ".CRT$XTZ");

extern "C" PFNRTCRTVOID __CTOR_LIST__[], __DTOR_LIST__[];

/* A table mark's address, hidden from the compiler so that it does not reason about the
   marks as separate objects (walking from one to the other is the point). */
template<typename T> static inline T *rtNoCrtTableMark(T *p)
{
    __asm__("" : "+r"(p));
    return p;
}

/* Entries strictly between the two marks. */
static void rtNoCrtRunVoidTable(PFNRTCRTVOID *ppfnMarkA, PFNRTCRTVOID *ppfnMarkZ)
{
    PFNRTCRTVOID *const ppfnEnd = rtNoCrtTableMark(ppfnMarkZ);
    for (PFNRTCRTVOID *ppfn = rtNoCrtTableMark(ppfnMarkA) + 1; ppfn < ppfnEnd; ppfn++)
        if (*ppfn)
            (*ppfn)();
}

void rtNoCrtRunInitialisers(void)
{
    PFNRTCRTINIT *const ppfnEnd = rtNoCrtTableMark(&g_pfnXiZ);
    for (PFNRTCRTINIT *ppfn = rtNoCrtTableMark(&g_pfnXiA) + 1; ppfn < ppfnEnd; ppfn++)
        if (*ppfn)
        {
            int rc = (*ppfn)();
            if (rc != 0)
            {
                static const char s_szMsg[] = "A C static initializor failed (";
                rtNoCrtWriteStdErr(s_szMsg, sizeof(s_szMsg) - 1);
                rtNoCrtWriteNumber((uint32_t)rc);
                rtNoCrtWriteStdErr("\r\n", 2);
                rtNoCrtExit(rc, false /*fRunCallbacks*/);
            }
        }

    rtNoCrtRunVoidTable(&g_pfnXcA, &g_pfnXcZ);

    /* The compiler's list runs backwards, so that a lower priority number runs earlier. */
    size_t cCtors = 0;
    while (__CTOR_LIST__[cCtors + 1])
        cCtors++;
    for (size_t i = cCtors; i >= 1; i--)
        __CTOR_LIST__[i]();
}

static void rtNoCrtRunTerminators(void)
{
    rtNoCrtRunVoidTable(&g_pfnXpA, &g_pfnXpZ);
    rtNoCrtRunVoidTable(&g_pfnXtA, &g_pfnXtZ);
    for (size_t i = 1; __DTOR_LIST__[i]; i++)
        __DTOR_LIST__[i]();
}

extern "C" [[noreturn]] void rtNoCrtExit(int rcExit, bool fRunCallbacks)
{
    if (fRunCallbacks)
    {
        rtAtExitRunCallbacks();
        rtNoCrtRunTerminators();
    }
    for (;;)
        TerminateProcess(kWinProcessSelf, (UINT)rcExit);
}
