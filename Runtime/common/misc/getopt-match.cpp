/* Comparing an argument with an option name: Unicode dashes count as '-', and
   RTOPT_FLAG_ICASE folds ASCII letters only. */
#include "getopt-internal.h"

namespace {

/* All in the Basic Multilingual Plane, so 16 bits hold each. */
constexpr uint16_t g_aDashes[] = { 0x2010, 0x2011, 0x2012, 0x2013, 0x2014, 0x2212, 0xFE58, 0xFE63, 0xFF0D };

/* Folding both sides to lower case matches exactly the pairs that folding both to upper case
   would: one comparison is enough. */
constexpr RTUNICP rtGetOptToLower(RTUNICP cp)
{
    return cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp;
}

} /* namespace */

bool rtGetOptIsDash(RTUNICP cp)
{
    if (cp == '-')
        return true;
    for (uint16_t cpDash : g_aDashes)
        if (cp == cpDash)
            return true;
    return false;
}

const char *rtGetOptMatchName(const char *pszArg, const char *pszName, uint32_t fFlags)
{
    const char *psz = pszArg;
    for (const char *pchName = pszName; *pchName; pchName++)
    {
        char const chName = *pchName;
        char const chArg = *psz;
        if (chArg == chName)
        {
            psz++;
            continue;
        }
        /* Otherwise a '-' may stand for a Unicode dash (never an ASCII byte), and with
           RTOPT_FLAG_ICASE a letter for its other case; both take a whole code point. */
        bool const fDash = chName == '-';
        if (chArg == '\0' || (fDash ? (unsigned char)chArg < 0x80 : !(fFlags & RTOPT_FLAG_ICASE)))
            return NULL;
        RTUNICP cp = 0;
        if (RT_FAILURE(RTStrDecodeCp(&psz, &cp)))
            return NULL;
        if (fDash ? !rtGetOptIsDash(cp) : rtGetOptToLower(cp) != rtGetOptToLower((unsigned char)chName))
            return NULL;
    }
    return psz;
}
