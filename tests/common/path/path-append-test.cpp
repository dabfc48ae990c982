/* Appending, joining and the small text operations. */
#include <gtest/gtest.h>

#include <rt/err.h>
#include <rt/path.h>
#include <rt/process.h>
#include <rt/string.h>

#include <string.h>

namespace {

// Checks appending, joining and the small path queries by calling the library and comparing the
// results, status codes and the text left in the buffer. Two tables feed loops, while the
// remaining tests spell out their steps and often go on from the text an earlier call left. Sizes
// are in bytes and include the terminator, so many limits are tried at the exact size and just
// below it. The last test overwrites the process-wide g_rtExecPath and puts it back at its end.
constexpr uint32_t DOS = RTPATHSTYLE_DOS, UNX = RTPATHSTYLE_UNIX, HOST = RTPATHSTYLE_HOST;

struct AppendCase
{
    const char *pszPath;
    const char *pszPart;
    uint32_t    fStyle;
    const char *pszExpect;
};

// Separators where path and part meet shrink to one; with "dir" and "\\/y" it is the last of the
// run, giving "dir/y". DOS style adds none behind a bare drive, because "C:y" and "C:\y" name
// different places, but to Unix style "C:" is an ordinary name and the result is "C:/b". A leading
// double separator survives in DOS style, as does the run behind a server without a share, while
// Unix style collapses "//" to "/".
const AppendCase g_aAppend[] =
{
    { "C:\\dir\\\\", "\\\\y",       HOST, "C:\\dir\\y" },
    { "C:",          "y",           HOST, "C:y" },
    { "C:",          "\\y",         HOST, "C:\\y" },
    { "dir",         "y",           HOST, "dir\\y" },
    { "dir",         "\\\\/y",      DOS,  "dir/y" },
    { "dir/",        "y",           DOS,  "dir/y" },
    { "",            "\\y",         DOS,  "\\y" },
    { "C:\\\\\\",    "x",           DOS,  "C:\\x" },
    { "C:\\",        "\\\\x",       DOS,  "C:\\x" },
    { "\\\\",        "x",           DOS,  "\\\\x" },
    { "\\\\",        "\\x",         DOS,  "\\\\x" },
    { "\\\\srv\\share\\\\", "x",    DOS,  "\\\\srv\\share\\x" },
    { "\\\\srv\\\\", "x",           DOS,  "\\\\srv\\\\x" },
    { "\\\\\\",      "x",           DOS,  "\\\\\\x" },
    { "\\",          "x",           DOS,  "\\x" },
    { "\\\\",        "",            DOS,  "\\\\" },
    { "dir\\",       "\\\\",        DOS,  "dir\\" },
    { "a//",         "//b",         UNX,  "a/b" },
    { "//",          "b",           UNX,  "/b" },
    { "a",           "b",           UNX,  "a/b" },
    { "C:",          "b",           UNX,  "C:/b" },
    { "a\\",         "b",           UNX,  "a\\/b" },
};

TEST(PathAppend, CasesTable)
{
    for (const AppendCase &c : g_aAppend)
    {
        SCOPED_TRACE(testing::Message() << c.pszPath << " + " << c.pszPart);
        char szBuf[64];
        strcpy(szBuf, c.pszPath);
        ASSERT_EQ(0, RTPathAppendPartEx(szBuf, sizeof(szBuf), c.pszPart, RTSTR_MAX, c.fStyle));
        EXPECT_STREQ(c.pszExpect, szBuf);

        /* Exactly full fits; one byte short leaves the path untouched. */
        const size_t cbNeeded = strlen(c.pszExpect) + 1;
        strcpy(szBuf, c.pszPath);
        size_t cbPath = strlen(c.pszPath) + 1;
        // The size must also cover the path as it stands, or its terminator would lie outside.
        // "C:\\\" takes 6 bytes although the result "C:\x" needs 5, so 6 is passed.
        ASSERT_EQ(0, RTPathAppendPartEx(szBuf, cbNeeded > cbPath ? cbNeeded : cbPath, c.pszPart, RTSTR_MAX, c.fStyle));
        EXPECT_STREQ(c.pszExpect, szBuf);
        // If the result is no longer than the path, one byte less would cut off the path's own
        // terminator, which is a different error from an overflow.
        if (cbNeeded > cbPath)
        {
            strcpy(szBuf, c.pszPath);
            EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathAppendPartEx(szBuf, cbNeeded - 1, c.pszPart, RTSTR_MAX, c.fStyle));
            EXPECT_STREQ(c.pszPath, szBuf);
        }
    }
}

