/* Finding the definition an argument names: by long name (with an index and the start of a
   value) or by single character; the built-in help and version options come after the caller's. */
#include "getopt-internal.h"

namespace {

/* The built-in help and version options; each one-dash name is the tail of its two-dash one. */
constexpr char g_szStdHelp[] = "--help";
constexpr char g_szStdVersion[] = "--version";
constexpr RTOPTDEF g_aStdOptions[] =
{
    { g_szStdHelp,        'h', RTOPT_TYPE_NONE },
    { g_szStdHelp + 1,    'h', RTOPT_TYPE_NONE },
    { g_szStdVersion,     'V', RTOPT_TYPE_NONE },
    { g_szStdVersion + 1, 'V', RTOPT_TYPE_NONE },
};

bool rtGetOptIsAsciiDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

/* If a dash followed by an ASCII digit stands at psz, the position after the dash, else psz. */
const char *rtGetOptSkipIndexDash(const char *psz)
{
    if (!*psz)
        return psz;
    const char *pszNext = psz;
    RTUNICP cp = 0;
    if (RT_SUCCESS(RTStrDecodeCp(&pszNext, &cp)) && rtGetOptIsDash(cp) && rtGetOptIsAsciiDigit(*pszNext))
        return pszNext;
    return psz;
}

/* Whether the argument carries the definition's long name, followed by nothing or, in that
   order, by an index (an indexed option) and a ':' or '=' before the value (an option with a
   value); *poffValue receives where the index, the value or the end starts. */
bool rtGetOptLongMatches(const RTOPTDEF *pOpt, const char *pszArg, size_t *poffValue)
{
    const char *psz = pOpt->pszLong ? rtGetOptMatchName(pszArg, pOpt->pszLong, pOpt->fFlags) : NULL;
    if (!psz)
        return false;
    uint32_t const fFlags = pOpt->fFlags;
    const char *pszEnd = psz;
    if (fFlags & RTOPT_FLAG_INDEX)
    {
        if (fFlags & RTOPT_FLAG_INDEX_DASH)
            psz = pszEnd = rtGetOptSkipIndexDash(psz);
        while (rtGetOptIsAsciiDigit(*pszEnd))
            pszEnd++;
    }
    if (*pszEnd && !((fFlags & RTOPT_TYPE_MASK) != RTOPT_TYPE_NONE && (*pszEnd == ':' || *pszEnd == '=')))
        return false;
    *poffValue = (size_t)(psz - pszArg);
    return true;
}

} /* namespace */

/* Finds the definition whose long name the argument carries; *poffValue receives where the
   value (or the index) starts. */
const RTOPTDEF *rtGetOptLongLookup(const RTOPTSTATE *pState, const char *pszArg, size_t *poffValue)
{
    for (uint32_t i = 0; i < pState->cOptions; i++)
        if (rtGetOptLongMatches(&pState->paOptions[i], pszArg, poffValue))
            return &pState->paOptions[i];
    if (!(pState->fFlags & RTOPTINIT_NO_STD_OPTS))
        for (const RTOPTDEF &Std : g_aStdOptions)
            if (rtGetOptLongMatches(&Std, pszArg, poffValue))
                return &Std;
    return NULL;
}

const RTOPTDEF *rtGetOptShortLookup(const RTOPTSTATE *pState, char ch)
{
    int32_t const iCh = (signed char)ch;
    for (uint32_t i = 0; i < pState->cOptions; i++)
        if (pState->paOptions[i].iShort == iCh)
            return &pState->paOptions[i];
    if (!(pState->fFlags & RTOPTINIT_NO_STD_OPTS))
    {
        for (const RTOPTDEF &Std : g_aStdOptions)
            if (Std.iShort == iCh)
                return &Std;
        if (ch == '?')
            return &g_aStdOptions[0];
    }
    return NULL;
}
