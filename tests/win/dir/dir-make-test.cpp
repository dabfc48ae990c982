/* Creating, removing and testing directories on real directories. */
#include "win/file/fs-test-util.h"

#include <rt/dir.h>
#include <rt/err.h>
#include <rt/file.h>

using fstest::FsTest;

namespace {

// Fixture for the RTDirMake tests. Its one helper lets a test skip where the attribute it checks
// could not be stored whatever RTDirMake did.
class DirMake : public FsTest
{
protected:
    /* Whether this file system keeps the not-content-indexed attribute at all. */
    bool KeepsNotIndexed()
    {
        // The probe uses only platform calls, so its answer does not depend on RTDirMake, the
        // function being tested.
        std::string strProbe = Path("probe-index");
        CreateDirectoryW(fstest::LongForm(strProbe).c_str(), NULL);
        SetFileAttributesW(fstest::LongForm(strProbe).c_str(), FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        // Reading the attribute back is what decides, because a file system can accept the set
        // call and still not store the bit.
        bool fKeeps = (fstest::PeerAttributes(strProbe) & FILE_ATTRIBUTE_NOT_CONTENT_INDEXED) != 0;
        RemoveDirectoryW(fstest::LongForm(strProbe).c_str());
        return fKeeps;
    }
};

TEST_F(DirMake, ModeTable)
{
    // The directory attribute is refused next to another object type: file type plus 0700 fails
    // once RTFS_DOS_DIRECTORY is added, while file type plus 0644 passes. The reparse attribute is
    // refused when only attributes are given, and adding 0700 makes the same attribute acceptable.
    struct Case { uint32_t fMode; int rc; } const aCases[] =
    {
        { 0700,                                      RTINF_SUCCESS },
        { 0,                                         RTINF_SUCCESS },
        { RTFS_DOS_READONLY,                         RTINF_SUCCESS },      /* attribute alone */
        { RTFS_TYPE_DIRECTORY | RTFS_DOS_DIRECTORY | 0755, RTINF_SUCCESS },
        { RTFS_TYPE_FILE | 0644,                     RTINF_SUCCESS },      /* a type alone is not checked */
        { RTFS_TYPE_FILE | RTFS_DOS_DIRECTORY | 0700, RTERR_INVALID_MODE },
        { RTFS_TYPE_SYMLINK | RTFS_DOS_DIRECTORY,    RTERR_INVALID_MODE },
        { RTFS_DOS_NT_REPARSE_POINT,                 RTERR_INVALID_MODE }, /* attributes only, reparse point */
        { RTFS_DOS_NT_REPARSE_POINT | RTFS_DOS_DIRECTORY, RTERR_INVALID_MODE },
        { RTFS_DOS_NT_REPARSE_POINT | 0700,          RTINF_SUCCESS },      /* not attributes only */
    };
    // Each row gets a directory of its own, d0 to d9, so a directory made by an earlier row cannot
    // turn a later result into RTERR_ALREADY_EXISTS.
    int i = 0;
    for (const Case &c : aCases)
    {
        std::string strPath = Path("d" + std::to_string(i++));
        EXPECT_EQ(c.rc, RTDirMake(strPath.c_str(), c.fMode, 0)) << std::hex << c.fMode;
        // The expected code also says whether the directory must exist, so a refused mode such as
        // the one for d5 must leave nothing on disk.
        EXPECT_EQ(RT_SUCCESS(c.rc), fstest::PeerIsDirectory(strPath)) << std::hex << c.fMode;
    }
}

TEST_F(DirMake, ExistingAndMissingParents)
{
    std::string strPath = Path("new");
    ASSERT_EQ(RTINF_SUCCESS, RTDirMake(strPath.c_str(), 0700, 0));
    EXPECT_EQ(RTERR_ALREADY_EXISTS, RTDirMake(strPath.c_str(), 0700, 0));
    // A file with the wanted name blocks creation with the same code as a directory does.
    std::string strFile = Path("file");
    ASSERT_TRUE(fstest::PeerWriteFile(strFile, "f"));
    EXPECT_EQ(RTERR_ALREADY_EXISTS, RTDirMake(strFile.c_str(), 0700, 0));
    // Only the last component is created. With "no" missing, making "no\such" fails instead of
    // creating both levels.
    EXPECT_EQ(RTERR_PATH_NOT_FOUND, RTDirMake(Path("no\\such").c_str(), 0700, 0));
    // The byte 0xFF never occurs in UTF-8, so converting the path has to fail.
    EXPECT_EQ(RTERR_INVALID_UTF8_ENCODING, RTDirMake(Path("bad\xFF").c_str(), 0700, 0));
    EXPECT_EQ(RTERR_INVALID_POINTER, RTDirMake(nullptr, 0700, 0));
}

TEST_F(DirMake, NotContentIndexedUnlessKept)
{
    // Without this skip the two rows expecting the attribute would fail on such a file system for
    // a reason outside RTDirMake.
    if (!KeepsNotIndexed())
        GTEST_SKIP() << "the file system does not keep FILE_ATTRIBUTE_NOT_CONTENT_INDEXED";
    // The attribute is set by default, and RTDIRMAKE_INDEX_OPTIONAL does not change that. Only
    // RTDIRMAKE_KEEP_INDEXED leaves the directory without it.
    struct { uint32_t fCreate; bool fNotIndexed; } const aCases[] =
    {
        { 0, true }, { RTDIRMAKE_INDEX_OPTIONAL, true }, { RTDIRMAKE_KEEP_INDEXED, false },
    };
    int i = 0;
    for (const auto &c : aCases)
    {
        std::string strPath = Path("idx" + std::to_string(i++));
        ASSERT_EQ(RTINF_SUCCESS, RTDirMake(strPath.c_str(), 0700, c.fCreate));
        EXPECT_EQ(c.fNotIndexed, (fstest::PeerAttributes(strPath) & FILE_ATTRIBUTE_NOT_CONTENT_INDEXED) != 0) << c.fCreate;
    }
}

class DirDelete : public FsTest {};

TEST_F(DirDelete, OnlyEmptyDirectories)
{
    std::string strEmpty = Path("empty");
    ASSERT_EQ(RTINF_SUCCESS, RTDirMake(strEmpty.c_str(), 0700, 0));
    EXPECT_EQ(RTINF_SUCCESS, RTDirDelete(strEmpty.c_str()));
    EXPECT_FALSE(fstest::PeerExists(strEmpty));

    /* Not empty: never removed, contents untouched. */
    std::string strFull = Path("full");
    ASSERT_EQ(RTINF_SUCCESS, RTDirMake(strFull.c_str(), 0700, 0));
    ASSERT_TRUE(fstest::PeerWriteFile(strFull + "\\inside", "kept"));
    EXPECT_EQ(RTERR_DIR_NOT_EMPTY, RTDirDelete(strFull.c_str()));
    EXPECT_EQ("kept", fstest::PeerReadFile(strFull + "\\inside"));
    // An empty subdirectory counts as content too, so the delete must not recurse into it.
    std::string strNested = Path("nested");
    ASSERT_EQ(RTINF_SUCCESS, RTDirMake(strNested.c_str(), 0700, 0));
    ASSERT_EQ(RTINF_SUCCESS, RTDirMake((strNested + "\\sub").c_str(), 0700, 0));
    EXPECT_EQ(RTERR_DIR_NOT_EMPTY, RTDirDelete(strNested.c_str()));
    EXPECT_TRUE(fstest::PeerIsDirectory(strNested + "\\sub"));

    // The two codes tell a missing last component from a missing parent, and the next check has
    // the missing parent.
    EXPECT_EQ(RTERR_FILE_NOT_FOUND, RTDirDelete(Path("missing").c_str()));
    EXPECT_EQ(RTERR_PATH_NOT_FOUND, RTDirDelete(Path("missing\\deeper").c_str()));

    /* A file is not a directory and stays. */
    std::string strFile = Path("file");
    ASSERT_TRUE(fstest::PeerWriteFile(strFile, "f"));
    // Only failure is required here, not a particular code.
    EXPECT_TRUE(RT_FAILURE(RTDirDelete(strFile.c_str())));
    EXPECT_EQ("f", fstest::PeerReadFile(strFile));
}

TEST_F(DirDelete, HeldOpenDirectoryIsKept)
{
    std::string strPath = Path("held");
    ASSERT_EQ(RTINF_SUCCESS, RTDirMake(strPath.c_str(), 0700, 0));
    RTDIR hDir;
    ASSERT_EQ(RTINF_SUCCESS, RTDirOpenPath(&hDir, strPath.c_str()));
    /* The handle shares read and write but not delete. */
    EXPECT_TRUE(RT_FAILURE(RTDirDelete(strPath.c_str())));
    EXPECT_TRUE(fstest::PeerIsDirectory(strPath));
    EXPECT_EQ(RTINF_SUCCESS, RTDirClose(hDir));
    // The same call now succeeds, which shows that the open handle alone caused the earlier
    // failure.
    EXPECT_EQ(RTINF_SUCCESS, RTDirDelete(strPath.c_str()));
}

class DirExists : public FsTest {};

TEST_F(DirExists, Table)
{
    std::string strFile = Path("file");
    ASSERT_TRUE(fstest::PeerWriteFile(strFile, "f"));
    // Either trailing separator is accepted on a directory. The last row holds C0 80, an overlong
    // form that is not valid UTF-8.
    struct { std::string strPath; bool fExists; } const aCases[] =
    {
        { Dir(),                    true },
        { Dir() + "\\",             true },
        { Dir() + "/",              true },
        { strFile,                  false },
        { Path("missing"),          false },
        { Path("missing\\deeper"),  false },
        { "",                       false },
        { Path("bad\xC0\x80"),      false },
    };
    // RTDirExists has no error code to return, so a bad encoding, an empty path and a missing
    // parent all come out as false.
    for (const auto &c : aCases)
        EXPECT_EQ(c.fExists, RTDirExists(c.strPath.c_str())) << c.strPath;
}

TEST_F(DirExists, LinksAreFollowed)
{
    std::string strTarget = Path("target");
    ASSERT_EQ(RTINF_SUCCESS, RTDirMake(strTarget.c_str(), 0700, 0));
    std::string strLink = Path("link");
    // Creating symbolic links can need a privilege the test account lacks. The last argument is
    // true for a link to a directory and false for one to a file.
    if (!fstest::PeerMakeSymlink(strLink, strTarget, true))
        GTEST_SKIP() << "no symbolic links here";
    EXPECT_TRUE(RTDirExists(strLink.c_str()));
    std::string strFileTarget = Path("filetarget");
    ASSERT_TRUE(fstest::PeerWriteFile(strFileTarget, "f"));
    std::string strFileLink = Path("filelink");
    // Link creation has already worked once in this test, so a failure here is an error and not a
    // reason to skip.
    ASSERT_TRUE(fstest::PeerMakeSymlink(strFileLink, strFileTarget, false));
    EXPECT_FALSE(RTDirExists(strFileLink.c_str()));
}

} // namespace
