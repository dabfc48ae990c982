/* Opening directory handles: the directory path and the filter the record keeps. */
#include <rt/dir.h>
#include <rt/err.h>
#include <rt/mem.h>
#include <rt/path.h>
#include <rt/string.h>

#include "nt/direnum-r3-nt.h"
#include "nt/internal-nt.h"

namespace {

/* A filter that matches every name is dropped: "*" and the DOS form '<".'. */
bool rtDirFilterMatchesAll(const char *pszFilter, size_t cchFilter)
{
    return (cchFilter == 1 && pszFilter[0] == '*')
        || (cchFilter == 3 && pszFilter[0] == '<' && pszFilter[1] == '"' && pszFilter[2] == '.');
}

/* Upper-cased code points of the filter with runs of '*' reduced to one; pauFilter has room
   for every code point of the (validated) text. Returns the count. */
size_t rtDirPrepareFilter(const char *pszFilter, RTUNICP *pauFilter)
{
    size_t cuc = 0;
    const char *psz = pszFilter;
    for (;;)
    {
        RTUNICP uc;
        if (RT_FAILURE(RTStrDecodeCp(&psz, &uc)) || uc == 0)
            break;
        if (uc == '*' && cuc > 0 && pauFilter[cuc - 1] == '*')
            continue;
        if (uc < 0x10000)
            uc = RtlUpcaseUnicodeChar((WCHAR)uc);
        pauFilter[cuc++] = uc;
    }
    pauFilter[cuc] = 0;
    return cuc;
}

/* The directory to open, as a new text (release with RTStrRelease); null when out of memory. */
char *rtDirMakeOpenPath(const char *pszPath, const char *pszFilter, uint32_t fFlags)
{
    const bool fKeepRelative = (fFlags & RTDIROPEN_KEEP_RELATIVE) != 0;
    if (pszFilter == pszPath)
        return fKeepRelative ? RTStrDupText(".\\") : RTPathAbsExDup(NULL, ".", RTPATHSTYLE_HOST | RTPATHMKABS_ADD_SLASH);

    if (pszFilter)
    {
        size_t cchDir = (size_t)(pszFilter - pszPath);
        char *pszDir = RTStrAllocText(cchDir + 2);
        if (!pszDir)
            return NULL;
        for (size_t i = 0; i < cchDir; i++)
            pszDir[i] = pszPath[i];
        pszDir[cchDir] = '\0';
        if (fKeepRelative)
        {
            if (!RTPathAddTrailingSeparator(pszDir, cchDir + 2))
            {
                RTStrRelease(pszDir);
                return NULL;
            }
            return pszDir;
        }
        char *pszAbs = RTPathAbsExDup(NULL, pszDir, RTPATHSTYLE_HOST | RTPATHMKABS_ADD_SLASH);
        RTStrRelease(pszDir);
        return pszAbs;
    }

    if (!fKeepRelative)
        return RTPathAbsExDup(NULL, pszPath, RTPATHSTYLE_HOST | RTPATHMKABS_ADD_SLASH);
    size_t cchPath = __builtin_strlen(pszPath);
    char *pszCopy = RTStrAllocText(cchPath + 2);
    if (!pszCopy)
        return NULL;
    for (size_t i = 0; i < cchPath; i++)
        pszCopy[i] = pszPath[i];
    if (cchPath == 0 || !RTPathIsSep(pszPath[cchPath - 1]))
        pszCopy[cchPath++] = '\\';
    pszCopy[cchPath] = '\0';
    return pszCopy;
}

/* Flags, filter kind and the path's encoding. */
int rtDirCheckOpenArgs(const char *pszPath, RTDIRFILTER enmFilter, uint32_t fFlags)
{
    if (fFlags & ~RTDIROPEN_VALID_MASK)
        return RTERR_INVALID_FLAGS;
    switch (enmFilter)
    {
        case RTDIRFILTER_NONE:
        case RTDIRFILTER_WILDCARD:
            break;
        case RTDIRFILTER_WILDCARD_DOS:
        case RTDIRFILTER_UNIX:
            return RTERR_NOT_IMPLEMENTED;
        default:
            return RTERR_INVALID_PARAMETER;
    }
    return RTStrCheckEncoding(pszPath, RTSTR_MAX, 0);
}

/* With a wildcard filter, the last component of the path is the filter; a path without one
   has no filter (and *penmFilter becomes RTDIRFILTER_NONE). */
const char *rtDirSplitFilter(const char *pszPath, RTDIRFILTER *penmFilter)
{
    if (*penmFilter != RTDIRFILTER_WILDCARD)
        return NULL;
    const char *pszFilter = RTPathFindFilename(pszPath);
    if (!pszFilter || !*pszFilter)
    {
        *penmFilter = RTDIRFILTER_NONE;
        return NULL;
    }
    return pszFilter;
}

/* One block: the record, cbFilterCps bytes for the filter's code points and cbFilterText
   bytes for the filter text; the record takes over the directory path (a text from the text
   allocators), which is released with it. Null when out of memory (the path released). */
RTDIRINTERNAL *rtDirAllocRecord(char *pszDirPath, size_t cbFilterCps, size_t cbFilterText)
{
    RTDIRINTERNAL *pDir = (RTDIRINTERNAL *)RTMemAllocZ(sizeof(RTDIRINTERNAL) + cbFilterCps + cbFilterText);
    if (!pDir)
    {
        RTStrRelease(pszDirPath);
        return NULL;
    }
    pDir->u32Magic = RTDIR_MAGIC;
    pDir->hDir     = INVALID_HANDLE_VALUE;
    pDir->pszPath  = pszDirPath;
    pDir->cchPath  = __builtin_strlen(pszDirPath);
    return pDir;
}

/* Puts the filter into the room rtDirAllocRecord left for it (cbFilterCps as given there). */
void rtDirStoreFilter(RTDIRINTERNAL *pDir, const char *pszFilter, size_t cchFilter, size_t cbFilterCps)
{
    pDir->puszFilter = (RTUNICP *)(pDir + 1);
    pDir->cucFilter  = rtDirPrepareFilter(pszFilter, pDir->puszFilter);
    char *pszFilterCopy = (char *)(pDir + 1) + cbFilterCps;
    for (size_t i = 0; i <= cchFilter; i++)
        pszFilterCopy[i] = pszFilter[i];
    pDir->pszFilter = pszFilterCopy;
    pDir->cchFilter = cchFilter;
}

/* The native open of a prepared record, unless rc already failed; frees the record when
   it fails. */
int rtDirOpenRecord(RTDIR *phDir, RTDIRINTERNAL *pDir, int rc, int (*pfnNativeOpen)(RTDIRINTERNAL *pDir))
{
    if (RT_SUCCESS(rc))
        rc = pfnNativeOpen(pDir);
    if (RT_FAILURE(rc))
    {
        rtDirFreeRecord(pDir);
        return rc;
    }
    *phDir = pDir;
    return RTINF_SUCCESS;
}

/* Whether the path's last character is a separator. */
inline bool rtDirEndsInSep(const char *pszPath)
{
    const size_t cchPath = __builtin_strlen(pszPath);
    return cchPath > 0 && RTPathIsSep(pszPath[cchPath - 1]);
}

/* The filter as the UTF-16 text the native enumeration takes. */
int rtDirSetNtFilter(RTDIRINTERNAL *pDir)
{
    RTUTF16 *pwszFilter = NULL;
    size_t cwcFilter = 0;
    int rc = RTStrToUtf16Ex(pDir->pszFilter, RTSTR_MAX, &pwszFilter, 0, &cwcFilter);
    if (RT_FAILURE(rc))
        return rc;
    pDir->NtFilterStr.Buffer        = (PWSTR)pwszFilter;
    pDir->NtFilterStr.Length        = (USHORT)(cwcFilter * sizeof(RTUTF16));
    pDir->NtFilterStr.MaximumLength = (USHORT)(cwcFilter * sizeof(RTUTF16) + sizeof(RTUTF16));
    return 0;
}

} // namespace

