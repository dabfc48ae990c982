/* The text of a package's line in the run log. */
#include "QarnStubPackageLine.h"
#include "QarnStubResources.h"

#include <rt/format.h>

namespace {

/* The names the builder takes on its command line, so a log reads like the build's input. */
const char *archName(uint32_t uArch)
{
    switch (uArch)
    {
        case (uint32_t)PackageArch::Any:    return "any";
        case (uint32_t)PackageArch::Host32: return "x86";
        case (uint32_t)PackageArch::Host64: return "x64";
        default:                            return nullptr;
    }
}

const char *decisionText(const PackageLine *pLine)
{
    switch (pLine->enmDecision)
    {
        case PackageDecision::SkippedForHost:
            if (pLine->uArch == (uint32_t)PackageArch::Host64)
                return "skipped: it is for 64-bit hosts, this host is 32-bit";
            if (pLine->uArch == (uint32_t)PackageArch::Host32)
                return "skipped: it is for 32-bit hosts, this host is 64-bit";
            return "skipped: its architecture matches no host";
        case PackageDecision::ExtractedOnly:  return "extracted only (.cab)";
        case PackageDecision::Installed:      return "installed";
        case PackageDecision::Removed:        return "removed";
        case PackageDecision::NotInstalled:   return "skipped: its product is not installed";
        case PackageDecision::RolledBack:     return "rolled back";
        case PackageDecision::KeptFromBefore: return "not rolled back: its product was installed before the run";
        case PackageDecision::KeptUnreadable: return "not rolled back: its product code could not be read";
        case PackageDecision::Failed:         return "failed";
        case PackageDecision::UnknownKind:    return "failed: neither a .msi nor a .cab";
    }
    return "?";
}

/* The system's texts end with a line break (and may hold more inside): one log line takes
   them without the trailing ones. */
size_t lengthWithoutTrailingBreaks(const char *psz)
{
    size_t cch = __builtin_strlen(psz);
    while (cch && (psz[cch - 1] == '\n' || psz[cch - 1] == '\r' || psz[cch - 1] == ' '))
        cch--;
    return cch;
}

} /* namespace */

char *FormatPackageLine(const PackageLine *pLine)
{
    char szArch[24];
    const char *pszArch = archName(pLine->uArch);
    if (!pszArch)
    {
        RTFmtToBuf(szArch, sizeof(szArch), "architecture %u", pLine->uArch);
        pszArch = szArch;
    }

    char szResult[48] = "";
    if (pLine->uMsiResult != QARN_MSI_NO_RESULT)
        RTFmtToBuf(szResult, sizeof(szResult), ", Windows Installer result %u", pLine->uMsiResult);
    const char *pszText = pLine->uMsiResult != QARN_MSI_NO_RESULT && pLine->pszMsiText ? pLine->pszMsiText : "";
    size_t const cchText = lengthWithoutTrailingBreaks(pszText);

    char *pszLine = nullptr;
    if (RTFmtAlloc(&pszLine, "package \"%s\" (%s): %s%s%s%.*s", pLine->pszName, pszArch, decisionText(pLine),
                   szResult, cchText ? ": " : "", (int)cchText, pszText) < 0)
        return nullptr;
    return pszLine;
}
