/* The "%R" families the installer's texts use: status codes ("%Rrc", "%Rrs") and the sized
   integers with the boolean ("%RTbool", "%RU32", "%#RX64", ...). Defining the table here keeps
   the other families (typed integers, hex dumps, sizes, escapes, network addresses, UUIDs,
   Windows error names, ...) out of the image; the runtime library's own table, which has them
   all, is then never linked. The installer formats no floating-point value either. */
#include <rt/format-families.h>

const RTFMTFAMILY g_aRtFmtFamilies[] =
{
    { "ITUX",      rtFmtRtSizedTypes },
    { "r",         rtFmtRtStatus },
    { "",          nullptr },
};

const PFNRTFMTCONVDOUBLE g_pfnRtFmtConvDouble = nullptr;
