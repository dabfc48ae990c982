/* Case-insensitive comparison of a UTF-8 text with an ASCII text, folding ASCII letters only. */
#include <rt/err.h>

#include "utf-internal.h"

namespace {

/* Plain byte-wise comparison (unsigned bytes) for the part after an invalid sequence; both
   texts are there (the caller has checked). */
int rtStrCmpBytes(const char *psz1, const char *psz2)
{
    const unsigned char *pb1 = (const unsigned char *)psz1;
    const unsigned char *pb2 = (const unsigned char *)psz2;
    while (*pb1 == *pb2 && *pb1 != 0)
    {
        pb1++;
        pb2++;
    }
    return (int)*pb1 - (int)*pb2;
}

inline RTUNICP rtFoldAscii(RTUNICP uc)
{
    return uc >= 'A' && uc <= 'Z' ? uc + 0x20 : uc;
}

} /* namespace */

int RTStrICmpAscii(const char *psz1, const char *psz2)
{
    if (psz1 == psz2)
        return 0;
    if (!psz1)
        return -1;
    if (!psz2)
        return 1;

    for (;;)
    {
        const char *pszAt = psz1;
        RTUNICP uc1;
        if (RT_FAILURE(RTStrDecodeCp(&psz1, &uc1)))
            return rtStrCmpBytes(pszAt, psz2);
        RTUNICP const uc2 = (unsigned char)*psz2++;
        if (uc1 == uc2)
        {
            if (uc2 == 0)
                return 0;
            continue;
        }
        if (uc1 >= 0x80)
            return 1;
        RTUNICP const ucFolded1 = rtFoldAscii(uc1);
        RTUNICP const ucFolded2 = rtFoldAscii(uc2);
        if (ucFolded1 != ucFolded2)
            return (int)ucFolded1 - (int)ucFolded2;
    }
}
