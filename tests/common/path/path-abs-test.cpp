/* Absolute paths against a base or the current directory. The current directory is set
   to PATH_TEST_CWD for these tests (the native stand-in and Wine both accept it). */
#include <gtest/gtest.h>

#include <rt/err.h>
#include <rt/path.h>
#include <rt/string.h>

#include "path-test-util.h"

namespace {

// Checks how RTPathAbsEx resolves a path against a base or the current directory, mostly through
// one table whose rows also go through exact and too-small buffers and the allocating form. The
// size argument works both ways: the buffer size goes in; the length without terminator comes out
// on success, the size needed with terminator on overflow. Tests whose results contain
// PATH_TEST_CWD first change the directory through a PathTestCwdGuard and stop if that fails. The
// others use paths or bases with a drive, or fail on a bad pointer, and need no guard.
constexpr uint32_t DOS = RTPATHSTYLE_DOS, UNX = RTPATHSTYLE_UNIX, HOST = RTPATHSTYLE_HOST;
constexpr uint32_t KEEP_BASE = RTPATHMKABS_KEEP_BASE, KEEP_CWD = RTPATHMKABS_KEEP_CWD, SLASH = RTPATHMKABS_ADD_SLASH;

// A NULL pszBase means the current directory, while an empty string is a base of its own and is
// refused. Rows that expect an error have NULL as pszExpect.
struct AbsCase
{
    const char *pszBase;
    const char *pszPath;
    uint32_t    fFlags;
    int         rc;
    const char *pszExpect;
};

// The KEEP flags stop ".." at a floor, each for its own starting point. "C:\a" with "..\..\x"
// gives "C:\x", but "C:\a\x" with KEEP_BASE. KEEP_CWD does nothing when a base is given, and
// KEEP_BASE nothing when there is none. A base of just "C:" is itself relative to the current
// directory of that drive, so "x" ends up below PATH_TEST_CWD. The rows that climb from there with
// one ".." expect "C:\x", so PATH_TEST_CWD has to lie directly below the root.
const AbsCase g_aCases[] =
{
    /* Absolute paths: "." goes, the drive letter is upper-cased. */
    { NULL, "c:\\a\\c",                  HOST, 0, "C:\\a\\c" },
    { NULL, "C:\\a\\.\\b\\.",            DOS, 0, "C:\\a\\b" },
    { NULL, "C:/a//b/",                  DOS, 0, "C:\\a\\b\\" },
    { NULL, "C:\\a",                     SLASH, 0, "C:\\a\\" },
    { NULL, "C:\\",                      SLASH, 0, "C:\\" },
    { NULL, "\\\\srv\\share\\.\\f",      DOS, 0, "\\\\srv\\share\\f" },
    { "E:\\y", "C:\\a",                  DOS, 0, "C:\\a" },
    /* Rooted paths with "..": the drive letter written in the path keeps its case. */
    { NULL, "c:\\a\\.\\b\\..\\c",        DOS, 0, "c:\\a\\c" },
    { NULL, "C:\\a\\..\\..\\..",         DOS, 0, "C:\\" },
    { NULL, "C:\\a\\b\\..",              SLASH, 0, "C:\\a\\" },
    { NULL, "\\\\srv\\share\\..\\..\\x", DOS, 0, "\\\\srv\\share\\x" },
    { NULL, "\\\\?\\C:\\x\\..\\y",       DOS, 0, "\\\\?\\C:\\y" },
    /* Root-relative paths take the drive or share of the base or the current directory. */
    { NULL, "\\x",                       DOS, 0, "C:\\x" },
    { NULL, "/x/./y/../z",               DOS, 0, "C:\\x\\z" },
    { "E:\\y", "\\x",                    DOS, 0, "E:\\x" },
    { "e:", "\\x",                       DOS, 0, "E:\\x" },
    { "\\\\srv\\share\\z", "\\x",        DOS, 0, "\\\\srv\\share\\x" },
    { "\\\\srv", "\\x",                  DOS, 0, "\\\\srv\\x" },
    { "\\\\.\\pipe\\z", "\\x",           DOS, 0, "\\\\.\\x" },
    { "relative", "\\x",                 DOS, 0, "C:\\x" },
    /* ... with the trailing separator counted in the size a too-small buffer reports. */
    { NULL, "\\x",                       SLASH, 0, "C:\\x\\" },
    { "E:\\y", "\\x",                    SLASH, 0, "E:\\x\\" },
    /* Relative paths joined to a base. */
    { "C:\\a", "..\\..\\x",              DOS, 0, "C:\\x" },
    { "C:\\a", "..\\..\\x",              KEEP_BASE, 0, "C:\\a\\x" },
    { "C:\\a\\b", "..\\x",               KEEP_CWD, 0, "C:\\a\\x" },
    { "C:\\a\\b", "y\\..\\..\\x",        DOS, 0, "C:\\a\\x" },
    { "d:\\a", "D:x",                    DOS, 0, "D:\\a\\x" },
    { "C:\\", "x",                       DOS, 0, "C:\\x" },
    { "C:\\a", "x",                      SLASH, 0, "C:\\a\\x\\" },
    { "C:\\a", ".",                      DOS, 0, "C:\\a" },
    { "C:\\a", ".\\",                    DOS, 0, "C:\\a\\" },
    { "C:\\a", "..",                     SLASH, 0, "C:\\" },
    { "c:\\a\\.\\b\\..", "x",            DOS, 0, "C:\\a\\x" },
    { "\\\\srv\\share", "..\\x",         DOS, 0, "\\\\srv\\share\\x" },
    { "\\\\srv", "x",                    DOS, RTERR_BASE_NOT_JOINABLE, NULL },
    { "C:", "x",                         DOS, 0, PATH_TEST_CWD "\\x" },
    /* Relative paths against the current directory. */
    { NULL, "x",                         DOS, 0, PATH_TEST_CWD "\\x" },
    { NULL, ".",                         DOS, 0, PATH_TEST_CWD },
    { NULL, ".\\",                       DOS, 0, PATH_TEST_CWD "\\" },
    { NULL, "..\\x",                     DOS, 0, "C:\\x" },
    { NULL, "..\\..\\..\\x",             DOS, 0, "C:\\x" },
    { NULL, "..\\x",                     KEEP_CWD, 0, PATH_TEST_CWD "\\x" },
    { NULL, "..\\x",                     KEEP_BASE, 0, "C:\\x" },
    { "C:\\a", "Q:x",                    DOS, 0, "Q:\\x" },
    { NULL, "q:x\\.\\y",                 DOS, 0, "Q:\\x\\y" },
    { NULL, "C:x",                       DOS, 0, PATH_TEST_CWD "\\x" },
    /* Unix style: only '/' separates, no drive prefix. */
    { NULL, "/a/./b/../c",               UNX, 0, "/a/c" },
    { "/x", "a\\b",                      UNX, 0, "/x/a\\b" },
    { "/x/y", "../z/",                   UNX, 0, "/x/z/" },
    { "/", "z",                          UNX, 0, "/z" },
    /* Refusals. */
    { NULL, "",                          DOS, RTERR_EMPTY_PATH, NULL },
    { NULL, "x",                         3, RTERR_INVALID_FLAGS, NULL },
    { NULL, "x",                         0x80000, RTERR_INVALID_FLAGS, NULL },
    { NULL, "x",                         0x8, RTERR_INVALID_FLAGS, NULL },
    { "", "\\x",                         DOS, RTERR_EMPTY_PATH, NULL },
};

TEST(PathAbs, CasesTable)
{
    PathTestCwdGuard Cwd;
    // Without the directory change the rows built on PATH_TEST_CWD would all fail for the wrong
    // reason, so the table isn't run at all.
    ASSERT_EQ(0, Cwd.rcChange());
    for (const AbsCase &c : g_aCases)
    {
        SCOPED_TRACE(testing::Message() << (c.pszBase ? c.pszBase : "<none>") << " + " << c.pszPath << " flags "
                                        << std::hex << c.fFlags);
        char szOut[RTPATH_MAX];
        size_t cb = sizeof(szOut);
        int rc = RTPathAbsEx(c.pszBase, c.pszPath, c.fFlags, szOut, &cb);
        EXPECT_EQ(c.rc, rc);
        if (c.pszExpect && rc == 0)
        {
            EXPECT_STREQ(c.pszExpect, szOut);
            // The length without the terminator: 4 for "C:\a", where the buffer needs 5.
            EXPECT_EQ(strlen(c.pszExpect), cb);

            /* Exactly the size needed works, one byte less reports the size and nothing else. */
            const size_t cbNeeded = strlen(c.pszExpect) + 1;
            char szExact[RTPATH_MAX];
            size_t cbExact = cbNeeded;
            EXPECT_EQ(0, RTPathAbsEx(c.pszBase, c.pszPath, c.fFlags, szExact, &cbExact));
            EXPECT_STREQ(c.pszExpect, szExact);
            // Size 0 has to report an overflow like the others, not some other error.
            for (size_t cbShort : { cbNeeded - 1, (size_t)1, (size_t)0 })
            {
                // A fresh copy for the call to overwrite with the size needed; cbShort stays as it
                // was for the messages.
                size_t cbIo = cbShort;
                EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathAbsEx(c.pszBase, c.pszPath, c.fFlags, szExact, &cbIo))
                    << "size " << cbShort;
                // At least the need, not exactly: where the current directory takes part the
                // reported size may be larger. The next test pins the exact cases.
                EXPECT_GE(cbIo, cbNeeded) << "size " << cbShort;
            }
            /* The same through the allocating form. */
            char *pszDup = RTPathAbsExDup(c.pszBase, c.pszPath, c.fFlags);
            ASSERT_NE(nullptr, pszDup);
            EXPECT_STREQ(c.pszExpect, pszDup);
            // The string from the allocating form belongs to the caller, who gives it back with
            // RTStrRelease.
            RTStrRelease(pszDup);
        }
        else if (rc != 0)
            EXPECT_EQ(nullptr, RTPathAbsExDup(c.pszBase, c.pszPath, c.fFlags));
    }
}

