/* User messages of the installer. Every failure is reported once, through one of these, by
   the function that met it; each returns the code its caller passes on.
   Formats are those of the format engine ("%Rrc" and the other runtime conversions).

   The interactive/silent choice follows the run's silent setting at the moment of the call: message boxes
   titled "Quarnell Installer" in an interactive run, lines on the console streams in a
   silent one. The implementation lives with the installer stub (Installer/win/Stub); test
   programs link their own that records what would have been shown. */
#ifndef QARNSTUB_MESSAGES_H
#define QARNSTUB_MESSAGES_H

#include <rt/cdefs.h>

#include "QarnStubExitCode.h"

struct QarnStubSettings;

/* The settings of the run whose messages these are: its silent flag at the moment of a call
   decides between a box and a console line, and the steps of the run ask it whether the run is
   silent or verbose and whether its exit codes are the Windows Installer's (--msi-exit-codes).
   Null (before the options are read): interactive, not verbose, the installer's own exit codes.
   Defined in QarnStubRunMode.cpp; ParseCommandLine has them follow the settings it fills. */
void FollowRunSettings(const QarnStubSettings *pSettings);
bool RunIsSilent(void);
bool RunIsVerbose(void);
bool RunTakesMsiExitCodes(void);

/* Error box (MB_ICONERROR), or in a silent run an error line on standard error. Returns QARN_EXIT_FAILURE. */
QarnExitCode ShowError(const char *pszFormat, ...);
/* Information box (MB_ICONINFORMATION), or in a silent run the text and a line feed on
   standard output. */
void ShowInfo(const char *pszFormat, ...);
/* As ShowError, for command-line errors. Returns QARN_EXIT_SYNTAX_ERROR. */
QarnExitCode ShowSyntaxError(const char *pszFormat, ...);

/* The option parser's error output (RTGetOptSetErrorOutput): an error line as ShowError
   prints it in a silent run. */
void PrintParseError(const char *pszFormat, va_list va);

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
