/* winrun: runs one Windows program for the Wine test bed and reports its full exit code.

   Wine hands only the low 8 bits of a Windows exit code to Linux, so the test bed starts
   the program under test through this launcher, which waits for it inside Wine and writes
   what GetExitCodeProcess says into a result file.

   Usage: winrun.exe REQUESTFILE
   REQUESTFILE is UTF-8 text, one item per line, "key value". Every text value is given as
   UTF-16 code units in hex, four digits each, so that any command line can be passed,
   including one that is not valid UTF-16 (a lone surrogate, say):
     result  HEX    file that receives the outcome (required)
     pidfile HEX    file that receives the process id of the program, before it runs
     app     HEX    application name for CreateProcessW (else taken from the command line)
     cmdline HEX    the exact command line
     cwd     HEX    working directory
     set     HEX    "NAME=VALUE": set a variable in the program's environment
     unset   HEX    "NAME": remove a variable from it
     timeout MS     give up after so many milliseconds (decimal; default: wait forever)
   The outcome is one line: "exit CODE" (decimal, unsigned), "timeout", or
   "error STEP WIN32ERROR". The program inherits standard input, output and error; it runs
   in a job, and whatever it leaves running when it ends (or times out) is ended with it. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

enum { WINRUN_EXIT_TIMEOUT = 124, WINRUN_EXIT_ERROR = 125 };

static wchar_t *g_pwszResultPath;

static void writeTextFile(const wchar_t *pwszPath, const char *pszText)
{
    HANDLE hFile = CreateFileW(pwszPath, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    DWORD cbWritten;
    WriteFile(hFile, pszText, (DWORD)strlen(pszText), &cbWritten, NULL);
    CloseHandle(hFile);
}

static void reportResult(const char *pszText)
{
    if (g_pwszResultPath)
        writeTextFile(g_pwszResultPath, pszText);
}

static int failStep(const char *pszStep, DWORD dwErr)
{
    char szLine[128];
    snprintf(szLine, sizeof(szLine), "error %s %lu\n", pszStep, (unsigned long)dwErr);
    reportResult(szLine);
    fprintf(stderr, "winrun: %s", szLine);
    return WINRUN_EXIT_ERROR;
}

static int hexDigit(char ch)
{
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

/* Decodes groups of four hex digits into a new NUL-terminated UTF-16 text; NULL on bad input. */
static wchar_t *decodeHexUtf16(const char *pszHex)
{
    size_t cchHex = strlen(pszHex);
    if (cchHex % 4 != 0)
        return NULL;
    wchar_t *pwsz = (wchar_t *)malloc((cchHex / 4 + 1) * sizeof(wchar_t));
    if (!pwsz)
        return NULL;
    for (size_t i = 0; i < cchHex / 4; i++)
    {
        unsigned uUnit = 0;
        for (size_t j = 0; j < 4; j++)
        {
            int iDigit = hexDigit(pszHex[i * 4 + j]);
            if (iDigit < 0)
            {
                free(pwsz);
                return NULL;
            }
            uUnit = uUnit * 16 + (unsigned)iDigit;
        }
        pwsz[i] = (wchar_t)uUnit;
    }
    pwsz[cchHex / 4] = 0;
    return pwsz;
}

typedef struct WINRUNREQUEST
{
    wchar_t *pwszApp;
    wchar_t *pwszCmdLine;
    wchar_t *pwszCwd;
    wchar_t *pwszPidFile;
    DWORD    cMsTimeout;
} WINRUNREQUEST;

static int applyEnvSet(const wchar_t *pwszAssignment)
{
    /* Names of the hidden per-drive variables start with '=', so look for the separator
       after the first character. */
    const wchar_t *pwszEq = pwszAssignment[0] ? wcschr(pwszAssignment + 1, L'=') : NULL;
    if (!pwszEq)
        return 0;
    size_t cchName = (size_t)(pwszEq - pwszAssignment);
    wchar_t *pwszName = (wchar_t *)malloc((cchName + 1) * sizeof(wchar_t));
    if (!pwszName)
        return 0;
    memcpy(pwszName, pwszAssignment, cchName * sizeof(wchar_t));
    pwszName[cchName] = 0;
    BOOL fOk = SetEnvironmentVariableW(pwszName, pwszEq + 1);
    free(pwszName);
    return fOk ? 1 : 0;
}

/* Reads the request file; applies environment changes to this process right away, since the
   program inherits the environment. Returns 0 or the exit code of the failure. */
