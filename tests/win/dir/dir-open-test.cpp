/* Opening and closing directory handles: argument checks, the directory and filter the
   record keeps, links, and stale handles. */
#include "win/file/fs-test-util.h"

#include <rt/dir.h>
#include <rt/err.h>
#include <rt/file.h>
#include <rt/path.h>

#include "../../../Runtime/r3/nt/direnum-r3-nt.h"

#include <vector>

using fstest::FsTest;

namespace {

// Widens each byte to one code point and leaves out the terminator, so "*A*?B" gives five entries.
// This is right for ASCII text only; a multi-byte UTF-8 character would come out as several code
// points.
std::vector<RTUNICP> Cps(const char *psz)
{
    std::vector<RTUNICP> v;
    // Reading through unsigned char keeps bytes from 0x80 up from being sign-extended into huge
    // code points.
    for (const unsigned char *pb = (const unsigned char *)psz; *pb; pb++)
        v.push_back(*pb);
    return v;
}

// Fixture for the directory handle tests. It saves and restores the current directory, which
// belongs to the whole process and which RelativePaths changes.
class DirOpen : public FsTest
{
protected:
    void SetUp() override
    {
        FsTest::SetUp();
        wchar_t wsz[MAX_PATH];
        // On success the returned length leaves out the terminator, so it can be passed straight
        // to assign.
        DWORD cwc = GetCurrentDirectoryW(MAX_PATH, wsz);
        m_wstrOldCwd.assign(wsz, cwc);
    }
    void TearDown() override
    {
        // The old directory comes back before the base class cleans up, because Windows does not
        // remove a directory that is a process's current one.
        SetCurrentDirectoryW(m_wstrOldCwd.c_str());
        FsTest::TearDown();
    }
    std::wstring m_wstrOldCwd;
};

TEST_F(DirOpen, OpenAndClose)
{
    // A recognisable junk value shows that the open really writes the handle.
    RTDIR hDir = (RTDIR)(uintptr_t)0x1234;
    ASSERT_EQ(RTINF_SUCCESS, RTDirOpenPath(&hDir, Dir().c_str()));
    EXPECT_TRUE(RTDirIsOpenHandle(hDir));
    // The record keeps the path with a separator added, although none was passed. Building the
    // string from cchPath checks the stored length as well as the text.
    EXPECT_EQ(Dir() + "\\", std::string(hDir->pszPath, hDir->cchPath));
    EXPECT_EQ(RTDIRFILTER_NONE, hDir->enmFilter);
    // False because the caller's path had no trailing separator; the one in pszPath was added by
    // the open.
    EXPECT_FALSE(hDir->fDirSlash);
    EXPECT_FALSE(hDir->fIsObjDir);
    EXPECT_EQ(RTINF_SUCCESS, RTDirClose(hDir));

    EXPECT_FALSE(RTDirIsOpenHandle(nullptr));
    // Windows never maps the lowest addresses, so the check must refuse this value without
    // crashing on the read.
    EXPECT_FALSE(RTDirIsOpenHandle((RTDIR)(uintptr_t)0x10));
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTDirClose(nullptr));

    /* A record that is no longer open is refused (checked on a record we own). */
    RTDIRINTERNAL Stale = {};
    // The rest of the record is zero and it lives on the stack, so the close must refuse it on the
    // magic alone, before it tries to release anything.
    Stale.u32Magic = RTDIR_MAGIC_DEAD;
    EXPECT_FALSE(RTDirIsOpenHandle(&Stale));
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTDirClose(&Stale));
}

