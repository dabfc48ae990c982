/* Every family of "%R": the table a program gets unless it names its own. */
#include <rt/format-families.h>

const RTFMTFAMILY g_aRtFmtFamilies[] =
{
    { "CGHIKRTUX", rtFmtRtTypeTable },
    { "r",         rtFmtRtStatus },
    { "w",         rtFmtRtWinError },
    { "h",         rtFmtRtHexFamily },
    { "A",         rtFmtRtCtrlReg },
    { "D",         rtFmtRtNanoseconds },
    { "M",         rtFmtRtEscaped },
    { "bf",        rtFmtRtNames },
    { "",          nullptr },
};
