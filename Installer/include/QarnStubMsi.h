/* Handing one package to the Windows Installer service. */
#ifndef QARNSTUB_MSI_H
#define QARNSTUB_MSI_H

#include "QarnStubExitCode.h"

/* QARN_EXIT_SUCCESS installed, QARN_EXIT_REBOOT_REQUIRED installed with reboot required,
   QARN_EXIT_FAILURE after a failure (reported unless cancelled). */
QarnExitCode InstallMsi(const char *pszPackage, const char *pszMsiParams, const char *pszLogFile);

#endif
