/* NT native interface pieces the file and directory functions need beyond what the
   platform headers (<winternl.h>) declare. All functions live in ntdll.dll. */
#ifndef RT_R3_NT_INTERNAL_NT_H
#define RT_R3_NT_INTERNAL_NT_H

#include <windows.h>
#include <winternl.h>

/* ---- Status values (not all are reachable through <winternl.h> without <ntstatus.h>) ---- */
namespace rtnt {
constexpr NTSTATUS kStatusSuccess               = (NTSTATUS)0x00000000L;
constexpr NTSTATUS kStatusBufferOverflow        = (NTSTATUS)0x80000005L;
constexpr NTSTATUS kStatusNoMoreFiles           = (NTSTATUS)0x80000006L;
constexpr NTSTATUS kStatusNoMoreEntries         = (NTSTATUS)0x8000001AL;
constexpr NTSTATUS kStatusNotImplemented        = (NTSTATUS)0xC0000002L;
constexpr NTSTATUS kStatusInvalidInfoClass      = (NTSTATUS)0xC0000003L;
constexpr NTSTATUS kStatusInvalidParameter      = (NTSTATUS)0xC000000DL;
constexpr NTSTATUS kStatusNoSuchFile            = (NTSTATUS)0xC000000FL;
constexpr NTSTATUS kStatusAccessDenied          = (NTSTATUS)0xC0000022L;
constexpr NTSTATUS kStatusObjectTypeMismatch    = (NTSTATUS)0xC0000024L;
constexpr NTSTATUS kStatusObjectNameInvalid     = (NTSTATUS)0xC0000033L;
constexpr NTSTATUS kStatusSharingViolation      = (NTSTATUS)0xC0000043L;
constexpr NTSTATUS kStatusInvalidParameterMix   = (NTSTATUS)0xC00000F7L;
} // namespace rtnt

#ifndef NT_SUCCESS
# define NT_SUCCESS(st) ((NTSTATUS)(st) >= 0)
#endif

/* ---- Access rights of object directories ---- */
#ifndef DIRECTORY_QUERY
# define DIRECTORY_QUERY               0x0001
# define DIRECTORY_TRAVERSE            0x0002
# define DIRECTORY_CREATE_OBJECT       0x0004
# define DIRECTORY_CREATE_SUBDIRECTORY 0x0008
# define DIRECTORY_ALL_ACCESS          (STANDARD_RIGHTS_REQUIRED | 0xF)
#endif

/* One entry of NtQueryDirectoryObject: the object's name and its type name. */
typedef struct _OBJECT_DIRECTORY_INFORMATION
{
    UNICODE_STRING Name;
    UNICODE_STRING TypeName;
} OBJECT_DIRECTORY_INFORMATION, *POBJECT_DIRECTORY_INFORMATION;

/* FileAllInformation's fixed part (the name follows) is 104 bytes on both word sizes. */
static_assert(sizeof(FILE_ALL_INFORMATION) == 104, "FILE_ALL_INFORMATION fixed part");
static_assert(sizeof(FILE_BASIC_INFORMATION) == 40, "FILE_BASIC_INFORMATION");
static_assert(sizeof(FILE_ATTRIBUTE_TAG_INFORMATION) == 8, "FILE_ATTRIBUTE_TAG_INFORMATION");
static_assert(sizeof(FILE_NETWORK_OPEN_INFORMATION) == 56, "FILE_NETWORK_OPEN_INFORMATION");

extern "C" {
NTSYSAPI NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE FileHandle, HANDLE Event, PIO_APC_ROUTINE ApcRoutine,
                                             PVOID ApcContext, PIO_STATUS_BLOCK IoStatusBlock,
                                             PVOID FileInformation, ULONG Length,
                                             FILE_INFORMATION_CLASS FileInformationClass,
                                             BOOLEAN ReturnSingleEntry, PUNICODE_STRING FileName,
                                             BOOLEAN RestartScan);
NTSYSAPI NTSTATUS NTAPI NtOpenDirectoryObject(PHANDLE DirectoryHandle, ACCESS_MASK DesiredAccess,
                                              POBJECT_ATTRIBUTES ObjectAttributes);
NTSYSAPI NTSTATUS NTAPI NtQueryDirectoryObject(HANDLE DirectoryHandle, PVOID Buffer, ULONG Length,
                                               BOOLEAN ReturnSingleEntry, BOOLEAN RestartScan,
                                               PULONG Context, PULONG ReturnLength);
NTSYSAPI WCHAR NTAPI RtlUpcaseUnicodeChar(WCHAR SourceCharacter);
}

/* NtQueryFullAttributesFile is optional (resolved at start-up); reached through a pointer. */
typedef NTSTATUS (NTAPI *PFNNTQUERYFULLATTRIBUTESFILE)(POBJECT_ATTRIBUTES ObjectAttributes,
                                                       PFILE_NETWORK_OPEN_INFORMATION FileInformation);

/* Object attributes for an NT name relative to hRoot (null for absolute names). */
inline RT_SIZE_HINT_NOINLINE(rtNtInitObjAttr) void rtNtInitObjAttr(OBJECT_ATTRIBUTES *pObjAttr, UNICODE_STRING *pName, ULONG fAttrs, HANDLE hRoot)
{
    pObjAttr->Length = sizeof(*pObjAttr);
    pObjAttr->RootDirectory = hRoot;
    pObjAttr->ObjectName = pName;
    pObjAttr->Attributes = fAttrs;
    pObjAttr->SecurityDescriptor = NULL;
    pObjAttr->SecurityQualityOfService = NULL;
}

#endif
