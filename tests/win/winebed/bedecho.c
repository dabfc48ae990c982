/* bedecho: a windowed program that tells the Wine test bed what it was started with, for the
   tests of the launcher. It writes to standard output, one item per line:
     cmdline HEX      the raw command line (UTF-16 units, four hex digits each)
     arg HEX          one line per argument as CommandLineToArgvW splits the command line
     cwd HEX          the working directory
     env HEX          one line per environment variable ("NAME=VALUE")
     wow64 0|1        whether it runs as a 32-bit process on a 64-bit host
     stdin HEX        what came on standard input, as bytes (only with BEDECHO_STDIN=1)
   and "stderr-check" on standard error. Environment controls:
     BEDECHO_EXIT    exit code, decimal or 0x hex (default 0)
     BEDECHO_SLEEP   milliseconds to sleep before exiting
     BEDECHO_STDIN   1: read standard input to its end first */
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

static void writeOut(HANDLE hOut, const char *pch, size_t cb)
{
    DWORD cbWritten;
    while (cb)
    {
        if (!WriteFile(hOut, pch, (DWORD)cb, &cbWritten, NULL) || !cbWritten)
            return;
        pch += cbWritten;
        cb -= cbWritten;
    }
}

static void writeHexLine(HANDLE hOut, const char *pszKey, const void *pv, size_t cUnits, int fWide)
{
    static char s_szLine[1 << 20];
    size_t off = (size_t)snprintf(s_szLine, sizeof(s_szLine), "%s ", pszKey);
    for (size_t i = 0; i < cUnits && off + 8 < sizeof(s_szLine); i++)
        off += (size_t)snprintf(s_szLine + off, sizeof(s_szLine) - off, fWide ? "%04x" : "%02x",
                                fWide ? ((const unsigned short *)pv)[i] : ((const unsigned char *)pv)[i]);
    s_szLine[off++] = '\n';
    writeOut(hOut, s_szLine, off);
}

static DWORD envNumber(const wchar_t *pwszName, DWORD dwDefault)
{
    wchar_t wszValue[64];
    DWORD cch = GetEnvironmentVariableW(pwszName, wszValue, 64);
    if (!cch || cch >= 64)
        return dwDefault;
    return (DWORD)wcstoul(wszValue, NULL, 0);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR pszCmdLine, int nShow)
{
    HANDLE hOut = GetStdHandle(STD_OUTPUT_HANDLE);
    const wchar_t *pwszCmdLine = GetCommandLineW();
    writeHexLine(hOut, "cmdline", pwszCmdLine, wcslen(pwszCmdLine), 1);
    int cArgs = 0;
    wchar_t **papwszArgs = CommandLineToArgvW(pwszCmdLine, &cArgs);
    for (int i = 0; papwszArgs && i < cArgs; i++)
        writeHexLine(hOut, "arg", papwszArgs[i], wcslen(papwszArgs[i]), 1);
    LocalFree(papwszArgs);

    wchar_t wszCwd[MAX_PATH * 2];
    DWORD cchCwd = GetCurrentDirectoryW(MAX_PATH * 2, wszCwd);
    writeHexLine(hOut, "cwd", wszCwd, cchCwd < MAX_PATH * 2 ? cchCwd : 0, 1);

    wchar_t *pwszEnv = GetEnvironmentStringsW();
    for (const wchar_t *pwsz = pwszEnv; pwsz && *pwsz; pwsz += wcslen(pwsz) + 1)
        writeHexLine(hOut, "env", pwsz, wcslen(pwsz), 1);
    FreeEnvironmentStringsW(pwszEnv);

    BOOL fWow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &fWow64);
    writeOut(hOut, fWow64 ? "wow64 1\n" : "wow64 0\n", 8);

    if (envNumber(L"BEDECHO_STDIN", 0) == 1)
    {
        static unsigned char s_abInput[65536];
        size_t cbInput = 0;
        DWORD cbRead;
        HANDLE hIn = GetStdHandle(STD_INPUT_HANDLE);
        while (cbInput < sizeof(s_abInput)
               && ReadFile(hIn, s_abInput + cbInput, (DWORD)(sizeof(s_abInput) - cbInput), &cbRead, NULL)
               && cbRead)
            cbInput += cbRead;
        writeHexLine(hOut, "stdin", s_abInput, cbInput, 0);
    }
    writeOut(GetStdHandle(STD_ERROR_HANDLE), "stderr-check\n", 13);

    DWORD cMsSleep = envNumber(L"BEDECHO_SLEEP", 0);
    if (cMsSleep)
        Sleep(cMsSleep);
    ExitProcess(envNumber(L"BEDECHO_EXIT", 0));
}
