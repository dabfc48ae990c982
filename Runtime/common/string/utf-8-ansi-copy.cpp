/* RTStrToAnsiCodePage where the code page is UTF-8 (or the text is empty). */
#include "utf-internal.h"

int rtStrToAnsiAsCopy(char **ppszDst, const char *pchSrc, size_t cchSrc)
{
    *ppszDst = NULL;
    size_t cCps, cchText;
    int rc = rtUtf8Walk(pchSrc, cchSrc, RTUTF8WALK_CODE_POINTS, &cCps, &cchText);
    if (RT_FAILURE(rc))
        return rc;
    return RTStrDupPrefixEx(ppszDst, pchSrc, cchText);
}
