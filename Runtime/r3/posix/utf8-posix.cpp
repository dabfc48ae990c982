/* Native stand-in for the ANSI code-page conversion: there is no code page here, so the
   conversion is the platform unit's own copy for a UTF-8 code page. */
#include "../../common/string/utf-internal.h"

int rtStrToAnsiCodePagePrefix(char **ppszDst, const char *pchSrc, size_t cchSrc, const char *)
{
    return rtStrToAnsiAsCopy(ppszDst, pchSrc, cchSrc);
}

int RTStrToAnsiCodePage(char **ppszDst, const char *pszSrc, const char *pszTag)
{
    return rtStrToAnsiCodePagePrefix(ppszDst, pszSrc, RTSTR_MAX, pszTag);
}
