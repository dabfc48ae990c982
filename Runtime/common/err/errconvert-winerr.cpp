/* Win32 and Windows Sockets error codes to status codes. Pure table code, tested natively. */
#include <rt/err.h>

int RTErrConvertFromWinError(uint32_t uNativeCode)
{
    /* Windows Sockets errors 10036..10059 map one to one onto -436..-459. */
    if (uNativeCode >= 10036 && uNativeCode <= 10059)
        return -(int)(uNativeCode - 9600);

    switch (uNativeCode)
    {
        case 0:             return RTINF_SUCCESS;                   /* ERROR_SUCCESS */

        case 87:                                                    /* ERROR_INVALID_PARAMETER */
        case 160:                                                   /* ERROR_BAD_ARGUMENTS */
        case 1004:                                                  /* ERROR_INVALID_FLAGS */
        case 10022:         return RTERR_INVALID_PARAMETER;         /* WSAEINVAL */

        case 6:                                                     /* ERROR_INVALID_HANDLE */
        case 130:                                                   /* ERROR_DIRECT_ACCESS_HANDLE */
        case 10009:         return RTERR_INVALID_HANDLE;            /* WSAEBADF */

        case 487:                                                   /* ERROR_INVALID_ADDRESS */
        case 998:                                                   /* ERROR_NOACCESS */
        case 10014:         return RTERR_INVALID_POINTER;           /* WSAEFAULT */

        case 8:                                                     /* ERROR_NOT_ENOUGH_MEMORY */
        case 14:                                                    /* ERROR_OUTOFMEMORY */
        case 1450:          return RTERR_NO_MEMORY;                 /* ERROR_NO_SYSTEM_RESOURCES */

        case 1056:          return RTERR_ALREADY_RUNNING;           /* ERROR_SERVICE_ALREADY_RUNNING */
        case 4390:          return RTERR_NOT_SYMLINK;               /* ERROR_NOT_A_REPARSE_POINT */
        case 1:             return RTERR_INVALID_FUNCTION;          /* ERROR_INVALID_FUNCTION */
        case 50:            return RTERR_NOT_SUPPORTED;             /* ERROR_NOT_SUPPORTED */

        case 5:                                                     /* ERROR_ACCESS_DENIED */
        case 10013:         return RTERR_ACCESS_DENIED;             /* WSAEACCES */

        case 995:                                                   /* ERROR_OPERATION_ABORTED */
        case 10004:         return RTERR_INTERRUPTED;               /* WSAEINTR */

        case 121:                                                   /* ERROR_SEM_TIMEOUT */
        case 258:                                                   /* WAIT_TIMEOUT */
        case 1053:                                                  /* ERROR_SERVICE_REQUEST_TIMEOUT */
        case 1121:                                                  /* ERROR_COUNTER_TIMEOUT */
        case 1460:                                                  /* ERROR_TIMEOUT */
        case 10060:         return RTERR_TIMEOUT;                   /* WSAETIMEDOUT */

        case 111:                                                   /* ERROR_BUFFER_OVERFLOW */
        case 122:           return RTERR_BUFFER_OVERFLOW;           /* ERROR_INSUFFICIENT_BUFFER */

        case 164:           return RTERR_MAX_THREADS;               /* ERROR_MAX_THRDS_REACHED */

        case 89:                                                    /* ERROR_NO_PROC_SLOTS */
        case 10067:         return RTERR_MAX_PROCESSES;             /* WSAEPROCLIM */

        case 156:                                                   /* ERROR_SIGNAL_REFUSED */
        case 205:           return RTERR_SIGNAL_REFUSED;            /* ERROR_NO_SIGNAL_SENT */
        case 162:           return RTERR_SIGNAL_PENDING;            /* ERROR_SIGNAL_PENDING */
        case 209:           return RTERR_SIGNAL_INVALID;            /* ERROR_INVALID_SIGNAL_NUMBER */
        case 1705:          return RTERR_INVALID_UUID_FORMAT;       /* RPC_S_INVALID_STRING_UUID */

        case 10035:                                                 /* WSAEWOULDBLOCK */
        case 11002:         return RTERR_TRY_AGAIN;                 /* WSATRY_AGAIN */

        case 1113:          return RTERR_NO_TRANSLATION;            /* ERROR_NO_UNICODE_TRANSLATION */
        case 1223:          return RTERR_CANCELLED;                 /* ERROR_CANCELLED */

        case 1060:                                                  /* ERROR_SERVICE_DOES_NOT_EXIST */
        case 1168:          return RTERR_NOT_FOUND;                 /* ERROR_NOT_FOUND */

        case 1272:                                                  /* guest logon blocked */
        case 1326:                                                  /* ERROR_LOGON_FAILURE */
        case 1788:                                                  /* ERROR_TRUSTED_DOMAIN_FAILURE */
        case 1789:          return RTERR_AUTHENTICATION_FAILURE;    /* ERROR_TRUSTED_RELATIONSHIP_FAILURE */

        case 110:           return RTERR_OPEN_FAILED;               /* ERROR_OPEN_FAILED */
        case 2:             return RTERR_FILE_NOT_FOUND;            /* ERROR_FILE_NOT_FOUND */
        case 3:             return RTERR_PATH_NOT_FOUND;            /* ERROR_PATH_NOT_FOUND */

        case 123:                                                   /* ERROR_INVALID_NAME */
        case 161:                                                   /* ERROR_BAD_PATHNAME */
        case 1200:          return RTERR_INVALID_NAME;              /* ERROR_BAD_DEVICE */

        case 80:                                                    /* ERROR_FILE_EXISTS */
        case 183:           return RTERR_ALREADY_EXISTS;            /* ERROR_ALREADY_EXISTS */

        case 4:                                                     /* ERROR_TOO_MANY_OPEN_FILES */
        case 10024:         return RTERR_TOO_MANY_OPEN_FILES;       /* WSAEMFILE */

        case 25:            return RTERR_SEEK;                      /* ERROR_SEEK */
        case 131:           return RTERR_NEGATIVE_SEEK;             /* ERROR_NEGATIVE_SEEK */
        case 132:           return RTERR_SEEK_ON_DEVICE;            /* ERROR_SEEK_ON_DEVICE */
        case 38:            return RTERR_EOF;                       /* ERROR_HANDLE_EOF */
        case 30:            return RTERR_READ_ERROR;                /* ERROR_READ_FAULT */
        case 29:            return RTERR_WRITE_ERROR;               /* ERROR_WRITE_FAULT */
        case 19:            return RTERR_WRITE_PROTECT;             /* ERROR_WRITE_PROTECT */

        case 32:                                                    /* ERROR_SHARING_VIOLATION */
        case 1224:          return RTERR_SHARING_VIOLATION;         /* ERROR_USER_MAPPED_FILE */

        case 167:           return RTERR_FILE_LOCK_FAILED;          /* ERROR_LOCK_FAILED */
        case 33:            return RTERR_FILE_LOCK_VIOLATION;       /* ERROR_LOCK_VIOLATION */
        case 82:            return RTERR_CANT_CREATE;               /* ERROR_CANNOT_MAKE */

        case 16:                                                    /* ERROR_CURRENT_DIRECTORY */
        case 10066:         return RTERR_CANT_DELETE_DIRECTORY;     /* WSAENOTEMPTY */

        case 17:            return RTERR_NOT_SAME_DEVICE;           /* ERROR_NOT_SAME_DEVICE */

        case 206:                                                   /* ERROR_FILENAME_EXCED_RANGE */
        case 10063:         return RTERR_FILENAME_TOO_LONG;         /* WSAENAMETOOLONG */

        case 1005:          return RTERR_MEDIA_NOT_RECOGNIZED;      /* ERROR_UNRECOGNIZED_VOLUME */
        case 158:           return RTERR_FILE_NOT_LOCKED;           /* ERROR_NOT_LOCKED */
        case 145:           return RTERR_DIR_NOT_EMPTY;             /* ERROR_DIR_NOT_EMPTY */
        case 267:           return RTERR_NOT_A_DIRECTORY;           /* ERROR_DIRECTORY */
        case 15:            return RTERR_INVALID_DRIVE;             /* ERROR_INVALID_DRIVE */

        case 39:                                                    /* ERROR_HANDLE_DISK_FULL */
        case 112:                                                   /* ERROR_DISK_FULL */
        case 10069:         return RTERR_DISK_FULL;                 /* WSAEDQUOT */

        case 108:           return RTERR_DRIVE_LOCKED;              /* ERROR_DRIVE_LOCKED */
        case 26:            return RTERR_DISK_NOT_RECOGNIZED;       /* ERROR_NOT_DOS_DISK */
        case 10062:         return RTERR_TOO_MANY_SYMLINKS;         /* WSAELOOP */
        case 18:            return RTERR_NO_MORE_FILES;             /* ERROR_NO_MORE_FILES */
        case 113:           return RTERR_NO_MORE_SEARCH_HANDLES;    /* ERROR_NO_MORE_SEARCH_HANDLES */

        case 20:            return RTERR_DEV_BAD_UNIT;              /* ERROR_BAD_UNIT */
        case 21:            return RTERR_DEV_NOT_READY;             /* ERROR_NOT_READY */
        case 22:            return RTERR_DEV_INVALID_REQUEST;       /* ERROR_BAD_COMMAND */
        case 23:            return RTERR_DEV_CRC_ERROR;             /* ERROR_CRC */
        case 24:            return RTERR_DEV_BAD_LENGTH;            /* ERROR_BAD_LENGTH */
        case 27:            return RTERR_DEV_SECTOR_NOT_FOUND;      /* ERROR_SECTOR_NOT_FOUND */
        case 31:            return RTERR_DEV_FAILURE;               /* ERROR_GEN_FAILURE */

        case 535:                                                   /* ERROR_PIPE_CONNECTED */
        case 536:           return RTERR_PIPE_STATE;                /* ERROR_PIPE_LISTENING */
        case 109:           return RTERR_BROKEN_PIPE;               /* ERROR_BROKEN_PIPE */
        case 230:           return RTERR_BAD_PIPE;                  /* ERROR_BAD_PIPE */
        case 231:           return RTERR_PIPE_BUSY;                 /* ERROR_PIPE_BUSY */
        case 233:           return RTERR_PIPE_NOT_CONNECTED;        /* ERROR_PIPE_NOT_CONNECTED */
        case 234:           return RTERR_MORE_DATA;                 /* ERROR_MORE_DATA */

        case 232:                                                   /* ERROR_NO_DATA */
        case 1812:          return RTERR_NO_DATA;                   /* ERROR_RESOURCE_DATA_NOT_FOUND */

        case 100:           return RTERR_TOO_MANY_SEMAPHORES;       /* ERROR_TOO_MANY_SEMAPHORES */
        case 101:           return RTERR_SEM_ALREADY_OWNED;         /* ERROR_EXCL_SEM_ALREADY_OWNED */
        case 102:           return RTERR_SEM_IS_SET;                /* ERROR_SEM_IS_SET */
        case 103:           return RTERR_TOO_MANY_SEM_REQUESTS;     /* ERROR_TOO_MANY_SEM_REQUESTS */
        case 288:           return RTERR_NOT_OWNER;                 /* ERROR_NOT_OWNER */
        case 298:           return RTERR_TOO_MANY_POSTS;            /* ERROR_TOO_MANY_POSTS */
        case 105:           return RTERR_SEM_OWNER_DIED;            /* ERROR_SEM_OWNER_DIED */
        case 187:           return RTERR_SEM_NOT_FOUND;             /* ERROR_SEM_NOT_FOUND */

        case 51: case 52: case 57: case 58: case 59: case 60: case 65:
        case 66: case 70: case 71: case 72: case 85: case 86: case 88:
                            return RTERR_NET_IO_ERROR;              /* ERROR_REM_NOT_LIST .. ERROR_NET_WRITE_FAULT */

        case 54: case 56: case 68: case 69: case 84:
                            return RTERR_NET_OUT_OF_RESOURCES;      /* ERROR_NETWORK_BUSY .. ERROR_OUT_OF_STRUCTURES */

        case 53:                                                    /* ERROR_BAD_NETPATH */
        case 64:                                                    /* ERROR_NETNAME_DELETED */
        case 11001:         return RTERR_NET_HOST_NOT_FOUND;        /* WSAHOST_NOT_FOUND */

        case 55:                                                    /* ERROR_DEV_NOT_EXIST */
        case 67:            return RTERR_NET_PATH_NOT_FOUND;        /* ERROR_BAD_NET_NAME */

        case 61: case 62: case 63:
                            return RTERR_NET_PRINT_ERROR;           /* ERROR_PRINTQ_FULL .. ERROR_PRINT_CANCELLED */

        case 11004:         return RTERR_NET_ADDRESS_NOT_AVAILABLE; /* WSANO_DATA */
        case 10061:         return RTERR_NET_CONNECTION_REFUSED;    /* WSAECONNREFUSED */
        case 10064:         return RTERR_NET_HOST_DOWN;             /* WSAEHOSTDOWN */
        case 10065:         return RTERR_NET_HOST_UNREACHABLE;      /* WSAEHOSTUNREACH */
        case 10106:         return RTERR_NET_PROVIDER_INIT_FAILED;  /* WSAEPROVIDERFAILEDINIT */

        case 191:           return RTERR_INVALID_EXE_SIGNATURE;     /* ERROR_INVALID_EXE_SIGNATURE */

        case 193:                                                   /* ERROR_BAD_EXE_FORMAT */
        case 1392:          return RTERR_BAD_EXE_FORMAT;            /* ERROR_FILE_CORRUPT */

        case 127:           return RTERR_SYMBOL_NOT_FOUND;          /* ERROR_PROC_NOT_FOUND */
        case 126:           return RTERR_MODULE_NOT_FOUND;          /* ERROR_MOD_NOT_FOUND */
        case 577:           return RTERR_IMAGE_HASH_INVALID;        /* ERROR_INVALID_IMAGE_HASH */
        case 203:           return RTERR_ENV_VAR_NOT_FOUND;         /* ERROR_ENVVAR_NOT_FOUND */

        case 1325:                                                  /* ERROR_PASSWORD_RESTRICTION */
        case 1327:                                                  /* ERROR_ACCOUNT_RESTRICTION */
        case 1330:                                                  /* ERROR_PASSWORD_EXPIRED */
        case 1331:          return RTERR_ACCOUNT_RESTRICTED;        /* ERROR_ACCOUNT_DISABLED */

        case 1314:                                                  /* ERROR_PRIVILEGE_NOT_HELD */
        case 0xc000042c:    return RTERR_PRIVILEGE_REQUIRED;        /* STATUS_ELEVATION_REQUIRED */

        case 740:           return RTERR_ELEVATION_REQUIRED;        /* ERROR_ELEVATION_REQUIRED */
        case 0x80090008:    return RTERR_UNSUPPORTED_ALGORITHM;     /* NTE_BAD_ALGID */
    }
    return RTERR_UNMAPPED_ERROR;
}

int RTErrConvertFromWin32(uint32_t uNativeCode)
{
    return RTErrConvertFromWinError(uNativeCode);
}
