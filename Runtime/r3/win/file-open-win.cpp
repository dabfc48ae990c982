/* Opening files: the open-flags check and the translation of the flags word into
   CreateFileW's access, sharing, disposition and attributes. */
#include <windows.h>

#include <rt/err.h>
#include <rt/file.h>
#include <rt/nt-path.h>

namespace {

/* Bits no flag uses: 0x8, 0x4000 and bit 31. */
constexpr uint32_t kOpenReservedBits = UINT32_C(0x00000008) | UINT32_C(0x00004000) | UINT32_C(0x80000000);

constexpr DWORD kAccessRead           = 0x120089; /* FILE_GENERIC_READ */
constexpr DWORD kAccessWrite          = 0x120116; /* FILE_GENERIC_WRITE */
constexpr DWORD kAccessWriteAppend    = 0x120114; /* ... without FILE_WRITE_DATA */
constexpr DWORD kAccessReadWrite      = 0x12019F;
constexpr DWORD kAccessReadWriteAppend = 0x12019D;
constexpr DWORD kAccessAttrRead       = 0x100080; /* SYNCHRONIZE | FILE_READ_ATTRIBUTES */
constexpr DWORD kAccessAttrWrite      = 0x100100; /* SYNCHRONIZE | FILE_WRITE_ATTRIBUTES */

DWORD rtFileShareMode(uint32_t fDeny)
{
    switch (fDeny)
    {
        case 0x10: return FILE_SHARE_WRITE;
        case 0x20: return FILE_SHARE_READ;
        case 0x30: return 0;
        case 0x40: return FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        case 0x50: return FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        case 0x60: return FILE_SHARE_READ | FILE_SHARE_DELETE;
        case 0x70: return FILE_SHARE_DELETE;
        case 0x80:
        default:   return FILE_SHARE_READ | FILE_SHARE_WRITE;
    }
}

DWORD rtFileDataAccess(uint32_t fOpen)
{
    const bool fAppend = (fOpen & RTFOPEN_APPEND) != 0;
    switch (fOpen & RTFOPEN_ACCESS_MASK)
    {
        case RTFOPEN_READ:      return kAccessRead;
        case RTFOPEN_WRITE:     return fAppend ? kAccessWriteAppend : kAccessWrite;
        case RTFOPEN_READWRITE: return fAppend ? kAccessReadWriteAppend : kAccessReadWrite;
        default:                return 0;
    }
}

DWORD rtFileAttrAccess(uint32_t fOpen)
{
    /* Without explicit attribute bits, attribute access follows the data access. */
    uint32_t fAttr = (uint32_t)(fOpen & RTFOPEN_ATTR_MASK) >> 16;
    if (!fAttr)
        fAttr = (uint32_t)(fOpen & RTFOPEN_ACCESS_MASK);
    DWORD fAccess = 0;
    if (fAttr & 1)
        fAccess |= kAccessAttrRead;
    if (fAttr & 2)
        fAccess |= kAccessAttrWrite;
    return fAccess;
}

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
    switch (f & RTFOPEN_ACTION_MASK)
    {
        case RTFOPEN_OPEN_OR_CREATE:    P.dwDisposition = OPEN_ALWAYS; break;
        case RTFOPEN_CREATE_NEW:        P.dwDisposition = CREATE_NEW; break;
        case RTFOPEN_CREATE_OR_REPLACE: P.dwDisposition = CREATE_ALWAYS; break;
        default:                        P.dwDisposition = (f & RTFOPEN_TRUNCATE) ? TRUNCATE_EXISTING : OPEN_EXISTING; break;
    }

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

/* What an open that succeeded did, from its disposition and the last error it left. */
RTFACTION rtFileActionTaken(DWORD dwDisposition, DWORD dwErr)
{
    switch (dwDisposition)
    {
        case CREATE_NEW:        return RTFACTION_CREATED;
        case CREATE_ALWAYS:     return dwErr == ERROR_ALREADY_EXISTS ? RTFACTION_REPLACED : RTFACTION_CREATED;
        case OPEN_ALWAYS:       return dwErr == ERROR_ALREADY_EXISTS ? RTFACTION_OPENED : RTFACTION_CREATED;
        case TRUNCATE_EXISTING: return RTFACTION_TRUNCATED;
        default:                return RTFACTION_OPENED;
    }
}

/* After the open: a new file leaves the content index; open-or-create with truncation empties
   a file it found. */
int rtFileFinishOpen(HANDLE hFile, const RTUTF16 *pwszPath, uint32_t f, RTFACTION *penmAction)
{
    if ((f & RTFOPEN_NO_INDEX) && (*penmAction == RTFACTION_CREATED || *penmAction == RTFACTION_REPLACED))
    {
        if (!SetFileAttributesW((LPCWSTR)pwszPath, FILE_ATTRIBUTE_NOT_CONTENT_INDEXED))
            return RTErrConvertFromWin32(GetLastError());
    }
    else if ((f & RTFOPEN_ACTION_MASK) == RTFOPEN_OPEN_OR_CREATE && (f & RTFOPEN_TRUNCATE) && *penmAction == RTFACTION_OPENED)
    {
        if (!SetEndOfFile(hFile))
            return RTErrConvertFromWin32(GetLastError());
        *penmAction = RTFACTION_TRUNCATED;
    }
    return 0;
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

    switch (fOpen & RTFOPEN_ACTION_MASK)
    {
        case 0:
            fOpen |= (uint32_t)RTFOPEN_OPEN_EXISTING;
            break;
        case RTFOPEN_OPEN_EXISTING:
            if (fOpen & RTFOPEN_NO_INDEX)
                return RTERR_INVALID_PARAMETER;
            break;
        case RTFOPEN_OPEN_OR_CREATE:
        case RTFOPEN_CREATE_NEW:
        case RTFOPEN_CREATE_OR_REPLACE:
            break;
        default:
            return RTERR_INVALID_PARAMETER;
    }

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
    if (hFile == INVALID_HANDLE_VALUE)
    {
        if (Params.dwDisposition == CREATE_NEW && dwErr == ERROR_FILE_EXISTS && penmAction)
            *penmAction = RTFACTION_EXISTS;
        RTPathFreePlatformUtf16(pwszPath);
        return RTErrConvertFromWin32(dwErr);
    }

    RTFACTION enmAction = rtFileActionTaken(Params.dwDisposition, dwErr);
    rc = rtFileFinishOpen(hFile, pwszPath, f, &enmAction);
    RTPathFreePlatformUtf16(pwszPath);

    if (penmAction)
        *penmAction = enmAction;
    if (RT_FAILURE(rc))
    {
        CloseHandle(hFile);
        return rc;
    }
    *phFile = (RTFILE)hFile;
    return RTINF_SUCCESS;
}
