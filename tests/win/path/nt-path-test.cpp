/* NT names and Win32 forms of paths, long paths, the raw NT path prefix, opening by NT name. */
#include <gtest/gtest.h>

#include <rt/err.h>
#include <rt/nt-path.h>
#include <rt/path.h>
#include <rt/string.h>
#include <rt/utf16.h>

#include <windows.h>
#include <winternl.h>

#include <string>

namespace {

// Checks how the runtime turns UTF-8 paths into counted NT names and into strings for Win32 calls,
// then uses both on real directories and devices. The conversion tests are tables or single inputs
// run through two helpers, which check the output parameters, release the result and return it as
// narrow text; on failure they return an empty string and leave the status in rc. Cases with
// relative paths depend on the fixture, which makes C:\windows the current directory for each
// test. The last test stands apart and compares version numbers.
std::string NarrowUnits(const WCHAR *pwc, size_t cwc)
{
    std::string str;
    for (size_t i = 0; i < cwc; i++)
        str += pwc[i] < 0x80 ? (char)pwc[i] : '?';
    return str;
}

std::string NtNameOf(const char *pszPath, int *prc)
{
    UNICODE_STRING Name;
    // Seeded with a non-null value so that the null check after success proves the conversion
    // wrote the root handle.
    HANDLE hRoot = (HANDLE)1;
    *prc = RTNtNameFromPath(&Name, &hRoot, pszPath);
    if (RT_FAILURE(*prc))
    {
        EXPECT_EQ(nullptr, Name.Buffer);
        return "";
    }
    EXPECT_EQ(nullptr, hRoot);
    // Length counts bytes without the terminator, MaximumLength includes it. A 3-unit name
    // therefore has Length 6 and MaximumLength 8, and the terminator sits at index 3.
    EXPECT_EQ(Name.Length + 2, Name.MaximumLength);
    EXPECT_EQ(0, Name.Buffer[Name.Length / 2]);
    std::string str = NarrowUnits(Name.Buffer, Name.Length / 2);
    RTNtNameFree(&Name);
    EXPECT_EQ(nullptr, Name.Buffer);
    return str;
}

std::string PlatformFormOf(const char *pszPath, int *prc)
{
    // The bogus start value shows that a failed call resets the pointer to null instead of leaving
    // it untouched.
    RTUTF16 *pwsz = (RTUTF16 *)1;
    *prc = RTPathToPlatformUtf16(&pwsz, pszPath);
    if (RT_FAILURE(*prc))
    {
        EXPECT_EQ(nullptr, pwsz);
        return "";
    }
    std::string str = NarrowUnits((const WCHAR *)pwsz, RTUtf16Length(pwsz));
    RTPathFreePlatformUtf16(pwsz);
    return str;
}

class NtPath : public testing::Test
{
protected:
    // The current directory belongs to the whole process, so it is saved here and put back in
    // TearDown; otherwise later tests would inherit C:\windows.
    WCHAR m_wszOld[RTPATH_MAX];
    void SetUp() override
    {
        GetCurrentDirectoryW(RT_ELEMENTS(m_wszOld), m_wszOld);
        ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\windows"));
    }
    void TearDown() override { SetCurrentDirectoryW(m_wszOld); }
};

TEST_F(NtPath, NamesOfPaths)
{
    struct Case { const char *pszPath, *pszNt; };
    // The expected texts pin down which prefixes switch normalisation off. After '\\?\' and the
    // raw prefix, dots and forward slashes survive, while ordinary paths are resolved. The raw
    // prefix counts only when a separator follows it: '\\:zeplnt:x' is taken as a UNC path
    // instead.
    const Case aCases[] =
    {
        { "C:\\dir\\f",               "\\??\\C:\\dir\\f" },
        { "c:\\dir\\..\\f",           "\\??\\c:\\f" },
        { "c:/dir/f",                 "\\??\\C:\\dir\\f" },
        { "\\\\server\\share\\f",     "\\??\\UNC\\server\\share\\f" },
        { "//server/share/../x",      "\\??\\UNC\\server\\share\\x" },
        { "\\\\.\\PhysicalDrive0",    "\\??\\PhysicalDrive0" },
        { "\\\\?\\C:\\very\\..\\long", "\\??\\C:\\very\\..\\long" },
        { "\\\\?/C:/x",               "\\??\\C:/x" },
        { "\\\\:zeplnt:\\Device\\Null", "\\Device\\Null" },
        { "//:zeplnt:/Device/Null",   "/Device/Null" },
        { "\\\\:zeplnt:\\",           "\\" },
        { "\\\\:zeplnt:x",            "\\??\\UNC\\:zeplnt:x" },
        { "x\\y",                     "\\??\\C:\\windows\\x\\y" },
        { "\\x",                      "\\??\\C:\\x" },
        { "C:",                       "\\??\\C:\\windows" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pszPath);
        int rc;
        EXPECT_EQ(c.pszNt, NtNameOf(c.pszPath, &rc));
        EXPECT_EQ(0, rc);
    }
}

TEST_F(NtPath, NameRefusals)
{
    int rc;
    NtNameOf("", &rc);
    EXPECT_EQ(RTERR_EMPTY_PATH, rc);
    // Three bad encodings, each on a different kind of path: a lead byte with no continuation, a
    // three-byte form of the surrogate U+D800, and 0xFF, which never occurs in UTF-8.
    NtNameOf("C:\\\xC3", &rc);
    EXPECT_EQ(RTERR_INVALID_UTF8_ENCODING, rc);
    NtNameOf("\\\\?\\C:\\\xED\xA0\x80", &rc);
    EXPECT_EQ(RTERR_CODE_POINT_SURROGATE, rc);
    NtNameOf("\\\\:zeplnt:\\\xFF", &rc);
    EXPECT_EQ(RTERR_INVALID_UTF8_ENCODING, rc);
    // An unreadable address must come back as a status, not as an access violation.
    NtNameOf((const char *)0x10, &rc);
    EXPECT_EQ(RTERR_INVALID_POINTER, rc);
}

TEST_F(NtPath, LongNames)
{
    /* Longer than the 4100-byte path buffer: made absolute in a heap buffer. */
    std::string strLong = "C:\\", strExpect = "\\??\\C:\\";
    // Each round adds 10 characters to the input but 8 to the expected name, since '.\' is
    // resolved away. The result is 7 + 600 * 8 + 3 = 4810 characters, so it exceeds the buffer
    // even after resolving.
    for (int i = 0; i < 600; i++)
    {
        strLong += "segment\\.\\";
        strExpect += "segment\\";
    }
    strLong += "end";
    strExpect += "end";
    ASSERT_GT(strExpect.size(), (size_t)RTPATH_MAX);
    int rc;
    EXPECT_EQ(strExpect, NtNameOf(strLong.c_str(), &rc));
    EXPECT_EQ(0, rc);
    /* A '\\?\' path longer than the buffer too keeps its text, behind the NT prefix. */
    const std::string strLongAsIs = "\\\\?\\C:\\" + std::string(5000, 'w') + "\\..\\x";
    EXPECT_EQ("\\??" + strLongAsIs.substr(3), NtNameOf(strLongAsIs.c_str(), &rc));
    EXPECT_EQ(0, rc);

    /* 32766 units is the longest NT name. */
    std::string strMax = "\\\\:zeplnt:" + std::string(1, '\\') + std::string(32765, 'n');
    EXPECT_EQ(32766U, NtNameOf(strMax.c_str(), &rc).size());
    EXPECT_EQ(0, rc);
    strMax += 'n';
    NtNameOf(strMax.c_str(), &rc);
    EXPECT_EQ(RTERR_FILENAME_TOO_LONG, rc);
    std::string strLongPrefixed = "\\\\?\\C:\\" + std::string(32760, 'q');
    NtNameOf(strLongPrefixed.c_str(), &rc);
    EXPECT_EQ(RTERR_FILENAME_TOO_LONG, rc);
    std::string strTooLong = "C:\\" + std::string(40000, 'z');
    NtNameOf(strTooLong.c_str(), &rc);
    EXPECT_EQ(RTERR_FILENAME_TOO_LONG, rc);
}

TEST_F(NtPath, PlatformForms)
{
    const std::string str240(240, 'p');
    const std::string strLongAbs = "C:\\" + std::string(250, 'a');
    const std::string strLongRel = std::string(232, 'r');   /* "C:\windows" + 232 + 1 > 242 */
    const std::string strShortRel = std::string(231, 's');  /* exactly 242 with the directory */
    // 6 + 234 = 240 characters stay as they are; one more brings in the '\\?\UNC\' form, which
    // replaces the two leading backslashes.
    const std::string strUnc240 = "\\\\srv\\" + std::string(234, 'u');
    const std::string strUnc241 = "\\\\srv\\" + std::string(235, 'u');
    struct Case { std::string strPath, strExpect; int rc; };
    const Case aCases[] =
    {
        { "C:\\x/y", "C:\\x/y", 0 },
        { "x", "x", 0 },
        { "C:x", "C:\\windows\\x", 0 },
        { "\\\\?\\C:\\x\\..", "\\\\?\\C:\\x\\..", 0 },
        { "\\x", "\\x", 0 },
        { strLongAbs, "\\\\?\\" + strLongAbs, 0 },
        { strLongRel, "\\\\?\\C:\\windows\\" + strLongRel, 0 },
        { strShortRel, strShortRel, 0 },
        { strUnc240, strUnc240, 0 },
        { strUnc241, "\\\\?\\UNC\\srv\\" + std::string(235, 'u'), 0 },
        { "\\\\:zeplnt:\\" + str240, "", RTERR_FILENAME_TOO_LONG },
        { "C:\\\xC0\xAF", "", RTERR_INVALID_UTF8_ENCODING },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.strPath.substr(0, 40));
        int rc;
        EXPECT_EQ(c.strExpect, PlatformFormOf(c.strPath.c_str(), &rc));
        EXPECT_EQ(c.rc, rc);
    }
}

