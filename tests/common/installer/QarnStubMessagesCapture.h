/* Test implementation of the installer's user messages: instead of message boxes and console
   lines, every message is formatted and recorded with its kind and the silent flag at the
   moment of the call. Shared by every test of the installer units. Text for the run log
   alone is recorded too (as RunLog, one record per line, its prefix in front). */
#ifndef QARN_TESTS_MESSAGES_CAPTURE_H
#define QARN_TESTS_MESSAGES_CAPTURE_H

#include <string>
#include <vector>

enum class CapturedKind { Error, Info, SyntaxError, Print, GetOptError, Note, RunLog };

struct CapturedMessage
{
    CapturedKind Kind;
    bool fSilent;
    std::string Text;
};

/* Clears the record and points RTGetOptReportError's writer at it (as GetOptError). */
void MessagesCaptureReset();
const std::vector<CapturedMessage> &MessagesCaptured();
/* The texts recorded as KIND, in order. */
std::vector<std::string> MessagesCapturedOf(CapturedKind Kind);
/* Every text recorded, one a line, for a failure's report. */
std::string MessagesCapturedText();

#endif
