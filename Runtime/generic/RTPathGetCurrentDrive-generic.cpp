/* The drive ('X:') or share ('\\server\share') of the current directory, cut out of the
   current directory's text. */
#include <rt/path.h>

#include <rt/err.h>
#include <rt/mem.h>
#include <string.h>

namespace {

inline bool rtPathIsSepChar(char ch) { return ch == '/' || ch == '\\'; }

/* Length of the drive or share at the start of pszCwd, or 0 when it has neither. */
size_t rtPathCurrentDriveLength(const char *pszCwd)
{
    if (pszCwd[0] && pszCwd[1] == ':')
        return 2;
    if (rtPathIsSepChar(pszCwd[0]) && rtPathIsSepChar(pszCwd[1]) && pszCwd[2] && !rtPathIsSepChar(pszCwd[2]))
    {
        size_t off = 3;
        while (pszCwd[off] && !rtPathIsSepChar(pszCwd[off]))
            off++;
        const size_t offServerEnd = off;
        if (!pszCwd[off])
            return off;
        while (rtPathIsSepChar(pszCwd[off]))
            off++;
        if (!pszCwd[off])
            return offServerEnd;
        while (pszCwd[off] && !rtPathIsSepChar(pszCwd[off]))
            off++;
        return off;
    }
    return 0;
}

} /* namespace */

int RTPathGetCurrentDrive(char *pszPath, size_t cbPath)
{
    if (!RT_VALID_PTR(pszPath))
        return RTERR_INVALID_POINTER;
    char *pszCwd = pszPath;
    char *pszTmp = NULL;
    int rc = RTPathQueryCurrentDir(pszPath, cbPath);
    if (rc == RTERR_BUFFER_OVERFLOW)
    {
        const size_t cbTmp = 65536;
        pszTmp = (char *)RTMemAlloc(cbTmp);
        if (!pszTmp)
            return RTERR_NO_TMP_MEMORY;
        pszCwd = pszTmp;
        rc = RTPathQueryCurrentDir(pszTmp, cbTmp);
    }
    if (RT_SUCCESS(rc))
    {
        const size_t cchDrive = pszCwd[0] ? rtPathCurrentDriveLength(pszCwd) : 0;
        if (!cchDrive)
            rc = RTERR_INTERNAL_ERROR_4;
        else if (pszTmp)
        {
            if (cchDrive >= cbPath)
                rc = RTERR_BUFFER_OVERFLOW;
            else
            {
                memcpy(pszPath, pszTmp, cchDrive);
                pszPath[cchDrive] = '\0';
            }
        }
        else
            pszPath[cchDrive] = '\0';
    }
    RTMemFree(pszTmp);
    return rc;
}
