/* Loader internals shared by the kind-independent code and the native kind. */
#ifndef RT_LDR_INTERNAL_H
#define RT_LDR_INTERNAL_H

#include <rt/ldr.h>

#define RTLDRMOD_MAGIC        0x19531118U
#define RTLDROPS_END_MARKER   42U
#define RTLDRMOD_NIL_NATIVE   (~(uintptr_t)0)

enum RTLDRSTATE : uint32_t { RTLDRSTATE_INVALID = 0, RTLDRSTATE_LOADED = 3 };
enum RTLDRFMT : uint32_t   { RTLDRFMT_NATIVE = 1 };
enum RTLDRTYPE : uint32_t  { RTLDRTYPE_SHARED_LIBRARY_RELOCATABLE = 6 };
enum RTLDRENDIAN : uint32_t { RTLDRENDIAN_LITTLE = 1 };
enum RTLDRARCH : uint32_t  { RTLDRARCH_HOST = 4 };

/* Image reader of file-image loaders; the native kind has none. */
struct RTLDRREADER
{
    int (*pfnClose)(RTLDRREADER *pReader);
};

struct RTLDROPS
{
    const char *pszName;
    int (*pfnClose)(RTLDRMODINTERNAL *pMod);
    int (*pfnGetSymbol)(RTLDRMODINTERNAL *pMod, const char *pszSymbol, void **ppvValue);
    int (*pfnDone)(RTLDRMODINTERNAL *pMod);
    int (*pfnEnumSymbols)(RTLDRMODINTERNAL *pMod);
    /* Extended lookup for kinds without pfnGetSymbol: the symbol's 64-bit value. */
    int (*pfnGetSymbolEx)(RTLDRMODINTERNAL *pMod, const char *pszSymbol, uint64_t *pu64Value);
    void *apvUnused[15];
    uint32_t uEndMarker;
};
static_assert(sizeof(RTLDROPS) == sizeof(void *) * 21 + sizeof(uint32_t) + (sizeof(void *) == 8 ? 4 : 0),
              "five named slots, sixteen more, then the end marker");

struct RTLDRMODINTERNAL
{
    uint32_t        u32Magic;
    RTLDRSTATE      enmState;
    const RTLDROPS *pOps;
    RTLDRREADER    *pReader;
    RTLDRFMT        enmFormat;
    RTLDRTYPE       enmType;
    RTLDRENDIAN     enmEndian;
    RTLDRARCH       enmArch;
    uintptr_t       hNative;
    uint32_t        fFlags;
};

/* The native kind's operations (ldrNative-win.cpp, or the stand-in off Windows). */
extern const RTLDROPS g_rtldrNativeOps;

inline bool rtldrIsValidMod(const RTLDRMODINTERNAL *pMod)
{
    return RT_VALID_PTR(pMod) && pMod->u32Magic == RTLDRMOD_MAGIC;
}

/* Loads pszPath (absolute) with the operating system's loader into *phHandle. */
int rtldrNativeLoad(const char *pszPath, uintptr_t *phHandle, uint32_t fFlags, RTERRINFO *pErrInfo);
/* Loads a system library from the system directory (or its side-by-side redirection).
   pszSuffix is appended when not null. */
int rtldrNativeLoadSystem(const char *pszName, const char *pszSuffix, uint32_t fFlags, RTLDRMOD *phLdrMod);
/* Loads the system directory's copy of a system library as a data file into *phNative. */
int rtldrNativeLoadSystemDataFile(const char *pszName, const char *pszSuffix, uintptr_t *phNative);

#ifdef RT_OS_WINDOWS
/* Whether a library path that the side-by-side configuration gives may be loaded: a file
   directly in the system directory, or inside the component store (the Windows directory's
   "WinSxS"). Either separator, ASCII letters folded; a path with an empty, "." or ".."
   component, a ':' or a wildcard after the directory is refused. cwcName bounds the name
   (no NUL needed). */
bool rtldrNativeIsTrustedRedirection(const uint16_t *pwszSysDir, const uint16_t *pwszWinDir, const uint16_t *pwchName,
                                     size_t cwcName);
#endif

/* Error information helpers (pErrInfo may be null). The callers of rtldrErrInfoSetF test
   pErrInfo themselves: the test stays visible to the compiler, so that a program which
   never asks for the information (this one) keeps none of the message texts. */
void rtldrErrInfoClear(RTERRINFO *pErrInfo);
int  rtldrErrInfoSetF(RTERRINFO *pErrInfo, int rc, const char *pszFormat, ...);

/* Writes an assertion report (expression, location, message) to the standard error output;
   the process goes on. */
void rtldrAssertMsg(const char *pszExpr, const char *pszFile, unsigned uLine, const char *pszFunction,
                    const char *pszFormat, ...);
/* The formatted message to the standard error output ("%Rrc" is the status name). */
void rtldrMsgV(const char *pszFormat, va_list va);
void rtldrMsg(const char *pszFormat, ...);

#endif
