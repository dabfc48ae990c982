/* Describing names in the NT object namespace: the root, or an entry of an object
   directory, described by its type. */
#include <windows.h>
#include <winternl.h>

#include <rt/err.h>
#include <rt/mem.h>

#include "fs-win.h"
#include "../nt/internal-nt.h"

namespace {

bool rtFsNtNameEquals(const UNICODE_STRING *p1, const UNICODE_STRING *p2)
{
    return p1->Length == p2->Length && __builtin_memcmp(p1->Buffer, p2->Buffer, p1->Length) == 0;
}

/* Mode words of objects in the NT object namespace. */
constexpr uint32_t kModeObjDirectory = RTFS_DOS_DIRECTORY | RTFS_TYPE_DIRECTORY | 0777;       /* 0x1041FF */
constexpr uint32_t kModeObjSymlink   = RTFS_DOS_NT_REPARSE_POINT | RTFS_TYPE_SYMLINK | 0777; /* 0x400A1FF */
constexpr uint32_t kModeObjDevice    = RTFS_DOS_NT_DEVICE | RTFS_TYPE_DEV_CHAR | 0666;       /* 0x4021B6 */
constexpr uint32_t kModeObjOther     = RTFS_DOS_NT_NORMAL | RTFS_TYPE_FILE | 0666;           /* 0x8081B6 */
static_assert(kModeObjDirectory == 0x1041FF && kModeObjSymlink == 0x400A1FF, "object modes");
static_assert(kModeObjDevice == 0x4021B6 && kModeObjOther == 0x8081B6, "object modes");

/* Object type names with a mode of their own (one text of NUL-terminated names), and those
   modes, then the mode of any other type (the lookup's index for no match). */
constexpr char kObjTypeNames[] = "Directory\0SymbolicLink\0Device";
constexpr unsigned kcObjTypeNames = 3;
constexpr uint32_t kObjTypeModes[kcObjTypeNames + 1] = { kModeObjDirectory, kModeObjSymlink, kModeObjDevice, kModeObjOther };
static_assert(rtFsCountPackedNames(kObjTypeNames, sizeof(kObjTypeNames)) == kcObjTypeNames, "one mode per name");

uint32_t rtFsObjDirModeOfType(const UNICODE_STRING *pTypeName)
{
    return kObjTypeModes[rtFsFindPackedName((const uint16_t *)pTypeName->Buffer, pTypeName->Length / sizeof(WCHAR),
                                            kObjTypeNames, kcObjTypeNames)];
}

void rtFsObjSetObjDirMode(RTFSOBJDESC *pObjInfo, RTFSOBJEXTRA enmExtra, uint32_t fMode)
{
    uint8_t *pb = (uint8_t *)pObjInfo;
    for (size_t i = 0; i < sizeof(*pObjInfo); i++)
        pb[i] = 0;
    pObjInfo->fMode = fMode;
    rtFsObjSetDefaultExtra(pObjInfo, enmExtra);
}

/* The mode of the final name's entry in its parent object directory. */
int rtFsFindObjDirEntryMode(const UNICODE_STRING *pName, HANDLE hRootDir, uint32_t *pfMode)
{
    UNICODE_STRING Parent, Final;
    rtFsSplitNtName(pName, &Parent, &Final);
    OBJECT_ATTRIBUTES ObjAttr;
    rtNtInitObjAttr(&ObjAttr, &Parent, OBJ_CASE_INSENSITIVE, hRootDir);
    HANDLE hObjDir = NULL;
    NTSTATUS rcNt = NtOpenDirectoryObject(&hObjDir, DIRECTORY_QUERY | DIRECTORY_TRAVERSE, &ObjAttr);
    if (!NT_SUCCESS(rcNt))
        return RTErrConvertFromNtStatus(rcNt);

    uint8_t *pbBuf = (uint8_t *)rtFsAllocListBuf();
    if (!pbBuf)
    {
        NtClose(hObjDir);
        return RTERR_NO_MEMORY;
    }
    /* One entry at a time until the final name's. */
    const OBJECT_DIRECTORY_INFORMATION *pEntry = (const OBJECT_DIRECTORY_INFORMATION *)pbBuf;
    ULONG uContext = 0;
    BOOLEAN fRestart = TRUE;
    for (;;)
    {
        ULONG cbReturned = 0;
        rcNt = NtQueryDirectoryObject(hObjDir, pbBuf, RTFS_LIST_BUF_SIZE, TRUE, fRestart, &uContext, &cbReturned);
        fRestart = FALSE;
        if (!NT_SUCCESS(rcNt) || (pEntry->Name.Buffer && rtFsNtNameEquals(&pEntry->Name, &Final)))
            break;
    }
    int rc = RTINF_SUCCESS;
    if (NT_SUCCESS(rcNt))
        *pfMode = rtFsObjDirModeOfType(&pEntry->TypeName);
    else
    {
        /* The listing's end (or a directory without entries) means no such name. */
        rc = RTErrConvertFromNtStatus(rcNt);
        if (rc == RTERR_NO_MORE_FILES)
            rc = RTERR_FILE_NOT_FOUND;
    }
    RTMemFree(pbBuf);
    NtClose(hObjDir);
    return rc;
}

} // namespace

int rtFsQueryNtObjectDir(const UNICODE_STRING *pName, HANDLE hRootDir, RTFSOBJDESC *pObjInfo, RTFSOBJEXTRA enmExtra)
{
    /* "\" alone is the root object directory. */
    uint32_t fMode = kModeObjDirectory;
    int rc = RTINF_SUCCESS;
    if (pName->Length != sizeof(WCHAR) || pName->Buffer[0] != L'\\')
        rc = rtFsFindObjDirEntryMode(pName, hRootDir, &fMode);
    if (RT_SUCCESS(rc))
        rtFsObjSetObjDirMode(pObjInfo, enmExtra, fMode);
    return rc;
}

void *rtFsAllocListBuf(void)
{
    return RTMemAlloc(RTFS_LIST_BUF_SIZE);
}

/* Splits an NT name at its last separator (one trailing '\' ignored). */
void rtFsSplitNtName(const UNICODE_STRING *pName, UNICODE_STRING *pParent, UNICODE_STRING *pFinal)
{
    size_t cwc = pName->Length / sizeof(WCHAR);
    const WCHAR *pwc = pName->Buffer;
    if (cwc > 1 && pwc[cwc - 1] == L'\\')
        cwc--;
    size_t offSep = cwc;
    while (offSep > 0 && pwc[offSep - 1] != L'\\')
        offSep--;
    pFinal->Buffer = (PWSTR)&pwc[offSep];
    pFinal->Length = pFinal->MaximumLength = (USHORT)((cwc - offSep) * sizeof(WCHAR));
    if (offSep == 0)
    {
        static WCHAR s_wszDot[] = L".";
        pParent->Buffer = s_wszDot;
        pParent->Length = sizeof(WCHAR);
        pParent->MaximumLength = sizeof(s_wszDot);
        return;
    }
    size_t cwcParent = offSep - 1;          /* without the separator */
    if (cwcParent == 0)
        cwcParent = 1;                      /* the root '\' itself */
    pParent->Buffer = (PWSTR)pwc;
    pParent->Length = pParent->MaximumLength = (USHORT)(cwcParent * sizeof(WCHAR));
}

