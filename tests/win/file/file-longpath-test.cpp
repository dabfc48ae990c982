/* Paths beyond the platform's 260-character limit: directories and files are created,
   opened, described and deleted; names beyond the NT limit are refused whole. */
#include "win/file/fs-test-util.h"

#include <rt/dir.h>
#include <rt/err.h>
#include <rt/file.h>
#include <rt/initterm.h>

using fstest::FsTest;

namespace {

class FileLongPath : public FsTest
{
protected:
    /* Template names need the random source, a system library bound as the product binds it. */
    static void SetUpTestSuite() { ASSERT_EQ(0, RTR3Init(0, nullptr, RTR3INIT_FLAG_DLL_SYSTEM32_ONLY)); }
};

// Directories are made from the outside in and deleted from the inside out, since a directory can
// be deleted only when it is empty.
TEST_F(FileLongPath, CreateOpenQueryDelete)
{
    // Each name stays well below the usual 255 characters for a single component; only the sum is
    // long: 101 + 1 + 101 + 1 + 94 = 298 characters, to which Path adds what stands in front.
    const std::string strPart(100, 'd');
    std::string strDir1 = Path(strPart + "1");
    std::string strDir2 = strDir1 + "\\" + strPart + "2";
    std::string strFile = strDir2 + "\\" + std::string(90, 'f') + ".bin";
    ASSERT_GT(strFile.size(), 300U);

    ASSERT_EQ(RTINF_SUCCESS, RTDirMake(strDir1.c_str(), 0700, 0));
    ASSERT_EQ(RTINF_SUCCESS, RTDirMake(strDir2.c_str(), 0700, 0));
    EXPECT_TRUE(fstest::PeerIsDirectory(strDir2));
    EXPECT_TRUE(RTDirExists(strDir2.c_str()));

    RTFILE hFile;
    RTFACTION enmAction;
    ASSERT_EQ(RTINF_SUCCESS, RTFileOpenPathEx(strFile.c_str(), 0x1C000322, &hFile, &enmAction));
    EXPECT_EQ(RTFACTION_CREATED, enmAction);
    ASSERT_EQ(RTINF_SUCCESS, RTFileWrite(hFile, "long", 4, nullptr));
    RTFSOBJDESC InfoByHandle;
    // Described through the handle first, so that the later query by path can be checked against
    // the same file's identity.
    ASSERT_EQ(RTINF_SUCCESS, RTFileQueryInfo(hFile, &InfoByHandle, RTFSOBJEXTRA_UNIX));
    EXPECT_EQ(RTINF_SUCCESS, RTFileClose(hFile));
    EXPECT_EQ("long", fstest::PeerReadFile(strFile));

    ASSERT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hFile, strFile.c_str(), 0x721));
    char ab[4];
    EXPECT_EQ(RTINF_SUCCESS, RTFileRead(hFile, ab, 4, nullptr));
    EXPECT_EQ(RTINF_SUCCESS, RTFileClose(hFile));

    for (RTFSOBJEXTRA enmExtra : { RTFSOBJEXTRA_NONE, RTFSOBJEXTRA_UNIX })
    {
        RTFSOBJDESC Info;
        ASSERT_EQ(RTINF_SUCCESS, RTPathQueryObjInfo(strFile.c_str(), &Info, enmExtra, RTPATHQUERY_ON_LINK));
        EXPECT_EQ(4, Info.cbObject);
        EXPECT_EQ(RTFS_TYPE_FILE, Info.fMode & RTFS_TYPE_MASK);
        // The file index is compared only here, because only this query asks for the Unix part.
        if (enmExtra == RTFSOBJEXTRA_UNIX)
            EXPECT_EQ(InfoByHandle.u.Unix.INodeId, Info.u.Unix.INodeId);
    }

    RTDIR hDir;
    ASSERT_EQ(RTINF_SUCCESS, RTDirOpenPath(&hDir, strDir2.c_str()));
    EXPECT_EQ(RTINF_SUCCESS, RTDirClose(hDir));

    // Refused while the file is still inside; the same call succeeds once the file has been
    // deleted.
    EXPECT_EQ(RTERR_DIR_NOT_EMPTY, RTDirDelete(strDir2.c_str()));
    EXPECT_EQ(RTINF_SUCCESS, RTFileRemove(strFile.c_str()));
    EXPECT_FALSE(fstest::PeerExists(strFile));
    EXPECT_EQ(RTINF_SUCCESS, RTDirDelete(strDir2.c_str()));
    EXPECT_EQ(RTINF_SUCCESS, RTDirDelete(strDir1.c_str()));
    EXPECT_FALSE(fstest::PeerExists(strDir1));
}

