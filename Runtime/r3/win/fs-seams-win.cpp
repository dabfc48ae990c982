/* Optional platform functions the file functions call through pointers. */
#include <windows.h>
#include <winternl.h>

#include <rt/initterm.h>
#include <rt/ldr.h>

#include "fs-win.h"

namespace {

void *volatile g_pvVerifyConsoleIoHandle;
volatile LONG  g_fVerifyConsoleIoHandleDone;

} // namespace

void *rtFsGetNtQueryFullAttributesFile(void)
{
    /* Resolved by runtime initialisation; null before it or when the platform lacks it. */
    return (void *)g_pfnNtQueryFullAttributesFile;
}

void *rtFsGetVerifyConsoleIoHandle(void)
{
    /* Looked up once; racers store the same pointer. */
    if (!g_fVerifyConsoleIoHandleDone)
    {
        g_pvVerifyConsoleIoHandle = RTLdrSystemSymbolAddress("kernel32.dll", "VerifyConsoleIoHandle");
        InterlockedExchange(&g_fVerifyConsoleIoHandleDone, 1);
    }
    return g_pvVerifyConsoleIoHandle;
}
