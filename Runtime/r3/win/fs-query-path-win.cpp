/* Describing the object at a path (RTPathQueryObjInfo) over the NT interface: the
   single-call attribute query first, then an open handle, then the parent directory's
   entry; names in the NT object namespace go to the object-directory lookup. */
#include <windows.h>
#include <winternl.h>

#include <rt/dir.h>
#include <rt/err.h>
#include <rt/mem.h>
#include <rt/nt-path.h>

#include "fs-win.h"
#include "../nt/internal-nt.h"

namespace {

/* Whether the platform takes FILE_OPEN_REPARSE_POINT here; only ever moves to unsupported. */
enum QueryReparseSupport : int32_t { kQueryReparseUndecided = 0, kQueryReparseUnsupported = -1 };
volatile int32_t g_enmQueryReparseSupport = kQueryReparseUndecided;

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/* Outcome of one step: done with a status, or which lookup decides next. */
enum class Next { Done, HandlePath, ParentLookup, ObjDirLookup };

/* The converted name lives apart from the context: its address goes to the conversion, and
   a context whose address never leaves the query keeps its fields in registers and its
   constants (the installer asks for one kind of additional attributes) folded in. */
struct QueryName
{
    UNICODE_STRING NtName;
    HANDLE         hRootDir;
};

struct QueryCtx
{
    const char      *pszPath;   /* caller's UTF-8 path: the name for execute permission */
    const QueryName *pName;
    RTFSOBJDESC     *pObjInfo;
    RTFSOBJEXTRA     enmExtra;
    uint32_t         fFlags;
    int             *prc;       /* the query's status, set by the step that decides */
};

/* A failed open or query: a name the file system does not take goes to the object-directory
   lookup; a refused one to enmOnDenied, where that step still follows (Next::Done: none);
   any other status ends the query with its conversion. */
Next rtFsNextAfterFailure(NTSTATUS rcNt, Next enmOnDenied, int *prc)
{
    if (rcNt == rtnt::kStatusObjectTypeMismatch || rcNt == rtnt::kStatusObjectNameInvalid)
        return Next::ObjDirLookup;
    if (enmOnDenied != Next::Done && (rcNt == rtnt::kStatusAccessDenied || rcNt == rtnt::kStatusSharingViolation))
        return enmOnDenied;
    *prc = RTErrConvertFromNtStatus(rcNt);
    return Next::Done;
}

/* Step 2: NtQueryFullAttributesFile. */
Next rtFsQueryFast(QueryCtx *pCtx)
{
    if (pCtx->enmExtra == RTFSOBJEXTRA_UNIX)
        return Next::HandlePath; /* no file index from this query */
    PFNNTQUERYFULLATTRIBUTESFILE pfn = (PFNNTQUERYFULLATTRIBUTESFILE)rtFsGetNtQueryFullAttributesFile();
    if (!pfn)
        return Next::HandlePath;

    OBJECT_ATTRIBUTES ObjAttr;
    rtNtInitObjAttr(&ObjAttr, (UNICODE_STRING *)&pCtx->pName->NtName, OBJ_CASE_INSENSITIVE, pCtx->pName->hRootDir);
    FILE_NETWORK_OPEN_INFORMATION Info; /* read only when the query succeeds */
    NTSTATUS rcNt = pfn(&ObjAttr, &Info);
    if (NT_SUCCESS(rcNt))
    {
        if (Info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return Next::HandlePath;
        rtFsObjFromNt(pCtx->pObjInfo, &Info.EndOfFile, &Info.AllocationSize, &Info.CreationTime, Info.FileAttributes,
                      pCtx->pszPath, 0, pCtx->enmExtra);
        *pCtx->prc = RTINF_SUCCESS;
        return Next::Done;
    }
    if (rcNt == rtnt::kStatusInvalidParameter)
        return Next::ObjDirLookup;
    return rtFsNextAfterFailure(rcNt, Next::HandlePath, pCtx->prc);
}

/* Opens pName (relative to the context's root) with every share, as the lookups do; *phFile
   is set only on success. */
NTSTATUS rtFsOpenForQuery(const QueryCtx *pCtx, const UNICODE_STRING *pName, ACCESS_MASK fAccess, ULONG fOptions,
                          HANDLE *phFile)
{
    OBJECT_ATTRIBUTES ObjAttr;
    rtNtInitObjAttr(&ObjAttr, (UNICODE_STRING *)pName, OBJ_CASE_INSENSITIVE, pCtx->pName->hRootDir);
    IO_STATUS_BLOCK Ios;
    return NtCreateFile(phFile, fAccess, &ObjAttr, &Ios, NULL, FILE_ATTRIBUTE_NORMAL, kShareAll, FILE_OPEN, fOptions,
                        NULL, 0);
}

/* The object itself, for its attributes. */
NTSTATUS rtFsOpenObject(const QueryCtx *pCtx, ULONG fOptions, HANDLE *phFile)
{
    return rtFsOpenForQuery(pCtx, &pCtx->pName->NtName, SYNCHRONIZE | FILE_READ_ATTRIBUTES, fOptions, phFile);
}

/* Step 3: open the object and ask for everything. */
Next rtFsQueryByHandle(QueryCtx *pCtx)
{
    constexpr ULONG kOptions = FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT; /* 0x4020 */
    ULONG fOptions = kOptions;
    if (g_enmQueryReparseSupport != kQueryReparseUnsupported && !(pCtx->fFlags & RTPATHQUERY_FOLLOW_LINK))
        fOptions |= FILE_OPEN_REPARSE_POINT;

    HANDLE hFile;
    NTSTATUS rcNt = rtFsOpenObject(pCtx, fOptions, &hFile);
    if (   (rcNt == rtnt::kStatusInvalidParameter || rcNt == rtnt::kStatusInvalidParameterMix)
        && (fOptions & FILE_OPEN_REPARSE_POINT)
        && g_enmQueryReparseSupport == kQueryReparseUndecided)
    {
        fOptions = kOptions;
        rcNt = rtFsOpenObject(pCtx, fOptions, &hFile);
        if (rcNt != rtnt::kStatusInvalidParameter)
            g_enmQueryReparseSupport = kQueryReparseUnsupported;
    }
    if (!NT_SUCCESS(rcNt))
        return rtFsNextAfterFailure(rcNt, Next::ParentLookup, pCtx->prc);

    IO_STATUS_BLOCK Ios;
    FILE_ATTRIBUTE_TAG_INFORMATION TagInfo;
    /* A failed query counts as no attributes. */
    const bool fReparsePoint =    NT_SUCCESS(NtQueryInformationFile(hFile, &Ios, &TagInfo, sizeof(TagInfo),
                                                                    FileAttributeTagInformation))
                               && (TagInfo.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    const uint32_t uReparseTag = fReparsePoint ? TagInfo.ReparseTag : 0;
    if (fReparsePoint && uReparseTag != IO_REPARSE_TAG_SYMLINK && (fOptions & FILE_OPEN_REPARSE_POINT))
    {
        /* A junction or mount point is described by what it points to. */
        HANDLE hTarget;
        if (NT_SUCCESS(rtFsOpenObject(pCtx, kOptions, &hTarget)))
        {
            NtClose(hFile);
            hFile = hTarget;
        }
    }

    rcNt = rtFsObjFromHandle(pCtx->pObjInfo, hFile, pCtx->pszPath, uReparseTag, pCtx->enmExtra);
    NtClose(hFile);
    if (!NT_SUCCESS(rcNt))
        return Next::ParentLookup;
    *pCtx->prc = RTINF_SUCCESS;
    return Next::Done;
}

/* Step 4: the entry for the final name in its parent directory. */
Next rtFsQueryByParent(QueryCtx *pCtx)
{
    UNICODE_STRING Parent, Final;
    rtFsSplitNtName(&pCtx->pName->NtName, &Parent, &Final);

    HANDLE hDir;
    NTSTATUS rcNt = rtFsOpenForQuery(pCtx, &Parent, SYNCHRONIZE | FILE_LIST_DIRECTORY,
                                     FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT, &hDir);
    if (!NT_SUCCESS(rcNt))
        return rtFsNextAfterFailure(rcNt, Next::Done, pCtx->prc);

    /* FileIdBothDirectoryInformation exists from platform version 5.1 on. */
    const bool fWithId = rtNtPebOsVersion() >= 0x0501;
    union
    {
        FILE_ID_BOTH_DIR_INFORMATION IdBoth;
        FILE_BOTH_DIR_INFORMATION    Both;
        uint8_t                      abBuf[RTFS_LIST_BUF_SIZE];
    } *pu = (decltype(pu))rtFsAllocListBuf();
    if (!pu)
    {
        NtClose(hDir);
        *pCtx->prc = RTERR_NO_MEMORY;
        return Next::Done;
    }
    IO_STATUS_BLOCK Ios;
    rcNt = NtQueryDirectoryFile(hDir, NULL, NULL, NULL, &Ios, pu, sizeof(*pu),
                                fWithId ? FileIdBothDirectoryInformation : FileBothDirectoryInformation,
                                TRUE, &Final, TRUE);
    if (NT_SUCCESS(rcNt))
    {
        RTFSOBJDESC *pObjInfo = pCtx->pObjInfo;
        /* The common fields lie at the same offsets in both classes. */
        const FILE_BOTH_DIR_INFORMATION *pEntry = &pu->Both;
        /* For a reparse point the platform reports the tag in the EA size field. */
        rtFsObjFromNt(pObjInfo, &pEntry->EndOfFile, &pEntry->AllocationSize, &pEntry->CreationTime,
                      pEntry->FileAttributes, pCtx->pszPath, pEntry->EaSize, pCtx->enmExtra);
        if (pCtx->enmExtra == RTFSOBJEXTRA_UNIX)
        {
            pObjInfo->u.Unix.INodeId       = fWithId ? (uint64_t)pu->IdBoth.FileId.QuadPart : 0;
            pObjInfo->u.Unix.INodeIdDevice = rtFsVolumeSerial(hDir);
        }
        *pCtx->prc = RTINF_SUCCESS;
    }
    else
        *pCtx->prc = RTErrConvertFromNtStatus(rcNt);
    RTMemFree(pu);
    NtClose(hDir);
    return Next::Done;
}

/* The steps in order; fParentOnly starts at the parent-directory lookup. */
int rtFsQueryPath(const char *pszPath, RTFSOBJDESC *pObjInfo, RTFSOBJEXTRA enmExtra, uint32_t fFlags, bool fParentOnly)
{
    QueryName Name;
    Name.hRootDir = NULL;
    int rc = RTNtNameFromPath(&Name.NtName, &Name.hRootDir, pszPath);
    if (RT_FAILURE(rc))
        return rc;
    QueryCtx Ctx;
    Ctx.pszPath  = pszPath;
    Ctx.pName    = &Name;
    Ctx.pObjInfo = pObjInfo;
    Ctx.enmExtra = enmExtra;
    Ctx.fFlags   = fFlags;
    Ctx.prc      = &rc;         /* every path through the steps sets it */

    Next enmNext = fParentOnly ? Next::ParentLookup : rtFsQueryFast(&Ctx);
    if (enmNext == Next::HandlePath)
        enmNext = rtFsQueryByHandle(&Ctx);
    if (enmNext == Next::ParentLookup)
        enmNext = rtFsQueryByParent(&Ctx);
    if (enmNext == Next::ObjDirLookup)
        rc = rtFsQueryNtObjectDir(&Name.NtName, Name.hRootDir, pObjInfo, enmExtra);

    RTNtNameFree(&Name.NtName);
    return rc;
}

} // namespace

int rtPathQueryObjInfoByParent(const char *pszPath, RTFSOBJDESC *pObjInfo, RTFSOBJEXTRA enmExtra)
{
    return rtFsQueryPath(pszPath, pObjInfo, enmExtra, RTPATHQUERY_FOLLOW_LINK, true);
}

int RTPathQueryObjInfo(const char *pszPath, RTFSOBJDESC *pObjInfo, RTFSOBJEXTRA enmExtra, uint32_t fFlags)
{
    if (!RT_VALID_PTR(pszPath) || !RT_VALID_PTR(pObjInfo))
        return RTERR_INVALID_POINTER;
    if (!*pszPath)
        return RTERR_INVALID_PARAMETER;
    if (enmExtra < RTFSOBJEXTRA_NONE || enmExtra > RTFSOBJEXTRA_EASIZE)
        return RTERR_INVALID_PARAMETER;
    const uint32_t fLinkMode = fFlags & ~RTPATHQUERY_NO_AUTOMOUNT;
    if (fLinkMode != RTPATHQUERY_ON_LINK && fLinkMode != RTPATHQUERY_FOLLOW_LINK)
        return RTERR_INVALID_PARAMETER;
    return rtFsQueryPath(pszPath, pObjInfo, enmExtra, fFlags, false);
}
