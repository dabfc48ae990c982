/* Splitting the run's printed text into timestamped log lines. */
#include "QarnStubRunLogLines.h"

#include <rt/format.h>

namespace {

// Text collects behind the room for stamp and space, so the finished line goes out in one write
// without moving it.
constexpr size_t kOffText = QARN_RUNLOG_STAMP_LEN + 1;

/* Stamps the line that has collected so far and hands it on whole, so that a log shared
   with another run never gets half a line of each. */
void finishLine(RunLogLines *pLines)
{
    RunLogTime Now;
    pLines->pfnClock(&Now);
    RunLogFormatStamp(&Now, pLines->achLine);
    // Replaces the NUL that ends the stamp.
    pLines->achLine[QARN_RUNLOG_STAMP_LEN] = ' ';
    size_t cch = kOffText + pLines->cchText;
    pLines->achLine[cch++] = '\r';
    pLines->achLine[cch++] = '\n';
    pLines->pfnWrite(pLines->pvUser, pLines->achLine, cch);
    pLines->cchText = 0;
}

} /* namespace */

void RunLogFormatStamp(const RunLogTime *pTime, char *pszStamp)
{
    // The remainders hold each field to its width, so the stamp is 24 characters whatever the
    // clock delivers.
    RTFmtToBuf(pszStamp, QARN_RUNLOG_STAMP_LEN + 1, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ",
               pTime->uYear % 10000u, pTime->uMonth % 100u, pTime->uDay % 100u, pTime->uHour % 100u,
               pTime->uMinute % 100u, pTime->uSecond % 100u, pTime->uMilliseconds % 1000u);
}

void RunLogLinesInit(RunLogLines *pLines, FNRUNLOGWRITE *pfnWrite, void *pvUser, FNRUNLOGCLOCK *pfnClock)
{
    pLines->pfnWrite = pfnWrite;
    pLines->pvUser = pvUser;
    pLines->pfnClock = pfnClock;
    pLines->cchText = 0;
}

void RunLogLinesAdd(RunLogLines *pLines, const char *pch, size_t cch)
{
    char *pchText = &pLines->achLine[kOffText];
    for (size_t i = 0; i < cch; i++)
    {
        char const ch = pch[i];
        if (ch == '\n')
        {
            // finishLine adds its own CR LF, so a CR before the LF is dropped, even one kept from
            // an earlier call.
            if (pLines->cchText && pchText[pLines->cchText - 1] == '\r')
                pLines->cchText--;
            finishLine(pLines);
            continue;
        }
        // A full line waits for the next character: exactly QARN_RUNLOG_TEXT_MAX characters and
        // then LF make one line, with no empty one after it.
        if (pLines->cchText == QARN_RUNLOG_TEXT_MAX)
            finishLine(pLines);
        pchText[pLines->cchText++] = ch;
    }
}

void RunLogLinesAddLine(RunLogLines *pLines, const char *pszText)
{
    size_t const cch = __builtin_strlen(pszText);
    RunLogLinesAdd(pLines, pszText, cch);
    // Empty text still gives a stamped line; text that ends in LF gets no second one.
    if (!cch || pszText[cch - 1] != '\n')
        RunLogLinesAdd(pLines, "\n", 1);
}

void RunLogLinesFinish(RunLogLines *pLines)
{
    // Writes a last line that had no LF; with nothing pending, a repeated call writes nothing.
    if (pLines->cchText)
        finishLine(pLines);
}
