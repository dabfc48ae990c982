/* Helpers for the stream tests: a fresh directory per test, a stream that cannot write, and
   the platform's own view of what a file holds. */
#ifndef QARN_TESTS_WIN_STREAM_TEST_UTIL_H
#define QARN_TESTS_WIN_STREAM_TEST_UTIL_H

#include <windows.h>

#include <gtest/gtest.h>

#include <rt/err.h>
#include <rt/stream.h>

#include <string>

namespace streamtest {

/* The bytes of a file, read with the platform's own calls ("<missing>" when it cannot). */
inline std::string ReadFileBytes(const std::string &strPath)
{
    HANDLE h = CreateFileA(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string strData;
    char ab[4096];
    DWORD cb;
    while (ReadFile(h, ab, sizeof(ab), &cb, NULL) && cb)
        strData.append(ab, cb);
    CloseHandle(h);
    return strData;
}

/* A new empty directory under the temporary directory, removed with its files afterwards. */
class StreamDirTest : public ::testing::Test
{
protected:
    std::string m_strDir;

    void SetUp() override
    {
        char szTemp[MAX_PATH];
        ASSERT_NE(GetTempPathA(sizeof(szTemp), szTemp), 0u);
        static unsigned s_iDir = 0;
        m_strDir = std::string(szTemp) + "qarn-stream-" + std::to_string(GetCurrentProcessId()) + "-"
                 + std::to_string(++s_iDir);
        ASSERT_TRUE(CreateDirectoryA(m_strDir.c_str(), NULL)) << m_strDir;
    }

    void TearDown() override
    {
        WIN32_FIND_DATAA Data;
        HANDLE hFind = FindFirstFileA((m_strDir + "\\*").c_str(), &Data);
        if (hFind != INVALID_HANDLE_VALUE)
        {
            do
                if (!(Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    DeleteFileA((m_strDir + "\\" + Data.cFileName).c_str());
            while (FindNextFileA(hFind, &Data));
            FindClose(hFind);
        }
        RemoveDirectoryA(m_strDir.c_str());
    }

    std::string Path(const char *pszName) const
    {
        return m_strDir + "\\" + pszName;
    }

    /* A new empty file opened for reading only: a stream whose writes fail. */
    void OpenWithoutWriteAccess(const char *pszName, PRTSTREAM *ppStream) const
    {
        std::string strPath = Path(pszName);
        HANDLE h = CreateFileA(strPath.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW, 0, NULL);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
        ASSERT_EQ(RTStreamOpen(strPath.c_str(), "r", ppStream), RTINF_SUCCESS);
    }
};

} /* namespace streamtest */

#endif
