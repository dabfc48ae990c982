/* Which exit code a deployment tool sees for a package's result and for a busy installer. */
#include "QarnStubExitCode.h"
#include "QarnStubMessages.h"

QarnExitCode ExitCodeForMsiResult(uint32_t uMsiResult, QarnExitCode rcDefault)
{
    /* Only a failure changes: the tools read success (0), reboot (3010, 1641) and retry
       (1618) from the Windows Installer's own numbers. A result that is no such number (0
       after a failure of the installer's own, or one that would be a negative exit code)
       keeps the default. */
    if (!RunTakesMsiExitCodes() || rcDefault != QARN_EXIT_FAILURE || uMsiResult == 0 || uMsiResult > INT32_MAX)
        return rcDefault;
    return (QarnExitCode)uMsiResult;
}

QarnExitCode ExitCodeForBusyInstaller(void)
{
    return RunTakesMsiExitCodes() ? (QarnExitCode)QARN_MSI_INSTALL_ALREADY_RUNNING : QARN_EXIT_FAILURE;
}
