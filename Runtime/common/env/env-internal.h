/* What the platform's environment unit and its native stand-in share: the argument checks
   and the ring that keeps transient values alive. */
#ifndef RT_COMMON_ENV_INTERNAL_H
#define RT_COMMON_ENV_INTERNAL_H

#include <rt/env.h>

/* The checks of RTEnvQueryVar before anything is read: 0 to go on, else the status to
   return. *pcchActual (when given) is zeroed on the way. */
int rtEnvCheckQueryArgs(const char *pszVar, char *pszValue, size_t cbValue, size_t *pcchActual);

/* A name RTEnvGetTransient may look up: a valid pointer, no '='. */
bool rtEnvIsLookupName(const char *pszVar);

/* Keeps pszCopy (an allocated text) in the next of 64 slots, releasing the one it displaces,
   and returns it. */
const char *rtEnvKeepTransient(char *pszCopy);

#endif
