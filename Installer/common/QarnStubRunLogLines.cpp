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
    pLines->fPendingCr = false;
    pLines->fPendingLf = false;
    pLines->fPendingLead = false;
}

namespace {

constexpr char kUtf8TwoByteC1Lead = '\xC2'; /* U+0080 to U+00BF */

/* Text into the line; what does not fit ends it and goes on in a continuation line. */
void appendText(RunLogLines *pLines, const char *pch, size_t cch)
{
    if (pLines->cchText + cch > QARN_RUNLOG_TEXT_MAX)
    {
        finishLine(pLines);
        static const char s_szContinued[] = QARN_RUNLOG_CONTINUED;
        __builtin_memcpy(&pLines->achLine[kOffText], s_szContinued, sizeof(s_szContinued) - 1);
        pLines->cchText = sizeof(s_szContinued) - 1;
    }
    __builtin_memcpy(&pLines->achLine[kOffText + pLines->cchText], pch, cch);
    pLines->cchText += cch;
}

void appendEscaped(RunLogLines *pLines, const char *pszPrefix, unsigned uValue, unsigned cDigits)
{
    static const char s_szHex[] = "0123456789abcdef";
    char achEscape[QARN_RUNLOG_ESCAPE_MAX];
    size_t cch = 0;
    while (*pszPrefix)
        achEscape[cch++] = *pszPrefix++;
    while (cDigits--)
        achEscape[cch++] = s_szHex[(uValue >> (4 * cDigits)) & 0xF];
    appendText(pLines, achEscape, cch);
}

/* A byte below 0x80 that is not a pending line end. */
void appendAscii(RunLogLines *pLines, char ch)
{
    if (ch == '\n')
        appendText(pLines, "\\n", 2);
    else if (ch == '\r')
        appendText(pLines, "\\r", 2);
    else if (ch == '\t')
        appendText(pLines, "\\t", 2);
    else if ((unsigned char)ch < 0x20 || ch == '\x7F')
        appendEscaped(pLines, "\\x", (unsigned char)ch, 2);
    else
        appendText(pLines, &ch, 1);
}

/* A carriage return and a line feed held back turn out to be inside the print: text. */
void flushLineEnd(RunLogLines *pLines)
{
    if (pLines->fPendingCr)
        appendAscii(pLines, '\r');
    if (pLines->fPendingLf)
        appendAscii(pLines, '\n');
    pLines->fPendingCr = pLines->fPendingLf = false;
}

} /* namespace */

void RunLogLinesAdd(RunLogLines *pLines, const char *pch, size_t cch)
{
    for (size_t i = 0; i < cch; i++)
    {
        char const ch = pch[i];
        if (pLines->fPendingLead)
        {
            pLines->fPendingLead = false;
            if ((unsigned char)ch >= 0x80 && (unsigned char)ch <= 0x9F)
            {
                appendEscaped(pLines, "\\u00", (unsigned char)ch, 2);
                continue;
            }
            appendText(pLines, &kUtf8TwoByteC1Lead, 1);
        }
        if (ch == '\n')
        {
            if (pLines->fPendingLf)
                flushLineEnd(pLines);
            pLines->fPendingLf = true; /* the line's end, if the print ends here */
            continue;
        }
        if (pLines->fPendingLf)
            flushLineEnd(pLines);
        if (ch == '\r')
        {
            if (pLines->fPendingCr)
                appendAscii(pLines, '\r');
            pLines->fPendingCr = true;
            continue;
        }
        flushLineEnd(pLines);
        if (ch == kUtf8TwoByteC1Lead)
            pLines->fPendingLead = true;
        else if ((unsigned char)ch < 0x80)
            appendAscii(pLines, ch);
        else
            appendText(pLines, &ch, 1);
    }
}

void RunLogLinesEndPrint(RunLogLines *pLines)
{
    /* A lead byte that the print cut off: escaped, so that the next print cannot complete it. */
    if (pLines->fPendingLead)
        appendEscaped(pLines, "\\x", (unsigned char)kUtf8TwoByteC1Lead, 2);
    pLines->fPendingLead = false;
    if (pLines->fPendingLf)
    {
        pLines->fPendingCr = pLines->fPendingLf = false;
        finishLine(pLines);
    }
    else
        flushLineEnd(pLines);
}

void RunLogLinesAddLine(RunLogLines *pLines, const char *pszText)
{
    size_t const cch = __builtin_strlen(pszText);
    RunLogLinesAdd(pLines, pszText, cch);
    if (!cch || pszText[cch - 1] != '\n')
        RunLogLinesAdd(pLines, "\n", 1);
    RunLogLinesEndPrint(pLines);
}

void RunLogLinesFinish(RunLogLines *pLines)
{
    RunLogLinesEndPrint(pLines);
    if (pLines->cchText)
        finishLine(pLines);
}
