/* Validation of UTF-8 texts: the encoding check with its length rules and the code-point count. */
#include <rt/err.h>

#include "utf-internal.h"

int RTStrCheckEncoding(const char *psz, size_t cch, uint32_t fFlags)
{
    if (fFlags & ~(RTSTRCHECK_F_TERMINATED | RTSTRCHECK_F_EXACT_LENGTH))
        return RTERR_INVALID_PARAMETER;

    size_t cCps, cchText;
    int rc = rtUtf8Walk(psz, cch, RTUTF8WALK_CODE_POINTS, &cCps, &cchText);
    if (RT_FAILURE(rc))
        return rc;

    /* The walk stops at the byte count only when no terminator came before it. */
    bool const fTerminated = cchText < cch;
    if ((fFlags & RTSTRCHECK_F_TERMINATED) && !fTerminated)
        return RTERR_BUFFER_OVERFLOW;
    if (fFlags & RTSTRCHECK_F_EXACT_LENGTH)
    {
        size_t const cchExpected = cchText + ((fFlags & RTSTRCHECK_F_TERMINATED) ? 1 : 0);
        if (cchExpected != cch)
            return RTERR_LENGTH_MISMATCH;
    }
    return RTINF_SUCCESS;
}

size_t RTStrCountCodePoints(const char *psz)
{
    size_t cCps, cchText;
    if (RT_FAILURE(rtUtf8Walk(psz, RTSTR_MAX, RTUTF8WALK_CODE_POINTS, &cCps, &cchText)))
        return 0;
    return cCps;
}
