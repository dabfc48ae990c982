/* Message lines: each line of a message goes out as "<program>: <kind><line>", one locked
   print per line, so a multi-line message stays readable among other output. */
#include <rt/message.h>

#include <rt/err.h>
#include <rt/format.h>
#include <rt/process.h>
#include <rt/stream.h>
#include <rt/string.h>

namespace {

/* The file-name part of the executable's path; cached once the path is known (before that
   the name is empty, and looked at again next time). */
const char *rtMsgProgramName(void)
{
    static const char *s_pszName = nullptr;
    if (s_pszName)
        return s_pszName;
    if (!g_rtExecPath.cchPath || g_rtExecPath.offName >= sizeof(g_rtExecPath.szPath))
        return "";
    s_pszName = &g_rtExecPath.szPath[g_rtExecPath.offName];
    return s_pszName;
}

bool rtMsgHasLineFeed(const char *psz)
{
    for (; *psz; psz++)
        if (*psz == '\n')
            return true;
    return false;
}

void rtMsgOutWorker(PRTSTREAM pStream, const char *pszKind, const char *pszFormat, va_list args)
{
    if (!pszFormat || !*pszFormat || (pszFormat[0] == '\n' && pszFormat[1] == '\0'))
    {
        RTStreamPrintf(pStream, "\n");
        return;
    }

    const char *pszName = rtMsgProgramName();
    va_list argsRetry;
    va_copy(argsRetry, args);
    char *pszText = nullptr;
    ptrdiff_t cchText = RTFmtAllocV(&pszText, pszFormat, args, __FILE__);
    if (cchText < 0 || !pszText)
    {
        /* No memory for the text: print it directly, without splitting it into lines. */
        RTStreamPrintf(pStream, "%s: %s", pszName, pszKind);
        RTStreamPrintfV(pStream, pszFormat, argsRetry);
        if (!rtMsgHasLineFeed(pszFormat))
            RTStreamPrintf(pStream, "\n");
        va_end(argsRetry);
        return;
    }
    va_end(argsRetry);

    const char *pszLine = pszText;
    while (*pszLine)
    {
        size_t cchLine = 0;
        while (pszLine[cchLine] && pszLine[cchLine] != '\n')
            cchLine++;
        if (!cchLine)
            RTStreamPrintf(pStream, "\n");
        else
            RTStreamPrintf(pStream, "%s: %s%.*s\n", pszName, pszKind, (int)cchLine, pszLine);
        pszLine += cchLine;
        if (*pszLine == '\n')
            pszLine++;
    }
    RTStrRelease(pszText);
}

} /* namespace */

int RTMsgOutErrorV(const char *pszFormat, va_list args)
{
    rtMsgOutWorker(g_pStreamStdErr, "error: ", pszFormat, args);
    return 0;
}

int RTMsgOutError(const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    rtMsgOutWorker(g_pStreamStdErr, "error: ", pszFormat, va);
    va_end(va);
    return 0;
}

int RTMsgOutWarning(const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    rtMsgOutWorker(g_pStreamStdErr, "warning: ", pszFormat, va);
    va_end(va);
    return 0;
}

int RTMsgOutInfoV(const char *pszFormat, va_list args)
{
    rtMsgOutWorker(g_pStreamStdOut, "info: ", pszFormat, args);
    return 0;
}

int RTMsgOutInfo(const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    rtMsgOutWorker(g_pStreamStdOut, "info: ", pszFormat, va);
    va_end(va);
    return 0;
}

int RTMsgOutInitFailure(int rcInit)
{
    /* The line without a program name is the tail of the one with it. */
    static const char s_szWithName[] = "%s: fatal error: RTR3Init: %Rrc\n";
    static const char *const s_pszWithoutName = &s_szWithName[sizeof("%s: ") - 1];
    uint32_t const offName = g_rtExecPath.offName;
    if (   offName != 0
        && offName < sizeof(g_rtExecPath.szPath)
        && g_rtExecPath.szPath[0] != '\0'
        && g_rtExecPath.szPath[offName] != '\0')
        RTStreamPrintf(g_pStreamStdErr, s_szWithName, &g_rtExecPath.szPath[offName], rcInit);
    else
        RTStreamPrintf(g_pStreamStdErr, s_pszWithoutName, rcInit);
    return 3;
}
