/* File handles: close, read, write, position, adopt and usability test. */
#include <windows.h>

#include <rt/err.h>
#include <rt/file.h>

#include "fs-win.h"

namespace {

/* The platform refuses very large transfers for lack of memory; these start the chunked retry. */
constexpr size_t kReadChunkMax  = 16384;
constexpr size_t kWriteChunkMax = 32768;
constexpr size_t kChunkMin      = 8;

size_t rtFileFirstChunk(size_t cbTotal, size_t cbMax)
{
    size_t cbChunk = ((cbTotal / 2) + 255) & ~(size_t)255;
    return cbChunk < cbMax ? cbChunk : cbMax;
}

DWORD rtFileClampDword(size_t cb)
{
    return cb > UINT32_C(0xFFFFFFFF) ? UINT32_C(0xFFFFFFFF) : (DWORD)cb;
}

/* A failed write whose status says "disk full" is refined into "file too big" when the
   file would outgrow its file system. */
int rtFileWriteFailure(HANDLE hFile, DWORD dwErr, size_t cbRequest)
{
    int rc = RTErrConvertFromWin32(dwErr);
    if (rc != RTERR_DISK_FULL)
        return rc;
    uint64_t offCur = RTFileGetPosition((RTFILE)hFile);
    if (offCur == UINT64_MAX)
        return rc;
    return rtFileCheckSizeForDiskFull((RTFILE)hFile, offCur + cbRequest);
}

/* Reading and writing share one shape: one transfer of the whole count; without a count
   output, further transfers complete it; when the first transfer fails for lack of memory,
   chunks that halve on each further such failure. A write only reads pbBuf. */
int rtFileTransfer(RTFILE hFile, uint8_t *pbBuf, size_t cbTotal, size_t *pcbDone, bool fWrite)
{
    enum { kFirst, kCompleting, kChunked } enmPhase = kFirst;
    size_t cbDone  = 0;
    size_t cbChunk = cbTotal;
    while (cbDone < cbTotal)
    {
        size_t cbThis = cbTotal - cbDone < cbChunk ? cbTotal - cbDone : cbChunk;
        DWORD cbPart = 0;
        const DWORD cbAsk = rtFileClampDword(cbThis);
        if (fWrite ? WriteFile((HANDLE)hFile, pbBuf + cbDone, cbAsk, &cbPart, NULL)
                   : ReadFile((HANDLE)hFile, pbBuf + cbDone, cbAsk, &cbPart, NULL))
        {
            /* Never report more than was asked for. */
            cbDone += cbPart <= cbThis ? cbPart : cbThis;
            if (pcbDone)
                break;
            /* A transfer of nothing ends the operation; only after the first one is the rest
               asked for once more. */
            if (cbPart == 0 && enmPhase != kFirst)
                return fWrite ? RTERR_WRITE_ERROR : RTERR_EOF;
            if (enmPhase == kFirst)
                enmPhase = kCompleting;
            continue;
        }
        DWORD dwErr = GetLastError();
        if (dwErr == ERROR_NOT_ENOUGH_MEMORY)
        {
            if (enmPhase == kFirst)
            {
                cbChunk = rtFileFirstChunk(cbTotal, fWrite ? kWriteChunkMax : kReadChunkMax);
                enmPhase = kChunked;
                continue;
            }
            if (enmPhase == kChunked && cbChunk > kChunkMin)
            {
                cbChunk /= 2;
                continue;
            }
        }
        return fWrite ? rtFileWriteFailure((HANDLE)hFile, dwErr, cbThis) : RTErrConvertFromWin32(dwErr);
    }
    if (pcbDone)
        *pcbDone = cbDone;
    return RTINF_SUCCESS;
}

} // namespace

int RTFileClose(RTFILE hFile)
{
    if (hFile == NIL_RTFILE)
        return RTINF_SUCCESS;
    if (!CloseHandle((HANDLE)hFile))
        return RTErrConvertFromWin32(GetLastError());
    return RTINF_SUCCESS;
}

int RTFileRead(RTFILE hFile, void *pvBuf, size_t cbToRead, size_t *pcbRead)
{
    return rtFileTransfer(hFile, (uint8_t *)pvBuf, cbToRead, pcbRead, false);
}

int RTFileWrite(RTFILE hFile, const void *pvBuf, size_t cbToWrite, size_t *pcbWritten)
{
    return rtFileTransfer(hFile, (uint8_t *)const_cast<void *>(pvBuf), cbToWrite, pcbWritten, true);
}

namespace {

/* SetFilePointer with the offset split into its halves and the result joined; false when it
   failed (the last error says why). */
bool rtFileSeek(RTFILE hFile, int64_t offOrigin, unsigned uMethod, uint64_t *poffActual)
{
    /* RTFSEEK_* equal FILE_BEGIN, FILE_CURRENT and FILE_END. */
    SetLastError(NO_ERROR);
    LONG offHigh = (LONG)((uint64_t)offOrigin >> 32);
    DWORD offLow = SetFilePointer((HANDLE)hFile, (LONG)(uint32_t)(uint64_t)offOrigin, &offHigh, uMethod);
    if (offLow == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
        return false;
    *poffActual = ((uint64_t)(uint32_t)offHigh << 32) | offLow;
    return true;
}

} // namespace

int RTFileSetPosition(RTFILE hFile, int64_t offOrigin, unsigned uMethod, uint64_t *poffActual)
{
    if (uMethod > RTFSEEK_END)
        return RTERR_INVALID_PARAMETER;
    uint64_t offActual;
    if (!rtFileSeek(hFile, offOrigin, uMethod, &offActual))
        return RTErrConvertFromWin32(GetLastError());
    if (poffActual)
        *poffActual = offActual;
    return RTINF_SUCCESS;
}

uint64_t RTFileGetPosition(RTFILE hFile)
{
    uint64_t off;
    return rtFileSeek(hFile, 0, RTFSEEK_CURRENT, &off) ? off : UINT64_MAX;
}

int RTFileAdoptNative(RTFILE *phFile, uintptr_t uNative)
{
    RTFILE hFile = (RTFILE)uNative;
    *phFile = hFile;
    return hFile == NIL_RTFILE ? RTERR_INVALID_HANDLE : RTINF_SUCCESS;
}

bool RTFileIsUsable(RTFILE hFile)
{
    if (hFile == NIL_RTFILE)
        return false;
    SetLastError(NO_ERROR);
    DWORD dwType = GetFileType((HANDLE)hFile);
    switch (dwType)
    {
        case FILE_TYPE_DISK:
        case FILE_TYPE_CHAR:
        case FILE_TYPE_PIPE:
        case FILE_TYPE_REMOTE:
            return true;
        case FILE_TYPE_UNKNOWN:
            return GetLastError() == NO_ERROR;
        default:
            return false;
    }
}
