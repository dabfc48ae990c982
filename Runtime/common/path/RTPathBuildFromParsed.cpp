/* Rebuilding a path text from a parsed record, with one separator style. */
#include "path-internal.h"

#include <rt/err.h>
#include <string.h>

size_t rtPathPiecesRebuiltLength(const RTPATHPIECES *pPieces)
{
    const size_t iFirstComp = pPieces->fProps & RTPATHPC_HAS_ROOT_MASK ? 1 : 0;
    size_t cch = 0, cSeps = 0;
    for (size_t iComp = 0; iComp < pPieces->cComps; iComp++)
        if (pPieces->aComps[iComp].cch)
        {
            cch += pPieces->aComps[iComp].cch;
            if (iComp >= iFirstComp)
                cSeps++;
        }
    /* One separator after each component but the last, which has one when the path ends in
       a separator. */
    if (cSeps && !(pPieces->fProps & RTPATHPC_ENDS_IN_SEP))
        cSeps--;
    return cch + cSeps;
}

int RTPathBuildFromParsed(const char *pszSrcPath, RTPATHPIECES *pPieces, uint32_t fFlags, char *pszDstPath, size_t cbDstPath)
{
    if (!RT_VALID_PTR(pszSrcPath) || !RT_VALID_PTR(pPieces))
        return RTERR_INVALID_POINTER;
    if (pPieces->cComps == 0)
        return RTERR_INVALID_PARAMETER;
    if ((fFlags & ~RTPATHSTYLE_MASK) || (fFlags & RTPATHSTYLE_MASK) == RTPATHSTYLE_MASK)
        return RTERR_INVALID_FLAGS;
    if (!RT_VALID_PTR(pszDstPath))
        return RTERR_INVALID_POINTER;
    const uint32_t fStyle = rtPathResolveStyle(fFlags);

    const size_t cchTotal = rtPathPiecesRebuiltLength(pPieces);
    pPieces->cchPath = (uint16_t)cchTotal;
    if (cchTotal >= cbDstPath)
    {
        if (cbDstPath)
            pszDstPath[0] = '\0';
        return RTERR_BUFFER_OVERFLOW;
    }

    /* Every piece lands at or before its place in the source, so copying front to back
       with memmove works even when the destination is the source itself. The root's
       separators become the style's own; no separator follows the root. */
    const char   chSep = fStyle == RTPATHSTYLE_UNIX ? '/' : '\\';
    const size_t iFirstComp = pPieces->fProps & RTPATHPC_HAS_ROOT_MASK ? 1 : 0;
    size_t offDst = 0;
    bool   fAnyComp = false;
    for (size_t iComp = 0; iComp < pPieces->cComps; iComp++)
    {
        const RTPATHPIECE &Piece = pPieces->aComps[iComp];
        if (!Piece.cch)
            continue;
        if (fAnyComp)
            pszDstPath[offDst++] = chSep;
        char *pchDst = (char *)memmove(pszDstPath + offDst, pszSrcPath + Piece.off, Piece.cch);
        offDst += Piece.cch;
        if (iComp >= iFirstComp)
            fAnyComp = true;
        else
            for (size_t i = 0; i < Piece.cch; i++)
                if (RTPathIsSep(pchDst[i]))
                    pchDst[i] = chSep;
    }
    if ((pPieces->fProps & RTPATHPC_ENDS_IN_SEP) && fAnyComp)
        pszDstPath[offDst++] = chSep;
    pszDstPath[offDst] = '\0';
    return 0;
}
