/* Native stand-in for the ANSI code-page conversion: there is no code page here, so the
   conversion is the identity after the UTF-8 text has been validated. */
#include <rt/err.h>
#include <rt/string.h>

int RTStrToAnsiCodePage(char **ppszDst, const char *pszSrc, const char *pszTag)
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
