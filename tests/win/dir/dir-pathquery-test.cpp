/* Describing the object at a path, against the platform's view and RTFileQueryInfo. */
#include "win/file/fs-test-util.h"

#include <rt/dir.h>
#include <rt/err.h>
#include <rt/file.h>
#include <rt/initterm.h>

#include "../../../Runtime/r3/win/fs-win.h"

using fstest::FsTest;

namespace {

// Converts a FILETIME, counted in 100 ns steps from 1601, to nanoseconds from 1970. The value
// 116444736000000000 is the start of 1970: times 100 it equals the constant, so the result is 0.
int64_t PeerTime(const FILETIME &ft)
{
    // The arithmetic stays unsigned because the constant is larger than an int64_t can hold. Only
    // the difference is cast, and a time before 1970 becomes negative.
    uint64_t u = ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    return (int64_t)(u * 100 - UINT64_C(11644473600000000000));
}

// Fixture for the path queries. RTPathQueryObjInfo has several ways to an answer, so many tests
// loop over the plain and the Unix kind to cover both the single call and the handle.
class PathQuery : public FsTest
{
protected:
    /* Initialisation resolves NtQueryFullAttributesFile, which enables the single-call step. */
    static void SetUpTestSuite() { ASSERT_EQ(RTINF_SUCCESS, RTR3Init(0, nullptr, RTR3INIT_FLAG_NO_PROCESS_CHANGES)); }
};

TEST_F(PathQuery, ArgumentChecks)
{
    RTFSOBJDESC Info;
    EXPECT_EQ(RTERR_INVALID_POINTER, RTPathQueryObjInfo(nullptr, &Info, RTFSOBJEXTRA_NONE, RTPATHQUERY_ON_LINK));
    EXPECT_EQ(RTERR_INVALID_POINTER, RTPathQueryObjInfo(Dir().c_str(), nullptr, RTFSOBJEXTRA_NONE, RTPATHQUERY_ON_LINK));
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTPathQueryObjInfo("", &Info, RTFSOBJEXTRA_NONE, RTPATHQUERY_ON_LINK));
    // Kinds 1 and 5 pass while 0 and 6 are just out of range. For the flags, 5 and 6 pass but 0, 3
    // and 4 do not: exactly one of the two lowest bits must be set, and 4 may only be added to it.
    // 0x11 fails because of its unknown high bit.
    struct { uint32_t enmExtra; uint32_t fFlags; int rc; } const aCases[] =
    {
        { 0, RTPATHQUERY_ON_LINK,     RTERR_INVALID_PARAMETER },
        { 6, RTPATHQUERY_ON_LINK,     RTERR_INVALID_PARAMETER },
        { 1, 0,                       RTERR_INVALID_PARAMETER },
        { 1, 3,                       RTERR_INVALID_PARAMETER },
        { 1, 4,                       RTERR_INVALID_PARAMETER },
        { 1, 8,                       RTERR_INVALID_PARAMETER },
        { 1, 0x11,                    RTERR_INVALID_PARAMETER },
        { 1, 5,                       RTINF_SUCCESS },
        { 1, 6,                       RTINF_SUCCESS },
        { 5, RTPATHQUERY_FOLLOW_LINK, RTINF_SUCCESS },
    };
    // The kind is kept as a plain integer in the table and cast here, which lets the out-of-range
    // values reach the check.
    for (const auto &c : aCases)
        EXPECT_EQ(c.rc, RTPathQueryObjInfo(Dir().c_str(), &Info, (RTFSOBJEXTRA)c.enmExtra, c.fFlags))
            << c.enmExtra << "/" << c.fFlags;
    // No UTF-8 sequence can start with the byte 0xF8.
    EXPECT_EQ(RTERR_INVALID_UTF8_ENCODING, RTPathQueryObjInfo(Path("x\xF8").c_str(), &Info, RTFSOBJEXTRA_NONE, RTPATHQUERY_ON_LINK));
}

