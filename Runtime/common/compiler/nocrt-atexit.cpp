/* The product's atexit: the runtime's registry (the compiler registers static destructors
   through it too). Test programs keep their run-time's own atexit. */
#include <rt/nocrt.h>

extern "C" int atexit(void (*pfn)(void))
{
    return rtAtExitRegister(pfn);
}
