/* The drive ('X:') or share ('\\server\share') of the current directory, cut out of the
   current directory's text. */
#include "../common/path/path-internal.h"

#include <rt/err.h>
#include <rt/string.h>
#include <string.h>

namespace {

/* Length of the drive or share at the start of pszCwd, or 0 when it has neither. Without a
   share name the server's name alone is the share. */
size_t rtPathCurrentDriveLength(const char *pszCwd)
{
    if (pszCwd[0] && pszCwd[1] == ':')
        return 2;
    if (RTPathIsSep(pszCwd[0]) && RTPathIsSep(pszCwd[1]) && pszCwd[2] && !RTPathIsSep(pszCwd[2]))
    {
        const size_t offServerEnd = rtPathSkipName(pszCwd, 3, '\\');
        const size_t offShare = rtPathSkipSeps(pszCwd, offServerEnd, '\\');
        return pszCwd[offShare] ? rtPathSkipName(pszCwd, offShare, '\\') : offServerEnd;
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
        pszTmp = RTStrAllocText(cbTmp);
        if (!pszTmp)
            return RTERR_NO_TMP_MEMORY;
        pszCwd = pszTmp;
        rc = RTPathQueryCurrentDir(pszTmp, cbTmp);
    }
    if (RT_SUCCESS(rc))
    {
        /* Cut in place, or copied out of the temporary buffer when it fits. */
        const size_t cchDrive = rtPathCurrentDriveLength(pszCwd);
        if (!cchDrive)
            rc = RTERR_INTERNAL_ERROR_4;
        else if (cchDrive >= cbPath)
            rc = RTERR_BUFFER_OVERFLOW;
        else
        {
            memmove(pszPath, pszCwd, cchDrive);
            pszPath[cchDrive] = '\0';
        }
    }
    RTStrRelease(pszTmp);
    return rc;
}
