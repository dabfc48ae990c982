/* RTStrToAnsiCodePage where the code page is UTF-8 (or the text is empty). */
#include "utf-internal.h"

int rtStrToAnsiAsCopy(char **ppszDst, const char *pszSrc)
{
    *ppszDst = NULL;
    if (*pszSrc != '\0')
    {
        int rc = RTStrCheckEncoding(pszSrc, RTSTR_MAX, 0);
        if (RT_FAILURE(rc))
            return rc;
    }
    char *pszCopy = RTStrDupText(pszSrc);
    if (!pszCopy)
        return RTERR_NO_STRING_MEMORY;
    *ppszDst = pszCopy;
    return RTINF_SUCCESS;
}
