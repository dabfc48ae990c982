/* NT object names of UTF-8 paths ('\??\C:\dir\file', '\??\UNC\server\share\f'), the raw NT
   path prefix, and opening objects by NT name. */
#include <rt/nt-path.h>

#include <rt/err.h>
#include <rt/mem.h>
#include <rt/path.h>
#include <rt/utf16.h>

#include <string.h>

#include "internal-nt.h"

namespace {

using rtnt::kStatusInvalidParameter;
using rtnt::kStatusObjectNameInvalid;
using rtnt::kStatusObjectTypeMismatch;

inline bool rtNtIsSep(char ch) { return ch == '\\' || ch == '/'; }

/* NT prefixes for DOS device names and UNC paths; NT 3.x only knows the long forms. */
struct RTNTPREFIXES
{
    const char *pszDos;
    size_t      cchDos;
    const char *pszUnc;
    size_t      cchUnc;
};

RTNTPREFIXES rtNtPrefixes(void)
{
    if (rtNtPebOsMajorVersion() >= 4)
        return { "\\??\\", 4, "\\??\\UNC\\", 8 };
    return { "\\DosDevices\\", 12, "\\DosDevices\\UNC\\", 16 };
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

/* '\\?\...' paths: handed over as they are, with the Win32 prefix turned into the NT one. */
int rtNtNameFromLongPath(UNICODE_STRING *pNtName, const char *pszPath)
{
    RTUTF16 *pwsz;
    size_t cwc = 0;
    int rc = rtNtUtf16FromText(pszPath, &pwsz, &cwc);
    if (RT_FAILURE(rc))
        return rc;
    if (rtNtPebOsMajorVersion() >= 4)
    {
        pwsz[0] = '\\';
        pwsz[1] = '?';
        pwsz[2] = '?';
        pwsz[3] = '\\';
    }
    else
    {
        /* "\DosDevices\" takes 8 units more than "\\?\"; the name must still fit the limit. */
        static const char s_szDosDevices[] = "\\DosDevices\\";
        if (cwc + 8 > RTNT_MAX_NAME_UNITS || RT_FAILURE(RTUtf16Resize(&pwsz, (cwc + 8 + 1) * sizeof(RTUTF16))))
        {
            RTStrRelease(pwsz);
            return RTERR_FILENAME_TOO_LONG;
        }
        memmove(pwsz + 12, pwsz + 4, (cwc - 4 + 1) * sizeof(RTUTF16));
        for (size_t i = 0; i < 12; i++)
            pwsz[i] = (RTUTF16)s_szDosDevices[i];
        cwc += 8;
    }
    rtNtNameSet(pNtName, pwsz, cwc);
    return 0;
}

/* Prefix for an absolute path: '\\.\x' is a DOS device, '\\server\...' a UNC path, the rest a
   drive path. *pcchReplaced is how much of the path's start the prefix replaces. */
void rtNtPickPrefix(const char *pszAbs, const RTNTPREFIXES &Prefixes, const char **ppszPrefix, size_t *pcchPrefix,
                    size_t *pcchReplaced)
{
    if (rtNtIsSep(pszAbs[0]) && rtNtIsSep(pszAbs[1]) && pszAbs[2] && !rtNtIsSep(pszAbs[2]))
    {
        if (pszAbs[2] == '.' && rtNtIsSep(pszAbs[3]))
        {
            *ppszPrefix = Prefixes.pszDos;
            *pcchPrefix = Prefixes.cchDos;
            *pcchReplaced = 4;
        }
        else
        {
            *ppszPrefix = Prefixes.pszUnc;
            *pcchPrefix = Prefixes.cchUnc;
            *pcchReplaced = 2;
        }
        return;
    }
    *ppszPrefix = Prefixes.pszDos;
    *pcchPrefix = Prefixes.cchDos;
    *pcchReplaced = 0;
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
    if (!rtNtIsSep(pszPath[0]) || !rtNtIsSep(pszPath[1]))
        return false;
    /* Compared character by character: a shorter text ends at its terminator. */
    static const char s_szMiddle[] = ":zeplnt:";
    for (size_t i = 0; i < sizeof(s_szMiddle) - 1; i++)
        if (pszPath[2 + i] != s_szMiddle[i])
            return false;
    return rtNtIsSep(pszPath[10]);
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

    if (rtNtIsSep(pszPath[0]) && rtNtIsSep(pszPath[1]) && pszPath[2] && !rtNtIsSep(pszPath[2]))
    {
        if (RTPathIsNtPassthru(pszPath))
            return RTNtNameFromRaw(pNtName, phRootDir, pszPath + RTPATH_NT_PASSTHRU_PREFIX_LEN - 1);
        if (pszPath[2] == '?' && rtNtIsSep(pszPath[3]))
            return rtNtNameFromLongPath(pNtName, pszPath);
    }

    /* Make it absolute behind room for the prefix. The prefix is chosen from the absolute
       form, so a relative path under a UNC current directory gets the UNC prefix too. */
    char   szFixed[RTPATH_MAX];
    char  *pszBuf = szFixed;
    char  *pszHeap = NULL;
    size_t cbBuf = sizeof(szFixed);
    size_t cb = cbBuf - kcchPrefixRoom;
    int rc = RTPathAbsEx(NULL, pszPath, RTPATHSTYLE_DOS, pszBuf + kcchPrefixRoom, &cb);
    for (unsigned cAttempts = 0; rc == RTERR_BUFFER_OVERFLOW && cAttempts < 8; cAttempts++)
    {
        size_t cbNext = (cb + kcchPrefixRoom + 95) & ~(size_t)63;
        if (cbNext < cbBuf + 256)
            cbNext = cbBuf + 256;
        if (cAttempts == 7 && cbNext < 131072)
            cbNext = 131072;
        RTMemFree(pszHeap);
        pszHeap = (char *)RTMemAlloc(cbNext);
        if (!pszHeap)
            return RTERR_NO_TMP_MEMORY;
        pszBuf = pszHeap;
        cbBuf = cbNext;
        cb = cbBuf - kcchPrefixRoom;
        rc = RTPathAbsEx(NULL, pszPath, RTPATHSTYLE_DOS, pszBuf + kcchPrefixRoom, &cb);
    }
    if (rc == RTERR_BUFFER_OVERFLOW)
        rc = RTERR_FILENAME_TOO_LONG;
    if (RT_SUCCESS(rc))
    {
        const char *pszPrefix;
        size_t cchPrefix, cchReplaced;
        rtNtPickPrefix(pszBuf + kcchPrefixRoom, rtNtPrefixes(), &pszPrefix, &cchPrefix, &cchReplaced);
        char *pszName = pszBuf + kcchPrefixRoom + cchReplaced - cchPrefix;
        memcpy(pszName, pszPrefix, cchPrefix);
        rc = RTNtNameFromRaw(pNtName, phRootDir, pszName);
    }
    RTMemFree(pszHeap);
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

NTSTATUS rtNtCreateFileOpen(HANDLE hRootDir, UNICODE_STRING *pNtName, ACCESS_MASK fDesiredAccess, ULONG fShareAccess,
                            ULONG fCreateOptions, ULONG fObjAttribs, HANDLE *phHandle)
{
    OBJECT_ATTRIBUTES ObjAttr;
    InitializeObjectAttributes(&ObjAttr, pNtName, fObjAttribs, hRootDir, NULL);
    IO_STATUS_BLOCK Ios;
    Ios.Status = 0;
    Ios.Information = 0;
    return NtCreateFile(phHandle, fDesiredAccess, &ObjAttr, &Ios, NULL, FILE_ATTRIBUTE_NORMAL, fShareAccess,
                        FILE_OPEN, fCreateOptions, NULL, 0);
}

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
    HANDLE hFile = INVALID_HANDLE_VALUE;
    NTSTATUS rcNt = rtNtCreateFileOpen(hRootDir, pNtName, fDesiredAccess, fShareAccess, fCreateOptions, fObjAttribs,
                                       &hFile);
    if (rcNt == kStatusInvalidParameter && pNtName->Length < 0xFFFC && pNtName->Length >= sizeof(WCHAR)
        && pNtName->Buffer[pNtName->Length / sizeof(WCHAR) - 1] != '\\')
    {
        /* A drive root such as '\??\C:' needs its separator. */
        const size_t cwc = pNtName->Length / sizeof(WCHAR);
        RTUTF16 *pwszCopy = RTUtf16AllocText((cwc + 2) * sizeof(RTUTF16));
        if (pwszCopy)
        {
            memcpy(pwszCopy, pNtName->Buffer, cwc * sizeof(RTUTF16));
            pwszCopy[cwc] = '\\';
            pwszCopy[cwc + 1] = 0;
            UNICODE_STRING NameSlash;
            NameSlash.Buffer = (PWSTR)pwszCopy;
            NameSlash.Length = (USHORT)((cwc + 1) * sizeof(RTUTF16));
            NameSlash.MaximumLength = (USHORT)(NameSlash.Length + sizeof(RTUTF16));
            rcNt = rtNtCreateFileOpen(hRootDir, &NameSlash, fDesiredAccess, fShareAccess, fCreateOptions, fObjAttribs,
                                      &hFile);
            RTStrRelease(pwszCopy);
        }
    }
    if (NT_SUCCESS(rcNt))
    {
        if (pfObjDir)
            *pfObjDir = false;
        *phHandle = hFile;
        return 0;
    }

    if (pfObjDir && (rcNt == kStatusObjectNameInvalid || rcNt == kStatusObjectTypeMismatch))
    {
        UNICODE_STRING DirName = *pNtName;
        if (DirName.Length > sizeof(WCHAR))
        {
            const WCHAR wcLast = DirName.Buffer[DirName.Length / sizeof(WCHAR) - 1];
            if (wcLast == '\\' || wcLast == '/')
                DirName.Length -= sizeof(WCHAR);
        }
        OBJECT_ATTRIBUTES ObjAttr;
        InitializeObjectAttributes(&ObjAttr, &DirName, fObjAttribs, hRootDir, NULL);
        HANDLE hDir = NULL;
        rcNt = NtOpenDirectoryObject(&hDir, rtNtDirectoryAccess(fDesiredAccess), &ObjAttr);
        if (NT_SUCCESS(rcNt))
        {
            *pfObjDir = true;
            *phHandle = hDir;
            return 0;
        }
    }
    return RTErrConvertFromNtStatus(rcNt);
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
