/* The clean-up of an installing run on real files: what it removes, what it leaves at once
   because it stays on purpose, what it tries again (a file another process holds), and what it
   says when it gives up. The number of attempts shows whether it waited. */
#include "QarnStubCleanup.h"
#include "QarnStubFileAt.h"
#include "common/installer/QarnStubMessagesCapture.h"

#include <rt/initterm.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

bool Exists(const std::string &Path)
{
    return GetFileAttributesA(Path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteFile(const std::string &Path)
{
    HANDLE h = CreateFileA(Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h) << Path;
    DWORD cbWritten = 0;
    ::WriteFile(h, "data", 4, &cbWritten, nullptr);
    CloseHandle(h);
}

/* Opened as another process would that does not let the file be deleted. */
HANDLE HoldFile(const std::string &Path)
{
    return CreateFileA(Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

DWORD WINAPI CloseLater(void *pvHandle)
{
    Sleep(30);
    CloseHandle((HANDLE)pvHandle);
    return 0;
}

/* An extraction directory of the test's own with one package file, both registered as a run
   registers them: the package file first, then the directory, newest first in the list. */
class CleanupTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_EQ(0, RTR3Init(0, nullptr, RTR3INIT_FLAG_DLL_SYSTEM32_ONLY)); }

    void SetUp() override
    {
        char szTemp[MAX_PATH];
        DWORD const cchTemp = GetTempPathA(sizeof(szTemp), szTemp);
        ASSERT_TRUE(cchTemp && cchTemp < sizeof(szTemp));
        m_Dir = std::string(szTemp) + "qarn-cleanup-test-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryA(m_Dir.c_str(), nullptr)) << m_Dir;
        char szFinal[MAX_PATH];
        ASSERT_EQ(0, OpenDirNoLinks(m_Dir.c_str(), &m_hDir, szFinal, sizeof(szFinal)));
        MessagesCaptureReset();
        InitCleanupList();
        m_pDirRecord = AddCleanupRecord(m_Dir.c_str(), false /*fIsFile*/);
        ASSERT_NE(nullptr, m_pDirRecord);
        m_pDirRecord->hNtHeldDir = m_hDir;
        m_pDirRecord->fIsHeldDir = true;
        m_Package = m_Dir + "\\package.cab";
        ASSERT_NO_FATAL_FAILURE(WriteFile(m_Package));
        CleanupRecord *pRec = AddCleanupRecord(m_Package.c_str(), true /*fIsFile*/);
        ASSERT_NE(nullptr, pRec);
        pRec->iPackage = 0;
        pRec->hNtHeldDir = m_hDir;
    }

    void TearDown() override
    {
        DropCleanupRecords();
        CloseDirHandle(m_hDir);
        for (const char *pszName : { "\\package.cab", "\\QarnInstallLog.txt", "\\stray.txt", "\\.custom\\file.txt" })
            DeleteFileA((m_Dir + pszName).c_str());
        RemoveDirectoryA((m_Dir + "\\.custom").c_str());
        RemoveDirectoryA(m_Dir.c_str());
    }

    /* The run's held handle, closed as the run closes it after the clean-up (the clean-up has
       closed it already when it removed the directory). */
    void ReleaseDir()
    {
        CloseDirHandle(m_hDir);
        m_hDir = nullptr;
    }

    /* A copied .custom tree, registered as the copy registers it. */
    void AddCustomTree()
    {
        std::string const Custom = m_Dir + "\\.custom";
        ASSERT_TRUE(CreateDirectoryA(Custom.c_str(), nullptr));
        ASSERT_NO_FATAL_FAILURE(WriteFile(Custom + "\\file.txt"));
        CleanupRecord *pRec = AddCleanupRecord(Custom.c_str(), false /*fIsFile*/);
        ASSERT_NE(nullptr, pRec);
        pRec->hNtHeldDir = m_hDir;
        pRec->fKeepsContent = true;
    }

    std::string m_Dir;
    std::string m_Package;
    HeldDir *m_hDir = nullptr;
    CleanupRecord *m_pDirRecord = nullptr;
};

TEST_F(CleanupTest, EverythingGoesInOneAttempt)
{
    EXPECT_EQ(1u, CleanUp(&m_hDir));
    EXPECT_EQ(nullptr, m_hDir) << "the handle is closed for the directory's removal";
    ReleaseDir();
    EXPECT_FALSE(Exists(m_Package));
    EXPECT_FALSE(Exists(m_Dir));
    EXPECT_EQ("", MessagesCapturedText());
    EXPECT_EQ(&g_CleanupHead, g_CleanupHead.pNext) << "every record is dropped";
}

/* What stays on purpose is left at once, without a message: the package file goes, the
   directory stays with what it keeps. */
TEST_F(CleanupTest, WhatStaysOnPurposeIsNotWaitedFor)
{
    struct Case
    {
        const char *pszWhat;
        bool fLogInDir;
        bool fCustomTree;
    };
    for (const Case &Item : { Case{ "the installer log in a directory kept for logging", true, false },
                              Case{ "a copied .custom tree", false, true },
                              Case{ "both", true, true } })
    {
        SCOPED_TRACE(Item.pszWhat);
        TearDown();
        SetUp();
        if (Item.fLogInDir)
        {
            ASSERT_NO_FATAL_FAILURE(WriteFile(m_Dir + "\\QarnInstallLog.txt"));
            m_pDirRecord->fKeepsContent = true;
        }
        if (Item.fCustomTree)
            ASSERT_NO_FATAL_FAILURE(AddCustomTree());
        EXPECT_EQ(1u, CleanUp(&m_hDir)) << "nothing was worth a second attempt";
        ReleaseDir();
        EXPECT_FALSE(Exists(m_Package));
        EXPECT_TRUE(Exists(m_Dir));
        EXPECT_EQ(Item.fLogInDir, Exists(m_Dir + "\\QarnInstallLog.txt"));
        EXPECT_EQ(Item.fCustomTree, Exists(m_Dir + "\\.custom\\file.txt"));
        EXPECT_EQ("", MessagesCapturedText());
        EXPECT_EQ(&g_CleanupHead, g_CleanupHead.pNext);
    }
}

/* A file another process holds is tried again after short pauses; once it is let go, it goes
   and the directory with it, without a message. */
TEST_F(CleanupTest, FileHeldForAMomentGoesOnALaterAttempt)
{
    HANDLE hHeld = HoldFile(m_Package);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    HANDLE hThread = CreateThread(nullptr, 0, CloseLater, hHeld, 0, nullptr);
    ASSERT_NE(nullptr, hThread);
    unsigned const cAttempts = CleanUp(&m_hDir);
    WaitForSingleObject(hThread, INFINITE);
    CloseHandle(hThread);
    ReleaseDir();
    EXPECT_GT(cAttempts, 1u);
    EXPECT_LE(cAttempts, 5u);
    EXPECT_FALSE(Exists(m_Package));
    EXPECT_FALSE(Exists(m_Dir));
    EXPECT_EQ("", MessagesCapturedText());
}

/* Held through every attempt: one error for the file, one note in the run log that the
   clean-up gave up; the directory that still holds it is left silently. */
TEST_F(CleanupTest, FileHeldThroughoutIsReportedOnceAndGivenUp)
{
    HANDLE hHeld = HoldFile(m_Package);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    unsigned const cAttempts = CleanUp(&m_hDir);
    CloseHandle(hHeld);
    EXPECT_EQ(5u, cAttempts);
    EXPECT_EQ(std::vector<std::string>{ "Failed to delete temporary file '" + m_Package + "': RTERR_SHARING_VIOLATION" },
              MessagesCapturedOf(CapturedKind::Error));
    EXPECT_EQ(std::vector<std::string>{ "Clean-up gave up on '" + m_Package + "' after 5 attempts: RTERR_SHARING_VIOLATION" },
              MessagesCapturedOf(CapturedKind::Note));
    EXPECT_EQ(2u, MessagesCaptured().size()) << MessagesCapturedText();
    EXPECT_TRUE(Exists(m_Package));
    EXPECT_EQ(&g_CleanupHead, g_CleanupHead.pNext);
}

/* A directory that should go but holds something the run did not put there may only wait for
   a name that another process still has open: it is tried again, then given up without a
   message box, with a note in the run log. */
TEST_F(CleanupTest, DirectoryThatStaysFullIsGivenUpWithANote)
{
    ASSERT_NO_FATAL_FAILURE(WriteFile(m_Dir + "\\stray.txt"));
    EXPECT_EQ(5u, CleanUp(&m_hDir));
    EXPECT_FALSE(Exists(m_Package));
    EXPECT_TRUE(Exists(m_Dir + "\\stray.txt"));
    EXPECT_EQ(std::vector<std::string>{ "Clean-up gave up on '" + m_Dir + "' after 5 attempts: RTERR_DIR_NOT_EMPTY" },
              MessagesCapturedOf(CapturedKind::Note));
    EXPECT_EQ(1u, MessagesCaptured().size()) << MessagesCapturedText();
}

TEST_F(CleanupTest, EmptyListAndNoDirectoryReturnAtOnce)
{
    TearDown();
    MessagesCaptureReset();
    InitCleanupList();
    m_hDir = nullptr;
    EXPECT_EQ(1u, CleanUp(nullptr));
    EXPECT_EQ("", MessagesCapturedText());
}

} /* namespace */
