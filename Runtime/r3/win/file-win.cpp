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
    if (cbToRead == 0)
    {
        if (pcbRead)
            *pcbRead = 0;
        return RTINF_SUCCESS;
    }
    uint8_t *pbBuf = (uint8_t *)pvBuf;

    DWORD cbRead = 0;
    if (ReadFile((HANDLE)hFile, pbBuf, rtFileClampDword(cbToRead), &cbRead, NULL))
    {
        if (pcbRead)
        {
            *pcbRead = cbRead;
            return RTINF_SUCCESS;
        }
        size_t cbDone = cbRead;
        while (cbDone < cbToRead)
        {
            DWORD cbPart = 0;
            if (!ReadFile((HANDLE)hFile, pbBuf + cbDone, rtFileClampDword(cbToRead - cbDone), &cbPart, NULL))
                return RTErrConvertFromWin32(GetLastError());
            if (cbPart == 0)
                return RTERR_EOF;
            cbDone += cbPart;
        }
        return RTINF_SUCCESS;
    }

    DWORD dwErr = GetLastError();
    if (dwErr != ERROR_NOT_ENOUGH_MEMORY)
        return RTErrConvertFromWin32(dwErr);

    size_t cbChunk = rtFileFirstChunk(cbToRead, kReadChunkMax);
    size_t cbDone = 0;
    while (cbDone < cbToRead)
    {
        size_t cbThis = cbToRead - cbDone < cbChunk ? cbToRead - cbDone : cbChunk;
        DWORD cbPart = 0;
        if (ReadFile((HANDLE)hFile, pbBuf + cbDone, (DWORD)cbThis, &cbPart, NULL))
        {
            cbDone += cbPart;
            if (pcbRead)
            {
                *pcbRead = cbDone;
                return RTINF_SUCCESS;
            }
            if (cbPart == 0)
                return RTERR_EOF;
        }
        else
        {
            dwErr = GetLastError();
            if (dwErr != ERROR_NOT_ENOUGH_MEMORY || cbChunk <= kChunkMin)
                return RTErrConvertFromWin32(dwErr);
            cbChunk /= 2;
        }
    }
    return RTINF_SUCCESS;
}

int RTFileWrite(RTFILE hFile, const void *pvBuf, size_t cbToWrite, size_t *pcbWritten)
{
    /* Nothing to write: success, and the count output (when given) says so. */
    if (cbToWrite == 0)
    {
        if (pcbWritten)
            *pcbWritten = 0;
        return RTINF_SUCCESS;
    }
    const uint8_t *pbBuf = (const uint8_t *)pvBuf;

    DWORD cbWritten = 0;
    if (WriteFile((HANDLE)hFile, pbBuf, rtFileClampDword(cbToWrite), &cbWritten, NULL))
    {
        if (pcbWritten)
        {
            *pcbWritten = cbWritten <= cbToWrite ? cbWritten : cbToWrite;
            return RTINF_SUCCESS;
        }
        size_t cbDone = cbWritten;
        while (cbDone < cbToWrite)
        {
            DWORD cbPart = 0;
            size_t cbLeft = cbToWrite - cbDone;
            if (!WriteFile((HANDLE)hFile, pbBuf + cbDone, rtFileClampDword(cbLeft), &cbPart, NULL))
                return rtFileWriteFailure((HANDLE)hFile, GetLastError(), cbLeft);
            if (cbPart == 0)
                return RTERR_WRITE_ERROR;
            cbDone += cbPart;
        }
        return RTINF_SUCCESS;
    }

    DWORD dwErr = GetLastError();
    if (dwErr != ERROR_NOT_ENOUGH_MEMORY)
        return rtFileWriteFailure((HANDLE)hFile, dwErr, cbToWrite);

    size_t cbChunk = rtFileFirstChunk(cbToWrite, kWriteChunkMax);
    size_t cbDone = 0;
    while (cbDone < cbToWrite)
    {
        size_t cbThis = cbToWrite - cbDone < cbChunk ? cbToWrite - cbDone : cbChunk;
        DWORD cbPart = 0;
        if (WriteFile((HANDLE)hFile, pbBuf + cbDone, (DWORD)cbThis, &cbPart, NULL))
        {
            cbDone += cbPart <= cbThis ? cbPart : cbThis;
            if (pcbWritten)
            {
                *pcbWritten = cbDone;
                return RTINF_SUCCESS;
            }
            if (cbPart == 0)
                return RTERR_WRITE_ERROR;
        }
        else
        {
            dwErr = GetLastError();
            if (dwErr != ERROR_NOT_ENOUGH_MEMORY || cbChunk <= kChunkMin)
                return rtFileWriteFailure((HANDLE)hFile, dwErr, cbThis);
            cbChunk /= 2;
        }
    }
    return RTINF_SUCCESS;
}

int RTFileSetPosition(RTFILE hFile, int64_t offOrigin, unsigned uMethod, uint64_t *poffActual)
{
    if (uMethod > RTFSEEK_END)
        return RTERR_INVALID_PARAMETER;
    /* RTFSEEK_* equal FILE_BEGIN, FILE_CURRENT and FILE_END. */
    SetLastError(NO_ERROR);
    LONG offHigh = (LONG)((uint64_t)offOrigin >> 32);
    DWORD offLow = SetFilePointer((HANDLE)hFile, (LONG)(uint32_t)(uint64_t)offOrigin, &offHigh, uMethod);
    if (offLow == INVALID_SET_FILE_POINTER)
    {
        DWORD dwErr = GetLastError();
        if (dwErr != NO_ERROR)
            return RTErrConvertFromWin32(dwErr);
    }
    if (poffActual)
        *poffActual = ((uint64_t)(uint32_t)offHigh << 32) | offLow;
    return RTINF_SUCCESS;
}

uint64_t RTFileGetPosition(RTFILE hFile)
{
    uint64_t off = 0;
    int rc = RTFileSetPosition(hFile, 0, RTFSEEK_CURRENT, &off);
    return RT_SUCCESS(rc) ? off : UINT64_MAX;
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
