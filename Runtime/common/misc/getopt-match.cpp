/* Comparing an argument with an option name: Unicode dashes count as '-', and
   RTOPT_FLAG_ICASE folds ASCII letters only. */
#include "getopt-internal.h"

namespace {

constexpr RTUNICP g_aDashes[] = { 0x2010, 0x2011, 0x2012, 0x2013, 0x2014, 0x2212, 0xFE58, 0xFE63, 0xFF0D };

constexpr RTUNICP rtGetOptToLower(RTUNICP cp)
{
    return cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp;
}

constexpr RTUNICP rtGetOptToUpper(RTUNICP cp)
{
    return cp >= 'a' && cp <= 'z' ? cp - ('a' - 'A') : cp;
}

} /* namespace */

bool rtGetOptIsDash(RTUNICP cp)
{
    if (cp == '-')
        return true;
    for (RTUNICP cpDash : g_aDashes)
        if (cp == cpDash)
            return true;
    return false;
}

bool rtGetOptMatchName(const char *pszArg, const char *pszName, RTGETOPTMATCH enmMatch, uint32_t fFlags,
                       size_t *pcchConsumed)
{
    const char *psz = pszArg;
    for (const char *pchName = pszName;; pchName++)
    {
        char chName = *pchName;
        if (chName == '\0' && enmMatch == RTGETOPTMATCH_PREFIX)
            break;
        char chArg = *psz;
        if (chArg == chName)
        {
            psz++;
            if (chName == '\0')
                break;
            continue;
        }
        if (chArg == '\0')
            return false;
        if (chName == '-')
        {
            if ((unsigned char)chArg < 0x80)
                return false;
            RTUNICP cp = 0;
            if (RT_FAILURE(RTStrDecodeCp(&psz, &cp)) || !rtGetOptIsDash(cp))
                return false;
            continue;
        }
        if (fFlags & RTOPT_FLAG_ICASE)
        {
            RTUNICP cp = 0;
            if (RT_FAILURE(RTStrDecodeCp(&psz, &cp)))
                return false;
            RTUNICP cpName = (unsigned char)chName;
            if (   rtGetOptToLower(cp) != rtGetOptToLower(cpName)
                && rtGetOptToUpper(cp) != rtGetOptToUpper(cpName))
                return false;
            continue;
        }
        return false;
    }
    if (pcchConsumed)
        *pcchConsumed = (size_t)(psz - pszArg);
    return true;
}
