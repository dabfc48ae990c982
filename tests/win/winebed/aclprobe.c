/* aclprobe PATH: how the platform reads back the DACL of a file or directory, for the tests
   of private directories. Writes one "key=value" line each to standard output:
     user=SID         the user of this process's token
     control=0xNNNN   the descriptor's control word
     ace=SID,TYPE,FLAGS,MASK   one line per entry, in order (numbers in hex)
   Exit code 0, or 1 when the descriptor cannot be read. */
#include <windows.h>
#include <sddl.h>
#include <stdio.h>
#include <stdlib.h>

static void printSid(const char *pszKey, PSID pSid)
{
    LPSTR psz = NULL;
    if (ConvertSidToStringSidA(pSid, &psz))
    {
        printf("%s%s", pszKey, psz);
        LocalFree(psz);
    }
    else
        printf("%s?", pszKey);
}

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2)
        return 2;

    HANDLE hToken = NULL;
    BYTE abUser[256];
    DWORD cb = 0;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken)
        && GetTokenInformation(hToken, TokenUser, abUser, sizeof(abUser), &cb))
    {
        printSid("user=", ((TOKEN_USER *)abUser)->User.Sid);
        printf("\n");
    }
    if (hToken)
        CloseHandle(hToken);

    DWORD cbNeeded = 0;
    GetFileSecurityW(argv[1], DACL_SECURITY_INFORMATION, NULL, 0, &cbNeeded);
    BYTE *pbSd = cbNeeded ? (BYTE *)malloc(cbNeeded) : NULL;
    if (!pbSd || !GetFileSecurityW(argv[1], DACL_SECURITY_INFORMATION, pbSd, cbNeeded, &cbNeeded))
    {
        printf("error=%lu\n", GetLastError());
        return 1;
    }
    SECURITY_DESCRIPTOR_CONTROL fControl = 0;
    DWORD dwRevision = 0;
    GetSecurityDescriptorControl(pbSd, &fControl, &dwRevision);
    printf("control=%#x\n", (unsigned)fControl);
    BOOL fPresent = FALSE, fDefaulted = FALSE;
    PACL pAcl = NULL;
    if (!GetSecurityDescriptorDacl(pbSd, &fPresent, &pAcl, &fDefaulted) || !fPresent || !pAcl)
    {
        printf("dacl=none\n"); /* no DACL: everybody has full access */
        return 0;
    }
    for (DWORD i = 0; i < pAcl->AceCount; i++)
    {
        ACCESS_ALLOWED_ACE *pAce = NULL;
        if (!GetAce(pAcl, i, (void **)&pAce))
            return 1;
        printSid("ace=", &pAce->SidStart);
        printf(",%x,%x,%lx\n", pAce->Header.AceType, pAce->Header.AceFlags, (unsigned long)pAce->Mask);
    }
    free(pbSd);
    return 0;
}
