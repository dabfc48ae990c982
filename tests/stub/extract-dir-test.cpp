/* The private extraction directory a run makes under the temporary directory: once entered it
   has a record in the cleanup list that removes it (not marked to be kept) through the handle
   the run holds, and the clean-up removes it. That holds as well when no record could be added
   as it was made (out of memory): entering registers it then. */
#include "QarnStubCleanup.h"
#include "QarnStubCmdLine.h"
#include "QarnStubExtractDir.h"
#include "common/installer/QarnStubMessagesCapture.h"
#include "common/path/path-test-util.h"

#include <rt/dir.h>
#include <rt/initterm.h>
#include <rt/path.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

class ExtractionDirTest : public ::testing::Test
{
protected:
    /* The unique name comes from the system's random source, loaded as the product loads it. */
    static void SetUpTestSuite() { ASSERT_EQ(0, RTR3Init(0, nullptr, RTR3INIT_FLAG_DLL_SYSTEM32_ONLY)); }

    /* The temporary directory of the run is a fresh one of the test's own. */
    void SetUp() override
    {
        char szOldCwd[RTPATH_MAX];
        ASSERT_EQ(0, RTPathQueryCurrentDir(szOldCwd, sizeof(szOldCwd)));
        m_OldCwd = szOldCwd;
        char szTemp[MAX_PATH];
        DWORD const cchTemp = GetTempPathA(sizeof(szTemp), szTemp);
        ASSERT_TRUE(cchTemp && cchTemp < sizeof(szTemp));
        m_TempDir = std::string(szTemp) + "qarn-extractdir-test-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryA(m_TempDir.c_str(), nullptr));
        PathTestSetEnv("ZEPL_TMPDIR", m_TempDir.c_str());
        MessagesCaptureReset();
        InitSettings(&m_Settings);
    }

    /* Whatever a failed case left: the current directory back, the handle closed, both
       directories gone. */
    void TearDown() override
    {
        RTPathChangeCurrentDir(m_OldCwd.c_str());
        KeepExtractionDir();
        if (m_Settings.szExtractPath[0])
            RemoveDirectoryA(m_Settings.szExtractPath);
        EXPECT_TRUE(RemoveDirectoryA(m_TempDir.c_str())) << m_TempDir;
    }

    PathTestEnvGuard m_TempVar{"ZEPL_TMPDIR"};
    std::string m_OldCwd;
    std::string m_TempDir;
    QarnStubSettings m_Settings{};
};

TEST_F(ExtractionDirTest, MadeDirectoryIsRegisteredHeldAndRemoved)
{
    for (bool const fRecordLost : { false, true })
    {
        SCOPED_TRACE(fRecordLost ? "no record could be added when it was made" : "record added when it was made");
        InitSettings(&m_Settings);
        ASSERT_EQ(0, ChooseExtractionDir(&m_Settings)) << MessagesCapturedText();
        std::string const Dir = m_Settings.szExtractPath;
        ASSERT_EQ(m_TempDir, Dir.substr(0, m_TempDir.size()));
        ASSERT_TRUE(RTDirExists(Dir.c_str()));
        ASSERT_NE(nullptr, GetExtractionDir().hDir);
        /* Held, it cannot be moved away (and another directory put under its name), not even
           before the run enters it. */
        std::string const Moved = Dir + ".moved";
        EXPECT_FALSE(MoveFileExA(Dir.c_str(), Moved.c_str(), 0));
        EXPECT_EQ(ERROR_SHARING_VIOLATION, GetLastError());
        if (fRecordLost)
        {
            /* As AddCleanupRecord leaves it after "Out of memory!": held, but in no record. */
            DropCleanupRecords();
            m_Settings.pDirRecord = nullptr;
        }

        ASSERT_EQ(0, EnterExtractionDir(&m_Settings)) << MessagesCapturedText();
        CleanupRecord const *pRec = m_Settings.pDirRecord;
        ASSERT_NE(nullptr, pRec);
        EXPECT_EQ(pRec, g_CleanupHead.pNext);
        EXPECT_EQ(&g_CleanupHead, pRec->pNext) << "the directory's record is the only one";
        EXPECT_STREQ(Dir.c_str(), pRec->szPath);
        EXPECT_FALSE(pRec->fIsFile);
        EXPECT_FALSE(pRec->fDontDelete);
        EXPECT_EQ(GetExtractionDir().hDir, pRec->hNtHeldDir);
        EXPECT_TRUE(pRec->fIsHeldDir);
        EXPECT_NE(NIL_RTDIR, pRec->u.hDir);
        EXPECT_EQ("", MessagesCapturedText());

        LeaveAndRemoveExtractionDir(&m_Settings);
        EXPECT_FALSE(RTDirExists(Dir.c_str()));
        EXPECT_EQ(nullptr, GetExtractionDir().hDir);
        EXPECT_EQ(&g_CleanupHead, g_CleanupHead.pNext);
    }
}

} /* namespace */