/* The plain open keeps the record the open without filter and flags keeps. */
TEST_F(DirOpen, OpenPathIsTheOpenWithoutFilter)
{
    EXPECT_EQ(RTERR_INVALID_POINTER, RTDirOpenPath(nullptr, Dir().c_str()));
    RTDIR hDir = (RTDIR)(uintptr_t)0x1234;
    EXPECT_EQ(RTERR_INVALID_POINTER, RTDirOpenPath(&hDir, nullptr));
    // All three spellings end up with the same stored path, a final "/" included, so fDirSlash is
    // the only trace of what the caller typed.
    for (const std::string &strPath : { Dir(), Dir() + "\\", Dir() + "/" })
    {
        // Both handles are open on the same directory at once, which works because each open
        // shares read access.
        RTDIR hPlain, hNone;
        ASSERT_EQ(RTINF_SUCCESS, RTDirOpenPath(&hPlain, strPath.c_str())) << strPath;
        ASSERT_EQ(RTINF_SUCCESS, RTDirOpenWithFilter(&hNone, strPath.c_str(), RTDIRFILTER_NONE, 0)) << strPath;
        EXPECT_EQ(Dir() + "\\", std::string(hPlain->pszPath, hPlain->cchPath)) << strPath;
        EXPECT_EQ(std::string(hNone->pszPath, hNone->cchPath), std::string(hPlain->pszPath, hPlain->cchPath));
        EXPECT_EQ(hNone->fDirSlash, hPlain->fDirSlash) << strPath;
        // True for the two spellings with a trailing separator, false for the bare directory.
        EXPECT_EQ(strPath != Dir(), hPlain->fDirSlash) << strPath;
        EXPECT_EQ(RTDIRFILTER_NONE, hPlain->enmFilter);
        EXPECT_EQ(0U, hPlain->fFlags);
        EXPECT_EQ(nullptr, hPlain->pszFilter);
        EXPECT_EQ(nullptr, hPlain->puszFilter);
        EXPECT_EQ(RTINF_SUCCESS, RTDirClose(hPlain));
        EXPECT_EQ(RTINF_SUCCESS, RTDirClose(hNone));
    }
}

TEST_F(DirOpen, CloseTwiceIsRefused)
{
    RTDIR hDir;
    ASSERT_EQ(RTINF_SUCCESS, RTDirOpenPath(&hDir, Dir().c_str()));
    ASSERT_EQ(RTINF_SUCCESS, RTDirClose(hDir));
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTDirClose(hDir));
}

TEST_F(DirOpen, ArgumentChecks)
{
    RTDIR hDir = (RTDIR)(uintptr_t)0x1234;
    EXPECT_EQ(RTERR_INVALID_POINTER, RTDirOpenWithFilter(nullptr, Dir().c_str(), RTDIRFILTER_NONE, 0));
    EXPECT_EQ(RTERR_INVALID_POINTER, RTDirOpenWithFilter(&hDir, nullptr, RTDIRFILTER_NONE, 0));
    // Flags up to 15 are accepted together, and 16 is the first bit refused. The DOS and Unix
    // filters are recognised but answer RTERR_NOT_IMPLEMENTED, whereas 0 and 5 are not filters at
    // all and count as a bad parameter.
    struct { RTDIRFILTER enmFilter; uint32_t fFlags; int rc; } const aCases[] =
    {
        { RTDIRFILTER_NONE,         16,  RTERR_INVALID_FLAGS },
        { RTDIRFILTER_NONE,         0x80000000, RTERR_INVALID_FLAGS },
        { RTDIRFILTER_WILDCARD_DOS, 0,   RTERR_NOT_IMPLEMENTED },
        { RTDIRFILTER_UNIX,         0,   RTERR_NOT_IMPLEMENTED },
        { (RTDIRFILTER)0,           0,   RTERR_INVALID_PARAMETER },
        { (RTDIRFILTER)5,           0,   RTERR_INVALID_PARAMETER },
        { RTDIRFILTER_NONE,         15,  RTINF_SUCCESS },
    };
    for (const auto &c : aCases)
    {
        // The junk value is put back for each row; otherwise a nil left by the previous failing
        // row could hide an open that does not write the handle.
        hDir = (RTDIR)(uintptr_t)0x1234;
        EXPECT_EQ(c.rc, RTDirOpenWithFilter(&hDir, Dir().c_str(), c.enmFilter, c.fFlags)) << c.enmFilter << "/" << c.fFlags;
        // A successful open must be closed here, and a failed one must have set the handle to nil.
        if (RT_SUCCESS(c.rc))
            EXPECT_EQ(RTINF_SUCCESS, RTDirClose(hDir));
        else
            EXPECT_EQ(NIL_RTDIR, hDir);
    }
    // E2 82 begins a three-byte UTF-8 sequence whose last byte is missing.
    EXPECT_EQ(RTERR_INVALID_UTF8_ENCODING, RTDirOpenPath(&hDir, Path("bad\xE2\x82").c_str()));
}

