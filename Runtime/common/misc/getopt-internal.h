/* Shared by the option parser's units: the dash set, the name comparison and the lookups. */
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

/* The caller's definition (or a built-in one) whose long name pszArg carries; *poffValue
   receives where the value or the index starts. */
const RTOPTDEF *rtGetOptLongLookup(const RTOPTSTATE *pState, const char *pszArg, size_t *poffValue);

/* The first definition whose identifier is ch, then a built-in one ('?' means help). */
const RTOPTDEF *rtGetOptShortLookup(const RTOPTSTATE *pState, char ch);

#endif
