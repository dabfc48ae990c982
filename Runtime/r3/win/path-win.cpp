/* The process's current directory: reading it (whole, or of one drive) and changing it. */
#include "../../common/path/path-internal.h"

#include <rt/err.h>
#include <rt/nt-path.h>
#include <rt/utf16.h>

namespace {

constexpr DWORD kcwcDirBuf = RTPATH_MAX;

/* GetFullPathNameW of pwszIn (GetCurrentDirectoryW when null) into the 4100-unit buffer, or
   into a heap buffer of the size the platform reports when the text is longer (it may change
   between the calls, so a few tries). *ppwszHeap is the heap buffer or null; the caller frees
   it, also on failure. */
int rtPathQueryW(LPCWSTR pwszIn, WCHAR *pwszBuf, WCHAR **ppwszOut, WCHAR **ppwszHeap)
{
    *ppwszHeap = NULL;
    WCHAR *pwsz = pwszBuf;
    DWORD  cwcBuf = kcwcDirBuf;
    for (unsigned cHeapTries = 0;; cHeapTries++)
    {
        const DWORD cwc = pwszIn ? GetFullPathNameW(pwszIn, cwcBuf, pwsz, NULL) : GetCurrentDirectoryW(cwcBuf, pwsz);
        if (cwc == 0)
            return RTErrConvertFromWin32(GetLastError());
        if (cwc < cwcBuf)
        {
            *ppwszOut = pwsz;
            return 0;
        }
        if (cHeapTries == 4)
            return RTERR_FILENAME_TOO_LONG;
        RTStrRelease(*ppwszHeap);
        cwcBuf = cwc + 1;
        pwsz = *ppwszHeap = (WCHAR *)RTUtf16AllocText(cwcBuf * sizeof(WCHAR));
        if (!pwsz)
            return RTERR_NO_TMP_MEMORY;
    }
}

/* The normalised full path of pwszIn as UTF-8 into the caller's buffer; with pwszIn null,
   of the current directory, which is read first. */
int rtPathQueryFullInto(LPCWSTR pwszIn, char *pszPath, size_t cbPath)
{
    WCHAR  wszCwd[kcwcDirBuf];
    WCHAR *pwszCwdHeap = NULL;
    int rc = 0;
    if (!pwszIn)
        rc = rtPathQueryW(NULL, wszCwd, (WCHAR **)&pwszIn, &pwszCwdHeap);
    if (RT_SUCCESS(rc))
    {
        WCHAR  wszFull[kcwcDirBuf];
        WCHAR *pwszFull, *pwszHeap;
        rc = rtPathQueryW(pwszIn, wszFull, &pwszFull, &pwszHeap);
        if (RT_SUCCESS(rc))
            rc = RTUtf16ToUtf8Ex((const RTUTF16 *)pwszFull, RTSTR_MAX, &pszPath, cbPath, NULL);
        RTStrRelease(pwszHeap);
    }
    RTStrRelease(pwszCwdHeap);
    return rc;
}

} /* namespace */

int RTPathQueryCurrentDir(char *pszPath, size_t cbPath)
{
    int rc = rtPathCheckQueryCurrentDirArgs(pszPath, cbPath);
    if (RT_SUCCESS(rc))
        rc = rtPathQueryFullInto(NULL, pszPath, cbPath);
    if (RT_SUCCESS(rc))
        rtPathUpperDriveLetter(pszPath);
    return rc;
}

int RTPathQueryCurrentDirOnDrive(char chDrive, char *pszPath, size_t cbPath)
{
    int rc = rtPathCheckQueryCurrentDirOnDriveArgs(chDrive, pszPath, cbPath);
    if (RT_FAILURE(rc))
        return rc;
    /* 'X:' alone makes the platform answer with that drive's current directory. */
    const WCHAR wszDrive[3] = { (WCHAR)chDrive, ':', 0 };
    return rtPathQueryFullInto(wszDrive, pszPath, cbPath);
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
    if (cwc >= 2 && RTPathIsSepW(pwszPath[cwc - 1]) && pwszPath[cwc - 2] != ':')
        pwszPath[cwc - 1] = 0;
    if (!SetCurrentDirectoryW((LPCWSTR)pwszPath))
        rc = RTErrConvertFromWin32(GetLastError());
    RTPathFreePlatformUtf16(pwszPath);
    return rc;
}
