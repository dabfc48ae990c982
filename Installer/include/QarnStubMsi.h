/* Handing one package to the Windows Installer service. */
#ifndef QARNSTUB_MSI_H
#define QARNSTUB_MSI_H

#include "QarnStubExitCode.h"
#include "QarnStubPackageLine.h"

/* QARN_EXIT_SUCCESS installed, QARN_EXIT_REBOOT_REQUIRED installed with reboot required,
   QARN_EXIT_FAILURE after a failure (reported unless cancelled); with --msi-exit-codes the
   codes of ExitCodeForMsiResult. *puMsiResult (optional) gets the Windows Installer's own
   result, or QARN_MSI_NO_RESULT when it was not asked. */
QarnExitCode InstallMsi(const char *pszPackage, const char *pszMsiParams, const char *pszLogFile,
               uint32_t *puMsiResult = nullptr);

/* Removes the product (a product code in braces) through the Windows Installer, with the same
   UI level, log and properties as an installation, and the same exit codes; pszPackage names
   it in messages. A product the Windows Installer does not know (1605) is success here.
   *puMsiResult gets the Windows Installer's own result, or QARN_MSI_NO_RESULT. */
QarnExitCode RemoveMsiProduct(const char *pszProductCode, const char *pszPackage, const char *pszMsiParams,
                     const char *pszLogFile, uint32_t *puMsiResult);

/* From now on the log is appended to, not written anew: a log file the run made for it, which
   the Windows Installer would otherwise make anew, without the file's private descriptor. Like
   the log itself, the setting holds for every later call of the process. */
void AppendToMsiLog(void);

/* The system's text for a Windows Installer result (UTF-8, release with RTStrRelease), or
   null when the system has none. */
char *MsiResultText(uint32_t uResult);

#endif
