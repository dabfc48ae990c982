/* Heap memory from the process heap. */
#include <rt/mem.h>

#include <windows.h>

// A zero size becomes one byte, and the tag goes unused.
void *RTMemAllocTag(size_t cb, const char *) { return HeapAlloc(GetProcessHeap(), 0, cb ? cb : 1); }

void *RTMemAllocZTag(size_t cb, const char *)
{
    return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, cb ? cb : 1);
}

void *RTMemReallocTag(void *pv, size_t cbNew, const char *pszTag)
{
    if (!pv)
        return RTMemAllocTag(cbNew, pszTag);
    // On failure the result is null and pv stays allocated; added bytes are not zeroed, even for a
    // block from RTMemAllocZTag.
    return HeapReAlloc(GetProcessHeap(), 0, pv, cbNew ? cbNew : 1);
}

void RTMemFree(void *pv)
{
    if (pv)
        HeapFree(GetProcessHeap(), 0, pv);
}
