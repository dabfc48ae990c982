/* Search of a text for the first byte out of a set. */
#include "utf-internal.h"

const char *RTStrFindAnyOf(const char *psz, const char *pszSet)
{
    for (; *psz != '\0'; psz++)
        for (const char *pchSet = pszSet; *pchSet != '\0'; pchSet++)
            if (*pchSet == *psz)
                return psz;
    return NULL;
}
