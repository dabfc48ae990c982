/* Native stand-in for the ANSI code-page conversion: there is no code page here, so the
   conversion is the platform unit's own copy for a UTF-8 code page. */
#include "../../common/string/utf-internal.h"

int RTStrToAnsiCodePage(char **ppszDst, const char *pszSrc, const char *)
{
    return rtStrToAnsiAsCopy(ppszDst, pszSrc);
}
