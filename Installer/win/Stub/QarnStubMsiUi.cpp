/* The external user-interface handler of the Windows Installer, filtered to the messages an
   administrator needs for a failed run: fatal exits, errors and warnings (a refused launch
   condition's text, an error custom action's message). It only listens: it answers 0, so the
   Windows Installer goes on to show the message through its own interface as it would
   without the handler (at UI level none: not at all). */
#include "QarnStubMessages.h"
#include "QarnStubMsiUi.h"
#include "QarnStubRunLog.h"

#include <rt/stream.h>
#include <rt/string.h>
#include <rt/text-table.h>
#include <rt/utf16.h>

#include <windows.h>
#include <msi.h>

namespace {

constexpr DWORD g_fMessageFilter = INSTALLLOGMODE_FATALEXIT | INSTALLLOGMODE_ERROR | INSTALLLOGMODE_WARNING;
constexpr UINT g_fMessageKindMask = 0xFF000000;

/* The label of each kind of message the filter lets through, by the kind's number. */
constexpr size_t kindKey(UINT uKind)
{
    return uKind >> 24;
}
constexpr RTTEXTKEYED g_aLabels[] =
{
    { kindKey(INSTALLMESSAGE_FATALEXIT), "Windows Installer fatal error: " },
    { kindKey(INSTALLMESSAGE_ERROR),     "Windows Installer error: " },
    { kindKey(INSTALLMESSAGE_WARNING),   "Windows Installer warning: " },
};
constexpr auto g_Labels = RT_TEXT_TABLE(g_aLabels);

/* Each line of the message on standard error, behind the label; the run log takes the whole
   message as one line. */
void printLines(const char *pszLabel, const char *pszText)
{
    MuteRunLogCopy(true);
    const char *pszLine = pszText;
    while (*pszLine)
    {
        const char *pszEnd = pszLine;
        while (*pszEnd && *pszEnd != '\n')
            pszEnd++;
        RTStreamPrintf(g_pStreamStdErr, "%s%.*s\n", pszLabel, (int)(pszEnd - pszLine), pszLine);
        pszLine = *pszEnd ? pszEnd + 1 : pszEnd;
    }
    MuteRunLogCopy(false);
    LogRunEvent(pszLabel, pszText);
}

INT CALLBACK onMessage(LPVOID pvContext, UINT uMessageType, LPCWSTR pwszMessage)
{
    (void)pvContext;
    const char *pszLabel = g_Labels.text(kindKey(uMessageType & g_fMessageKindMask));
    if (!pszLabel || !pwszMessage || !*pwszMessage)
        return 0;
    char *pszText = nullptr;
    if (RT_FAILURE(RTUtf16ToUtf8Ex((const RTUTF16 *)pwszMessage, RTSTR_MAX, &pszText, 0, nullptr)))
        return 0;
    /* One line feed between lines (the Windows Installer writes CR LF), none at the end. */
    size_t cch = 0;
    for (const char *psz = pszText; *psz; psz++)
        if (!(psz[0] == '\r' && psz[1] == '\n'))
            pszText[cch++] = *psz;
    while (cch && (pszText[cch - 1] == '\n' || pszText[cch - 1] == '\r'))
        cch--;
    pszText[cch] = '\0';
    if (cch && RunIsSilent() && RunIsVerbose())
        printLines(pszLabel, pszText);
    else if (cch)
        LogRunEvent(pszLabel, pszText);
    RTStrRelease(pszText);
    return 0; /* not handled: the Windows Installer's own interface decides */
}

bool g_fListening = false;

} /* namespace */

void ListenToWindowsInstaller(void)
{
    if (g_fListening)
        return;
    g_fListening = true;
    MsiSetExternalUIW(onMessage, g_fMessageFilter, nullptr);
}
