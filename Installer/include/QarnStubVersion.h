/* The product version, shown by --version and the help text. It is build data: the plain
   stub carries the project's version, an installer made by the builder the one it was given. */
#ifndef QARNSTUB_VERSION_H
#define QARNSTUB_VERSION_H

#include <rt/cdefs.h>

struct QarnVersionInfo
{
    uint32_t uMajor;
    uint32_t uMinor;
    uint32_t uBuild;
    uint32_t uRevision;
};

extern const QarnVersionInfo g_QarnVersion;

#endif
