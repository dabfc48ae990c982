/* Opening files: the open-flags check, the actions on real files, invalid arguments. */
#include "win/file/fs-test-util.h"

#include <rt/err.h>
#include <rt/file.h>

using fstest::FsTest;

namespace {

// The check works in place: on success it fills in what the caller left out, on failure it leaves
// the flags alone. A missing action becomes 0x700 and a missing sharing mode 0x80, so 0x2 | 0x800
// gives 0x2 + 0x80 + 0x700 + 0x800 = 0xF82. A sharing mode already present stays, as in 0x1 |
// 0x70, which gives 0x771.
TEST(FileOpenFlags, CheckTable)
{
    struct Case { uint64_t fIn; int rc; uint64_t fOut; } const aCases[] =
    {
        { 0,                       RTERR_INVALID_PARAMETER, 0 },          /* no access at all */
        { 0x10000,                 RTINF_SUCCESS,           0x10780 },    /* attribute access alone */
        { 0x20000 | 0x100,         RTINF_SUCCESS,           0x20180 },
        { 0x1 | 0x8,               RTERR_INVALID_PARAMETER, 0 },
        { 0x1 | 0x4000,            RTERR_INVALID_PARAMETER, 0 },
        { 0x1 | 0x80000000,        RTERR_INVALID_PARAMETER, 0 },
        { 0x1 | 0x1000,            RTERR_INVALID_PARAMETER, 0 },          /* truncate without write */
        { 0x2 | 0x1000,            RTINF_SUCCESS,           0x1782 },
        { 0x2 | 0x700 | 0x800,     RTERR_INVALID_PARAMETER, 0 },          /* explicit open-existing + no-index */
        { 0x2 | 0x800,             RTINF_SUCCESS,           0xF82 },      /* no action: open-existing, accepted */
        { 0x1 | 0x400,             RTERR_INVALID_PARAMETER, 0 },
        { 0x1 | 0x500,             RTERR_INVALID_PARAMETER, 0 },
        { 0x1 | 0x600,             RTERR_INVALID_PARAMETER, 0 },
        { 0x1 | 0x90,              RTERR_INVALID_PARAMETER, 0 },
        { 0x1 | 0xF0,              RTERR_INVALID_PARAMETER, 0 },
        { 0x1 | 0x80,              RTINF_SUCCESS,           0x781 },
        { 0x1 | 0x70,              RTINF_SUCCESS,           0x771 },
        { UINT64_C(0xFFFFFFFF00000001), RTINF_SUCCESS,      0x781 },      /* high half cleared */
        { 0x1C000322,              RTINF_SUCCESS,           0x1C000322 }, /* the installer's forms */
        { 0x1C000781,              RTINF_SUCCESS,           0x1C000781 },
        { 0x721,                   RTINF_SUCCESS,           0x721 },
        { 0x1C000222,              RTINF_SUCCESS,           0x1C000222 },
        { 0x40000003 | 0x200,      RTINF_SUCCESS,           0x40000283 },
    };
    for (const Case &c : aCases)
    {
        uint64_t f = c.fIn;
        EXPECT_EQ(c.rc, RTFileCheckOpenFlags(&f)) << std::hex << c.fIn;
        if (RT_SUCCESS(c.rc))
            EXPECT_EQ(c.fOut, f) << std::hex << c.fIn;
        else
            EXPECT_EQ(c.fIn, f) << "failed check changed the flags " << std::hex << c.fIn;
    }
}

class FileOpen : public FsTest {};

// The same flags report different actions depending on what is there: 0x1C000322 gives
// RTFACTION_REPLACED for a file that exists and RTFACTION_CREATED for one that does not.
TEST_F(FileOpen, ActionsOnExistingAndMissingFiles)
{
    struct Case
    {
        uint64_t    fOpen;
        bool        fExists;
        int         rc;
        // Expected after failures too: RTFACTION_EXISTS when the file was in the way,
        // RTFACTION_INVALID when there was none to open.
        RTFACTION   enmAction;
        const char *pszAfter;   /* content afterwards; null: no file */
    } const aCases[] =
    {
        { 0x1C000322, true,  RTINF_SUCCESS, RTFACTION_REPLACED, "" },
        { 0x1C000322, false, RTINF_SUCCESS, RTFACTION_CREATED,  "" },
        { RTFOPEN_WRITE | RTFOPEN_CREATE_NEW, true,  RTERR_ALREADY_EXISTS, RTFACTION_EXISTS, "old" },
        { RTFOPEN_WRITE | RTFOPEN_CREATE_NEW, false, RTINF_SUCCESS, RTFACTION_CREATED, "" },
        { RTFOPEN_WRITE | RTFOPEN_OPEN_OR_CREATE | RTFOPEN_TRUNCATE, true,  RTINF_SUCCESS, RTFACTION_TRUNCATED, "" },
        { RTFOPEN_WRITE | RTFOPEN_OPEN_OR_CREATE | RTFOPEN_TRUNCATE, false, RTINF_SUCCESS, RTFACTION_CREATED, "" },
        { RTFOPEN_WRITE | RTFOPEN_OPEN_OR_CREATE, true,  RTINF_SUCCESS, RTFACTION_OPENED, "old" },
        { RTFOPEN_WRITE | RTFOPEN_OPEN_EXISTING | RTFOPEN_TRUNCATE, true,  RTINF_SUCCESS, RTFACTION_TRUNCATED, "" },
        { RTFOPEN_WRITE | RTFOPEN_OPEN_EXISTING | RTFOPEN_TRUNCATE, false, RTERR_FILE_NOT_FOUND, RTFACTION_INVALID, nullptr },
        { RTFOPEN_READ, true,  RTINF_SUCCESS, RTFACTION_OPENED, "old" },
        { RTFOPEN_READ, false, RTERR_FILE_NOT_FOUND, RTFACTION_INVALID, nullptr },
    };
    int i = 0;
    for (const Case &c : aCases)
    {
        std::string strPath = Path("f" + std::to_string(i++));
        if (c.fExists)
            ASSERT_TRUE(fstest::PeerWriteFile(strPath, "old"));
        // Neither this value nor the 77 below is expected by a row, so both outputs must have been
        // written by the call, also when it fails.
        RTFILE hFile = (RTFILE)(uintptr_t)0x1234;
        RTFACTION enmAction = (RTFACTION)77;
        EXPECT_EQ(c.rc, RTFileOpenPathEx(strPath.c_str(), c.fOpen, &hFile, &enmAction)) << std::hex << c.fOpen << " " << c.fExists;
        EXPECT_EQ(c.enmAction, enmAction) << std::hex << c.fOpen << " " << c.fExists;
        if (RT_SUCCESS(c.rc))
        {
            EXPECT_NE(NIL_RTFILE, hFile);
            EXPECT_EQ(RTINF_SUCCESS, RTFileClose(hFile));
        }
        else
            EXPECT_EQ(NIL_RTFILE, hFile);
        // An empty string and null differ here: the first demands an existing file of length 0,
        // the second demands that no file exists.
        if (c.pszAfter)
            EXPECT_EQ(c.pszAfter, fstest::PeerReadFile(strPath)) << std::hex << c.fOpen << " " << c.fExists;
        else
            EXPECT_FALSE(fstest::PeerExists(strPath));
    }
}

// The missing file at the end is the evidence: flags that create a file would have left one if a
// call had gone on to the platform.
TEST_F(FileOpen, InvalidArgumentsNeverReachThePlatform)
{
    std::string strPath = Path("never");
    RTFILE hFile = (RTFILE)(uintptr_t)0x1234;
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTFileOpenPath(nullptr, strPath.c_str(), 0x1C000322));
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTFileOpenPath(&hFile, nullptr, 0x1C000322));
    // Null and a bad address give different codes: null is an invalid parameter, whereas 0x10, in
    // the lowest pages that Windows keeps unmapped, is an invalid pointer.
    EXPECT_EQ(RTERR_INVALID_POINTER, RTFileOpenPath(&hFile, (const char *)(uintptr_t)0x10, 0x1C000322));
    const uint64_t afBad[] = { RTFOPEN_READ | RTFOPEN_TRUNCATE | RTFOPEN_CREATE_OR_REPLACE,
                               RTFOPEN_WRITE | RTFOPEN_OPEN_EXISTING | RTFOPEN_NO_INDEX,
                               RTFOPEN_WRITE | RTFOPEN_CREATE_OR_REPLACE | 0x90 };
    for (uint64_t fOpen : afBad)
    {
        // Set again for each pass, since the previous one left NIL_RTFILE, which would hide a
        // missing store.
        hFile = (RTFILE)(uintptr_t)0x1234;
        EXPECT_EQ(RTERR_INVALID_PARAMETER, RTFileOpenPath(&hFile, strPath.c_str(), fOpen)) << std::hex << fOpen;
        EXPECT_EQ(NIL_RTFILE, hFile);
    }
    EXPECT_FALSE(fstest::PeerExists(strPath));
}

