/* The converter of every option value type but strings that the runtime library gives each
   program that does not name its own. */
#include <rt/getopt-extra-types.h>

const PFNRTGETOPTCONVERTEXTRA g_pfnRtGetOptConvertExtra = rtGetOptConvertTyped;
