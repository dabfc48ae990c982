/* User messages of the installer. Every failure is reported once, through one of these, by
   the function that met it; each returns the code its caller passes on.
   Formats are those of the format engine ("%Rrc" and the other runtime conversions).

   The interactive/silent choice follows g_fQarnSilent at the moment of the call: message boxes
   titled "Quarnell Installer" in an interactive run, lines on the console streams in a
   silent one. The implementation lives with the installer stub (Installer/win/Stub); test
   programs link their own that records what would have been shown. */
#ifndef QARNSTUB_MESSAGES_H
#define QARNSTUB_MESSAGES_H

#include <rt/cdefs.h>

#include "QarnStubExitCode.h"

/* The process-wide silent flag (set by --silent) and verbosity (counted by --verbose; only
   whether it is zero matters). Defined with the messages that follow them. */
extern bool g_fQarnSilent;
extern uint32_t g_cQarnVerbosity;

/* Error box (MB_ICONERROR), or in a silent run an error line on standard error. Returns QARN_EXIT_FAILURE. */
QarnExitCode ShowError(const char *pszFormat, ...);
/* Information box (MB_ICONINFORMATION), or in a silent run the text and a line feed on
   standard output. */
void ShowInfo(const char *pszFormat, ...);
/* As ShowError, for command-line errors. Returns QARN_EXIT_SYNTAX_ERROR. */
QarnExitCode ShowSyntaxError(const char *pszFormat, ...);

/* A line in the run log (--log-file) only, for what the run did on its own and nobody needs to
   see: nothing is shown or printed. */
void LogNote(const char *pszFormat, ...);

/* "error: " + text + line feed on the standard error stream, whatever the silent flag. */
void PrintError(const char *pszFormat, ...);
/* As PrintError; returns QARN_EXIT_FAILURE. */
QarnExitCode PrintErrorExit(const char *pszFormat, ...);
/* As PrintError; returns rc. */
int PrintErrorRc(int rc, const char *pszFormat, ...);

#endif
