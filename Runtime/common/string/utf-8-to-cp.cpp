/* UTF-8 to an array of 32-bit code points, into a caller's buffer or a new allocation. */
#include <rt/err.h>
#include <rt/mem.h>

#include "utf-internal.h"

int RTStrToCodePoints(const char *psz, size_t cch, RTUNICP **ppaCps, size_t cCps, size_t *pcCps)
{
    size_t cCpsText, cchText;
    int rc = rtUtf8Walk(psz, cch, RTUTF8WALK_CODE_POINTS, &cCpsText, &cchText);
    if (RT_FAILURE(rc))
        return rc;
    if (pcCps)
        *pcCps = cCpsText;

    RTUNICP *paAlloc;
    size_t cCapacity;
    rc = rtStrConvPickOutput(ppaCps, cCps, cCpsText, RTERR_NO_CODE_POINT_MEMORY, &paAlloc, &cCapacity, __FILE__);
    if (RT_FAILURE(rc))
        return rc;
    RTUNICP *paDst = paAlloc ? paAlloc : *ppaCps;

    /* The writing pass keeps its own bound and decode checks rather than trusting the walk. */
    const unsigned char *pb = (const unsigned char *)psz;
    size_t iOut = 0;
    size_t off = 0;
    while (off < cchText)
    {
        RTUNICP uCp;
        size_t cbSeq;
        rc = rtUtf8ReadCp(pb, off, cchText, &uCp, &cbSeq);
        if (RT_FAILURE(rc))
            break;
        if (cCapacity - iOut <= 1)
        {
            rc = RTERR_BUFFER_OVERFLOW;
            break;
        }
        paDst[iOut++] = uCp;
        off += cbSeq;
    }
    paDst[iOut] = 0;
    if (RT_FAILURE(rc))
    {
        RTMemFree(paAlloc);
        return rc;
    }
    *ppaCps = paDst;
    return RTINF_SUCCESS;
}
