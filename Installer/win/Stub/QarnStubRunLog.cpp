/* The run log: a copy of the standard streams' text, cut into timestamped lines, appended to
   the file the administrator named. The installer may run as SYSTEM with a path in a
   directory other users can write to, so the file is opened without following a link
   planted at its name (a symbolic link, a junction, a second hard link), and a file it
   creates is readable and writable only by SYSTEM, the administrators and its owner (on a
   network share the machine that made it, so that its later runs may append). */
#include "QarnStubCmdLine.h"
#include "QarnStubFileAt.h"
#include "QarnStubResources.h"
#include "QarnStubRunLog.h"
#include "QarnStubRunLogLines.h"

#include <rt/err.h>
#include <rt/format.h>
#include <rt/mem.h>
#include <rt/message.h>
#include <rt/nt-path.h>
#include <rt/path.h>
#include <rt/private-sd.h>
#include <rt/process.h>
#include <rt/stream.h>
#include <rt/string.h>
#include <rt/utf16.h>

#include <windows.h>

namespace {

enum class RunLogState { Off, Holding, Writing };

struct RunLog
{
    RunLogState enmState;
    HANDLE hFile;
    char *pchHeld;          /* what was printed before the file was known */
    size_t cbHeld;
    bool fHeldLost;         /* out of memory while holding */
    int rcWriteFailure;     /* a failed write, warned about at the end */
    const char *pszPath;    /* the caller's path, named in the final warning */
    bool fCopyMuted;        /* a message is printed that the log takes whole */
    RunLogLines Lines;
};
RunLog g_RunLog;

void clockUtc(RunLogTime *pTime)
{
    SYSTEMTIME Now;
    GetSystemTime(&Now);
    pTime->uYear = Now.wYear;
    pTime->uMonth = Now.wMonth;
    pTime->uDay = Now.wDay;
    pTime->uHour = Now.wHour;
    pTime->uMinute = Now.wMinute;
    pTime->uSecond = Now.wSecond;
    pTime->uMilliseconds = Now.wMilliseconds;
}

void stopCopy(void)
{
    RTStreamSetStdCopy(nullptr, nullptr);
    g_RunLog.enmState = RunLogState::Off;
}

void closeFile(void)
{
    if (g_RunLog.hFile != INVALID_HANDLE_VALUE)
        CloseHandle(g_RunLog.hFile);
    g_RunLog.hFile = INVALID_HANDLE_VALUE;
}

/* One finished line. A failing write ends the log; it is reported at the end of the run, not
   here, where a stream of the run may be in the middle of a print. */
void writeLine(void *pvUser, const char *pch, size_t cch)
{
    (void)pvUser;
    if (g_RunLog.enmState == RunLogState::Holding)
    {
        char *pchNew = (char *)RTMemRealloc(g_RunLog.pchHeld, g_RunLog.cbHeld + cch);
        if (!pchNew)
        {
            g_RunLog.fHeldLost = true;
            return;
        }
        __builtin_memcpy(pchNew + g_RunLog.cbHeld, pch, cch);
        g_RunLog.pchHeld = pchNew;
        g_RunLog.cbHeld += cch;
        return;
    }
    if (g_RunLog.enmState != RunLogState::Writing)
        return;
    DWORD cbWritten = 0;
    if (!WriteFile(g_RunLog.hFile, pch, (DWORD)cch, &cbWritten, nullptr) || cbWritten != cch)
    {
        DWORD const dwErr = GetLastError();
        g_RunLog.rcWriteFailure = dwErr ? RTErrConvertFromWin32(dwErr) : RTERR_WRITE_ERROR;
        stopCopy();
        closeFile();
    }
}

void copyPrinted(void *pvUser, const char *pch, size_t cch)
{
    (void)pvUser;
    if (g_RunLog.enmState == RunLogState::Off || g_RunLog.fCopyMuted)
        return;
    if (pch)
        RunLogLinesAdd(&g_RunLog.Lines, pch, cch);
    else
        RunLogLinesEndPrint(&g_RunLog.Lines);
}

void dropHeld(void)
{
    RTMemFree(g_RunLog.pchHeld);
    g_RunLog.pchHeld = nullptr;
    g_RunLog.cbHeld = 0;
}

/* Opens pszPath for appending only, without following a reparse point (which Wine does not
   see in a Unix symbolic link). */
HANDLE openForAppending(const RTUTF16 *pwszPath, SECURITY_ATTRIBUTES *pSecAttr, DWORD dwDisposition)
{
    return CreateFileW((LPCWSTR)pwszPath, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, pSecAttr, dwDisposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

/* Appends to the file, creating it when missing; a name that is not one plain file (a
   symbolic link or junction, a directory, a device, a file with a second name) is refused. An
   existing file is opened as such, and a missing one made as a new file, never through
   whatever holds the name: a dangling link, which is missing to the one and there to the
   other, is refused as a link. */
int openLogFile(const char *pszPath, HANDLE *phFile)
{
    *phFile = INVALID_HANDLE_VALUE;
    RTFSPRIVATESECDESC SecDesc;
    int rc = RTFsBuildPrivateSecDesc(&SecDesc, RTFSPRIVATEUSER::Owner);
    if (RT_FAILURE(rc))
        return rc;
    RTUTF16 *pwszPath = nullptr;
    rc = RTPathToPlatformUtf16(&pwszPath, pszPath);
    if (RT_FAILURE(rc))
        return rc;
    SECURITY_ATTRIBUTES SecAttr;
    SecAttr.nLength = sizeof(SecAttr);
    SecAttr.lpSecurityDescriptor = &SecDesc;
    SecAttr.bInheritHandle = FALSE; /* the Windows Installer's processes get no handle to it */
    /* Append access only: every write lands at the end, also when another run appends. */
    HANDLE hFile = openForAppending(pwszPath, &SecAttr, OPEN_EXISTING);
    DWORD dwErr = GetLastError();
    if (hFile == INVALID_HANDLE_VALUE && dwErr == ERROR_FILE_NOT_FOUND)
    {
        hFile = openForAppending(pwszPath, &SecAttr, CREATE_NEW);
        dwErr = GetLastError();
        if (hFile == INVALID_HANDLE_VALUE && (dwErr == ERROR_FILE_EXISTS || dwErr == ERROR_ALREADY_EXISTS))
        {
            /* Another run may have made it just now. */
            hFile = openForAppending(pwszPath, &SecAttr, OPEN_EXISTING);
            dwErr = GetLastError();
            if (hFile == INVALID_HANDLE_VALUE && dwErr == ERROR_FILE_NOT_FOUND)
                rc = RTERR_IS_A_SYMLINK;
        }
    }
    RTPathFreePlatformUtf16(pwszPath);
    if (hFile == INVALID_HANDLE_VALUE)
        return RT_FAILURE(rc) ? rc : RTErrConvertFromWin32(dwErr);

    BY_HANDLE_FILE_INFORMATION Info;
    if (!GetFileInformationByHandle(hFile, &Info))
        rc = RTERR_OBJECT_TYPE_MISMATCH;
    else if (Info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        rc = RTERR_IS_A_SYMLINK;
    else if (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        rc = RTERR_IS_A_DIRECTORY;
    else if (Info.nNumberOfLinks != 1)
        rc = RTERR_OBJECT_TYPE_MISMATCH;
    else
        rc = CheckReachedWithoutLink(hFile, pszPath);
    if (RT_FAILURE(rc))
    {
        CloseHandle(hFile);
        return rc;
    }
    *phFile = hFile;
    return RTINF_SUCCESS;
}

void addStartLine(const QarnVersionInfo *pVersion)
{
    char szStart[128]; /* the longest version numbers and host fit */
    size_t cchStart = RTFmtToBuf(szStart, sizeof(szStart), "%s %u.%u.%ur%u, host: %s Windows, command line: ",
                                 g_szQarnProductName, pVersion->uMajor, pVersion->uMinor, pVersion->uBuild, pVersion->uRevision,
                                 IsHost64Bit() ? "64-bit" : "32-bit");
    RunLogLinesAdd(&g_RunLog.Lines, szStart, cchStart);
    char *pszCmdLine = nullptr;
    int rc = RTUtf16ToUtf8Ex((const RTUTF16 *)GetCommandLineW(), RTSTR_MAX, &pszCmdLine, 0, nullptr);
    RunLogLinesAddLine(&g_RunLog.Lines, RT_SUCCESS(rc) ? pszCmdLine : "(not valid UTF-16)");
    RTStrRelease(pszCmdLine);
}

} /* namespace */

void BeginRunLog(const QarnVersionInfo *pVersion)
{
    g_RunLog.enmState = RunLogState::Holding;
    g_RunLog.hFile = INVALID_HANDLE_VALUE;
    RunLogLinesInit(&g_RunLog.Lines, writeLine, nullptr, clockUtc);
    addStartLine(pVersion);
    RTStreamSetStdCopy(copyPrinted, nullptr);
}

void OpenRunLog(const char *pszLogFile)
{
    if (g_RunLog.enmState != RunLogState::Holding)
        return;
    if (!pszLogFile || !*pszLogFile)
    {
        stopCopy();
        dropHeld();
        return;
    }
    g_RunLog.pszPath = pszLogFile;
    int rc = openLogFile(pszLogFile, &g_RunLog.hFile);
    if (RT_FAILURE(rc))
    {
        stopCopy();
        dropHeld();
        /* One call for both warnings: the first format does not read the status. */
        bool const fNotPlain = rc == RTERR_IS_A_SYMLINK || rc == RTERR_OBJECT_TYPE_MISMATCH;
        RTMsgOutWarning(fNotPlain ? "Not writing the log file '%s': it is a link or not a plain file"
                                  : "Cannot open the log file '%s': %Rrc", pszLogFile, rc);
        return;
    }
    g_RunLog.enmState = RunLogState::Writing;
    if (g_RunLog.cbHeld)
        writeLine(nullptr, g_RunLog.pchHeld, g_RunLog.cbHeld);
    dropHeld();
    if (g_RunLog.fHeldLost)
        RunLogLinesAddLine(&g_RunLog.Lines, "(lines lost: out of memory)");
}

namespace {

/* One line: the parts, then the text as one print that ends the line; a line feed inside is
   text of the line (the line cutter escapes it), as only the one that ends a print ends a line. */
void logEvent(const char *pszName, const char *pszPrefix, const char *pszText)
{
    if (g_RunLog.enmState == RunLogState::Off)
        return;
    RunLogLines *pLines = &g_RunLog.Lines;
    RunLogLinesFinish(pLines);
    if (pszName)
    {
        RunLogLinesAdd(pLines, pszName, __builtin_strlen(pszName));
        RunLogLinesAdd(pLines, ": ", 2);
    }
    RunLogLinesAdd(pLines, pszPrefix, __builtin_strlen(pszPrefix));
    RunLogLinesAddLine(pLines, pszText);
}

} /* namespace */

void LogRunEvent(const char *pszPrefix, const char *pszText)
{
    logEvent(nullptr, pszPrefix, pszText);
}

void LogRunLine(const char *pszText)
{
    logEvent(nullptr, "", pszText);
}

void LogMessageBox(bool fError, const char *pszText)
{
    logEvent(nullptr, fError ? "box: error: " : "box: info: ", pszText);
}

void MuteRunLogCopy(bool fMute)
{
    g_RunLog.fCopyMuted = fMute;
}

void LogPrintedMessage(const char *pszKind, const char *pszText)
{
    /* The name the message lines carry; the run log starts after the runtime knows it. */
    logEvent(&g_rtExecPath.szPath[g_rtExecPath.offName], pszKind, pszText);
}

QarnExitCode EndRunLog(QarnExitCode rcExit)
{
    if (g_RunLog.enmState == RunLogState::Writing)
    {
        char szLine[32];
        RTFmtToBuf(szLine, sizeof(szLine), "Exit code: %d", rcExit);
        RunLogLinesFinish(&g_RunLog.Lines);
        RunLogLinesAddLine(&g_RunLog.Lines, szLine);
    }
    stopCopy();
    closeFile();
    dropHeld();
    if (g_RunLog.rcWriteFailure)
    {
        RTMsgOutWarning("Cannot write the log file '%s': %Rrc", g_RunLog.pszPath, g_RunLog.rcWriteFailure);
        g_RunLog.rcWriteFailure = 0;
    }
    return rcExit;
}
