/* Parsing into a stack record, falling back to a heap record for deep paths. */
#include "path-internal.h"

#include <rt/err.h>
#include <rt/mem.h>

// Pass pParsed to rtPathParsedFree even after a failure: a second parse that fails leaves the heap
// record attached.
int rtPathParseAlloc(RTPATHPARSED *pParsed, const char *pszPath, uint32_t fStyle)
{
    pParsed->pPieces = &pParsed->Fixed.Hdr;
    int rc = RTPathParseComponents(pszPath, pParsed->pPieces, sizeof(pParsed->Fixed), fStyle);
    if (rc != RTERR_BUFFER_OVERFLOW)
        return rc;

    // An overflowing parse still stores the full component count in the header, and that count
    // sizes the heap record.
    const size_t cb = RTPATHPIECES_SIZE((size_t)pParsed->Fixed.Hdr.cComps + 2);
    RTPATHPIECES *pHeap = (RTPATHPIECES *)RTMemAlloc(cb);
    if (!pHeap)
        return RTERR_NO_TMP_MEMORY;
    pParsed->pPieces = pHeap;
    return RTPathParseComponents(pszPath, pHeap, cb, fStyle);
}

void rtPathParsedFree(RTPATHPARSED *pParsed)
{
    if (pParsed->pPieces && pParsed->pPieces != &pParsed->Fixed.Hdr)
        RTMemFree(pParsed->pPieces);
    // With the pointer cleared, a repeated call frees nothing.
    pParsed->pPieces = NULL;
}