TEST_F(NtPath, LongPathsReachTheFileSystem)
{
    /* A directory tree deeper than MAX_PATH, created and removed through the Win32 forms. */
    WCHAR wszTmp[MAX_PATH];
    ASSERT_NE(0U, GetTempPathW(RT_ELEMENTS(wszTmp), wszTmp));
    std::string strBase;
    for (const WCHAR *pwc = wszTmp; *pwc; pwc++)
        strBase += (char)*pwc;
    strBase += "qarn-longpath-" + std::to_string(GetCurrentProcessId());
    // Parents come before children: creation walks the list forwards, removal backwards, because
    // RemoveDirectoryW takes only empty directories.
    std::vector<std::string> aDirs;
    std::string strDir = strBase;
    aDirs.push_back(strDir);
    for (int i = 0; i < 8; i++)
    {
        strDir += "\\" + std::string(40, (char)('a' + i));
        aDirs.push_back(strDir);
    }
    ASSERT_GT(strDir.size(), 300U);
    for (const std::string &str : aDirs)
    {
        RTUTF16 *pwsz;
        ASSERT_EQ(0, RTPathToPlatformUtf16(&pwsz, str.c_str()));
        EXPECT_TRUE(CreateDirectoryW((LPCWSTR)pwsz, NULL)) << str.size() << " error " << GetLastError();
        RTPathFreePlatformUtf16(pwsz);
    }
    /* Opened through the NT name too. */
    HANDLE hDir;
    bool fObjDir = true;
    EXPECT_EQ(0, RTNtOpenByPath(strDir.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                0x21 /* FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT */, OBJ_CASE_INSENSITIVE,
                                &hDir, &fObjDir));
    EXPECT_FALSE(fObjDir);
    // The handle was opened without delete sharing, so it must be closed before the removal loop
    // reaches this directory.
    EXPECT_EQ(0, RTNtCloseHandle(hDir));
    // The test reads i before decrementing it, so the body sees the last index down to 0 and the
    // unsigned counter never wraps inside it.
    for (size_t i = aDirs.size(); i-- > 0;)
    {
        RTUTF16 *pwsz;
        ASSERT_EQ(0, RTPathToPlatformUtf16(&pwsz, aDirs[i].c_str()));
        EXPECT_TRUE(RemoveDirectoryW((LPCWSTR)pwsz)) << GetLastError();
        RTPathFreePlatformUtf16(pwsz);
    }
}