TEST_F(PathQuery, FileMatchesThePlatformAndTheHandleQuery)
{
    std::string strPath = Path("data.bin");
    // 5000 bytes do not fill whole clusters, so on a file system that allocates in clusters a
    // mix-up of cbObject and cbAllocated shows.
    ASSERT_TRUE(fstest::PeerWriteFile(strPath, std::string(5000, 'd')));
    WIN32_FILE_ATTRIBUTE_DATA Peer;
    // The platform's answer covers the creation and write times. It has no change time or
    // allocated size, so those are compared with the handle query below.
    ASSERT_TRUE(GetFileAttributesExW(fstest::LongForm(strPath).c_str(), GetFileExInfoStandard, &Peer));

    RTFILE hFile;
    ASSERT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hFile, strPath.c_str(), 0x781));
    RTFSOBJDESC ByHandle;
    ASSERT_EQ(RTINF_SUCCESS, RTFileQueryInfo(hFile, &ByHandle, RTFSOBJEXTRA_UNIX));
    // Closed before the path queries, so they run on a file this test no longer holds open.
    RTFileClose(hFile);

    /* Kind 1 takes the single-call query, kind 2 the handle; both must agree. */
    ASSERT_NE(nullptr, rtFsGetNtQueryFullAttributesFile());
    // Three kinds times two link flags give six queries. The file is not a link, so both flags
    // must give the same description.
    for (RTFSOBJEXTRA enmExtra : { RTFSOBJEXTRA_NONE, RTFSOBJEXTRA_UNIX, RTFSOBJEXTRA_EASIZE })
        for (uint32_t fFlags : { RTPATHQUERY_ON_LINK, RTPATHQUERY_FOLLOW_LINK })
        {
            RTFSOBJDESC Info;
            // The fill pattern makes a field the query forgets to write stand out, where zeroed
            // memory could pass by luck.
            memset(&Info, 0x55, sizeof(Info));
            ASSERT_EQ(RTINF_SUCCESS, RTPathQueryObjInfo(strPath.c_str(), &Info, enmExtra, fFlags)) << enmExtra;
            EXPECT_EQ(5000, Info.cbObject);
            EXPECT_EQ(ByHandle.cbAllocated, Info.cbAllocated);
            EXPECT_EQ(PeerTime(Peer.ftLastWriteTime), Info.ModificationTime);
            EXPECT_EQ(PeerTime(Peer.ftCreationTime), Info.BirthTime);
            EXPECT_EQ(ByHandle.ChangeTime, Info.ChangeTime);
            EXPECT_EQ(ByHandle.fMode, Info.fMode);
            EXPECT_EQ(enmExtra, Info.enmExtra);
            if (enmExtra == RTFSOBJEXTRA_UNIX)
            {
                EXPECT_EQ(ByHandle.u.Unix.INodeId, Info.u.Unix.INodeId);
                EXPECT_EQ(ByHandle.u.Unix.INodeIdDevice, Info.u.Unix.INodeIdDevice);
                EXPECT_EQ(ByHandle.u.Unix.cHardlinks, Info.u.Unix.cHardlinks);
                // Windows has no numeric Unix owner, so the record says there is none.
                EXPECT_EQ(NIL_RTUID, Info.u.Unix.uid);
            }
            // The file was written without extended attributes, so their size is zero.
            if (enmExtra == RTFSOBJEXTRA_EASIZE)
                EXPECT_EQ(0U, Info.u.EASize.cb);
        }
}

TEST_F(PathQuery, ModeFromNameAndAttributes)
{
    // Permissions start at 0666. An executable extension adds 0111 in upper or lower case, so
    // "tool.EXE" gets 0777, and the read-only attribute removes 0222, which leaves 0555 for
    // "run.cmd" and 0444 for "ro.txt".
    struct Case { const char *pszName; DWORD fAttr; uint32_t fPerms; } const aCases[] =
    {
        { "plain.txt", FILE_ATTRIBUTE_NORMAL,   0666 },
        { "tool.EXE",  FILE_ATTRIBUTE_NORMAL,   0777 },
        { "run.cmd",   FILE_ATTRIBUTE_READONLY, 0555 },
        { "ro.txt",    FILE_ATTRIBUTE_READONLY, 0444 },
        { "x.btm",     FILE_ATTRIBUTE_NORMAL,   0777 },
    };
    for (const Case &c : aCases)
    {
        std::string strPath = Path(c.pszName);
        ASSERT_TRUE(fstest::PeerWriteFile(strPath, "x"));
        // Set after the content is written, since a read-only file cannot be opened for writing.
        ASSERT_TRUE(SetFileAttributesW(fstest::LongForm(strPath).c_str(), c.fAttr));
        // Both ways of querying must derive the same mode from the name and the attributes.
        for (RTFSOBJEXTRA enmExtra : { RTFSOBJEXTRA_NONE, RTFSOBJEXTRA_UNIX })
        {
            RTFSOBJDESC Info;
            ASSERT_EQ(RTINF_SUCCESS, RTPathQueryObjInfo(strPath.c_str(), &Info, enmExtra, RTPATHQUERY_FOLLOW_LINK));
            EXPECT_EQ(c.fPerms, Info.fMode & RTFS_UNIX_MASK) << c.pszName << " kind " << enmExtra;
            EXPECT_EQ(RTFS_TYPE_FILE, Info.fMode & RTFS_TYPE_MASK) << c.pszName;
        }
    }
}

