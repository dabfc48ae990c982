/* The installer's user messages: message boxes titled "Quarnell Installer" in an interactive
   run, console lines in a silent one, and the plain error writers for the details.
   USER32.DLL is bound on the first box (lazy import tables). */
#include "QarnStubMessages.h"
#include "QarnStubRunLog.h"

#include <rt/format.h>
#include <rt/message.h>
#include <rt/stream.h>
#include <rt/string.h>

#include <windows.h>

bool g_fQarnSilent = false;
uint32_t g_cQarnVerbosity = 0;

static const char g_szTitle[] = "Quarnell Installer";
static const WCHAR g_wszTitle[] = L"Quarnell Installer";

/* A modal box on the desktop; its result is of no interest (it only has OK). A text that is
   not valid UTF-8 still reaches the user through the ANSI box. */
static void showBox(const char *pszText, UINT fIcon)
{
    LogMessageBox(fIcon == MB_ICONERROR ? "error" : "info", pszText);
    RTUTF16 *pwszText = nullptr;
    int rc = RTStrToUtf16(pszText, &pwszText);
    if (RT_SUCCESS(rc))
    {
        MessageBoxW(GetDesktopWindow(), (LPCWSTR)pwszText, g_wszTitle, fIcon);
        RTStrRelease(pwszText);
    }
    else
        MessageBoxA(GetDesktopWindow(), pszText, g_szTitle, fIcon);
}

static int showErrorV(const char *pszFormat, va_list va)
{
    char *pszText = nullptr;
    RTFmtAllocV(&pszText, pszFormat, va, __FILE__);
    if (!pszText)
        return QARN_EXIT_FAILURE;
    if (*pszText)
    {
        if (g_fQarnSilent)
            RTMsgOutError("%s", pszText);
        else
            showBox(pszText, MB_ICONERROR);
    }
    RTStrRelease(pszText);
    return QARN_EXIT_FAILURE;
}

int ShowError(const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    showErrorV(pszFormat, va);
    va_end(va);
    return QARN_EXIT_FAILURE;
}

void ShowInfo(const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    char *pszText = nullptr;
    RTFmtAllocV(&pszText, pszFormat, va, __FILE__);
    va_end(va);
    if (!pszText)
        return;
    if (g_fQarnSilent)
        RTPrintfOut("%s\n", pszText);
    else
        showBox(pszText, MB_ICONINFORMATION);
    RTStrRelease(pszText);
}

int ShowSyntaxError(const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    ShowError("%N", pszFormat, &va);
    va_end(va);
    return QARN_EXIT_SYNTAX_ERROR;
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

int PrintErrorExit(const char *pszFormat, ...)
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
