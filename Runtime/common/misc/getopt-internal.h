/* Shared by the option parser's units: the dash set and the name comparison. */
#ifndef RT_GETOPT_INTERNAL_H
#define RT_GETOPT_INTERNAL_H

#include <rt/getopt.h>
#include <rt/string.h>

/* No maximum for rtGetOptMatchName. */
constexpr size_t g_cchGetOptNoMax = ~(size_t)0;

/* '-' or one of the Unicode dashes that people paste from word processors. */
bool rtGetOptIsDash(RTUNICP cp);

/* Compares pszArg with pszName (at most cchMax name bytes); a '-' in the name also matches a
   Unicode dash, RTOPT_FLAG_ICASE folds ASCII letters. *pcchConsumed (optional) receives the
   argument bytes consumed. */
bool rtGetOptMatchName(const char *pszArg, const char *pszName, size_t cchMax, uint32_t fFlags,
                       size_t *pcchConsumed);

#endif
