/* The resolver shared by every lazy import table. */
#include "ldrLazy-win.h"
#include "../../common/ldr/ldrInternal.h"

#include <rt/err.h>

/* The thunk's return address is its record; eax, ecx and edx may carry a caller's
   arguments (fastcall, thiscall) and are put back, the rest is callee-saved by
   rtldrLazyResolve itself. The function's address then takes the record's place on the
   stack, and the final ret enters the function as if the caller had called it. */
__asm__(".text\n\t"
        ".globl _rtldrLazyResolveEntry\n\t"
        ".balign 16\n"
        "_rtldrLazyResolveEntry:\n\t"
        "pushl %ebp\n\t"
        "movl %esp, %ebp\n\t"
        "pushl %eax\n\t"
        "pushl %ecx\n\t"
        "pushl %edx\n\t"
        "pushfl\n\t"
        "cld\n\t"
        "andl $-16, %esp\n\t"
        "subl $16, %esp\n\t"
        "movl 4(%ebp), %eax\n\t"
        "movl %eax, (%esp)\n\t"
        "call _rtldrLazyResolve\n\t"
        "movl %eax, 4(%ebp)\n\t"
        "leal -16(%ebp), %esp\n\t"
        "popfl\n\t"
        "popl %edx\n\t"
        "popl %ecx\n\t"
        "popl %eax\n\t"
        "popl %ebp\n\t"
        "ret\n");

[[noreturn]] static void rtldrLazyFatal(void)
{
    for (;;)
        __asm__ __volatile__("int3");
}

extern "C" void *rtldrLazyResolve(const RTLDRLAZYSYM *pSym)
{
    RTLDRLAZYLIB *pLib = rtldrLazyTarget<RTLDRLAZYLIB>(&pSym->offLib);
    void **ppvSlot = rtldrLazyTarget<void *>(&pSym->offSlot);
    if (pLib->hLdrMod == NIL_RTLDRMOD)
    {
        int rc = RTLdrSystemLibOpen(pLib->szName, true /*fNoUnload*/, &pLib->hLdrMod);
        if (RT_FAILURE(rc))
        {
            rtldrMsg("Lazy loader failed to load \"%s\": %Rrc\n", pLib->szName, rc);
            rtldrLazyFatal();
        }
    }
    int rc = RTLdrSymbolAddress(pLib->hLdrMod, pSym->szName, ppvSlot);
    if (RT_FAILURE(rc))
    {
        rtldrMsg("Lazy loader failed to resolve symbol \"%s\" in \"%s\": %Rrc\n", pSym->szName, pLib->szName, rc);
        rtldrLazyFatal();
    }
    return *ppvSlot;
}
