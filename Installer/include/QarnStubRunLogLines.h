/* The lines of the run log: the run's text arrives in pieces as it is printed, and every
   complete line leaves in one write, with a UTC timestamp in front and CR LF at its end.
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
/* The longest text of one log line; a longer line continues on the next log line. */
constexpr size_t QARN_RUNLOG_TEXT_MAX = 4096;

struct RunLogLines
{
    FNRUNLOGWRITE *pfnWrite;
    void *pvUser;
    FNRUNLOGCLOCK *pfnClock;
    size_t cchText;                                              /* text of the unfinished line */
    char achLine[QARN_RUNLOG_STAMP_LEN + 1 + QARN_RUNLOG_TEXT_MAX + 2]; /* stamp, blank, text, CR LF */
};

void RunLogLinesInit(RunLogLines *pLines, FNRUNLOGWRITE *pfnWrite, void *pvUser, FNRUNLOGCLOCK *pfnClock);
/* Adds printed text: each line feed finishes a line (a carriage return just before it is
   dropped, so a line never ends in CR CR LF). */
void RunLogLinesAdd(RunLogLines *pLines, const char *pch, size_t cch);
/* Adds a whole line of text (a line feed is added when it does not end with one). */
void RunLogLinesAddLine(RunLogLines *pLines, const char *pszText);
/* Finishes an unfinished line, if there is one. */
void RunLogLinesFinish(RunLogLines *pLines);

/* Writes the timestamp of pTime into a buffer of at least QARN_RUNLOG_STAMP_LEN + 1 bytes. */
void RunLogFormatStamp(const RunLogTime *pTime, char *pszStamp);

#endif
