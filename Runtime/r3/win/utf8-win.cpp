/* Conversion of UTF-8 texts into the process's ANSI code page, for console output. */
#include <windows.h>

#include <rt/err.h>
#include <rt/mem.h>
#include <rt/string.h>

#include "../../common/string/utf-internal.h"

namespace {

/* The status of a failed platform call; a missing error code must not read as success. */
int rtStrAnsiLastError()
{
    int rc = RTErrConvertFromWinError(GetLastError());
    return RT_FAILURE(rc) ? rc : RTERR_NO_TRANSLATION;
}

} /* namespace */

int rtStrToAnsiCodePagePrefix(char **ppszDst, const char *pchSrc, size_t cchSrc, const char *pszTag)
{
    *ppszDst = NULL;
    if (!cchSrc || *pchSrc == '\0' || GetACP() == CP_UTF8)
        return rtStrToAnsiAsCopy(ppszDst, pchSrc, cchSrc);     /* nothing to translate */

    RTUTF16 *pwsz = NULL;
    int rc = RTStrToUtf16Ex(pchSrc, cchSrc, &pwsz, 0, NULL, pszTag);
    if (RT_FAILURE(rc))
        return rc;

    /* The whole text with its terminator, no default character: characters the code page
       lacks become the platform's default character. The first call measures, the second
       converts; a failure of either is the one platform failure below. */
    LPCWCH const pwch = (LPCWCH)pwsz;
    char *pszAnsi = NULL;
    int const cb = WideCharToMultiByte(CP_ACP, 0, pwch, -1, NULL, 0, NULL, NULL);
    if (cb > 0)
        pszAnsi = (char *)RTMemAllocTag((size_t)cb, pszTag);
    if (cb > 0 && !pszAnsi)
        rc = RTERR_NO_TMP_MEMORY;
    else if (cb > 0 && WideCharToMultiByte(CP_ACP, 0, pwch, -1, pszAnsi, cb, NULL, NULL) > 0)
        *ppszDst = pszAnsi;
    else
    {
        rc = rtStrAnsiLastError();
        RTMemFree(pszAnsi);
    }
    RTStrRelease(pwsz);
    return rc;
}

int RTStrToAnsiCodePage(char **ppszDst, const char *pszSrc, const char *pszTag)
{
    return rtStrToAnsiCodePagePrefix(ppszDst, pszSrc, RTSTR_MAX, pszTag);
}
