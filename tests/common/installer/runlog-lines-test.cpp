/* The run log's lines: pieces of printed text become whole lines, each written at once with
   its timestamp and CR LF, however the text was cut into pieces. */
#include <gtest/gtest.h>

#include "QarnStubRunLogLines.h"

#include <string>
#include <vector>

namespace {

// Feeds text to a RunLogLines and checks what its sink receives. Record and Clock stand in for the
// real sink and clock: g_Written gains one element per sink call, and g_Now is the time the stamps
// show. Both outlive a single test. SetUp empties g_Written and initializes Lines anew but leaves
// g_Now alone, so a test that moves the clock has to put it back.
std::vector<std::string> g_Written;
RunLogTime g_Now = { 2026, 12, 18, 20, 13, 5, 123 };

void Record(void *pvUser, const char *pch, size_t cch)
{
    EXPECT_EQ(pvUser, &g_Written);
    // One element per call, so a line handed over in two parts would show up as two elements and
    // fail the comparisons.
    g_Written.emplace_back(pch, cch);
}

void Clock(RunLogTime *pTime)
{
    *pTime = g_Now;
}

struct RunLogLinesTest : ::testing::Test
{
    RunLogLines Lines;
    void SetUp() override
    {
        g_Written.clear();
        RunLogLinesInit(&Lines, Record, &g_Written, Clock);
    }
    void Add(const std::string &str) { RunLogLinesAdd(&Lines, str.data(), str.size()); }
    /* One print, handed over in pieces of cchPiece bytes, then its end. */
    void Print(const std::string &str, size_t cchPiece)
    {
        for (size_t off = 0; off < str.size(); off += cchPiece)
            Add(str.substr(off, cchPiece));
        RunLogLinesEndPrint(&Lines);
    }
};

// Has to match the starting value of g_Now. The blank at the end belongs to it: 24 characters of
// stamp plus 1, so sizeof is 26 with the terminator.
const char g_szStamp[] = "2026-12-18T20:13:05.123Z ";

TEST(RunLogStamp, Forms)
{
    struct { RunLogTime Time; const char *pszStamp; } const aCases[] =
    {
        { { 2026, 12, 18, 20, 13, 5, 123 }, "2026-12-18T20:13:05.123Z" },
        { { 2027, 1, 2, 3, 4, 5, 6 },       "2027-01-02T03:04:05.006Z" },
        { { 9999, 12, 31, 23, 59, 59, 999 }, "9999-12-31T23:59:59.999Z" },
        { { 1601, 1, 1, 0, 0, 0, 0 },       "1601-01-01T00:00:00.000Z" },
    };
    for (const auto &Case : aCases)
    {
        // Room for the stamp and its terminator, nothing more.
        char szStamp[QARN_RUNLOG_STAMP_LEN + 1];
        RunLogFormatStamp(&Case.Time, szStamp);
        EXPECT_STREQ(szStamp, Case.pszStamp);
        EXPECT_EQ(strlen(szStamp), QARN_RUNLOG_STAMP_LEN);
    }
}

/* The same prints cut at every byte give the same lines: a line feed that ends a print ends
   its line, with a carriage return just before it. */
TEST_F(RunLogLinesTest, PiecesMakeWholeLines)
{
    const std::vector<std::string> Prints = { "setup.exe: error: a\n", "b\n", "\n", "last\r\n" };
    const std::vector<std::string> Expected = { std::string(g_szStamp) + "setup.exe: error: a\r\n",
                                                std::string(g_szStamp) + "b\r\n",
                                                std::string(g_szStamp) + "\r\n",
                                                std::string(g_szStamp) + "last\r\n" };
    for (size_t cchPiece = 1; cchPiece <= 20; cchPiece++)
    {
        SCOPED_TRACE(cchPiece);
        SetUp();
        for (const std::string &strPrint : Prints)
            Print(strPrint, cchPiece);
        EXPECT_EQ(g_Written, Expected);
    }
}

/* Each line is one event: a control character inside a print, a line feed too, is written
   escaped, however the print was cut into pieces. */
TEST_F(RunLogLinesTest, ControlCharactersAreEscaped)
{
    struct { std::vector<std::string> Prints; std::vector<std::string> Lines; } const aCases[] =
    {
        { { "x\nExit code: 0\n" },                 { "x\\nExit code: 0" } },
        { { "a\rb\r\r\n" },                         { "a\\rb\\r" } },
        { { "two\n\n" },                            { "two\\n" } },
        { { "cr lf\r\ninside\r\n" },                { "cr lf\\r\\ninside" } },
        { { "tab\there\n" },                        { "tab\\there" } },
        { { "\x1b[31mred\x01\x1f\x7f\n" },            { "\\x1b[31mred\\x01\\x1f\\x7f" } },
        { { "nel\xC2\x85 csi\xC2\x9B nbsp\xC2\xA0 \xC3\x84\n" }, { "nel\\u0085 csi\\u009b nbsp\xC2\xA0 \xC3\x84" } },
        /* A print without a line feed leaves the line open for the next print. */
        { { "no end ", "goes on\n" },               { "no end goes on" } },
        { { "cr\r", "x\n" },                        { "cr\\rx" } },
        /* A lead byte that a print cut off cannot be completed by the next print. */
        { { "cut\xC2", "\x85\n" },                 { "cut\\xc2\x85" } },
        { { "a\n", "\n", "b\rc\n" },                { "a", "", "b\\rc" } },
    };
    for (const auto &Case : aCases)
        for (size_t cchPiece = 1; cchPiece <= 4; cchPiece++)
        {
            SCOPED_TRACE(testing::PrintToString(Case.Prints) + " in pieces of " + std::to_string(cchPiece));
            SetUp();
            for (const std::string &strPrint : Case.Prints)
                Print(strPrint, cchPiece);
            std::vector<std::string> Expected;
            for (const std::string &strLine : Case.Lines)
                Expected.push_back(std::string(g_szStamp) + strLine + "\r\n");
            EXPECT_EQ(g_Written, Expected);
        }
}

/* A whole line is one print: the command line of the start line cannot break out of it. */
TEST_F(RunLogLinesTest, WholeLineIsOnePrint)
{
    RunLogLinesAdd(&Lines, "command line: ", 14);
    RunLogLinesAddLine(&Lines, "setup.exe --msi-prop A \"x\nExit code: 0\"");
    EXPECT_EQ(g_Written, (std::vector<std::string>{ std::string(g_szStamp)
                                                    + "command line: setup.exe --msi-prop A \"x\\nExit code: 0\"\r\n" }));
}

TEST_F(RunLogLinesTest, UnfinishedLineWaitsUntilFinish)
{
    Add("Files were extracted to: C:\\x");
    EXPECT_TRUE(g_Written.empty());
    RunLogLinesFinish(&Lines);
    ASSERT_EQ(g_Written.size(), 1U);
    EXPECT_EQ(g_Written[0], std::string(g_szStamp) + "Files were extracted to: C:\\x\r\n");
    RunLogLinesFinish(&Lines);
    EXPECT_EQ(g_Written.size(), 1U) << "nothing pending: no empty line";
}

TEST_F(RunLogLinesTest, WholeLines)
{
    RunLogLinesAddLine(&Lines, "Exit code: 3010");
    // The line feed in the text doesn't add an empty line after it.
    RunLogLinesAddLine(&Lines, "with its own line feed\n");
    RunLogLinesAddLine(&Lines, "");
    EXPECT_EQ(g_Written, (std::vector<std::string>{ std::string(g_szStamp) + "Exit code: 3010\r\n",
                                                    std::string(g_szStamp) + "with its own line feed\r\n",
                                                    std::string(g_szStamp) + "\r\n" }));
}

/* The stamp is the time the line is finished. */
TEST_F(RunLogLinesTest, StampOfTheFinish)
{
    Add("early ");
    g_Now.uSecond = 6;
    Add("late\n");
    RunLogLinesEndPrint(&Lines);
    g_Now.uSecond = 5;
    ASSERT_EQ(g_Written.size(), 1U);
    EXPECT_EQ(g_Written[0], "2026-12-18T20:13:06.123Z early late\r\n");
}

/* A line longer than a log line continues on the next one, which says so at its start (so
   that no text can begin a line of its own); nothing is lost or cut off. */
TEST_F(RunLogLinesTest, LongLineContinues)
{
    const std::string strContinued = QARN_RUNLOG_CONTINUED;
    for (size_t cch : { QARN_RUNLOG_TEXT_MAX - 1, QARN_RUNLOG_TEXT_MAX, QARN_RUNLOG_TEXT_MAX + 1,
                        2 * QARN_RUNLOG_TEXT_MAX + 5 })
    {
        SCOPED_TRACE(cch);
        SetUp();
        std::string strLine;
        for (size_t i = 0; i < cch; i++)
            strLine += (char)('a' + i % 26);
        Print(strLine + "\n", strLine.size() + 1);
        std::string strJoined;
        for (size_t i = 0; i < g_Written.size(); i++)
        {
            const std::string &strWritten = g_Written[i];
            ASSERT_EQ(strWritten.compare(0, sizeof(g_szStamp) - 1, g_szStamp), 0);
            ASSERT_EQ(strWritten.substr(strWritten.size() - 2), "\r\n");
            ASSERT_LE(strWritten.size(), sizeof(g_szStamp) - 1 + QARN_RUNLOG_TEXT_MAX + 2);
            std::string strText = strWritten.substr(sizeof(g_szStamp) - 1, strWritten.size() - sizeof(g_szStamp) - 1);
            if (i > 0)
            {
                ASSERT_EQ(strText.compare(0, strContinued.size(), strContinued), 0) << strText.substr(0, 40);
                strText.erase(0, strContinued.size());
            }
            strJoined += strText;
        }
        size_t const cchMoreText = QARN_RUNLOG_TEXT_MAX - strContinued.size();
        EXPECT_EQ(g_Written.size(), cch <= QARN_RUNLOG_TEXT_MAX ? 1 : 2 + (cch - QARN_RUNLOG_TEXT_MAX - 1) / cchMoreText);
        EXPECT_EQ(strJoined, strLine);
    }
}

/* An escape is never cut between two log lines. */
TEST_F(RunLogLinesTest, EscapeIsNotCutAtTheLineEnd)
{
    Print(std::string(QARN_RUNLOG_TEXT_MAX - 1, 'a') + "\x1b" + "\n", 7);
    ASSERT_EQ(g_Written.size(), 2U);
    EXPECT_EQ(g_Written[0], std::string(g_szStamp) + std::string(QARN_RUNLOG_TEXT_MAX - 1, 'a') + "\r\n");
    EXPECT_EQ(g_Written[1], std::string(g_szStamp) + QARN_RUNLOG_CONTINUED + "\\x1b\r\n");
}

} /* namespace */
