/* NT object names of UTF-8 paths ('\??\C:\dir\file', '\??\UNC\server\share\f'), the raw NT
   path prefix, and opening objects by NT name. */
#include <rt/nt-path.h>

#include <rt/err.h>
#include <rt/path.h>
#include <rt/utf16.h>

#include <string.h>

#include "internal-nt.h"

namespace {

using rtnt::kStatusInvalidParameter;
using rtnt::kStatusObjectNameInvalid;
using rtnt::kStatusObjectTypeMismatch;


/* '\\server...': two separators and a character that is neither a separator nor the end. */
inline bool rtNtIsUncLike(const char *psz)
{
    return RTPathIsSep(psz[0]) && RTPathIsSep(psz[1]) && psz[2] && !RTPathIsSep(psz[2]);
}

/* '\\?\' (chKind '?') or '\\.\' (chKind '.'). */
inline bool rtNtIsDevicePrefix(const char *psz, char chKind)
{
    return RTPathIsSep(psz[0]) && RTPathIsSep(psz[1]) && psz[2] == chKind && RTPathIsSep(psz[3]);
}

/* Room left in front of the absolute path for the longest prefix minus what it replaces. */
constexpr size_t kcchPrefixRoom = 16;

/* Fills the name from a heap UTF-16 text of cwc units (taking ownership). */
void rtNtNameSet(UNICODE_STRING *pNtName, RTUTF16 *pwsz, size_t cwc)
{
    pNtName->Buffer = (PWSTR)pwsz;
    pNtName->Length = (USHORT)(cwc * sizeof(RTUTF16));
    pNtName->MaximumLength = (USHORT)(cwc * sizeof(RTUTF16) + sizeof(RTUTF16));
}

/* The text as a new heap UTF-16 text of at most RTNT_MAX_NAME_UNITS units. */
int rtNtUtf16FromText(const char *pszText, RTUTF16 **ppwsz, size_t *pcwc)
{
    *ppwsz = NULL;
    int rc = RTStrToUtf16Ex(pszText, RTSTR_MAX, ppwsz, 0, pcwc);
    if (RT_FAILURE(rc))
        return rc;
    if (*pcwc > RTNT_MAX_NAME_UNITS)
    {
        RTStrRelease(*ppwsz);
        *ppwsz = NULL;
        return RTERR_FILENAME_TOO_LONG;
    }
    return 0;
}

/* The path made absolute into the buffer, or a '\\?\' path (fAsIs) copied unchanged; on
   RTERR_BUFFER_OVERFLOW *pcb is the size needed, as RTPathAbsEx reports it. */
int rtNtNameAbsOrCopy(const char *pszPath, bool fAsIs, char *pszBuf, size_t *pcb)
{
    if (!fAsIs)
        return RTPathAbsEx(NULL, pszPath, RTPATHSTYLE_DOS, pszBuf, pcb);
    const size_t cb = strlen(pszPath) + 1;
    if (cb > *pcb)
    {
        *pcb = cb;
        return RTERR_BUFFER_OVERFLOW;
    }
    memcpy(pszBuf, pszPath, cb);
    return 0;
}

} /* namespace */

uint32_t rtNtPebOsVersion(void)
{
    /* OSMajorVersion and OSMinorVersion of the process environment block. */
    const uint8_t *pbPeb = (const uint8_t *)NtCurrentTeb()->ProcessEnvironmentBlock;
#if defined(_WIN64)
    const uint32_t uMajor = *(const uint32_t *)(pbPeb + 0x118);
    const uint32_t uMinor = *(const uint32_t *)(pbPeb + 0x11C);
#else
    const uint32_t uMajor = *(const uint32_t *)(pbPeb + 0xA4);
    const uint32_t uMinor = *(const uint32_t *)(pbPeb + 0xA8);
#endif
    return (uMajor << 8) | (uMinor & 0xFF);
}

bool RTPathIsNtPassthru(const char *pszPath)
{
    /* Compared character by character: a shorter text ends at its terminator. Each '\\' of
       the prefix stands for either separator. */
    static const char s_szPrefix[] = RTPATH_NT_PASSTHRU_PREFIX;
    for (size_t i = 0; i < sizeof(s_szPrefix) - 1; i++)
        if (s_szPrefix[i] == '\\' ? !RTPathIsSep(pszPath[i]) : pszPath[i] != s_szPrefix[i])
            return false;
    return true;
}

