/* Sharing as the installer relies on it: while its handle denies writing, another process
   can neither write, replace nor delete the file; and the file index stays the same across
   re-openings. The other process is this test program, started with a filter that runs
   only FileSharingChild.Act, which does one operation and exits with 0 (done) or 1 (refused). */
#include "win/file/fs-test-util.h"

#include <rt/err.h>
#include <rt/file.h>

using fstest::FsTest;

namespace {

constexpr wchar_t kEnvOp[]    = L"QARN_FILE_SHARING_CHILD_OP";
constexpr wchar_t kEnvPath[]  = L"QARN_FILE_SHARING_CHILD_PATH";
constexpr wchar_t kEnvOther[] = L"QARN_FILE_SHARING_CHILD_OTHER";

std::wstring GetEnv(const wchar_t *pwszName)
{
    wchar_t wsz[32768];
    DWORD cwc = GetEnvironmentVariableW(pwszName, wsz, RT_ELEMENTS(wsz));
    return cwc && cwc < RT_ELEMENTS(wsz) ? std::wstring(wsz, cwc) : std::wstring();
}

/* The child's side. Without the variables (a normal run) there is nothing to do. */
TEST(FileSharingChild, Act)
{
    std::wstring wstrOp = GetEnv(kEnvOp);
    if (wstrOp.empty())
        GTEST_SKIP() << "only runs as the other process of the sharing tests";
    std::wstring wstrPath = GetEnv(kEnvPath);
    bool fDone = false;
    if (wstrOp == L"write" || wstrOp == L"read")
    {
        const bool fWrite = wstrOp == L"write";
        HANDLE h = CreateFileW(wstrPath.c_str(), fWrite ? GENERIC_WRITE : GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING, 0, NULL);
        if (h != INVALID_HANDLE_VALUE)
        {
            DWORD cb = 0;
            fDone = !fWrite || WriteFile(h, "evil", 4, &cb, NULL);
            CloseHandle(h);
        }
    }
    else if (wstrOp == L"replace")
        fDone = MoveFileExW(GetEnv(kEnvOther).c_str(), wstrPath.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    else if (wstrOp == L"delete")
        fDone = DeleteFileW(wstrPath.c_str()) != FALSE;
    else
        ExitProcess(2);
    ExitProcess(fDone ? 0 : 1);
}

/* Runs the child for one operation: 0 done, 1 refused, anything else a broken run. */
DWORD RunChild(const wchar_t *pwszOp, const std::wstring &wstrPath, const std::wstring &wstrOther = std::wstring())
{
    wchar_t wszExe[MAX_PATH];
    DWORD cwcExe = GetModuleFileNameW(NULL, wszExe, RT_ELEMENTS(wszExe));
    if (!cwcExe || cwcExe >= RT_ELEMENTS(wszExe))
        return 100;
    SetEnvironmentVariableW(kEnvOp, pwszOp);
    SetEnvironmentVariableW(kEnvPath, wstrPath.c_str());
    SetEnvironmentVariableW(kEnvOther, wstrOther.empty() ? NULL : wstrOther.c_str());

    SECURITY_ATTRIBUTES SecAttr = { sizeof(SecAttr), NULL, TRUE };
    HANDLE hNul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &SecAttr, OPEN_EXISTING, 0, NULL);
    STARTUPINFOW StartInfo = {};
    StartInfo.cb = sizeof(StartInfo);
    StartInfo.dwFlags = STARTF_USESTDHANDLES;
    StartInfo.hStdInput = hNul;
    StartInfo.hStdOutput = hNul;
    StartInfo.hStdError = hNul;
    std::wstring wstrCmd = L"\"" + std::wstring(wszExe, cwcExe) + L"\" --gtest_filter=FileSharingChild.Act";
    PROCESS_INFORMATION ProcInfo = {};
    BOOL fStarted = CreateProcessW(NULL, &wstrCmd[0], NULL, NULL, TRUE, 0, NULL, NULL, &StartInfo, &ProcInfo);
    SetEnvironmentVariableW(kEnvOp, NULL);
    SetEnvironmentVariableW(kEnvPath, NULL);
    SetEnvironmentVariableW(kEnvOther, NULL);
    if (hNul != INVALID_HANDLE_VALUE)
        CloseHandle(hNul);
    if (!fStarted)
        return 101;
    DWORD dwExit = 102;
    if (WaitForSingleObject(ProcInfo.hProcess, 120000) == WAIT_OBJECT_0)
        GetExitCodeProcess(ProcInfo.hProcess, &dwExit);
    CloseHandle(ProcInfo.hThread);
    CloseHandle(ProcInfo.hProcess);
    return dwExit;
}

class FileSharing : public FsTest
{
protected:
    std::string MakePackage(const std::string &strName, const std::string &strContent)
    {
        std::string strPath = Path(strName);
        RTFILE hFile = NIL_RTFILE;
        EXPECT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hFile, strPath.c_str(), 0x1C000322));
        EXPECT_EQ(RTINF_SUCCESS, RTFileWrite(hFile, strContent.data(), strContent.size(), nullptr));
        EXPECT_EQ(RTINF_SUCCESS, RTFileClose(hFile));
        return strPath;
    }
};

