/* Small text operations: root test, file name, suffix, separators. */
#include "path-internal.h"

bool RTPathStartsWithRoot(const char *pszPath)
{
    return RTPathIsSep(pszPath[0]) || (rtPathIsAsciiLetter(pszPath[0]) && pszPath[1] == ':');
}

const char *RTPathFindFilename(const char *pszPath)
{
    const char *pszName = pszPath;
    for (const char *psz = pszPath; *psz; psz++)
        if (RTPathIsSep(*psz) || *psz == ':')
            pszName = psz + 1;
    return *pszName ? pszName : NULL;
}

const char *RTPathFindSuffix(const char *pszPath)
{
    /* The last '.' of the file name; '.profile' and 'a.' have no suffix. */
    const char *pszName = RTPathFindFilename(pszPath);
    if (!pszName)
        return NULL;
    const char *pszDot = NULL;
    for (const char *psz = pszName; *psz; psz++)
        if (*psz == '.')
            pszDot = psz;
    if (!pszDot || pszDot == pszPath || !pszDot[1])
        return NULL;
    return pszDot;
}

char *RTPathToBackslashes(char *pszPath)
{
    for (char *psz = pszPath; *psz; psz++)
        if (*psz == '/')
            *psz = '\\';
    return pszPath;
}

size_t RTPathAddTrailingSeparator(char *pszPath, size_t cbPath)
{
    size_t cchPath = rtPathStrLen(pszPath);
    if (!cchPath)
    {
        /* An empty path becomes ".\". */
        if (cbPath < 3)
            return 0;
        pszPath[cchPath++] = '.';
    }
    else
    {
        const char chLast = pszPath[cchPath - 1];
        if (RTPathIsSep(chLast) || chLast == ':')
            return cchPath;
        if (cbPath < cchPath + 2)
            return 0;
    }
    pszPath[cchPath] = '\\';
    pszPath[cchPath + 1] = '\0';
    return cchPath + 1;
}
