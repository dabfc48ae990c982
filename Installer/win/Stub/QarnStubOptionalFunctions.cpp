/* The optional system functions the installer reads, and only these are resolved at start:
   the one the file functions call through a pointer, and the one that tells a 64-bit host.
   Defining the list here keeps the runtime library's list, which names every optional
   function the runtime knows, out of the image. */
#include <rt/initterm.h>

#include "QarnStubResources.h"

constexpr RTR3WINOPTFN g_aRtR3WinOptionalFns[] =
{
    { RTR3WINOPTMOD::NtDll,    "NtQueryFullAttributesFile", &g_pfnNtQueryFullAttributesFile },
    { RTR3WINOPTMOD::Kernel32, "IsWow64Process",            &g_pfnQarnIsWow64Process },
    { RTR3WINOPTMOD::Kernel32, nullptr,                     nullptr },
};

const bool g_fRtR3WinOptionalWinSock = rtR3WinListNames(g_aRtR3WinOptionalFns, RTR3WINOPTMOD::WinSock);
