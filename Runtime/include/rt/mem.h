/* Heap memory: the process heap on Windows, malloc natively. The tag names the calling
   source file and is ignored. */
#ifndef RT_MEM_H
#define RT_MEM_H

#include <rt/cdefs.h>

/* Contents undefined; null when out of memory. */
void *RTMemAllocTag(size_t cb, const char *pszTag);
/* Zero-filled; null when out of memory. */
void *RTMemAllocZTag(size_t cb, const char *pszTag);
/* A null block means allocate; on failure the old block stays valid and null comes back. */
void *RTMemReallocTag(void *pv, size_t cbNew, const char *pszTag);
/* A null block is harmless. */
void RTMemFree(void *pv);

#define RTMemAlloc(cb) RTMemAllocTag((cb), __FILE__)
#define RTMemAllocZ(cb) RTMemAllocZTag((cb), __FILE__)
#define RTMemRealloc(pv, cb) RTMemReallocTag((pv), (cb), __FILE__)

#endif
