/* Opening modules: by absolute path, and system libraries by bare name (the native kind
   decides where a system library lives). Also the loader's error information and message
   formatting. */
#include "ldrInternal.h"

#include <rt/err.h>
#include <rt/format.h>
#include <rt/mem.h>
#include <rt/nocrt.h>
#include <rt/path.h>
#include <rt/string.h>

/* Longest system library name accepted; anything longer cannot be a file in the system
   directory anyway. */
static constexpr size_t kcchSystemLibNameMax = 3074;

// Builds the record first and loads into it afterwards. A failed allocation or load sets the
// handle to nil, but the argument checks return before the handle is written, so callers must not
// read it after those errors.
int RTLdrOpenByPath(const char *pszPath, RTLDRMOD *phLdrMod, uint32_t fFlags, RTERRINFO *pErrInfo)
{
    // Done before the argument checks, so that even their early returns leave no message or code
    // from a previous call.
    rtldrErrInfoClear(pErrInfo);
    if (!RT_VALID_PTR(pszPath) || !RT_VALID_PTR(phLdrMod))
        return RTERR_INVALID_POINTER;
    if (fFlags & ~RTLDRLOAD_FLAGS_VALID_MASK)
        return RTERR_INVALID_PARAMETER;

    // Allocating before the load means that running out of memory leaves no loaded library behind
    // to be undone.
    RTLDRMODINTERNAL *pMod = (RTLDRMODINTERNAL *)RTMemAlloc(sizeof(*pMod));
    if (!pMod)
    {
        *phLdrMod = NIL_RTLDRMOD;
        if (pErrInfo)
            rtldrErrInfoSetF(pErrInfo, RTERR_NO_MEMORY, "Failed to allocate %zu bytes for the module handle",
                             sizeof(*pMod));
        return RTERR_NO_MEMORY;
    }
    pMod->u32Magic  = RTLDRMOD_MAGIC;
    pMod->enmState  = RTLDRSTATE_LOADED;
    pMod->pOps      = &g_rtldrNativeOps;
    pMod->pReader   = nullptr;
    pMod->enmFormat = RTLDRFMT_NATIVE;
    pMod->enmType   = RTLDRTYPE_SHARED_LIBRARY_RELOCATABLE;
    pMod->enmEndian = RTLDRENDIAN_LITTLE;
    pMod->enmArch   = RTLDRARCH_HOST;
    pMod->hNative   = RTLDRMOD_NIL_NATIVE;
    pMod->fFlags    = fFlags;

    // The loader writes the native handle straight into the record and may fill pErrInfo. The
    // record is not handed to the caller until this has succeeded, so on failure it can simply be
    // freed.
    int rc = rtldrNativeLoad(pszPath, &pMod->hNative, fFlags, pErrInfo);
    if (RT_FAILURE(rc))
    {
        RTMemFree(pMod);
        *phLdrMod = NIL_RTLDRMOD;
        return rc;
    }
    *phLdrMod = pMod;
    return rc;
}

/* System libraries are named without any path. */
static bool rtldrIsPathlessName(const char *pszName)
{
    // An empty name is refused too. The colon is in the set because "C:foo" names a drive without
    // any slash.
    return RT_VALID_PTR(pszName) && *pszName && !RTStrFindAnyOf(pszName, "/\\:");
}

/* ... and briefly. */
static bool rtldrIsSystemLibName(const char *pszName)
{
    return rtldrIsPathlessName(pszName) && __builtin_strlen(pszName) <= kcchSystemLibNameMax;
}

int RTLdrSystemLibOpenEx(const char *pszName, uint32_t fFlags, RTLDRMOD *phLdrMod)
{
    // Tested ahead of everything else so that the handle can be set to nil, which every later
    // error return then relies on.
    if (!RT_VALID_PTR(phLdrMod))
        return RTERR_INVALID_PARAMETER;
    *phLdrMod = NIL_RTLDRMOD;
    if (!rtldrIsPathlessName(pszName))
        return RTERR_INVALID_PARAMETER;
    // Flags in bits 4 to 11 are refused. The test sits between the two name checks, so a name that
    // is too long combined with such a flag reports RTERR_INVALID_FLAGS.
    if (fFlags & 0xFF0U)
        return RTERR_INVALID_FLAGS;
    if (__builtin_strlen(pszName) > kcchSystemLibNameMax)
        return RTERR_INVALID_PARAMETER;
    // A name that already has a suffix is passed on unchanged, while "foo" is loaded with ".DLL"
    // appended.
    return rtldrNativeLoadSystem(pszName, RTPathFindSuffix(pszName) ? nullptr : ".DLL", fFlags, phLdrMod);
}

