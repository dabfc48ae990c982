/* The standard streams, formatted output into a stream, flushing, the buffering mode and the
   shutdown at process exit. The write path itself is in stream-write.cpp. */
#include "stream-internal.h"

#include <rt/err.h>
#include <rt/format.h>

#include <windows.h>

/*
 * The three standard streams: text with ANSI conversion; standard input unbuffered (nothing
 * reads it, it only takes part in the shutdown), standard output line-buffered, standard
 * error unbuffered. The handles are looked up on the first write-out.
 */
#define RTSTREAM_STD_INIT(a_iStd, a_enmStyle) \
    { RTSTREAM_MAGIC, 0, a_iStd, NIL_RTFILE, nullptr, 0, 0, 0, RTSTREAMDIR_NONE, a_enmStyle, 1, 0, nullptr, nullptr, nullptr }

RTSTREAMOBJ g_aStdStreams[3] =
{
    RTSTREAM_STD_INIT(0, RTSTREAMBUF_UNBUFFERED),
    RTSTREAM_STD_INIT(1, RTSTREAMBUF_LINE),
    RTSTREAM_STD_INIT(2, RTSTREAMBUF_UNBUFFERED),
};

PRTSTREAM g_pStreamStdOut = &g_aStdStreams[1];
PRTSTREAM g_pStreamStdErr = &g_aStdStreams[2];


/*
 * Public operations.
 */

namespace {

/* The receiver of the standard streams' copy, if any. */
FNRTSTREAMSTDCOPY *g_pfnStdCopy = nullptr;
void *g_pvStdCopyUser = nullptr;

/* One formatted print: where its pieces go. */
struct RTSTREAMPRINT
{
    RTSTREAMOBJ *pStream;
    bool fWrite;                /* the stream still writes (its status is no failure) */
    FNRTSTREAMSTDCOPY *pfnCopy; /* a standard stream's copy: its receiver, taken at the start */
    void *pvCopyUser;
};

size_t rtStreamOutput(void *pvArg, const char *pach, size_t cch)
{
    RTSTREAMPRINT *pPrint = (RTSTREAMPRINT *)pvArg;
    /* The copy also gets the engine's end of output, (NULL, 0): the end of the print. */
    if (pPrint->pfnCopy && (cch || !pach))
        pPrint->pfnCopy(pPrint->pvCopyUser, pach, cch);
    if (cch && pPrint->fWrite)
        rtStreamWriteText(pPrint->pStream, pach, cch, true /*fIsText*/);
    return cch; /* write failures show in the stream's status only */
}

} /* namespace */

void RTStreamSetStdCopy(FNRTSTREAMSTDCOPY *pfnCopy, void *pvUser)
{
    g_pvStdCopyUser = pvUser;
    g_pfnStdCopy = pfnCopy;
}

int RTStreamPrintfV(PRTSTREAM pStream, const char *pszFormat, va_list args)
{
    if (!rtStreamIsValid(pStream))
        return RTERR_INVALID_PARAMETER;
    RTSTREAMPRINT Print;
    Print.pStream = pStream;
    Print.fWrite = RT_SUCCESS(__atomic_load_n(&pStream->rcStatus, __ATOMIC_SEQ_CST));
    bool const fStd = pStream == g_pStreamStdOut || pStream == g_pStreamStdErr;
    Print.pfnCopy = fStd ? g_pfnStdCopy : nullptr;
    Print.pvCopyUser = g_pvStdCopyUser;
    if (!Print.fWrite && !Print.pfnCopy)
        return -1;
    int rc = rtStreamLock(pStream);
    if (RT_FAILURE(rc))
        return rc;
    size_t cch = RTFmtCallbackV(rtStreamOutput, &Print, nullptr, nullptr, pszFormat, args);
    rtStreamUnlock(pStream);
    return Print.fWrite ? (int)cch : -1;
}

int RTStreamPrintf(PRTSTREAM pStream, const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    int rc = RTStreamPrintfV(pStream, pszFormat, va);
    va_end(va);
    return rc;
}

int RTPrintfOutV(const char *pszFormat, va_list args)
{
    return RTStreamPrintfV(g_pStreamStdOut, pszFormat, args);
}

int RTPrintfOut(const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    int rc = RTStreamPrintfV(g_pStreamStdOut, pszFormat, va);
    va_end(va);
    return rc;
}

int RTStreamSetBuffering(PRTSTREAM pStream, int enmMode)
{
    if (!rtStreamIsValid(pStream))
        return RTERR_INVALID_HANDLE;
    uint32_t enmStyle;
    switch (enmMode)
    {
        case RTSTREAM_BUF_FULL: enmStyle = RTSTREAMBUF_FULL; break;
        case RTSTREAM_BUF_LINE: enmStyle = RTSTREAMBUF_LINE; break;
        case RTSTREAM_BUF_NONE: enmStyle = RTSTREAMBUF_UNBUFFERED; break;
        default:                return RTERR_INVALID_PARAMETER;
    }
    int rc = rtStreamLock(pStream);
    if (RT_FAILURE(rc))
        return rc;
    pStream->enmBufStyle = enmStyle;
    rtStreamUnlock(pStream);
    return RTINF_SUCCESS;
}

int RTStreamFlush(PRTSTREAM pStream)
{
    if (!rtStreamIsValid(pStream))
        return RTERR_INVALID_HANDLE;
    int rc = rtStreamLock(pStream);
    if (RT_FAILURE(rc))
        return rc;
    rc = rtStreamFlushLocked(pStream);
    rtStreamUnlock(pStream);
    return rc;
}

int RTStreamGetStatus(PRTSTREAM pStream)
{
    if (!rtStreamIsValid(pStream))
        return RTERR_INVALID_HANDLE;
    return __atomic_load_n(&pStream->rcStatus, __ATOMIC_SEQ_CST);
}


/*
 * Shutdown at process exit.
 */

void rtStreamTerm(void)
{
    static bool volatile s_fDone = false;
    if (__atomic_exchange_n(&s_fDone, true, __ATOMIC_ACQ_REL))
        return;
    static const uint8_t s_aiOrder[3] = { 1, 2, 0 }; /* output, error, input */
    for (unsigned i : s_aiOrder)
    {
        RTSTREAMOBJ *pStream = &g_aStdStreams[i];
        rtStreamRelease(pStream);
        pStream->hFile = NIL_RTFILE; /* standard handles are not ours to close */
    }
    rtStreamTermOpened();
}

/* The product's entry runs the ".CRT$XT" terminators after the termination callbacks.
   Programs on the toolchain's run-time do not run that table, but they do run the
   compiler's destructor list at exit (the product's entry runs it last, when the
   terminator has already done the work). */
static void rtStreamTermEntry(void)
{
    rtStreamTerm();
}
__attribute__((section(".CRT$XTU"), used)) static void (*g_pfnStreamTerm)(void) = rtStreamTermEntry;

__attribute__((destructor)) static void rtStreamTermDestructor(void)
{
    rtStreamTerm();
}
