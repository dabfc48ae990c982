/* The write path every stream shares: the lock, the buffer, code-page conversion, line-feed
   translation, the flush policy and the release of a record's buffer. */
#include "stream-internal.h"

#include <rt/err.h>
#include <rt/mem.h>
#include <rt/string.h>

#include <windows.h>

#include "../common/string/utf-internal.h"

static constexpr uint32_t kcbBufFull  = 65536;
static constexpr uint32_t kcbBufOther = 16384;
static constexpr uint32_t kcbBufMin   = 256;


/*
 * The lock: a critical section made on first use and installed with a compare-and-exchange,
 * so two first users cannot both install one.
 */
struct RTSTREAMLOCK
{
    CRITICAL_SECTION CritSect;
};

int rtStreamLock(RTSTREAMOBJ *pStream)
{
    RTSTREAMLOCK *pLock = __atomic_load_n(&pStream->pLock, __ATOMIC_ACQUIRE);
    if (pLock)
    {
        EnterCriticalSection(&pLock->CritSect);
        return RTINF_SUCCESS;
    }

    RTSTREAMLOCK *pNew = (RTSTREAMLOCK *)RTMemAllocZ(sizeof(*pNew));
    if (!pNew)
        return RTERR_NO_MEMORY;
    InitializeCriticalSection(&pNew->CritSect);
    EnterCriticalSection(&pNew->CritSect);
    RTSTREAMLOCK *pExpected = nullptr;
    if (__atomic_compare_exchange_n(&pStream->pLock, &pExpected, pNew, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        return RTINF_SUCCESS;

    /* Another thread installed its lock first. */
    LeaveCriticalSection(&pNew->CritSect);
    DeleteCriticalSection(&pNew->CritSect);
    RTMemFree(pNew);
    EnterCriticalSection(&pExpected->CritSect);
    return RTINF_SUCCESS;
}

void rtStreamUnlock(RTSTREAMOBJ *pStream)
{
    LeaveCriticalSection(&pStream->pLock->CritSect);
}

void rtStreamFreeLock(RTSTREAMOBJ *pStream)
{
    RTSTREAMLOCK *pLock = __atomic_exchange_n(&pStream->pLock, (RTSTREAMLOCK *)nullptr, __ATOMIC_ACQ_REL);
    if (pLock)
    {
        DeleteCriticalSection(&pLock->CritSect);
        RTMemFree(pLock);
    }
}


/*
 * Writing out.
 */

/* Keeps the first failure; later ones do not replace it. */
static int rtStreamSetStatus(RTSTREAMOBJ *pStream, int rc)
{
    int32_t rcExpected = 0;
    __atomic_compare_exchange_n(&pStream->rcStatus, &rcExpected, rc, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return __atomic_load_n(&pStream->rcStatus, __ATOMIC_SEQ_CST);
}

/* A standard stream finds its handle on the first write-out; one that is not a console is
   fully buffered from then on. */
static int rtStreamResolveHandle(RTSTREAMOBJ *pStream)
{
    if (pStream->hFile != NIL_RTFILE)
        return RTINF_SUCCESS;
    if (pStream->iStdHandle < 0 || pStream->iStdHandle > 2)
        return RTERR_INVALID_HANDLE;
    HANDLE hNative = GetStdHandle(STD_INPUT_HANDLE - (DWORD)pStream->iStdHandle);
    if (hNative == INVALID_HANDLE_VALUE || hNative == nullptr)
        return RTERR_INVALID_HANDLE;
    RTFILE hFile = NIL_RTFILE;
    int rc = RTFileAdoptNative(&hFile, (uintptr_t)hNative);
    if (RT_FAILURE(rc))
        return RTERR_INVALID_HANDLE;
    DWORD fMode = 0;
    if (!GetConsoleMode(hNative, &fMode))
        pStream->enmBufStyle = RTSTREAMBUF_FULL;
    pStream->hFile = hFile;
    return RTINF_SUCCESS;
}

/* Writes the first cb pending bytes (all or nothing) and moves the rest to the front. */
static int rtStreamWriteOut(RTSTREAMOBJ *pStream, uint32_t cb)
{
    if (!cb)
        return RTINF_SUCCESS;
    int rc = rtStreamResolveHandle(pStream);
    if (RT_SUCCESS(rc))
        rc = RTFileWrite(pStream->hFile, &pStream->pchBuf[pStream->offBufFirst], cb, nullptr);
    if (RT_FAILURE(rc))
        return rc;
    uint32_t const offRest = pStream->offBufFirst + cb;
    uint32_t const cbRest = pStream->offBufEnd - offRest;
    if (cbRest)
        __builtin_memmove(pStream->pchBuf, &pStream->pchBuf[offRest], cbRest);
    pStream->offBufFirst = 0;
    pStream->offBufEnd = cbRest;
    return RTINF_SUCCESS;
}

static int rtStreamWriteOutAll(RTSTREAMOBJ *pStream)
{
    return rtStreamWriteOut(pStream, pStream->offBufEnd - pStream->offBufFirst);
}

/* Copies bytes into the buffer, writing it out whenever it is full. */
static int rtStreamCopyIn(RTSTREAMOBJ *pStream, const char *pch, size_t cch)
{
    while (cch)
    {
        uint32_t cbFree = pStream->cbBuf - pStream->offBufEnd;
        if (!cbFree)
        {
            int rc = rtStreamWriteOutAll(pStream);
            if (RT_FAILURE(rc))
                return rc;
            cbFree = pStream->cbBuf - pStream->offBufEnd;
        }
        uint32_t const cbCopy = cch < cbFree ? (uint32_t)cch : cbFree;
        __builtin_memcpy(&pStream->pchBuf[pStream->offBufEnd], pch, cbCopy);
        pStream->offBufEnd += cbCopy;
        pch += cbCopy;
        cch -= cbCopy;
    }
    return RTINF_SUCCESS;
}

/* Text mode: every line feed becomes CR LF, put straight into the buffer. */
static int rtStreamCopyInText(RTSTREAMOBJ *pStream, const char *pch, size_t cch)
{
    while (cch)
    {
        size_t cchBefore = 0;
        while (cchBefore < cch && pch[cchBefore] != '\n')
            cchBefore++;
        bool const fLf = cchBefore < cch;
        int rc = rtStreamCopyIn(pStream, pch, cchBefore);
        if (RT_FAILURE(rc) || !fLf)
            return rc;
        if (pStream->cbBuf - pStream->offBufEnd < 2)
        {
            rc = rtStreamWriteOutAll(pStream);
            if (RT_FAILURE(rc))
                return rc;
        }
        pStream->pchBuf[pStream->offBufEnd++] = '\r';
        pStream->pchBuf[pStream->offBufEnd++] = '\n';
        pch += cchBefore + 1;
        cch -= cchBefore + 1;
    }
    return RTINF_SUCCESS;
}

static int rtStreamApplyFlushPolicy(RTSTREAMOBJ *pStream)
{
    switch (pStream->enmBufStyle)
    {
        case RTSTREAMBUF_FULL:
            return RTINF_SUCCESS;
        case RTSTREAMBUF_LINE:
        {
            /* Complete lines only; a trailing partial line waits. */
            uint32_t off = pStream->offBufEnd;
            while (off > pStream->offBufFirst && pStream->pchBuf[off - 1] != '\n')
                off--;
            return rtStreamWriteOut(pStream, off - pStream->offBufFirst);
        }
        default:
            return rtStreamWriteOutAll(pStream);
    }
}

static int rtStreamPrepareWrite(RTSTREAMOBJ *pStream)
{
    if (pStream->enmDir == RTSTREAMDIR_WRITE)
        return RTINF_SUCCESS;
    pStream->enmDir = RTSTREAMDIR_WRITE;
    pStream->offBufFirst = 0;
    pStream->offBufEnd = 0;
    if (pStream->pchBuf)
        return RTINF_SUCCESS;
    uint32_t cb = pStream->enmBufStyle == RTSTREAMBUF_FULL ? kcbBufFull : kcbBufOther;
    for (; cb >= kcbBufMin; cb /= 2)
    {
        pStream->pchBuf = (char *)RTMemAlloc(cb);
        if (pStream->pchBuf)
        {
            pStream->cbBuf = cb;
            return RTINF_SUCCESS;
        }
    }
    pStream->enmDir = RTSTREAMDIR_NONE;
    return RTERR_NO_MEMORY;
}

/* The piece as the ANSI code page has it; a piece that is no valid UTF-8 is dropped. The
   conversion stops at a NUL within the piece, as it would at the end of a text. */
static int rtStreamPutAnsi(RTSTREAMOBJ *pStream, const char *pch, size_t cch)
{
    char *pszAnsi = nullptr;
    int rc = rtStrToAnsiCodePagePrefix(&pszAnsi, pch, cch, __FILE__);
    if (RT_SUCCESS(rc))
    {
        rc = rtStreamCopyInText(pStream, pszAnsi, __builtin_strlen(pszAnsi));
        RTStrRelease(pszAnsi);
    }
    return rc;
}

int rtStreamWriteText(RTSTREAMOBJ *pStream, const char *pch, size_t cch, bool fIsText)
{
    int rc = __atomic_load_n(&pStream->rcStatus, __ATOMIC_SEQ_CST);
    if (RT_FAILURE(rc))
        return rc;
    rc = rtStreamPrepareWrite(pStream);
    if (RT_SUCCESS(rc))
    {
        if (pStream->fAnsiCodePage && !pStream->fBinary && fIsText)
            rc = rtStreamPutAnsi(pStream, pch, cch);
        else if (!pStream->fBinary)
            rc = rtStreamCopyInText(pStream, pch, cch);
        else
            rc = rtStreamCopyIn(pStream, pch, cch);
        if (RT_SUCCESS(rc))
            rc = rtStreamApplyFlushPolicy(pStream);
    }
    if (RT_FAILURE(rc))
    {
        /* Invalid UTF-8 drops the one piece; the stream carries on. */
        if (rc == RTERR_INVALID_UTF8_ENCODING)
            return rc;
        return rtStreamSetStatus(pStream, rc);
    }
    return __atomic_load_n(&pStream->rcStatus, __ATOMIC_SEQ_CST);
}

int rtStreamFlushLocked(RTSTREAMOBJ *pStream)
{
    int rc = __atomic_load_n(&pStream->rcStatus, __ATOMIC_SEQ_CST);
    if (RT_FAILURE(rc) || pStream->enmDir != RTSTREAMDIR_WRITE)
        return rc;
    rc = rtStreamWriteOutAll(pStream);
    if (RT_FAILURE(rc))
        return rtStreamSetStatus(pStream, rc);
    return RTINF_SUCCESS;
}

void rtStreamRelease(RTSTREAMOBJ *pStream)
{
    /* A failing last write-out is kept as the status, so that the close reports it. */
    rtStreamFlushLocked(pStream);
    RTMemFree(pStream->pchBuf);
    pStream->pchBuf = nullptr;
    pStream->cbBuf = 0;
    pStream->offBufFirst = 0;
    pStream->offBufEnd = 0;
    pStream->enmDir = RTSTREAMDIR_NONE;
    rtStreamFreeLock(pStream);
}
