/* Memory of UTF-8 texts: allocation, copies, resizing and release (the process heap). */
#include <rt/err.h>
#include <rt/mem.h>

#include "utf-internal.h"

// Hands out NUL-terminated byte texts from the RTMem heap; the caller owns each one and gives it
// back through RTStrRelease. Sizes (cb) count the terminator, prefix lengths (cch) do not.
char *RTStrAllocText(size_t cb)
{
    char *psz = (char *)RTMemAlloc(cb ? cb : 1);
    if (psz)
        psz[0] = '\0';
    return psz;
}

char *RTStrDupText(const char *psz)
{
    size_t const cb = rtStrLen(psz) + 1;
    char *pszCopy = (char *)RTMemAlloc(cb);
    if (pszCopy)
        __builtin_memcpy(pszCopy, psz, cb);
    return pszCopy;
}

char *RTStrDupPrefix(const char *psz, size_t cch)
{
    size_t cchCopy = 0;
    // The count is tested before the byte is read, so the source needs no terminator within cch
    // bytes: 3 of "abcdef" gives "abc".
    while (cchCopy < cch && psz[cchCopy] != '\0')
        cchCopy++;
    char *pszCopy = (char *)RTMemAlloc(cchCopy + 1);
    if (pszCopy)
    {
        __builtin_memcpy(pszCopy, psz, cchCopy);
        pszCopy[cchCopy] = '\0';
    }
    return pszCopy;
}

int RTStrDupPrefixEx(char **ppszDst, const char *psz, size_t cch)
{
    *ppszDst = RTStrDupPrefix(psz, cch);
    return *ppszDst ? RTINF_SUCCESS : RTERR_NO_STRING_MEMORY;
}

int RTStrResize(char **ppsz, size_t cbNew)
{
    if (cbNew == 0)
    {
        RTMemFree(*ppsz);
        *ppsz = NULL;
        return RTINF_SUCCESS;
    }
    char *pszNew;
    if (*ppsz == NULL)
        pszNew = RTStrAllocText(cbNew);
    else
        pszNew = (char *)RTMemRealloc(*ppsz, cbNew);
    // *ppsz is not yet changed here, so the caller keeps its old pointer on failure.
    if (!pszNew)
        return RTERR_NO_STRING_MEMORY;
    // Shrinking cuts the text: "abcdef" resized to 4 bytes becomes "abc".
    pszNew[cbNew - 1] = '\0';
    *ppsz = pszNew;
    return RTINF_SUCCESS;
}

void RTStrRelease(void *pv)
{
    RTMemFree(pv);
}
