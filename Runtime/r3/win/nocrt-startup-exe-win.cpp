/* Process entry of the executable: the program has no run-time library, so Windows calls
   this function directly. It prepares the image, records the executable's path, runs the
   static initialisers, turns the UTF-16 command line into UTF-8 arguments, calls main and
   ends the process with main's result. */
#include <rt/getopt.h>
#include <rt/nocrt.h>
#include <rt/utf16.h>

#include "nocrt-startup-win.h"

#include <windows.h>
#include <winternl.h>

extern "C" int main(int cArgs, char **papszArgs, char **papszEnv);

/* The runtime library registers exit callbacks with atexit, but its archive is linked after
   this one: naming atexit here pulls the product's registry in before the runtime needs it. */
extern "C" __attribute__((used)) int (*const g_pfnrtNoCrtAtExit)(void (*)(void)) = atexit;

/* The system enters with only 4-byte stack alignment guaranteed. */
extern "C" __attribute__((force_align_arg_pointer)) void __stdcall rtNoCrtEntry(void)
{
    PPEB pPeb = ((PTEB)NtCurrentTeb())->ProcessEnvironmentBlock;

    rtNoCrtZeroSectionTails();
    initProcExecPath();
    rtNoCrtRunInitialisers();

    PRTL_USER_PROCESS_PARAMETERS pParams = pPeb->ProcessParameters;
    if (!pParams)
    {
        static const char s_szMsg[] = "No command line\r\n";
        rtNoCrtWriteStdErrTerm(s_szMsg, sizeof(s_szMsg) - 1);
        rtNoCrtExit(3, true);
    }

    /* Neither the converted text nor the vector is ever released: both live until exit. */
    char *pszCmdLine = nullptr;
    int rc = RTUtf16ToUtf8Ex((const RTUTF16 *)pParams->CommandLine.Buffer, pParams->CommandLine.Length / 2,
                             &pszCmdLine, 0, nullptr);
    if (RT_FAILURE(rc))
    {
        static const char s_szMsg[] = "Failed to convert command line to UTF-8: ";
        rtNoCrtWriteStatus(s_szMsg, sizeof(s_szMsg) - 1, rc);
        rtNoCrtExit(3, true);
    }

    char **papszArgs = nullptr;
    int cArgs = 0;
    rc = RTGetOptArgvSplit(&papszArgs, &cArgs, pszCmdLine, RTARGV_STYLE_MS_CRT | RTARGV_IN_PLACE, nullptr);
    if (RT_FAILURE(rc))
    {
        static const char s_szMsg[] = "Error parsing command line: ";
        rtNoCrtWriteStatus(s_szMsg, sizeof(s_szMsg) - 1, rc);
        rtNoCrtExit(3, true);
    }

    rtNoCrtExit(main(cArgs, papszArgs, nullptr), true);
}

/* The compiler calls __main at the top of main to run the static constructors; the entry
   runs them itself, so this has nothing to do. */
extern "C" void __main(void) {}
