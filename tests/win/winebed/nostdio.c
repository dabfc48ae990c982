/* nostdio: starts a program the way a service does, without a console and without standard
   handles, waits for it and ends with its exit code (all 32 bits).
     nostdio PROGRAM [ARGUMENTS...]   the rest of the command line after nostdio's own name
   Exit code 0x7FFF0001 when the program cannot be started. */
#include <windows.h>
#include <wchar.h>

/* The command line after the first argument (this program's own name, quoted or not). */
static wchar_t *restOfCommandLine(wchar_t *pwsz)
{
    int fQuoted = 0;
    for (; *pwsz; pwsz++)
    {
        if (*pwsz == L'"')
            fQuoted = !fQuoted;
        else if ((*pwsz == L' ' || *pwsz == L'\t') && !fQuoted)
            break;
    }
    while (*pwsz == L' ' || *pwsz == L'\t')
        pwsz++;
    return pwsz;
}

int wmain(void)
{
    wchar_t *pwszChild = restOfCommandLine(GetCommandLineW());
    STARTUPINFOW Startup;
    ZeroMemory(&Startup, sizeof(Startup));
    Startup.cb = sizeof(Startup);
    Startup.dwFlags = STARTF_USESTDHANDLES; /* all three handles null */
    PROCESS_INFORMATION Process;
    if (!CreateProcessW(NULL, pwszChild, NULL, NULL, FALSE, DETACHED_PROCESS, NULL, NULL, &Startup, &Process))
        return 0x7FFF0001;
    WaitForSingleObject(Process.hProcess, INFINITE);
    DWORD dwExit = 0x7FFF0002;
    GetExitCodeProcess(Process.hProcess, &dwExit);
    CloseHandle(Process.hThread);
    CloseHandle(Process.hProcess);
    return (int)dwExit;
}
