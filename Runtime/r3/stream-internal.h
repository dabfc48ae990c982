/* The stream record and the pieces the stream units share. */
#ifndef RT_R3_STREAM_INTERNAL_H
#define RT_R3_STREAM_INTERNAL_H

#include <rt/file.h>
#include <rt/stream.h>

constexpr uint32_t RTSTREAM_MAGIC      = 0xE44E44EEU;
constexpr uint32_t RTSTREAM_MAGIC_DEAD = 0x1BB1BB11U;

/* Standard index of an opened stream. */
constexpr int32_t RTSTREAM_STD_NONE = -1;

/* Direction of the buffered bytes. */
enum RTSTREAMDIR : uint32_t { RTSTREAMDIR_NONE = 0, RTSTREAMDIR_WRITE = 2 };
/* What the record's buffering field holds (not the RTSTREAMBUFMODE argument values). */
enum RTSTREAMBUFSTYLE : uint32_t { RTSTREAMBUF_UNBUFFERED = 0, RTSTREAMBUF_LINE = 1, RTSTREAMBUF_FULL = 2 };

struct RTSTREAMLOCK; /* a critical section, created on first use */

struct RTSTREAMOBJ
{
    uint32_t          u32Magic;
    int32_t volatile  rcStatus;     /* 0, or the first failure of a write (sticky) */
    int32_t           iStdHandle;   /* 0 input, 1 output, 2 error, RTSTREAM_STD_NONE */
    RTFILE            hFile;        /* NIL until known */
    char             *pchBuf;       /* allocated on the first write */
    uint32_t          cbBuf;
    uint32_t          offBufFirst;  /* first pending byte */
    uint32_t          offBufEnd;    /* bytes in the buffer */
    uint32_t          enmDir;       /* RTSTREAMDIR */
    uint32_t          enmBufStyle;  /* RTSTREAMBUFSTYLE */
    uint8_t           fAnsiCodePage;/* convert UTF-8 text to the ANSI code page */
    uint8_t           fBinary;      /* no line-feed translation */
    RTSTREAMLOCK * volatile pLock;
    RTSTREAMOBJ      *pNext;        /* list of opened streams */
    RTSTREAMOBJ      *pPrev;
};

/* The same rule as RT_VALID_PTR, plus the magic. */
inline bool rtStreamIsValid(const RTSTREAMOBJ *pStream)
{
    return RT_VALID_PTR(pStream) && pStream->u32Magic == RTSTREAM_MAGIC;
}

/* Enters the stream's lock, creating it on first use: 0 or a failure status. */
int rtStreamLock(RTSTREAMOBJ *pStream);
void rtStreamUnlock(RTSTREAMOBJ *pStream);
/* Deletes and frees the lock (no thread may hold it). */
void rtStreamFreeLock(RTSTREAMOBJ *pStream);

/* Puts a piece into the stream (converted, translated, flushed as the stream says): the
   stream's status afterwards, or the conversion failure that dropped the piece. */
int rtStreamWriteText(RTSTREAMOBJ *pStream, const char *pch, size_t cch, bool fIsText);
/* Writes out every pending byte (the caller holds the lock): the stream's status. */
int rtStreamFlushLocked(RTSTREAMOBJ *pStream);
/* Shutdown of one record: writes out what is pending (unless the status is a failure),
   frees the buffer and the lock. The handle stays as it is. */
void rtStreamRelease(RTSTREAMOBJ *pStream);

/* The opened streams (stream-open.cpp), closed by the shutdown. */
void rtStreamTermOpened(void);

#endif
