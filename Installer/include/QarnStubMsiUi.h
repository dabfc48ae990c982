/* The Windows Installer's own error and warning messages, taken for the run log while the
   Windows Installer keeps its user interface. */
#ifndef QARNSTUB_MSIUI_H
#define QARNSTUB_MSIUI_H

/* Registers the message handler for the rest of the process (the first call; later calls do
   nothing). Fatal exits, errors and warnings go into the run log, and in a silent run with
   --verbose onto standard error too; every message is still the Windows Installer's to show. */
void ListenToWindowsInstaller(void);

#endif
