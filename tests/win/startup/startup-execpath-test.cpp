/* The executable path: the entry's split, the root-aware split of initialisation, and the
   buffer rule of rtProcInitExePath against the platform's own module file name. */
#include <windows.h>

#include <rt/err.h>
#include <rt/initterm.h>

#include "../../../Runtime/r3/win/init-win.h"
#include "../../../Runtime/r3/win/nocrt-startup-win.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how an executable path is cut into a directory length and a name offset, and how the
// module's own path is read into a caller's buffer. Two tables drive the two splitters, which
// differ when no name follows the last separator: the entry's splitter then gives the path's
// length as the name offset, the simple one gives -1. The buffer test takes its expected text from
// the platform and moves the size around the point where text and terminator just fit.
struct EntrySplitCase
{
    const char *pszPath;
    uint32_t cchDir;
    uint32_t offName;
};

TEST(StartupExecPath, EntrySplit)
{
    // The directory drops the separator before the name unless that separator belongs to the root:
    // C:\dir\prog.exe gives 6 and 7, C:\prog.exe gives 3 and 3.
    static const EntrySplitCase s_aCases[] =
    {
        { "C:\\prog.exe",               3,  3 },
        { "C:\\dir\\prog.exe",          6,  7 },
        { "C:\\dir\\\\prog.exe",        6,  8 },  /* a run of separators goes with the directory */
        { "C:\\dir\\",                  6,  7 },
        { "C:prog.exe",                 2,  2 },
        { "prog.exe",                   0,  0 },
        { "\\prog.exe",                 1,  1 },
        { "/usr/bin/prog",              8,  9 },
        { "\\\\srv\\share\\prog.exe",  11, 12 },
        { "\\\\?\\C:\\prog.exe",        7,  7 },  /* "C:\" keeps its separator */
        { "",                           0,  0 },
    };
    for (const EntrySplitCase &Case : s_aCases)
    {
        // Two different fill values make an output left unwritten fail even where the expected
        // result is 0.
        uint32_t cchDir = 0xDEAD, offName = 0xBEEF;
        rtNoCrtSplitExecPath(Case.pszPath, (uint32_t)strlen(Case.pszPath), &cchDir, &offName);
        EXPECT_EQ(cchDir, Case.cchDir) << Case.pszPath;
        EXPECT_EQ(offName, Case.offName) << Case.pszPath;
    }
}

struct SimpleSplitCase
{
    const char *pszPath;
    size_t cchPath;
    size_t cchDir;
    ptrdiff_t offName;
};

TEST(StartupExecPath, SplitSimple)
{
    // A server name with its separator counts as root, so in \\srv\share the share is taken as the
    // name at 6; with one more component the directory is 11 long and the name starts at 12.
    static const SimpleSplitCase s_aCases[] =
    {
        { "C:\\dir\\prog.exe",          15,  6,  7 },
        { "C:\\prog.exe",               11,  3,  3 },
        { "\\\\srv\\share\\prog.exe",   20, 11, 12 },
        { "prog.exe",                    8,  0,  0 },
        { "C:\\\\dir\\\\\\prog.exe",    18,  7, 10 },
        { "C:\\dir\\",                   7,  6, -1 },
        { "C:\\",                        3,  3, -1 },
        { "C:",                          2,  2, -1 },
        { "/",                           1,  1, -1 },
        { "dir/prog",                    8,  3,  4 },
        { "\\\\srv\\share",             11,  6,  6 },
        { "\\\\srv",                     5,  5, -1 },
        { "",                            0,  0, -1 },
    };
    for (const SimpleSplitCase &Case : s_aCases)
    {
        size_t cchDir = 0xDEAD;
        ptrdiff_t offName = 0xBEEF;
        EXPECT_EQ(rtPathSplitSimple(Case.pszPath, &cchDir, &offName), Case.cchPath) << Case.pszPath;
        EXPECT_EQ(cchDir, Case.cchDir) << Case.pszPath;
        EXPECT_EQ(offName, Case.offName) << Case.pszPath;
    }
}

std::string ModulePathUtf8()
{
    wchar_t wszPath[MAX_PATH];
    DWORD cwc = GetModuleFileNameW(nullptr, wszPath, MAX_PATH);
    // One UTF-16 unit needs at most three UTF-8 bytes, so the conversion fits.
    char szPath[MAX_PATH * 3];
    int cb = WideCharToMultiByte(CP_UTF8, 0, wszPath, (int)cwc, szPath, sizeof(szPath), nullptr, nullptr);
    return std::string(szPath, (size_t)cb);
}

TEST(StartupExecPath, InitExePathBufferSizes)
{
    std::string const strExpected = ModulePathUtf8();
    // For an empty path, cch - 1 below would wrap round to a huge size.
    ASSERT_FALSE(strExpected.empty());
    size_t const cch = strExpected.size();

    std::string strBuf(cch + 8, 'x');
    EXPECT_EQ(rtProcInitExePath(&strBuf[0], cch + 1), 0);           /* exactly full */
    // The 'x' filling would run on past the text if no terminator were written at index cch.
    EXPECT_STREQ(strBuf.c_str(), strExpected.c_str());
    EXPECT_EQ(rtProcInitExePath(&strBuf[0], cch), RTERR_BUFFER_OVERFLOW); /* one short */
    EXPECT_EQ(rtProcInitExePath(&strBuf[0], cch - 1), RTERR_BUFFER_OVERFLOW);

    /* A path that does not fit writes nothing: initialisation reads straight into the
       executable path record and relies on that to leave the entry's record intact. */
    std::string strUntouched(cch + 8, 'y');
    EXPECT_EQ(rtProcInitExePath(&strUntouched[0], cch), RTERR_BUFFER_OVERFLOW);
    EXPECT_EQ(strUntouched, std::string(cch + 8, 'y'));
}

} /* namespace */
