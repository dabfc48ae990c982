/* Opening files: the open-flags check and the translation of the flags word into
   CreateFileW's access, sharing, disposition and attributes. */
#include <windows.h>

#include <rt/err.h>
#include <rt/file.h>
#include <rt/nt-path.h>

namespace {

/* Bits no flag uses: 0x8, 0x4000 and bit 31. */
constexpr uint32_t kOpenReservedBits = UINT32_C(0x00000008) | UINT32_C(0x00004000) | UINT32_C(0x80000000);

constexpr DWORD kAccessRead      = 0x120089; /* FILE_GENERIC_READ */
constexpr DWORD kAccessWrite     = 0x120116; /* FILE_GENERIC_WRITE */
constexpr DWORD kAccessAttrRead  = 0x100080; /* SYNCHRONIZE | FILE_READ_ATTRIBUTES */
constexpr DWORD kAccessAttrWrite = 0x100100; /* SYNCHRONIZE | FILE_WRITE_ATTRIBUTES */

/* The sharing field's bits each take one share away or add one: 0x10 denies reading, 0x20
   writing, 0x40 allows deletion; 0x80 (deny none, the checked default) touches neither. */
DWORD rtFileShareMode(uint32_t fDeny)
{
    const uint32_t fBits = fDeny >> 4;
    return (~fBits & (FILE_SHARE_READ | FILE_SHARE_WRITE)) | (fBits & FILE_SHARE_DELETE);
}

/* Bit 0 of fBits asks for kRead, bit 1 for kWrite. */
DWORD rtFileAccessPair(uint32_t fBits, DWORD kRead, DWORD kWrite)
{
    return (fBits & 1 ? kRead : 0) | (fBits & 2 ? kWrite : 0);
}

DWORD rtFileDataAccess(uint32_t fOpen)
{
    /* Read and write rights combine; appending takes the right to overwrite data away. */
    DWORD fAccess = rtFileAccessPair(fOpen, kAccessRead, kAccessWrite);
    if (fOpen & RTFOPEN_APPEND)
        fAccess &= ~(DWORD)FILE_WRITE_DATA;
    return fAccess;
}

DWORD rtFileAttrAccess(uint32_t fOpen)
{
    /* Without explicit attribute bits, attribute access follows the data access. */
    uint32_t fAttr = (uint32_t)(fOpen & RTFOPEN_ATTR_MASK) >> 16;
    if (!fAttr)
        fAttr = (uint32_t)(fOpen & RTFOPEN_ACCESS_MASK);
    return rtFileAccessPair(fAttr, kAccessAttrRead, kAccessAttrWrite);
}

/* Creation disposition by action field (checked: 1, 2, 3 or 7). */
constexpr uint8_t kDisposition[8] = { 0, OPEN_ALWAYS, CREATE_NEW, CREATE_ALWAYS, 0, 0, 0, OPEN_EXISTING };

/* What CreateFileW is called with for a checked flags word. */
struct RTFILEOPENPARAMS
{
    DWORD fAccess;
    DWORD fShare;
    DWORD dwDisposition;
    DWORD fFlagsAndAttr;
};

RTFILEOPENPARAMS rtFileOpenParams(uint32_t f)
{
    RTFILEOPENPARAMS P;
    P.dwDisposition = kDisposition[(f & RTFOPEN_ACTION_MASK) >> 8];
    if (P.dwDisposition == OPEN_EXISTING && (f & RTFOPEN_TRUNCATE))
        P.dwDisposition = TRUNCATE_EXISTING;

    P.fAccess = rtFileDataAccess(f);
    if (P.dwDisposition == TRUNCATE_EXISTING)
        P.fAccess |= GENERIC_WRITE;
    P.fAccess |= rtFileAttrAccess(f);

    P.fShare = rtFileShareMode(f & (uint32_t)RTFOPEN_DENY_MASK);

    P.fFlagsAndAttr = (f & RTFOPEN_TEMPORARY) ? FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE : FILE_ATTRIBUTE_NORMAL;
    if (f & RTFOPEN_WRITE_THROUGH)
        P.fFlagsAndAttr |= FILE_FLAG_WRITE_THROUGH;
    if (f & RTFOPEN_ASYNC)
        P.fFlagsAndAttr |= FILE_FLAG_OVERLAPPED;
    if (f & RTFOPEN_NO_CACHE)
    {
        P.fFlagsAndAttr |= FILE_FLAG_NO_BUFFERING;
        P.fAccess &= ~(DWORD)FILE_APPEND_DATA;
    }
    return P;
}

/* What an open that succeeded did, by disposition (CREATE_NEW to TRUNCATE_EXISTING) and
   whether the last error it left says the file was already there. */
constexpr uint8_t kActionTaken[5][2] =
{
    { RTFACTION_CREATED,   RTFACTION_CREATED   }, /* CREATE_NEW */
    { RTFACTION_CREATED,   RTFACTION_REPLACED  }, /* CREATE_ALWAYS */
    { RTFACTION_OPENED,    RTFACTION_OPENED    }, /* OPEN_EXISTING */
    { RTFACTION_CREATED,   RTFACTION_OPENED    }, /* OPEN_ALWAYS */
    { RTFACTION_TRUNCATED, RTFACTION_TRUNCATED }, /* TRUNCATE_EXISTING */
};

/* After the open: a new file leaves the content index; open-or-create with truncation empties
   a file it found. */
int rtFileFinishOpen(HANDLE hFile, const RTUTF16 *pwszPath, uint32_t f, RTFACTION *penmAction)
{
    BOOL fOk = TRUE;
    if ((f & RTFOPEN_NO_INDEX) && (*penmAction == RTFACTION_CREATED || *penmAction == RTFACTION_REPLACED))
        fOk = SetFileAttributesW((LPCWSTR)pwszPath, FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    else if ((f & RTFOPEN_ACTION_MASK) == RTFOPEN_OPEN_OR_CREATE && (f & RTFOPEN_TRUNCATE) && *penmAction == RTFACTION_OPENED)
    {
        fOk = SetEndOfFile(hFile);
        if (fOk)
            *penmAction = RTFACTION_TRUNCATED;
    }
    return fOk ? RTINF_SUCCESS : RTErrConvertFromWin32(GetLastError());
}

} // namespace

int RTFileCheckOpenFlags(uint64_t *pfOpen)
{
    uint32_t fOpen = (uint32_t)*pfOpen;

    if (!(fOpen & RTFOPEN_ACCESS_MASK) && !(fOpen & RTFOPEN_ATTR_MASK))
        return RTERR_INVALID_PARAMETER;
    if (fOpen & kOpenReservedBits)
        return RTERR_INVALID_PARAMETER;
    if ((fOpen & RTFOPEN_TRUNCATE) && !(fOpen & RTFOPEN_WRITE))
        return RTERR_INVALID_PARAMETER;

    /* Action fields 0 (open existing by default), 1, 2, 3 and 7 are valid. */
    const uint32_t uAction = (fOpen & (uint32_t)RTFOPEN_ACTION_MASK) >> 8;
    if (!((UINT32_C(0x8F) >> uAction) & 1))
        return RTERR_INVALID_PARAMETER;
    if (uAction == 0)
        fOpen |= (uint32_t)RTFOPEN_OPEN_EXISTING;
    else if (uAction == RTFOPEN_OPEN_EXISTING >> 8 && (fOpen & RTFOPEN_NO_INDEX))
        return RTERR_INVALID_PARAMETER;

    uint32_t fDeny = fOpen & (uint32_t)RTFOPEN_DENY_MASK;
    if (!fDeny)
        fOpen |= (uint32_t)RTFOPEN_DENY_NONE;
    else if (fDeny > RTFOPEN_DENY_NONE)
        return RTERR_INVALID_PARAMETER;

    *pfOpen = fOpen;
    return RTINF_SUCCESS;
}

int RTFileOpenPath(RTFILE *phFile, const char *pszPath, uint64_t fOpen)
{
    return RTFileOpenPathEx(pszPath, fOpen, phFile, NULL);
}

int RTFileOpenPathEx(const char *pszPath, uint64_t fOpen, RTFILE *phFile, RTFACTION *penmAction)
{
    if (!phFile || !pszPath)
        return RTERR_INVALID_PARAMETER;
    if (!RT_VALID_PTR(phFile) || !RT_VALID_PTR(pszPath) || (penmAction && !RT_VALID_PTR(penmAction)))
        return RTERR_INVALID_POINTER;
    *phFile = NIL_RTFILE;
    if (penmAction)
        *penmAction = RTFACTION_INVALID;

    int rc = RTFileCheckOpenFlags(&fOpen);
    if (RT_FAILURE(rc))
        return rc;
    const uint32_t f = (uint32_t)fOpen;
    const RTFILEOPENPARAMS Params = rtFileOpenParams(f);

    SECURITY_ATTRIBUTES SecAttr;
    SecAttr.nLength = sizeof(SecAttr);
    SecAttr.lpSecurityDescriptor = NULL;
    SecAttr.bInheritHandle = TRUE;

    RTUTF16 *pwszPath = NULL;
    rc = RTPathToPlatformUtf16(&pwszPath, pszPath);
    if (RT_FAILURE(rc))
        return rc;

    HANDLE hFile = CreateFileW((LPCWSTR)pwszPath, Params.fAccess, Params.fShare, (f & RTFOPEN_INHERIT) ? &SecAttr : NULL,
                               Params.dwDisposition, Params.fFlagsAndAttr, NULL);
    const DWORD dwErr = GetLastError();
    RTFACTION enmAction = RTFACTION_INVALID;
    if (hFile == INVALID_HANDLE_VALUE)
    {
        if (Params.dwDisposition == CREATE_NEW && dwErr == ERROR_FILE_EXISTS)
            enmAction = RTFACTION_EXISTS;
        rc = RTErrConvertFromWin32(dwErr);
    }
    else
    {
        enmAction = (RTFACTION)kActionTaken[Params.dwDisposition - CREATE_NEW][dwErr == ERROR_ALREADY_EXISTS];
        rc = rtFileFinishOpen(hFile, pwszPath, f, &enmAction);
        if (RT_FAILURE(rc))
            CloseHandle(hFile);
        else
            *phFile = (RTFILE)hFile;
    }
    RTPathFreePlatformUtf16(pwszPath);
    if (penmAction)
        *penmAction = enmAction;
    return rc;
}
