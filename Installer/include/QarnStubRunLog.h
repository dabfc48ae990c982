/* The run log of --log-file, for runs nobody watches: every line the run writes on its
   standard streams, and the text of every message box it shows, each line with a UTC
   timestamp; first a line with the program's version, the host and the command line, last
   the exit code. Appended to the file, so the runs of a machine collect in one place. A log that
   cannot be opened or written only produces a warning on standard error: it never changes
   the run's outcome. */
#ifndef QARNSTUB_RUNLOG_H
#define QARNSTUB_RUNLOG_H

#include "QarnStubExitCode.h"
#include "QarnStubVersion.h"

/* Before the options are read: holds what the run prints until OpenRunLog knows the file. */
void BeginRunLog(const QarnVersionInfo *pVersion);
/* Once the options are read (also after a command-line error, help or version): writes what
   was held and everything from now on into the file; an empty path means no log. The path
   must stay valid until EndRunLog. */
void OpenRunLog(const char *pszLogFile);
/* Each event goes into the log as one line: line breaks and other control characters inside
   it are written escaped, so that no text a run is given can pose as a line of its own. */

/* The text of a message box of an interactive run: an error box, or an information box. */
void LogMessageBox(bool fError, const char *pszText);
/* A line for the run log alone: nothing is shown or printed. */
void LogRunLine(const char *pszText);
/* Text for the log alone (nobody sees it printed), behind pszPrefix. */
void LogRunEvent(const char *pszPrefix, const char *pszText);
/* A message that the console shows line by line, each line behind "<program>: <kind>": the
   copy of the console is muted while it prints (MuteRunLogCopy), and the log takes the whole
   message once, as "<program>: <kind><text>". */
void MuteRunLogCopy(bool fMute);
void LogPrintedMessage(const char *pszKind, const char *pszText);
/* The last line, "Exit code: N", and the end of the log. Returns rcExit. */
QarnExitCode EndRunLog(QarnExitCode rcExit);

#endif
