/* The least thread support the runtime needs: a lock for the thread table, a thread-local
   storage slot holding the calling thread's record, and the adopted main thread. */
#include "init-win.h"

#include <rt/err.h>
#include <rt/mem.h>

#include <windows.h>

// Counts characters without the terminator: the record's array has one more, and longer names are
// cut to fit.
#define RTTHREAD_NAME_MAX 15U

struct RTTHREADREC
{
    uint32_t u32Magic;
    DWORD    idThread;
    char     szName[RTTHREAD_NAME_MAX + 1];
};
#define RTTHREADREC_MAGIC 0x18990118U

// Set only once every setup step has succeeded, so a failed start can be tried again.
static bool g_fThreadsReady = false;
static CRITICAL_SECTION g_csThreadTable;
static DWORD g_iTlsThreadRec = TLS_OUT_OF_INDEXES;
typedef HRESULT (WINAPI *PFNSETTHREADDESCRIPTION)(HANDLE hThread, PCWSTR pwszDescription);
static PFNSETTHREADDESCRIPTION g_pfnSetThreadDescription = nullptr;

// Needs the lock and the storage slot to exist already. Running out of memory is the one failure
// it reports, and it comes before anything is stored, so the caller has only its own steps to
// undo.
static int rtR3ThreadAdopt(const char *pszName)
{
    RTTHREADREC *pRec = (RTTHREADREC *)RTMemAllocZ(sizeof(*pRec));
    if (!pRec)
        return RTERR_NO_MEMORY;
    pRec->u32Magic = RTTHREADREC_MAGIC;
    pRec->idThread = GetCurrentThreadId();
    size_t cch = 0;
    // A 20-character name stops at cch 15, which puts the terminator in szName[15], the last
    // element.
    while (cch < RTTHREAD_NAME_MAX && pszName[cch])
        cch++;
    __builtin_memcpy(pRec->szName, pszName, cch);
    pRec->szName[cch] = '\0';

    EnterCriticalSection(&g_csThreadTable);
    TlsSetValue(g_iTlsThreadRec, pRec);
    LeaveCriticalSection(&g_csThreadTable);

    /* Thread names are ASCII here; widening is enough. */
    if (g_pfnSetThreadDescription)
    {
        WCHAR wszName[RTTHREAD_NAME_MAX + 1];
        // Running to cch inclusive copies the terminator too. The unsigned char cast prevents sign
        // extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
        for (size_t i = 0; i <= cch; i++)
            wszName[i] = (WCHAR)(unsigned char)pRec->szName[i];
        g_pfnSetThreadDescription(kWinThreadSelf, wszName);
    }
    return 0;
}

int rtR3InitThreads(const char *pszName)
{
    if (g_fThreadsReady)
        return 0;
    InitializeCriticalSection(&g_csThreadTable);
    g_iTlsThreadRec = TlsAlloc();
    if (g_iTlsThreadRec == TLS_OUT_OF_INDEXES)
    {
        DeleteCriticalSection(&g_csThreadTable);
        return RTERR_NO_TLS_SLOT;
    }
    /* Runs after the first Windows steps, which recorded the kernel32 handle. */
    g_pfnSetThreadDescription = (PFNSETTHREADDESCRIPTION)(void *)GetProcAddress(g_hModKernel32, "SetThreadDescription");
    int rc = rtR3ThreadAdopt(pszName);
    if (RT_FAILURE(rc))
    {
        // Undoes the setup in reverse and resets the index, so no freed slot number stays behind.
        TlsFree(g_iTlsThreadRec);
        g_iTlsThreadRec = TLS_OUT_OF_INDEXES;
        DeleteCriticalSection(&g_csThreadTable);
        return rc;
    }
    g_fThreadsReady = true;
    return 0;
}

const char *rtR3ThreadSelfName(void)
{
    if (!g_fThreadsReady)
        return nullptr;
    // A thread that never stored a record reads null here and so gets no name.
    RTTHREADREC *pRec = (RTTHREADREC *)TlsGetValue(g_iTlsThreadRec);
    return pRec && pRec->u32Magic == RTTHREADREC_MAGIC ? pRec->szName : nullptr;
}
