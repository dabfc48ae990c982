/* UTF-16 paths for Win32 calls: the plain conversion while it stays within the platform's
   short-path limit, else the '\\?\' long-path form of the absolute path. */
#include <rt/nt-path.h>

#include <rt/err.h>
#include <rt/path.h>
#include <rt/utf16.h>

namespace {

inline bool rtPathIsLetterW(RTUTF16 wc) { return (wc >= 'A' && wc <= 'Z') || (wc >= 'a' && wc <= 'z'); }

/* Longest plain path handed to Win32; the limits below leave room for what the platform adds. */
constexpr size_t kcwcPlainMax = 243;

enum class RTPATHFORM { Plain, Long };

/* Decides between the plain and the long form; may replace *ppwsz by its full path
   (drive-relative paths). */
RTPATHFORM rtPathChooseForm(RTUTF16 **ppwsz)
{
    RTUTF16 *pwsz = *ppwsz;
    const size_t cwc = RTUtf16Length(pwsz);
    if (cwc > kcwcPlainMax)
        return RTPATHFORM::Long;
    if (rtPathIsLetterW(pwsz[0]) && pwsz[1] == ':')
    {
        if (RTPathIsSepW(pwsz[2]))
            return RTPATHFORM::Plain;
        /* 'C:x' depends on the drive's current directory: resolve it now. A failure goes
           the long way, which resolves it again and reports the error. */
        WCHAR wszFull[261];
        DWORD cwcFull = GetFullPathNameW((LPCWSTR)pwsz, RT_ELEMENTS(wszFull), wszFull, NULL);
        if (cwcFull == 0 || cwcFull > kcwcPlainMax)
            return RTPATHFORM::Long;
        RTUTF16 *pwszFull = RTUtf16DupText((const RTUTF16 *)wszFull);
        if (!pwszFull)
            return RTPATHFORM::Long;
        RTStrRelease(pwsz);
        *ppwsz = pwszFull;
        return RTPATHFORM::Plain;
    }
    if (RTPathIsSepW(pwsz[0]) && RTPathIsSepW(pwsz[1]))
    {
        if (pwsz[2] == '?' && RTPathIsSepW(pwsz[3]))
            return RTPATHFORM::Plain;
        if (pwsz[2] == 0 || RTPathIsSepW(pwsz[2]))
            return cwc <= 241 ? RTPATHFORM::Plain : RTPATHFORM::Long;
        return cwc <= 240 ? RTPATHFORM::Plain : RTPATHFORM::Long;
    }
    if (RTPathIsSepW(pwsz[0]))
        return cwc <= 241 ? RTPATHFORM::Plain : RTPATHFORM::Long;
    /* Relative: the current directory (length with terminator) goes in front. */
    const DWORD cwcCwd = GetCurrentDirectoryW(0, NULL);
    return cwc + cwcCwd <= 242 ? RTPATHFORM::Plain : RTPATHFORM::Long;
}

} /* namespace */

int RTPathToPlatformUtf16(RTUTF16 **ppwszPath, const char *pszPath)
{
    *ppwszPath = NULL;
    if (!RT_VALID_PTR(pszPath))
        return RTERR_INVALID_POINTER;
    RTUTF16 *pwsz = NULL;
    int rc = RTStrToUtf16(pszPath, &pwsz);
    if (RT_FAILURE(rc))
        return rc;
    if (rtPathChooseForm(&pwsz) == RTPATHFORM::Plain)
    {
        *ppwszPath = pwsz;
        return 0;
    }
    RTStrRelease(pwsz);

    UNICODE_STRING NtName;
    HANDLE hRootDir;
    rc = RTNtNameFromPath(&NtName, &hRootDir, pszPath);
    if (RT_FAILURE(rc))
        return rc;
    /* '\??\C:\x' becomes '\\?\C:\x'. Other NT names (raw NT paths) have no Win32 form. The
       name ends in a terminator, so a shorter one fails the comparison in time. */
    RTUTF16 *pwszNt = (RTUTF16 *)NtName.Buffer;
    if (pwszNt[0] == '\\' && pwszNt[1] == '?' && pwszNt[2] == '?' && pwszNt[3] == '\\')
    {
        pwszNt[1] = '\\';
        *ppwszPath = pwszNt;
        return 0;
    }
    RTNtNameFree(&NtName);
    return RTERR_FILENAME_TOO_LONG;
}

void RTPathFreePlatformUtf16(RTUTF16 *pwszPath)
{
    RTStrRelease(pwszPath);
}
