/* The chain of carried packages after extraction: each one that suits the host goes to the
   Windows Installer, in order (or, with --uninstall, is removed in reverse order), and each
   gets its line in the run log. */
#ifndef QARNSTUB_CHAIN_H
#define QARNSTUB_CHAIN_H

#include "QarnStubCmdLine.h"
#include "QarnStubExitCode.h"

/* Installs (or removes) the cPackages packages while rcExit and every package's result are
   success or a reboot; with --rollback a failed installation first removes what the run
   installed before it. Returns the run's exit code (a later success never replaces an
   earlier 3010; a rollback keeps the failure's). */
QarnExitCode RunPackageChain(const QarnStubSettings *pSettings, unsigned cPackages, QarnExitCode rcExit);

#endif