TEST(PathAppend, LimitsAndRefusals)
{
    char szBuf[16] = "dir";
    EXPECT_EQ(0, RTPathAppendPartEx(szBuf, sizeof(szBuf), "abc", 2, DOS));
    EXPECT_STREQ("dir\\ab", szBuf);
    // A count of zero, a null part and an empty part all succeed without adding a separator; the
    // text is compared once after the three calls.
    EXPECT_EQ(0, RTPathAppendPartEx(szBuf, sizeof(szBuf), "abc", 0, DOS));
    EXPECT_EQ(0, RTPathAppendPart(szBuf, sizeof(szBuf), NULL));
    EXPECT_EQ(0, RTPathAppendPart(szBuf, sizeof(szBuf), ""));
    EXPECT_STREQ("dir\\ab", szBuf);
    EXPECT_EQ(RTERR_INVALID_FLAGS, RTPathAppendPartEx(szBuf, sizeof(szBuf), "x", RTSTR_MAX, 3));
    /* No terminator inside the given size. */
    char abNoNul[3] = { 'x', 'y', 'z' };
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTPathAppendPart(abNoNul, sizeof(abNoNul), "a"));
    EXPECT_EQ(0, memcmp(abNoNul, "xyz", 3));
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTPathAppendPart(szBuf, 0, "a"));
    /* An empty path and a part that does not fit. */
    char szSmall[3] = "";
    // "abc" needs 4 bytes and there are 3. The refusal has to leave szSmall empty, since the next
    // append starts from it and fills it exactly, with no separator in front.
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathAppendPart(szSmall, sizeof(szSmall), "abc"));
    EXPECT_STREQ("", szSmall);
    EXPECT_EQ(0, RTPathAppendPart(szSmall, sizeof(szSmall), "ab"));
    EXPECT_STREQ("ab", szSmall);
}

TEST(PathJoin, ToBufferAndAllocated)
{
    char szBuf[16];
    EXPECT_EQ(0, RTPathJoinToBuffer(szBuf, sizeof(szBuf), "C:\\d", "f.t"));
    EXPECT_STREQ("C:\\d\\f.t", szBuf);
    // "C:\d" alone takes 5 bytes, so size 4 fails on the first path and size 5 on the part. The
    // whole "C:\d\f" takes 7.
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathJoinToBuffer(szBuf, 4, "C:\\d", "f"));
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathJoinToBuffer(szBuf, 5, "C:\\d", "f"));
    EXPECT_EQ(0, RTPathJoinToBuffer(szBuf, 7, "C:\\d", "f"));
    EXPECT_STREQ("C:\\d\\f", szBuf);

    char *psz = RTPathJoinA("C:\\dir\\", "\\file");
    ASSERT_NE(nullptr, psz);
    EXPECT_STREQ("C:\\dir\\file", psz);
    // The caller owns the joined string, so it is released before psz is used for the next one.
    RTStrRelease(psz);
    psz = RTPathJoinA("dir", "");
    ASSERT_NE(nullptr, psz);
    EXPECT_STREQ("dir", psz);
    RTStrRelease(psz);
    psz = RTPathJoinA("", "x");
    ASSERT_NE(nullptr, psz);
    EXPECT_STREQ("x", psz);
    RTStrRelease(psz);
}

struct SuffixCase
{
    const char *pszPath;
    int         offSuffix;  /* -1: none */
    int         offName;    /* -1: none */
};

// A dot at the very start opens no suffix, yet one right behind a separator does: ".profile" has
// none, "dir\.profile" has one at 4. A closing dot opens none, and dots in directory names are
// ignored. A drive colon ends the prefix like a separator, so the name in "C:f.msi" starts at 2.
const SuffixCase g_aSuffix[] =
{
    { ".profile",      -1, 0 },
    { "a.",            -1, 0 },
    { "dir.d\\name",   -1, 6 },
    { "dir\\.profile",  4, 4 },
    { "a.b.txt",        3, 0 },
    { "C:f.msi",        3, 2 },
    { "C:\\dir\\",     -1, -1 },
    { "C:",            -1, -1 },
    { "x/y.z/",        -1, -1 },
    { "",              -1, -1 },
    { ".",             -1, 0 },
    { "a/.b",           2, 2 },
};

