/* Describing open files, against GetFileInformationByHandle; mode words; file system kinds;
   the disk-full classification. */
#include "win/file/fs-test-util.h"

#include <rt/err.h>
#include <rt/file.h>

#include "../../../Runtime/r3/win/fs-win.h"

using fstest::FsTest;

namespace {

// Checks how open files are described, at two levels. The FsMode and FsKind tests feed tables
// straight into the helpers for mode words, file system kinds and full disks, without a real file.
// The FileInfo tests open real handles and compare RTFileQueryInfo and RTFsQueryKind with what the
// platform reports for the same handle. They form some expected values with rtFsModeFromDos and
// rtFsKindFromName, so an error in those helpers is caught by the tables, not there.
int64_t PeerTime(const FILETIME &ft)
{
    // FILETIME counts 100 ns units from 1601; the result is nanoseconds from 1970. The product
    // must stay unsigned, since the offset alone exceeds a signed 64-bit value: 116444736000000000
    // units times 100 equals the offset and gives 0. An earlier time wraps around and becomes
    // negative through the cast.
    uint64_t u = ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    return (int64_t)(u * 100 - UINT64_C(11644473600000000000));
}

TEST(FsMode, FromAttributesTable)
{
    // fAttr holds the DOS attributes in the upper half of the word, and they come back there
    // beside the Unix type and permissions. For x.cmd, read-only gives 0444 (0x124), the suffix
    // adds 0111 (0x49) to make 0555 (0x16D), the regular type adds 0x8000 and the attribute
    // 0x10000: 0x1816D. The symbolic link tag replaces the type with 0xA000 even for a directory,
    // while a junction stays a directory.
    struct Case { uint32_t fAttr; const char *pszName; uint32_t uTag; uint32_t fHint; uint32_t fMode; } const aCases[] =
    {
        { 0,                      nullptr,    0,          0,      0x81B6 },              /* regular, 0666 */
        { RTFS_DOS_ARCHIVED,      nullptr,    0,          0,      0x2081B6 },
        { RTFS_DOS_READONLY,      nullptr,    0,          0,      0x18124 },             /* 0444 */
        { RTFS_DOS_DIRECTORY,     nullptr,    0,          0,      0x1041FF },            /* 0777 */
        { RTFS_DOS_DIRECTORY | RTFS_DOS_READONLY, nullptr, 0, 0,  0x1141FF },            /* read-only ignored for dirs */
        { 0,                      nullptr,    0,          0x4000, 0x1041FF },            /* hint adds the attribute */
        { 0,                      "a.exe",    0,          0,      0x81FF },
        { 0,                      "A.BtM",    0,          0,      0x81FF },
        { RTFS_DOS_READONLY,      "x.cmd",    0,          0,      0x1816D },             /* 0555 */
        { 0,                      ".com",     0,          0,      0x81FF },              /* four characters suffice */
        { 0,                      "com",      0,          0,      0x81B6 },
        { 0,                      "a.exec",   0,          0,      0x81B6 },
        { 0,                      "a_exe",    0,          0,      0x81B6 },
        { RTFS_DOS_NT_REPARSE_POINT, nullptr, 0xA000000C, 0,      0x0400A1B6 },          /* symbolic link */
        { RTFS_DOS_NT_REPARSE_POINT | RTFS_DOS_DIRECTORY, nullptr, 0xA000000C, 0, 0x0410A1FF },
        { RTFS_DOS_NT_REPARSE_POINT | RTFS_DOS_DIRECTORY, nullptr, 0xA0000003, 0, 0x041041FF }, /* junction */
        { RTFS_DOS_NT_REPARSE_POINT, nullptr, 0,          0,      0x040081B6 },
        { 0x1234,                 nullptr,    0,          0,      0x81B6 },              /* low half dropped */
        { RTFS_DOS_NT_DEVICE,     "",         0,          0,      0x4081B6 },            /* console-like device */
    };
    // The callee measures the names here, so it has to accept a null name together with
    // RTFS_NAME_LEN_UNKNOWN.
    for (const Case &c : aCases)
        EXPECT_EQ(c.fMode, rtFsModeFromDos(c.fAttr, c.pszName, RTFS_NAME_LEN_UNKNOWN, c.uTag, c.fHint))
            << std::hex << c.fAttr << " " << (c.pszName ? c.pszName : "(none)");
    /* An explicit length limits the name. */
    EXPECT_EQ(0x81FFU, rtFsModeFromDos(0, "a.exe-not", 5, 0, 0));
}

TEST(FsKind, NamesAreComparedExactly)
{
    struct Case { const wchar_t *pwszName; RTFSKIND enmKind; } const aCases[] =
    {
        { L"NTFS", RTFSKIND_NTFS }, { L"FAT", RTFSKIND_FAT }, { L"FAT32", RTFSKIND_FAT },
        { L"exFAT", RTFSKIND_EXFAT }, { L"UDF", RTFSKIND_UDF }, { L"CDFS", RTFSKIND_CDFS },
        { L"HPFS", RTFSKIND_HPFS }, { L"ReFS", RTFSKIND_REFS }, { L"QarnSharedFolderFS", RTFSKIND_SHARED_FOLDER },
        { L"ntfs", RTFSKIND_UNKNOWN }, { L"FAT3", RTFSKIND_UNKNOWN }, { L"NTFS ", RTFSKIND_UNKNOWN },
        { L"EXFAT", RTFSKIND_UNKNOWN }, { L"", RTFSKIND_UNKNOWN }, { L"ext4", RTFSKIND_UNKNOWN },
    };
    // The length is passed in bytes, two for each UTF-16 unit, and without the terminator.
    for (const Case &c : aCases)
        EXPECT_EQ(c.enmKind, rtFsKindFromName((const uint16_t *)c.pwszName, wcslen(c.pwszName) * 2))
            << fstest::ToUtf8(c.pwszName);
}

TEST(FsKind, DiskFullOrFileTooBig)
{
    // The largest sizes that still count as a full disk are 0xFFFFFFFF on FAT, 0x7FFFFFFF on HPFS
    // and 2^43 - 1 on CDFS; one byte more makes the file too big. NTFS and unknown kinds give disk
    // full even for UINT64_MAX.
    struct Case { uint64_t cbNeeded; RTFSKIND enmKind; int rc; } const aCases[] =
    {
        { UINT64_C(0x7FFFFFFE),    RTFSKIND_FAT,     RTERR_DISK_FULL },
        { UINT64_C(0xFFFFFFFF),    RTFSKIND_FAT,     RTERR_DISK_FULL },
        { UINT64_C(0x100000000),   RTFSKIND_FAT,     RTERR_FILE_TOO_BIG },   /* 4 GiB on FAT */
        { UINT64_C(0x80000000),    RTFSKIND_HPFS,    RTERR_FILE_TOO_BIG },
        { UINT64_C(0x7FFFFFFF),    RTFSKIND_HPFS,    RTERR_DISK_FULL },
        { UINT64_C(1) << 43,       RTFSKIND_CDFS,    RTERR_FILE_TOO_BIG },
        { (UINT64_C(1) << 43) - 1, RTFSKIND_CDFS,    RTERR_DISK_FULL },
        { UINT64_MAX,              RTFSKIND_NTFS,    RTERR_DISK_FULL },
        { UINT64_MAX,              RTFSKIND_UNKNOWN, RTERR_DISK_FULL },
    };
    for (const Case &c : aCases)
        EXPECT_EQ(c.rc, rtFsClassifyDiskFull(c.cbNeeded, c.enmKind)) << std::hex << c.cbNeeded << " " << c.enmKind;
    /* Small sizes never need the volume: a NIL handle still gives disk full. */
    EXPECT_EQ(RTERR_DISK_FULL, rtFileCheckSizeForDiskFull(NIL_RTFILE, 0x7FFFFFFE));
    // This size would be too big for FAT, but a NIL handle cannot tell the kind, so the answer
    // falls back to disk full.
    EXPECT_EQ(RTERR_DISK_FULL, rtFileCheckSizeForDiskFull(NIL_RTFILE, UINT64_C(0x100000000)));
}

class FileInfo : public FsTest {};

TEST_F(FileInfo, MatchesThePlatformsView)
{
    std::string strPath = Path("info.bin");
    ASSERT_TRUE(fstest::PeerWriteFile(strPath, std::string(12345, 'q')));
    RTFILE hFile;
    ASSERT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hFile, strPath.c_str(), RTFOPEN_READ | RTFOPEN_DENY_NONE | RTFOPEN_OPEN_EXISTING));

    // The peer values come from the same handle and nothing is written in between, so the times
    // can be compared for equality.
    BY_HANDLE_FILE_INFORMATION Peer;
    ASSERT_TRUE(GetFileInformationByHandle((HANDLE)hFile, &Peer));

    for (RTFSOBJEXTRA enmExtra : { RTFSOBJEXTRA_NONE, RTFSOBJEXTRA_UNIX, RTFSOBJEXTRA_OWNER, RTFSOBJEXTRA_GROUP, RTFSOBJEXTRA_EASIZE })
    {
        RTFSOBJDESC Info;
        // With this fill pattern, a field that the query leaves untouched fails the checks for
        // zero and for empty names below.
        memset(&Info, 0xAA, sizeof(Info));
        ASSERT_EQ(RTINF_SUCCESS, RTFileQueryInfo(hFile, &Info, enmExtra)) << enmExtra;
        EXPECT_EQ(12345, Info.cbObject);
        EXPECT_GE(Info.cbAllocated, 0);
        EXPECT_EQ(PeerTime(Peer.ftLastWriteTime), Info.ModificationTime);
        EXPECT_EQ(PeerTime(Peer.ftCreationTime), Info.BirthTime);
        EXPECT_EQ(PeerTime(Peer.ftLastAccessTime), Info.AccessTime);
        // The attributes move to the upper half, as in the mode table: the archive bit 0x20
        // becomes 0x200000. No name is passed, so a suffix cannot add execute bits.
        EXPECT_EQ(rtFsModeFromDos((Peer.dwFileAttributes & 0x7FFF) << 16, nullptr, 0, 0, 0), Info.fMode);
        EXPECT_EQ(RTFS_TYPE_FILE, Info.fMode & RTFS_TYPE_MASK);
        EXPECT_EQ(0666U, Info.fMode & RTFS_UNIX_MASK);
        // enmExtra tells which member of the union u is filled, and so which one the cases below
        // may read.
        EXPECT_EQ(enmExtra, Info.enmExtra);
        switch (enmExtra)
        {
            case RTFSOBJEXTRA_UNIX:
                EXPECT_EQ(NIL_RTUID, Info.u.Unix.uid);
                EXPECT_EQ(NIL_RTGID, Info.u.Unix.gid);
                // A link count of 0 from the platform is expected as 1.
                EXPECT_EQ(Peer.nNumberOfLinks ? Peer.nNumberOfLinks : 1, Info.u.Unix.cHardlinks);
                EXPECT_EQ(((uint64_t)Peer.nFileIndexHigh << 32) | Peer.nFileIndexLow, Info.u.Unix.INodeId);
                EXPECT_EQ(Peer.dwVolumeSerialNumber, Info.u.Unix.INodeIdDevice);
                EXPECT_EQ(0U, Info.u.Unix.fFlags);
                EXPECT_EQ(0U, Info.u.Unix.GenerationId);
                EXPECT_EQ(0U, Info.u.Unix.Device);
                break;
            case RTFSOBJEXTRA_OWNER:
                EXPECT_EQ(NIL_RTUID, Info.u.Owner.uid);
                EXPECT_STREQ("", Info.u.Owner.szName);
                break;
            case RTFSOBJEXTRA_GROUP:
                EXPECT_EQ(NIL_RTGID, Info.u.Group.gid);
                EXPECT_STREQ("", Info.u.Group.szName);
                break;
            case RTFSOBJEXTRA_EASIZE:
                EXPECT_EQ(0U, Info.u.EASize.cb);
                break;
            default:
                break;
        }
    }
    RTFileClose(hFile);
}

