/* Splitting a path text into its root and components. */
#include "path-internal.h"

#include <rt/err.h>

/* Both scans stop at the terminator. */
size_t rtPathSkipName(const char *psz, size_t off, char chSep2)
{
    while (psz[off] && !rtPathIsSepOfStyle(psz[off], chSep2))
        off++;
    return off;
}

size_t rtPathSkipSeps(const char *psz, size_t off, char chSep2)
{
    while (rtPathIsSepOfStyle(psz[off], chSep2))
        off++;
    return off;
}

int RTPathParseComponents(const char *pszPath, RTPATHPIECES *pPieces, size_t cbPieces, uint32_t fFlags)
{
    if (!RT_VALID_PTR(pszPath) || !RT_VALID_PTR(pPieces))
        return RTERR_INVALID_POINTER;
    if (cbPieces < RTPATHPIECES_HEADER_SIZE)
        return RTERR_INVALID_PARAMETER;
    if ((fFlags & ~RTPATHSTYLE_MASK) || (fFlags & RTPATHSTYLE_MASK) == RTPATHSTYLE_MASK)
        return RTERR_INVALID_FLAGS;
    if (!*pszPath)
        return RTERR_EMPTY_PATH;
    const size_t cSlots = rtPathPiecesSlotsFor(cbPieces);
    /* '/' separates in both styles; the other separator is '\' in DOS style only. */
    const char chSep2 = rtPathResolveStyle(fFlags) == RTPATHSTYLE_UNIX ? '/' : '\\';

    /* The root: in DOS style a UNC root ('\\server', with '\\.' and '\\?' as device
       prefixes) or a drive ('X:'), then in either style one separator. A separator after a
       drive or in Unix style makes the path absolute; '\x' alone stays relative. */
    const bool fDos = chSep2 == '\\';
    uint32_t   fProps = RTPATHPC_RELATIVE;
    size_t     off = 0;
    if (fDos && RTPathIsSep(pszPath[0]) && RTPathIsSep(pszPath[1]))
    {
        off = rtPathSkipName(pszPath, 2, '\\');
        fProps = RTPATHPC_ABSOLUTE | RTPATHPC_UNC;
        if (off == 3 && (pszPath[2] == '.' || pszPath[2] == '?'))
            fProps |= RTPATHPC_DEVICE_PREFIX;
    }
    else if (fDos && rtPathIsAsciiLetter(pszPath[0]) && pszPath[1] == ':')
    {
        off = 2;
        fProps |= RTPATHPC_DRIVE;
    }
    if (rtPathIsSepOfStyle(pszPath[off], chSep2))
    {
        off++;
        fProps |= RTPATHPC_ROOT_SEP;
        if (!fDos || (fProps & RTPATHPC_DRIVE))
            fProps ^= RTPATHPC_RELATIVE | RTPATHPC_ABSOLUTE;
    }

    size_t cComps = 0;
    size_t cchPath = off;
    if (off > 0)
    {
        if (cSlots > 0)
        {
            pPieces->aComps[0].off = 0;
            pPieces->aComps[0].cch = (uint16_t)off;
        }
        cComps = 1;
        const size_t offRootEnd = off;
        off = rtPathSkipSeps(pszPath, off, chSep2);
        if (off > offRootEnd)
            fProps |= RTPATHPC_DOUBLED_SEPS;
    }

    /* Components, each followed by a separator run or the end. Offsets beyond 65535 are
       refused once the whole text is scanned, before the header is written. */
    size_t offComp = 0, cchComp = 0;   /* the last component */
    while (pszPath[off])
    {
        offComp = off;
        off = rtPathSkipName(pszPath, off, chSep2);
        cchComp = off - offComp;
        if (cComps < cSlots)
        {
            pPieces->aComps[cComps].off = (uint16_t)offComp;
            pPieces->aComps[cComps].cch = (uint16_t)cchComp;
        }
        cComps++;
        cchPath += cchComp;
        if (pszPath[offComp] == '.' && cchComp == 1)
            fProps |= RTPATHPC_HAS_DOT;
        else if (pszPath[offComp] == '.' && cchComp == 2 && pszPath[offComp + 1] == '.')
            fProps = (fProps & ~RTPATHPC_ABSOLUTE) | RTPATHPC_HAS_DOTDOT | RTPATHPC_RELATIVE;

        const size_t offSeps = off;
        off = rtPathSkipSeps(pszPath, off, chSep2);
        if (off - offSeps >= 2)
            fProps |= RTPATHPC_DOUBLED_SEPS;
        if (off > offSeps)
            cchPath++; /* one separator between components, or the trailing one */
    }
    if (off > 0xFFFF)
        return RTERR_FILENAME_TOO_LONG;

    /* The suffix is the last component's text from its last '.', which is not its first
       character, and at least ".x". */
    size_t offSuffix = off, cchSuffix = 0;
    if (cchComp && pszPath[offComp + cchComp])
        fProps |= RTPATHPC_ENDS_IN_SEP;
    else if (cchComp)
    {
        fProps |= RTPATHPC_HAS_NAME;
        for (size_t i = cchComp; i-- > 1;)
            if (pszPath[offComp + i] == '.')
            {
                if (cchComp - i >= 2)
                {
                    fProps |= RTPATHPC_HAS_SUFFIX;
                    offSuffix = offComp + i;
                    cchSuffix = cchComp - i;
                }
                break;
            }
    }

    pPieces->cComps = (uint16_t)cComps;
    pPieces->fProps = (uint16_t)fProps;
    pPieces->cchPath = (uint16_t)cchPath;
    pPieces->offSuffix = (uint16_t)offSuffix;
    pPieces->cchSuffix = (uint16_t)cchSuffix;
    return cComps > cSlots ? RTERR_BUFFER_OVERFLOW : 0;
}
