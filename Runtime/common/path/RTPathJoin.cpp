/* Appending one path part to another, and joining into a buffer or a new text. */
#include "path-internal.h"

#include <rt/err.h>
#include <rt/string.h>
#include <string.h>

namespace {

/* Length of the root that trimming trailing separators must not cut into (DOS style). */
size_t rtPathAppendRootLength(const char *pszPath, size_t cchPath)
{
    if (cchPath >= 2 && rtPathIsAsciiLetter(pszPath[0]) && pszPath[1] == ':')
        return cchPath >= 3 && rtPathIsDosSep(pszPath[2]) ? 3 : 2;
    if (cchPath >= 2 && rtPathIsDosSep(pszPath[0]) && rtPathIsDosSep(pszPath[1]))
    {
        /* Through the share name and one separator, or through the server and its
           separators when no share name follows. */
        size_t off = 2;
        while (off < cchPath && !rtPathIsDosSep(pszPath[off]))
            off++;
        while (off < cchPath && rtPathIsDosSep(pszPath[off]))
            off++;
        if (off >= cchPath)
            return off;
        while (off < cchPath && !rtPathIsDosSep(pszPath[off]))
            off++;
        if (off < cchPath)
            off++;
        return off;
    }
    if (cchPath >= 1 && rtPathIsDosSep(pszPath[0]))
        return 1;
    return 0;
}

} /* namespace */

int RTPathAppendPartEx(char *pszPath, size_t cbPathDst, const char *pszAppend, size_t cchAppendMax, uint32_t fFlags)
{
    if (!RT_VALID_PTR(pszPath) || (pszAppend && !RT_VALID_PTR(pszAppend)))
        return RTERR_INVALID_POINTER;
    size_t cchPath = 0;
    while (cchPath < cbPathDst && pszPath[cchPath])
        cchPath++;
    if (cchPath >= cbPathDst)
        return RTERR_INVALID_PARAMETER;

    size_t cchAppend = 0;
    if (pszAppend)
        while (cchAppend < cchAppendMax && pszAppend[cchAppend])
            cchAppend++;
    if (!cchAppend)
        return 0;

    if (!cchPath)
    {
        if (cchAppend >= cbPathDst)
            return RTERR_BUFFER_OVERFLOW;
        memcpy(pszPath, pszAppend, cchAppend);
        pszPath[cchAppend] = '\0';
        return 0;
    }

    if ((fFlags & ~RTPATHSTYLE_MASK) || (fFlags & RTPATHSTYLE_MASK) == RTPATHSTYLE_MASK)
        return RTERR_INVALID_FLAGS;
    const uint32_t fStyle = rtPathResolveStyle(fFlags);
    const char chSep = fStyle == RTPATHSTYLE_UNIX ? '/' : '\\';

    /* Work out the new layout first; the path changes only when it all fits. */
    size_t cchKeep = cchPath;   /* bytes of the path that stay */
    bool   fInsertSep = false;
    if (rtPathIsSep(pszPath[cchPath - 1], fStyle))
    {
        while (cchAppend && rtPathIsSep(*pszAppend, fStyle))
        {
            pszAppend++;
            cchAppend--;
        }
        size_t cchMin = fStyle == RTPATHSTYLE_UNIX ? 1 : rtPathAppendRootLength(pszPath, cchPath);
        if (cchMin < 1)
            cchMin = 1;
        while (cchKeep > cchMin && rtPathIsSep(pszPath[cchKeep - 2], fStyle))
            cchKeep--;
    }
    else if (rtPathIsSep(*pszAppend, fStyle))
    {
        while (cchAppend > 1 && rtPathIsSep(pszAppend[1], fStyle))
        {
            pszAppend++;
            cchAppend--;
        }
    }
    else if (!(fStyle != RTPATHSTYLE_UNIX && cchPath == 2 && rtPathIsAsciiLetter(pszPath[0]) && pszPath[1] == ':'))
        fInsertSep = true;

    const size_t cchNew = cchKeep + (fInsertSep ? 1 : 0) + cchAppend;
    if (cchNew >= cbPathDst)
        return RTERR_BUFFER_OVERFLOW;
    if (fInsertSep)
        pszPath[cchKeep++] = chSep;
    memmove(pszPath + cchKeep, pszAppend, cchAppend);
    pszPath[cchNew] = '\0';
    return 0;
}

int RTPathAppendPart(char *pszPath, size_t cbPathDst, const char *pszAppend)
{
    return RTPathAppendPartEx(pszPath, cbPathDst, pszAppend, RTSTR_MAX, RTPATHSTYLE_HOST);
}

int RTPathJoinToBuffer(char *pszPathDst, size_t cbPathDst, const char *pszPathSrc, const char *pszAppend)
{
    if (!RT_VALID_PTR(pszPathDst) || !RT_VALID_PTR(pszPathSrc))
        return RTERR_INVALID_POINTER;
    const size_t cchSrc = rtPathStrLen(pszPathSrc);
    if (cchSrc >= cbPathDst)
        return RTERR_BUFFER_OVERFLOW;
    memmove(pszPathDst, pszPathSrc, cchSrc + 1);
    return RTPathAppendPart(pszPathDst, cbPathDst, pszAppend);
}

char *RTPathJoinA(const char *pszPathSrc, const char *pszAppend)
{
    if (!RT_VALID_PTR(pszPathSrc) || (pszAppend && !RT_VALID_PTR(pszAppend)))
        return NULL;
    const size_t cchSrc = rtPathStrLen(pszPathSrc);
    const size_t cb = cchSrc + (pszAppend ? rtPathStrLen(pszAppend) : 0) + 4;
    char *psz = RTStrAllocText(cb);
    if (!psz)
        return NULL;
    memcpy(psz, pszPathSrc, cchSrc + 1);
    int rc = RTPathAppendPart(psz, cb, pszAppend);
    if (rc == RTERR_BUFFER_OVERFLOW && RT_SUCCESS(RTStrResize(&psz, cb * 2)))
        rc = RTPathAppendPart(psz, cb * 2, pszAppend);
    if (RT_FAILURE(rc))
    {
        RTStrRelease(psz);
        return NULL;
    }
    return psz;
}
