/* Splitting a path text into its root and components. */
#include "path-internal.h"

#include <rt/err.h>

namespace {

/* Length of the root at the start of pszPath and its property bits (DOS style). */
size_t rtPathParseDosRoot(const char *pszPath, uint32_t *pfProps)
{
    if (rtPathIsDosSep(pszPath[0]) && rtPathIsDosSep(pszPath[1]))
    {
        size_t off = 2;
        while (pszPath[off] && !rtPathIsDosSep(pszPath[off]))
            off++;
        uint32_t fProps = RTPATHPC_ABSOLUTE | RTPATHPC_UNC;
        if (off == 3 && (pszPath[2] == '.' || pszPath[2] == '?'))
            fProps |= RTPATHPC_DEVICE_PREFIX;
        if (pszPath[off])
        {
            off++;
            fProps |= RTPATHPC_ROOT_SEP;
        }
        *pfProps = fProps;
        return off;
    }
    if (rtPathIsDosSep(pszPath[0]))
    {
        *pfProps = RTPATHPC_RELATIVE | RTPATHPC_ROOT_SEP;
        return 1;
    }
    if (rtPathIsAsciiLetter(pszPath[0]) && pszPath[1] == ':')
    {
        if (rtPathIsDosSep(pszPath[2]))
        {
            *pfProps = RTPATHPC_ABSOLUTE | RTPATHPC_ROOT_SEP | RTPATHPC_DRIVE;
            return 3;
        }
        *pfProps = RTPATHPC_RELATIVE | RTPATHPC_DRIVE;
        return 2;
    }
    *pfProps = RTPATHPC_RELATIVE;
    return 0;
}

/* Length of the root at the start of pszPath and its property bits, in either style. */
size_t rtPathParseRoot(const char *pszPath, uint32_t fStyle, uint32_t *pfProps)
{
    if (fStyle != RTPATHSTYLE_UNIX)
        return rtPathParseDosRoot(pszPath, pfProps);
    if (pszPath[0] == '/')
    {
        *pfProps = RTPATHPC_ABSOLUTE | RTPATHPC_ROOT_SEP;
        return 1;
    }
    *pfProps = RTPATHPC_RELATIVE;
    return 0;
}

/* The suffix of the name at offName: from its last '.', which is not its first character,
   and at least ".x". */
bool rtPathFindNameSuffix(const char *pszPath, size_t offName, size_t cchName, size_t *poffSuffix, size_t *pcchSuffix)
{
    for (size_t i = cchName; i-- > 1;)
        if (pszPath[offName + i] == '.')
        {
            if (cchName - i < 2)
                return false;
            *poffSuffix = offName + i;
            *pcchSuffix = cchName - i;
            return true;
        }
    return false;
}

} /* namespace */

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
    const uint32_t fStyle = rtPathResolveStyle(fFlags);
    const size_t   cSlots = rtPathPiecesSlotsFor(cbPieces);

    uint32_t fProps;
    size_t   off = rtPathParseRoot(pszPath, fStyle, &fProps);

    size_t cComps = 0;
    size_t cchPath = off;
    if (off > 0)
    {
        if (off > 0xFFFF)
            return RTERR_FILENAME_TOO_LONG;
        if (cSlots > 0)
        {
            pPieces->aComps[0].off = 0;
            pPieces->aComps[0].cch = (uint16_t)off;
        }
        cComps = 1;
        if (rtPathIsSep(pszPath[off], fStyle))
        {
            fProps |= RTPATHPC_DOUBLED_SEPS;
            while (rtPathIsSep(pszPath[off], fStyle))
                off++;
        }
    }

    /* Components, each followed by a separator run or the end. */
    size_t offLastComp = 0, cchLastComp = 0;
    bool   fEndsInComp = false;
    while (pszPath[off])
    {
        const size_t offComp = off;
        while (pszPath[off] && !rtPathIsSep(pszPath[off], fStyle))
            off++;
        if (off > 0xFFFF)
            return RTERR_FILENAME_TOO_LONG;
        const size_t cchComp = off - offComp;
        if (cComps < cSlots)
        {
            pPieces->aComps[cComps].off = (uint16_t)offComp;
            pPieces->aComps[cComps].cch = (uint16_t)cchComp;
        }
        cComps++;
        if (cchComp == 1 && pszPath[offComp] == '.')
            fProps |= RTPATHPC_HAS_DOT;
        else if (cchComp == 2 && pszPath[offComp] == '.' && pszPath[offComp + 1] == '.')
            fProps = (fProps & ~RTPATHPC_ABSOLUTE) | RTPATHPC_HAS_DOTDOT | RTPATHPC_RELATIVE;
        cchPath += cchComp;
        offLastComp = offComp;
        cchLastComp = cchComp;

        if (!pszPath[off])
        {
            fEndsInComp = true;
            break;
        }
        const size_t offSeps = off;
        while (rtPathIsSep(pszPath[off], fStyle))
            off++;
        if (off - offSeps >= 2)
            fProps |= RTPATHPC_DOUBLED_SEPS;
        cchPath++; /* one separator between components, or the trailing one */
        if (!pszPath[off])
            fProps |= RTPATHPC_ENDS_IN_SEP;
    }
    if (off > 0xFFFF)
        return RTERR_FILENAME_TOO_LONG;

    size_t offSuffix = off, cchSuffix = 0;
    if (fEndsInComp)
    {
        fProps |= RTPATHPC_HAS_NAME;
        if (rtPathFindNameSuffix(pszPath, offLastComp, cchLastComp, &offSuffix, &cchSuffix))
            fProps |= RTPATHPC_HAS_SUFFIX;
    }

    pPieces->cComps = (uint16_t)cComps;
    pPieces->fProps = (uint16_t)fProps;
    pPieces->cchPath = (uint16_t)cchPath;
    pPieces->offSuffix = (uint16_t)offSuffix;
    pPieces->cchSuffix = (uint16_t)cchSuffix;
    return cComps > cSlots ? RTERR_BUFFER_OVERFLOW : 0;
}
