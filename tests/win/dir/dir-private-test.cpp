/* Private directories: mode 0700 gives a directory its own protected descriptor at
   creation (full control, inherited inside, for SYSTEM, the Administrators and the
   process's user; nothing for anyone else). The descriptor is read by the platform's own
   functions; a directory's descriptor is read back from the file system, where Wine shows
   it as the Unix mode (the owner, SYSTEM, and Everyone for the bits of others). */
#include "win/file/fs-test-util.h"

#include <rt/dir.h>
#include <rt/err.h>
#include <rt/file.h>
#include <rt/initterm.h>
#include <rt/private-sd.h>

#include "../../../Runtime/r3/win/fs-win.h"

#include <sddl.h>

#include <set>
#include <vector>

using fstest::FsTest;

namespace {

struct AceSeen
{
    std::string strSid;
    BYTE        bType;
    BYTE        fFlags;
    ACCESS_MASK fMask;
};

std::string SidText(PSID pSid)
{
    LPWSTR pwsz = nullptr;
    if (!ConvertSidToStringSidW(pSid, &pwsz))
        return "?";
    std::string str = fstest::ToUtf8(pwsz);
    LocalFree(pwsz);
    return str;
}

std::string ProcessUserSid()
{
    HANDLE hToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken))
        return "?";
    BYTE abBuf[256];
    DWORD cb = 0;
    BOOL fOk = GetTokenInformation(hToken, TokenUser, abBuf, sizeof(abBuf), &cb);
    CloseHandle(hToken);
    return fOk ? SidText(((TOKEN_USER *)abBuf)->User.Sid) : "?";
}

/* Whether the file system keeps a descriptor as given (Windows) or derives one from the
   Unix mode (Wine): then protection, the Administrators' entry and inheritance are not
   visible, only who may access. */
bool KeepsDescriptors(const SECURITY_DESCRIPTOR_CONTROL fControl)
{
    return (fControl & SE_DACL_PROTECTED) != 0;
}

class DirPrivate : public FsTest
{
protected:
    static void SetUpTestSuite() { ASSERT_EQ(0, RTR3Init(0, nullptr, RTR3INIT_FLAG_DLL_SYSTEM32_ONLY)); }

    /* The DACL of a path as the platform reads it back, and its control word. */
    bool ReadDacl(const std::string &strPath, std::vector<AceSeen> *pvecAces, SECURITY_DESCRIPTOR_CONTROL *pfControl)
    {
        std::wstring wstrPath = fstest::LongForm(strPath);
        DWORD cbNeeded = 0;
        GetFileSecurityW(wstrPath.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &cbNeeded);
        if (!cbNeeded)
            return false;
        std::vector<BYTE> abSd(cbNeeded);
        if (!GetFileSecurityW(wstrPath.c_str(), DACL_SECURITY_INFORMATION, abSd.data(), cbNeeded, &cbNeeded))
            return false;
        DWORD dwRevision = 0;
        if (!GetSecurityDescriptorControl(abSd.data(), pfControl, &dwRevision))
            return false;
        BOOL fPresent = FALSE, fDefaulted = FALSE;
        PACL pAcl = nullptr;
        if (!GetSecurityDescriptorDacl(abSd.data(), &fPresent, &pAcl, &fDefaulted) || !fPresent || !pAcl)
            return false;
        pvecAces->clear();
        for (DWORD i = 0; i < pAcl->AceCount; i++)
        {
            ACCESS_ALLOWED_ACE *pAce = nullptr;
            if (!GetAce(pAcl, i, (void **)&pAce))
                return false;
            pvecAces->push_back({ SidText(&pAce->SidStart), pAce->Header.AceType, pAce->Header.AceFlags, pAce->Mask });
        }
        return true;
    }

    /* Nobody but SYSTEM, the Administrators and the user, each with full control; where the
       file system keeps descriptors, exactly those three, protected (fInherited: as an
       object inside the private directory sees them, inherited). */
    void ExpectPrivate(const std::string &strPath, bool fInherited)
    {
        std::vector<AceSeen> vecAces;
        SECURITY_DESCRIPTOR_CONTROL fControl = 0;
        ASSERT_TRUE(ReadDacl(strPath, &vecAces, &fControl)) << strPath << ": " << GetLastError();
        const std::string strUser = ProcessUserSid();
        const std::set<std::string> setWanted = { "S-1-5-18", "S-1-5-32-544", strUser };
        std::set<std::string> setSeen;
        for (const AceSeen &Ace : vecAces)
        {
            EXPECT_NE("S-1-1-0", Ace.strSid) << strPath << ": an entry for Everyone";
            EXPECT_TRUE(setWanted.count(Ace.strSid)) << strPath << ": an entry for " << Ace.strSid;
            EXPECT_EQ(ACCESS_ALLOWED_ACE_TYPE, Ace.bType) << Ace.strSid;
            EXPECT_EQ((ACCESS_MASK)FILE_ALL_ACCESS, Ace.fMask & FILE_ALL_ACCESS) << Ace.strSid;
            setSeen.insert(Ace.strSid);
        }
        EXPECT_TRUE(setSeen.count(strUser)) << strPath << ": the user has no entry";
        if (!KeepsDescriptors(fControl) && !fInherited)
            return;
        EXPECT_EQ(setWanted, setSeen) << strPath;
        for (const AceSeen &Ace : vecAces)
            if (fInherited)
                EXPECT_TRUE(Ace.fFlags & INHERITED_ACE) << strPath << ": " << Ace.strSid;
            else
                EXPECT_EQ(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                          Ace.fFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) << Ace.strSid;
    }

