/* The chain of carried packages after extraction: each one that suits the host goes to the
   Windows Installer in order, and each gets its line in the run log. */
#ifndef QARNSTUB_CHAIN_H
#define QARNSTUB_CHAIN_H

#include "QarnStubCmdLine.h"
#include "QarnStubExitCode.h"

/* Installs the cPackages packages while rcExit and every package's result are success or a
   reboot; returns the run's exit code (a later success never replaces an earlier 3010). */
QarnExitCode RunPackageChain(const QarnStubSettings *pSettings, unsigned cPackages, QarnExitCode rcExit);

#endif
