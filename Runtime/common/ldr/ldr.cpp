/* Kind-independent module record operations: close, symbol lookup, native handle. */
#include "ldrInternal.h"

#include <rt/err.h>
#include <rt/mem.h>

// Closes a module record, looks up symbols in it and hands out its native handle, working through
// the operations table that the record points to. Each function tests the record's magic before
// using it, and close also accepts the nil handle as a successful no-op. Close frees the record,
// so the handle must not be used afterwards.
int RTLdrModuleClose(RTLDRMOD hLdrMod)
{
    if (hLdrMod == NIL_RTLDRMOD)
        return 0;
    RTLDRMODINTERNAL *pMod = hLdrMod;
    if (!rtldrIsValidMod(pMod))
        return RTERR_INVALID_HANDLE;

    /* A failing close leaves the system module as it is; the record goes regardless, the
       caller has nothing left to retry with. */
    if (pMod->pOps->pfnClose)
        pMod->pOps->pfnClose(pMod);
    // The changed magic makes rtldrIsValidMod reject the record from here on, before the reader is
    // closed and the memory is released.
    pMod->u32Magic++;
    pMod->enmState = RTLDRSTATE_INVALID;
    if (pMod->pReader)
    {
        if (pMod->pReader->pfnClose)
            pMod->pReader->pfnClose(pMod->pReader);
        pMod->pReader = nullptr;
    }
    RTMemFree(pMod);
    return 0;
}

int RTLdrSymbolAddress(RTLDRMOD hLdrMod, const char *pszSymbol, void **ppvValue)
{
    RTLDRMODINTERNAL *pMod = hLdrMod;
    if (!rtldrIsValidMod(pMod))
        return RTERR_INVALID_HANDLE;
    if (!pszSymbol)
        return RTERR_INVALID_PARAMETER;
    if (!RT_VALID_PTR(ppvValue))
        return RTERR_INVALID_POINTER;

    if (pMod->pOps->pfnGetSymbol)
        return pMod->pOps->pfnGetSymbol(pMod, pszSymbol, ppvValue);

    *ppvValue = nullptr;
    if (!pMod->pOps->pfnGetSymbolEx)
        return RTERR_NOT_SUPPORTED;
    uint64_t u64Value = 0;
    int rc = pMod->pOps->pfnGetSymbolEx(pMod, pszSymbol, &u64Value);
    if (RT_FAILURE(rc))
        return rc;
    // Where pointers have 32 bits, a value such as 0x100000000 would be cut to 0. The round trip
    // detects this, and the caller's pointer stays null.
    if ((uintptr_t)u64Value != u64Value)
        return RTERR_BUFFER_OVERFLOW;
    *ppvValue = (void *)(uintptr_t)u64Value;
    return rc;
}

uintptr_t RTLdrNativeModuleHandle(RTLDRMOD hLdrMod)
{
    RTLDRMODINTERNAL *pMod = hLdrMod;
    // A record of another kind is refused as well, since hNative has a meaning for the native
    // operations alone.
    if (!rtldrIsValidMod(pMod) || pMod->pOps != &g_rtldrNativeOps)
        return RTLDRMOD_NIL_NATIVE;
    return pMod->hNative;
}
