/* The exit codes deployment tools see: by default every failed package is 1; with
   --msi-exit-codes the Windows Installer's own result, while success, reboot and the
   installer's own failures keep their codes. */
#include <gtest/gtest.h>

#include "QarnStubCmdLine.h"
#include "QarnStubExitCode.h"
#include "QarnStubMessages.h"

namespace {

/* The run's settings with --msi-exit-codes given or not, followed as ParseCommandLine has them. */
QarnStubSettings g_Run;

void SetMsiExitCodes(bool fOption)
{
    InitSettings(&g_Run);
    g_Run.fMsiExitCodes = fOption;
    FollowRunSettings(&g_Run);
}

void StopFollowing()
{
    FollowRunSettings(nullptr);
}

struct Case
{
    uint32_t uMsiResult;
    int rcDefault;        /* what the run has for the result by default */
    int rcWithOption;     /* with --msi-exit-codes */
};

const Case g_aCases[] =
{
    { 0,    0,    0 },    /* installed */
    { 3010, 3010, 3010 }, /* installed, reboot required */
    { 1641, 1641, 1641 }, /* installed, the Windows Installer restarts the machine */
    { 1602, 1,    1602 }, /* cancelled */
    { 1603, 1,    1603 }, /* fatal error (a failed launch condition) */
    { 1618, 1,    1618 }, /* another installation is in progress */
    { 1619, 1,    1619 }, /* the package could not be opened */
    { 1625, 1,    1625 }, /* forbidden by policy */
    { 1633, 1,    1633 }, /* platform not supported */
    { 1638, 1,    1638 }, /* another version is installed */
    { 2203, 1,    2203 }, /* the network range keeps its number too */
    { 0xC0000005u, 1, 1 },/* not a Windows Installer result: no negative exit code */
};

TEST(QarnExitCodes, PackageResults)
{
    for (const Case &C : g_aCases)
    {
        SCOPED_TRACE(C.uMsiResult);
        SetMsiExitCodes(false);
        EXPECT_EQ(ExitCodeForMsiResult(C.uMsiResult, (QarnExitCode)C.rcDefault), C.rcDefault);
        SetMsiExitCodes(true);
        EXPECT_EQ(ExitCodeForMsiResult(C.uMsiResult, (QarnExitCode)C.rcDefault), C.rcWithOption);
    }
    StopFollowing();
}

/* A package step that failed before the Windows Installer answered (its own 1 with result 0)
   stays 1. */
TEST(QarnExitCodes, OwnFailureBeforeTheInstallerKeepsOne)
{
    SetMsiExitCodes(true);
    EXPECT_EQ(ExitCodeForMsiResult(0, QARN_EXIT_FAILURE), 1);
    StopFollowing();
}

TEST(QarnExitCodes, BusyInstaller)
{
    SetMsiExitCodes(false);
    EXPECT_EQ(ExitCodeForBusyInstaller(), 1);
    SetMsiExitCodes(true);
    EXPECT_EQ(ExitCodeForBusyInstaller(), 1618);
    StopFollowing();
}

} /* namespace */
