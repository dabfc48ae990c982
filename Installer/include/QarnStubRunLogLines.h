/* The lines of the run log: the run's text arrives in pieces as it is printed, and every
   complete line leaves in one write, with a UTC timestamp in front and CR LF at its end.
   Each line is one event: only the line feed that ends a print ends a line, and every other
   control character in the text (a line feed or carriage return inside a print, a tab, an
   escape, ...) is written escaped, so that no text of the run can pose as a line of its own.
   No platform here: the clock and the writer are the caller's. */
#ifndef QARNSTUB_RUNLOGLINES_H
#define QARNSTUB_RUNLOGLINES_H

#include <rt/cdefs.h>

/* A moment in UTC, as the platform's clock gives it. */
struct RunLogTime
{
    uint16_t uYear;
    uint16_t uMonth;
    uint16_t uDay;
    uint16_t uHour;
    uint16_t uMinute;
    uint16_t uSecond;
    uint16_t uMilliseconds;
};

/* Takes one finished line (timestamp, text, CR LF). */
typedef void FNRUNLOGWRITE(void *pvUser, const char *pch, size_t cch);
/* Gives the current time. */
typedef void FNRUNLOGCLOCK(RunLogTime *pTime);

/* "2026-12-18T20:13:05.123Z": 24 characters. */
constexpr size_t QARN_RUNLOG_STAMP_LEN = 24;
/* The longest text of one log line; a longer line continues on the next log line, which then
   begins with QARN_RUNLOG_CONTINUED. */
constexpr size_t QARN_RUNLOG_TEXT_MAX = 4096;
#define QARN_RUNLOG_CONTINUED "(continued) "

/* The escaped form of a control character: "\n", "\r", "\t", "\x1b" for the others below
   0x20 and DEL, "\u0085" for those of U+0080 to U+009F. The longest is 6 characters. */
constexpr size_t QARN_RUNLOG_ESCAPE_MAX = 6;

struct RunLogLines
{
    FNRUNLOGWRITE *pfnWrite;
    void *pvUser;
    FNRUNLOGCLOCK *pfnClock;
    size_t cchText;                                              /* text of the unfinished line */
    bool fPendingCr;        /* the print's last characters so far: CR, LF, the lead byte of */
    bool fPendingLf;        /* a two-byte UTF-8 sequence; what they mean depends on what follows */
    bool fPendingLead;
    char achLine[QARN_RUNLOG_STAMP_LEN + 1 + QARN_RUNLOG_TEXT_MAX + 2]; /* stamp, blank, text, CR LF */
};

void RunLogLinesInit(RunLogLines *pLines, FNRUNLOGWRITE *pfnWrite, void *pvUser, FNRUNLOGCLOCK *pfnClock);
/* Adds a piece of a print. */
void RunLogLinesAdd(RunLogLines *pLines, const char *pch, size_t cch);
/* Ends a print: a line feed at its end (and a carriage return just before that) finishes the
   line; a print without one leaves it open for the next. */
void RunLogLinesEndPrint(RunLogLines *pLines);
/* Adds a whole line of text as one print (a line feed is added when it does not end with one). */
void RunLogLinesAddLine(RunLogLines *pLines, const char *pszText);
/* Finishes an unfinished line, if there is one. */
void RunLogLinesFinish(RunLogLines *pLines);

/* Writes the timestamp of pTime into a buffer of at least QARN_RUNLOG_STAMP_LEN + 1 bytes. */
void RunLogFormatStamp(const RunLogTime *pTime, char *pszStamp);

#endif
