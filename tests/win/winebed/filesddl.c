/* filesddl: prints the access list of a file as the system describes it (SDDL, DACL only),
   for the tests that check what a program gave the files it created.
     filesddl PATH     one line "D:..." and exit code 0; exit code 1 when it cannot be read */
#include <windows.h>
#include <sddl.h>
#include <stdio.h>

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2)
        return 2;
    DWORD cbNeeded = 0;
    GetFileSecurityW(argv[1], DACL_SECURITY_INFORMATION, NULL, 0, &cbNeeded);
    PSECURITY_DESCRIPTOR pSd = cbNeeded ? LocalAlloc(LMEM_FIXED, cbNeeded) : NULL;
    if (!pSd || !GetFileSecurityW(argv[1], DACL_SECURITY_INFORMATION, pSd, cbNeeded, &cbNeeded))
        return 1;
    LPSTR pszSddl = NULL;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(pSd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                              &pszSddl, NULL))
        return 1;
    printf("%s\n", pszSddl);
    LocalFree(pszSddl);
    LocalFree(pSd);
    return 0;
}
