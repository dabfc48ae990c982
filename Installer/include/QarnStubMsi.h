/* Handing one package to the Windows Installer service. */
#ifndef QARNSTUB_MSI_H
#define QARNSTUB_MSI_H

/* 0 installed, 3010 installed with reboot required, 1 after a failure (reported unless cancelled). */
int InstallMsi(const char *pszPackage, const char *pszMsiParams, const char *pszLogFile);

#endif
