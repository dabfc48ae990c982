/* The module loader: one kind of module (the operating system's native loader) and one
   rule for system libraries: they are loaded by full path from the system directory,
   never by a bare name. */
#ifndef RT_LDR_H
#define RT_LDR_H

#include <rt/cdefs.h>
#include <rt/format.h> /* RTERRINFO */

/* A loaded module: an opaque heap record. */
typedef struct RTLDRMODINTERNAL *RTLDRMOD;
#define NIL_RTLDRMOD ((RTLDRMOD)0)

/* Load flags. */
#define RTLDRLOAD_FLAGS_LOCAL          0x1U /* not supported by the native kind (-13) */
#define RTLDRLOAD_FLAGS_NO_UNLOAD      0x2U /* closing the record keeps the system module loaded */
#define RTLDRLOAD_FLAGS_NT_SEARCH_DLL_LOAD_DIR 0x4U /* let the system search the restricted directories */
#define RTLDRLOAD_FLAGS_NO_SUFFIX      0x8U /* do not add ".DLL" to a name without suffix */
#define RTLDRLOAD_FLAGS_VALID_MASK     0xFU

/* Opens a system library by name (no path; ".DLL" added when the name has no suffix). */
int RTLdrSystemLibOpen(const char *pszName, bool fNoUnload, RTLDRMOD *phLdrMod);
int RTLdrSystemLibOpenEx(const char *pszName, uint32_t fFlags, RTLDRMOD *phLdrMod);
/* Opens the system directory's copy of a system library as a data file (its resources, such
   as message tables; none of its code runs), named as for RTLdrSystemLibOpen: the platform's
   module handle into *phNative (0 on failure), for FormatMessageW and the resource
   functions, released with FreeLibrary. -610 when the system directory has no such file. */
int RTLdrSystemDataFileOpen(const char *pszName, uintptr_t *phNative);
/* Loads the module at an absolute path. pErrInfo may be null. */
int RTLdrOpenByPath(const char *pszPath, RTLDRMOD *phLdrMod, uint32_t fFlags, RTERRINFO *pErrInfo);
/* Closes a record (null is 0, an invalid record -4). */
int RTLdrModuleClose(RTLDRMOD hLdrMod);
/* Address of an exported symbol into *ppvValue (null on failure). */
int RTLdrSymbolAddress(RTLDRMOD hLdrMod, const char *pszSymbol, void **ppvValue);
/* The operating system's module handle of a native record; all bits set otherwise. */
uintptr_t RTLdrNativeModuleHandle(RTLDRMOD hLdrMod);
/* Opens the system library (kept loaded), resolves the symbol and closes the record:
   the address, or null when any step failed. */
void *RTLdrSystemSymbolAddress(const char *pszName, const char *pszSymbol);

#endif