TEST_F(NtPath, OpenByName)
{
    HANDLE h = NULL;
    bool fObjDir = true;
    /* An ordinary path. */
    ASSERT_EQ(0, RTNtOpenByPath("C:\\windows", FILE_LIST_DIRECTORY | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                0x21, OBJ_CASE_INSENSITIVE, &h, &fObjDir));
    EXPECT_FALSE(fObjDir);
    EXPECT_EQ(0, RTNtCloseHandle(h));

    /* A device by raw NT name. */
    fObjDir = true;
    // 0x20 without the directory bit 0x1, because the null device is not a directory. SYNCHRONIZE
    // access is required for synchronous opens.
    ASSERT_EQ(0, RTNtOpenByPath("\\\\:zeplnt:\\Device\\Null", GENERIC_READ | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                0x20, OBJ_CASE_INSENSITIVE, &h, &fObjDir));
    EXPECT_FALSE(fObjDir);
    EXPECT_EQ(0, RTNtCloseHandle(h));

    /* The root of the object namespace is an object directory: only raw NT paths reach it. */
    fObjDir = false;
    ASSERT_EQ(0, RTNtOpenByPath("\\\\:zeplnt:\\", FILE_LIST_DIRECTORY | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                0x21, OBJ_CASE_INSENSITIVE, &h, &fObjDir));
    EXPECT_TRUE(fObjDir);
    EXPECT_EQ(0, RTNtCloseHandle(h));

    /* A missing file: converted status, NIL handle, no object directory. */
    fObjDir = true;
    EXPECT_EQ(RTERR_FILE_NOT_FOUND, RTNtOpenByPath("C:\\windows\\no-such-file.xyz", GENERIC_READ | SYNCHRONIZE,
                                                   FILE_SHARE_READ, 0x20, OBJ_CASE_INSENSITIVE, &h, &fObjDir));
    // h still holds the value closed above, so this proves that a failed open overwrites it.
    EXPECT_EQ(INVALID_HANDLE_VALUE, h);
    EXPECT_FALSE(fObjDir);

    /* A drive root given without its separator. */
    UNICODE_STRING Name;
    HANDLE hRoot;
    ASSERT_EQ(0, RTNtNameFromRaw(&Name, &hRoot, "\\??\\C:"));
    EXPECT_EQ(0, RTNtOpenRelative(hRoot, &Name, FILE_LIST_DIRECTORY | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  0x21, OBJ_CASE_INSENSITIVE, &h, NULL));
    RTNtNameFree(&Name);
    EXPECT_EQ(0, RTNtCloseHandle(h));
}

/* The version read from the process environment block is the one the platform reports. */
TEST(NtPathPeb, VersionMatchesThePlatform)
{
    typedef LONG (WINAPI *PFNRTLGETVERSION)(OSVERSIONINFOW *);
    PFNRTLGETVERSION pfnRtlGetVersion
        = (PFNRTLGETVERSION)(void *)GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
    ASSERT_NE(nullptr, pfnRtlGetVersion);
    OSVERSIONINFOW Info = {};
    // The size field must be filled in before the call, as it tells the platform which structure
    // it was given.
    Info.dwOSVersionInfoSize = sizeof(Info);
    ASSERT_EQ(0, pfnRtlGetVersion(&Info));
    // Major version in the high byte, minor in the low: 6.1 gives 0x0601, 10.0 gives 0x0A00.
    EXPECT_EQ((Info.dwMajorVersion << 8) | (Info.dwMinorVersion & 0xFF), rtNtPebOsVersion());
    EXPECT_EQ(Info.dwMajorVersion, rtNtPebOsMajorVersion());
}

} // namespace

