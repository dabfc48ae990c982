/* Streams opened on a file or device: the mode string, the open, the list of opened
   streams that the shutdown closes, and the explicit close. */
#include "stream-internal.h"

#include <rt/err.h>
#include <rt/mem.h>

#include <windows.h>

namespace {

/* The list of opened streams and its lock, made once on the first open. */
CRITICAL_SECTION g_OpenedListLock;
bool volatile g_fOpenedListReady = false;
RTSTREAMOBJ g_OpenedListHead = { RTSTREAM_MAGIC_DEAD, 0, RTSTREAM_STD_NONE, NIL_RTFILE, nullptr, 0, 0, 0,
                                 RTSTREAMDIR_NONE, RTSTREAMBUF_FULL, 0, 0, nullptr, &g_OpenedListHead,
                                 &g_OpenedListHead };

/* Once-only creation of the list: 0 not yet, 1 being made, 2 ready. A second thread that
   comes while the first makes it waits (no system once-guard, so older systems run too). */
uint32_t volatile g_uOpenedListState = 0;

int rtStreamEnsureOpenedList(void)
{
    uint32_t uState = __atomic_load_n(&g_uOpenedListState, __ATOMIC_ACQUIRE);
    if (uState == 2)
        return RTINF_SUCCESS;
    uint32_t uExpected = 0;
    if (__atomic_compare_exchange_n(&g_uOpenedListState, &uExpected, 1U, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
    {
        InitializeCriticalSection(&g_OpenedListLock);
        g_OpenedListHead.pNext = &g_OpenedListHead;
        g_OpenedListHead.pPrev = &g_OpenedListHead;
        g_fOpenedListReady = true;
        __atomic_store_n(&g_uOpenedListState, 2U, __ATOMIC_RELEASE);
        return RTINF_SUCCESS;
    }
    while (__atomic_load_n(&g_uOpenedListState, __ATOMIC_ACQUIRE) != 2)
        Sleep(0);
    return RTINF_SUCCESS;
}

struct RTSTREAMMODE
{
    char chMain;        /* 'r', 'w' or 'a' */
    bool fPlus;
    bool fBinary;
    bool fExclusive;
    bool fInherit;
};

int rtStreamParseMode(const char *pszMode, RTSTREAMMODE *pMode)
{
    *pMode = RTSTREAMMODE{ '\0', false, false, false, true };
    if (!pszMode || !*pszMode)
        return RTERR_INVALID_FLAGS;
    for (const char *pch = pszMode; *pch; pch++)
        switch (*pch)
        {
            case 'r': case 'w': case 'a': pMode->chMain = *pch; break;
            case '+': pMode->fPlus = true; break;
            case 'b': pMode->fBinary = true; break;
            case 't': pMode->fBinary = false; break;
            case 'x': pMode->fExclusive = true; break;
            case 'E': pMode->fInherit = true; break;
            case 'N': case 'e': pMode->fInherit = false; break;
            default: return RTERR_INVALID_FLAGS;
        }
    if (!pMode->chMain || (pMode->fExclusive && pMode->chMain != 'w'))
        return RTERR_INVALID_FLAGS;
    return RTINF_SUCCESS;
}

/* Every flag a mode gives lies in the low 32 bits; they are put together there. */
uint32_t rtStreamOpenFlags(const RTSTREAMMODE *pMode)
{
    uint32_t fOpen;
    switch (pMode->chMain)
    {
        case 'a': fOpen = RTFOPEN_WRITE | RTFOPEN_APPEND | RTFOPEN_OPEN_OR_CREATE; break;
        case 'r': fOpen = RTFOPEN_READ | RTFOPEN_OPEN_EXISTING; break;
        default:  fOpen = pMode->fExclusive ? RTFOPEN_READWRITE | RTFOPEN_CREATE_NEW
                                            : RTFOPEN_WRITE | RTFOPEN_CREATE_OR_REPLACE; break;
    }
    if (pMode->fPlus)
        fOpen |= RTFOPEN_READWRITE;
    fOpen |= RTFOPEN_DENY_NONE | RTFOPEN_CREATE_MODE(0666);
    if (pMode->fInherit)
        fOpen |= RTFOPEN_INHERIT;
    return fOpen;
}

static_assert((RTFOPEN_DENY_NONE | RTFOPEN_CREATE_MODE(0666)) == 0x1B600080, "stream open flags");

void rtStreamUnlink(RTSTREAMOBJ *pStream)
{
    pStream->pPrev->pNext = pStream->pNext;
    pStream->pNext->pPrev = pStream->pPrev;
    pStream->pNext = nullptr;
    pStream->pPrev = nullptr;
}

/* Marks the record dead, writes out and frees its buffer and lock, closes the handle and
   frees the record: the status of the last write-out or of the close. */
int rtStreamDestroy(RTSTREAMOBJ *pStream)
{
    pStream->u32Magic = RTSTREAM_MAGIC_DEAD;
    rtStreamRelease(pStream);
    int rc = __atomic_load_n(&pStream->rcStatus, __ATOMIC_SEQ_CST);
    int rcClose = RTFileClose(pStream->hFile);
    pStream->hFile = NIL_RTFILE;
    RTMemFree(pStream);
    return RT_FAILURE(rc) ? rc : rcClose;
}

} /* namespace */

int RTStreamOpen(const char *pszName, const char *pszMode, PRTSTREAM *ppStream)
{
    if (!RT_VALID_PTR(ppStream))
        return RTERR_INVALID_POINTER;
    *ppStream = nullptr;
    if (!RT_VALID_PTR(pszName))
        return RTERR_INVALID_PARAMETER;
    RTSTREAMMODE Mode;
    int rc = rtStreamParseMode(pszMode, &Mode);
    if (RT_FAILURE(rc))
        return rc;

    rc = rtStreamEnsureOpenedList();
    if (RT_FAILURE(rc))
        return rc;

    RTSTREAMOBJ *pStream = (RTSTREAMOBJ *)RTMemAllocZ(sizeof(*pStream));
    if (!pStream)
        return RTERR_NO_MEMORY;
    pStream->u32Magic = RTSTREAM_MAGIC;
    pStream->iStdHandle = RTSTREAM_STD_NONE;
    pStream->hFile = NIL_RTFILE;
    pStream->enmBufStyle = RTSTREAMBUF_FULL; /* zeroed: no direction yet, no ANSI conversion */
    pStream->fBinary = Mode.fBinary;

    rc = RTFileOpenPathEx(pszName, rtStreamOpenFlags(&Mode), &pStream->hFile, nullptr);
    if (RT_FAILURE(rc))
    {
        RTMemFree(pStream);
        return rc;
    }

    EnterCriticalSection(&g_OpenedListLock);
    pStream->pPrev = g_OpenedListHead.pPrev;
    pStream->pNext = &g_OpenedListHead;
    g_OpenedListHead.pPrev->pNext = pStream;
    g_OpenedListHead.pPrev = pStream;
    LeaveCriticalSection(&g_OpenedListLock);

    *ppStream = pStream;
    return RTINF_SUCCESS;
}

int RTStreamClose(PRTSTREAM pStream)
{
    if (!pStream)
        return RTINF_SUCCESS;
    if (!rtStreamIsValid(pStream))
        return RTERR_INVALID_HANDLE;
    if (pStream->iStdHandle != RTSTREAM_STD_NONE)
        return RTERR_INVALID_PARAMETER;
    EnterCriticalSection(&g_OpenedListLock);
    rtStreamUnlink(pStream);
    LeaveCriticalSection(&g_OpenedListLock);
    return rtStreamDestroy(pStream);
}

void rtStreamTermOpened(void)
{
    if (!g_fOpenedListReady)
        return;
    DeleteCriticalSection(&g_OpenedListLock);
    while (g_OpenedListHead.pNext != &g_OpenedListHead)
    {
        RTSTREAMOBJ *pStream = g_OpenedListHead.pNext;
        rtStreamUnlink(pStream);
        rtStreamDestroy(pStream);
    }
    g_fOpenedListReady = false;
    __atomic_store_n(&g_uOpenedListState, 0U, __ATOMIC_RELEASE);
}
