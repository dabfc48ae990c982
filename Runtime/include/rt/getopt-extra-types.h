/* The option value types beyond strings (integers, pairs, booleans, IPv4 addresses and
   networks, Ethernet addresses and UUIDs), reached through g_pfnRtGetOptConvertExtra. The
   runtime library defines it as rtGetOptConvertTyped; a program that defines it itself as
   null (in an object it links before the library) carries none of them, and an option of such
   a type then fails as an unknown type does. */
#ifndef RT_GETOPT_EXTRA_TYPES_H
#define RT_GETOPT_EXTRA_TYPES_H

#include <rt/getopt.h>

/* fFlags: the value type and at most one base flag. */
typedef int (*PFNRTGETOPTCONVERTEXTRA)(uint32_t fFlags, const char *pszValue, RTOPTUNION *pValue);

extern const PFNRTGETOPTCONVERTEXTRA g_pfnRtGetOptConvertExtra;

/* Every type but strings; an unknown type, or a base flag on a type that is no number, gives
   RTERR_INTERNAL_ERROR. */
int rtGetOptConvertTyped(uint32_t fFlags, const char *pszValue, RTOPTUNION *pValue);

/* uType one of RTOPT_TYPE_IPV4_ADDR, _IPV4_CIDR, _MAC_ADDR, _UUID; any other gives
   RTERR_INTERNAL_ERROR. */
int rtGetOptConvertNetOrUuid(uint32_t uType, const char *pszValue, RTOPTUNION *pValue);

#endif
