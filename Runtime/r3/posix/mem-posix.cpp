/* Native stand-in for the process heap. */
#include <rt/mem.h>

#include <stdlib.h>
#include <string.h>

// A zero size becomes one byte, so null means only failure.
void *RTMemAllocTag(size_t cb, const char *) { return malloc(cb ? cb : 1); }

void *RTMemAllocZTag(size_t cb, const char *) { return calloc(1, cb ? cb : 1); }

// Passing zero on could make realloc free the block.
void *RTMemReallocTag(void *pv, size_t cbNew, const char *) { return realloc(pv, cbNew ? cbNew : 1); }

void RTMemFree(void *pv) { free(pv); }