int RTLdrSystemDataFileOpen(const char *pszName, uintptr_t *phNative)
{
    if (!RT_VALID_PTR(phNative))
        return RTERR_INVALID_PARAMETER;
    *phNative = 0;
    if (!rtldrIsSystemLibName(pszName))
        return RTERR_INVALID_PARAMETER;
    return rtldrNativeLoadSystemDataFile(pszName, RTPathFindSuffix(pszName) ? nullptr : ".DLL", phNative);
}

int RTLdrSystemLibOpen(const char *pszName, bool fNoUnload, RTLDRMOD *phLdrMod)
{
    return RTLdrSystemLibOpenEx(pszName, fNoUnload ? RTLDRLOAD_FLAGS_NO_UNLOAD : 0U, phLdrMod);
}

// The library is opened with the no-unload flag because the record is closed again before
// returning, and the address is of use only while the library stays loaded. Failure to open or to
// find the symbol gives null.
void *RTLdrSystemSymbolAddress(const char *pszName, const char *pszSymbol)
{
    RTLDRMOD hLdrMod;
    if (RT_FAILURE(RTLdrSystemLibOpen(pszName, true /*fNoUnload*/, &hLdrMod)))
        return nullptr;
    void *pvValue = nullptr;
    // Resetting the pointer discards whatever a failed lookup may have stored in it.
    if (RT_FAILURE(RTLdrSymbolAddress(hLdrMod, pszSymbol, &pvValue)))
        pvValue = nullptr;
    RTLdrModuleClose(hLdrMod);
    return pvValue;
}


/*
 * Error information and messages.
 */

void rtldrErrInfoClear(RTERRINFO *pErrInfo)
{
    if (!pErrInfo)
        return;
    // Just the "set" bit is removed; other flags, the buffer pointer and its size belong to the
    // caller and are kept.
    pErrInfo->fFlags &= ~RTERRINFO_F_SET;
    pErrInfo->rc = 0;
    if (pErrInfo->pszMsg && pErrInfo->cbMsg)
        pErrInfo->pszMsg[0] = '\0';
}

// Returns rc unchanged, also for a null pErrInfo. Without a message buffer the code and the "set"
// flag are still recorded, and just the text is dropped.
int rtldrErrInfoSetF(RTERRINFO *pErrInfo, int rc, const char *pszFormat, ...)
{
    if (pErrInfo)
    {
        if (pErrInfo->pszMsg && pErrInfo->cbMsg)
        {
            va_list va;
            va_start(va, pszFormat);
            RTFmtToBufV(pErrInfo->pszMsg, pErrInfo->cbMsg, pszFormat, va);
            va_end(va);
        }
        pErrInfo->fFlags |= RTERRINFO_F_SET;
        pErrInfo->rc = rc;
    }
    return rc;
}

void rtldrMsgV(const char *pszFormat, va_list va)
{
    char szMsg[1024];
    size_t cch = RTFmtToBufV(szMsg, sizeof(szMsg), pszFormat, va);
    rtNoCrtWriteStdErr(szMsg, cch);
}

void rtldrMsg(const char *pszFormat, ...)
{
    va_list va;
    va_start(va, pszFormat);
    rtldrMsgV(pszFormat, va);
    va_end(va);
}

// Writes two separate messages, the fixed header and then the caller's text, so each gets the full
// 1024-byte buffer of rtldrMsgV.
void rtldrAssertMsg(const char *pszExpr, const char *pszFile, unsigned uLine, const char *pszFunction,
                    const char *pszFormat, ...)
{
    rtldrMsg("\n!!Assertion Failed!!\nExpression: %s\nLocation  : %s(%u) %s\n", pszExpr, pszFile, uLine, pszFunction);
    va_list va;
    va_start(va, pszFormat);
    rtldrMsgV(pszFormat, va);
    va_end(va);
}
