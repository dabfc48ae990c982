/* The exit codes of the installer: what a deployment script reads as the run's outcome.

   By default a failed package ends the run with 1 like every other failure. With
   --msi-exit-codes it ends with the Windows Installer's own result, and a run refused because
   another installer holds the lock ends with the code deployment tools retry on. The
   installer's own failures (extraction, certificate, command line) keep 1 and 2. */
#ifndef QARNSTUB_EXITCODE_H
#define QARNSTUB_EXITCODE_H

#include <rt/cdefs.h>

/* The code a run ends with. The type is the installer's result: a function that returns it
   reports an outcome, one that returns int gives a runtime status. Any int is a value of the
   type, so a Windows Installer result passes through it unchanged (--msi-exit-codes). */
enum QarnExitCode : int
{
    QARN_EXIT_SUCCESS         = 0,    /* also after --help, --version and a successful --extract */
    QARN_EXIT_FAILURE         = 1,    /* a failure; the message says which */
    QARN_EXIT_SYNTAX_ERROR    = 2,    /* a command-line error */
    QARN_EXIT_INIT_FAILURE    = 3,    /* the runtime could not start */
    QARN_EXIT_REBOOT_REQUIRED = 3010  /* the Windows Installer asks for a reboot */
};

/* Windows Installer results the exit codes speak of. */
constexpr uint32_t QARN_MSI_INSTALL_ALREADY_RUNNING = 1618; /* ERROR_INSTALL_ALREADY_RUNNING */
constexpr uint32_t QARN_MSI_REBOOT_INITIATED = 1641;        /* ERROR_SUCCESS_REBOOT_INITIATED */

/* The exit code for one package's Windows Installer result, given rcDefault, the code the
   run has for it by default (0, 3010, QARN_EXIT_FAILURE, or 1641 when the result is taken as
   success with a reboot). The run's --msi-exit-codes is read through RunTakesMsiExitCodes. */
QarnExitCode ExitCodeForMsiResult(uint32_t uMsiResult, QarnExitCode rcDefault);

/* The exit code after "Another installer is already running": 1618 with --msi-exit-codes,
   else QARN_EXIT_FAILURE. */
QarnExitCode ExitCodeForBusyInstaller(void);

#endif
