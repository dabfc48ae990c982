/* Copying and appending into fixed-size buffers. A text that does not fit is cut, stays
   NUL-terminated and is reported as RTERR_BUFFER_OVERFLOW, never shortened silently. */
#include <rt/err.h>

#include "utf-internal.h"

int RTStrCopyBuf(char *pszDst, size_t cbDst, const char *pszSrc)
{
    size_t const cchSrc = rtStrLen(pszSrc);
    if (cchSrc < cbDst)
    {
        __builtin_memcpy(pszDst, pszSrc, cchSrc + 1);
        return RTINF_SUCCESS;
    }
    if (cbDst != 0)
    {
        __builtin_memcpy(pszDst, pszSrc, cbDst - 1);
        pszDst[cbDst - 1] = '\0';
    }
    return RTERR_BUFFER_OVERFLOW;
}

int RTStrAppendBuf(char *pszDst, size_t cbDst, const char *pszSrc)
{
    size_t offEnd = 0;
    while (offEnd < cbDst && pszDst[offEnd] != '\0')
        offEnd++;
    if (offEnd == cbDst)
        return RTERR_INVALID_PARAMETER; /* no terminated text to append to */
    return RTStrCopyBuf(pszDst + offEnd, cbDst - offEnd, pszSrc);
}