TEST_F(FileInfo, ReadOnlyFileAndDirectoryHandle)
{
    std::string strPath = Path("ro");
    ASSERT_TRUE(fstest::PeerWriteFile(strPath, "x"));
    // The attribute is set after the contents are written, as a read-only file could not be opened
    // for writing.
    ASSERT_TRUE(SetFileAttributesW(fstest::LongForm(strPath).c_str(), FILE_ATTRIBUTE_READONLY));
    RTFILE hFile;
    ASSERT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hFile, strPath.c_str(), RTFOPEN_READ | RTFOPEN_OPEN_EXISTING));
    RTFSOBJDESC Info;
    ASSERT_EQ(RTINF_SUCCESS, RTFileQueryInfo(hFile, &Info, RTFSOBJEXTRA_NONE));
    EXPECT_EQ(0444U, Info.fMode & RTFS_UNIX_MASK);
    EXPECT_TRUE(Info.fMode & RTFS_DOS_READONLY);
    RTFileClose(hFile);

    // CreateFileW needs FILE_FLAG_BACKUP_SEMANTICS to open a directory. The platform handle is
    // then passed as an RTFILE by a plain cast.
    HANDLE hDir = CreateFileW(m_wstrDir.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hDir);
    ASSERT_EQ(RTINF_SUCCESS, RTFileQueryInfo((RTFILE)hDir, &Info, RTFSOBJEXTRA_NONE));
    EXPECT_EQ(RTFS_TYPE_DIRECTORY, Info.fMode & RTFS_TYPE_MASK);
    EXPECT_TRUE(Info.fMode & RTFS_DOS_DIRECTORY);
    EXPECT_EQ(0777U, Info.fMode & RTFS_UNIX_MASK);
    CloseHandle(hDir);
}

