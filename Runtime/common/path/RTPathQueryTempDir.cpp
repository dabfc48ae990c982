/* The temporary directory, from the environment. */
#include <rt/path.h>

#include <rt/env.h>
#include <rt/err.h>
#include <string.h>

int RTPathQueryTempDir(char *pszPath, size_t cbPath)
{
    if (!RT_VALID_PTR(pszPath))
        return RTERR_INVALID_POINTER;
    /* The variables in the order asked, one text each after the other (no pointer table). */
    static const char s_szVars[] = "ZEPL_TMPDIR\0TMP\0TEMP\0USERPROFILE\0";
    for (const char *pszVar = s_szVars; *pszVar; pszVar += strlen(pszVar) + 1)
    {
        /* With a length output a buffer of size 0 is a too-small buffer, not a bad argument. */
        size_t cchValue = 0;
        int rc = RTEnvQueryVar(pszVar, pszPath, cbPath, &cchValue);
        if (rc != RTERR_ENV_VAR_NOT_FOUND)
            return rc;
    }
    static const char s_szFallback[] = "/tmp";
    if (cbPath < sizeof(s_szFallback))
        return RTERR_BUFFER_OVERFLOW;
    memcpy(pszPath, s_szFallback, sizeof(s_szFallback));
    return 0;
}