TEST_F(PathQuery, DirectoriesAndRoots)
{
    // A drive root has no name of its own and no parent entry, so it is checked beside an ordinary
    // directory, with either separator.
    for (const std::string &strPath : { Dir(), Dir() + "\\", std::string("C:\\"), std::string("C:/") })
        for (RTFSOBJEXTRA enmExtra : { RTFSOBJEXTRA_NONE, RTFSOBJEXTRA_UNIX })
        {
            RTFSOBJDESC Info;
            ASSERT_EQ(RTINF_SUCCESS, RTPathQueryObjInfo(strPath.c_str(), &Info, enmExtra, RTPATHQUERY_ON_LINK)) << strPath;
            EXPECT_EQ(RTFS_TYPE_DIRECTORY, Info.fMode & RTFS_TYPE_MASK) << strPath;
            EXPECT_TRUE(Info.fMode & RTFS_DOS_DIRECTORY) << strPath;
            // Directories get full permissions without needing an executable extension.
            EXPECT_EQ(0777U, Info.fMode & RTFS_UNIX_MASK) << strPath;
        }
}

TEST_F(PathQuery, MissingObjects)
{
    RTFSOBJDESC Info;
    // Both ways must keep a missing last component apart from a missing parent, though they fail
    // in different system calls.
    for (RTFSOBJEXTRA enmExtra : { RTFSOBJEXTRA_NONE, RTFSOBJEXTRA_UNIX })
    {
        EXPECT_EQ(RTERR_FILE_NOT_FOUND, RTPathQueryObjInfo(Path("missing").c_str(), &Info, enmExtra, RTPATHQUERY_ON_LINK));
        EXPECT_EQ(RTERR_PATH_NOT_FOUND, RTPathQueryObjInfo(Path("missing\\x").c_str(), &Info, enmExtra, RTPATHQUERY_ON_LINK));
    }
}