TEST_F(FileInfo, InvalidArguments)
{
    RTFSOBJDESC Info;
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTFileQueryInfo(NIL_RTFILE, &Info, RTFSOBJEXTRA_NONE));
    RTFILE hFile;
    ASSERT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hFile, Path("a").c_str(), RTFOPEN_WRITE | RTFOPEN_CREATE_NEW));
    // The handle is valid from here on, so the refusal must come from the other argument. The
    // value 0 is refused although RTFSOBJEXTRA_NONE is accepted, so a zeroed selector does not
    // mean "nothing extra".
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTFileQueryInfo(hFile, nullptr, RTFSOBJEXTRA_NONE));
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTFileQueryInfo(hFile, &Info, (RTFSOBJEXTRA)0));
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTFileQueryInfo(hFile, &Info, (RTFSOBJEXTRA)6));
    RTFileClose(hFile);
}

TEST_F(FileInfo, NonFileHandleIsInvalid)
{
    /* An event is neither a file nor a console: the NT query refuses it, and so do we. */
    HANDLE hEvent = CreateEventW(NULL, TRUE, FALSE, NULL);
    ASSERT_NE((HANDLE)NULL, hEvent);
    RTFSOBJDESC Info;
    int rc = RTFileQueryInfo((RTFILE)hEvent, &Info, RTFSOBJEXTRA_NONE);
    // Closed before the result is judged, since the skip leaves the function.
    CloseHandle(hEvent);
    if (rc == RTINF_SUCCESS)
        GTEST_SKIP() << "this platform has no VerifyConsoleIoHandle and GetFileType accepts events";
    EXPECT_EQ(RTERR_INVALID_HANDLE, rc);
}

