/* UTF-8 to an array of 32-bit code points, into a caller's buffer or a new allocation. */
#include <rt/err.h>
#include <rt/mem.h>

#include "utf-internal.h"

// Works in two passes: rtUtf8Walk validates and counts, then the loop decodes into the buffer
// picked in between. *pcCps is set before that choice, so it holds the count without terminator
// even on RTERR_BUFFER_OVERFLOW.
int RTStrToCodePoints(const char *psz, size_t cch, RTUNICP **ppaCps, size_t cCps, size_t *pcCps)
{
    size_t cCpsText, cchText;
    int rc = rtUtf8Walk(psz, cch, RTUTF8WALK_CODE_POINTS, &cCpsText, &cchText);
    if (RT_FAILURE(rc))
        return rc;
    if (pcCps)
        *pcCps = cCpsText;

    RTUNICP *paAlloc;
    // Three bytes 61 C3 A9 count as 2 code points, so a caller's buffer needs cCps of at least 3.
    rc = rtStrConvPickOutput(ppaCps, cCps, cCpsText, RTERR_NO_CODE_POINT_MEMORY, &paAlloc, __FILE__);
    if (RT_FAILURE(rc))
        return rc;
    RTUNICP *paDst = paAlloc ? paAlloc : *ppaCps;

    const unsigned char *pb = (const unsigned char *)psz;
    RTUNICP *puCp = paDst;
    size_t off = 0;
    while (off < cchText)
    {
        size_t cbSeq = 1;
        if (pb[off] < 0x80)
            *puCp = pb[off];
        else
        {
            rc = rtUtf8DecodeSeq(&pb[off], cchText - off, puCp, &cbSeq);
            if (RT_FAILURE(rc))
            {
                // Null when the caller's buffer is in use, which is therefore never freed here.
                RTMemFree(paAlloc);
                return rc;
            }
        }
        puCp++;
        off += cbSeq;
    }
    *puCp = 0;
    *ppaCps = paDst;
    return RTINF_SUCCESS;
}
