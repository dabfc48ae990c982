/* Opened streams: the mode string, line-feed translation, the buffering modes, the buffer
   boundary and a failing write that sticks. The file's content is read back through the
   platform's own calls. */
#include "stream-test-util.h"

#include <rt/err.h>
#include <rt/stream.h>

#include <string>

using streamtest::ReadFileBytes;

namespace {

class StreamFile : public streamtest::StreamDirTest
{
};

TEST_F(StreamFile, ModeStrings)
{
    struct Case { const char *pszMode; int rc; } static const s_aCases[] =
    {
        { "w",    RTINF_SUCCESS },
        { "rw",   RTINF_SUCCESS },       /* the last main mode counts: 'w' creates */
        { "wb+",  RTINF_SUCCESS },
        { "wx",   RTINF_SUCCESS },
        { "xw",   RTINF_SUCCESS },       /* 'x' goes with the main mode, wherever it stands */
        { "wtNEe",RTINF_SUCCESS },
        { "ax",   RTERR_INVALID_FLAGS },
        { "rx",   RTERR_INVALID_FLAGS },
        { "",     RTERR_INVALID_FLAGS },
        { "b+",   RTERR_INVALID_FLAGS }, /* no main mode */
        { "wq",   RTERR_INVALID_FLAGS },
        { "w ",   RTERR_INVALID_FLAGS },
    };
    unsigned i = 0;
    for (const Case &c : s_aCases)
    {
        SCOPED_TRACE(c.pszMode);
        std::string strPath = Path(("m" + std::to_string(i++)).c_str());
        PRTSTREAM pStream = (PRTSTREAM)(uintptr_t)0x1234;
        EXPECT_EQ(RTStreamOpen(strPath.c_str(), c.pszMode, &pStream), c.rc);
        if (RT_SUCCESS(c.rc))
        {
            ASSERT_NE(pStream, nullptr);
            EXPECT_EQ(RTStreamClose(pStream), RTINF_SUCCESS);
            EXPECT_EQ(ReadFileBytes(strPath), "");
        }
        else
        {
            EXPECT_EQ(pStream, nullptr);
            EXPECT_EQ(ReadFileBytes(strPath), "<missing>");
        }
    }

    PRTSTREAM pStream = (PRTSTREAM)(uintptr_t)0x1234;
    EXPECT_EQ(RTStreamOpen(Path("n").c_str(), nullptr, &pStream), RTERR_INVALID_FLAGS);
    EXPECT_EQ(pStream, nullptr);
    EXPECT_EQ(RTStreamOpen(nullptr, "w", &pStream), RTERR_INVALID_PARAMETER);
    EXPECT_EQ(RTStreamOpen(Path("missing\\x").c_str(), "w", &pStream), RTERR_PATH_NOT_FOUND);
    EXPECT_EQ(RTStreamOpen(Path("absent").c_str(), "r", &pStream), RTERR_FILE_NOT_FOUND);
    EXPECT_EQ(pStream, nullptr);
}

TEST_F(StreamFile, ReplaceAppendAndExclusive)
{
    std::string strPath = Path("f.txt");
    PRTSTREAM pStream;
    ASSERT_EQ(RTStreamOpen(strPath.c_str(), "wb", &pStream), RTINF_SUCCESS);
    EXPECT_EQ(RTStreamPrintf(pStream, "one"), 3);
    EXPECT_EQ(RTStreamClose(pStream), RTINF_SUCCESS);

    ASSERT_EQ(RTStreamOpen(strPath.c_str(), "ab", &pStream), RTINF_SUCCESS);
    EXPECT_EQ(RTStreamPrintf(pStream, "+%s", "two"), 4);
    EXPECT_EQ(RTStreamClose(pStream), RTINF_SUCCESS);
    EXPECT_EQ(ReadFileBytes(strPath), "one+two");

    EXPECT_EQ(RTStreamOpen(strPath.c_str(), "wx", &pStream), RTERR_ALREADY_EXISTS);
    EXPECT_EQ(ReadFileBytes(strPath), "one+two");

    ASSERT_EQ(RTStreamOpen(strPath.c_str(), "rw", &pStream), RTINF_SUCCESS); /* 'w' replaces */
    EXPECT_EQ(RTStreamClose(pStream), RTINF_SUCCESS);
    EXPECT_EQ(ReadFileBytes(strPath), "");
}

TEST_F(StreamFile, TextModeWritesCrLfBinaryDoesNot)
{
    struct Case { const char *pszMode; const char *pszExpected; } static const s_aCases[] =
    {
        { "w",  "a\r\nb\r\n\r\nc" },
        { "wt", "a\r\nb\r\n\r\nc" },
        { "wb", "a\nb\n\nc" },
        { "wbt","a\r\nb\r\n\r\nc" }, /* the last of 'b' and 't' counts */
    };
    for (const Case &c : s_aCases)
    {
        SCOPED_TRACE(c.pszMode);
        std::string strPath = Path("t.txt");
        PRTSTREAM pStream;
        ASSERT_EQ(RTStreamOpen(strPath.c_str(), c.pszMode, &pStream), RTINF_SUCCESS);
        EXPECT_EQ(RTStreamPrintf(pStream, "a\nb\n%s", "\nc"), 6); /* the length before translation */
        EXPECT_EQ(RTStreamClose(pStream), RTINF_SUCCESS);
        EXPECT_EQ(ReadFileBytes(strPath), c.pszExpected);
    }
}

TEST_F(StreamFile, BufferingModes)
{
    std::string strPath = Path("b.txt");
    PRTSTREAM pStream;
    ASSERT_EQ(RTStreamOpen(strPath.c_str(), "w", &pStream), RTINF_SUCCESS);

    /* Opened streams are fully buffered. */
    RTStreamPrintf(pStream, "full\n");
    EXPECT_EQ(ReadFileBytes(strPath), "");
    EXPECT_EQ(RTStreamFlush(pStream), RTINF_SUCCESS);
    EXPECT_EQ(ReadFileBytes(strPath), "full\r\n");

    /* Line-buffered: complete lines only; the trailing part waits. */
    EXPECT_EQ(RTStreamSetBuffering(pStream, RTSTREAM_BUF_LINE), RTINF_SUCCESS);
    RTStreamPrintf(pStream, "abc");
    EXPECT_EQ(ReadFileBytes(strPath), "full\r\n");
    RTStreamPrintf(pStream, "d\nef\ng");
    EXPECT_EQ(ReadFileBytes(strPath), "full\r\nabcd\r\nef\r\n");
    RTStreamPrintf(pStream, "\n");
    EXPECT_EQ(ReadFileBytes(strPath), "full\r\nabcd\r\nef\r\ng\r\n");

    /* The change itself writes nothing out; unbuffered then writes every print at once. */
    RTStreamPrintf(pStream, "h");
    EXPECT_EQ(RTStreamSetBuffering(pStream, RTSTREAM_BUF_NONE), RTINF_SUCCESS);
    EXPECT_EQ(ReadFileBytes(strPath), "full\r\nabcd\r\nef\r\ng\r\n");
    RTStreamPrintf(pStream, "i");
    EXPECT_EQ(ReadFileBytes(strPath), "full\r\nabcd\r\nef\r\ng\r\nhi");

    EXPECT_EQ(RTStreamSetBuffering(pStream, RTSTREAM_BUF_FULL), RTINF_SUCCESS);
    RTStreamPrintf(pStream, "j\n");
    EXPECT_EQ(ReadFileBytes(strPath), "full\r\nabcd\r\nef\r\ng\r\nhi");
    EXPECT_EQ(RTStreamClose(pStream), RTINF_SUCCESS);
    EXPECT_EQ(ReadFileBytes(strPath), "full\r\nabcd\r\nef\r\ng\r\nhij\r\n");
}

TEST_F(StreamFile, InvalidArguments)
{
    PRTSTREAM pStream;
    ASSERT_EQ(RTStreamOpen(Path("i").c_str(), "w", &pStream), RTINF_SUCCESS);
    EXPECT_EQ(RTStreamSetBuffering(pStream, 0), RTERR_INVALID_PARAMETER);
    EXPECT_EQ(RTStreamSetBuffering(pStream, 4), RTERR_INVALID_PARAMETER);
    EXPECT_EQ(RTStreamClose(pStream), RTINF_SUCCESS);

    /* A record whose magic is wrong, and pointers near zero. */
    alignas(8) static uint8_t s_abFake[256] = {};
    PRTSTREAM pFake = (PRTSTREAM)s_abFake;
    EXPECT_EQ(RTStreamSetBuffering(pFake, RTSTREAM_BUF_LINE), RTERR_INVALID_HANDLE);
    EXPECT_EQ(RTStreamPrintf(pFake, "x"), RTERR_INVALID_PARAMETER);
    EXPECT_EQ(RTStreamPrintf(nullptr, "x"), RTERR_INVALID_PARAMETER);
    EXPECT_EQ(RTStreamPrintf((PRTSTREAM)(uintptr_t)0xFFF, "x"), RTERR_INVALID_PARAMETER);
    EXPECT_EQ(RTStreamPrintf((PRTSTREAM)(uintptr_t)-0x1000, "x"), RTERR_INVALID_PARAMETER);
    EXPECT_EQ(RTStreamSetBuffering(nullptr, RTSTREAM_BUF_LINE), RTERR_INVALID_HANDLE);
    EXPECT_EQ(RTStreamFlush(pFake), RTERR_INVALID_HANDLE);
    EXPECT_EQ(RTStreamClose(nullptr), RTINF_SUCCESS);
    EXPECT_EQ(RTStreamClose(g_pStreamStdOut), RTERR_INVALID_PARAMETER);
}

/* Output larger than the 64 KiB buffer, with CR LF pairs falling on the boundary, arrives
   complete and in order. */
TEST_F(StreamFile, OutputAcrossTheBufferBoundary)
{
    std::string strPath = Path("big.txt");
    PRTSTREAM pStream;
    ASSERT_EQ(RTStreamOpen(strPath.c_str(), "w", &pStream), RTINF_SUCCESS);
    std::string strExpected;
    std::string strLine;
    for (unsigned i = 0; i < 7000; i++)
    {
        strLine.assign(i % 29, (char)('a' + i % 26));
        RTStreamPrintf(pStream, "%s\n", strLine.c_str());
        strExpected += strLine + "\r\n";
    }
    /* One piece far larger than the buffer. */
    std::string strHuge(200000, 'z');
    strHuge[65535] = '\n';
    strHuge[131071] = '\n';
    RTStreamPrintf(pStream, "%s", strHuge.c_str());
    strHuge.replace(131071, 1, "\r\n");
    strHuge.replace(65535, 1, "\r\n");
    strExpected += strHuge;
    EXPECT_EQ(RTStreamClose(pStream), RTINF_SUCCESS);
    std::string strActual = ReadFileBytes(strPath);
    EXPECT_EQ(strActual.size(), strExpected.size());
    EXPECT_TRUE(strActual == strExpected);
}

/* A write that fails is kept: later prints return -1 and write nothing. */
TEST_F(StreamFile, FailedWriteSticks)
{
    PRTSTREAM pStream;
    ASSERT_NO_FATAL_FAILURE(OpenWithoutWriteAccess("ro.txt", &pStream));
    EXPECT_EQ(RTStreamGetStatus(pStream), RTINF_SUCCESS);
    EXPECT_EQ(RTStreamPrintf(pStream, "abc"), 3); /* buffered: nothing written yet */
    int rcFlush = RTStreamFlush(pStream);
    EXPECT_LT(rcFlush, 0);
    EXPECT_EQ(RTStreamGetStatus(pStream), rcFlush);
    EXPECT_EQ(RTStreamPrintf(pStream, "def"), -1);
    EXPECT_EQ(RTStreamFlush(pStream), rcFlush);
    EXPECT_EQ(RTStreamClose(pStream), rcFlush);
    EXPECT_EQ(ReadFileBytes(Path("ro.txt")), "");
}

/* A close whose last write-out fails reports that failure, not the close's success. */
TEST_F(StreamFile, CloseReportsAFailedLastWrite)
{
    PRTSTREAM pStream;
    ASSERT_NO_FATAL_FAILURE(OpenWithoutWriteAccess("ro-close.txt", &pStream));
    EXPECT_EQ(RTStreamPrintf(pStream, "abc"), 3); /* buffered: nothing written yet */
    EXPECT_EQ(RTStreamGetStatus(pStream), RTINF_SUCCESS);
    EXPECT_EQ(RTStreamClose(pStream), RTERR_ACCESS_DENIED);
    EXPECT_EQ(ReadFileBytes(Path("ro-close.txt")), "");
}

/* The installer's console stream: where the platform opens the console device, the stream
   opens it too (under the test bed the process shares its launcher's console). */
TEST_F(StreamFile, ConsoleDevice)
{
    HANDLE hPeer = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                               OPEN_EXISTING, 0, NULL);
    if (hPeer == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "no console here: the platform cannot open CONOUT$ either";
    CloseHandle(hPeer);

    PRTSTREAM pStream = nullptr;
    ASSERT_EQ(RTStreamOpen("CONOUT$", "a", &pStream), RTINF_SUCCESS);
    EXPECT_EQ(RTStreamSetBuffering(pStream, RTSTREAM_BUF_NONE), RTINF_SUCCESS);
    EXPECT_EQ(RTStreamPrintf(pStream, "%s", "[console stream]\n"), 17);
    EXPECT_EQ(RTStreamGetStatus(pStream), RTINF_SUCCESS);
    EXPECT_EQ(RTStreamClose(pStream), RTINF_SUCCESS);
}

} /* namespace */
