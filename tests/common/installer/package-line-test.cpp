/* A package's line in the run log: every decision with its wording, the architecture as the
   builder names it, the reason of a skip from the host's kind, and the Windows Installer's
   result with the system's text on the same line. */
#include <gtest/gtest.h>

#include "QarnStubPackageLine.h"
#include "QarnStubResources.h"

#include <rt/string.h>

#include <string>

namespace {

std::string Format(const PackageLine &Line)
{
    char *psz = FormatPackageLine(&Line);
    EXPECT_NE(psz, nullptr);
    std::string Text(psz ? psz : "");
    RTStrRelease(psz);
    return Text;
}

constexpr uint32_t kAny = (uint32_t)PackageArch::Any;
constexpr uint32_t kX86 = (uint32_t)PackageArch::Host32;
constexpr uint32_t kX64 = (uint32_t)PackageArch::Host64;

} /* namespace */

TEST(PackageLine, EveryDecision)
{
    struct { PackageLine Line; const char *pszExpected; } const aCases[] = {
        { { "app-x64.msi", kX64, false, PackageDecision::SkippedForHost, QARN_MSI_NO_RESULT, nullptr },
          "package \"app-x64.msi\" (x64): skipped: it is for 64-bit hosts, this host is 32-bit" },
        { { "app-x86.msi", kX86, true, PackageDecision::SkippedForHost, QARN_MSI_NO_RESULT, nullptr },
          "package \"app-x86.msi\" (x86): skipped: it is for 32-bit hosts, this host is 64-bit" },
        { { "odd.msi", 7, true, PackageDecision::SkippedForHost, QARN_MSI_NO_RESULT, nullptr },
          "package \"odd.msi\" (architecture 7): skipped: its architecture matches no host" },
        { { "data.cab", kAny, true, PackageDecision::ExtractedOnly, QARN_MSI_NO_RESULT, nullptr },
          "package \"data.cab\" (any): extracted only (.cab)" },
        { { "a.msi", kAny, true, PackageDecision::Installed, 0, "The operation completed successfully.\r\n" },
          "package \"a.msi\" (any): installed, Windows Installer result 0: The operation completed successfully." },
        { { "a.msi", kAny, true, PackageDecision::Removed, 3010, nullptr },
          "package \"a.msi\" (any): removed, Windows Installer result 3010" },
        { { "a.msi", kAny, true, PackageDecision::NotInstalled, QARN_MSI_NO_RESULT, nullptr },
          "package \"a.msi\" (any): skipped: its product is not installed" },
        { { "a.msi", kAny, true, PackageDecision::NotInstalled, 1605, "This action is only valid for products that are currently installed.\r\n" },
          "package \"a.msi\" (any): skipped: its product is not installed, Windows Installer result 1605: "
          "This action is only valid for products that are currently installed." },
        { { "a.msi", kX86, false, PackageDecision::RolledBack, 0, "" },
          "package \"a.msi\" (x86): rolled back, Windows Installer result 0" },
        { { "a.msi", kAny, true, PackageDecision::KeptFromBefore, QARN_MSI_NO_RESULT, nullptr },
          "package \"a.msi\" (any): not rolled back: its product was installed before the run" },
        { { "a.msi", kAny, true, PackageDecision::KeptUnreadable, QARN_MSI_NO_RESULT, nullptr },
          "package \"a.msi\" (any): not rolled back: its product code could not be read" },
        { { "refused.msi", kAny, true, PackageDecision::Failed, 1603, "Fatal error during installation.\r\n" },
          "package \"refused.msi\" (any): failed, Windows Installer result 1603: Fatal error during installation." },
        { { "b.msi", kAny, true, PackageDecision::Failed, QARN_MSI_NO_RESULT, "ignored without a result" },
          "package \"b.msi\" (any): failed" },
        { { "notes.txt", kAny, true, PackageDecision::UnknownKind, QARN_MSI_NO_RESULT, nullptr },
          "package \"notes.txt\" (any): failed: neither a .msi nor a .cab" },
    };
    for (const auto &Case : aCases)
        EXPECT_EQ(Format(Case.Line), Case.pszExpected);
}

/* A text of several lines keeps its inner breaks (each becomes a log line of its own), and a
   name of the longest kind is written whole. */
TEST(PackageLine, LongNamesAndTextsAreWrittenWhole)
{
    std::string const Name(223, 'n');
    std::string const Text = std::string(3000, 't') + "\r\nsecond line \r\n\r\n";
    PackageLine const Line = { Name.c_str(), kAny, true, PackageDecision::Failed, 1603, Text.c_str() };
    EXPECT_EQ(Format(Line), "package \"" + Name + "\" (any): failed, Windows Installer result 1603: "
                            + std::string(3000, 't') + "\r\nsecond line");
}
