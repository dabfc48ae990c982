/* RTPathAbsEx against the platform's GetFullPathNameW over a generated set of paths.
   Where the runtime deliberately differs, the case is named and checked on its own. */
#include <gtest/gtest.h>

#include <rt/err.h>
#include <rt/path.h>
#include <rt/string.h>
#include <rt/utf16.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::string PeerFullPath(const std::string &strPath)
{
    std::wstring wstr(strPath.begin(), strPath.end()); /* ASCII only */
    WCHAR wszOut[RTPATH_MAX];
    DWORD cwc = GetFullPathNameW(wstr.c_str(), RT_ELEMENTS(wszOut), wszOut, NULL);
    if (cwc == 0 || cwc >= RT_ELEMENTS(wszOut))
        return "<error>";
    return std::string(wszOut, wszOut + cwc);
}

/* The runtime upper-cases the drive letter of paths it resolves; the platform keeps it. */
std::string FoldDrive(std::string str)
{
    if (str.size() >= 2 && str[1] == ':' && str[0] >= 'a' && str[0] <= 'z')
        str[0] = (char)(str[0] - 0x20);
    return str;
}

/* The platform drops trailing dots and blanks of components; the runtime keeps them. */
bool HasComponentEndingInDot(const std::string &strPath)
{
    for (size_t i = 0; i < strPath.size(); i++)
        if ((strPath[i] == '.' || strPath[i] == ' ') && (i + 1 == strPath.size() || strPath[i + 1] == '\\' || strPath[i + 1] == '/'))
        {
            /* "." and ".." are components of their own, not names ending in a dot. */
            size_t iStart = strPath.find_last_of("\\/:", i);
            iStart = iStart == std::string::npos ? 0 : iStart + 1;
            const std::string strComp = strPath.substr(iStart, i + 1 - iStart);
            if (strComp != "." && strComp != "..")
                return true;
        }
    return false;
}

class PathAbsPeer : public testing::Test
{
protected:
    WCHAR m_wszOld[RTPATH_MAX];
    void SetUp() override
    {
        GetCurrentDirectoryW(RT_ELEMENTS(m_wszOld), m_wszOld);
        ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\windows\\system32"));
    }
    void TearDown() override { SetCurrentDirectoryW(m_wszOld); }
};

/* Generated paths where the runtime and the platform (as Wine implements it) part ways,
   with the runtime's result and the reason. */
struct KnownDifference { const char *pszPath, *pszRuntime, *pszWhy; };
const KnownDifference g_aKnown[] =
{
    { "/a",               "C:\\a",           "Wine maps Unix-looking paths to its Z: drive" },
    { "/a/b/",            "C:\\a\\b\\",     "Wine maps Unix-looking paths to its Z: drive" },
    { "/a//b//",          "C:\\a\\b\\",     "Wine maps Unix-looking paths to its Z: drive" },
    { "\\\\srv\\share\\.",  "\\\\srv\\share", "a share root gets no trailing separator" },
    { "\\\\srv\\share\\..", "\\\\srv\\share", "a share root gets no trailing separator" },
    { "//srv/share/.",    "\\\\srv\\share", "a share root gets no trailing separator" },
    { "//srv/share/..",   "\\\\srv\\share", "a share root gets no trailing separator" },
    { "\\\\srv\\a\\b\\..",  "\\\\srv\\a",     "a share root gets no trailing separator" },
    { "\\\\srv\\a\\.",      "\\\\srv\\a",     "a share root gets no trailing separator" },
    { "\\\\srv\\a\\\\b",     "\\\\srv\\a\\b",   "doubled separators after the share are collapsed" },
    { "\\\\srv\\a//b//",      "\\\\srv\\a\\b\\", "doubled separators after the share are collapsed" },
    { "\\\\srv\\.",         "\\\\srv\\",      "'.' after the server name is resolved" },
};

const KnownDifference *FindKnownDifference(const std::string &strPath)
{
    for (const KnownDifference &Known : g_aKnown)
        if (strPath == Known.pszPath)
            return &Known;
    return NULL;
}

TEST_F(PathAbsPeer, GeneratedPathsMatchGetFullPathName)
{
    const char * const apszRoots[] =
    {
        "", "C:\\", "c:/", "C:", "c:", "Q:", "\\", "/", "\\\\srv\\share\\", "//srv/share/", "\\\\srv\\", "\\\\.\\",
        "\\\\.\\pipe\\", ".\\", "..\\", "Z:\\tmp\\",
    };
    const char * const apszBodies[] =
    {
        "a", "a\\b", "a/b/", "a\\.\\b", "a\\..\\b", "..\\..\\a", "a\\b\\..", "a\\b\\..\\", "a\\\\b", "a//b//",
        ".", "..", "a\\..\\..\\..\\..\\b", "...\\x", ".x\\y.z", "a\\.", "..\\.\\..\\c\\.\\",
    };
    unsigned cCompared = 0, cKnown = 0;
    for (const char *pszRoot : apszRoots)
        for (const char *pszBody : apszBodies)
        {
            const std::string strPath = std::string(pszRoot) + pszBody;
            if (HasComponentEndingInDot(strPath))
                continue; /* named below */
            SCOPED_TRACE(strPath);
            char szOut[RTPATH_MAX];
            size_t cb = sizeof(szOut);
            int rc = RTPathAbsEx(NULL, strPath.c_str(), RTPATHSTYLE_DOS, szOut, &cb);
            ASSERT_EQ(0, rc);
            EXPECT_EQ(strlen(szOut), cb);
            if (const KnownDifference *pKnown = FindKnownDifference(strPath))
            {
                SCOPED_TRACE(pKnown->pszWhy);
                EXPECT_STREQ(pKnown->pszRuntime, szOut);
                cKnown++;
                continue;
            }
            EXPECT_EQ(FoldDrive(PeerFullPath(strPath)), FoldDrive(szOut));
            cCompared++;
        }
    EXPECT_GT(cCompared, 200U);
    EXPECT_EQ(RT_ELEMENTS(g_aKnown), cKnown);
}

