/* The exit codes of the installer: what a deployment script reads as the run's outcome. */
#ifndef QARNSTUB_EXITCODE_H
#define QARNSTUB_EXITCODE_H

enum QarnExitCode : int
{
    QARN_EXIT_SUCCESS         = 0,    /* also after --help, --version and a successful --extract */
    QARN_EXIT_FAILURE         = 1,    /* a failure; the message says which */
    QARN_EXIT_SYNTAX_ERROR    = 2,    /* a command-line error */
    QARN_EXIT_INIT_FAILURE    = 3,    /* the runtime could not start */
    QARN_EXIT_REBOOT_REQUIRED = 3010  /* the Windows Installer asks for a reboot */
};

#endif