    /* Whether this file system keeps the descriptors of the directories made here. */
    bool FileSystemKeepsDescriptors()
    {
        std::string strProbe = Path("probe-sd");
        if (RT_FAILURE(RTDirMake(strProbe.c_str(), 0700, 0)))
            return false;
        std::vector<AceSeen> vecAces;
        SECURITY_DESCRIPTOR_CONTROL fControl = 0;
        bool fKeeps = ReadDacl(strProbe, &vecAces, &fControl) && KeepsDescriptors(fControl);
        RemoveDirectoryW(fstest::LongForm(strProbe).c_str());
        return fKeeps;
    }
};

/* Protected; full control, inherited by files and containers; SYSTEM, the Administrators and
   the process's user (a private directory) or the owner (a log file); no owner or group, so the
   creator's defaults apply. */
TEST_F(DirPrivate, TheDescriptorAsThePlatformReadsIt)
{
    struct { RTFSPRIVATEUSER enmUser; std::string strUser; } const aCases[] =
    {
        { RTFSPRIVATEUSER::Process, ProcessUserSid() },
        { RTFSPRIVATEUSER::Owner,   "OW" },
    };
    for (const auto &Case : aCases)
    {
        SCOPED_TRACE(Case.strUser);
        RTFSPRIVATESECDESC SecDesc;
        ASSERT_EQ(RTINF_SUCCESS, RTFsBuildPrivateSecDesc(&SecDesc, Case.enmUser));
        ASSERT_TRUE(IsValidSecurityDescriptor(&SecDesc));
        LPWSTR pwszSddl = nullptr;
        ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorW(&SecDesc, SDDL_REVISION_1,
                                                                         OWNER_SECURITY_INFORMATION
                                                                         | GROUP_SECURITY_INFORMATION
                                                                         | DACL_SECURITY_INFORMATION
                                                                         | SACL_SECURITY_INFORMATION,
                                                                         &pwszSddl, nullptr));
        std::string strSddl = fstest::ToUtf8(pwszSddl);
        LocalFree(pwszSddl);
        EXPECT_EQ("D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + Case.strUser + ")", strSddl);
        EXPECT_LE(GetSecurityDescriptorLength(&SecDesc), sizeof(SecDesc.ab));
    }
}

TEST_F(DirPrivate, Mode0700GetsTheProtectedDescriptor)
{
    std::string strDir = Path("private");
    ASSERT_EQ(RTINF_SUCCESS, RTDirMake(strDir.c_str(), 0700, 0));
    ExpectPrivate(strDir, false);

    /* Created from a template, the same. */
    char szTemplate[RTPATH_MAX];
    std::string strTemplate = Path(std::string(24, 'X'));
    memcpy(szTemplate, strTemplate.c_str(), strTemplate.size() + 1);
    ASSERT_EQ(RTINF_SUCCESS, RTDirCreateFromTemplate(szTemplate, 0700));
    ExpectPrivate(szTemplate, false);
}

TEST_F(DirPrivate, WhatIsCreatedInsideInheritsIt)
{
    if (!FileSystemKeepsDescriptors())
        GTEST_SKIP() << "this file system shows descriptors as Unix modes: inheritance is not visible";
    std::string strDir = Path("private");
    ASSERT_EQ(RTINF_SUCCESS, RTDirMake(strDir.c_str(), 0700, 0));

    char szTemplate[RTPATH_MAX];
    std::string strTemplate = strDir + "\\" + std::string(24, 'X') + ".msi";
    memcpy(szTemplate, strTemplate.c_str(), strTemplate.size() + 1);
    RTFILE hFile = NIL_RTFILE;
    ASSERT_EQ(RTINF_SUCCESS, RTFileCreateFromTemplate(&hFile, szTemplate, 0x1C000222));
    EXPECT_EQ(RTINF_SUCCESS, RTFileClose(hFile));
    ExpectPrivate(szTemplate, true);

    std::string strSub = strDir + "\\sub";
    ASSERT_TRUE(CreateDirectoryW(fstest::LongForm(strSub).c_str(), nullptr));
    ExpectPrivate(strSub, true);
}

TEST_F(DirPrivate, OtherModesKeepTheDefault)
{
    /* Only 0700 says "nobody else": other modes get what the parent hands down. */
    const uint32_t afModes[] = { 0755, 0777, 0750, 0 };
    int i = 0;
    for (uint32_t fMode : afModes)
    {
        std::string strDir = Path("d" + std::to_string(i++));
        ASSERT_EQ(RTINF_SUCCESS, RTDirMake(strDir.c_str(), fMode, 0)) << std::oct << fMode;
        std::vector<AceSeen> vecAces;
        SECURITY_DESCRIPTOR_CONTROL fControl = 0;
        if (ReadDacl(strDir, &vecAces, &fControl))
            EXPECT_FALSE(fControl & SE_DACL_PROTECTED) << std::oct << fMode;
    }
}

} // namespace