TEST_F(PathAbsPeer, NamedDifferences)
{
    struct Case { const char *pszPath, *pszRuntime, *pszWhy; bool fPeerDiffers; };
    const Case aCases[] =
    {
        /* Windows leaves '\\?\' paths alone (Wine normalises them as the runtime does). */
        { "\\\\?\\C:\\a\\.\\b\\..\\c", "\\\\?\\C:\\a\\c", "long-path prefix is normalised", false },
        /* The platform strips trailing dots and blanks from names. */
        { "C:\\a.\\b.", "C:\\a.\\b.", "trailing dots are kept", true },
        { "C:\\a \\b ", "C:\\a \\b ", "trailing blanks are kept", true },
        /* Drive letters of resolved absolute paths are upper-cased. */
        { "c:\\x", "C:\\x", "drive letter upper-cased", true },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pszWhy);
        char szOut[RTPATH_MAX];
        size_t cb = sizeof(szOut);
        ASSERT_EQ(0, RTPathAbsEx(NULL, c.pszPath, RTPATHSTYLE_DOS, szOut, &cb));
        EXPECT_STREQ(c.pszRuntime, szOut);
        if (c.fPeerDiffers)
            EXPECT_NE(PeerFullPath(c.pszPath), szOut);
    }
}

TEST_F(PathAbsPeer, CurrentDirectoryAndDrive)
{
    char szCwd[RTPATH_MAX];
    ASSERT_EQ(0, RTPathQueryCurrentDir(szCwd, sizeof(szCwd)));
    EXPECT_STREQ(FoldDrive(PeerFullPath(".")).c_str(), szCwd);
    /* Exactly full, one short, nothing. */
    const size_t cbNeeded = strlen(szCwd) + 1;
    char szBuf[RTPATH_MAX];
    EXPECT_EQ(0, RTPathQueryCurrentDir(szBuf, cbNeeded));
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathQueryCurrentDir(szBuf, cbNeeded - 1));
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathQueryCurrentDir(szBuf, 0));

    char szDrive[8];
    ASSERT_EQ(0, RTPathGetCurrentDrive(szDrive, sizeof(szDrive)));
    EXPECT_STREQ("C:", szDrive);
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathGetCurrentDrive(szDrive, 2));
    EXPECT_EQ(0, RTPathGetCurrentDrive(szDrive, 3));

    /* Per-drive current directory, as the platform keeps it. */
    ASSERT_EQ(0, RTPathQueryCurrentDirOnDrive('C', szBuf, sizeof(szBuf)));
    EXPECT_STREQ(PeerFullPath("C:").c_str(), szBuf); /* Wine adds a trailing separator here */
    ASSERT_EQ(0, RTPathQueryCurrentDirOnDrive('q', szBuf, sizeof(szBuf)));
    EXPECT_STREQ(PeerFullPath("q:").c_str(), szBuf);
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTPathQueryCurrentDirOnDrive('1', szBuf, sizeof(szBuf)));
}

TEST_F(PathAbsPeer, ChangeCurrentDir)
{
    EXPECT_EQ(0, RTPathChangeCurrentDir("C:\\windows\\"));
    char szCwd[RTPATH_MAX];
    ASSERT_EQ(0, RTPathQueryCurrentDir(szCwd, sizeof(szCwd)));
    EXPECT_STREQ("C:\\windows", szCwd);
    EXPECT_EQ(0, RTPathChangeCurrentDir("c:/"));
    ASSERT_EQ(0, RTPathQueryCurrentDir(szCwd, sizeof(szCwd)));
    EXPECT_STREQ("C:\\", szCwd);
    EXPECT_EQ(0, RTPathChangeCurrentDir("windows"));
    ASSERT_EQ(0, RTPathQueryCurrentDir(szCwd, sizeof(szCwd)));
    EXPECT_STREQ("C:\\windows", szCwd);
    EXPECT_EQ(RTERR_PATH_NOT_FOUND, RTPathChangeCurrentDir("C:\\no-such-dir-here\\x"));
    EXPECT_EQ(RTERR_FILE_NOT_FOUND, RTPathChangeCurrentDir("C:\\no-such-dir-here"));
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTPathChangeCurrentDir(""));
    EXPECT_EQ(RTERR_INVALID_POINTER, RTPathChangeCurrentDir((const char *)0x10));
    EXPECT_EQ(RTERR_INVALID_UTF8_ENCODING, RTPathChangeCurrentDir("C:\\\xC0\x80"));
}

TEST_F(PathAbsPeer, UncCurrentDriveFromText)
{
    /* The drive part of a UNC current directory is cut out of the text; Wine cannot make
       a share current, so the text rules are exercised through a base path instead. */
    char szOut[64];
    size_t cb = sizeof(szOut);
    ASSERT_EQ(0, RTPathAbsEx("\\\\srv\\share\\dir", "\\x", RTPATHSTYLE_DOS, szOut, &cb));
    EXPECT_STREQ("\\\\srv\\share\\x", szOut);
}

} // namespace
