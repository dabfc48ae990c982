/* The messages of RTGetOptReportError, read through its error writer. */
#include <gtest/gtest.h>

#include <rt/err.h>
#include <rt/format.h>
#include <rt/getopt.h>

#include <string>
#include <vector>

namespace {

// Checks the wording and return value of RTGetOptReportError by swapping in an error writer that
// formats each line into one shared list. Report clears that list, installs the writer, makes a
// single call, puts the earlier writer back and returns the line recorded. StatusText builds the
// expected status wording with the runtime's own formatter, so those expectations follow the
// runtime's texts.
std::vector<std::string> g_Lines;

void CaptureErrorLine(const char *pszFormat, va_list va)
{
    char szBuf[1024];
    RTFmtToBufV(szBuf, sizeof(szBuf), pszFormat, va);
    g_Lines.push_back(szBuf);
}

std::string Report(int rc, const RTOPTUNION &Value)
{
    g_Lines.clear();
    PFNRTGETOPTERROROUTPUT pfnOld = RTGetOptSetErrorOutput(CaptureErrorLine);
    EXPECT_EQ(RTGetOptReportError(rc, &Value), 2);
    RTGetOptSetErrorOutput(pfnOld);
    EXPECT_EQ(g_Lines.size(), 1U);
    // EXPECT_EQ does not leave the function, so the empty list needs its own answer here; indexing
    // it would be undefined.
    return g_Lines.empty() ? "" : g_Lines[0];
}

std::string StatusText(const char *pszFormat, int rc)
{
    char szBuf[512];
    RTFmtToBuf(szBuf, sizeof(szBuf), pszFormat, rc);
    return szBuf;
}

TEST(GetOptReport, Messages)
{
    static const RTOPTDEF s_Def = { "--path", 'p', RTOPT_TYPE_STRING };
    RTOPTUNION Value;

    Value.u64 = 0;
    Value.psz = "/s";
    EXPECT_EQ(Report(RTINF_ARG_NOT_OPTION, Value), "Invalid parameter: /s");
    Value.psz = "-q";
    EXPECT_EQ(Report(RTERR_ARG_UNKNOWN_OPTION, Value), "Unknown option: '-q'");

    // Codes from '!' (33) to '~' (126) appear as a character; the neighbours 32 and 127 and the
    // larger 1000 appear as decimal and hex.
    Value.pDef = &s_Def;
    EXPECT_EQ(Report('x', Value), "Unhandled option: -x");
    EXPECT_EQ(Report('!', Value), "Unhandled option: -!");
    EXPECT_EQ(Report('~', Value), "Unhandled option: -~");
    EXPECT_EQ(Report(1000, Value), "Unhandled option: 1000 (0x3e8)");
    EXPECT_EQ(Report(' ', Value), "Unhandled option: 32 (0x20)");
    EXPECT_EQ(Report(127, Value), "Unhandled option: 127 (0x7f)");
    EXPECT_EQ(Report(RTERR_ARG_BAD_FORMAT, Value), "The value given '--path' has an invalid format.");
    EXPECT_EQ(Report(RTERR_ARG_VALUE_MISSING, Value), "--path: " + StatusText("%Rrs\n", RTERR_ARG_VALUE_MISSING));

    // With the union zeroed there is no definition to name, so the "--path: " prefix goes.
    Value.u64 = 0;
    EXPECT_EQ(Report(RTERR_ARG_VALUE_MISSING, Value), StatusText("%Rrs\n", RTERR_ARG_VALUE_MISSING));
    EXPECT_EQ(Report(RTERR_INVALID_UTF8_ENCODING, Value), StatusText("%Rrs\n", RTERR_INVALID_UTF8_ENCODING));
}

TEST(GetOptReport, NoWriterStillReturnsTwo)
{
    RTOPTUNION Value;
    Value.u64 = 0;
    // With no writer installed the result is still 2, even for status 0 with a null value.
    PFNRTGETOPTERROROUTPUT pfnOld = RTGetOptSetErrorOutput(NULL);
    EXPECT_EQ(RTGetOptReportError(RTERR_ARG_UNKNOWN_OPTION, &Value), 2);
    EXPECT_EQ(RTGetOptReportError(0, NULL), 2);
    RTGetOptSetErrorOutput(pfnOld);
}

} /* namespace */