TEST(PathAbs, SizeNeededIsExactForAbsoluteAndBasedPaths)
{
    /* Where no current directory is involved the size is the exact need, not an estimate. */
    size_t cb = 5;
    // Larger than any size passed below, so the overflow must come from cb and not from the array.
    char szOut[32];
    // The "." is gone before the size is counted: 8 characters and the terminator make 9, though
    // the path as given has 10 characters.
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathAbsEx(NULL, "C:\\abc\\.\\d", DOS, szOut, &cb));
    EXPECT_EQ(sizeof("C:\\abc\\d"), cb);
    cb = 4;
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathAbsEx("C:\\abc", "d", DOS, szOut, &cb));
    EXPECT_EQ(sizeof("C:\\abc\\d"), cb);
    // One less than the need: the 8 characters would fit, but not their terminator.
    cb = 8;
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathAbsEx("C:\\abc", "d", DOS, szOut, &cb));
    EXPECT_EQ(sizeof("C:\\abc\\d"), cb);
    // Only the drive of the base counts here, not its "\y": "E:\xyz" needs 7.
    cb = 1;
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathAbsEx("E:\\y", "\\xyz", DOS, szOut, &cb));
    EXPECT_EQ(sizeof("E:\\xyz"), cb);
}

TEST(PathAbs, DeepPathUsesHeapRecord)
{
    /* More components than the stack record holds. */
    std::string strPath = "C:";
    // 400 components, then ".." takes the last one away again and "x" follows, which leaves the
    // 399 expected below plus "x".
    for (int i = 0; i < 400; i++)
        strPath += "\\d";
    strPath += "\\..\\x";
    std::string strExpect = "C:";
    for (int i = 0; i < 399; i++)
        strExpect += "\\d";
    strExpect += "\\x";
    // Sized for the result alone, 803 bytes, while the input has 807 characters. The call must get
    // by without room for the unresolved path.
    std::vector<char> abOut(strExpect.size() + 1);
    size_t cb = abOut.size();
    ASSERT_EQ(0, RTPathAbsEx(NULL, strPath.c_str(), DOS, abOut.data(), &cb));
    EXPECT_EQ(strExpect, abOut.data());

    /* A deep base against a relative path. */
    std::string strBase = "C:";
    // This time the base holds the many components, and the ".." of the short relative path has to
    // remove the last of them.
    for (int i = 0; i < 300; i++)
        strBase += "\\b";
    std::vector<char> abOut2(RTPATH_MAX);
    cb = abOut2.size();
    ASSERT_EQ(0, RTPathAbsEx(strBase.c_str(), "..\\y", DOS, abOut2.data(), &cb));
    // The two characters cut off are the last "\b" of the base.
    EXPECT_EQ(strBase.substr(0, strBase.size() - 2) + "\\y", abOut2.data());
}

