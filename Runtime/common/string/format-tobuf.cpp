/* Fixed-buffer front ends: a writer that truncates silently (RTFmtToBuf) and one that
   reports the size it would have needed (RTFmtToBufEx). Neither writes past the buffer. */
#include "format-internal.h"

namespace {

/* Short pieces are copied byte by byte, longer ones with a block copy. */
inline void rtFmtCopyPiece(char *pchDst, const char *pachSrc, size_t cb)
{
    if (cb <= 8)
        for (size_t i = 0; i < cb; i++)
            pchDst[i] = pachSrc[i];
    else
        __builtin_memcpy(pchDst, pachSrc, cb);
}

struct RTFMTBUFWRITER
{
    char  *pchNext; /* where the next piece goes */
    size_t cbLeft;  /* room left, the NUL included; at least 1 */
};

size_t rtFmtBufOutput(void *pvArg, const char *pachChars, size_t cbChars)
{
    RTFMTBUFWRITER *pWriter = (RTFMTBUFWRITER *)pvArg;
    size_t cbCopy = cbChars < pWriter->cbLeft - 1 ? cbChars : pWriter->cbLeft - 1;
    rtFmtCopyPiece(pWriter->pchNext, pachChars, cbCopy);
    pWriter->pchNext += cbCopy;
    pWriter->cbLeft -= cbCopy;
    *pWriter->pchNext = '\0';
    return cbCopy;
}

struct RTFMTBUFEXWRITER
{
    char  *pchNext;
    size_t cbLeft;    /* room left, the NUL included; 0 only for a buffer of size 0 */
    bool   fOverflow; /* a piece did not fit */
};

size_t rtFmtBufExOutput(void *pvArg, const char *pachChars, size_t cbChars)
{
    RTFMTBUFEXWRITER *pWriter = (RTFMTBUFEXWRITER *)pvArg;
    if (cbChars >= pWriter->cbLeft)
    {
        if (pWriter->cbLeft > 1)
        {
            rtFmtCopyPiece(pWriter->pchNext, pachChars, pWriter->cbLeft - 1);
            pWriter->pchNext += pWriter->cbLeft - 1;
        }
        if (pWriter->cbLeft)
        {
            *pWriter->pchNext = '\0';
            pWriter->cbLeft = 1;
        }
        pWriter->fOverflow = true;
    }
    else
    {
        rtFmtCopyPiece(pWriter->pchNext, pachChars, cbChars);
        pWriter->pchNext += cbChars;
        *pWriter->pchNext = '\0';
        pWriter->cbLeft -= cbChars;
    }
    return cbChars;
}

} // namespace

size_t RTFmtToBufV(char *pszBuffer, size_t cbBuffer, const char *pszFormat, va_list args)
{
    if (!cbBuffer)
        return 0;
    RTFMTBUFWRITER Writer = { pszBuffer, cbBuffer };
    return RTFmtCallbackV(rtFmtBufOutput, &Writer, NULL, NULL, pszFormat, args);
}

size_t RTFmtToBuf(char *pszBuffer, size_t cbBuffer, const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    size_t cch = RTFmtToBufV(pszBuffer, cbBuffer, pszFormat, args);
    va_end(args);
    return cch;
}

ptrdiff_t RTFmtToBufExV(char *pszBuffer, size_t cbBuffer, const char *pszFormat, va_list args)
{
    RTFMTBUFEXWRITER Writer = { pszBuffer, cbBuffer, false };
    size_t cchTotal = RTFmtCallbackV(rtFmtBufExOutput, &Writer, NULL, NULL, pszFormat, args);
    return Writer.fOverflow ? -(ptrdiff_t)cchTotal - 1 : (ptrdiff_t)cchTotal;
}

ptrdiff_t RTFmtToBufEx(char *pszBuffer, size_t cbBuffer, const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    ptrdiff_t cch = RTFmtToBufExV(pszBuffer, cbBuffer, pszFormat, args);
    va_end(args);
    return cch;
}
