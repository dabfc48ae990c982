/* Win32 and Windows Sockets error codes to status codes. Pure table code, tested natively. */
#include "errconvert-map.h"

namespace {

/* Win32 and Windows Sockets codes below 16384 with statuses above -1024, as written; the
   image holds them packed (below). */
constexpr RTERRCODEMAP g_aWinErrors[] =
{
    { 0,     RTINF_SUCCESS },                            /* ERROR_SUCCESS */

    { 87,    RTERR_INVALID_PARAMETER },                  /* ERROR_INVALID_PARAMETER */
    { 160,   RTERR_INVALID_PARAMETER },                  /* ERROR_BAD_ARGUMENTS */
    { 1004,  RTERR_INVALID_PARAMETER },                  /* ERROR_INVALID_FLAGS */
    { 10022, RTERR_INVALID_PARAMETER },                  /* WSAEINVAL */

    { 6,     RTERR_INVALID_HANDLE },                     /* ERROR_INVALID_HANDLE */
    { 130,   RTERR_INVALID_HANDLE },                     /* ERROR_DIRECT_ACCESS_HANDLE */
    { 10009, RTERR_INVALID_HANDLE },                     /* WSAEBADF */

    { 487,   RTERR_INVALID_POINTER },                    /* ERROR_INVALID_ADDRESS */
    { 998,   RTERR_INVALID_POINTER },                    /* ERROR_NOACCESS */
    { 10014, RTERR_INVALID_POINTER },                    /* WSAEFAULT */

    { 8,     RTERR_NO_MEMORY },                          /* ERROR_NOT_ENOUGH_MEMORY */
    { 14,    RTERR_NO_MEMORY },                          /* ERROR_OUTOFMEMORY */
    { 1450,  RTERR_NO_MEMORY },                          /* ERROR_NO_SYSTEM_RESOURCES */

    { 1056,  RTERR_ALREADY_RUNNING },                    /* ERROR_SERVICE_ALREADY_RUNNING */
    { 4390,  RTERR_NOT_SYMLINK },                        /* ERROR_NOT_A_REPARSE_POINT */
    { 1,     RTERR_INVALID_FUNCTION },                   /* ERROR_INVALID_FUNCTION */
    { 50,    RTERR_NOT_SUPPORTED },                      /* ERROR_NOT_SUPPORTED */

    { 5,     RTERR_ACCESS_DENIED },                      /* ERROR_ACCESS_DENIED */
    { 10013, RTERR_ACCESS_DENIED },                      /* WSAEACCES */

    { 995,   RTERR_INTERRUPTED },                        /* ERROR_OPERATION_ABORTED */
    { 10004, RTERR_INTERRUPTED },                        /* WSAEINTR */

    { 121,   RTERR_TIMEOUT },                            /* ERROR_SEM_TIMEOUT */
    { 258,   RTERR_TIMEOUT },                            /* WAIT_TIMEOUT */
    { 1053,  RTERR_TIMEOUT },                            /* ERROR_SERVICE_REQUEST_TIMEOUT */
    { 1121,  RTERR_TIMEOUT },                            /* ERROR_COUNTER_TIMEOUT */
    { 1460,  RTERR_TIMEOUT },                            /* ERROR_TIMEOUT */
    { 10060, RTERR_TIMEOUT },                            /* WSAETIMEDOUT */

    { 111,   RTERR_BUFFER_OVERFLOW },                    /* ERROR_BUFFER_OVERFLOW */
    { 122,   RTERR_BUFFER_OVERFLOW },                    /* ERROR_INSUFFICIENT_BUFFER */

    { 164,   RTERR_MAX_THREADS },                        /* ERROR_MAX_THRDS_REACHED */

    { 89,    RTERR_MAX_PROCESSES },                      /* ERROR_NO_PROC_SLOTS */
    { 10067, RTERR_MAX_PROCESSES },                      /* WSAEPROCLIM */

    { 156,   RTERR_SIGNAL_REFUSED },                     /* ERROR_SIGNAL_REFUSED */
    { 205,   RTERR_SIGNAL_REFUSED },                     /* ERROR_NO_SIGNAL_SENT */
    { 162,   RTERR_SIGNAL_PENDING },                     /* ERROR_SIGNAL_PENDING */
    { 209,   RTERR_SIGNAL_INVALID },                     /* ERROR_INVALID_SIGNAL_NUMBER */
    { 1705,  RTERR_INVALID_UUID_FORMAT },                /* RPC_S_INVALID_STRING_UUID */

    { 10035, RTERR_TRY_AGAIN },                          /* WSAEWOULDBLOCK */
    { 11002, RTERR_TRY_AGAIN },                          /* WSATRY_AGAIN */

    { 1113,  RTERR_NO_TRANSLATION },                     /* ERROR_NO_UNICODE_TRANSLATION */
    { 1223,  RTERR_CANCELLED },                          /* ERROR_CANCELLED */

    { 1060,  RTERR_NOT_FOUND },                          /* ERROR_SERVICE_DOES_NOT_EXIST */
    { 1168,  RTERR_NOT_FOUND },                          /* ERROR_NOT_FOUND */

    { 1272,  RTERR_AUTHENTICATION_FAILURE },             /* guest logon blocked */
    { 1326,  RTERR_AUTHENTICATION_FAILURE },             /* ERROR_LOGON_FAILURE */
    { 1788,  RTERR_AUTHENTICATION_FAILURE },             /* ERROR_TRUSTED_DOMAIN_FAILURE */
    { 1789,  RTERR_AUTHENTICATION_FAILURE },             /* ERROR_TRUSTED_RELATIONSHIP_FAILURE */

    { 110,   RTERR_OPEN_FAILED },                        /* ERROR_OPEN_FAILED */
    { 2,     RTERR_FILE_NOT_FOUND },                     /* ERROR_FILE_NOT_FOUND */
    { 3,     RTERR_PATH_NOT_FOUND },                     /* ERROR_PATH_NOT_FOUND */

    { 123,   RTERR_INVALID_NAME },                       /* ERROR_INVALID_NAME */
    { 161,   RTERR_INVALID_NAME },                       /* ERROR_BAD_PATHNAME */
    { 1200,  RTERR_INVALID_NAME },                       /* ERROR_BAD_DEVICE */

    { 80,    RTERR_ALREADY_EXISTS },                     /* ERROR_FILE_EXISTS */
    { 183,   RTERR_ALREADY_EXISTS },                     /* ERROR_ALREADY_EXISTS */

    { 4,     RTERR_TOO_MANY_OPEN_FILES },                /* ERROR_TOO_MANY_OPEN_FILES */
    { 10024, RTERR_TOO_MANY_OPEN_FILES },                /* WSAEMFILE */

    { 25,    RTERR_SEEK },                               /* ERROR_SEEK */
    { 131,   RTERR_NEGATIVE_SEEK },                      /* ERROR_NEGATIVE_SEEK */
    { 132,   RTERR_SEEK_ON_DEVICE },                     /* ERROR_SEEK_ON_DEVICE */
    { 38,    RTERR_EOF },                                /* ERROR_HANDLE_EOF */
    { 30,    RTERR_READ_ERROR },                         /* ERROR_READ_FAULT */
    { 29,    RTERR_WRITE_ERROR },                        /* ERROR_WRITE_FAULT */
    { 19,    RTERR_WRITE_PROTECT },                      /* ERROR_WRITE_PROTECT */

    { 32,    RTERR_SHARING_VIOLATION },                  /* ERROR_SHARING_VIOLATION */
    { 1224,  RTERR_SHARING_VIOLATION },                  /* ERROR_USER_MAPPED_FILE */

    { 167,   RTERR_FILE_LOCK_FAILED },                   /* ERROR_LOCK_FAILED */
    { 33,    RTERR_FILE_LOCK_VIOLATION },                /* ERROR_LOCK_VIOLATION */
    { 82,    RTERR_CANT_CREATE },                        /* ERROR_CANNOT_MAKE */

    { 16,    RTERR_CANT_DELETE_DIRECTORY },              /* ERROR_CURRENT_DIRECTORY */
    { 10066, RTERR_CANT_DELETE_DIRECTORY },              /* WSAENOTEMPTY */

    { 17,    RTERR_NOT_SAME_DEVICE },                    /* ERROR_NOT_SAME_DEVICE */

    { 206,   RTERR_FILENAME_TOO_LONG },                  /* ERROR_FILENAME_EXCED_RANGE */
    { 10063, RTERR_FILENAME_TOO_LONG },                  /* WSAENAMETOOLONG */

    { 1005,  RTERR_MEDIA_NOT_RECOGNIZED },               /* ERROR_UNRECOGNIZED_VOLUME */
    { 158,   RTERR_FILE_NOT_LOCKED },                    /* ERROR_NOT_LOCKED */
    { 145,   RTERR_DIR_NOT_EMPTY },                      /* ERROR_DIR_NOT_EMPTY */
    { 267,   RTERR_NOT_A_DIRECTORY },                    /* ERROR_DIRECTORY */
    { 15,    RTERR_INVALID_DRIVE },                      /* ERROR_INVALID_DRIVE */

    { 39,    RTERR_DISK_FULL },                          /* ERROR_HANDLE_DISK_FULL */
    { 112,   RTERR_DISK_FULL },                          /* ERROR_DISK_FULL */
    { 10069, RTERR_DISK_FULL },                          /* WSAEDQUOT */

    { 108,   RTERR_DRIVE_LOCKED },                       /* ERROR_DRIVE_LOCKED */
    { 26,    RTERR_DISK_NOT_RECOGNIZED },                /* ERROR_NOT_DOS_DISK */
    { 10062, RTERR_TOO_MANY_SYMLINKS },                  /* WSAELOOP */
    { 18,    RTERR_NO_MORE_FILES },                      /* ERROR_NO_MORE_FILES */
    { 113,   RTERR_NO_MORE_SEARCH_HANDLES },             /* ERROR_NO_MORE_SEARCH_HANDLES */

    { 20,    RTERR_DEV_BAD_UNIT },                       /* ERROR_BAD_UNIT */
    { 21,    RTERR_DEV_NOT_READY },                      /* ERROR_NOT_READY */
    { 22,    RTERR_DEV_INVALID_REQUEST },                /* ERROR_BAD_COMMAND */
    { 23,    RTERR_DEV_CRC_ERROR },                      /* ERROR_CRC */
    { 24,    RTERR_DEV_BAD_LENGTH },                     /* ERROR_BAD_LENGTH */
    { 27,    RTERR_DEV_SECTOR_NOT_FOUND },               /* ERROR_SECTOR_NOT_FOUND */
    { 31,    RTERR_DEV_FAILURE },                        /* ERROR_GEN_FAILURE */

    { 535,   RTERR_PIPE_STATE },                         /* ERROR_PIPE_CONNECTED */
    { 536,   RTERR_PIPE_STATE },                         /* ERROR_PIPE_LISTENING */
    { 109,   RTERR_BROKEN_PIPE },                        /* ERROR_BROKEN_PIPE */
    { 230,   RTERR_BAD_PIPE },                           /* ERROR_BAD_PIPE */
    { 231,   RTERR_PIPE_BUSY },                          /* ERROR_PIPE_BUSY */
    { 233,   RTERR_PIPE_NOT_CONNECTED },                 /* ERROR_PIPE_NOT_CONNECTED */
    { 234,   RTERR_MORE_DATA },                          /* ERROR_MORE_DATA */

    { 232,   RTERR_NO_DATA },                            /* ERROR_NO_DATA */
    { 1812,  RTERR_NO_DATA },                            /* ERROR_RESOURCE_DATA_NOT_FOUND */

    { 100,   RTERR_TOO_MANY_SEMAPHORES },                /* ERROR_TOO_MANY_SEMAPHORES */
    { 101,   RTERR_SEM_ALREADY_OWNED },                  /* ERROR_EXCL_SEM_ALREADY_OWNED */
    { 102,   RTERR_SEM_IS_SET },                         /* ERROR_SEM_IS_SET */
    { 103,   RTERR_TOO_MANY_SEM_REQUESTS },              /* ERROR_TOO_MANY_SEM_REQUESTS */
    { 288,   RTERR_NOT_OWNER },                          /* ERROR_NOT_OWNER */
    { 298,   RTERR_TOO_MANY_POSTS },                     /* ERROR_TOO_MANY_POSTS */
    { 105,   RTERR_SEM_OWNER_DIED },                     /* ERROR_SEM_OWNER_DIED */
    { 187,   RTERR_SEM_NOT_FOUND },                      /* ERROR_SEM_NOT_FOUND */

    { 51,    RTERR_NET_IO_ERROR },                       /* ERROR_REM_NOT_LIST .. ERROR_NET_WRITE_FAULT */
    { 52,    RTERR_NET_IO_ERROR },
    { 57,    RTERR_NET_IO_ERROR },
    { 58,    RTERR_NET_IO_ERROR },
    { 59,    RTERR_NET_IO_ERROR },
    { 60,    RTERR_NET_IO_ERROR },
    { 65,    RTERR_NET_IO_ERROR },
    { 66,    RTERR_NET_IO_ERROR },
    { 70,    RTERR_NET_IO_ERROR },
    { 71,    RTERR_NET_IO_ERROR },
    { 72,    RTERR_NET_IO_ERROR },
    { 85,    RTERR_NET_IO_ERROR },
    { 86,    RTERR_NET_IO_ERROR },
    { 88,    RTERR_NET_IO_ERROR },

    { 54,    RTERR_NET_OUT_OF_RESOURCES },               /* ERROR_NETWORK_BUSY .. ERROR_OUT_OF_STRUCTURES */
    { 56,    RTERR_NET_OUT_OF_RESOURCES },
    { 68,    RTERR_NET_OUT_OF_RESOURCES },
    { 69,    RTERR_NET_OUT_OF_RESOURCES },
    { 84,    RTERR_NET_OUT_OF_RESOURCES },

    { 53,    RTERR_NET_HOST_NOT_FOUND },                 /* ERROR_BAD_NETPATH */
    { 64,    RTERR_NET_HOST_NOT_FOUND },                 /* ERROR_NETNAME_DELETED */
    { 11001, RTERR_NET_HOST_NOT_FOUND },                 /* WSAHOST_NOT_FOUND */

    { 55,    RTERR_NET_PATH_NOT_FOUND },                 /* ERROR_DEV_NOT_EXIST */
    { 67,    RTERR_NET_PATH_NOT_FOUND },                 /* ERROR_BAD_NET_NAME */

    { 61,    RTERR_NET_PRINT_ERROR },                    /* ERROR_PRINTQ_FULL .. ERROR_PRINT_CANCELLED */
    { 62,    RTERR_NET_PRINT_ERROR },
    { 63,    RTERR_NET_PRINT_ERROR },

    { 11004, RTERR_NET_ADDRESS_NOT_AVAILABLE },          /* WSANO_DATA */
    { 10061, RTERR_NET_CONNECTION_REFUSED },             /* WSAECONNREFUSED */
    { 10064, RTERR_NET_HOST_DOWN },                      /* WSAEHOSTDOWN */
    { 10065, RTERR_NET_HOST_UNREACHABLE },               /* WSAEHOSTUNREACH */
    { 10106, RTERR_NET_PROVIDER_INIT_FAILED },           /* WSAEPROVIDERFAILEDINIT */

    { 191,   RTERR_INVALID_EXE_SIGNATURE },              /* ERROR_INVALID_EXE_SIGNATURE */

    { 193,   RTERR_BAD_EXE_FORMAT },                     /* ERROR_BAD_EXE_FORMAT */
    { 1392,  RTERR_BAD_EXE_FORMAT },                     /* ERROR_FILE_CORRUPT */

    { 127,   RTERR_SYMBOL_NOT_FOUND },                   /* ERROR_PROC_NOT_FOUND */
    { 126,   RTERR_MODULE_NOT_FOUND },                   /* ERROR_MOD_NOT_FOUND */
    { 577,   RTERR_IMAGE_HASH_INVALID },                 /* ERROR_INVALID_IMAGE_HASH */
    { 203,   RTERR_ENV_VAR_NOT_FOUND },                  /* ERROR_ENVVAR_NOT_FOUND */
};

/* The codes whose statuses lie beyond 10 bits. */
constexpr RTERRCODEMAP g_aWinErrorsFar[] =
{
    { 1325,  RTERR_ACCOUNT_RESTRICTED },                 /* ERROR_PASSWORD_RESTRICTION */
    { 1327,  RTERR_ACCOUNT_RESTRICTED },                 /* ERROR_ACCOUNT_RESTRICTION */
    { 1330,  RTERR_ACCOUNT_RESTRICTED },                 /* ERROR_PASSWORD_EXPIRED */
    { 1331,  RTERR_ACCOUNT_RESTRICTED },                 /* ERROR_ACCOUNT_DISABLED */

    { 1314,  RTERR_PRIVILEGE_REQUIRED },                 /* ERROR_PRIVILEGE_NOT_HELD */

    { 740,   RTERR_ELEVATION_REQUIRED },                 /* ERROR_ELEVATION_REQUIRED */
};

/* The main table as stored: three bytes an entry, the code in bits 0-13 and the negated
   status in bits 14-23 (a quarter less than the 16-bit pairs). */
constexpr unsigned RTERRWIN_CODE_BITS = 14;

// Built from bytes alone, so the struct is 3 bytes long with an alignment of 1, and an array of
// them has no padding. A 32-bit integer or bit field in its place would round each entry up to 4
// bytes, the size of the pairs it replaces. rtErrWinPack writes these entries and
// RTErrConvertFromWinError reads them; both must agree on the layout.
struct RTERRWINPACKED
{
    // Low byte first. ab[0] holds code bits 0-7; ab[1] holds code bits 8-13 in its lower six bits
    // and the two lowest status bits above them; ab[2] holds the upper eight status bits.
    uint8_t ab[3];
};

// Wraps the array in a struct because a C++ function cannot return a plain array, and rtErrWinPack
// has to return the whole table by value.
template<size_t N>
struct RTERRWINPACKEDTABLE
{
    // Entry i comes from row i of the source table, so the order in which rows are searched is the
    // order in which they are written there.
    RTERRWINPACKED a[N];
};

// Tells at compile time whether packing loses nothing: each code must be below 16384 and each
// status within -1023..0. A status of -1024 shows why: negated and shifted by 14 it becomes bit
// 24, which the three bytes drop, so the entry would read back as status 0, a success. A code of
// 16384 would set bit 14, the lowest bit of the status.
template<size_t N>
constexpr bool rtErrWinFitsPacked(const RTERRCODEMAP (&aMap)[N])
{
    // N is deduced from the array reference, so rows added to the table are checked without a
    // count to maintain. The status is tested before any negation, as a positive one would turn
    // into a huge unsigned value when packed.
    for (size_t i = 0; i < N; i++)
        if (aMap[i].uCode >> RTERRWIN_CODE_BITS || aMap[i].rc > 0 || aMap[i].rc <= -1024)
            return false;
    // Reached only when no row was rejected; one bad row is enough to fail the whole table.
    return true;
}
// Stops the build when a new row does not fit. A row whose status is -1024 or lower belongs in
// g_aWinErrorsFar, which keeps full 16-bit fields; a code above 16 bits fits neither table and
// needs its own test in RTErrConvertFromWinError.
static_assert(rtErrWinFitsPacked(g_aWinErrors), "every code and status of the main table fits its packed entry");

// Packs row by row and relies on the assertion above for the ranges, checking nothing itself. For
// example, code 31 with status -257 gives 31 | 257 << 14 = 0x40401f, stored as the bytes 0x1f,
// 0x40, 0x40.
template<size_t N>
constexpr RTERRWINPACKEDTABLE<N> rtErrWinPack(const RTERRCODEMAP (&aMap)[N])
{
    // The empty initializer matters: before C++20 a constexpr function may not define a variable
    // without initializing it, even if every element is assigned later.
    RTERRWINPACKEDTABLE<N> Table = {};
    for (size_t i = 0; i < N; i++)
    {
        // The 16-bit status is promoted to int before the minus sign applies, and the cast makes
        // the result unsigned before the shift. Code and status occupy separate bits, so the OR
        // merges them without a carry.
        uint32_t const u = aMap[i].uCode | ((uint32_t)-aMap[i].rc << RTERRWIN_CODE_BITS);
        // The casts keep the low eight bits of each shifted value. Bits 24-31 are not stored, and
        // for rows that pass rtErrWinFitsPacked they are zero.
        Table.a[i] = RTERRWINPACKED{ { (uint8_t)u, (uint8_t)(u >> 8), (uint8_t)(u >> 16) } };
    }
    return Table;
}

// Being constexpr, the table is computed by the compiler, with no packing work and no
// initialization order to mind at run time. Its size follows g_aWinErrors, so editing that table
// is all a new mapping needs.
constexpr RTERRWINPACKEDTABLE<RT_ELEMENTS(g_aWinErrors)> g_WinErrorsPacked = rtErrWinPack(g_aWinErrors);

} // namespace