TEST(PathAbs, PointerChecks)
{
    char szOut[16];
    size_t cb = sizeof(szOut);
    // 0x100 isn't NULL but lies in the lowest page of memory, which is normally not mapped, so a
    // plain NULL check would let it through. Each call has one bad pointer and good ones
    // otherwise, so the error can only come from that argument.
    EXPECT_EQ(RTERR_INVALID_POINTER, RTPathAbsEx(NULL, (const char *)0x100, DOS, szOut, &cb));
    EXPECT_EQ(RTERR_INVALID_POINTER, RTPathAbsEx((const char *)0x100, "x", DOS, szOut, &cb));
    EXPECT_EQ(RTERR_INVALID_POINTER, RTPathAbsEx(NULL, "x", DOS, (char *)0x100, &cb));
    EXPECT_EQ(RTERR_INVALID_POINTER, RTPathAbsEx(NULL, "x", DOS, szOut, (size_t *)0x100));
}

TEST(PathAbs, MakeAbsolute)
{
    PathTestCwdGuard Cwd;
    ASSERT_EQ(0, Cwd.rcChange());
    char szOut[64];
    // The forward slash of the input comes back as a backslash.
    EXPECT_EQ(0, RTPathMakeAbsolute("a/b", szOut, sizeof(szOut)));
    EXPECT_STREQ(PATH_TEST_CWD "\\a\\b", szOut);
    // Here the size goes in by value, so an overflow can't report the need. sizeof of the literal
    // includes the terminator: one less is too short, and the full size on the next line is just
    // enough.
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathMakeAbsolute("a/b", szOut, sizeof(PATH_TEST_CWD "\\a\\b") - 1));
    EXPECT_EQ(0, RTPathMakeAbsolute("a/b", szOut, sizeof(PATH_TEST_CWD "\\a\\b")));
}

} // namespace
