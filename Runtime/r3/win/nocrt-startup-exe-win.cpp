/* Process entry of the executable: the program has no run-time library, so Windows calls
   this function directly. For now it echoes the raw command line to standard error and
   ends the process with main's result. */
#include <windows.h>

extern "C" int main(int cArgs, char **papszArgs, char **papszEnv);

extern "C" void __stdcall rtNoCrtEntry(void)
{
    const wchar_t *pwszCmdLine = GetCommandLineW();
    char szUtf8[8192];
    int cb = WideCharToMultiByte(CP_UTF8, 0, pwszCmdLine, -1, szUtf8, sizeof(szUtf8), NULL, NULL);
    if (cb > 1)
    {
        DWORD cbWritten;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), szUtf8, (DWORD)(cb - 1), &cbWritten, NULL);
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), "\r\n", 2, &cbWritten, NULL);
    }
    int rcExit = main(0, NULL, NULL);
    for (;;)
        TerminateProcess(GetCurrentProcess(), (UINT)rcExit);
}

/* The compiler calls __main at the top of main to run the static constructors; the entry
   runs them itself, so this has nothing to do. */
extern "C" void __main(void) {}
