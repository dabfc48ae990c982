/* Path text rules of the extraction directory: plain text work, tested natively. */
#include "QarnStubPathRules.h"

#include <rt/path.h>
#include <rt/string.h>

static char lowerAscii(char ch)
{
    return ch >= 'A' && ch <= 'Z' ? (char)(ch - 'A' + 'a') : ch;
}

bool PathEndsInDotOrBlank(const char *pszPath)
{
    size_t cch = __builtin_strlen(pszPath);
    while (cch > 0 && RTPathIsSep(pszPath[cch - 1]))
        cch--;
    return cch > 0 && (pszPath[cch - 1] == '.' || pszPath[cch - 1] == ' ');
}

bool IsFinalPathOfChild(const char *pszFinal, const char *pszParentFinal, const char *pszName)
{
    size_t const cchParent = __builtin_strlen(pszParentFinal);
    if (cchParent == 0)
        return false;
    for (size_t i = 0; i < cchParent; i++)
        if (lowerAscii(pszFinal[i]) != lowerAscii(pszParentFinal[i]))
            return false;
    const char *pszRest = pszFinal + cchParent;
    if (!RTPathIsSep(pszParentFinal[cchParent - 1]))
    {
        if (!RTPathIsSep(*pszRest))
            return false;
        pszRest++;
    }
    return RTStrICmpAscii(pszRest, pszName) == 0;
}
