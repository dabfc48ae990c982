/* The executable's directory, from the path recorded at start-up. */
#include <rt/path.h>

#include <rt/err.h>
#include <rt/process.h>
#include <string.h>

int RTPathQueryExecDir(char *pszPath, size_t cbPath)
{
    if (!RT_VALID_PTR(pszPath))
        return RTERR_INVALID_POINTER;
    if (!g_rtExecPath.cchPath || !g_rtExecPath.szPath[0])
        return RTERR_NOT_INITIALIZED;
    const size_t cchDir = g_rtExecPath.cchDir;
    // Equality is refused too, since the terminator takes one more byte; the second test keeps the
    // copy inside szPath.
    if (cchDir >= cbPath || cchDir >= sizeof(g_rtExecPath.szPath))
        return RTERR_BUFFER_OVERFLOW;
    // The directory is a prefix of the recorded path, so its terminator is written separately.
    memcpy(pszPath, g_rtExecPath.szPath, cchDir);
    pszPath[cchDir] = '\0';
    return 0;
}
