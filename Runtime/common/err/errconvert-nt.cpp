/* NT status values to status codes. Pure table code, so it lives with the portable runtime
   and is tested natively; the Windows callers pass their NTSTATUS straight in. */
#include "errconvert-map.h"

namespace {

/* Every mapped status has facility 0 and a code below 0x4000, so it is keyed in 16 bits:
   the severity (bits 30-31) on top of the 14-bit code. */
constexpr uint16_t rtErrNtKey(uint32_t uNtStatus)
{
    return (uint16_t)((uNtStatus >> 16) | (uNtStatus & 0x3fff));
}
constexpr uint32_t RTERR_NT_KEY_LOST_BITS = UINT32_C(0x3fffc000);

constexpr RTERRCODEMAP g_aNtStatuses[] =
{
    { rtErrNtKey(0x00000000), RTINF_SUCCESS },                  /* STATUS_SUCCESS */
    { rtErrNtKey(0x000000c0), RTERR_INTERRUPTED },              /* STATUS_USER_APC */
    { rtErrNtKey(0x00000101), RTERR_INTERRUPTED },              /* STATUS_ALERTED */
    { rtErrNtKey(0x80000002), RTERR_INVALID_POINTER },          /* STATUS_DATATYPE_MISALIGNMENT */
    { rtErrNtKey(0xc0000005), RTERR_INVALID_POINTER },          /* STATUS_ACCESS_VIOLATION */
    { rtErrNtKey(0x80000006), RTERR_NO_MORE_FILES },            /* STATUS_NO_MORE_FILES */
    { rtErrNtKey(0x8000001a), RTERR_NO_MORE_FILES },            /* STATUS_NO_MORE_ENTRIES */
    { rtErrNtKey(0xc0000003), RTERR_INVALID_FUNCTION },         /* STATUS_INVALID_INFO_CLASS */
    { rtErrNtKey(0xc0000008), RTERR_INVALID_HANDLE },           /* STATUS_INVALID_HANDLE */
    { rtErrNtKey(0xc000000d), RTERR_INVALID_PARAMETER },        /* STATUS_INVALID_PARAMETER */
    { rtErrNtKey(0xc000000e), RTERR_FILE_NOT_FOUND },           /* STATUS_NO_SUCH_DEVICE */
    { rtErrNtKey(0xc000000f), RTERR_FILE_NOT_FOUND },           /* STATUS_NO_SUCH_FILE */
    { rtErrNtKey(0xc0000034), RTERR_FILE_NOT_FOUND },           /* STATUS_OBJECT_NAME_NOT_FOUND */
    { rtErrNtKey(0xc0000010), RTERR_DEV_INVALID_REQUEST },      /* STATUS_INVALID_DEVICE_REQUEST */
    { rtErrNtKey(0xc0000013), RTERR_NO_MEDIA },                 /* STATUS_NO_MEDIA_IN_DEVICE */
    { rtErrNtKey(0xc0000017), RTERR_NO_MEMORY },                /* STATUS_NO_MEMORY */
    { rtErrNtKey(0xc0000022), RTERR_ACCESS_DENIED },            /* STATUS_ACCESS_DENIED */
    { rtErrNtKey(0xc0000024), RTERR_OBJECT_TYPE_MISMATCH },     /* STATUS_OBJECT_TYPE_MISMATCH */
    { rtErrNtKey(0xc0000033), RTERR_INVALID_NAME },             /* STATUS_OBJECT_NAME_INVALID */
    { rtErrNtKey(0xc0000039), RTERR_INVALID_NAME },             /* STATUS_OBJECT_PATH_INVALID */
    { rtErrNtKey(0xc000003b), RTERR_INVALID_NAME },             /* STATUS_OBJECT_PATH_SYNTAX_BAD */
    { rtErrNtKey(0xc000003a), RTERR_PATH_NOT_FOUND },           /* STATUS_OBJECT_PATH_NOT_FOUND */
    { rtErrNtKey(0xc0000043), RTERR_SHARING_VIOLATION },        /* STATUS_SHARING_VIOLATION */
    { rtErrNtKey(0xc000006d), RTERR_AUTHENTICATION_FAILURE },   /* STATUS_LOGON_FAILURE */
    { rtErrNtKey(0xc00000ba), RTERR_IS_A_DIRECTORY },           /* STATUS_FILE_IS_A_DIRECTORY */
    { rtErrNtKey(0xc00000be), RTERR_NET_PATH_NOT_FOUND },       /* STATUS_BAD_NETWORK_PATH */
    { rtErrNtKey(0xc00000c4), RTERR_NET_IO_ERROR },             /* STATUS_UNEXPECTED_NETWORK_ERROR */
    { rtErrNtKey(0xc0000101), RTERR_DIR_NOT_EMPTY },            /* STATUS_DIRECTORY_NOT_EMPTY */
    { rtErrNtKey(0xc0000103), RTERR_NOT_A_DIRECTORY },          /* STATUS_NOT_A_DIRECTORY */
    { rtErrNtKey(0xc0000190), RTERR_TRUST_FAILURE },            /* STATUS_TRUST_FAILURE */
    { rtErrNtKey(0xc0000280), RTERR_TOO_MANY_SYMLINKS },        /* STATUS_REPARSE_POINT_NOT_RESOLVED */
    { rtErrNtKey(0xc0000428), RTERR_IMAGE_HASH_INVALID },       /* STATUS_INVALID_IMAGE_HASH */
};

} // namespace

int RTErrConvertFromNtStatus(int32_t rcNt)
{
    uint32_t const uNtStatus = (uint32_t)rcNt;

    /* STATUS_INVALID_PARAMETER_1 .. STATUS_INVALID_PARAMETER_12. */
    if (uNtStatus >= 0xc00000ef && uNtStatus <= 0xc00000fa)
        return RTERR_INVALID_PARAMETER;

    /* No release log exists in this program to report an unmapped status to. */
    if (uNtStatus & RTERR_NT_KEY_LOST_BITS)
        return RTERR_UNMAPPED_ERROR;
    return rtErrMapCode(g_aNtStatuses, RT_ELEMENTS(g_aNtStatuses), rtErrNtKey(uNtStatus));
}
