/* The text of a package's line in the run log. */
#include "QarnStubPackageLine.h"
#include "QarnStubResources.h"

#include <rt/format.h>
#include <rt/text-table.h>

namespace {

/* The names the builder takes on its command line, so a log reads like the build's input;
   keyed from the first architecture on. */
constexpr size_t archKey(uint32_t uArch)
{
    return (size_t)(uArch - (uint32_t)PackageArch::Any);
}
constexpr RTTEXTKEYED g_aArchNames[] =
{
    { archKey((uint32_t)PackageArch::Any),    "any" },
    { archKey((uint32_t)PackageArch::Host32), "x86" },
    { archKey((uint32_t)PackageArch::Host64), "x64" },
};
constexpr auto g_ArchNames = RT_TEXT_TABLE(g_aArchNames);

/* What the run did, by decision; a skip for the host says which kind of host the package is
   for (the last two keys). */
constexpr size_t kSkippedFor64 = (size_t)PackageDecision::UnknownKind + 1;
constexpr size_t kSkippedFor32 = kSkippedFor64 + 1;
constexpr RTTEXTKEYED g_aDecisionTexts[] =
{
    { (size_t)PackageDecision::SkippedForHost, "skipped: its architecture matches no host" },
    { kSkippedFor64,                           "skipped: it is for 64-bit hosts, this host is 32-bit" },
    { kSkippedFor32,                           "skipped: it is for 32-bit hosts, this host is 64-bit" },
    { (size_t)PackageDecision::ExtractedOnly,  "extracted only (.cab)" },
    { (size_t)PackageDecision::Installed,      "installed" },
    { (size_t)PackageDecision::Removed,        "removed" },
    { (size_t)PackageDecision::NotInstalled,   "skipped: its product is not installed" },
    { (size_t)PackageDecision::RolledBack,     "rolled back" },
    { (size_t)PackageDecision::KeptFromBefore, "not rolled back: its product was installed before the run" },
    { (size_t)PackageDecision::KeptUnreadable, "not rolled back: its product code could not be read" },
    { (size_t)PackageDecision::Failed,         "failed" },
    { (size_t)PackageDecision::UnknownKind,    "failed: neither a .msi nor a .cab" },
};
constexpr auto g_DecisionTexts = RT_TEXT_TABLE(g_aDecisionTexts);

const char *decisionText(const PackageLine *pLine)
{
    size_t iKey = (size_t)pLine->enmDecision;
    if (pLine->enmDecision == PackageDecision::SkippedForHost)
    {
        if (pLine->uArch == (uint32_t)PackageArch::Host64)
            iKey = kSkippedFor64;
        else if (pLine->uArch == (uint32_t)PackageArch::Host32)
            iKey = kSkippedFor32;
    }
    else if (iKey >= kSkippedFor64)
        return "?";
    return g_DecisionTexts.text(iKey);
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
    const char *pszArch = g_ArchNames.text(archKey(pLine->uArch));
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
