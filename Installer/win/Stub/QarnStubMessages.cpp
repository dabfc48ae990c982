/* The installer's user messages: message boxes titled "Quarnell Installer" in an interactive
   run, console lines in a silent one, and the plain error writers for the details.
   USER32.DLL is bound on the first box (lazy import tables). */
#include "QarnStubCmdLine.h"
#include "QarnStubMessages.h"
#include "QarnStubRunLog.h"

#include <rt/format.h>
#include <rt/message.h>
#include <rt/stream.h>
#include <rt/string.h>

#include <windows.h>


static const WCHAR g_wszTitle[] = L"" QARN_PRODUCT_NAME;

/* A modal box on the desktop; its result is of no interest (it only has OK). A text that is
   not valid UTF-8 still reaches the user through the ANSI box. */
static void showBox(const char *pszText, UINT fIcon)
{
    LogMessageBox(fIcon == MB_ICONERROR, pszText);
    RTUTF16 *pwszText = nullptr;
    int rc = RTStrToUtf16(pszText, &pwszText);
    if (RT_SUCCESS(rc))
    {
        MessageBoxW(GetDesktopWindow(), (LPCWSTR)pwszText, g_wszTitle, fIcon);
        RTStrRelease(pwszText);
    }
    else
        MessageBoxA(GetDesktopWindow(), pszText, g_szQarnProductName, fIcon);
}

/* An error line of a silent run: on the console each of its lines behind the program's name,
   in the run log the whole message as one line. */
static void printErrorMessage(const char *pszText)
{
    MuteRunLogCopy(true);
    RTMsgOutError("%s", pszText);
    MuteRunLogCopy(false);
    LogPrintedMessage("error: ", pszText);
}

/* The one way a user message goes: formatted, then an error or information box, or in a
   silent run an error line on standard error or a plain line on standard output. An error
   that formats to nothing (or cannot be formatted) shows nothing; an empty information does. */
static void showV(UINT fIcon, const char *pszFormat, va_list va)
{
    char *pszText = nullptr;
    RTFmtAllocV(&pszText, pszFormat, va, __FILE__);
    if (!pszText)
        return;
    bool const fError = fIcon == MB_ICONERROR;
    if (*pszText || !fError)
    {
        if (!RunIsSilent())
            showBox(pszText, fIcon);
        else if (fError)
            printErrorMessage(pszText);
        else
            RTPrintfOut("%s\n", pszText);
    }
    RTStrRelease(pszText);
}

QarnExitCode ShowError(const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    showV(MB_ICONERROR, pszFormat, va);
    va_end(va);
    return QARN_EXIT_FAILURE;
}

void ShowInfo(const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    showV(MB_ICONINFORMATION, pszFormat, va);
    va_end(va);
}

void PrintParseError(const char *pszFormat, va_list va)
{
    char *pszText = nullptr;
    RTFmtAllocV(&pszText, pszFormat, va, __FILE__);
    if (pszText)
        printErrorMessage(pszText);
    RTStrRelease(pszText);
}

QarnExitCode ShowSyntaxError(const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    ShowError("%N", pszFormat, &va);
    va_end(va);
    return QARN_EXIT_SYNTAX_ERROR;
}

void LogNote(const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    char *pszText = nullptr;
    RTFmtAllocV(&pszText, pszFormat, va, __FILE__);
    va_end(va);
    if (pszText)
        LogRunLine(pszText);
    RTStrRelease(pszText);
}

static void printErrorV(const char *pszFormat, va_list *pva)
{
    RTStreamPrintf(g_pStreamStdErr, "error: %N\n", pszFormat, pva);
}

void PrintError(const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    printErrorV(pszFormat, &va);
    va_end(va);
}

QarnExitCode PrintErrorExit(const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    printErrorV(pszFormat, &va);
    va_end(va);
    return QARN_EXIT_FAILURE;
}

int PrintErrorRc(int rc, const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    printErrorV(pszFormat, &va);
    va_end(va);
    return rc;
}
