/* The security descriptor of a private directory or file, built as data: a protected DACL
   that gives full control to SYSTEM, the Administrators and the user the process runs as (or
   the object's owner), each inherited by the files and directories created inside, and
   nothing to anyone else.
   An object created with it does not take over the parent's permissions, so a private
   directory or log file under a shared parent (C:\Windows\Temp in a SYSTEM run) stays
   private. */
#include <rt/private-sd.h>

#include "fs-win.h"
#include "init-win.h"

#include <rt/err.h>

extern "C" {
NTSYSAPI NTSTATUS NTAPI NtOpenProcessToken(HANDLE hProcess, ACCESS_MASK fDesiredAccess, PHANDLE phToken);
NTSYSAPI NTSTATUS NTAPI NtQueryInformationToken(HANDLE hToken, TOKEN_INFORMATION_CLASS enmClass, PVOID pvInfo,
                                                 ULONG cbInfo, PULONG pcbReturned);
}

namespace {

/* S-1-5-18, S-1-5-32-544 and S-1-3-4. */
struct RTFSWELLKNOWNSID
{
    uint8_t  bRevision;
    uint8_t  cSubAuthorities;
    uint8_t  abAuthority[6];
    uint32_t au32SubAuthorities[2];
};
constexpr RTFSWELLKNOWNSID g_SidLocalSystem    = { SID_REVISION, 1, { 0, 0, 0, 0, 0, 5 }, { 18, 0 } };
constexpr RTFSWELLKNOWNSID g_SidAdministrators = { SID_REVISION, 2, { 0, 0, 0, 0, 0, 5 }, { 32, 544 } };
constexpr RTFSWELLKNOWNSID g_SidOwnerRights    = { SID_REVISION, 1, { 0, 0, 0, 0, 0, 3 }, { 4, 0 } };

size_t rtFsSidLength(const void *pvSid)
{
    return 8 + 4 * (size_t)((const uint8_t *)pvSid)[1];
}

bool rtFsSidEqual(const void *pvSid1, const void *pvSid2)
{
    size_t cb = rtFsSidLength(pvSid1);
    return cb == rtFsSidLength(pvSid2) && __builtin_memcmp(pvSid1, pvSid2, cb) == 0;
}

/* The token's user record: the SID follows the fixed part, so it is never larger than the
   room the descriptor keeps for the user's entry. */
union RTFSTOKENUSER
{
    TOKEN_USER User;
    uint8_t    ab[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
};

/* The user of the process's token (not of a thread's impersonation token). */
int rtFsQueryProcessUser(RTFSTOKENUSER *pBuf)
{
    HANDLE hToken = NULL;
    NTSTATUS rcNt = NtOpenProcessToken(kWinProcessSelf, TOKEN_QUERY, &hToken);
    if (NT_SUCCESS(rcNt))
    {
        ULONG cbReturned = 0;
        rcNt = NtQueryInformationToken(hToken, TokenUser, pBuf, sizeof(*pBuf), &cbReturned);
        NtClose(hToken);
    }
    return NT_SUCCESS(rcNt) ? RTINF_SUCCESS : RTErrConvertFromNtStatus(rcNt);
}

/* Appends one allow-ACE with full control, inherited by files and subdirectories. */
size_t rtFsAppendFullControlAce(uint8_t *pbAce, const void *pvSid)
{
    size_t cbSid = rtFsSidLength(pvSid);
    size_t cbAce = __builtin_offsetof(ACCESS_ALLOWED_ACE, SidStart) + cbSid;
    ACCESS_ALLOWED_ACE *pAce = (ACCESS_ALLOWED_ACE *)pbAce;
    pAce->Header.AceType  = ACCESS_ALLOWED_ACE_TYPE;
    pAce->Header.AceFlags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    pAce->Header.AceSize  = (WORD)cbAce;
    pAce->Mask            = FILE_ALL_ACCESS;
    __builtin_memcpy(&pAce->SidStart, pvSid, cbSid);
    return cbAce;
}

} // namespace

int RTFsBuildPrivateSecDesc(RTFSPRIVATESECDESC *pSecDesc, RTFSPRIVATEUSER enmUser)
{
    RTFSTOKENUSER TokenUser;
    const void *pvUser = &g_SidOwnerRights;
    if (enmUser != RTFSPRIVATEUSER::Owner)
    {
        int rc = rtFsQueryProcessUser(&TokenUser);
        if (RT_FAILURE(rc))
            return rc;
        pvUser = TokenUser.User.User.Sid;
    }

    __builtin_memset(pSecDesc, 0, sizeof(*pSecDesc));
    SECURITY_DESCRIPTOR_RELATIVE *pHdr = (SECURITY_DESCRIPTOR_RELATIVE *)pSecDesc->ab;
    pHdr->Revision = SECURITY_DESCRIPTOR_REVISION;
    pHdr->Control  = SE_SELF_RELATIVE | SE_DACL_PRESENT | SE_DACL_PROTECTED;
    pHdr->Dacl     = sizeof(*pHdr);
    /* No owner and no group: the system puts in the token's defaults. */

    ACL *pAcl = (ACL *)&pSecDesc->ab[sizeof(*pHdr)];
    uint8_t *pbAce = (uint8_t *)(pAcl + 1);
    WORD cAces = 0;
    pbAce += rtFsAppendFullControlAce(pbAce, &g_SidLocalSystem), cAces++;
    pbAce += rtFsAppendFullControlAce(pbAce, &g_SidAdministrators), cAces++;
    /* A SYSTEM run's user is SYSTEM: no second entry for the same account. */
    if (!rtFsSidEqual(pvUser, &g_SidLocalSystem) && !rtFsSidEqual(pvUser, &g_SidAdministrators))
        pbAce += rtFsAppendFullControlAce(pbAce, pvUser), cAces++;
    pAcl->AclRevision = ACL_REVISION;
    pAcl->AclSize     = (WORD)(pbAce - (uint8_t *)pAcl);
    pAcl->AceCount    = cAces;
    return RTINF_SUCCESS;
}