int RTNtNameFromRaw(UNICODE_STRING *pNtName, HANDLE *phRootDir, const char *pszPath)
{
    pNtName->Buffer = NULL;
    pNtName->Length = pNtName->MaximumLength = 0;
    if (phRootDir)
        *phRootDir = NULL;
    RTUTF16 *pwsz;
    size_t cwc = 0;
    int rc = rtNtUtf16FromText(pszPath, &pwsz, &cwc);
    if (RT_FAILURE(rc))
        return rc;
    rtNtNameSet(pNtName, pwsz, cwc);
    return 0;
}

int RTNtNameFromPath(UNICODE_STRING *pNtName, HANDLE *phRootDir, const char *pszPath)
{
    pNtName->Buffer = NULL;
    pNtName->Length = pNtName->MaximumLength = 0;
    if (phRootDir)
        *phRootDir = NULL;
    if (!RT_VALID_PTR(pszPath))
        return RTERR_INVALID_POINTER;

    if (RTPathIsNtPassthru(pszPath))
        return RTNtNameFromRaw(pNtName, phRootDir, pszPath + RTPATH_NT_PASSTHRU_PREFIX_LEN - 1);
    /* '\\?\...' is handed over as it is, with the Win32 prefix turned into the NT one. */
    const bool fLongPath = rtNtIsDevicePrefix(pszPath, '?');

    /* Make it absolute (a '\\?\' path: copy it) behind room for the prefix. The prefix is
       chosen from the absolute form, so a relative path under a UNC current directory gets
       the UNC prefix too. */
    char   szFixed[RTPATH_MAX];
    char  *pszBuf = szFixed;
    char  *pszHeap = NULL;
    size_t cbBuf = sizeof(szFixed);
    int    rc;
    for (unsigned cHeapTries = 0;; cHeapTries++)
    {
        size_t cb = cbBuf - kcchPrefixRoom;
        rc = rtNtNameAbsOrCopy(pszPath, fLongPath, pszBuf + kcchPrefixRoom, &cb);
        if (rc != RTERR_BUFFER_OVERFLOW)
            break;
        if (cHeapTries == 8)
        {
            rc = RTERR_FILENAME_TOO_LONG;
            break;
        }
        size_t cbNext = (cb + kcchPrefixRoom + 95) & ~(size_t)63;
        if (cbNext < cbBuf + 256)
            cbNext = cbBuf + 256;
        if (cHeapTries == 7 && cbNext < 131072)
            cbNext = 131072;
        RTStrRelease(pszHeap);
        pszHeap = RTStrAllocText(cbNext);
        if (!pszHeap)
            return RTERR_NO_TMP_MEMORY;
        pszBuf = pszHeap;
        cbBuf = cbNext;
    }
    if (RT_SUCCESS(rc))
    {
        /* '\\?\x' and the DOS device '\\.\x' become '\??\x', '\\server\...' a UNC name, the rest
           a drive path. NT 3.x only knows the long prefixes. */
        const char *pszAbs = pszBuf + kcchPrefixRoom;
        const bool  fNt4 = rtNtPebOsMajorVersion() >= 4;
        size_t      cchPrefix = fNt4 ? 4 : 12;
        size_t      cchReplaced = 0;
        if (fLongPath || rtNtIsDevicePrefix(pszAbs, '.'))
            cchReplaced = 4;
        else if (rtNtIsUncLike(pszAbs))
        {
            cchPrefix += 4;
            cchReplaced = 2;
        }
        char *pszName = pszBuf + kcchPrefixRoom + cchReplaced - cchPrefix;
        memcpy(pszName, fNt4 ? "\\??\\UNC\\" : "\\DosDevices\\UNC\\", cchPrefix);
        rc = RTNtNameFromRaw(pNtName, phRootDir, pszName);
    }
    RTStrRelease(pszHeap);
    return rc;
}

void RTNtNameFree(UNICODE_STRING *pNtName)
{
    if (!pNtName)
        return;
    RTStrRelease(pNtName->Buffer);
    pNtName->Buffer = NULL;
    pNtName->Length = pNtName->MaximumLength = 0;
}

int RTNtCloseHandle(HANDLE hNt)
{
    NTSTATUS rcNt = NtClose(hNt);
    return NT_SUCCESS(rcNt) ? 0 : RTErrConvertFromNtStatus(rcNt);
}

