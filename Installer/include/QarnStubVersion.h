/* The product version, shown by --version, the help text and the run log. It travels in the
   fixed part of the program's VERSIONINFO resource: the plain stub carries the project's
   version, an installer made by the builder the one it was given. */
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

/* The product version from the bytes of a VERSIONINFO resource (a VS_VERSIONINFO block and
   its VS_FIXEDFILEINFO). False, with all four numbers 0, when the bytes are not one. */
bool ParseVersionResource(const void *pvResource, size_t cbResource, QarnVersionInfo *pVersion);

/* The running program's own version (Windows only): all four numbers 0 when its VERSIONINFO
   is missing or malformed. */
void ReadOwnVersion(QarnVersionInfo *pVersion);

#endif
