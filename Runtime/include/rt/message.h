/* Message lines: every line of a message is prefixed with the program's name and a kind
   word ("setup.exe: error: disk full"), and the report of a failed runtime initialisation. */
#ifndef RT_MESSAGE_H
#define RT_MESSAGE_H

#include <rt/cdefs.h>

/* Error lines on g_pStreamStdErr ("<program>: error: <line>"). Returns 0. */
int RTMsgOutError(const char *pszFormat, ...);
int RTMsgOutErrorV(const char *pszFormat, va_list args);

/* Warning lines on g_pStreamStdErr ("<program>: warning: <line>"). Returns 0. */
int RTMsgOutWarning(const char *pszFormat, ...);

/* Information lines on g_pStreamStdOut ("<program>: info: <line>"). Returns 0. */
int RTMsgOutInfo(const char *pszFormat, ...);
int RTMsgOutInfoV(const char *pszFormat, va_list args);

/* "<program>: fatal error: RTR3Init: <status name>" on g_pStreamStdErr (without the program
   name while the executable path is not known). Returns 3, the exit code for it. */
int RTMsgOutInitFailure(int rcInit);

#endif
