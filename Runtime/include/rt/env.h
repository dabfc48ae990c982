/* Process environment variables, read only. Values are handed out as UTF-8. */
#ifndef RT_ENV_H
#define RT_ENV_H

#include <rt/cdefs.h>

/* Environment handle. Only the process environment exists in this system. */
typedef struct RTENVINTERNAL *RTENV;
#define RTENV_DEFAULT ((RTENV)~(uintptr_t)0)

/* RTEnvQueryVar on RTENV_DEFAULT; any other handle is RTERR_INVALID_HANDLE. */
int RTEnvQueryVarEx(RTENV hEnv, const char *pszVar, char *pszValue, size_t cbValue, size_t *pcchActual);
/* Value into pszValue (may be null when pcchActual is given: length only); *pcchActual is
   the UTF-8 length without NUL, also on RTERR_BUFFER_OVERFLOW. Not set: RTERR_ENV_VAR_NOT_FOUND. */
int RTEnvQueryVar(const char *pszVar, char *pszValue, size_t cbValue, size_t *pcchActual);
/* UTF-8 copy of the value kept in a process-wide ring of 64 slots: valid until 64 later
   calls, never freed by the caller. Null when not set or on any failure. */
const char *RTEnvGetTransient(const char *pszVar);

#endif
