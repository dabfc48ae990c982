/* NT status values to status codes. Pure table code, so it lives with the portable runtime
   and is tested natively; the Windows callers pass their NTSTATUS straight in. */
#include <rt/err.h>

int RTErrConvertFromNtStatus(int32_t rcNt)
{
    switch ((uint32_t)rcNt)
    {
        case 0x00000000: return RTINF_SUCCESS;                  /* STATUS_SUCCESS */

        case 0x000000c0:                                        /* STATUS_USER_APC */
        case 0x00000101: return RTERR_INTERRUPTED;              /* STATUS_ALERTED */

        case 0x80000002:                                        /* STATUS_DATATYPE_MISALIGNMENT */
        case 0xc0000005: return RTERR_INVALID_POINTER;          /* STATUS_ACCESS_VIOLATION */

        case 0x80000006:                                        /* STATUS_NO_MORE_FILES */
        case 0x8000001a: return RTERR_NO_MORE_FILES;            /* STATUS_NO_MORE_ENTRIES */

        case 0xc0000003: return RTERR_INVALID_FUNCTION;         /* STATUS_INVALID_INFO_CLASS */
        case 0xc0000008: return RTERR_INVALID_HANDLE;           /* STATUS_INVALID_HANDLE */

        case 0xc000000d:                                        /* STATUS_INVALID_PARAMETER */
        case 0xc00000ef: case 0xc00000f0: case 0xc00000f1:      /* STATUS_INVALID_PARAMETER_1..3 */
        case 0xc00000f2: case 0xc00000f3: case 0xc00000f4:      /* STATUS_INVALID_PARAMETER_4..6 */
        case 0xc00000f5: case 0xc00000f6: case 0xc00000f7:      /* STATUS_INVALID_PARAMETER_7..9 */
        case 0xc00000f8: case 0xc00000f9: case 0xc00000fa:      /* STATUS_INVALID_PARAMETER_10..12 */
            return RTERR_INVALID_PARAMETER;

        case 0xc000000e:                                        /* STATUS_NO_SUCH_DEVICE */
        case 0xc000000f:                                        /* STATUS_NO_SUCH_FILE */
        case 0xc0000034: return RTERR_FILE_NOT_FOUND;           /* STATUS_OBJECT_NAME_NOT_FOUND */

        case 0xc0000010: return RTERR_DEV_INVALID_REQUEST;      /* STATUS_INVALID_DEVICE_REQUEST */
        case 0xc0000013: return RTERR_NO_MEDIA;                 /* STATUS_NO_MEDIA_IN_DEVICE */
        case 0xc0000017: return RTERR_NO_MEMORY;                /* STATUS_NO_MEMORY */
        case 0xc0000022: return RTERR_ACCESS_DENIED;            /* STATUS_ACCESS_DENIED */
        case 0xc0000024: return RTERR_OBJECT_TYPE_MISMATCH;     /* STATUS_OBJECT_TYPE_MISMATCH */

        case 0xc0000033:                                        /* STATUS_OBJECT_NAME_INVALID */
        case 0xc0000039:                                        /* STATUS_OBJECT_PATH_INVALID */
        case 0xc000003b: return RTERR_INVALID_NAME;             /* STATUS_OBJECT_PATH_SYNTAX_BAD */

        case 0xc000003a: return RTERR_PATH_NOT_FOUND;           /* STATUS_OBJECT_PATH_NOT_FOUND */
        case 0xc0000043: return RTERR_SHARING_VIOLATION;        /* STATUS_SHARING_VIOLATION */
        case 0xc000006d: return RTERR_AUTHENTICATION_FAILURE;   /* STATUS_LOGON_FAILURE */
        case 0xc00000ba: return RTERR_IS_A_DIRECTORY;           /* STATUS_FILE_IS_A_DIRECTORY */
        case 0xc00000be: return RTERR_NET_PATH_NOT_FOUND;       /* STATUS_BAD_NETWORK_PATH */
        case 0xc00000c4: return RTERR_NET_IO_ERROR;             /* STATUS_UNEXPECTED_NETWORK_ERROR */
        case 0xc0000101: return RTERR_DIR_NOT_EMPTY;            /* STATUS_DIRECTORY_NOT_EMPTY */
        case 0xc0000103: return RTERR_NOT_A_DIRECTORY;          /* STATUS_NOT_A_DIRECTORY */
        case 0xc0000190: return RTERR_TRUST_FAILURE;            /* STATUS_TRUST_FAILURE */
        case 0xc0000280: return RTERR_TOO_MANY_SYMLINKS;        /* STATUS_REPARSE_POINT_NOT_RESOLVED */
        case 0xc0000428: return RTERR_IMAGE_HASH_INVALID;       /* STATUS_INVALID_IMAGE_HASH */
    }
    /* No release log exists in this program to report an unmapped status to. */
    return RTERR_UNMAPPED_ERROR;
}
