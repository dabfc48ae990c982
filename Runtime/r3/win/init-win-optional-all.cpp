/* Every optional system function the runtime knows: the list for programs that do not name
   their own (the test programs and probes read them all). */
#include <rt/initterm.h>

constexpr RTR3WINOPTFN g_aRtR3WinOptionalFns[] =
{
    { RTR3WINOPTMOD::Kernel32,          "IsDebuggerPresent",           &g_pfnIsDebuggerPresent },
    { RTR3WINOPTMOD::Kernel32,          "GetSystemTimeAsFileTime",     &g_pfnGetSystemTimeAsFileTime },
    { RTR3WINOPTMOD::Kernel32,          "IsProcessorFeaturePresent",   &g_pfnIsProcessorFeaturePresent },
    { RTR3WINOPTMOD::NtDll,             "NtQueryFullAttributesFile",   &g_pfnNtQueryFullAttributesFile },
    { RTR3WINOPTMOD::Kernel32Hardening, "GetCurrentThreadStackLimits", &g_pfnGetCurrentThreadStackLimits },
    { RTR3WINOPTMOD::Kernel32Hardening, "UnhandledExceptionFilter",    &g_pfnUnhandledExceptionFilter },
    { RTR3WINOPTMOD::WinSock,           "WSAGetLastError",             &g_pfnWSAGetLastError },
    { RTR3WINOPTMOD::WinSock,           "WSASetLastError",             &g_pfnWSASetLastError },
    { RTR3WINOPTMOD::Kernel32,          nullptr,                       nullptr },
};

const bool g_fRtR3WinOptionalWinSock = rtR3WinListNames(g_aRtR3WinOptionalFns, RTR3WINOPTMOD::WinSock);
