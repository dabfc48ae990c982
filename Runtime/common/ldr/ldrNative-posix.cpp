/* Off Windows there is no native kind: loads are not supported, so only the argument
   checks of the kind-independent code can run there. */
#include "ldrInternal.h"

#include <rt/err.h>

const RTLDROPS g_rtldrNativeOps = { "native", nullptr, nullptr, nullptr, nullptr, nullptr, {}, RTLDROPS_END_MARKER };

int rtldrNativeLoad(const char *, uintptr_t *, uint32_t fFlags, RTERRINFO *)
{
    return fFlags & RTLDRLOAD_FLAGS_LOCAL ? RTERR_INVALID_FLAGS : RTERR_NOT_SUPPORTED;
}

int rtldrNativeLoadSystem(const char *, const char *, uint32_t, RTLDRMOD *phLdrMod)
{
    *phLdrMod = NIL_RTLDRMOD;
    return RTERR_NOT_SUPPORTED;
}

int rtldrNativeLoadSystemDataFile(const char *, const char *, uintptr_t *phNative)
{
    *phNative = 0;
    return RTERR_NOT_SUPPORTED;
}
