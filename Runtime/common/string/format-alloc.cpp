/* Allocating front end: the text grows in a stack buffer first and moves to the heap only
   when it passes 2047 bytes. */
#include "format-internal.h"

#include <rt/mem.h>

namespace {

constexpr size_t RTFMT_ALLOC_STACK = 2048;
constexpr size_t RTFMT_ALLOC_MAX_STEP = 1024 * 1024;      /* 1 MiB */
constexpr size_t RTFMT_ALLOC_PAGE = 4096;
constexpr size_t RTFMT_ALLOC_MAX_INCREMENT = 1024 * 1024 * 1024; /* 1 GiB */

struct RTFMTALLOCWRITER
{
    char  *pchBuf;   /* the stack buffer or the heap block */
    size_t cbBuf;    /* its size */
    size_t cchText;  /* bytes of text in it */
    bool   fHeap;    /* pchBuf is a heap block */
    bool   fFailed;  /* a growth failed; everything after is dropped */
    char   achStack[RTFMT_ALLOC_STACK];
};

} // namespace

size_t rtFmtAllocGrowSize(size_t cbBuf, size_t cbPiece)
{
    size_t cbIncrement = cbBuf < RTFMT_ALLOC_MAX_STEP ? cbBuf : RTFMT_ALLOC_MAX_STEP;
    if (cbPiece >= cbIncrement)
    {
        if (cbPiece > RTFMT_ALLOC_MAX_INCREMENT)
            return 0;
        cbIncrement = (cbPiece + RTFMT_ALLOC_PAGE - 1) & ~(RTFMT_ALLOC_PAGE - 1);
        if (cbIncrement > RTFMT_ALLOC_MAX_INCREMENT)
            return 0;
    }
    size_t const cbNew = cbBuf + cbIncrement;
    return cbNew > cbBuf ? cbNew : 0; /* 0 also when the address space has no room for it */
}

namespace {

bool rtFmtAllocGrow(RTFMTALLOCWRITER *pWriter, size_t cbPiece)
{
    size_t const cbNew = rtFmtAllocGrowSize(pWriter->cbBuf, cbPiece);
    if (!cbNew)
        return false;

    /* Reallocating no block allocates one; the text then moves over from the stack. */
    char *pchNew = (char *)RTMemRealloc(pWriter->fHeap ? pWriter->pchBuf : NULL, cbNew);
    if (!pchNew)
        return false;
    if (!pWriter->fHeap)
        __builtin_memcpy(pchNew, pWriter->pchBuf, pWriter->cchText);
    pWriter->pchBuf = pchNew;
    pWriter->cbBuf = cbNew;
    pWriter->fHeap = true;
    return true;
}

size_t rtFmtAllocOutput(void *pvArg, const char *pachChars, size_t cbChars)
{
    RTFMTALLOCWRITER *pWriter = (RTFMTALLOCWRITER *)pvArg;
    if (pWriter->fFailed)
        return 0;
    if (cbChars > pWriter->cbBuf - 1 - pWriter->cchText && !rtFmtAllocGrow(pWriter, cbChars))
    {
        pWriter->fFailed = true;
        return 0;
    }
    if (cbChars)
        __builtin_memcpy(&pWriter->pchBuf[pWriter->cchText], pachChars, cbChars);
    pWriter->cchText += cbChars;
    return cbChars;
}

} // namespace

ptrdiff_t RTFmtAllocV(char **ppszBuffer, const char *pszFormat, va_list args, const char *pszTag)
{
    RTFMTALLOCWRITER Writer;
    Writer.pchBuf = Writer.achStack;
    Writer.cbBuf = sizeof(Writer.achStack);
    Writer.cchText = 0;
    Writer.fHeap = false;
    Writer.fFailed = false;
    RTFmtCallbackV(rtFmtAllocOutput, &Writer, NULL, NULL, pszFormat, args);

    if (Writer.fFailed)
    {
        if (Writer.fHeap)
            RTMemFree(Writer.pchBuf);
        *ppszBuffer = NULL;
        return -1;
    }

    char *pszText;
    if (Writer.fHeap)
    {
        pszText = (char *)RTMemReallocTag(Writer.pchBuf, Writer.cchText + 1, pszTag);
        if (!pszText)
            pszText = Writer.pchBuf; /* keep the larger block */
    }
    else
    {
        pszText = (char *)RTMemAllocTag(Writer.cchText + 1, pszTag);
        if (!pszText)
        {
            *ppszBuffer = NULL;
            return -1;
        }
        __builtin_memcpy(pszText, Writer.pchBuf, Writer.cchText);
    }
    pszText[Writer.cchText] = '\0';
    *ppszBuffer = pszText;
    return (ptrdiff_t)Writer.cchText;
}

ptrdiff_t RTFmtAlloc(char **ppszBuffer, const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    ptrdiff_t cch = RTFmtAllocV(ppszBuffer, pszFormat, args, __FILE__);
    va_end(args);
    return cch;
}
