/* Argument splitting against the Microsoft C run-time's own (msvcrt.dll under Wine): this
   program starts itself with generated command lines; the child hands back the vector the
   run-time built from its command line, which is compared with RTGetOptArgvSplit's. */
#include <gtest/gtest.h>

#include <windows.h>

#include <rt/getopt.h>

#include <string>
#include <vector>

/* The run-time's parse of the process's own command line (wide form, so nothing is lost
   to the ANSI code page). */
extern "C" __declspec(dllimport) int __cdecl __wgetmainargs(int *pcArgs, wchar_t ***ppapwszArgv, wchar_t ***ppapwszEnv,
                                                             int fWildcard, void *pStartInfo);

namespace {

const wchar_t g_wszOutEnv[] = L"QARN_ARGV_PEER_OUT";

std::string ToUtf8(const std::wstring &wstr)
{
    if (wstr.empty())
        return std::string();
    int cb = WideCharToMultiByte(CP_UTF8, 0, wstr.data(), (int)wstr.size(), NULL, 0, NULL, NULL);
    std::string str((size_t)cb, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wstr.data(), (int)wstr.size(), &str[0], cb, NULL, NULL);
    return str;
}

/* Child side: runs before the test framework starts; writes every argument as UTF-8 followed
   by a NUL to the file named by the environment and ends the process. */
struct ArgvPeerChild
{
    ArgvPeerChild()
    {
        wchar_t wszOut[MAX_PATH];
        if (!GetEnvironmentVariableW(g_wszOutEnv, wszOut, MAX_PATH))
            return;
        int cArgs = 0;
        wchar_t **papwszArgv = NULL, **papwszEnv = NULL;
        int iNewMode = 0;
        __wgetmainargs(&cArgs, &papwszArgv, &papwszEnv, 0, &iNewMode);
        std::string Out;
        for (int i = 0; i < cArgs; i++)
        {
            Out += ToUtf8(papwszArgv[i]);
            Out += '\0';
        }
        HANDLE hFile = CreateFileW(wszOut, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        DWORD cbWritten = 0;
        BOOL fOk = hFile != INVALID_HANDLE_VALUE && WriteFile(hFile, Out.data(), (DWORD)Out.size(), &cbWritten, NULL);
        if (hFile != INVALID_HANDLE_VALUE)
            CloseHandle(hFile);
        ExitProcess(fOk ? 0 : 1);
    }
} g_ArgvPeerChild;

using Strings = std::vector<std::string>;

std::wstring SelfPath()
{
    wchar_t wsz[MAX_PATH];
    DWORD cwc = GetModuleFileNameW(NULL, wsz, MAX_PATH);
    return std::wstring(wsz, cwc);
}

/* The run-time's vector for "<self>" + tail, without the program name. */
bool PeerSplit(const std::wstring &wstrTail, Strings *pArgs)
{
    static std::wstring s_wstrOut;
    if (s_wstrOut.empty())
    {
        wchar_t wszDir[MAX_PATH], wszFile[MAX_PATH];
        GetTempPathW(MAX_PATH, wszDir);
        GetTempFileNameW(wszDir, L"qap", 0, wszFile);
        s_wstrOut = wszFile;
    }
    std::wstring wstrCmdLine = L"\"" + SelfPath() + L"\" " + wstrTail;
    SetEnvironmentVariableW(g_wszOutEnv, s_wstrOut.c_str());
    STARTUPINFOW Si = {};
    Si.cb = sizeof(Si);
    PROCESS_INFORMATION Pi = {};
    std::wstring wstrMutable = wstrCmdLine;
    BOOL fStarted = CreateProcessW(SelfPath().c_str(), &wstrMutable[0], NULL, NULL, FALSE, 0, NULL, NULL, &Si, &Pi);
    SetEnvironmentVariableW(g_wszOutEnv, NULL);
    if (!fStarted)
        return false;
    WaitForSingleObject(Pi.hProcess, 60000);
    DWORD uExit = 1;
    GetExitCodeProcess(Pi.hProcess, &uExit);
    CloseHandle(Pi.hThread);
    CloseHandle(Pi.hProcess);
    if (uExit != 0)
        return false;

    HANDLE hFile = CreateFileW(s_wstrOut.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    std::string Data;
    char abBuf[4096];
    DWORD cbRead = 0;
    while (ReadFile(hFile, abBuf, sizeof(abBuf), &cbRead, NULL) && cbRead)
        Data.append(abBuf, cbRead);
    CloseHandle(hFile);

    pArgs->clear();
    size_t off = 0;
    while (off < Data.size())
    {
        size_t offEnd = Data.find('\0', off);
        pArgs->push_back(Data.substr(off, offEnd - off));
        off = offEnd + 1;
    }
    if (!pArgs->empty())
        pArgs->erase(pArgs->begin());
    return true;
}

/* RTGetOptArgvSplit's vector for the same command line, without the program name. */
Strings OwnSplit(const std::wstring &wstrTail)
{
    std::string CmdLine = ToUtf8(L"\"" + SelfPath() + L"\" " + wstrTail);
    char **papszArgv = NULL;
    int cArgs = 0;
    EXPECT_EQ(RTGetOptArgvSplit(&papszArgv, &cArgs, CmdLine.c_str(), 0, NULL), 0);
    Strings Args;
    for (int i = 1; i < cArgs; i++)
        Args.push_back(papszArgv[i]);
    RTGetOptArgvFree(papszArgv);
    return Args;
}

std::string Show(const Strings &Args)
{
    std::string Text;
    for (const std::string &Arg : Args)
    {
        Text += "[";
        for (char ch : Arg)
            Text += ch == '\n' ? std::string("\\n") : ch == '\r' ? std::string("\\r") : std::string(1, ch);
        Text += "]";
    }
    return Text;
}

const wchar_t *const g_apwszSameAsRunTime[] =
{
    L"a b",
    L"  a\t\tb  ",
    L"\"a b\" c",
    L"a\"b c\"d",
    L"\"\"",
    L"x \"\" y",
    L"a\\\\\\\"b",
    L"a\\\\\"b c\"",
    L"a\\\\b",
    L"a\\\\",
    L"a\\\"",
    L"\\\\\\\\\"x\"",
    L"\"C:\\Program Files\\\\\" next",
    L"\"abc",
    L"\"a\tb\" c",
    L"\x00e9t\x00e9 \x20ac\x2010",
    L"\"\xd83d\xde00 x\" \xd83d\xde00",
    L"a\\b\\\\c\\\\\\d",
    L"\\\"",
    L"\"\\\\\"",
    L"\"a\"\"b c\" d",
    L"\"\"\"\"",
    L"\"\"\"",
    L"a\"\"b",
};

TEST(ArgvMsvcrtPeer, HandPickedCasesMatch)
{
    for (const wchar_t *pwszTail : g_apwszSameAsRunTime)
    {
        SCOPED_TRACE(ToUtf8(pwszTail));
        Strings Peer;
        ASSERT_TRUE(PeerSplit(pwszTail, &Peer));
        EXPECT_EQ(Show(OwnSplit(pwszTail)), Show(Peer));
    }
}

/* Random command lines over the characters that matter to the rules. */
TEST(ArgvMsvcrtPeer, GeneratedCommandLinesMatch)
{
    static const wchar_t *const s_apwszPieces[] =
    {
        L"a", L"b", L" ", L"\t", L"\"", L"\"\"", L"\\", L"\\\\", L"\\\"", L"\\\\\"", L"\x00e9", L"\x20ac",
        L"\xd83d\xde00", L"  ",
    };
    uint32_t uSeed = 0x5EED1234;
    unsigned cDisagreements = 0;
    for (unsigned iCase = 0; iCase < 150; iCase++)
    {
        std::wstring wstrTail;
        uSeed = uSeed * 1103515245 + 12345;
        unsigned cPieces = 1 + (uSeed >> 16) % 12;
        for (unsigned i = 0; i < cPieces; i++)
        {
            uSeed = uSeed * 1103515245 + 12345;
            wstrTail += s_apwszPieces[(uSeed >> 16) % (sizeof(s_apwszPieces) / sizeof(s_apwszPieces[0]))];
        }
        SCOPED_TRACE(ToUtf8(wstrTail));
        Strings Peer;
        ASSERT_TRUE(PeerSplit(wstrTail, &Peer));
        Strings Own = OwnSplit(wstrTail);
        if (Show(Own) != Show(Peer))
            cDisagreements++;
        EXPECT_EQ(Show(Own), Show(Peer));
    }
    EXPECT_EQ(cDisagreements, 0U);
}

/* Line feed and carriage return separate arguments here; the run-time keeps them inside an
   argument. Our rule stands: the command line is ours to split. */
TEST(ArgvMsvcrtPeer, LineEndsSeparateUnlikeTheRunTime)
{
    Strings Peer;
    ASSERT_TRUE(PeerSplit(L"a\nb c\rd", &Peer));
    EXPECT_EQ(Show(OwnSplit(L"a\nb c\rd")), "[a][b][c][d]");
    if (Show(Peer) != "[a][b][c][d]")
        std::printf("run-time keeps line ends inside arguments: %s\n", Show(Peer).c_str());
}

} /* namespace */
