/* Lazy import tables: a system library's functions bound on their first call.

   A table is data: one library record, then one RTLDRLAZY_FUNCTION line per function. Each
   line defines what the platform headers' declarations link against: the import pointer
   "__imp__Name@N" (the slot, first pointing at the function's lazy thunk) and the stub
   "_Name@N" (a jump through the slot) for callers that do not import. The lazy thunk hands
   the function's record to the one shared resolver, which loads the library from the system
   directory on first use and stores the real address in the slot; the call then continues
   into the function with the caller's arguments untouched, and every later call goes
   straight to it. */
#ifndef RT_R3_WIN_LDRLAZY_WIN_H
#define RT_R3_WIN_LDRLAZY_WIN_H

#include <rt/ldr.h>

/* One lazily bound library; the module is loaded once and kept for the process's life.
   The name lives in the record itself: no pointer to it, so no base relocation. */
struct RTLDRLAZYLIB
{
    RTLDRMOD hLdrMod;  /* NIL until the first call of one of its functions */
    char     szName[]; /* e.g. "MSI.DLL", no path */
};

/* One function of a library: the record the thunk carries right after its call of the
   entry (emitted by RTLDRLAZY_FUNCTION, read by the resolver). The library record and the
   slot are given as distances from the field holding them, which the linker resolves
   without leaving a base relocation behind in the image. */
struct RTLDRLAZYSYM
{
    int32_t offLib;   /* RTLDRLAZYLIB, relative to this field */
    int32_t offSlot;  /* the import slot (void *), relative to this field */
    char    szName[]; /* NUL-terminated */
};
static_assert(sizeof(RTLDRLAZYSYM) == 8, "the records are emitted as two .long values and the name");

/* The target of one of a record's self-relative fields. */
template<typename T> inline T *rtldrLazyTarget(const int32_t *poff)
{
    return (T *)((uintptr_t)poff + (uintptr_t)(intptr_t)*poff);
}

extern "C" {
/* Binds pSym's slot and returns the function's address, or writes the failure and stops the
   process with a breakpoint trap. */
void *rtldrLazyResolve(const RTLDRLAZYSYM *pSym);
/* Entry of the thunks, called by one with its record as the return address: keeps eax,
   ecx, edx and the callee-saved registers, aligns the stack for the call of
   rtldrLazyResolve, then returns into the bound function in place of the record, so that
   the caller's return address and arguments are as the caller left them. */
void rtldrLazyResolveEntry(void);
}

/* Every piece of a table lives in a section of its own, so that the linker drops the
   libraries and functions nothing calls, and the stubs of functions only called through
   their import pointers. */
#define RTLDRLAZY_LIBRARY(a_Lib, a_szName) \
    extern "C" { __attribute__((section(".data$rtldrLazyLib_" #a_Lib))) \
                 RTLDRLAZYLIB g_rtldrLazyLib##a_Lib = { NIL_RTLDRMOD, a_szName }; }

/* a_Name is the exported name, a_cbArgs the stdcall argument bytes (the "@N" decoration). */
#define RTLDRLAZY_FUNCTION(a_Lib, a_Name, a_cbArgs) \
    __asm__(".section .data$rtldrLazy_" #a_Name ",\"w\"\n\t" \
            ".balign 4\n\t" \
            ".globl __imp__" #a_Name "@" #a_cbArgs "\n" \
            "__imp__" #a_Name "@" #a_cbArgs ":\n\t" \
            ".long rtldrLazyThunk_" #a_Name "\n\t" \
            ".section .text$rtldrLazy_" #a_Name ",\"xr\"\n" \
            "rtldrLazyThunk_" #a_Name ":\n\t" \
            "call _rtldrLazyResolveEntry\n\t" \
            ".long _g_rtldrLazyLib" #a_Lib " - .\n\t" \
            ".long __imp__" #a_Name "@" #a_cbArgs " - .\n\t" \
            ".asciz \"" #a_Name "\"\n\t" \
            ".section .text$rtldrLazyStub_" #a_Name ",\"xr\"\n\t" \
            ".globl _" #a_Name "@" #a_cbArgs "\n" \
            "_" #a_Name "@" #a_cbArgs ":\n\t" \
            "jmp *__imp__" #a_Name "@" #a_cbArgs "\n\t" \
            ".text\n")

#endif