static int readRequest(const wchar_t *pwszRequestPath, WINRUNREQUEST *pRequest)
{
    memset(pRequest, 0, sizeof(*pRequest));
    pRequest->cMsTimeout = INFINITE;
    FILE *pFile = _wfopen(pwszRequestPath, L"rb");
    if (!pFile)
        return failStep("open-request", GetLastError());

    static char s_szLine[262144];
    while (fgets(s_szLine, sizeof(s_szLine), pFile))
    {
        size_t cch = strlen(s_szLine);
        while (cch && (s_szLine[cch - 1] == '\n' || s_szLine[cch - 1] == '\r'))
            s_szLine[--cch] = 0;
        if (!cch)
            continue;
        char *pszValue = strchr(s_szLine, ' ');
        if (pszValue)
            *pszValue++ = 0;
        else
            pszValue = s_szLine + cch;

        if (!strcmp(s_szLine, "timeout"))
        {
            pRequest->cMsTimeout = (DWORD)strtoul(pszValue, NULL, 10);
            continue;
        }
        wchar_t *pwszValue = decodeHexUtf16(pszValue);
        if (!pwszValue)
        {
            fclose(pFile);
            return failStep("bad-hex-value", ERROR_INVALID_DATA);
        }
        if (!strcmp(s_szLine, "result"))
            g_pwszResultPath = pwszValue;
        else if (!strcmp(s_szLine, "pidfile"))
            pRequest->pwszPidFile = pwszValue;
        else if (!strcmp(s_szLine, "app"))
            pRequest->pwszApp = pwszValue;
        else if (!strcmp(s_szLine, "cmdline"))
            pRequest->pwszCmdLine = pwszValue;
        else if (!strcmp(s_szLine, "cwd"))
            pRequest->pwszCwd = pwszValue;
        else if (!strcmp(s_szLine, "set"))
        {
            int fOk = applyEnvSet(pwszValue);
            free(pwszValue);
            if (!fOk)
            {
                fclose(pFile);
                return failStep("set-env", GetLastError());
            }
        }
        else if (!strcmp(s_szLine, "unset"))
        {
            SetEnvironmentVariableW(pwszValue, NULL); /* absent already is fine */
            free(pwszValue);
        }
        else
        {
            fclose(pFile);
            return failStep("unknown-request-key", ERROR_INVALID_DATA);
        }
    }
    fclose(pFile);
    if (!g_pwszResultPath)
        return failStep("no-result-file", ERROR_INVALID_DATA);
    if (!pRequest->pwszCmdLine && !pRequest->pwszApp)
        return failStep("no-command-line", ERROR_INVALID_DATA);
    return 0;
}

/* Standard handles of a process started from Linux need not be inheritable; duplicate them
   so that the program gets them whatever their flags. */
static HANDLE inheritableStdHandle(DWORD idStd)
{
    HANDLE h = GetStdHandle(idStd);
    HANDLE hDup = NULL;
    if (h == NULL || h == INVALID_HANDLE_VALUE)
        return h;
    if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &hDup, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        return h;
    return hDup;
}

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: winrun.exe REQUESTFILE\n");
        return WINRUN_EXIT_ERROR;
    }
    WINRUNREQUEST Request;
    int rc = readRequest(argv[1], &Request);
    if (rc)
        return rc;

    HANDLE hJob = CreateJobObjectW(NULL, NULL);
    if (hJob)
    {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION Limits;
        memset(&Limits, 0, sizeof(Limits));
        Limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(hJob, JobObjectExtendedLimitInformation, &Limits, sizeof(Limits));
    }

    STARTUPINFOW StartInfo;
    memset(&StartInfo, 0, sizeof(StartInfo));
    StartInfo.cb = sizeof(StartInfo);
    StartInfo.dwFlags = STARTF_USESTDHANDLES;
    StartInfo.hStdInput = inheritableStdHandle(STD_INPUT_HANDLE);
    StartInfo.hStdOutput = inheritableStdHandle(STD_OUTPUT_HANDLE);
    StartInfo.hStdError = inheritableStdHandle(STD_ERROR_HANDLE);

    PROCESS_INFORMATION ProcInfo;
    memset(&ProcInfo, 0, sizeof(ProcInfo));
    if (!CreateProcessW(Request.pwszApp, Request.pwszCmdLine, NULL, NULL, TRUE,
                        CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, NULL, Request.pwszCwd,
                        &StartInfo, &ProcInfo))
        return failStep("CreateProcessW", GetLastError());
    if (hJob && !AssignProcessToJobObject(hJob, ProcInfo.hProcess))
    {
        CloseHandle(hJob);
        hJob = NULL;
    }
    if (Request.pwszPidFile)
    {
        char szPid[32];
        snprintf(szPid, sizeof(szPid), "%lu\n", (unsigned long)ProcInfo.dwProcessId);
        writeTextFile(Request.pwszPidFile, szPid);
    }
    ResumeThread(ProcInfo.hThread);
    CloseHandle(ProcInfo.hThread);

    DWORD dwWait = WaitForSingleObject(ProcInfo.hProcess, Request.cMsTimeout);
    if (dwWait == WAIT_TIMEOUT)
    {
        if (hJob)
            TerminateJobObject(hJob, 1);
        TerminateProcess(ProcInfo.hProcess, 1);
        reportResult("timeout\n");
        return WINRUN_EXIT_TIMEOUT;
    }
    if (dwWait != WAIT_OBJECT_0)
        return failStep("WaitForSingleObject", GetLastError());

    DWORD dwExit = 0;
    if (!GetExitCodeProcess(ProcInfo.hProcess, &dwExit))
        return failStep("GetExitCodeProcess", GetLastError());
    /* Leftover children would hold the standard handles open and keep the caller waiting. */
    if (hJob)
        TerminateJobObject(hJob, 1);

    char szLine[64];
    snprintf(szLine, sizeof(szLine), "exit %lu\n", (unsigned long)dwExit);
    reportResult(szLine);
    return (int)(dwExit & 0xff);
}
