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
        // The loops below call SetUp again for each round, so the lines of one round don't count
        // in the next.
        g_Written.clear();
        RunLogLinesInit(&Lines, Record, &g_Written, Clock);
    }
    void Add(const std::string &str) { RunLogLinesAdd(&Lines, str.data(), str.size()); }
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

/* The same text cut at every byte gives the same lines. */
TEST_F(RunLogLinesTest, PiecesMakeWholeLines)
{
    const std::string strText = "setup.exe: error: a\nb\n\nlast\r\n";
    const std::vector<std::string> Expected = { std::string(g_szStamp) + "setup.exe: error: a\r\n",
                                                std::string(g_szStamp) + "b\r\n",
                                                std::string(g_szStamp) + "\r\n",
                                                std::string(g_szStamp) + "last\r\n" };
    // From single bytes up to all 29 at once. Pieces of 1 or 28 bytes part the last carriage
    // return from its line feed, so it can't be judged before the next piece arrives.
    for (size_t cchPiece = 1; cchPiece <= strText.size(); cchPiece++)
    {
        SCOPED_TRACE(cchPiece);
        SetUp();
        for (size_t off = 0; off < strText.size(); off += cchPiece)
            Add(strText.substr(off, cchPiece));
        EXPECT_EQ(g_Written, Expected);
    }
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
    // Put back before the assertions: a failing ASSERT leaves the test at once, and later tests
    // expect second 5.
    g_Now.uSecond = 5;
    ASSERT_EQ(g_Written.size(), 1U);
    EXPECT_EQ(g_Written[0], "2026-12-18T20:13:06.123Z early late\r\n");
}

/* A line longer than a log line continues on the next one; nothing is lost or cut off. */
TEST_F(RunLogLinesTest, LongLineContinues)
{
    for (size_t cch : { QARN_RUNLOG_TEXT_MAX - 1, QARN_RUNLOG_TEXT_MAX, QARN_RUNLOG_TEXT_MAX + 1,
                        2 * QARN_RUNLOG_TEXT_MAX + 5 })
    {
        SCOPED_TRACE(cch);
        SetUp();
        std::string strLine;
        // Running letters instead of one repeated, so that lost or swapped text shows in the
        // joined result.
        for (size_t i = 0; i < cch; i++)
            strLine += (char)('a' + i % 26);
        Add(strLine + "\n");
        std::string strJoined;
        for (const std::string &strWritten : g_Written)
        {
            ASSERT_EQ(strWritten.compare(0, sizeof(g_szStamp) - 1, g_szStamp), 0);
            ASSERT_EQ(strWritten.substr(strWritten.size() - 2), "\r\n");
            ASSERT_LE(strWritten.size(), sizeof(g_szStamp) - 1 + QARN_RUNLOG_TEXT_MAX + 2);
            // The text without the 25 characters of stamp and blank in front and the CR LF behind:
            // size - 27, written as size - 26 - 1.
            strJoined += strWritten.substr(sizeof(g_szStamp) - 1, strWritten.size() - sizeof(g_szStamp) - 1);
        }
        // Rounded up: the four lengths give 1, 1, 2 and 3 lines. A text of exactly
        // QARN_RUNLOG_TEXT_MAX must not leave an empty line behind when its line feed comes.
        EXPECT_EQ(g_Written.size(), (cch + QARN_RUNLOG_TEXT_MAX - 1) / QARN_RUNLOG_TEXT_MAX);
        EXPECT_EQ(strJoined, strLine);
    }
}

/* Only a carriage return right before a line feed goes; others are text. */
TEST_F(RunLogLinesTest, CarriageReturns)
{
    // Of the two carriage returns before the line feed only the second goes; the first stays in
    // front of the CR LF that is written.
    Add("a\rb\r\r\n");
    ASSERT_EQ(g_Written.size(), 1U);
    EXPECT_EQ(g_Written[0], std::string(g_szStamp) + "a\rb\r\r\n");
}

} /* namespace */
