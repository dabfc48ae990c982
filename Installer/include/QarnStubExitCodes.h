/* Exit codes for deployment tools. By default a failed package ends the run with 1 like every
   other failure; with --msi-exit-codes it ends with the Windows Installer's own result, and a
   run refused because another installer holds the lock ends with the code the tools retry
   on. The installer's own failures (extraction, certificate, command line) keep 1 and 2. */
#ifndef QARNSTUB_EXITCODES_H
#define QARNSTUB_EXITCODES_H

#include <rt/cdefs.h>

/* Set by --msi-exit-codes. Defined with the command-line unit. */
extern bool g_fQarnMsiExitCodes;

/* Windows Installer results the exit codes speak of. */
constexpr uint32_t QARN_MSI_INSTALL_ALREADY_RUNNING = 1618; /* ERROR_INSTALL_ALREADY_RUNNING */
constexpr uint32_t QARN_MSI_REBOOT_INITIATED = 1641;        /* ERROR_SUCCESS_REBOOT_INITIATED */

/* The exit code for one package's Windows Installer result, given rcDefault, the code the
   run has for it by default (0, 3010, 1 for a failure, or 1641 when the result is taken as
   success with a reboot). */
int ExitCodeForMsiResult(uint32_t uMsiResult, int rcDefault);

/* The exit code after "Another installer is already running": 1618 with --msi-exit-codes,
   else 1. */
int ExitCodeForBusyInstaller(void);

#endif
