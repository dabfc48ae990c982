/* The process's current directory: reading it (whole, or of one drive) and changing it. */
#include "../../common/path/path-internal.h"

#include <rt/err.h>
#include <rt/mem.h>
#include <rt/nt-path.h>
#include <rt/utf16.h>

namespace {

constexpr DWORD kcwcDirBuf = RTPATH_MAX;

/* Runs GetFullPathNameW into a 4100-unit buffer, or into a heap buffer of the reported size
   when the directory is longer. *ppwszHeap is set when the heap was used. */
int rtPathFullPathW(LPCWSTR pwszIn, WCHAR *pwszBuf, WCHAR **ppwszOut, WCHAR **ppwszHeap)
{
    *ppwszHeap = NULL;
    DWORD cwc = GetFullPathNameW(pwszIn, kcwcDirBuf, pwszBuf, NULL);
    if (cwc == 0)
        return RTErrConvertFromWin32(GetLastError());
    if (cwc < kcwcDirBuf)
    {
        *ppwszOut = pwszBuf;
        return 0;
    }
    /* Longer than the fixed buffer: the platform reported the size it needs. */
    for (unsigned cTries = 0; cTries < 4; cTries++)
    {
        const DWORD cwcBuf = cwc + 1;
        WCHAR *pwszHeap = (WCHAR *)RTMemAlloc(cwcBuf * sizeof(WCHAR));
        if (!pwszHeap)
            return RTERR_NO_TMP_MEMORY;
        cwc = GetFullPathNameW(pwszIn, cwcBuf, pwszHeap, NULL);
        if (cwc == 0)
        {
            RTMemFree(pwszHeap);
            return RTErrConvertFromWin32(GetLastError());
        }
        if (cwc < cwcBuf)
        {
            *ppwszOut = pwszHeap;
            *ppwszHeap = pwszHeap;
            return 0;
        }
        RTMemFree(pwszHeap);
    }
    return RTERR_FILENAME_TOO_LONG;
}

/* The normalised full path of pwszIn as UTF-8 into the caller's buffer. */
int rtPathQueryFullInto(LPCWSTR pwszIn, bool fUpperDrive, char *pszPath, size_t cbPath)
{
    WCHAR  wszFull[kcwcDirBuf];
    WCHAR *pwszFull = NULL, *pwszHeap = NULL;
    int rc = rtPathFullPathW(pwszIn, wszFull, &pwszFull, &pwszHeap);
    if (RT_FAILURE(rc))
        return rc;
    if (fUpperDrive && pwszFull[0] >= 'a' && pwszFull[0] <= 'z' && pwszFull[1] == ':')
        pwszFull[0] = (WCHAR)(pwszFull[0] - 0x20);
    rc = RTUtf16ToUtf8Ex((const RTUTF16 *)pwszFull, RTSTR_MAX, &pszPath, cbPath, NULL);
    RTMemFree(pwszHeap);
    return rc;
}

} /* namespace */

int RTPathQueryCurrentDir(char *pszPath, size_t cbPath)
{
    int rc = rtPathCheckQueryCurrentDirArgs(pszPath, cbPath);
    if (RT_FAILURE(rc))
        return rc;

    WCHAR  wszCwd[kcwcDirBuf];
    WCHAR *pwszCwd = wszCwd;
    WCHAR *pwszHeap = NULL;
    DWORD  cwcBuf = kcwcDirBuf;
    DWORD  cwc = GetCurrentDirectoryW(cwcBuf, wszCwd);
    /* A directory longer than the fixed buffer: the platform reports the size it needs
       (it may change between the calls, so a few tries). */
    for (unsigned cTries = 0; cwc >= cwcBuf && cTries < 4; cTries++)
    {
        RTMemFree(pwszHeap);
        cwcBuf = cwc + 1;
        pwszHeap = (WCHAR *)RTMemAlloc(cwcBuf * sizeof(WCHAR));
        if (!pwszHeap)
            return RTERR_NO_TMP_MEMORY;
        pwszCwd = pwszHeap;
        cwc = GetCurrentDirectoryW(cwcBuf, pwszHeap);
    }
    if (cwc == 0)
        rc = RTErrConvertFromWin32(GetLastError());
    else if (cwc >= cwcBuf)
        rc = RTERR_FILENAME_TOO_LONG;
    else
        rc = rtPathQueryFullInto(pwszCwd, true, pszPath, cbPath);
    RTMemFree(pwszHeap);
    return rc;
}

int RTPathQueryCurrentDirOnDrive(char chDrive, char *pszPath, size_t cbPath)
{
    int rc = rtPathCheckQueryCurrentDirOnDriveArgs(chDrive, pszPath, cbPath);
    if (RT_FAILURE(rc))
        return rc;
    /* 'X:' alone makes the platform answer with that drive's current directory. */
    const WCHAR wszDrive[3] = { (WCHAR)chDrive, ':', 0 };
    return rtPathQueryFullInto(wszDrive, false, pszPath, cbPath);
}

int RTPathChangeCurrentDir(const char *pszPath)
{
    int rc = rtPathCheckChangeCurrentDirArgs(pszPath);
    if (RT_FAILURE(rc))
        return rc;
    RTUTF16 *pwszPath;
    rc = RTPathToPlatformUtf16(&pwszPath, pszPath);
    if (RT_FAILURE(rc))
        return rc;
    /* 'C:\dir\' loses its separator, 'C:\' keeps it. */
    const size_t cwc = RTUtf16Length(pwszPath);
    if (cwc >= 2 && (pwszPath[cwc - 1] == '\\' || pwszPath[cwc - 1] == '/') && pwszPath[cwc - 2] != ':')
        pwszPath[cwc - 1] = 0;
    if (!SetCurrentDirectoryW((LPCWSTR)pwszPath))
        rc = RTErrConvertFromWin32(GetLastError());
    RTPathFreePlatformUtf16(pwszPath);
    return rc;
}
