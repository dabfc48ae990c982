/* The process entry's own pieces: the early writers that go straight to the standard error
   handle (nothing buffered, nothing formatted by the engine's front ends), the termination
   callback registry behind atexit, and the exit path. They are usable before the streams
   and the runtime are initialised. */
#ifndef RT_NOCRT_H
#define RT_NOCRT_H

#include <rt/cdefs.h>

extern "C" {

/* Early writers: bytes unchanged to GetStdHandle(STD_ERROR_HANDLE), failures ignored. */
void rtNoCrtWriteStdErr(const char *pch, size_t cch);
/* As rtNoCrtWriteStdErr, followed by a write of zero bytes. */
void rtNoCrtWriteStdErrTerm(const char *pch, size_t cch);
/* The text, the status in signed decimal, then "\r\n" (three writes). */
void rtNoCrtWriteStatus(const char *pch, size_t cch, int rc);
/* "N (0xH)" in one write, e.g. "5 (0x5)". */
void rtNoCrtWriteNumber(uint32_t uValue);
/* "0xH". */
void rtNoCrtWriteHex(uint32_t uValue);
/* Hexadecimal without prefix, width 8 and precision 8. */
void rtNoCrtWritePointer(uintptr_t uValue);
/* The text, or "<pszString=" pointer ">" when the pointer is within 4 KiB of either end. */
void rtNoCrtWriteString(const char *psz);

/* Fills g_rtExecPath through rtProcInitExePath; failures are written and start-up goes on. */
void initProcExecPath(void);

/* Termination callbacks: up to RTATEXIT_MAX_CALLBACKS, run last registered first. */
#define RTATEXIT_MAX_CALLBACKS 8192U
#define RTATEXIT_BLOCK_SLOTS   256U
/* Registers pfn: 0, or -1 when the registry is full or a block cannot be allocated.
   The product's atexit is this function; test programs keep their run-time's atexit. */
int rtAtExitRegister(void (*pfn)(void));
/* The standard C function: the product's is rtAtExitRegister (nocrt-atexit.cpp). */
int atexit(void (*pfn)(void));
/* Runs and clears every registered callback, last first; each runs at most once. */
void rtAtExitRunCallbacks(void);
/* Number of slots in use (for tests and diagnostics). */
uint32_t rtAtExitCount(void);

/* Runs the callbacks and terminators when fRunCallbacks, then TerminateProcess(rcExit). */
[[noreturn]] void rtNoCrtExit(int rcExit, bool fRunCallbacks);

} /* extern "C" */

/* Puts a_pfn (void function, no arguments) into the product's terminator table, which runs
   after the exit callbacks. Test programs keep their run-time, which does not run it. */
#define RT_NOCRT_TERMINATOR(a_pfn) \
    __attribute__((section(".CRT$XTU"), used)) static void (*g_pfnrtNoCrtTerm_##a_pfn)(void) = a_pfn
/* The same for the status-returning initialisers (0 = success; anything else ends start-up
   with that exit code). */
#define RT_NOCRT_INITIALISER(a_pfn) \
    __attribute__((section(".CRT$XIU"), used)) static int (*g_pfnrtNoCrtInit_##a_pfn)(void) = a_pfn

#endif
