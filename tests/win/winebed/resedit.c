/* resedit: adds a resource to a program with the platform's own resource editing functions
   (BeginUpdateResourceW, UpdateResourceW, EndUpdateResourceW), as release engineers' editors
   do after a build.
     resedit PROGRAM TYPE NAME SIZE   adds SIZE bytes (a counting pattern) as the resource of
                                      numeric TYPE and name NAME, language 1033
   Exit code 0 when the program was rewritten; otherwise 1 with the failing call on stderr. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

int wmain(int argc, wchar_t **argv)
{
    if (argc != 5)
    {
        fwprintf(stderr, L"usage: resedit PROGRAM TYPE NAME SIZE\n");
        return 2;
    }
    WORD const wType = (WORD)wcstoul(argv[2], NULL, 10);
    DWORD const cb = wcstoul(argv[4], NULL, 10);
    BYTE *pb = (BYTE *)malloc(cb ? cb : 1);
    for (DWORD i = 0; i < cb; i++)
        pb[i] = (BYTE)(i * 7 + 3);
    HANDLE hUpdate = BeginUpdateResourceW(argv[1], FALSE);
    if (!hUpdate)
    {
        fwprintf(stderr, L"BeginUpdateResourceW failed: %lu\n", GetLastError());
        return 1;
    }
    if (!UpdateResourceW(hUpdate, MAKEINTRESOURCEW(wType), argv[3], MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                         pb, cb))
    {
        fwprintf(stderr, L"UpdateResourceW failed: %lu\n", GetLastError());
        EndUpdateResourceW(hUpdate, TRUE);
        return 1;
    }
    if (!EndUpdateResourceW(hUpdate, FALSE))
    {
        fwprintf(stderr, L"EndUpdateResourceW failed: %lu\n", GetLastError());
        return 1;
    }
    free(pb);
    return 0;
}
