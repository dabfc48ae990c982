/* Unique names from templates: which characters are replaced, the alphabet, retries on
   collisions, and the emptied buffer on every failure. */
#include "win/file/fs-test-util.h"

#include <rt/dir.h>
#include <rt/err.h>
#include <rt/file.h>
#include <rt/initterm.h>

using fstest::FsTest;

namespace {

bool InAlphabet(char ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z');
}

class DirTemplate : public FsTest
{
protected:
    /* The names' random source is a system library, bound the way the product binds it. */
    static void SetUpTestSuite() { ASSERT_EQ(0, RTR3Init(0, nullptr, RTR3INIT_FLAG_DLL_SYSTEM32_ONLY)); }

    /* Copies the template into a path-sized buffer. */
    void Load(const std::string &strTemplate)
    {
        ASSERT_LT(strTemplate.size(), sizeof(m_szBuf));
        memcpy(m_szBuf, strTemplate.c_str(), strTemplate.size() + 1);
    }
    /* The result keeps every character outside [offRun, offRun + cchRun) and fills the run from the alphabet. */
    void ExpectFilled(const std::string &strTemplate, size_t offRun, size_t cchRun)
    {
        ASSERT_EQ(strTemplate.size(), strlen(m_szBuf)) << m_szBuf;
        for (size_t i = 0; i < strTemplate.size(); i++)
            if (i >= offRun && i < offRun + cchRun)
                EXPECT_TRUE(InAlphabet(m_szBuf[i])) << m_szBuf << " at " << i;
            else
                EXPECT_EQ(strTemplate[i], m_szBuf[i]) << m_szBuf << " at " << i;
    }
    char m_szBuf[RTPATH_MAX];
};

TEST_F(DirTemplate, RunsThatAreReplaced)
{
    struct Case { std::string strName; size_t offRun; size_t cchRun; } const aCases[] =
    {
        { std::string(24, 'X'),   0, 24 },
        { "aXXXb",                1, 3 },
        { "X",                    0, 1 },     /* ends in a single X */
        { "abX",                  2, 1 },
        { "aXXXbXXXXc",           5, 4 },     /* the rightmost group */
        { "XXXXab",               0, 4 },
        { "aXXXXXXXb.tmp",        1, 7 },
        { "XXa.XXX",              4, 3 },     /* ends in X: only the trailing run */
    };
    int i = 0;
    for (const Case &c : aCases)
    {
        std::string strSub = Path("t" + std::to_string(i++));
        ASSERT_EQ(RTINF_SUCCESS, RTDirMake(strSub.c_str(), 0700, 0));
        std::string strTemplate = strSub + "\\" + c.strName;
        Load(strTemplate);
        ASSERT_EQ(RTINF_SUCCESS, RTDirCreateFromTemplate(m_szBuf, 0700)) << strTemplate;
        ExpectFilled(strTemplate, strSub.size() + 1 + c.offRun, c.cchRun);
        EXPECT_TRUE(fstest::PeerIsDirectory(m_szBuf)) << m_szBuf;
    }
}

TEST_F(DirTemplate, NoTemplateEmptiesTheBuffer)
{
    /* Two X only; no X; a group of two; X only in the directory part; a name of three characters. */
    const char *const apszNames[] = { "XX.txt", "abc", "aXXb", "XXX\\ab", "XXa", "" };
    for (const char *pszName : apszNames)
    {
        std::string strTemplate = *pszName ? Dir() + "\\" + pszName : std::string();
        Load(strTemplate);
        EXPECT_EQ(RTERR_INVALID_PARAMETER, RTDirCreateFromTemplate(m_szBuf, 0700)) << strTemplate;
        EXPECT_STREQ("", m_szBuf);
        Load(strTemplate);
        RTFILE hFile = (RTFILE)(uintptr_t)0x1234;
        EXPECT_EQ(RTERR_INVALID_PARAMETER, RTFileCreateFromTemplate(&hFile, m_szBuf, 0x1C000222)) << strTemplate;
        EXPECT_STREQ("", m_szBuf);
        EXPECT_EQ(NIL_RTFILE, hFile);
    }
}

TEST_F(DirTemplate, FileTemplateNeedsCreateNew)
{
    const uint64_t afBad[] = { 0x1C000322, 0x1C000122, 0x721, 0x1C000022 };
    for (uint64_t fOpen : afBad)
    {
        std::string strTemplate = Dir() + "\\" + std::string(24, 'X') + ".msi";
        Load(strTemplate);
        RTFILE hFile = (RTFILE)(uintptr_t)0x1234;
        EXPECT_EQ(RTERR_INVALID_FLAGS, RTFileCreateFromTemplate(&hFile, m_szBuf, fOpen)) << std::hex << fOpen;
        EXPECT_EQ(NIL_RTFILE, hFile);
        EXPECT_STREQ("", m_szBuf);
    }
}

TEST_F(DirTemplate, FileFromTemplate)
{
    std::string strTemplate = Dir() + "\\" + std::string(24, 'X') + ".msi";
    Load(strTemplate);
    RTFILE hFile;
    ASSERT_EQ(RTINF_SUCCESS, RTFileCreateFromTemplate(&hFile, m_szBuf, 0x1C000222));
    ExpectFilled(strTemplate, Dir().size() + 1, 24);
    EXPECT_EQ(RTINF_SUCCESS, RTFileWrite(hFile, "pkg", 3, nullptr));
    EXPECT_EQ(RTINF_SUCCESS, RTFileClose(hFile));
    EXPECT_EQ("pkg", fstest::PeerReadFile(m_szBuf));
}

TEST_F(DirTemplate, CollisionsAreRetried)
{
    /* 35 of the 36 one-character names exist: only the last one can be made. */
    const char szAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (size_t i = 0; i < 35; i++)
        ASSERT_TRUE(fstest::PeerWriteFile(Path(std::string(1, szAlphabet[i])), ""));
    Load(Dir() + "\\X");
    ASSERT_EQ(RTINF_SUCCESS, RTDirCreateFromTemplate(m_szBuf, 0700));
    EXPECT_EQ(Dir() + "\\z", std::string(m_szBuf));

    /* Now every name exists: all attempts collide, the last failure comes back, the buffer is empty. */
    Load(Dir() + "\\X");
    EXPECT_EQ(RTERR_ALREADY_EXISTS, RTDirCreateFromTemplate(m_szBuf, 0700));
    EXPECT_STREQ("", m_szBuf);
    Load(Dir() + "\\X");
    RTFILE hFile;
    EXPECT_EQ(RTERR_ALREADY_EXISTS, RTFileCreateFromTemplate(&hFile, m_szBuf, 0x1C000222));
    EXPECT_STREQ("", m_szBuf);
    EXPECT_EQ(NIL_RTFILE, hFile);
}

TEST_F(DirTemplate, OtherFailuresEndAtOnce)
{
    Load(Dir() + "\\missing\\" + std::string(24, 'X'));
    EXPECT_EQ(RTERR_PATH_NOT_FOUND, RTDirCreateFromTemplate(m_szBuf, 0700));
    EXPECT_STREQ("", m_szBuf);
    Load(Dir() + "\\" + std::string(24, 'X'));
    EXPECT_EQ(RTERR_INVALID_MODE, RTDirCreateFromTemplate(m_szBuf, RTFS_TYPE_FILE | RTFS_DOS_DIRECTORY));
    EXPECT_STREQ("", m_szBuf);
    EXPECT_EQ(RTERR_INVALID_POINTER, RTDirCreateFromTemplate(nullptr, 0700));
}

TEST_F(DirTemplate, NamesDiffer)
{
    std::string strTemplate = Dir() + "\\" + std::string(24, 'X');
    std::string strFirst;
    for (int i = 0; i < 5; i++)
    {
        Load(strTemplate);
        ASSERT_EQ(RTINF_SUCCESS, RTDirCreateFromTemplate(m_szBuf, 0700));
        EXPECT_NE(strFirst, std::string(m_szBuf));
        if (i == 0)
            strFirst = m_szBuf;
    }
}

} // namespace