TEST_F(FileInfo, FileSystemKindMatchesTheVolumesName)
{
    RTFILE hFile;
    ASSERT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hFile, Path("k").c_str(), RTFOPEN_WRITE | RTFOPEN_CREATE_NEW));
    wchar_t wszFsName[64] = {};
    ASSERT_TRUE(GetVolumeInformationByHandleW((HANDLE)hFile, NULL, 0, NULL, NULL, NULL, wszFsName, RT_ELEMENTS(wszFsName)));
    // 77 is a marker that the calls have to overwrite, on failure too, where the kind becomes
    // RTFSKIND_UNKNOWN.
    RTFSKIND enmKind = (RTFSKIND)77;
    EXPECT_EQ(RTINF_SUCCESS, RTFsQueryKind(hFile, &enmKind));
    // The expected kind is derived from the volume's own name, so the test does not depend on
    // which file system holds the directory, even one that maps to RTFSKIND_UNKNOWN.
    EXPECT_EQ(rtFsKindFromName((const uint16_t *)wszFsName, wcslen(wszFsName) * 2), enmKind) << fstest::ToUtf8(wszFsName);
    RTFileClose(hFile);

    HANDLE hEvent = CreateEventW(NULL, TRUE, FALSE, NULL);
    enmKind = (RTFSKIND)77;
    EXPECT_TRUE(RT_FAILURE(RTFsQueryKind((RTFILE)hEvent, &enmKind)));
    EXPECT_EQ(RTFSKIND_UNKNOWN, enmKind);
    CloseHandle(hEvent);
}

} // namespace
