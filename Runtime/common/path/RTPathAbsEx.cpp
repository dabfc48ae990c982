/* Absolute paths: against a base path or the current directory, resolving "." and "..". */
#include "path-internal.h"

#include <rt/err.h>
#include <rt/mem.h>
#include <rt/string.h>
#include <string.h>

namespace {

/* Size of the temporary buffer for a current directory or drive that the caller's buffer
   cannot hold. */
constexpr size_t kcbTmpDir = 65536;

/* Parsed record on the stack for 253 slots, or on the heap when the path has more. */
struct RTPATHPARSED
{
    RTPATHPIECES *pPieces;   /* points at Fixed or at a heap record */
    union
    {
        RTPATHPIECES Hdr;
        uint8_t      ab[RTPATHPIECES_SIZE(253)];
    } Fixed;
};

/* Parses with the stack record, retrying with a heap record sized for the true count
   (RTERR_NO_TMP_MEMORY when that fails). Release with rtPathParsedFree. */
int rtPathParseAlloc(RTPATHPARSED *pParsed, const char *pszPath, uint32_t fStyle)
{
    pParsed->pPieces = &pParsed->Fixed.Hdr;
    int rc = RTPathParseComponents(pszPath, pParsed->pPieces, sizeof(pParsed->Fixed), fStyle);
    if (rc != RTERR_BUFFER_OVERFLOW)
        return rc;

    const size_t cb = RTPATHPIECES_SIZE((size_t)pParsed->Fixed.Hdr.cComps + 2);
    RTPATHPIECES *pHeap = (RTPATHPIECES *)RTMemAlloc(cb);
    if (!pHeap)
        return RTERR_NO_TMP_MEMORY;
    pParsed->pPieces = pHeap;
    return RTPathParseComponents(pszPath, pHeap, cb, fStyle);
}

void rtPathParsedFree(RTPATHPARSED *pParsed)
{
    if (pParsed->pPieces && pParsed->pPieces != &pParsed->Fixed.Hdr)
        RTMemFree(pParsed->pPieces);
    pParsed->pPieces = NULL;
}

/* Slots a UNC root protects from "..": the share name cannot be climbed over. */
size_t rtPathProtectedSlots(const RTPATHPIECES *pPieces)
{
    if ((pPieces->fProps & (RTPATHPC_UNC | RTPATHPC_DEVICE_PREFIX)) == RTPATHPC_UNC && pPieces->cComps >= 2)
        return 2;
    return 1;
}

/* Last non-empty slot at or after iFirst and before iEnd, or null. */
RT_SIZE_HINT_NOINLINE(rtPathLastNonEmpty)
RTPATHPIECE *rtPathLastNonEmpty(RTPATHPIECES *pPieces, size_t iFirst, size_t iEnd)
{
    for (size_t i = iEnd; i-- > iFirst;)
        if (pPieces->aComps[i].cch)
            return &pPieces->aComps[i];
    return NULL;
}

/* Walks the slots from iFirst on: "." vanishes; ".." vanishes with the nearest non-empty slot
   before it (from iFirst on) or, when there is none, with the last slot after the protected
   prefix of pClimbInto (the base a relative path is joined to; null when it is kept whole). */
void rtPathResolveDots(const char *pszPath, RTPATHPIECES *pPieces, size_t iFirst, RTPATHPIECES *pClimbInto)
{
    for (size_t i = iFirst; i < pPieces->cComps; i++)
    {
        RTPATHPIECE &Piece = pPieces->aComps[i];
        const size_t cch = Piece.cch;
        /* "." or ".." */
        if ((cch == 1 || cch == 2) && pszPath[Piece.off] == '.' && pszPath[Piece.off + cch - 1] == '.')
        {
            Piece.cch = 0;
            if (cch == 2)
            {
                RTPATHPIECE *pPrev = rtPathLastNonEmpty(pPieces, iFirst, i);
                if (!pPrev && pClimbInto)
                    pPrev = rtPathLastNonEmpty(pClimbInto, rtPathProtectedSlots(pClimbInto), pClimbInto->cComps);
                if (pPrev)
                    pPrev->cch = 0;
            }
        }
    }
}

/* Writes the drive or share that a rooted-relative path ('\x') goes under into the output.
   cchRest is the length the path itself rebuilds to (trailing separator included), so that
   a prefix that does not fit still reports the whole size needed. *pcchPrefix receives the
   prefix length. On RTERR_BUFFER_OVERFLOW *pcbAbsPath holds the size needed. */
int rtPathAbsRootPrefix(const char *pszBase, size_t cchRest, char *pszAbsPath, size_t *pcbAbsPath, size_t *pcchPrefix)
{
    const size_t cbAbsPath = *pcbAbsPath;
    if (pszBase)
    {
        union
        {
            RTPATHPIECES Hdr;
            uint8_t      ab[RTPATHPIECES_SIZE(2)];
        } Base;
        int rc = RTPathParseComponents(pszBase, &Base.Hdr, sizeof(Base), RTPATHSTYLE_DOS);
        if (RT_FAILURE(rc) && rc != RTERR_BUFFER_OVERFLOW)
            return rc;
        /* Any other base says nothing about the drive: the current one is taken below. */
        const uint32_t fProps = Base.Hdr.fProps;
        if (fProps & (RTPATHPC_DRIVE | RTPATHPC_UNC))
        {
            /* 'X:'; '\\server\share' (the root and the next slot rebuild without a separator
               between them); or the server root alone without its separator. */
            uint16_t cSlots = 1;
            if (fProps & RTPATHPC_DRIVE)
                Base.Hdr.aComps[0].cch = 2;
            else if (Base.Hdr.cComps >= 2 && !(fProps & RTPATHPC_DEVICE_PREFIX))
                cSlots = 2;
            else if (fProps & RTPATHPC_ROOT_SEP)
                Base.Hdr.aComps[0].cch--;
            Base.Hdr.cComps = cSlots;
            Base.Hdr.fProps = (uint16_t)(fProps & ~RTPATHPC_ENDS_IN_SEP);
            rc = RTPathBuildFromParsed(pszBase, &Base.Hdr, RTPATHSTYLE_DOS, pszAbsPath, cbAbsPath);
            if (rc == RTERR_BUFFER_OVERFLOW)
                *pcbAbsPath = Base.Hdr.cchPath + cchRest + 1;
            else
            {
                rtPathUpperDriveLetter(pszAbsPath);
                *pcchPrefix = Base.Hdr.cchPath;
            }
            return rc;
        }
    }

    int rc = RTPathGetCurrentDrive(pszAbsPath, cbAbsPath);
    if (rc == RTERR_BUFFER_OVERFLOW)
    {
        char *pszTmp = RTStrAllocText(kcbTmpDir);
        if (!pszTmp)
            return RTERR_NO_TMP_MEMORY;
        rc = RTPathGetCurrentDrive(pszTmp, kcbTmpDir);
        if (RT_SUCCESS(rc))
            *pcbAbsPath = rtPathStrLen(pszTmp) + cchRest + 1;
        else
        {
            const size_t cbTwice = cbAbsPath * 2;
            const size_t cbLarge = cchRest + 0x30001;
            *pcbAbsPath = cbTwice > cbLarge ? cbTwice : cbLarge;
        }
        RTStrRelease(pszTmp);
        return RTERR_BUFFER_OVERFLOW;
    }
    if (RT_FAILURE(rc))
        return rc;
    *pcchPrefix = rtPathStrLen(pszAbsPath);
    return 0;
}

/* Paths with a root that ends in a separator, or an absolute one ('C:\x', '\\server\x',
   '\x', and such paths with ".."): resolved in place; a bare root separator gets the drive
   or share of the base or of the current directory in front. */
RT_SIZE_HINT_NOINLINE(rtPathAbsRooted)
int rtPathAbsRooted(const char *pszBase, const char *pszPath, RTPATHPIECES *pPieces,
                    uint32_t fFlags, char *pszAbsPath, size_t *pcbAbsPath)
{
    const uint32_t fStyle = fFlags & RTPATHSTYLE_MASK;
    const uint32_t fProps = pPieces->fProps;
    const bool     fAbsolute = (fProps & RTPATHPC_ABSOLUTE) != 0;
    /* An absolute path has no "..": only its "." components go. */
    rtPathResolveDots(pszPath, pPieces, fAbsolute ? 1 : rtPathProtectedSlots(pPieces), NULL);
    if ((fFlags & RTPATHMKABS_ADD_SLASH) && rtPathLastNonEmpty(pPieces, 1, pPieces->cComps))
        pPieces->fProps |= RTPATHPC_ENDS_IN_SEP;

    size_t cchPrefix = 0;
    if (fStyle == RTPATHSTYLE_DOS && !(fProps & (RTPATHPC_DRIVE | RTPATHPC_UNC)))
    {
        int rc = rtPathAbsRootPrefix(pszBase, rtPathPiecesRebuiltLength(pPieces), pszAbsPath, pcbAbsPath,
                                     &cchPrefix);
        if (RT_FAILURE(rc))
            return rc;
    }

    int rc = RTPathBuildFromParsed(pszPath, pPieces, fStyle, pszAbsPath + cchPrefix, *pcbAbsPath - cchPrefix);
    *pcbAbsPath = cchPrefix + pPieces->cchPath + (rc == RTERR_BUFFER_OVERFLOW ? 1 : 0);
    /* A drive letter written in a path with ".." keeps its case. */
    if (RT_SUCCESS(rc) && fAbsolute && (fProps & RTPATHPC_DRIVE))
        rtPathUpperDriveLetter(pszAbsPath);
    return rc;
}

/* The text a relative path is joined to, and its components. */
struct RTPATHJOINBASE
{
    const char  *psz;
    char        *pszCwdTmp;     /* a current directory too long for the output buffer */
    bool         fIsCwd;        /* the current directory, not the caller's base */
    RTPATHPARSED Parsed;        /* last: it ends in the pieces' open array */
};

void rtPathJoinBaseFree(RTPATHJOINBASE *pBase)
{
    rtPathParsedFree(&pBase->Parsed);
    RTStrRelease(pBase->pszCwdTmp);
    pBase->pszCwdTmp = NULL;
}

/* The current directory (of the path's drive for 'C:x'), in the output buffer or, when that is
   too small, in a temporary one. */
int rtPathJoinQueryCwd(const char *pszPath, bool fOnDrive, char *pszAbsPath, size_t *pcbAbsPath,
                       RTPATHJOINBASE *pBase)
{
    const size_t cbAbsPath = *pcbAbsPath;
    char  *pszCwd = pszAbsPath;
    size_t cbCwd = cbAbsPath;
    int rc;
    for (;;)
    {
        rc = fOnDrive ? RTPathQueryCurrentDirOnDrive(pszPath[0], pszCwd, cbCwd) : RTPathQueryCurrentDir(pszCwd, cbCwd);
        if (rc != RTERR_BUFFER_OVERFLOW)
            break;
        if (pBase->pszCwdTmp)
            return RTERR_FILENAME_TOO_LONG;
        cbCwd = cbAbsPath * 4 > kcbTmpDir ? cbAbsPath * 4 : kcbTmpDir;
        pszCwd = pBase->pszCwdTmp = RTStrAllocText(cbCwd);
        if (!pszCwd)
        {
            *pcbAbsPath = rtPathStrLen(pszPath) + cbCwd + 2;
            return RTERR_BUFFER_OVERFLOW;
        }
    }
    pBase->psz = pszCwd;
    return rc;
}

/* Chooses and parses the base: the caller's, made absolute first unless it already is a clean
   absolute path; or the current directory when there is none or it is on another drive than
   'C:x'. On failure the caller still frees the record. */
RT_SIZE_HINT_NOINLINE(rtPathJoinChooseBase)
int rtPathJoinChooseBase(const char *pszBase, const char *pszPath, const RTPATHPIECES *pPieces,
                         uint32_t fFlags, char *pszAbsPath, size_t *pcbAbsPath,
                         RTPATHJOINBASE *pBase)
{
    const uint32_t fStyle = fFlags & RTPATHSTYLE_MASK;
    /* Only DOS style has drives; a path with one here has no separator after it. */
    const bool     fPathDrive = (pPieces->fProps & RTPATHPC_DRIVE) != 0;
    pBase->psz = NULL;
    pBase->Parsed.pPieces = NULL;
    pBase->pszCwdTmp = NULL;
    pBase->fIsCwd = !pszBase
                 || (fPathDrive
                     && !(rtPathUpperAscii(pszBase[0]) == rtPathUpperAscii(pszPath[0]) && pszBase[1] == ':'));

    int rc;
    if (pBase->fIsCwd)
    {
        rc = rtPathJoinQueryCwd(pszPath, fPathDrive, pszAbsPath, pcbAbsPath, pBase);
        if (RT_FAILURE(rc))
            return rc;
    }
    else
    {
        rc = rtPathParseAlloc(&pBase->Parsed, pszBase, fStyle);
        if (RT_FAILURE(rc))
            return rc;
        const uint32_t fProps = pBase->Parsed.pPieces->fProps;
        if ((fProps & RTPATHPC_ABSOLUTE) && !(fProps & (RTPATHPC_DOUBLED_SEPS | RTPATHPC_HAS_DOT | RTPATHPC_HAS_DOTDOT)))
        {
            pBase->psz = pszBase;
            return 0;
        }
        rtPathParsedFree(&pBase->Parsed);
        size_t cbBase = *pcbAbsPath;
        rc = RTPathAbsEx(NULL, pszBase, fFlags, pszAbsPath, &cbBase);
        if (RT_FAILURE(rc))
        {
            if (rc == RTERR_BUFFER_OVERFLOW)
                *pcbAbsPath = cbBase + pPieces->cchPath + 2;
            return rc;
        }
        pBase->psz = pszAbsPath;
    }
    return rtPathParseAlloc(&pBase->Parsed, pBase->psz, fStyle);
}

/* Writes the walked base and then what is left of the relative path. */
RT_SIZE_HINT_NOINLINE(rtPathJoinWrite)
int rtPathJoinWrite(const char *pszB, RTPATHPIECES *pB, const char *pszPath,
                    RTPATHPIECES *pPieces, uint32_t fFlags, char *pszAbsPath,
                    size_t *pcbAbsPath)
{
    const uint32_t fStyle = fFlags & RTPATHSTYLE_MASK;
    const size_t   cbAbsPath = *pcbAbsPath;
    const bool     fRContributes = rtPathLastNonEmpty(pPieces, 0, pPieces->cComps) != NULL;

    /* A bare root without separator ('C:', '\\server') cannot take a relative part. */
    const bool fBHasRoot = (pB->fProps & RTPATHPC_HAS_ROOT_MASK) != 0;
    if (fBHasRoot && pB->cComps == 1 && !(pB->fProps & RTPATHPC_ROOT_SEP))
        return RTERR_BASE_NOT_JOINABLE;

    /* The base's separator at its end (which only a component of it can carry) is the one
       between it and the path, or the path's own or the requested trailing one. */
    pB->fProps &= ~RTPATHPC_ENDS_IN_SEP;
    if (fRContributes || (pPieces->fProps & RTPATHPC_ENDS_IN_SEP) || (fFlags & RTPATHMKABS_ADD_SLASH))
        pB->fProps |= RTPATHPC_ENDS_IN_SEP;
    if (fRContributes && (fFlags & RTPATHMKABS_ADD_SLASH))
        pPieces->fProps |= RTPATHPC_ENDS_IN_SEP;

    int rc = RTPathBuildFromParsed(pszB, pB, fStyle, pszAbsPath, cbAbsPath);
    size_t const cchB = pB->cchPath;
    if (RT_SUCCESS(rc))
    {
        if (pB->fProps & RTPATHPC_DRIVE)
            rtPathUpperDriveLetter(pszAbsPath);
        if (fRContributes)
            rc = RTPathBuildFromParsed(pszPath, pPieces, fStyle, pszAbsPath + cchB, cbAbsPath - cchB);
    }
    size_t const cch = cchB + (fRContributes ? rtPathPiecesRebuiltLength(pPieces) : 0);
    *pcbAbsPath = cch + (rc == RTERR_BUFFER_OVERFLOW ? 1 : 0);
    return rc;
}

/* Relative paths ('x', '..\x', 'C:x'): joined to the base or the current directory. "." and
   ".." of the path are resolved first; ".." climbs into the base once the path has nothing
   left to remove. */
int rtPathAbsJoin(const char *pszBase, const char *pszPath, RTPATHPIECES *pPieces, uint32_t fFlags,
                  char *pszAbsPath, size_t *pcbAbsPath)
{
    RTPATHJOINBASE Base;
    int rc = rtPathJoinChooseBase(pszBase, pszPath, pPieces, fFlags, pszAbsPath, pcbAbsPath, &Base);
    if (RT_SUCCESS(rc))
    {
        RTPATHPIECES *pB = Base.Parsed.pPieces;
        bool const fKeepB = (fFlags & (Base.fIsCwd ? RTPATHMKABS_KEEP_CWD : RTPATHMKABS_KEEP_BASE)) != 0;
        /* The drive of 'C:x' is the base's. */
        if (pPieces->fProps & RTPATHPC_DRIVE)
            pPieces->aComps[0].cch = 0;
        rtPathResolveDots(pszPath, pPieces, 0, fKeepB ? NULL : pB);
        rc = rtPathJoinWrite(Base.psz, pB, pszPath, pPieces, fFlags, pszAbsPath, pcbAbsPath);
    }
    rtPathJoinBaseFree(&Base);
    return rc;
}

} /* namespace */