TEST_F(DirOpen, MissingAndNonDirectories)
{
    // Starting from junk shows that the nil checked below was written by the failing open.
    RTDIR hDir = (RTDIR)(uintptr_t)0x1234;
    EXPECT_EQ(RTERR_FILE_NOT_FOUND, RTDirOpenPath(&hDir, Path("missing").c_str()));
    EXPECT_EQ(NIL_RTDIR, hDir);
    EXPECT_EQ(RTERR_PATH_NOT_FOUND, RTDirOpenPath(&hDir, Path("missing\\deeper").c_str()));
    std::string strFile = Path("file");
    ASSERT_TRUE(fstest::PeerWriteFile(strFile, "f"));
    // The test asks for failure and a nil handle when the path names a file, but leaves the code
    // open.
    EXPECT_TRUE(RT_FAILURE(RTDirOpenPath(&hDir, strFile.c_str())));
    EXPECT_EQ(NIL_RTDIR, hDir);
}

TEST_F(DirOpen, WildcardFilterIsSplitOffAndPrepared)
{
    std::string strSub = Path("sub");
    ASSERT_EQ(RTINF_SUCCESS, RTDirMake(strSub.c_str(), 0700, 0));
    // The filter is the last path component. In its prepared form runs of stars shrink to one and
    // letters become upper case, so "**a**?b" turns into "*A*?B". A lone "*" selects everything,
    // so the record keeps no filter for it.
    struct Case
    {
        std::string strPath;
        RTDIRFILTER enmFilter;       /* what the record keeps */
        const char *pszFilter;       /* text as passed, null when dropped */
        const char *pszUpper;        /* prepared code points */
    } const aCases[] =
    {
        { strSub + "\\*.txt",    RTDIRFILTER_WILDCARD, "*.txt",    "*.TXT" },
        { strSub + "\\**a**?b",  RTDIRFILTER_WILDCARD, "**a**?b",  "*A*?B" },
        { strSub + "/name",      RTDIRFILTER_WILDCARD, "name",     "NAME" },
        { strSub + "\\*",        RTDIRFILTER_NONE,     nullptr,    nullptr },
        { strSub + "\\<\".",     RTDIRFILTER_NONE,     nullptr,    nullptr },
        { strSub + "\\",         RTDIRFILTER_NONE,     nullptr,    nullptr },   /* no last component */
    };
    for (const Case &c : aCases)
    {
        RTDIR hDir;
        // RTDIRFILTER_WILDCARD is passed for each row, so where the record says RTDIRFILTER_NONE
        // the open itself dropped the filter.
        ASSERT_EQ(RTINF_SUCCESS, RTDirOpenWithFilter(&hDir, c.strPath.c_str(), RTDIRFILTER_WILDCARD, 0)) << c.strPath;
        // The directory part is the same for each row, including "/name", whose forward slash is
        // stored as a backslash.
        EXPECT_EQ(strSub + "\\", std::string(hDir->pszPath, hDir->cchPath)) << c.strPath;
        EXPECT_EQ(c.enmFilter, hDir->enmFilter) << c.strPath;
        // True even for rows that end in a filter, since a separator comes before it.
        EXPECT_TRUE(hDir->fDirSlash) << c.strPath;
        if (c.pszFilter)
        {
            ASSERT_NE(nullptr, hDir->pszFilter);
            EXPECT_EQ(std::string(c.pszFilter), std::string(hDir->pszFilter, hDir->cchFilter));
            EXPECT_EQ(Cps(c.pszUpper), std::vector<RTUNICP>(hDir->puszFilter, hDir->puszFilter + hDir->cucFilter));
            // cucFilter does not count the terminating zero, which must still be there.
            EXPECT_EQ(0U, hDir->puszFilter[hDir->cucFilter]);
            // NtFilterStr holds the text as passed, with its doubled stars and its case, not the
            // prepared form. Its Length is in bytes, hence the division.
            EXPECT_EQ(fstest::ToWide(c.pszFilter),
                      std::wstring(hDir->NtFilterStr.Buffer, hDir->NtFilterStr.Length / sizeof(WCHAR)));
        }
        else
        {
            // A dropped filter must leave none of its three forms behind.
            EXPECT_EQ(nullptr, hDir->pszFilter);
            EXPECT_EQ(nullptr, hDir->puszFilter);
            EXPECT_EQ(nullptr, hDir->NtFilterStr.Buffer);
        }
        EXPECT_EQ(RTINF_SUCCESS, RTDirClose(hDir));
    }
}

