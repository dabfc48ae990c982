/* Buffered output streams: the process's standard output and standard error, and files or
   devices opened as streams. Text streams turn each line feed into CR LF; the standard
   streams also convert UTF-8 to the ANSI code page. Everything is flushed at process exit. */
#ifndef RT_STREAM_H
#define RT_STREAM_H

#include <rt/cdefs.h>

/* A stream record (opaque to callers). */
typedef struct RTSTREAMOBJ RTSTREAM;
typedef RTSTREAM *PRTSTREAM;

/* The current standard output and standard error streams. They start at the process's own
   standard streams; a program may point them at another stream (e.g. a new console). */
extern PRTSTREAM g_pStreamStdOut;
extern PRTSTREAM g_pStreamStdErr;

/* Buffering modes of RTStreamSetBuffering. */
enum RTSTREAMBUFMODE : int
{
    RTSTREAM_BUF_FULL = 1, /* written out when the buffer is full, on flush and at exit */
    RTSTREAM_BUF_LINE = 2, /* complete lines are written out at once */
    RTSTREAM_BUF_NONE = 3  /* every print is written out at once */
};

/* Opens a file or device (UTF-8 name, e.g. "CONOUT$") as a fully buffered stream without
   code-page conversion. Mode: one of 'r', 'w', 'a' (the last counts), optionally '+' (read
   and write), 'b' (binary) or 't' (text, the default), 'x' (exclusive creation, with 'w'
   only), 'E' (inheritable handle, the default), 'N' or 'e' (not inheritable).
   *ppStream is null first. RTERR_INVALID_PARAMETER, RTERR_INVALID_FLAGS, RTERR_NO_MEMORY or
   the status of the file open. */
int RTStreamOpen(const char *pszName, const char *pszMode, PRTSTREAM *ppStream);

/* Sets the buffering (an RTSTREAMBUFMODE value); pending bytes are not written out by the
   change. RTERR_INVALID_HANDLE for an invalid stream, RTERR_INVALID_PARAMETER for a mode
   outside 1-3. */
int RTStreamSetBuffering(PRTSTREAM pStream, int enmMode);

/* Formats into the stream: the length of the formatted text, RTERR_INVALID_PARAMETER for an
   invalid stream, -1 when an earlier write of the stream failed. A failing write is kept as
   the stream's status (see RTStreamGetStatus) and makes later prints return -1. */
int RTStreamPrintfV(PRTSTREAM pStream, const char *pszFormat, va_list args);
int RTStreamPrintf(PRTSTREAM pStream, const char *pszFormat, ...);

/* A copy of every print to the current standard output or standard error (the streams that
   g_pStreamStdOut and g_pStreamStdErr name at the time of the print), as the formatted UTF-8
   pieces before any conversion, and after the last piece of each print (NULL, 0), so that the
   receiver can tell one print from the next. The copy is made even when the stream's own
   writes have failed, so that a record of the output survives a missing or broken standard
   handle. One receiver at a time; null stops the copy. */
typedef void FNRTSTREAMSTDCOPY(void *pvUser, const char *pch, size_t cch);
void RTStreamSetStdCopy(FNRTSTREAMSTDCOPY *pfnCopy, void *pvUser);

/* RTStreamPrintf(V) on g_pStreamStdOut. */
int RTPrintfOutV(const char *pszFormat, va_list args);
int RTPrintfOut(const char *pszFormat, ...);

/* Writes out every pending byte: the stream's status (RTERR_INVALID_HANDLE for an invalid
   stream). */
int RTStreamFlush(PRTSTREAM pStream);
/* The stream's status: 0, or the first failure of a write (RTERR_INVALID_HANDLE for an
   invalid stream). */
int RTStreamGetStatus(PRTSTREAM pStream);
/* Flushes, closes and frees a stream made by RTStreamOpen (null is harmless): the status of
   the last flush or of the close. The standard streams cannot be closed
   (RTERR_INVALID_PARAMETER); a stream that g_pStreamStdOut or g_pStreamStdErr still names
   must not be closed either. */
int RTStreamClose(PRTSTREAM pStream);

/* Process exit: writes out what the standard streams still hold and releases them, then
   flushes, closes and frees every opened stream. Runs once (later calls do nothing). */
void rtStreamTerm(void);

#endif