int RTPathAbsEx(const char *pszBase, const char *pszPath, uint32_t fFlags, char *pszAbsPath, size_t *pcbAbsPath)
{
    if (!RT_VALID_PTR(pszPath) || (pszBase && !RT_VALID_PTR(pszBase)) || !RT_VALID_PTR(pszAbsPath)
        || !RT_VALID_PTR(pcbAbsPath))
        return RTERR_INVALID_POINTER;
    if (!*pszPath)
        return RTERR_EMPTY_PATH;
    if ((fFlags & ~RTPATHMKABS_VALID_MASK) || (fFlags & RTPATHSTYLE_MASK) == RTPATHSTYLE_MASK)
        return RTERR_INVALID_FLAGS;
    if ((fFlags & RTPATHSTYLE_MASK) == RTPATHSTYLE_HOST)
        fFlags |= RTPATHSTYLE_DOS;

    RTPATHPARSED Path;
    int rc = rtPathParseAlloc(&Path, pszPath, fFlags & RTPATHSTYLE_MASK);
    if (RT_SUCCESS(rc))
    {
        if (Path.pPieces->fProps & (RTPATHPC_ABSOLUTE | RTPATHPC_ROOT_SEP))
            rc = rtPathAbsRooted(pszBase, pszPath, Path.pPieces, fFlags, pszAbsPath, pcbAbsPath);
        else
            rc = rtPathAbsJoin(pszBase, pszPath, Path.pPieces, fFlags, pszAbsPath, pcbAbsPath);
    }
    rtPathParsedFree(&Path);
    return rc;
}

int RTPathMakeAbsolute(const char *pszPath, char *pszAbsPath, size_t cbAbsPath)
{
    size_t cb = cbAbsPath;
    return RTPathAbsEx(NULL, pszPath, RTPATHSTYLE_HOST, pszAbsPath, &cb);
}
