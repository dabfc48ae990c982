/* Conversion of UTF-8 paths into the two forms the platform takes: UTF-16 paths for Win32
   calls (with the long-path form '\\?\...' where needed) and NT object names for the NT
   native calls ('\??\C:\dir\file'), plus opening objects by NT name.
   Windows only: include from win/nt folders. */
#ifndef RT_NT_PATH_H
#define RT_NT_PATH_H

#include <rt/cdefs.h>
#include <rt/string.h>

#include <windows.h>
#include <winternl.h>

/* Longest NT name, in UTF-16 units (without the terminator). */
#define RTNT_MAX_NAME_UNITS 32766U

/* The raw NT path prefix "\\:zeplnt:\" (each separator '\' or '/'): the rest of the path,
   from the prefix's last separator on, is an NT object name handed over unchanged. */
#define RTPATH_NT_PASSTHRU_PREFIX     "\\\\:zeplnt:\\"
#define RTPATH_NT_PASSTHRU_PREFIX_LEN 11U
/* True when pszPath starts with the raw NT path prefix. */
bool RTPathIsNtPassthru(const char *pszPath);

/* NT name of a UTF-8 path: made absolute and prefixed with '\??\' or '\??\UNC\'
   ('\\?\' paths and raw NT paths are not normalised). The buffer is a NUL-terminated heap
   UTF-16 string: release with RTNtNameFree. *phRootDir is always null (the name is absolute). */
int RTNtNameFromPath(UNICODE_STRING *pNtName, HANDLE *phRootDir, const char *pszPath);
/* The text converted unchanged (at most RTNT_MAX_NAME_UNITS units); *phRootDir null. */
int RTNtNameFromRaw(UNICODE_STRING *pNtName, HANDLE *phRootDir, const char *pszPath);
/* Frees the buffer and clears the pointer and lengths. */
void RTNtNameFree(UNICODE_STRING *pNtName);

/* NtClose; a failure status is converted. */
int RTNtCloseHandle(HANDLE hNt);

/* Opens an existing object by NT name relative to hRootDir (null: absolute) with FILE_OPEN.
   fObjAttribs are OBJ_xxx attribute flags (e.g. OBJ_CASE_INSENSITIVE). With pfObjDir, a name
   the file system rejects may open an NT object directory instead (*pfObjDir then true).
   *phHandle is INVALID_HANDLE_VALUE on failure. */
int RTNtOpenRelative(HANDLE hRootDir, UNICODE_STRING *pNtName, ACCESS_MASK fDesiredAccess, ULONG fShareAccess,
                     ULONG fCreateOptions, ULONG fObjAttribs, HANDLE *phHandle, bool *pfObjDir);
/* Converts the path and opens it with RTNtOpenRelative. Object directories are opened only
   for raw NT paths; *pfObjDir is false for every other path. */
int RTNtOpenByPath(const char *pszPath, ACCESS_MASK fDesiredAccess, ULONG fShareAccess, ULONG fCreateOptions,
                   ULONG fObjAttribs, HANDLE *phHandle, bool *pfObjDir);

/* UTF-16 path for Win32 calls (CreateFileW, CreateDirectoryW, ...): the plain conversion, or
   the '\\?\' form of the absolute path when the plain one would exceed the platform's short
   path limit. Release with RTPathFreePlatformUtf16. *ppwszPath is null on failure. */
int RTPathToPlatformUtf16(RTUTF16 **ppwszPath, const char *pszPath);
void RTPathFreePlatformUtf16(RTUTF16 *pwszPath);

/* Version of the platform from the process environment block: major << 8 | minor. */
uint32_t rtNtPebOsVersion(void);
/* Its major part. */
inline uint32_t rtNtPebOsMajorVersion(void)
{
    return rtNtPebOsVersion() >> 8;
}

#endif
