/* Runtime initialisation: the first RTR3Init call prepares the process, later calls only
   count. */
#include <rt/err.h>
#include <rt/initterm.h>
#include <rt/nocrt.h>
#include <rt/process.h>

#include "win/init-win.h"

int32_t volatile g_crtR3Users = 0;
bool volatile g_frtR3Initializing = false;
bool volatile g_frtAtExit = false;
uint64_t g_u64ProgramStartNanoTS = 0;

static uint32_t g_fR3InitFlags = 0;
static uint32_t g_uProcessId = ~0U;
static int g_crtArgs = 0;
static char ***g_ppapszrtArgs = nullptr;

/* The executable path may use at most this many bytes of the record's buffer. */
static constexpr size_t kcbExecPathMax = 4068;

uint32_t RTProcGetId(void)
{
    uint32_t uPid = g_uProcessId;
    if (uPid == ~0U)
        g_uProcessId = uPid = GetCurrentProcessId();
    return uPid;
}

const char *RTProcGetExecPath(void)
{
    return g_rtExecPath.szPath;
}

const char *RTProcGetShortName(void)
{
    return g_rtExecPath.offName < sizeof(g_rtExecPath.szPath) ? &g_rtExecPath.szPath[g_rtExecPath.offName] : "";
}

/* The start time in nanoseconds from the tick count. Nothing in this program reads it more
   finely than that; the performance counter would need the toolchain's 64-bit division
   helper for this one value. */
static uint64_t rtR3NanoTS(void)
{
    return (uint64_t)GetTickCount() * 1000000U;
}

/* Runs at process exit. No logger is ever created in this program, so there is nothing to
   flush; the flag tells the rest of the runtime that the process is ending. */
static void rtR3AtExitFlush(void)
{
    __atomic_store_n(&g_frtAtExit, true, __ATOMIC_SEQ_CST);
}

static int rtR3InitBody(uint32_t fFlags, int cArgs, char ***ppapszArgs)
{
    int rc = rtR3InitWinFirst(fFlags);
    if (RT_FAILURE(rc))
        return rc;

    g_uProcessId = GetCurrentProcessId();
    g_fR3InitFlags |= fFlags;

    rc = rtR3InitThreads("main");
    if (RT_FAILURE(rc))
        return rc;

    /* Straight into the record: a conversion sizes its input before it writes anything, so
       a path that does not fit leaves the record as the entry wrote it. */
    static_assert(kcbExecPathMax <= sizeof(g_rtExecPath.szPath), "the limit lies within the record's buffer");
    rc = rtProcInitExePath(g_rtExecPath.szPath, kcbExecPathMax);
    if (!RT_SUCCESS_NP(rc))
        return rc; /* the release log would get the report; this program never creates one */
    size_t cchDir = 0;
    ptrdiff_t offName = 0;
    size_t cchPath = rtPathSplitSimple(g_rtExecPath.szPath, &cchDir, &offName);
    g_rtExecPath.cchPath = (uint32_t)cchPath;
    g_rtExecPath.cchDir = (uint32_t)cchDir;
    g_rtExecPath.offName = (uint32_t)offName;

    g_crtArgs = cArgs;
    g_ppapszrtArgs = ppapszArgs;

    g_u64ProgramStartNanoTS = rtR3NanoTS();

    atexit(rtR3AtExitFlush); /* the product's own registry, or a test program's run-time's */
    return 0;
}

int RTR3Init(int cArgs, char ***ppapszArgs, uint32_t fFlags)
{
    int32_t cUsers = __atomic_add_fetch(&g_crtR3Users, 1, __ATOMIC_SEQ_CST);
    if (cUsers != 1)
        return 0;

    __atomic_store_n(&g_frtR3Initializing, true, __ATOMIC_SEQ_CST);
    int rc = rtR3InitBody(fFlags, cArgs, ppapszArgs);
    __atomic_store_n(&g_frtR3Initializing, false, __ATOMIC_SEQ_CST);
    if (RT_FAILURE(rc))
    {
        __atomic_sub_fetch(&g_crtR3Users, 1, __ATOMIC_SEQ_CST);
        return rc;
    }
    return 0;
}
