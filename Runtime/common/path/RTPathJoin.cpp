/* Appending one path part to another, and joining into a buffer or a new text. */
#include "path-internal.h"

#include <rt/err.h>
#include <rt/string.h>
#include <string.h>

namespace {

/* The shortest length that trimming trailing separators may leave a DOS-style path: its root
   ('X:\', 'X:', or for UNC paths through the share name and one separator, or through the
   server name and its separators when no share name follows), and at least 1. fDrive: the
   path starts with a drive letter and ':'. */
size_t rtPathAppendKeepLength(const char *pszPath, bool fDrive)
{
    if (fDrive)
        return RTPathIsSep(pszPath[2]) ? 3 : 2;
    if (RTPathIsSep(pszPath[0]) && RTPathIsSep(pszPath[1]))
    {
        size_t off = rtPathSkipSeps(pszPath, rtPathSkipName(pszPath, 2, '\\'), '\\');
        if (!pszPath[off])
            return off;
        off = rtPathSkipName(pszPath, off, '\\');
        return pszPath[off] ? off + 1 : off;
    }
    return 1;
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

    size_t cchKeep = 0;         /* bytes of the path that stay */
    bool   fInsertSep = false;
    char   chSep = '\\';
    if (cchPath)
    {
        if ((fFlags & ~RTPATHSTYLE_MASK) || (fFlags & RTPATHSTYLE_MASK) == RTPATHSTYLE_MASK)
            return RTERR_INVALID_FLAGS;
        /* The style's separator; '/' separates in both styles. */
        if (rtPathResolveStyle(fFlags) == RTPATHSTYLE_UNIX)
            chSep = '/';
        const bool fDrive = rtPathIsAsciiLetter(pszPath[0]) && pszPath[1] == ':';

        /* Work out the new layout first; the path changes only when it all fits. */
        cchKeep = cchPath;
        if (rtPathIsSepOfStyle(pszPath[cchPath - 1], chSep))
        {
            while (cchAppend && rtPathIsSepOfStyle(*pszAppend, chSep))
            {
                pszAppend++;
                cchAppend--;
            }
            const size_t cchMin = chSep == '/' ? 1 : rtPathAppendKeepLength(pszPath, fDrive);
            while (cchKeep > cchMin && rtPathIsSepOfStyle(pszPath[cchKeep - 2], chSep))
                cchKeep--;
        }
        else if (rtPathIsSepOfStyle(*pszAppend, chSep))
        {
            while (cchAppend > 1 && rtPathIsSepOfStyle(pszAppend[1], chSep))
            {
                pszAppend++;
                cchAppend--;
            }
        }
        /* 'C:' and 'x' give 'C:x'. */
        else if (!(chSep == '\\' && cchPath == 2 && fDrive))
            fInsertSep = true;
    }

    /* An empty path takes the part as it is. */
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
