/* Absolute path as a new text. */
#include <rt/path.h>

#include <rt/err.h>
#include <rt/string.h>

char *RTPathAbsExDup(const char *pszBase, const char *pszPath, uint32_t fFlags)
{
    size_t cbBuf = 2050;
    char *pszAbs = RTStrAllocText(cbBuf);
    if (!pszAbs)
        return NULL;
    for (unsigned cAttempts = 0; cAttempts < 16; cAttempts++)
    {
        size_t cb = cbBuf;
        int rc = RTPathAbsEx(pszBase, pszPath, fFlags, pszAbs, &cb);
        if (RT_SUCCESS(rc))
        {
            if (cb < cbBuf / 2)
                RTStrResize(&pszAbs, cb + 1); /* a failed shrink keeps the larger text */
            return pszAbs;
        }
        if (rc != RTERR_BUFFER_OVERFLOW)
            break;
        /* Grow enough that a few attempts always suffice. */
        size_t cbNext = (cb + 79) & ~(size_t)63;
        if (cbNext < cbBuf + 256)
            cbNext = cbBuf + 256;
        if (RT_FAILURE(RTStrResize(&pszAbs, cbNext)))
            break;
        cbBuf = cbNext;
    }
    RTStrRelease(pszAbs);
    return NULL;
}
