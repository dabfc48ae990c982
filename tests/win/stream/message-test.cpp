/* Message lines: the program name and kind word before every line of a message, and the
   initialisation-failure report. The standard stream pointers are pointed at a file stream
   for each test, as the installer points them at its console. */
#include "stream-test-util.h"

#include <rt/err.h>
#include <rt/message.h>
#include <rt/process.h>
#include <rt/stream.h>

#include <cstring>
#include <string>

using streamtest::ReadFileBytes;

namespace {

/* The executable path record as the entry leaves it for C:\Apps\setup.exe. The message unit
   caches the name once the path is known, so every test uses the same record. */
void SetExecPath(void)
{
    static const char s_szPath[] = "C:\\Apps\\setup.exe";
    std::memcpy(g_rtExecPath.szPath, s_szPath, sizeof(s_szPath));
    g_rtExecPath.cchPath = sizeof(s_szPath) - 1;
    g_rtExecPath.cchDir = 7;
    g_rtExecPath.offName = 8;
}

class MessageOut : public streamtest::StreamDirTest
{
protected:
    PRTSTREAM m_pStream = nullptr;
    PRTSTREAM m_pOldOut = nullptr;
    PRTSTREAM m_pOldErr = nullptr;
    RTEXECPATH m_OldExecPath;

    void SetUp() override
    {
        streamtest::StreamDirTest::SetUp();
        std::memcpy(&m_OldExecPath, &g_rtExecPath, sizeof(m_OldExecPath));
        SetExecPath();
        ASSERT_EQ(RTStreamOpen(Path("msg.txt").c_str(), "wb", &m_pStream), RTINF_SUCCESS);
        m_pOldOut = g_pStreamStdOut;
        m_pOldErr = g_pStreamStdErr;
        g_pStreamStdOut = m_pStream;
        g_pStreamStdErr = m_pStream;
    }

    void TearDown() override
    {
        g_pStreamStdOut = m_pOldOut;
        g_pStreamStdErr = m_pOldErr;
        RTStreamClose(m_pStream);
        std::memcpy(&g_rtExecPath, &m_OldExecPath, sizeof(m_OldExecPath));
        streamtest::StreamDirTest::TearDown();
    }

    std::string Output()
    {
        EXPECT_EQ(RTStreamFlush(m_pStream), RTINF_SUCCESS);
        return ReadFileBytes(Path("msg.txt"));
    }
};

TEST_F(MessageOut, ErrorLinesOnePerLine)
{
    EXPECT_EQ(RTMsgOutError("disk %s\nfull", "C:"), 0);
    EXPECT_EQ(Output(), "setup.exe: error: disk C:\nsetup.exe: error: full\n");
}

TEST_F(MessageOut, LineSplitting)
{
    struct Case { const char *pszText; const char *pszExpected; } static const s_aCases[] =
    {
        { "x\n\ny",   "setup.exe: error: x\n\nsetup.exe: error: y\n" },
        { "one\n",    "setup.exe: error: one\n" },                   /* a final line feed adds no line */
        { "\nlead",   "\nsetup.exe: error: lead\n" },
        { "a\n\n",    "setup.exe: error: a\n\n" },
        { "\n\n",     "\n\n" },
        { "\n",       "\n" },
        { "",         "\n" },
    };
    for (const Case &c : s_aCases)
    {
        SCOPED_TRACE(c.pszText);
        std::string strBefore = Output();
        /* Passed as the format itself: the empty and "\n" formats are special. */
        RTMsgOutError(c.pszText);
        EXPECT_EQ(Output().substr(strBefore.size()), c.pszExpected);
    }
    /* The same texts as an argument of "%s" (the format is then neither empty nor "\n"). */
    std::string strBefore = Output();
    RTMsgOutError("%s", "");
    RTMsgOutError("%s", "\n");
    EXPECT_EQ(Output().substr(strBefore.size()), "\n");
}

TEST_F(MessageOut, InfoLinesGoToStandardOutput)
{
    PRTSTREAM pErr = nullptr;
    ASSERT_EQ(RTStreamOpen(Path("err.txt").c_str(), "wb", &pErr), RTINF_SUCCESS);
    g_pStreamStdErr = pErr;
    EXPECT_EQ(RTMsgOutInfo("%u packages\nready", 2u), 0);
    EXPECT_EQ(RTMsgOutError("bad"), 0);
    g_pStreamStdErr = m_pStream;
    EXPECT_EQ(RTStreamClose(pErr), RTINF_SUCCESS);
    EXPECT_EQ(Output(), "setup.exe: info: 2 packages\nsetup.exe: info: ready\n");
    EXPECT_EQ(ReadFileBytes(Path("err.txt")), "setup.exe: error: bad\n");
}

TEST_F(MessageOut, InitFailure)
{
    EXPECT_EQ(RTMsgOutInitFailure(RTERR_NO_MEMORY), 3);
    EXPECT_EQ(Output(), "setup.exe: fatal error: RTR3Init: RTERR_NO_MEMORY\n");

    /* Without a usable name the line has no prefix. */
    struct Case { uint32_t offName; const char *pszPath; } static const s_aCases[] =
    {
        { 0,    "setup.exe" },
        { 4100, "C:\\Apps\\setup.exe" },
        { 8,    "C:\\Apps\\" },
        { 8,    "" },
    };
    for (const Case &c : s_aCases)
    {
        SCOPED_TRACE(c.pszPath);
        RTEXECPATH Saved;
        std::memcpy(&Saved, &g_rtExecPath, sizeof(Saved));
        std::memset(g_rtExecPath.szPath, 0, sizeof(g_rtExecPath.szPath));
        std::strcpy(g_rtExecPath.szPath, c.pszPath);
        g_rtExecPath.cchPath = (uint32_t)std::strlen(c.pszPath);
        g_rtExecPath.offName = c.offName;
        std::string strBefore = Output();
        EXPECT_EQ(RTMsgOutInitFailure(RTERR_INVALID_PARAMETER), 3);
        std::memcpy(&g_rtExecPath, &Saved, sizeof(Saved));
        EXPECT_EQ(Output().substr(strBefore.size()), "fatal error: RTR3Init: RTERR_INVALID_PARAMETER\n");
    }
}

/* Text streams translate the line ends of message lines like any other output. */
TEST_F(MessageOut, TextStreamGetsCrLf)
{
    PRTSTREAM pText = nullptr;
    ASSERT_EQ(RTStreamOpen(Path("text.txt").c_str(), "w", &pText), RTINF_SUCCESS);
    g_pStreamStdErr = pText;
    RTMsgOutError("a\nb");
    g_pStreamStdErr = m_pStream;
    EXPECT_EQ(RTStreamClose(pText), RTINF_SUCCESS);
    EXPECT_EQ(ReadFileBytes(Path("text.txt")), "setup.exe: error: a\r\nsetup.exe: error: b\r\n");
}

} /* namespace */
