/* Helpers for the file and directory tests: a fresh directory per test (removed with its
   contents afterwards), UTF-8/UTF-16 conversion through the platform, and Win32 peers. */
#ifndef QARN_TESTS_WIN_FILE_FS_TEST_UTIL_H
#define QARN_TESTS_WIN_FILE_FS_TEST_UTIL_H

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace fstest {

// Gives tests a route to the file system that goes straight to Win32, so what the code under test
// did can be set up and checked independently. UTF-8 paths go through ToWide, and mostly on
// through LongForm, before they reach a wide-character call. Failures come back as return values,
// which leaves the calling test to assert or skip. The FsTest fixture ties this together: SetUp
// creates a directory, the test builds names below it with Path, and TearDown hands the directory
// to PeerRemoveTree.
inline std::wstring ToWide(const std::string &str)
{
    if (str.empty())
        return std::wstring();
    // The explicit length means the count leaves out a terminating NUL: the two UTF-8 bytes of one
    // accented letter give 1. The string is then sized to exactly that.
    int cwc = MultiByteToWideChar(CP_UTF8, 0, str.data(), (int)str.size(), NULL, 0);
    std::wstring wstr((size_t)cwc, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, str.data(), (int)str.size(), &wstr[0], cwc);
    return wstr;
}

inline std::string ToUtf8(const std::wstring &wstr)
{
    // The conversion call fails on a length of zero, so an empty string is answered here.
    if (wstr.empty())
        return std::string();
    int cb = WideCharToMultiByte(CP_UTF8, 0, wstr.data(), (int)wstr.size(), NULL, 0, NULL, NULL);
    std::string str((size_t)cb, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wstr.data(), (int)wstr.size(), &str[0], cb, NULL, NULL);
    return str;
}

/* The long-path form for Win32 peers, so that they reach any length. */
inline std::wstring LongForm(const std::string &strPath)
{
    std::wstring w = ToWide(strPath);
    for (auto &wc : w)
        if (wc == L'/')
            wc = L'\\';
    // "C:/a/b" becomes \\?\C:\a\b, and a path that already has the prefix is left alone. The path
    // must be absolute, since "." and ".." are not resolved in this form.
    return w.compare(0, 4, L"\\\\?\\") == 0 ? w : L"\\\\?\\" + w;
}

inline bool PeerExists(const std::string &strPath)
{
    return GetFileAttributesW(LongForm(strPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline DWORD PeerAttributes(const std::string &strPath)
{
    return GetFileAttributesW(LongForm(strPath).c_str());
}

inline bool PeerIsDirectory(const std::string &strPath)
{
    DWORD fAttr = PeerAttributes(strPath);
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would
    // pass as a directory.
    return fAttr != INVALID_FILE_ATTRIBUTES && (fAttr & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool PeerWriteFile(const std::string &strPath, const std::string &strContent)
{
    HANDLE h = CreateFileW(LongForm(strPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD cbWritten = 0;
    // Empty content needs no write: cbWritten stays 0, equals the size, and the result is still
    // true. A short write makes the sizes differ and counts as failure.
    BOOL fOk = strContent.empty() || WriteFile(h, strContent.data(), (DWORD)strContent.size(), &cbWritten, NULL);
    CloseHandle(h);
    return fOk && cbWritten == strContent.size();
}

inline std::string PeerReadFile(const std::string &strPath)
{
    // Sharing read, write and delete lets the file be read while the code under test still holds
    // it open.
    HANDLE h = CreateFileW(LongForm(strPath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return "<unreadable>";
    std::string str;
    char ab[4096];
    DWORD cb = 0;
    // At the end of the file ReadFile succeeds with zero bytes, so the count has to be tested as
    // well as the result.
    while (ReadFile(h, ab, sizeof(ab), &cb, NULL) && cb)
        str.append(ab, cb);
    CloseHandle(h);
    return str;
}

// Works depth first, because a directory can be removed only once it is empty. The path is used as
// given; TearDown adds the long-path prefix, which the recursion then carries down to the
// children.
inline void PeerRemoveTree(const std::wstring &wstrDir)
{
    WIN32_FIND_DATAW Data;
    HANDLE hFind = FindFirstFileW((wstrDir + L"\\*").c_str(), &Data);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            std::wstring wstrName = Data.cFileName;
            // Following these two entries would recurse into the same directory or climb out of
            // the tree.
            if (wstrName == L"." || wstrName == L"..")
                continue;
            std::wstring wstrChild = wstrDir + L"\\" + wstrName;
            /* Links and junctions are removed themselves, never followed. */
            if ((Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(Data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                PeerRemoveTree(wstrChild);
            else if (Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryW(wstrChild.c_str());
            else
            {
                // A read-only file cannot be deleted, so its attributes are reset first.
                SetFileAttributesW(wstrChild.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(wstrChild.c_str());
            }
        } while (FindNextFileW(hFind, &Data));
        // The search handle must be closed before the directory it refers to is removed.
        FindClose(hFind);
    }
    SetFileAttributesW(wstrDir.c_str(), FILE_ATTRIBUTE_DIRECTORY);
    RemoveDirectoryW(wstrDir.c_str());
}

/* Base fixture: Dir() is a new, empty directory (UTF-8, no trailing separator). */
class FsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Shared by every test in the process, so numbers go on rising from one fixture object to
        // the next.
        static unsigned s_iSeq = 0;
        wchar_t wszTemp[MAX_PATH + 1];
        DWORD cwc = GetTempPathW(MAX_PATH + 1, wszTemp);
        ASSERT_GT(cwc, 0U);
        std::wstring wstrBase(wszTemp, cwc);
        // The temporary path ends in a backslash. Left in, it would be doubled in the joined name,
        // and the prefixed form used by TearDown does not collapse doubled separators.
        if (!wstrBase.empty() && wstrBase.back() == L'\\')
            wstrBase.pop_back();
        // A directory left by an earlier process with the same id only costs another round: if the
        // name ending in -1 exists, -2 is tried.
        for (;;)
        {
            std::wstring wstrDir = wstrBase + L"\\qarn-fs-" + std::to_wstring(GetCurrentProcessId()) + L"-"
                                 + std::to_wstring(++s_iSeq);
            if (CreateDirectoryW(wstrDir.c_str(), NULL))
            {
                m_wstrDir = wstrDir;
                break;
            }
            // Any other error ends SetUp here; retrying it with new numbers could go on forever.
            ASSERT_EQ((DWORD)ERROR_ALREADY_EXISTS, GetLastError());
        }
        m_strDir = ToUtf8(m_wstrDir);
    }

    void TearDown() override
    {
        // The test framework calls TearDown even after SetUp failed, and then there is no
        // directory to remove.
        if (!m_wstrDir.empty())
            PeerRemoveTree(L"\\\\?\\" + m_wstrDir);
    }

    const std::string &Dir() const { return m_strDir; }
    std::string Path(const std::string &strName) const { return m_strDir + "\\" + strName; }

    std::wstring m_wstrDir;
    std::string  m_strDir;
};

/* Symbolic links need a privilege on Windows and a recent Wine; tests skip without them. */
inline bool PeerMakeSymlink(const std::string &strLink, const std::string &strTarget, bool fDirectory)
{
    typedef BOOLEAN (WINAPI *PFNCREATESYMBOLICLINKW)(LPCWSTR, LPCWSTR, DWORD);
    PFNCREATESYMBOLICLINKW pfn = (PFNCREATESYMBOLICLINKW)(void *)GetProcAddress(GetModuleHandleW(L"kernel32.dll"),
                                                                                  "CreateSymbolicLinkW");
    if (!pfn)
        return false;
    DWORD fFlags = (fDirectory ? 1 /*SYMBOLIC_LINK_FLAG_DIRECTORY*/ : 0) | 2 /*ALLOW_UNPRIVILEGED_CREATE*/;
    // Systems that do not know the unprivileged flag reject it, so a second try goes without: 3
    // becomes 1 for a directory link, 2 becomes 0 for a file link.
    if (   !pfn(ToWide(strLink).c_str(), ToWide(strTarget).c_str(), fFlags)
        && !pfn(ToWide(strLink).c_str(), ToWide(strTarget).c_str(), fFlags & ~2U))
        return false;
    /* Some platforms report success and create nothing. */
    DWORD fAttr = GetFileAttributesW(LongForm(strLink).c_str());
    return fAttr != INVALID_FILE_ATTRIBUTES && (fAttr & FILE_ATTRIBUTE_REPARSE_POINT);
}

/* A junction (mount point) at strLink, a new directory, pointing to the absolute strTarget. */
inline bool PeerMakeJunction(const std::string &strLink, const std::string &strTarget)
{
    if (!CreateDirectoryW(LongForm(strLink).c_str(), NULL))
        return false;
    // Opening a directory needs the backup flag, and the reparse flag addresses the directory
    // itself.
    HANDLE h = CreateFileW(LongForm(strLink).c_str(), GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    std::wstring wstrSubst = L"\\??\\" + ToWide(strTarget);
    std::wstring wstrPrint = ToWide(strTarget);
    // Sixteen bytes of header fields, then both names in UTF-16, each with a NUL. For the target
    // C:\t the names have 8 and 4 characters, so the buffer takes 16 + 14 * 2 = 44 bytes, the data
    // length is 36 and the print name starts at offset 18.
    std::string abBuf(16 + (wstrSubst.size() + wstrPrint.size() + 2) * 2, '\0');
    uint8_t *pb = (uint8_t *)&abBuf[0];
    // Stores the low byte first; a value must fit in 16 bits.
    auto put16 = [pb](size_t off, size_t v) { pb[off] = (uint8_t)v; pb[off + 1] = (uint8_t)(v >> 8); };
    put16(0, 0x0003); put16(2, 0xA000);                     /* IO_REPARSE_TAG_MOUNT_POINT */
    put16(4, abBuf.size() - 8);                             /* reparse data length */
    put16(8, 0); put16(10, wstrSubst.size() * 2);           /* substitute name */
    put16(12, (wstrSubst.size() + 1) * 2); put16(14, wstrPrint.size() * 2); /* print name */
    // The stored lengths leave out the NULs, which come from the zero fill of the buffer.
    memcpy(pb + 16, wstrSubst.c_str(), wstrSubst.size() * 2);
    memcpy(pb + 16 + (wstrSubst.size() + 1) * 2, wstrPrint.c_str(), wstrPrint.size() * 2);
    DWORD cbRet = 0;
    BOOL fOk = DeviceIoControl(h, 0x000900A4 /* FSCTL_SET_REPARSE_POINT */, pb, (DWORD)abBuf.size(), NULL, 0, &cbRet, NULL);
    CloseHandle(h);
    DWORD fAttr = GetFileAttributesW(LongForm(strLink).c_str());
    return fOk && fAttr != INVALID_FILE_ATTRIBUTES && (fAttr & FILE_ATTRIBUTE_REPARSE_POINT);
}

} // namespace fstest

#endif
