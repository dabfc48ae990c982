/* The temporary directory from ZEPL_TMPDIR, TMP, TEMP and USERPROFILE, in this order. */
#include <gtest/gtest.h>

#include <rt/err.h>
#include <rt/path.h>

#include "path-test-util.h"

namespace {

// Checks how the temporary directory is looked up in the environment, with "/tmp" as the last
// resort. The fixture saves the four variables and clears them before each test body, which then
// sets just the ones it needs. The guards put the old values back when the fixture is destroyed,
// also after a failed ASSERT.
class PathTempDir : public testing::Test
{
protected:
    // Members are constructed before SetUp runs, so the values are saved before they are cleared.
    PathTestEnvGuard m_Zepl{"ZEPL_TMPDIR"}, m_Tmp{"TMP"}, m_Temp{"TEMP"}, m_Profile{"USERPROFILE"};

    void SetUp() override
    {
        for (const char *psz : { "ZEPL_TMPDIR", "TMP", "TEMP", "USERPROFILE" })
            PathTestSetEnv(psz, nullptr);
    }
};

TEST_F(PathTempDir, FirstSetVariableWins)
{
    struct Case { const char *pszZepl, *pszTmp, *pszTemp, *pszProfile, *pszExpect; };
    // Each row removes one more variable from the front, so the next in order has to win.
    const Case aCases[] =
    {
        { "C:\\z", "C:\\tmp", "C:\\temp", "C:\\home", "C:\\z" },
        { NULL, "C:\\tmp", "C:\\temp", "C:\\home", "C:\\tmp" },
        { NULL, NULL, "C:\\temp", "C:\\home", "C:\\temp" },
        { NULL, NULL, NULL, "C:\\home", "C:\\home" },
        { NULL, NULL, NULL, NULL, "/tmp" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pszExpect);
        PathTestSetEnv("ZEPL_TMPDIR", c.pszZepl);
        PathTestSetEnv("TMP", c.pszTmp);
        PathTestSetEnv("TEMP", c.pszTemp);
        PathTestSetEnv("USERPROFILE", c.pszProfile);
        char szBuf[64];
        ASSERT_EQ(0, RTPathQueryTempDir(szBuf, sizeof(szBuf)));
        EXPECT_STREQ(c.pszExpect, szBuf);
        /* Exactly full, one short, nothing. */
        const size_t cbNeeded = strlen(c.pszExpect) + 1;
        EXPECT_EQ(0, RTPathQueryTempDir(szBuf, cbNeeded));
        EXPECT_STREQ(c.pszExpect, szBuf);
        EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathQueryTempDir(szBuf, cbNeeded - 1));
        EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathQueryTempDir(szBuf, 0));
    }
}

TEST_F(PathTempDir, TooLongValueStopsTheLookup)
{
    /* A value that does not fit is an overflow; the next variables are not tried. */
    PathTestSetEnv("TMP", "C:\\a-rather-long-directory");
    // This value needs 5 of the 8 bytes, so a lookup that moved on would succeed and be noticed.
    PathTestSetEnv("TEMP", "C:\\t");
    char szBuf[8];
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathQueryTempDir(szBuf, sizeof(szBuf)));
}

TEST_F(PathTempDir, EmptyValueIsSet)
{
    PathTestSetEnv("TMP", "");
    PathTestSetEnv("TEMP", "C:\\t");
    // The "x" shows that an empty result was really written and not just left over.
    char szBuf[8] = "x";
    EXPECT_EQ(0, RTPathQueryTempDir(szBuf, sizeof(szBuf)));
    EXPECT_STREQ("", szBuf);
}

TEST_F(PathTempDir, FallbackSizes)
{
    char szBuf[8];
    // With no variable set, "/tmp" needs 5 bytes with its terminator.
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathQueryTempDir(szBuf, 4));
    EXPECT_EQ(0, RTPathQueryTempDir(szBuf, 5));
    EXPECT_STREQ("/tmp", szBuf);
}

} // namespace