TEST(PathSmall, SuffixAndFilename)
{
    for (const SuffixCase &c : g_aSuffix)
    {
        SCOPED_TRACE(c.pszPath);
        const char *pszSuffix = RTPathFindSuffix(c.pszPath);
        // These comparisons are of addresses, not text: the result must point into the path that
        // was passed in.
        if (c.offSuffix < 0)
            EXPECT_EQ(nullptr, pszSuffix);
        else
            EXPECT_EQ(c.pszPath + c.offSuffix, pszSuffix);
        const char *pszName = RTPathFindFilename(c.pszPath);
        if (c.offName < 0)
            EXPECT_EQ(nullptr, pszName);
        else
            EXPECT_EQ(c.pszPath + c.offName, pszName);
    }
}

TEST(PathSmall, StartsWithRoot)
{
    EXPECT_TRUE(RTPathStartsWithRoot("/x"));
    EXPECT_TRUE(RTPathStartsWithRoot("\\\\srv\\share"));
    EXPECT_TRUE(RTPathStartsWithRoot("c:"));
    EXPECT_TRUE(RTPathStartsWithRoot("Z:x"));
    // A drive needs a letter directly followed by the colon, so a digit or two letters before it
    // do not count.
    EXPECT_FALSE(RTPathStartsWithRoot("1:x"));
    EXPECT_FALSE(RTPathStartsWithRoot("x"));
    EXPECT_FALSE(RTPathStartsWithRoot(""));
    EXPECT_FALSE(RTPathStartsWithRoot("ab:"));
}

TEST(PathSmall, TrailingSeparatorAndBackslashes)
{
    char szBuf[8] = "";
    // The return value is the new length, or 0 if the text does not fit. An empty path becomes
    // ".\" and so needs 3 bytes.
    EXPECT_EQ(0U, RTPathAddTrailingSeparator(szBuf, 2));
    EXPECT_EQ(2U, RTPathAddTrailingSeparator(szBuf, 3));
    EXPECT_STREQ(".\\", szBuf);
    strcpy(szBuf, "abc");
    EXPECT_EQ(0U, RTPathAddTrailingSeparator(szBuf, 4));
    EXPECT_STREQ("abc", szBuf);
    EXPECT_EQ(4U, RTPathAddTrailingSeparator(szBuf, 5));
    EXPECT_STREQ("abc\\", szBuf);
    // A closing slash, backslash or drive colon is accepted as it is, so 3 bytes are enough for
    // these two characters.
    for (const char *psz : { "a/", "a\\", "C:" })
    {
        strcpy(szBuf, psz);
        EXPECT_EQ(2U, RTPathAddTrailingSeparator(szBuf, 3)) << psz;
        EXPECT_STREQ(psz, szBuf);
    }
    char szSlashes[] = "/a/b\\c/";
    EXPECT_EQ(szSlashes, RTPathToBackslashes(szSlashes));
    EXPECT_STREQ("\\a\\b\\c\\", szSlashes);
}

TEST(PathExecDir, FromRecord)
{
    // The record is shared by the whole process. Only EXPECT checks are used below, because a
    // failing ASSERT would return before the restore at the end.
    const RTEXECPATH Saved = g_rtExecPath;
    char szBuf[16];
    memset(&g_rtExecPath, 0, sizeof(g_rtExecPath));
    EXPECT_EQ(RTERR_NOT_INITIALIZED, RTPathQueryExecDir(szBuf, sizeof(szBuf)));

    strcpy(g_rtExecPath.szPath, "C:\\dir\\prog.exe");
    g_rtExecPath.cchPath = 15;
    g_rtExecPath.cchDir = 6;
    g_rtExecPath.offName = 7;
    EXPECT_EQ(0, RTPathQueryExecDir(szBuf, 7));
    EXPECT_STREQ("C:\\dir", szBuf);
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathQueryExecDir(szBuf, 6));
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathQueryExecDir(szBuf, 0));
    // A directory that is the bare root keeps its separator: the first 3 characters, "C:\", are
    // copied and need 4 bytes.
    g_rtExecPath.cchDir = 3;
    EXPECT_EQ(0, RTPathQueryExecDir(szBuf, 4));
    EXPECT_STREQ("C:\\", szBuf);
    g_rtExecPath = Saved;
}

} // namespace
