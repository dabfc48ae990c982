/* Runtime initialisation: RTR3Init and the process values it records. */
#ifndef RT_INITTERM_H
#define RT_INITTERM_H

#include <rt/cdefs.h>

/* Restrict the default library search of the process to the system directory. */
#define RTR3INIT_FLAG_DLL_SYSTEM32_ONLY   4U
/* Leave the error mode, the library search path and the unhandled-exception filter alone. */
#define RTR3INIT_FLAG_NO_PROCESS_CHANGES  8U

/* Initialises the runtime once (later calls only count): 0 or a failure status; a failure
   leaves the user count at zero. ppapszArgs may be null. */
int RTR3Init(int cArgs, char ***ppapszArgs, uint32_t fFlags);

/* The process identifier (cached). */
uint32_t RTProcGetId(void);
/* The executable's full path (UTF-8), empty before it is recorded. */
const char *RTProcGetExecPath(void);
/* The file-name part of the executable's path. */
const char *RTProcGetShortName(void);

/* User count: above zero once initialisation succeeded. */
extern int32_t volatile g_crtR3Users;
/* Set while the first RTR3Init call runs. */
extern bool volatile g_frtR3Initializing;
/* Set by the exit callback. */
extern bool volatile g_frtAtExit;
/* Nanosecond time stamp of the program start (0 before initialisation). */
extern uint64_t g_u64ProgramStartNanoTS;

/* Splits a path into root, directory and name (the rule the executable path record uses):
   returns the length; *pcchDir the directory length without trailing slashes (never below
   the root), *poffName the name offset or -1 when the path ends without a name. */
size_t rtPathSplitSimple(const char *pszPath, size_t *pcchDir, ptrdiff_t *poffName);

#ifdef RT_OS_WINDOWS
/* Windows version code derived from the version record at start (0 = unknown). */
extern int g_rtWinVersionCode;

/* Optional system functions, null when the system lacks them. Other units call them only
   through these pointers. */
typedef int      (__stdcall *PFNRTISDEBUGGERPRESENT)(void);
typedef void     (__stdcall *PFNRTGETSYSTEMTIMEASFILETIME)(void *pFileTime);
typedef int      (__stdcall *PFNRTISPROCESSORFEATUREPRESENT)(uint32_t uFeature);
typedef int32_t  (__stdcall *PFNRTNTQUERYFULLATTRIBUTESFILE)(void *pObjectAttributes, void *pNetworkOpenInfo);
typedef void     (__stdcall *PFNRTGETCURRENTTHREADSTACKLIMITS)(uintptr_t *puLow, uintptr_t *puHigh);
typedef int      (__stdcall *PFNRTWSAGETLASTERROR)(void);
typedef void     (__stdcall *PFNRTWSASETLASTERROR)(int iError);
extern PFNRTISDEBUGGERPRESENT           g_pfnIsDebuggerPresent;
extern PFNRTGETSYSTEMTIMEASFILETIME     g_pfnGetSystemTimeAsFileTime;
extern PFNRTISPROCESSORFEATUREPRESENT   g_pfnIsProcessorFeaturePresent;
extern PFNRTNTQUERYFULLATTRIBUTESFILE   g_pfnNtQueryFullAttributesFile;
extern PFNRTGETCURRENTTHREADSTACKLIMITS g_pfnGetCurrentThreadStackLimits;
extern PFNRTWSAGETLASTERROR             g_pfnWSAGetLastError;
extern PFNRTWSASETLASTERROR             g_pfnWSASetLastError;
/* The exception filter the system had; resolved for completeness, called by nothing here. */
typedef long     (__stdcall *PFNRTUNHANDLEDEXCEPTIONFILTER)(void *pXcptPtrs);
extern PFNRTUNHANDLEDEXCEPTIONFILTER    g_pfnUnhandledExceptionFilter;

/* Where runtime initialisation resolves an optional function from. */
enum class RTR3WINOPTMOD : uint8_t
{
    Kernel32,          /* kernel32 */
    NtDll,             /* ntdll */
    Kernel32Hardening, /* kernel32, only when process changes are allowed */
    WinSock            /* the Windows Sockets library, when one could be had */
};

/* One optional function: initialisation stores its address, or null when the system lacks
   it, into the function pointer variable at pvSlot. */
struct RTR3WINOPTFN
{
    RTR3WINOPTMOD enmModule;
    const char   *pszName;
    void         *pvSlot;
};

/* The optional functions a program reads, ended by an entry without a name; initialisation
   resolves these and no others. The runtime library defines the list with every pointer
   above; a program that reads fewer (or functions of its own) defines the list itself, in an
   object it links before the library, and the library's list is then never linked. */
extern const RTR3WINOPTFN g_aRtR3WinOptionalFns[];

/* Whether a list names a function of enmModule. */
constexpr bool rtR3WinListNames(const RTR3WINOPTFN *paFns, RTR3WINOPTMOD enmModule)
{
    for (; paFns->pszName; paFns++)
        if (paFns->enmModule == enmModule)
            return true;
    return false;
}

/* Whether the list names a Windows Sockets function: defined beside the list, from it
   (rtR3WinListNames), so that a program whose list names none loads no sockets library. */
extern const bool g_fRtR3WinOptionalWinSock;
#endif

#endif
