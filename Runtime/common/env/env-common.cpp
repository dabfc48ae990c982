/* The environment functions' argument checks, the handle check of RTEnvQueryVarEx and the
   ring of transient values: one copy for the platform unit and the native stand-in. */
#include "env-internal.h"

#include <rt/err.h>
#include <rt/string.h>

namespace {

bool rtEnvNameHasEquals(const char *pszVar)
{
    for (; *pszVar; pszVar++)
        if (*pszVar == '=')
            return true;
    return false;
}

/* Transient values: each call takes the next slot; the string it displaces is released. */
char *volatile g_apszEnvRing[64];
volatile uint32_t g_iEnvRing;

} /* namespace */

int rtEnvCheckQueryArgs(const char *pszVar, char *pszValue, size_t cbValue, size_t *pcchActual)
{
    if (!RT_VALID_PTR(pszVar) || (pszValue && !RT_VALID_PTR(pszValue)) || (pcchActual && !RT_VALID_PTR(pcchActual)))
        return RTERR_INVALID_POINTER;
    if (cbValue && !pszValue)
        return RTERR_INVALID_PARAMETER;
    if (!pcchActual && (!pszValue || !cbValue))
        return RTERR_INVALID_PARAMETER;
    if (rtEnvNameHasEquals(pszVar))
        return RTERR_ENV_INVALID_NAME;
    if (pcchActual)
        *pcchActual = 0;
    return 0;
}

bool rtEnvIsLookupName(const char *pszVar)
{
    return RT_VALID_PTR(pszVar) && !rtEnvNameHasEquals(pszVar);
}

const char *rtEnvKeepTransient(char *pszCopy)
{
    const uint32_t iSlot = __atomic_add_fetch(&g_iEnvRing, 1, __ATOMIC_SEQ_CST) % RT_ELEMENTS(g_apszEnvRing);
    RTStrRelease(__atomic_exchange_n(&g_apszEnvRing[iSlot], pszCopy, __ATOMIC_SEQ_CST));
    return pszCopy;
}

int RTEnvQueryVarEx(RTENV hEnv, const char *pszVar, char *pszValue, size_t cbValue, size_t *pcchActual)
{
    /* Environment objects other than the process's own are never created in this system. */
    if (hEnv != RTENV_DEFAULT)
        return RTERR_INVALID_HANDLE;
    return RTEnvQueryVar(pszVar, pszValue, cbValue, pcchActual);
}
