/* The standard streams, seen from outside: this program starts itself again with standard
   output and standard error on files (not a console) and runs one scenario there, marking
   the moments with raw writes to the same handles. The order of marks and stream output
   shows when each stream wrote out; the end of the file shows the flush at exit. */
#include "stream-test-util.h"

#include <rt/err.h>
#include <rt/stream.h>

#include <cstdlib>
#include <string>

using streamtest::ReadFileBytes;

namespace {

const char g_szScenarioVar[] = "QARN_STREAM_STD_SCENARIO";

void RawMark(DWORD idStd, const char *psz)
{
    DWORD cb;
    WriteFile(GetStdHandle(idStd), psz, (DWORD)strlen(psz), &cb, NULL);
}

/* The child side: only when the parent asked for it. */
TEST(StreamStdChild, Scenario)
{
    char szScenario[64];
    if (!GetEnvironmentVariableA(g_szScenarioVar, szScenario, sizeof(szScenario)))
        GTEST_SKIP() << "runs only as the child of StreamStd tests";
    std::string strScenario = szScenario;

    if (strScenario == "stdout")
    {
        RTPrintfOut("abc");                /* line-buffered: waits for the line feed */
        RawMark(STD_OUTPUT_HANDLE, "<1>");
        RTPrintfOut("def\n");              /* writes out; the handle is no console: fully buffered now */
        RawMark(STD_OUTPUT_HANDLE, "<2>");
        RTPrintfOut("ghi\n");
        RawMark(STD_OUTPUT_HANDLE, "<3>");
        RTPrintfOut("%s", "bad \xC3(\n"); /* invalid UTF-8: this piece is dropped */
        RTPrintfOut("%s", "\xC3\x84rger\n");
        RawMark(STD_OUTPUT_HANDLE, "<4>");
    }
    else if (strScenario == "stderr")
    {
        RTStreamPrintf(g_pStreamStdErr, "e1");   /* unbuffered: at once */
        RawMark(STD_ERROR_HANDLE, "<1>");
        RTStreamPrintf(g_pStreamStdErr, "e2\n"); /* now known not to be a console: buffered */
        RawMark(STD_ERROR_HANDLE, "<2>");
    }
    else if (strScenario == "closed")
    {
        /* Standard output closed: the write-out fails and the failure sticks. */
        CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE));
        SetStdHandle(STD_OUTPUT_HANDLE, NULL);
        RTPrintfOut("x\n");
        int rc = RTStreamGetStatus(g_pStreamStdOut);
        int rcNext = RTPrintfOut("y\n");
        char szLine[64];
        snprintf(szLine, sizeof(szLine), "<status %d next %d>", rc, rcNext);
        RawMark(STD_ERROR_HANDLE, szLine);
    }
    fflush(stdout);
    exit(0); /* the streams are flushed by the exit path, nothing after this runs */
}

class StreamStd : public streamtest::StreamDirTest
{
protected:
    std::string m_strOut;
    std::string m_strErr;
    DWORD m_uExitCode = 0xFFFFFFFF;

    /* Runs the scenario in a child with both standard handles on files. */
    void RunChild(const char *pszScenario)
    {
        SECURITY_ATTRIBUTES Sa = { sizeof(Sa), NULL, TRUE };
        std::string strOut = Path("out.txt");
        std::string strErr = Path("err.txt");
        HANDLE hOut = CreateFileA(strOut.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &Sa, CREATE_ALWAYS, 0, NULL);
        HANDLE hErr = CreateFileA(strErr.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &Sa, CREATE_ALWAYS, 0, NULL);
        ASSERT_NE(hOut, INVALID_HANDLE_VALUE);
        ASSERT_NE(hErr, INVALID_HANDLE_VALUE);

        char szExe[MAX_PATH];
        ASSERT_NE(GetModuleFileNameA(NULL, szExe, sizeof(szExe)), 0u);
        std::string strCmd = std::string("\"") + szExe + "\" --gtest_filter=StreamStdChild.Scenario --gtest_brief=1";
        STARTUPINFOA Si = {};
        Si.cb = sizeof(Si);
        Si.dwFlags = STARTF_USESTDHANDLES;
        Si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        Si.hStdOutput = hOut;
        Si.hStdError = hErr;
        PROCESS_INFORMATION Pi = {};
        SetEnvironmentVariableA(g_szScenarioVar, pszScenario);
        BOOL fStarted = CreateProcessA(szExe, &strCmd[0], NULL, NULL, TRUE, DETACHED_PROCESS, NULL, NULL, &Si, &Pi);
        SetEnvironmentVariableA(g_szScenarioVar, NULL);
        CloseHandle(hOut);
        CloseHandle(hErr);
        ASSERT_TRUE(fStarted) << GetLastError();
        EXPECT_EQ(WaitForSingleObject(Pi.hProcess, 60000), WAIT_OBJECT_0);
        GetExitCodeProcess(Pi.hProcess, &m_uExitCode);
        CloseHandle(Pi.hProcess);
        CloseHandle(Pi.hThread);
        m_strOut = ReadFileBytes(strOut);
        m_strErr = ReadFileBytes(strErr);
    }

    /* Without GoogleTest's own lines (in brief mode only the start line and a filter note). */
    static std::string OwnBytes(const std::string &str)
    {
        std::string strOwn;
        for (size_t off = 0; off < str.size();)
        {
            size_t offEnd = str.find('\n', off);
            offEnd = offEnd == std::string::npos ? str.size() : offEnd + 1;
            if (str.compare(off, 5, "Note:") != 0 && str.compare(off, 13, "Running main(") != 0 && str[off] != '[')
                strOwn.append(str, off, offEnd - off);
            off = offEnd;
        }
        return strOwn;
    }
};

TEST_F(StreamStd, StandardOutputLineBufferedThenFullyBufferedOnAFile)
{
    RunChild("stdout");
    EXPECT_EQ(m_uExitCode, 0u) << m_strErr;

    /* What the code page makes of U+00C4, asked of the platform. */
    char szAnsi[8] = {};
    WideCharToMultiByte(CP_ACP, 0, L"\u00C4", 1, szAnsi, sizeof(szAnsi) - 1, NULL, NULL);
    EXPECT_EQ(OwnBytes(m_strOut), std::string("<1>abcdef\r\n<2><3><4>ghi\r\n") + szAnsi + "rger\r\n") << m_strOut;
}

TEST_F(StreamStd, StandardErrorUnbufferedUntilItIsNoConsole)
{
    RunChild("stderr");
    EXPECT_EQ(m_uExitCode, 0u);
    EXPECT_EQ(OwnBytes(m_strErr), "e1<1><2>e2\r\n") << m_strErr;
}

TEST_F(StreamStd, MissingHandleFailsAndSticks)
{
    RunChild("closed");
    EXPECT_EQ(m_uExitCode, 0u);
    EXPECT_NE(m_strErr.find("<status -4 next -1>"), std::string::npos) << m_strErr;
}

} /* namespace */