TEST_F(PathQuery, FileHeldWithoutSharing)
{
    /* Opened by someone who shares nothing: the description still comes (single call, or the parent's entry). */
    std::string strPath = Path("locked.bin");
    ASSERT_TRUE(fstest::PeerWriteFile(strPath, "locked"));
    // With share mode 0, any other open that asks to read, write or delete fails with a sharing
    // violation until this handle is closed.
    HANDLE h = CreateFileW(fstest::LongForm(strPath).c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    for (RTFSOBJEXTRA enmExtra : { RTFSOBJEXTRA_NONE, RTFSOBJEXTRA_UNIX })
    {
        RTFSOBJDESC Info;
        ASSERT_EQ(RTINF_SUCCESS, RTPathQueryObjInfo(strPath.c_str(), &Info, enmExtra, RTPATHQUERY_FOLLOW_LINK)) << enmExtra;
        // The length of "locked": the size must be right and not merely present while the file is
        // held.
        EXPECT_EQ(6, Info.cbObject);
        EXPECT_EQ(RTFS_TYPE_FILE, Info.fMode & RTFS_TYPE_MASK);
    }
    CloseHandle(h);
}

TEST_F(PathQuery, SymbolicLinks)
{
    std::string strTarget = Path("target.txt");
    ASSERT_TRUE(fstest::PeerWriteFile(strTarget, "target"));
    std::string strLink = Path("link.txt");
    if (!fstest::PeerMakeSymlink(strLink, strTarget, false))
        GTEST_SKIP() << "no symbolic links here";
    for (RTFSOBJEXTRA enmExtra : { RTFSOBJEXTRA_NONE, RTFSOBJEXTRA_UNIX })
    {
        RTFSOBJDESC Info;
        // RTPATHQUERY_ON_LINK describes the link itself, and RTPATHQUERY_FOLLOW_LINK below
        // describes the file it leads to.
        ASSERT_EQ(RTINF_SUCCESS, RTPathQueryObjInfo(strLink.c_str(), &Info, enmExtra, RTPATHQUERY_ON_LINK));
        EXPECT_EQ(RTFS_TYPE_SYMLINK, Info.fMode & RTFS_TYPE_MASK);
        ASSERT_EQ(RTINF_SUCCESS, RTPathQueryObjInfo(strLink.c_str(), &Info, enmExtra, RTPATHQUERY_FOLLOW_LINK));
        EXPECT_EQ(RTFS_TYPE_FILE, Info.fMode & RTFS_TYPE_MASK);
        // Six is the length of "target", so the size comes from the file and not from the link.
        EXPECT_EQ(6, Info.cbObject);
    }
}

TEST_F(PathQuery, ParentEntryDescribesLikeTheHandle)
{
    /* The step used when the object cannot be opened (access denied, sharing violation). */
    std::string strFile = Path("entry.exe");
    // The .exe name matters: the mode built from the parent's entry must include the execute bits
    // too.
    ASSERT_TRUE(fstest::PeerWriteFile(strFile, std::string(777, 'e')));
    std::string strDir = Path("subdir");
    ASSERT_EQ(RTINF_SUCCESS, RTDirMake(strDir.c_str(), 0700, 0));
    // The last path ends in a separator, which has to be taken off before the name can be looked
    // up in the parent.
    for (const std::string &strPath : { strFile, strDir, strDir + "\\" })
        for (RTFSOBJEXTRA enmExtra : { RTFSOBJEXTRA_NONE, RTFSOBJEXTRA_UNIX })
        {
            RTFSOBJDESC Expected, Info;
            // The reference always uses the Unix kind, because only that fills in the node and
            // device numbers compared further down.
            ASSERT_EQ(RTINF_SUCCESS, RTPathQueryObjInfo(strPath.c_str(), &Expected, RTFSOBJEXTRA_UNIX, RTPATHQUERY_FOLLOW_LINK));
            memset(&Info, 0x55, sizeof(Info));
            ASSERT_EQ(RTINF_SUCCESS, rtPathQueryObjInfoByParent(strPath.c_str(), &Info, enmExtra)) << strPath;
            EXPECT_EQ(Expected.cbObject, Info.cbObject) << strPath;
            EXPECT_EQ(Expected.cbAllocated, Info.cbAllocated) << strPath;
            EXPECT_EQ(Expected.ModificationTime, Info.ModificationTime) << strPath;
            EXPECT_EQ(Expected.BirthTime, Info.BirthTime) << strPath;
            EXPECT_EQ(Expected.fMode, Info.fMode) << strPath << std::hex << " " << Expected.fMode << " " << Info.fMode;
            EXPECT_EQ(enmExtra, Info.enmExtra);
            if (enmExtra == RTFSOBJEXTRA_UNIX)
            {
                EXPECT_EQ(Expected.u.Unix.INodeId, Info.u.Unix.INodeId) << strPath;
                // A directory entry does not name its volume, so the device number has to be found
                // another way and still match.
                EXPECT_EQ(Expected.u.Unix.INodeIdDevice, Info.u.Unix.INodeIdDevice) << strPath;
                // A directory entry holds no link count either; 1 is expected for the file and the
                // directory alike.
                EXPECT_EQ(1U, Info.u.Unix.cHardlinks);
                EXPECT_EQ(NIL_RTUID, Info.u.Unix.uid);
            }
        }
    RTFSOBJDESC Info;
    // This step answers RTERR_FILE_NOT_FOUND for a missing entry and, below, for a missing parent
    // too. RTPathQueryObjInfo reports the second as RTERR_PATH_NOT_FOUND, as MissingObjects shows.
    EXPECT_EQ(RTERR_FILE_NOT_FOUND, rtPathQueryObjInfoByParent(Path("missing").c_str(), &Info, RTFSOBJEXTRA_NONE));
    /* Here the parent is what is missing. */
    EXPECT_EQ(RTERR_FILE_NOT_FOUND, rtPathQueryObjInfoByParent(Path("missing\\x").c_str(), &Info, RTFSOBJEXTRA_NONE));
}

TEST_F(PathQuery, NtObjectNamespace)
{
    /* With the Unix kind the single-call query is skipped (it has no file index), so these
       go through the handle and the object-directory lookup on every platform. */
    struct Case { const char *pszPath; uint32_t fMode; } const aCases[] =
    {
        { "\\\\:zeplnt:\\",          0x1041FF },   /* the root object directory */
        { "\\\\:zeplnt:\\Device",    0x1041FF },
        { "\\\\:zeplnt:\\Device\\",  0x1041FF },
    };
    // The low nine bits of the expected mode, 0x1FF, are octal 0777, the permissions
    // DirectoriesAndRoots expects of ordinary directories. A trailing separator on \Device must
    // not change the result.
    for (const Case &c : aCases)
    {
        RTFSOBJDESC Info;
        ASSERT_EQ(RTINF_SUCCESS, RTPathQueryObjInfo(c.pszPath, &Info, RTFSOBJEXTRA_UNIX, RTPATHQUERY_ON_LINK)) << c.pszPath;
        EXPECT_EQ(c.fMode, Info.fMode) << c.pszPath << std::hex << " got " << Info.fMode;
        // An object directory has no file data, owner or extra links, so these fields must hold
        // fixed values and not leftovers.
        EXPECT_EQ(0, Info.cbObject);
        EXPECT_EQ(RTFSOBJEXTRA_UNIX, Info.enmExtra);
        EXPECT_EQ(NIL_RTUID, Info.u.Unix.uid);
        EXPECT_EQ(1U, Info.u.Unix.cHardlinks);
    }
    // An unknown name in the object namespace must give the same code as a missing file, even
    // after the object-directory lookup has been tried.
    RTFSOBJDESC Info;
    EXPECT_EQ(RTERR_FILE_NOT_FOUND,
              RTPathQueryObjInfo("\\\\:zeplnt:\\NoSuchObjectQarn", &Info, RTFSOBJEXTRA_UNIX, RTPATHQUERY_ON_LINK));
}

} // namespace