TEST_F(FileOpen, InvalidUtf8PathIsRefused)
{
    // 0xC3 starts a two-byte sequence and needs a continuation byte from 0x80 to 0xBF; the
    // parenthesis is 0x28, so the path is malformed. The parenthesis also ends the hex escape,
    // which would otherwise take in following hex digits.
    std::string strPath = Path("bad\xC3(name");
    RTFILE hFile;
    int rc = RTFileOpenPath(&hFile, strPath.c_str(), 0x1C000322);
    EXPECT_EQ(RTERR_INVALID_UTF8_ENCODING, rc);
    EXPECT_EQ(NIL_RTFILE, hFile);
    /* Nothing was created under a substituted name either. */
    WIN32_FIND_DATAW Data;
    // The whole directory is listed because the name of a wrongly created file is not known in
    // advance; it could hold a replacement character, for example.
    HANDLE hFind = FindFirstFileW((m_wstrDir + L"\\*").c_str(), &Data);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFind);
    int cEntries = 0;
    do
        cEntries += wcscmp(Data.cFileName, L".") && wcscmp(Data.cFileName, L"..");
    while (FindNextFileW(hFind, &Data));
    FindClose(hFind);
    EXPECT_EQ(0, cEntries);
}

TEST_F(FileOpen, NoIndexMarksCreatedFiles)
{
    std::string strPath = Path("noindex");
    RTFILE hFile;
    ASSERT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hFile, strPath.c_str(), RTFOPEN_WRITE | RTFOPEN_CREATE_NEW | RTFOPEN_NO_INDEX));
    EXPECT_EQ(RTINF_SUCCESS, RTFileClose(hFile));
    DWORD fAttr = fstest::PeerAttributes(strPath);
    // INVALID_FILE_ATTRIBUTES has all bits set and would pass the bit test at the end, so it is
    // ruled out first.
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, fAttr);
    /* Only where the platform keeps the attribute at all. */
    std::string strProbe = Path("probe");
    ASSERT_TRUE(fstest::PeerWriteFile(strProbe, ""));
    // The attribute is read back instead of relying on the return value, since what counts is
    // whether the file system kept it.
    SetFileAttributesW(fstest::LongForm(strProbe).c_str(), FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (!(fstest::PeerAttributes(strProbe) & FILE_ATTRIBUTE_NOT_CONTENT_INDEXED))
        GTEST_SKIP() << "the file system does not keep FILE_ATTRIBUTE_NOT_CONTENT_INDEXED";
    EXPECT_TRUE(fAttr & FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
}

// Nothing here removes the file explicitly; RTFOPEN_TEMPORARY makes the close delete it, and until
// then it is visible under its name.
TEST_F(FileOpen, TemporaryFileGoesWithItsLastHandle)
{
    std::string strPath = Path("temp");
    RTFILE hFile;
    ASSERT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hFile, strPath.c_str(), RTFOPEN_READWRITE | RTFOPEN_CREATE_NEW | RTFOPEN_TEMPORARY));
    EXPECT_TRUE(fstest::PeerExists(strPath));
    EXPECT_EQ(RTINF_SUCCESS, RTFileClose(hFile));
    EXPECT_FALSE(fstest::PeerExists(strPath));
}

