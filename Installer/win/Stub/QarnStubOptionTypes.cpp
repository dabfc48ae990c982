/* The installer's options take strings (and may take numbers and booleans), never network
   addresses or UUIDs: defining the parser's converter of those as null here keeps them out of
   the image. */
#include <rt/getopt-extra-types.h>

const PFNRTGETOPTCONVERTEXTRA g_pfnRtGetOptConvertExtra = nullptr;