/* The open without filter or flags on its own, so that the installer, which opens
   directories only this way, carries none of the filter's work. */
int RTDirOpenPath(RTDIR *phDir, const char *pszPath)
{
    if (!RT_VALID_PTR(phDir) || !RT_VALID_PTR(pszPath))
        return RTERR_INVALID_POINTER;
    *phDir = NIL_RTDIR;
    int rc = RTStrCheckEncoding(pszPath, RTSTR_MAX, 0);
    if (RT_FAILURE(rc))
        return rc;

    char *pszDirPath = RTPathAbsExDup(NULL, pszPath, RTPATHSTYLE_HOST | RTPATHMKABS_ADD_SLASH);
    if (!pszDirPath)
        return RTERR_NO_MEMORY;
    RTDIRINTERNAL *pDir = rtDirAllocRecord(pszDirPath, 0, 0);
    if (!pDir)
        return RTERR_NO_MEMORY;
    pDir->enmFilter = RTDIRFILTER_NONE;
    pDir->fDirSlash = rtDirEndsInSep(pszPath);
    return rtDirOpenRecord(phDir, pDir, RTINF_SUCCESS, rtDirNativeOpenFollow);
}

int RTDirOpenWithFilter(RTDIR *phDir, const char *pszPath, RTDIRFILTER enmFilter, uint32_t fFlags)
{
    if (!RT_VALID_PTR(phDir) || !RT_VALID_PTR(pszPath))
        return RTERR_INVALID_POINTER;
    *phDir = NIL_RTDIR;
    int rc = rtDirCheckOpenArgs(pszPath, enmFilter, fFlags);
    if (RT_FAILURE(rc))
        return rc;

    const char *pszFilter = rtDirSplitFilter(pszPath, &enmFilter);
    const bool fDirSlash = pszFilter != NULL || rtDirEndsInSep(pszPath);

    char *pszDirPath = rtDirMakeOpenPath(pszPath, pszFilter, fFlags);
    if (!pszDirPath)
        return RTERR_NO_MEMORY;
    size_t cchFilter = pszFilter ? __builtin_strlen(pszFilter) : 0;
    if (pszFilter && rtDirFilterMatchesAll(pszFilter, cchFilter))
    {
        pszFilter = NULL;
        enmFilter = RTDIRFILTER_NONE;
    }

    const size_t cbCps = pszFilter ? (RTStrCountCodePoints(pszFilter) + 1) * sizeof(RTUNICP) : 0;
    RTDIRINTERNAL *pDir = rtDirAllocRecord(pszDirPath, cbCps, pszFilter ? cchFilter + 1 : 0);
    if (!pDir)
        return RTERR_NO_MEMORY;
    pDir->enmFilter = enmFilter;
    pDir->fFlags    = fFlags;
    pDir->fDirSlash = fDirSlash;
    rc = RTINF_SUCCESS;
    if (pszFilter)
    {
        rtDirStoreFilter(pDir, pszFilter, cchFilter, cbCps);
        rc = rtDirSetNtFilter(pDir);
    }
    return rtDirOpenRecord(phDir, pDir, rc, rtDirNativeOpen);
}