TEST_F(FileOpen, InheritableOnlyWhenAsked)
{
    struct { uint64_t fOpen; bool fInherit; } const aCases[] =
    {
        { RTFOPEN_WRITE | RTFOPEN_CREATE_OR_REPLACE, false },
        { RTFOPEN_WRITE | RTFOPEN_CREATE_OR_REPLACE | RTFOPEN_INHERIT, true },
    };
    for (const auto &c : aCases)
    {
        RTFILE hFile;
        ASSERT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hFile, Path("inherit").c_str(), c.fOpen));
        DWORD fFlags = 0;
        // An RTFILE carries the native handle value, so the platform can be asked about it
        // directly.
        ASSERT_TRUE(GetHandleInformation((HANDLE)hFile, &fFlags));
        EXPECT_EQ(c.fInherit, (fFlags & HANDLE_FLAG_INHERIT) != 0);
        RTFileClose(hFile);
    }
}

TEST_F(FileOpen, AppendWritesGoToTheEnd)
{
    std::string strPath = Path("append");
    ASSERT_TRUE(fstest::PeerWriteFile(strPath, "head"));
    RTFILE hFile;
    ASSERT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hFile, strPath.c_str(), RTFOPEN_WRITE | RTFOPEN_APPEND | RTFOPEN_OPEN_EXISTING));
    // Moving to 0 makes the difference visible: without append mode the write would replace head
    // by tail, leaving four bytes instead of headtail.
    ASSERT_EQ(RTINF_SUCCESS, RTFileSetPosition(hFile, 0, RTFSEEK_BEGIN, nullptr));
    EXPECT_EQ(RTINF_SUCCESS, RTFileWrite(hFile, "tail", 4, nullptr));
    RTFileClose(hFile);
    EXPECT_EQ("headtail", fstest::PeerReadFile(strPath));
}

