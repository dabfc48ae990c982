/* Native stand-in for the process environment: getenv, values taken as UTF-8. */
#include <rt/env.h>

#include <rt/err.h>
#include <rt/string.h>

#include <stdlib.h>
#include <string.h>

int RTEnvQueryVar(const char *pszVar, char *pszValue, size_t cbValue, size_t *pcchActual)
{
    if (!RT_VALID_PTR(pszVar) || (pszValue && !RT_VALID_PTR(pszValue)) || (pcchActual && !RT_VALID_PTR(pcchActual)))
        return RTERR_INVALID_POINTER;
    if (cbValue && !pszValue)
        return RTERR_INVALID_PARAMETER;
    if (!pcchActual && (!pszValue || !cbValue))
        return RTERR_INVALID_PARAMETER;
    if (strchr(pszVar, '='))
        return RTERR_ENV_INVALID_NAME;
    if (pcchActual)
        *pcchActual = 0;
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

int RTEnvQueryVarEx(RTENV hEnv, const char *pszVar, char *pszValue, size_t cbValue, size_t *pcchActual)
{
    if (hEnv != RTENV_DEFAULT)
        return RTERR_INVALID_HANDLE;
    return RTEnvQueryVar(pszVar, pszValue, cbValue, pcchActual);
}

const char *RTEnvGetTransient(const char *pszVar)
{
    static char *s_apszRing[64];
    static unsigned s_iRing;
    if (!RT_VALID_PTR(pszVar) || strchr(pszVar, '='))
        return NULL;
    const char *pszEnv = getenv(pszVar);
    if (!pszEnv)
        return NULL;
    char *pszCopy = RTStrDupText(pszEnv);
    if (!pszCopy)
        return NULL;
    const unsigned iSlot = __atomic_add_fetch(&s_iRing, 1, __ATOMIC_SEQ_CST) % 64;
    RTStrRelease(__atomic_exchange_n(&s_apszRing[iSlot], pszCopy, __ATOMIC_SEQ_CST));
    return pszCopy;
}
