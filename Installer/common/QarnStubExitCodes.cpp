/* Which exit code a deployment tool sees for a package's result and for a busy installer. */
#include "QarnStubExitCodes.h"

int ExitCodeForMsiResult(uint32_t uMsiResult, int rcDefault)
{
    /* Only a failure changes: the tools read success (0), reboot (3010, 1641) and retry
       (1618) from the Windows Installer's own numbers. */
    if (!g_fQarnMsiExitCodes || rcDefault != 1 || uMsiResult == 0 || uMsiResult > INT32_MAX)
        return rcDefault;
    return (int)uMsiResult;
}

int ExitCodeForBusyInstaller(void)
{
    return g_fQarnMsiExitCodes ? (int)QARN_MSI_INSTALL_ALREADY_RUNNING : 1;
}