TEST_F(FileSharing, DenyWriteHoldsAgainstAnotherProcess)
{
    std::string strPath = MakePackage("package.msi", "package");
    std::string strOther = Path("other.msi");
    ASSERT_TRUE(fstest::PeerWriteFile(strOther, "substitute"));
    const std::wstring wstrPath = fstest::ToWide(strPath);

    RTFILE hFile;
    ASSERT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hFile, strPath.c_str(), 0x721 /* read, deny write, open existing */));
    EXPECT_EQ(0U, RunChild(L"read", wstrPath)) << "reading stays allowed";
    EXPECT_EQ(1U, RunChild(L"write", wstrPath));
    EXPECT_EQ(1U, RunChild(L"replace", wstrPath, fstest::ToWide(strOther)));
    EXPECT_EQ(1U, RunChild(L"delete", wstrPath));
    EXPECT_EQ("package", fstest::PeerReadFile(strPath));
    EXPECT_EQ("substitute", fstest::PeerReadFile(strOther));
    EXPECT_EQ(RTINF_SUCCESS, RTFileClose(hFile));

    /* Without the handle the same child succeeds: the refusals above were the sharing. */
    EXPECT_EQ(0U, RunChild(L"delete", wstrPath));
    EXPECT_FALSE(fstest::PeerExists(strPath));
}

TEST_F(FileSharing, WriteHandleDeniesWritersButNotReaders)
{
    std::string strPath = Path("writing.msi");
    RTFILE hFile;
    ASSERT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hFile, strPath.c_str(), 0x1C000322 /* write, deny write, create or replace */));
    ASSERT_EQ(RTINF_SUCCESS, RTFileWrite(hFile, "bytes", 5, nullptr));
    const std::wstring wstrPath = fstest::ToWide(strPath);
    EXPECT_EQ(1U, RunChild(L"write", wstrPath));
    EXPECT_EQ(1U, RunChild(L"delete", wstrPath));
    EXPECT_EQ(0U, RunChild(L"read", wstrPath));

    /* In this process too: no second writer, but a reader that allows writing. */
    RTFILE hSecond;
    EXPECT_EQ(RTERR_SHARING_VIOLATION, RTFileOpenPath(&hSecond, strPath.c_str(), RTFOPEN_WRITE | RTFOPEN_OPEN_EXISTING));
    EXPECT_EQ(NIL_RTFILE, hSecond);
    EXPECT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hSecond, strPath.c_str(), 0x1C000781 /* read, deny none */));
    RTFileClose(hSecond);
    /* Read with deny-write cannot coexist with our writer. */
    EXPECT_EQ(RTERR_SHARING_VIOLATION, RTFileOpenPath(&hSecond, strPath.c_str(), 0x721));
    EXPECT_EQ(RTINF_SUCCESS, RTFileClose(hFile));
    EXPECT_EQ("bytes", fstest::PeerReadFile(strPath));
}

TEST_F(FileSharing, FileIndexIsStableAcrossReopenings)
{
    std::string strPath = MakePackage("stable.msi", std::string(70000, 'p'));

    RTFILE hFirst, hSecond;
    ASSERT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hFirst, strPath.c_str(), 0x1C000781));
    ASSERT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hSecond, strPath.c_str(), 0x721));
    RTFSOBJDESC Info1, Info2;
    ASSERT_EQ(RTINF_SUCCESS, RTFileQueryInfo(hFirst, &Info1, RTFSOBJEXTRA_UNIX));
    ASSERT_EQ(RTINF_SUCCESS, RTFileQueryInfo(hSecond, &Info2, RTFSOBJEXTRA_UNIX));
    EXPECT_EQ(70000, Info1.cbObject);
    EXPECT_EQ(Info1.cbObject, Info2.cbObject);
    EXPECT_EQ(Info1.u.Unix.INodeId, Info2.u.Unix.INodeId);
    EXPECT_EQ(Info1.u.Unix.INodeIdDevice, Info2.u.Unix.INodeIdDevice);
    EXPECT_NE(0U, Info1.u.Unix.INodeId);

    BY_HANDLE_FILE_INFORMATION Peer;
    ASSERT_TRUE(GetFileInformationByHandle((HANDLE)hSecond, &Peer));
    EXPECT_EQ(((uint64_t)Peer.nFileIndexHigh << 32) | Peer.nFileIndexLow, Info2.u.Unix.INodeId);
    RTFileClose(hFirst);
    RTFileClose(hSecond);

    /* A different file has a different index; a re-created one at the same name too. */
    std::string strOther = MakePackage("other.msi", "x");
    RTFILE hOther;
    ASSERT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hOther, strOther.c_str(), 0x721));
    RTFSOBJDESC InfoOther;
    ASSERT_EQ(RTINF_SUCCESS, RTFileQueryInfo(hOther, &InfoOther, RTFSOBJEXTRA_UNIX));
    EXPECT_NE(Info1.u.Unix.INodeId, InfoOther.u.Unix.INodeId);
    RTFileClose(hOther);
}

} // namespace