TEST(FileHandle, SmallOperations)
{
    // Closing NIL_RTFILE is a success, so cleanup code needs no test for it.
    EXPECT_EQ(RTINF_SUCCESS, RTFileClose(NIL_RTFILE));
    EXPECT_FALSE(RTFileIsUsable(NIL_RTFILE));

    RTFILE hFile = (RTFILE)(uintptr_t)0x1234;
    EXPECT_EQ(RTERR_INVALID_HANDLE, RTFileAdoptNative(&hFile, (uintptr_t)INVALID_HANDLE_VALUE));
    EXPECT_EQ(NIL_RTFILE, hFile);

    // An event is not a file, yet adoption succeeds and returns the same value: the type of the
    // handle is not checked.
    HANDLE hEvent = CreateEventW(NULL, TRUE, FALSE, NULL);
    ASSERT_NE((HANDLE)NULL, hEvent);
    EXPECT_EQ(RTINF_SUCCESS, RTFileAdoptNative(&hFile, (uintptr_t)hEvent));
    EXPECT_EQ((RTFILE)hEvent, hFile);
    CloseHandle(hEvent);

    HANDLE hRead, hWrite;
    ASSERT_TRUE(CreatePipe(&hRead, &hWrite, NULL, 0));
    EXPECT_TRUE(RTFileIsUsable((RTFILE)hRead));
    EXPECT_TRUE(RTFileIsUsable((RTFILE)hWrite));
    CloseHandle(hRead);
    // Nothing may be opened between the closes and the last check, as the platform can reuse a
    // freed handle value and the check would then meet a live object.
    CloseHandle(hWrite);
    /* A handle value that names nothing (closed) is not usable. */
    EXPECT_FALSE(RTFileIsUsable((RTFILE)hRead));
}

} // namespace
