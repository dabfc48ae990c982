/* Deleting files: only files, never directories or links, and nothing half done. */
#include "win/file/fs-test-util.h"

#include <rt/err.h>
#include <rt/file.h>

using fstest::FsTest;

namespace {

class FileRemove : public FsTest {};

TEST_F(FileRemove, RemovesAFile)
{
    std::string strPath = Path("victim");
    ASSERT_TRUE(fstest::PeerWriteFile(strPath, "data"));
    EXPECT_EQ(RTINF_SUCCESS, RTFileRemove(strPath.c_str()));
    EXPECT_FALSE(fstest::PeerExists(strPath));
}

TEST_F(FileRemove, MissingObjects)
{
    // The two codes tell a missing file in an existing directory from a missing directory on the
    // way to it.
    EXPECT_EQ(RTERR_FILE_NOT_FOUND, RTFileRemove(Path("missing").c_str()));
    EXPECT_EQ(RTERR_PATH_NOT_FOUND, RTFileRemove(Path("nodir\\missing").c_str()));
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTFileRemove(nullptr));
}

TEST_F(FileRemove, DirectoryIsRefusedAndKept)
{
    std::string strPath = Path("sub");
    // The directory is empty, so the refusal comes from its type and not from its contents.
    ASSERT_TRUE(CreateDirectoryW(fstest::LongForm(strPath).c_str(), NULL));
    EXPECT_EQ(RTERR_IS_A_DIRECTORY, RTFileRemove(strPath.c_str()));
    EXPECT_TRUE(fstest::PeerIsDirectory(strPath));
}

TEST_F(FileRemove, SymbolicLinkIsRefusedAndKept)
{
    std::string strTarget = Path("target");
    std::string strLink = Path("link");
    ASSERT_TRUE(fstest::PeerWriteFile(strTarget, "target"));
    // Creating a symbolic link can need a privilege or developer mode, so a failure here skips the
    // test and does not count as an error.
    if (!fstest::PeerMakeSymlink(strLink, strTarget, false))
        GTEST_SKIP() << "no symbolic links here (error " << GetLastError() << ")";
    // The link is neither followed nor deleted: both it and the file it points to must still be
    // there.
    EXPECT_EQ(RTERR_IS_A_SYMLINK, RTFileRemove(strLink.c_str()));
    EXPECT_TRUE(fstest::PeerAttributes(strLink) & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ("target", fstest::PeerReadFile(strTarget));
}

TEST_F(FileRemove, ReadOnlyFileIsKept)
{
    std::string strPath = Path("ro");
    ASSERT_TRUE(fstest::PeerWriteFile(strPath, "keep"));
    ASSERT_TRUE(SetFileAttributesW(fstest::LongForm(strPath).c_str(), FILE_ATTRIBUTE_READONLY));
    // Any failure code will do; what matters is that the content survives.
    EXPECT_TRUE(RT_FAILURE(RTFileRemove(strPath.c_str())));
    EXPECT_EQ("keep", fstest::PeerReadFile(strPath));
}

TEST_F(FileRemove, OpenWithoutDeleteSharingIsKept)
{
    std::string strPath = Path("held");
    ASSERT_TRUE(fstest::PeerWriteFile(strPath, "keep"));
    RTFILE hFile;
    ASSERT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hFile, strPath.c_str(), 0x721 /* read, deny write, open existing */));
    // Deleting needs delete access, which the handle opened with 0x721 does not share, so the
    // platform refuses until that handle is closed.
    EXPECT_EQ(RTERR_SHARING_VIOLATION, RTFileRemove(strPath.c_str()));
    EXPECT_EQ(RTINF_SUCCESS, RTFileClose(hFile));
    EXPECT_EQ("keep", fstest::PeerReadFile(strPath));

    /* Shared for deletion: marked now, gone when the last handle closes. */
    ASSERT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hFile, strPath.c_str(), RTFOPEN_READ | RTFOPEN_ALLOW_DELETE | RTFOPEN_OPEN_EXISTING));
    // Success means the deletion was accepted; the name may last until the close, so its absence
    // is checked only afterwards.
    EXPECT_EQ(RTINF_SUCCESS, RTFileRemove(strPath.c_str()));
    EXPECT_EQ(RTINF_SUCCESS, RTFileClose(hFile));
    EXPECT_FALSE(fstest::PeerExists(strPath));
}

} // namespace