TEST_F(DirOpen, NonAsciiFilterIsUpperCased)
{
    RTDIR hDir;
    // The filter is U+00E4, "*.t" and U+00FF in UTF-8. The upper case of U+00FF is U+0178, outside
    // Latin-1, so a conversion that only shifts letters by 0x20 would fail here.
    ASSERT_EQ(RTINF_SUCCESS, RTDirOpenWithFilter(&hDir, (Dir() + "\\\xC3\xA4*.t\xC3\xBF").c_str(), RTDIRFILTER_WILDCARD, 0));
    // Spelled out as code points because Cps would split each two-byte character in two.
    const std::vector<RTUNICP> Expected = { 0xC4, '*', '.', 'T', 0x178 };
    EXPECT_EQ(Expected, std::vector<RTUNICP>(hDir->puszFilter, hDir->puszFilter + hDir->cucFilter));
    EXPECT_EQ(RTINF_SUCCESS, RTDirClose(hDir));
}

TEST_F(DirOpen, RelativePaths)
{
    // Relative names now resolve inside the test's directory, where "rel" is created next;
    // TearDown switches back.
    ASSERT_TRUE(SetCurrentDirectoryW(m_wstrDir.c_str()));
    ASSERT_EQ(RTINF_SUCCESS, RTDirMake("rel", 0700, 0));
    // RTDIROPEN_KEEP_RELATIVE stores the path as typed, so "rel/" keeps its forward slash; without
    // it the path is made absolute. A bare "*.x" has no directory part, so ".\" stands in for it,
    // and fDirSlash is true although the caller typed no separator.
    struct Case { const char *pszPath; RTDIRFILTER enmFilter; uint32_t fFlags; std::string strDirPath; bool fDirSlash; } const aCases[] =
    {
        { "rel",        RTDIRFILTER_NONE,     RTDIROPEN_KEEP_RELATIVE, "rel\\",          false },
        { "rel/",       RTDIRFILTER_NONE,     RTDIROPEN_KEEP_RELATIVE, "rel/",           true },
        { "rel",        RTDIRFILTER_NONE,     0,                       Dir() + "\\rel\\", false },
        { "rel\\*.x",   RTDIRFILTER_WILDCARD, RTDIROPEN_KEEP_RELATIVE, "rel\\",          true },
        { "rel\\*.x",   RTDIRFILTER_WILDCARD, 0,                       Dir() + "\\rel\\", true },
        { "*.x",        RTDIRFILTER_WILDCARD, RTDIROPEN_KEEP_RELATIVE, ".\\",            true },
        { "*.x",        RTDIRFILTER_WILDCARD, 0,                       Dir() + "\\",      true },
        { ".",          RTDIRFILTER_NONE,     0,                       Dir() + "\\",      false },
    };
    for (const Case &c : aCases)
    {
        RTDIR hDir;
        ASSERT_EQ(RTINF_SUCCESS, RTDirOpenWithFilter(&hDir, c.pszPath, c.enmFilter, c.fFlags)) << c.pszPath << "/" << c.fFlags;
        /* Compare case-insensitively: the current directory may come back in another case. */
        EXPECT_EQ(0, _stricmp(c.strDirPath.c_str(), std::string(hDir->pszPath, hDir->cchPath).c_str()))
            << c.pszPath << "/" << c.fFlags << ": " << hDir->pszPath;
        EXPECT_EQ(c.fDirSlash, hDir->fDirSlash) << c.pszPath;
        EXPECT_EQ(RTINF_SUCCESS, RTDirClose(hDir));
    }
}

