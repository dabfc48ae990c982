/* Records the installer's user messages for the tests (see QarnStubMessagesCapture.h). */
#include "QarnStubMessagesCapture.h"

#include "QarnStubMessages.h"
#include "QarnStubRunLog.h"

#include <rt/format.h>
#include <rt/getopt.h>
#include <rt/string.h>

namespace {

std::vector<CapturedMessage> g_Captured;

void Record(CapturedKind Kind, const char *pszFormat, va_list va)
{
    char *pszText = NULL;
    RTFmtAllocV(&pszText, pszFormat, va, __FILE__);
    g_Captured.push_back({ Kind, RunIsSilent(), pszText ? pszText : "<format failed>" });
    RTStrRelease(pszText);
}

void CaptureGetOptError(const char *pszFormat, va_list va)
{
    Record(CapturedKind::GetOptError, pszFormat, va);
}

} /* namespace */

void MessagesCaptureReset()
{
    g_Captured.clear();
    RTGetOptSetErrorOutput(CaptureGetOptError);
}

const std::vector<CapturedMessage> &MessagesCaptured()
{
    // This refers to the live list: a later message or reset changes it, so copy it to keep it.
    return g_Captured;
}

std::vector<std::string> MessagesCapturedOf(CapturedKind Kind)
{
    std::vector<std::string> Texts;
    for (const CapturedMessage &Msg : g_Captured)
        if (Msg.Kind == Kind)
            Texts.push_back(Msg.Text);
    return Texts;
}

std::string MessagesCapturedText()
{
    std::string Texts;
    for (const CapturedMessage &Msg : g_Captured)
        Texts += Msg.Text + "\n";
    return Texts;
}

QarnExitCode ShowError(const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    Record(CapturedKind::Error, pszFormat, va);
    va_end(va);
    return QARN_EXIT_FAILURE;
}

void ShowInfo(const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    Record(CapturedKind::Info, pszFormat, va);
    va_end(va);
}

QarnExitCode ShowSyntaxError(const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    Record(CapturedKind::SyntaxError, pszFormat, va);
    va_end(va);
    return QARN_EXIT_SYNTAX_ERROR;
}

void LogNote(const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    Record(CapturedKind::Note, pszFormat, va);
    va_end(va);
}

void PrintError(const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    Record(CapturedKind::Print, pszFormat, va);
    va_end(va);
}

QarnExitCode PrintErrorExit(const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    Record(CapturedKind::Print, pszFormat, va);
    va_end(va);
    return QARN_EXIT_FAILURE;
}

int PrintErrorRc(int rc, const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    Record(CapturedKind::Print, pszFormat, va);
    va_end(va);
    return rc;
}

void LogRunEvent(const char *pszPrefix, const char *pszText)
{
    g_Captured.push_back({ CapturedKind::RunLog, RunIsSilent(), std::string(pszPrefix) + pszText });
}

void MuteRunLogCopy(bool fMute)
{
    (void)fMute;
}