// Tries the cheap cases first: the socket range by arithmetic, then the two wide codes, then the
// packed table, then the far one. The range stops just short of 10035 and 10060, which have rows
// of their own. A code found nowhere gives RTERR_UNMAPPED_ERROR. Code 0 is a row too and converts
// to success, so a caller that knows something failed must deal with 0 before calling.
int RTErrConvertFromWinError(uint32_t uNativeCode)
{
    /* Windows Sockets errors 10036..10059 map one to one onto -436..-459. */
    if (uNativeCode >= 10036 && uNativeCode <= 10059)
        return -(int)(uNativeCode - 9600);

    /* The two codes above 16 bits. */
    if (uNativeCode == 0xc000042c)          /* STATUS_ELEVATION_REQUIRED */
        return RTERR_PRIVILEGE_REQUIRED;
    // Wide codes are compared in full here because the tables' 16-bit code field cannot hold them;
    // without these tests they would fall through to RTERR_UNMAPPED_ERROR.
    if (uNativeCode == 0x80090008)          /* NTE_BAD_ALGID */
        return RTERR_UNSUPPORTED_ALGORITHM;

    // A linear search, since the rows are grouped by status and not sorted by code; a binary
    // search would miss entries. If a code were listed twice, the earlier row would win.
    for (const RTERRWINPACKED &Entry : g_WinErrorsPacked.a)
    {
        // Puts the 24-bit value together byte by byte, the reverse of rtErrWinPack. This works for
        // any byte order and needs no aligned or four-byte read, which at the last entry would run
        // past the table.
        uint32_t const u = Entry.ab[0] | (uint32_t)Entry.ab[1] << 8 | (uint32_t)Entry.ab[2] << 16;
        // The mask leaves the 14 code bits, but the caller's value is compared unmasked. Thus
        // 16415 (0x401f) is not mistaken for 31, though their low 14 bits are equal. For the entry
        // 0x40401f the mask yields 31 and the shift 257, returned as -257.
        if ((u & ((1U << RTERRWIN_CODE_BITS) - 1)) == uNativeCode)
            return -(int)(u >> RTERRWIN_CODE_BITS);
    }
    // Reached only after the packed table has no match, so a code present in both tables would get
    // the packed one's status. rtErrMapCode also supplies the final RTERR_UNMAPPED_ERROR.
    return rtErrMapCode(g_aWinErrorsFar, RT_ELEMENTS(g_aWinErrorsFar), uNativeCode);
}

// A second name for the same conversion, with the same result for every code. The run log passes
// it GetLastError values, and writeLine replaces a zero with RTERR_WRITE_ERROR first, because zero
// would come back as success.
int RTErrConvertFromWin32(uint32_t uNativeCode)
{
    return RTErrConvertFromWinError(uNativeCode);
}
