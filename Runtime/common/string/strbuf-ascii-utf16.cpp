/* Widening of an ASCII text into a fixed-size UTF-16 buffer (module names for the loader). */
#include <rt/err.h>

#include "utf-internal.h"

int RTStrAsciiToUtf16Buf(RTUTF16 *pwszDst, size_t cwcDst, const char *pszSrc)
{
    size_t cch = rtStrLen(pszSrc);
    int rc = RTINF_SUCCESS;
    if (cch >= cwcDst)
    {
        if (cwcDst == 0)
            return RTERR_BUFFER_OVERFLOW;
        rc = RTERR_BUFFER_OVERFLOW;
        cch = cwcDst - 1;
    }
    pwszDst[cch] = 0;
    /* Backwards, so that a destination laid over the source's bytes still comes out right. */
    while (cch-- > 0)
    {
        unsigned char const b = (unsigned char)pszSrc[cch];
        if (b < 0x80)
            pwszDst[cch] = b;
        else
        {
            pwszDst[cch] = 0x7F;
            if (rc == RTINF_SUCCESS)
                rc = RTERR_NO_ASCII;
        }
    }
    return rc;
}
