/* The copy of the standard streams' output: every print to the streams that g_pStreamStdOut
   and g_pStreamStdErr name, as UTF-8 pieces, also once the stream's own writes fail; prints
   to other streams are not copied. The tests point the standard pointers at opened streams
   for a moment, so that what the stream wrote can be read back. */
#include "stream-test-util.h"

#include <rt/err.h>
#include <rt/stream.h>

#include <string>

using streamtest::ReadFileBytes;

namespace {

std::string g_strCopy;

void CopyInto(void *pvUser, const char *pch, size_t cch)
{
    EXPECT_EQ(pvUser, &g_strCopy);
    g_strCopy.append(pch, cch);
}

class StreamCopy : public streamtest::StreamDirTest
{
protected:
    PRTSTREAM m_pOldOut = nullptr;
    PRTSTREAM m_pOldErr = nullptr;
    void SetUp() override
    {
        StreamDirTest::SetUp();
        g_strCopy.clear();
        m_pOldOut = g_pStreamStdOut;
        m_pOldErr = g_pStreamStdErr;
    }
    void TearDown() override
    {
        RTStreamSetStdCopy(nullptr, nullptr);
        g_pStreamStdOut = m_pOldOut;
        g_pStreamStdErr = m_pOldErr;
        StreamDirTest::TearDown();
    }
};

TEST_F(StreamCopy, StandardPrintsAreCopiedOthersAreNot)
{
    PRTSTREAM pOut, pErr, pOther;
    ASSERT_EQ(RTStreamOpen(Path("out.txt").c_str(), "w", &pOut), RTINF_SUCCESS);
    ASSERT_EQ(RTStreamOpen(Path("err.txt").c_str(), "w", &pErr), RTINF_SUCCESS);
    ASSERT_EQ(RTStreamOpen(Path("other.txt").c_str(), "w", &pOther), RTINF_SUCCESS);
    g_pStreamStdOut = pOut;
    g_pStreamStdErr = pErr;

    RTStreamSetStdCopy(CopyInto, &g_strCopy);
    EXPECT_EQ(RTPrintfOut("%s=%u\n", "out", 1u), 6);
    RTStreamPrintf(pOther, "not copied\n");
    RTStreamPrintf(g_pStreamStdErr, "error: %s\n", "on the error stream");
    RTStreamPrintf(pOut, "\xC3\x84 stays UTF-8\n");
    RTStreamSetStdCopy(nullptr, nullptr);
    RTPrintfOut("after the end\n");

    EXPECT_EQ(g_strCopy, "out=1\nerror: on the error stream\n\xC3\x84 stays UTF-8\n");
    g_pStreamStdOut = m_pOldOut;
    g_pStreamStdErr = m_pOldErr;
    EXPECT_EQ(RTStreamClose(pOut), RTINF_SUCCESS);
    EXPECT_EQ(RTStreamClose(pErr), RTINF_SUCCESS);
    EXPECT_EQ(RTStreamClose(pOther), RTINF_SUCCESS);
    /* The copy takes nothing away from the streams themselves. */
    EXPECT_EQ(ReadFileBytes(Path("out.txt")), "out=1\r\n\xC3\x84 stays UTF-8\r\nafter the end\r\n");
    EXPECT_EQ(ReadFileBytes(Path("other.txt")), "not copied\r\n");
}

/* A standard stream whose writes fail (a handle without write access here; a process without
   standard handles in a deployment tool) still hands every print to the copy. */
TEST_F(StreamCopy, CopyOutlivesAFailedStream)
{
    PRTSTREAM pReadOnly;
    ASSERT_NO_FATAL_FAILURE(OpenWithoutWriteAccess("ro.txt", &pReadOnly));
    ASSERT_EQ(RTStreamSetBuffering(pReadOnly, RTSTREAM_BUF_NONE), RTINF_SUCCESS);
    g_pStreamStdErr = pReadOnly;

    RTStreamSetStdCopy(CopyInto, &g_strCopy);
    RTStreamPrintf(g_pStreamStdErr, "first\n");
    EXPECT_LT(RTStreamGetStatus(pReadOnly), 0) << "the write failed";
    EXPECT_EQ(RTStreamPrintf(g_pStreamStdErr, "second %d\n", 2), -1) << "the stream reports its failure";
    EXPECT_EQ(g_strCopy, "first\nsecond 2\n");

    RTStreamSetStdCopy(nullptr, nullptr);
    EXPECT_EQ(RTStreamPrintf(g_pStreamStdErr, "third\n"), -1);
    EXPECT_EQ(g_strCopy, "first\nsecond 2\n");
    g_pStreamStdErr = m_pOldErr;
    EXPECT_LT(RTStreamClose(pReadOnly), 0);
}

/* Each print ends with (NULL, 0), so that the receiver can tell one print from the next. */
void CopyMarkingEnds(void *pvUser, const char *pch, size_t cch)
{
    if (pch)
        g_strCopy.append(pch, cch);
    else
    {
        EXPECT_EQ(cch, 0U);
        g_strCopy += '|';
    }
}

TEST_F(StreamCopy, EachPrintEndsWithAMark)
{
    PRTSTREAM pOut;
    ASSERT_EQ(RTStreamOpen(Path("out.txt").c_str(), "w", &pOut), RTINF_SUCCESS);
    g_pStreamStdOut = pOut;
    RTStreamSetStdCopy(CopyMarkingEnds, nullptr);
    RTPrintfOut("a%sc\n", "b");
    RTPrintfOut("no line feed ");
    RTPrintfOut("%s", "");
    RTPrintfOut("x\ny\n");
    EXPECT_EQ(g_strCopy, "abc\n|no line feed ||x\ny\n|");
    g_pStreamStdOut = m_pOldOut;
    EXPECT_EQ(RTStreamClose(pOut), RTINF_SUCCESS);
}

/* A receiver that ends the copy in the middle of a print gets the rest of that print and
   nothing after it. */
void CopyOnce(void *pvUser, const char *pch, size_t cch)
{
    g_strCopy.append(pch, cch);
    RTStreamSetStdCopy(nullptr, nullptr);
}

TEST_F(StreamCopy, ReceiverMayEndTheCopy)
{
    PRTSTREAM pOut;
    ASSERT_EQ(RTStreamOpen(Path("out.txt").c_str(), "w", &pOut), RTINF_SUCCESS);
    g_pStreamStdOut = pOut;
    RTStreamSetStdCopy(CopyOnce, nullptr);
    RTPrintfOut("a%sc\n", "b");
    RTPrintfOut("later\n");
    EXPECT_EQ(g_strCopy, "abc\n");
    g_pStreamStdOut = m_pOldOut;
    EXPECT_EQ(RTStreamClose(pOut), RTINF_SUCCESS);
}

} /* namespace */
