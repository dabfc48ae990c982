/* Opening directory handles: the directory path and the filter the record keeps. */
#include <rt/dir.h>
#include <rt/err.h>
#include <rt/mem.h>
#include <rt/path.h>
#include <rt/string.h>

#include "nt/direnum-r3-nt.h"
#include "nt/internal-nt.h"

namespace {

bool rtDirIsSep(char ch)
{
    return ch == '\\' || ch == '/';
}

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
    if (cchPath == 0 || !rtDirIsSep(pszPath[cchPath - 1]))
        pszCopy[cchPath++] = '\\';
    pszCopy[cchPath] = '\0';
    return pszCopy;
}

} // namespace

int RTDirOpenPath(RTDIR *phDir, const char *pszPath)
{
    return RTDirOpenWithFilter(phDir, pszPath, RTDIRFILTER_NONE, 0);
}

int RTDirOpenWithFilter(RTDIR *phDir, const char *pszPath, RTDIRFILTER enmFilter, uint32_t fFlags)
{
    if (!RT_VALID_PTR(phDir) || !RT_VALID_PTR(pszPath))
        return RTERR_INVALID_POINTER;
    *phDir = NIL_RTDIR;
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
    int rc = RTStrCheckEncoding(pszPath, RTSTR_MAX, 0);
    if (RT_FAILURE(rc))
        return rc;

    /* Split off the filter: the last component. */
    const char *pszFilter = NULL;
    size_t cchFilter = 0;
    if (enmFilter == RTDIRFILTER_WILDCARD)
    {
        pszFilter = RTPathFindFilename(pszPath);
        if (!pszFilter || !*pszFilter)
        {
            pszFilter = NULL;
            enmFilter = RTDIRFILTER_NONE;
        }
        else
            cchFilter = __builtin_strlen(pszFilter);
    }
    const size_t cchCallerPath = __builtin_strlen(pszPath);
    const bool fDirSlash = pszFilter != NULL || (cchCallerPath > 0 && rtDirIsSep(pszPath[cchCallerPath - 1]));

    char *pszDirPath = rtDirMakeOpenPath(pszPath, pszFilter, fFlags);
    if (!pszDirPath)
        return RTERR_NO_MEMORY;
    const size_t cchDirPath = __builtin_strlen(pszDirPath);

    if (pszFilter && rtDirFilterMatchesAll(pszFilter, cchFilter))
    {
        pszFilter = NULL;
        cchFilter = 0;
        enmFilter = RTDIRFILTER_NONE;
    }
    const size_t cucMax = pszFilter ? RTStrCountCodePoints(pszFilter) : 0;

    /* One block: record, filter code points, path, filter text. */
    const size_t cbCps = pszFilter ? (cucMax + 1) * sizeof(RTUNICP) : 0;
    const size_t cbAll = sizeof(RTDIRINTERNAL) + cbCps + cchDirPath + 1 + (pszFilter ? cchFilter + 1 : 0);
    RTDIRINTERNAL *pDir = (RTDIRINTERNAL *)RTMemAllocZ(cbAll);
    if (!pDir)
    {
        RTStrRelease(pszDirPath);
        return RTERR_NO_MEMORY;
    }
    uint8_t *pbNext = (uint8_t *)(pDir + 1);
    pDir->u32Magic  = RTDIR_MAGIC;
    pDir->enmFilter = enmFilter;
    pDir->fFlags    = fFlags;
    pDir->fDirSlash = fDirSlash;
    pDir->hDir      = INVALID_HANDLE_VALUE;
    if (pszFilter)
    {
        pDir->puszFilter = (RTUNICP *)pbNext;
        pDir->cucFilter  = rtDirPrepareFilter(pszFilter, pDir->puszFilter);
        pbNext += cbCps;
    }
    pDir->pszPath = (char *)pbNext;
    for (size_t i = 0; i <= cchDirPath; i++)
        pDir->pszPath[i] = pszDirPath[i];
    pDir->cchPath = cchDirPath;
    pbNext += cchDirPath + 1;
    RTStrRelease(pszDirPath);
    if (pszFilter)
    {
        char *pszFilterCopy = (char *)pbNext;
        for (size_t i = 0; i <= cchFilter; i++)
            pszFilterCopy[i] = pszFilter[i];
        pDir->pszFilter = pszFilterCopy;
        pDir->cchFilter = cchFilter;

        RTUTF16 *pwszFilter = NULL;
        size_t cwcFilter = 0;
        rc = RTStrToUtf16Ex(pszFilter, RTSTR_MAX, &pwszFilter, 0, &cwcFilter);
        if (RT_FAILURE(rc))
        {
            rtDirFreeRecord(pDir);
            return rc;
        }
        pDir->NtFilterStr.Buffer        = (PWSTR)pwszFilter;
        pDir->NtFilterStr.Length        = (USHORT)(cwcFilter * sizeof(RTUTF16));
        pDir->NtFilterStr.MaximumLength = (USHORT)(cwcFilter * sizeof(RTUTF16) + sizeof(RTUTF16));
    }

    rc = rtDirNativeOpen(pDir);
    if (RT_FAILURE(rc))
    {
        rtDirFreeRecord(pDir);
        return rc;
    }
    *phDir = pDir;
    return RTINF_SUCCESS;
}