TEST_F(FileLongPath, TemplateInALongDirectory)
{
    std::string strDir = Path(std::string(200, 't'));
    ASSERT_EQ(RTINF_SUCCESS, RTDirMake(strDir.c_str(), 0700, 0));
    std::string strTemplate = strDir + "\\" + std::string(24, 'X') + ".msi";
    char szName[RTPATH_MAX];
    // The call replaces the X characters in this buffer, so it needs a writable copy, terminator
    // included; the string's own c_str() would not do.
    memcpy(szName, strTemplate.c_str(), strTemplate.size() + 1);
    RTFILE hFile;
    ASSERT_EQ(RTINF_SUCCESS, RTFileCreateFromTemplate(&hFile, szName, 0x1C000222));
    EXPECT_EQ(strTemplate.size(), strlen(szName));
    EXPECT_TRUE(fstest::PeerExists(szName));
    RTFileClose(hFile);
    EXPECT_EQ(RTINF_SUCCESS, RTFileRemove(szName));
}

// An NT name counts its bytes in 16 bits. Cut to that, 40000 characters, or 80000 bytes, would
// become 14464 bytes or 7232 characters, a different name; hence the error and, at the end, the
// search for a leftover.
TEST_F(FileLongPath, BeyondTheNtLimitIsRefusedWhole)
{
    /* 40000 characters: more than an NT name can carry. */
    std::string strPath = Path(std::string(40000, 'n'));
    // A recognisable value, to show that the failing open itself stores NIL_RTFILE.
    RTFILE hFile = (RTFILE)(uintptr_t)0x1234;
    int rc = RTFileOpenPath(&hFile, strPath.c_str(), 0x1C000322);
    EXPECT_EQ(RTERR_FILENAME_TOO_LONG, rc);
    EXPECT_EQ(NIL_RTFILE, hFile);
    EXPECT_EQ(RTERR_FILENAME_TOO_LONG, RTDirMake(strPath.c_str(), 0700, 0));
    EXPECT_EQ(RTERR_FILENAME_TOO_LONG, RTFileRemove(strPath.c_str()));
    RTFSOBJDESC Info;
    EXPECT_EQ(RTERR_FILENAME_TOO_LONG, RTPathQueryObjInfo(strPath.c_str(), &Info, RTFSOBJEXTRA_NONE, RTPATHQUERY_FOLLOW_LINK));
    EXPECT_FALSE(RTDirExists(strPath.c_str()));

    /* Nothing got created under a shortened name. */
    WIN32_FIND_DATAW Data;
    // Even an empty directory lists . and .., so the search handle is valid when nothing was
    // created.
    HANDLE hFind = FindFirstFileW((m_wstrDir + L"\\*").c_str(), &Data);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFind);
    // An entry adds 1 when it is neither of the two dot names, else 0.
    int cEntries = 0;
    do
        cEntries += wcscmp(Data.cFileName, L".") && wcscmp(Data.cFileName, L"..");
    while (FindNextFileW(hFind, &Data));
    FindClose(hFind);
    EXPECT_EQ(0, cEntries);
}

} // namespace
