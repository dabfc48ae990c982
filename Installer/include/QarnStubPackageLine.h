/* The run log's line for one package of the chain: its name and architecture, what the run
   did with it (and why, for a skip), and the Windows Installer's result with its text. No
   platform here: the caller looks up the text and writes the line. */
#ifndef QARNSTUB_PACKAGELINE_H
#define QARNSTUB_PACKAGELINE_H

#include <rt/cdefs.h>

/* What the run did with a package. */
enum class PackageDecision
{
    SkippedForHost,   /* built for the other kind of host */
    ExtractedOnly,    /* a cabinet: it only lies beside the package that uses it */
    Installed,
    Removed,          /* --uninstall */
    NotInstalled,     /* --uninstall of a product that is not there: nothing to do */
    RolledBack,       /* removed again after a later package failed */
    KeptFromBefore,   /* not rolled back: its product was there before the run */
    KeptUnreadable,   /* not rolled back: its product code could not be read */
    Failed,
    UnknownKind       /* neither .msi nor .cab */
};

/* No Windows Installer result: the package never reached it. */
constexpr uint32_t QARN_MSI_NO_RESULT = UINT32_MAX;
/* The result for a product the Windows Installer does not know (ERROR_UNKNOWN_PRODUCT). */
constexpr uint32_t QARN_MSI_UNKNOWN_PRODUCT = 1605;

struct PackageLine
{
    const char *pszName;       /* the file name the package carries */
    uint32_t uArch;            /* its PackageArch value, as the header holds it */
    bool fHost64;              /* the host's kind, for the reason of a skip */
    PackageDecision enmDecision;
    uint32_t uMsiResult;       /* QARN_MSI_NO_RESULT when the Windows Installer was not asked */
    const char *pszMsiText;    /* the system's text for the result, or null */
};

/* The line's text (no line feed), newly allocated: release it with RTStrRelease. Null when
   out of memory. */
char *FormatPackageLine(const PackageLine *pLine);

#endif
