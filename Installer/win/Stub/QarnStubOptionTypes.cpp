/* The installer's options take strings or nothing: defining the parser's converter of the other
   value types (numbers, booleans, addresses, UUIDs) as null here keeps them out of the image. */
#include <rt/getopt-extra-types.h>

const PFNRTGETOPTCONVERTEXTRA g_pfnRtGetOptConvertExtra = nullptr;
