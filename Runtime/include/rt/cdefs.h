/* Basic definitions shared by every runtime and installer unit. */
#ifndef RT_CDEFS_H
#define RT_CDEFS_H

#include <stddef.h>
#include <stdint.h>
#include <stdarg.h>

#if defined(_WIN32)
# define RT_OS_WINDOWS 1
#else
# define RT_OS_POSIX 1
#endif

/* Number of elements of a fixed-size array. */
#define RT_ELEMENTS(a) (sizeof(a) / sizeof((a)[0]))

/* A pointer within 4 KiB of address zero, on either side, is never valid. */
#define RT_VALID_PTR(p) ((uintptr_t)(p) + 0x1000U >= 0x2000U)

/* Status code helpers: 0 success, > 0 success with information, < 0 failure. */
#define RT_SUCCESS(rc) ((int)(rc) >= 0)
#define RT_SUCCESS_NP(rc) ((int)(rc) >= 0)
#define RT_FAILURE(rc) ((int)(rc) < 0)

/* RT_SIZE_HINT_NOINLINE(Name), written before the function Name: keeps it out of line,
   because the image is smaller (or a caller's frame is) with this compiler when it is. It is
   the one size hint the code gives, and it changes no behaviour. bench/size-hints.py builds
   the stub once with each hint deleted from a copy of the sources and prints what each one
   buys, so that a hint that no longer pays shows and is removed. */
#define RT_SIZE_HINT_NOINLINE(a_Name)        __attribute__((noinline))

/* Size of every path buffer in the system, terminating NUL included. */
#define RTPATH_MAX 4100

#endif