namespace {

/* File access rights to the rights of an NT object directory. */
ACCESS_MASK rtNtDirectoryAccess(ACCESS_MASK fDesiredAccess)
{
    if ((fDesiredAccess & 0x1F0000) == 0x1F0000 || (fDesiredAccess & GENERIC_ALL))
        return DIRECTORY_ALL_ACCESS;
    ACCESS_MASK fDir = 0;
    const bool fWriteLike = (fDesiredAccess & 0x40020002) != 0;
    if (fWriteLike)
        fDir |= DIRECTORY_CREATE_OBJECT | DIRECTORY_CREATE_SUBDIRECTORY;
    if ((fDesiredAccess & 0x80020001) || !fWriteLike)
        fDir |= DIRECTORY_QUERY;
    if (fDesiredAccess & 0x20) /* FILE_TRAVERSE */
        fDir |= DIRECTORY_TRAVERSE;
    return fDir;
}

} /* namespace */

int RTNtOpenRelative(HANDLE hRootDir, UNICODE_STRING *pNtName, ACCESS_MASK fDesiredAccess, ULONG fShareAccess,
                     ULONG fCreateOptions, ULONG fObjAttribs, HANDLE *phHandle, bool *pfObjDir)
{
    *phHandle = INVALID_HANDLE_VALUE;
    UNICODE_STRING    Name = *pNtName;
    OBJECT_ATTRIBUTES ObjAttr;
    InitializeObjectAttributes(&ObjAttr, &Name, fObjAttribs, hRootDir, NULL);
    HANDLE   h = INVALID_HANDLE_VALUE;
    RTUTF16 *pwszCopy = NULL;
    NTSTATUS rcNt;
    for (;;)
    {
        IO_STATUS_BLOCK Ios; /* written by the call, read by no one */
        rcNt = NtCreateFile(&h, fDesiredAccess, &ObjAttr, &Ios, NULL, FILE_ATTRIBUTE_NORMAL, fShareAccess, FILE_OPEN,
                            fCreateOptions, NULL, 0);
        /* A drive root such as '\??\C:' needs its separator: one more try with it. */
        const size_t cwc = Name.Length / sizeof(WCHAR);
        if (rcNt != kStatusInvalidParameter || pwszCopy || Name.Length >= 0xFFFC || !cwc
            || Name.Buffer[cwc - 1] == '\\')
            break;
        pwszCopy = RTUtf16AllocText((cwc + 2) * sizeof(RTUTF16));
        if (!pwszCopy)
            break;
        memcpy(pwszCopy, Name.Buffer, cwc * sizeof(RTUTF16));
        pwszCopy[cwc] = '\\';
        pwszCopy[cwc + 1] = 0;
        Name.Buffer = (PWSTR)pwszCopy;
        Name.Length = (USHORT)((cwc + 1) * sizeof(RTUTF16));
        Name.MaximumLength = (USHORT)(Name.Length + sizeof(RTUTF16));
    }
    RTStrRelease(pwszCopy);

    bool fObjDir = false;
    if (!NT_SUCCESS(rcNt) && pfObjDir && (rcNt == kStatusObjectNameInvalid || rcNt == kStatusObjectTypeMismatch))
    {
        /* The name without one trailing separator, as an NT object directory. */
        Name = *pNtName;
        if (Name.Length > sizeof(WCHAR))
        {
            const WCHAR wcLast = Name.Buffer[Name.Length / sizeof(WCHAR) - 1];
            if (RTPathIsSepW(wcLast))
                Name.Length -= sizeof(WCHAR);
        }
        rcNt = NtOpenDirectoryObject(&h, rtNtDirectoryAccess(fDesiredAccess), &ObjAttr);
        fObjDir = true;
    }
    if (!NT_SUCCESS(rcNt))
        return RTErrConvertFromNtStatus(rcNt);
    if (pfObjDir)
        *pfObjDir = fObjDir;
    *phHandle = h;
    return 0;
}

int RTNtOpenByPath(const char *pszPath, ACCESS_MASK fDesiredAccess, ULONG fShareAccess, ULONG fCreateOptions,
                   ULONG fObjAttribs, HANDLE *phHandle, bool *pfObjDir)
{
    *phHandle = INVALID_HANDLE_VALUE;
    if (pfObjDir)
        *pfObjDir = false;
    UNICODE_STRING NtName;
    HANDLE hRootDir;
    int rc = RTNtNameFromPath(&NtName, &hRootDir, pszPath);
    if (RT_FAILURE(rc))
        return rc;
    /* Only raw NT paths may end up in the object namespace. */
    rc = RTNtOpenRelative(hRootDir, &NtName, fDesiredAccess, fShareAccess, fCreateOptions, fObjAttribs, phHandle,
                          RTPathIsNtPassthru(pszPath) ? pfObjDir : NULL);
    RTNtNameFree(&NtName);
    return rc;
}
