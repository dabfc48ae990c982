/* The executable's path: reading it from the system (the one reader, for the entry and for
   initialisation) and splitting it into directory and name, once by the entry's simple rule
   and once by the root-aware rule of initialisation. */
#include <rt/err.h>
#include <rt/path.h>
#include <rt/initterm.h>
#include <rt/utf16.h>

#include "init-win.h"
#include "nocrt-startup-win.h"

#include <windows.h>


void rtNoCrtSplitExecPath(const char *pszPath, uint32_t cchPath, uint32_t *pcchDir, uint32_t *poffName)
{
    uint32_t offName = 0;
    for (uint32_t off = 0; off < cchPath; off++)
        if (RTPathIsSep(pszPath[off]) || pszPath[off] == ':')
            offName = off + 1;

    /* Trailing separators go, except the one after a drive letter ("C:\"). */
    uint32_t cchDir = offName;
    while (cchDir >= 2 && RTPathIsSep(pszPath[cchDir - 1]) && pszPath[cchDir - 2] != ':')
        cchDir--;
    *pcchDir = cchDir;
    *poffName = offName;
}

size_t rtPathSplitSimple(const char *pszPath, size_t *pcchDir, ptrdiff_t *poffName)
{
    size_t cchRoot = 0;
    if (((pszPath[0] >= 'A' && pszPath[0] <= 'Z') || (pszPath[0] >= 'a' && pszPath[0] <= 'z')) && pszPath[1] == ':')
        cchRoot = 2;
    else if (RTPathIsSep(pszPath[0]) && RTPathIsSep(pszPath[1]) && pszPath[2] && !RTPathIsSep(pszPath[2]))
    {
        /* Server-share root: the server name; the slash after it joins the slashes below. */
        cchRoot = 2;
        while (pszPath[cchRoot] && !RTPathIsSep(pszPath[cchRoot]))
            cchRoot++;
    }
    while (RTPathIsSep(pszPath[cchRoot]))
        cchRoot++;

    /* The name follows the last slash after the root; the walk to it measures the path. */
    size_t offName = cchRoot;
    size_t cchPath = cchRoot;
    for (; pszPath[cchPath]; cchPath++)
        if (RTPathIsSep(pszPath[cchPath]))
            offName = cchPath + 1;
    bool const fHasName = offName < cchPath;

    /* With a name the directory ends at the slash before it (or is the root); the slashes
       that end the directory go, down to the root. */
    size_t cchDir = fHasName ? offName : cchPath;
    while (cchDir > cchRoot && RTPathIsSep(pszPath[cchDir - 1]))
        cchDir--;

    *pcchDir = cchDir;
    *poffName = fHasName ? (ptrdiff_t)offName : -1;
    return cchPath;
}

int rtProcInitExePath(char *pszPath, size_t cbPath)
{
    WCHAR wszPath[RTPATH_MAX];
    DWORD cwc = GetModuleFileNameW(nullptr /*the executable*/, wszPath, RTPATH_MAX);
    if (!cwc)
        return RTErrConvertFromWin32(GetLastError());
    wszPath[cwc < RTPATH_MAX ? cwc : RTPATH_MAX - 1] = 0;
    int rc = RTUtf16ToUtf8Ex((const RTUTF16 *)wszPath, RTSTR_MAX, &pszPath, cbPath, nullptr);
    return RT_FAILURE(rc) ? rc : 0;
}
