/* Shared by the option parser's units: the dash set, the name comparison, the lookups and the
   one number conversion under every public one. */
#ifndef RT_GETOPT_INTERNAL_H
#define RT_GETOPT_INTERNAL_H

#include <rt/getopt.h>
#include <rt/string.h>

/* '-' or one of the Unicode dashes that people paste from word processors. */
bool rtGetOptIsDash(RTUNICP cp);

/* Whether pszArg starts with pszName, where a '-' in the name also matches a Unicode dash and
   RTOPT_FLAG_ICASE folds ASCII letters: the rest of the argument after it, else null. */
const char *rtGetOptMatchName(const char *pszArg, const char *pszName, uint32_t fFlags);

/* The caller's definition (or a built-in one) whose long name pszArg carries; *poffValue
   receives where the value or the index starts. */
const RTOPTDEF *rtGetOptLongLookup(const RTOPTSTATE *pState, const char *pszArg, size_t *poffValue);

/* The first definition whose identifier is ch, then a built-in one ('?' means help). */
const RTOPTDEF *rtGetOptShortLookup(const RTOPTSTATE *pState, char ch);

/* What rtStrConvInteger converts to: the width in bits (8, 16, 32 or 64), and two flags. */
constexpr unsigned RTSTRCONV_BITS_MASK = 0x7F;
constexpr unsigned RTSTRCONV_SIGNED    = 0x100;     /* a signed number (the RTStrConvIxx forms) */
constexpr unsigned RTSTRCONV_WHOLE     = 0x200;     /* the whole text (the RTStrConvxxWhole forms) */

/* Whether the text starts with "0x" or "0X" and a hexadecimal digit. */
bool rtStrHasHexPrefix(const char *psz);

/* The RTStrConvxxx conversion that fConv describes: the status of that form, and its value
   at 64 bits (a signed one sign-extended; not cut to the width). */
int rtStrConvInteger(const char *psz, char **ppszNext, unsigned uBase, unsigned fConv, uint64_t *pu64);

#endif
