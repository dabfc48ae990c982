/* Native stand-in for the process environment: getenv, values taken as UTF-8; the argument
   checks are the platform unit's own (env-common.cpp). */
#include "../../common/env/env-internal.h"

#include <rt/err.h>
#include <rt/string.h>

#include <stdlib.h>
#include <string.h>

int RTEnvQueryVar(const char *pszVar, char *pszValue, size_t cbValue, size_t *pcchActual)
{
    int rc = rtEnvCheckQueryArgs(pszVar, pszValue, cbValue, pcchActual);
    if (RT_FAILURE(rc))
        return rc;
    const char *pszEnv = getenv(pszVar);
    if (!pszEnv)
        return RTERR_ENV_VAR_NOT_FOUND;
    const size_t cch = strlen(pszEnv);
    if (pcchActual)
        *pcchActual = cch;
    if (!pszValue)
        return 0;
    if (cch >= cbValue)
        return RTERR_BUFFER_OVERFLOW;
    memcpy(pszValue, pszEnv, cch + 1);
    return 0;
}

const char *RTEnvGetTransient(const char *pszVar)
{
    if (!rtEnvIsLookupName(pszVar))
        return NULL;
    const char *pszEnv = getenv(pszVar);
    if (!pszEnv)
        return NULL;
    char *pszCopy = RTStrDupText(pszEnv);
    return pszCopy ? rtEnvKeepTransient(pszCopy) : NULL;
}