TEST_F(DirOpen, NoFollowRefusesSymbolicLinks)
{
    std::string strTarget = Path("target");
    ASSERT_EQ(RTINF_SUCCESS, RTDirMake(strTarget.c_str(), 0700, 0));
    RTDIR hDir;
    /* A plain directory opens with the option too. */
    ASSERT_EQ(RTINF_SUCCESS, RTDirOpenWithFilter(&hDir, strTarget.c_str(), RTDIRFILTER_NONE, RTDIROPEN_NO_FOLLOW));
    EXPECT_EQ(RTINF_SUCCESS, RTDirClose(hDir));

    std::string strLink = Path("link");
    if (!fstest::PeerMakeSymlink(strLink, strTarget, true))
        GTEST_SKIP() << "no symbolic links here";
    // The handle still holds the value of the one just closed, so junk is put in to show that the
    // refusal writes nil.
    hDir = (RTDIR)(uintptr_t)0x1234;
    EXPECT_EQ(RTERR_IS_A_SYMLINK, RTDirOpenWithFilter(&hDir, strLink.c_str(), RTDIRFILTER_NONE, RTDIROPEN_NO_FOLLOW));
    EXPECT_EQ(NIL_RTDIR, hDir);
    /* Followed without the option, and with a trailing separator. */
    ASSERT_EQ(RTINF_SUCCESS, RTDirOpenWithFilter(&hDir, strLink.c_str(), RTDIRFILTER_NONE, 0));
    EXPECT_EQ(RTINF_SUCCESS, RTDirClose(hDir));
    // With the separator the path means the directory behind the link, so the link is followed in
    // spite of the option.
    ASSERT_EQ(RTINF_SUCCESS, RTDirOpenWithFilter(&hDir, (strLink + "\\").c_str(), RTDIRFILTER_NONE, RTDIROPEN_NO_FOLLOW));
    EXPECT_EQ(RTINF_SUCCESS, RTDirClose(hDir));
}

TEST_F(DirOpen, NoFollowOpensJunctionTargets)
{
    // A junction is a reparse point but not a symbolic link, so RTDIROPEN_NO_FOLLOW must open its
    // target instead of refusing it.
    std::string strTarget = Path("jtarget");
    ASSERT_EQ(RTINF_SUCCESS, RTDirMake(strTarget.c_str(), 0700, 0));
    std::string strJunction = Path("junction");
    if (!fstest::PeerMakeJunction(strJunction, strTarget))
        GTEST_SKIP() << "no junctions here";
    RTDIR hDir;
    ASSERT_EQ(RTINF_SUCCESS, RTDirOpenWithFilter(&hDir, strJunction.c_str(), RTDIRFILTER_NONE, RTDIROPEN_NO_FOLLOW));
    // Success alone would not show which object was opened, so the file index behind the handle is
    // compared with that of the target.
    BY_HANDLE_FILE_INFORMATION Opened, Target;
    ASSERT_TRUE(GetFileInformationByHandle(hDir->hDir, &Opened));
    // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS.
    HANDLE hTarget = CreateFileW(fstest::LongForm(strTarget).c_str(), FILE_READ_ATTRIBUTES, 7, NULL, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, NULL);
    ASSERT_TRUE(GetFileInformationByHandle(hTarget, &Target));
    CloseHandle(hTarget);
    // A file index is unique only within one volume. That is enough here, as the junction and its
    // target are made side by side.
    EXPECT_EQ(Target.nFileIndexLow, Opened.nFileIndexLow);
    EXPECT_EQ(Target.nFileIndexHigh, Opened.nFileIndexHigh);
    EXPECT_EQ(RTINF_SUCCESS, RTDirClose(hDir));
}

TEST_F(DirOpen, RawNtObjectDirectory)
{
    RTDIR hDir;
    // The prefix leads into the NT object namespace, where \Device is a directory of kernel
    // objects and not of files. fIsObjDir must record that difference.
    int rc = RTDirOpenWithFilter(&hDir, "\\\\:zeplnt:\\Device", RTDIRFILTER_NONE, 0);
    ASSERT_EQ(RTINF_SUCCESS, rc);
    EXPECT_TRUE(hDir->fIsObjDir);
    EXPECT_EQ(RTINF_SUCCESS, RTDirClose(hDir));
}

} // namespace
