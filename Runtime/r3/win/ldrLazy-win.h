/* Lazy import tables: a system library's functions bound on their first call.

   A table is data: one library record, then one RTLDRLAZY_FUNCTION line per function. Each
   line defines what the platform headers' declarations link against: the import pointer
   "__imp__Name@N" (the slot, first pointing at the function's lazy thunk) and the stub
   "_Name@N" (a jump through the slot) for callers that do not import. The lazy thunk hands
   the function's record to the one shared resolver, which loads the library from the system
   directory on first use, stores the real address in the slot and returns; the thunk then
   jumps through the slot, so the call completes with the caller's arguments untouched and
   every later call goes straight to the function. */
#ifndef RT_R3_WIN_LDRLAZY_WIN_H
#define RT_R3_WIN_LDRLAZY_WIN_H

#include <rt/ldr.h>

/* One lazily bound library; the module is loaded once and kept for the process's life. */
struct RTLDRLAZYLIB
{
    const char *pszName;  /* e.g. "MSI.DLL", no path */
    RTLDRMOD    hLdrMod;  /* NIL until the first call of one of its functions */
};

/* One function of a library (emitted by RTLDRLAZY_FUNCTION, read by the resolver). */
struct RTLDRLAZYSYM
{
    RTLDRLAZYLIB *pLib;
    const char   *pszName;
    void        **ppvSlot;
};
static_assert(sizeof(RTLDRLAZYSYM) == 12, "the records are emitted as three .long values");

extern "C" {
/* Binds pSym's slot, or writes the failure and stops the process with a breakpoint trap. */
void rtldrLazyResolve(const RTLDRLAZYSYM *pSym);
/* Entry of the thunks: takes the record pushed by the thunk, keeps eax, ecx, edx and the
   callee-saved registers, aligns the stack for the call of rtldrLazyResolve, pops the
   record on return. */
void rtldrLazyResolveEntry(void);
}

#define RTLDRLAZY_LIBRARY(a_Lib, a_szName) \
    extern "C" { RTLDRLAZYLIB g_rtldrLazyLib##a_Lib = { a_szName, NIL_RTLDRMOD }; }

/* a_Name is the exported name, a_cbArgs the stdcall argument bytes (the "@N" decoration). */
#define RTLDRLAZY_FUNCTION(a_Lib, a_Name, a_cbArgs) \
    __asm__(".section .data$rtldrLazy_" #a_Lib ",\"w\"\n\t" \
            ".balign 4\n\t" \
            ".globl __imp__" #a_Name "@" #a_cbArgs "\n" \
            "__imp__" #a_Name "@" #a_cbArgs ":\n\t" \
            ".long rtldrLazyThunk_" #a_Name "\n\t" \
            ".section .rdata$rtldrLazy_" #a_Lib ",\"dr\"\n\t" \
            ".balign 4\n" \
            "rtldrLazySym_" #a_Name ":\n\t" \
            ".long _g_rtldrLazyLib" #a_Lib ", rtldrLazyName_" #a_Name ", __imp__" #a_Name "@" #a_cbArgs "\n" \
            "rtldrLazyName_" #a_Name ":\n\t" \
            ".asciz \"" #a_Name "\"\n\t" \
            ".section .text$rtldrLazy_" #a_Lib ",\"xr\"\n\t" \
            ".globl _" #a_Name "@" #a_cbArgs "\n" \
            "_" #a_Name "@" #a_cbArgs ":\n\t" \
            "jmp *__imp__" #a_Name "@" #a_cbArgs "\n" \
            "rtldrLazyThunk_" #a_Name ":\n\t" \
            "pushl $rtldrLazySym_" #a_Name "\n\t" \
            "call _rtldrLazyResolveEntry\n\t" \
            "jmp *__imp__" #a_Name "@" #a_cbArgs "\n\t" \
            ".text\n")

#endif
