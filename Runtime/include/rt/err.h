/* Status codes, the conversions from Windows error codes, and the status text lookups
   behind the "%Rrc", "%Rrs", "%Rrf", "%Rra", "%Rwc", "%Rwf" and "%Rwa" conversions.

   A status code is a signed 32-bit integer: 0 is success, positive values are success with
   information, negative values are failures. Every code with a text fits in 16 bits. */
#ifndef RT_ERR_H
#define RT_ERR_H

#include <rt/cdefs.h>

/*
 * Success and information.
 */
#define RTINF_SUCCESS                         0     /* success */
#define RTINF_ARG_NOT_OPTION                  828   /* the argument is not an option */

/*
 * Warnings (success with a remark).
 */
#define RTWRN_NUMBER_TOO_BIG                  55    /* the number does not fit the target width */
#define RTWRN_NEGATIVE_UNSIGNED               57    /* a minus sign before a number converted as unsigned */
#define RTWRN_TRAILING_CHARS                  76    /* other characters follow a converted number */
#define RTWRN_TRAILING_SPACES                 77    /* only blanks follow a converted number */

/*
 * Failures, general.
 */
#define RTERR_INVALID_PARAMETER               (-2)
#define RTERR_INVALID_HANDLE                  (-4)
#define RTERR_INVALID_POINTER                 (-6)
#define RTERR_NO_MEMORY                       (-8)
#define RTERR_ALREADY_RUNNING                 (-9)
#define RTERR_NOT_IMPLEMENTED                 (-12)
#define RTERR_INVALID_FLAGS                   (-13)
#define RTERR_NOT_SYMLINK                     (-19)
#define RTERR_NO_TMP_MEMORY                   (-20)
#define RTERR_INVALID_MODE                    (-21)
#define RTERR_NOT_INITIALIZED                 (-22)
#define RTERR_NO_TLS_SLOT                     (-23)  /* no thread-local storage slot left */
#define RTERR_UNMAPPED_ERROR                  (-35)
#define RTERR_INVALID_FUNCTION                (-36)
#define RTERR_NOT_SUPPORTED                   (-37)
#define RTERR_ACCESS_DENIED                   (-38)
#define RTERR_INTERRUPTED                     (-39)
#define RTERR_TIMEOUT                         (-40)
#define RTERR_BUFFER_OVERFLOW                 (-41)
#define RTERR_MAX_THREADS                     (-43)
#define RTERR_MAX_PROCESSES                   (-44)
#define RTERR_SIGNAL_REFUSED                  (-45)
#define RTERR_SIGNAL_PENDING                  (-46)
#define RTERR_SIGNAL_INVALID                  (-47)
#define RTERR_MISMATCH                        (-48)  /* two things compared unequal (verification) */
#define RTERR_INVALID_UUID_FORMAT             (-49)
#define RTERR_TRY_AGAIN                       (-52)
#define RTERR_NO_ASCII                        (-54)  /* a byte outside ASCII where only ASCII is accepted */
#define RTERR_NO_DIGITS                       (-56)
#define RTERR_NO_TRANSLATION                  (-58)
#define RTERR_CODE_POINT_NONCHARACTER         (-59)
#define RTERR_CODE_POINT_SURROGATE            (-60)
#define RTERR_INVALID_UTF8_ENCODING           (-61)
#define RTERR_INVALID_UTF16_ENCODING          (-62)
#define RTERR_CODE_POINT_OUT_OF_RANGE         (-63)
#define RTERR_NO_STRING_MEMORY                (-64)
#define RTERR_NO_UTF16_MEMORY                 (-65)
#define RTERR_NO_CODE_POINT_MEMORY            (-66)
#define RTERR_CANCELLED                       (-70)
#define RTERR_TRAILING_CHARS                  (-76)
#define RTERR_TRAILING_SPACES                 (-77)
#define RTERR_NOT_FOUND                       (-78)
#define RTERR_END_OF_STRING                   (-83)
#define RTERR_AUTHENTICATION_FAILURE          (-89)

/*
 * Failures, files and file systems.
 */
#define RTERR_OPEN_FAILED                     (-101)
#define RTERR_FILE_NOT_FOUND                  (-102)
#define RTERR_PATH_NOT_FOUND                  (-103)
#define RTERR_INVALID_NAME                    (-104)
#define RTERR_ALREADY_EXISTS                  (-105)
#define RTERR_TOO_MANY_OPEN_FILES             (-106)
#define RTERR_SEEK                            (-107)
#define RTERR_NEGATIVE_SEEK                   (-108)
#define RTERR_SEEK_ON_DEVICE                  (-109)
#define RTERR_EOF                             (-110)
#define RTERR_READ_ERROR                      (-111)
#define RTERR_WRITE_ERROR                     (-112)
#define RTERR_WRITE_PROTECT                   (-113)
#define RTERR_SHARING_VIOLATION               (-114)
#define RTERR_FILE_LOCK_FAILED                (-115)
#define RTERR_FILE_LOCK_VIOLATION             (-116)
#define RTERR_CANT_CREATE                     (-117)
#define RTERR_CANT_DELETE_DIRECTORY           (-118)
#define RTERR_NOT_SAME_DEVICE                 (-119)
#define RTERR_FILENAME_TOO_LONG               (-120)
#define RTERR_MEDIA_NOT_RECOGNIZED            (-122)
#define RTERR_FILE_NOT_LOCKED                 (-123)
#define RTERR_DIR_NOT_EMPTY                   (-125)
#define RTERR_NOT_A_DIRECTORY                 (-126)
#define RTERR_IS_A_DIRECTORY                  (-127)
#define RTERR_FILE_TOO_BIG                    (-128)
#define RTERR_OBJECT_TYPE_MISMATCH            (-141)
#define RTERR_BASE_NOT_JOINABLE               (-142)
#define RTERR_EMPTY_PATH                      (-145)
#define RTERR_INVALID_DRIVE                   (-151)
#define RTERR_DISK_FULL                       (-152)
#define RTERR_DRIVE_LOCKED                    (-154)
#define RTERR_DISK_NOT_RECOGNIZED             (-155)
#define RTERR_TOO_MANY_SYMLINKS               (-156)
#define RTERR_IS_A_SYMLINK                    (-160)
#define RTERR_NO_MEDIA                        (-165)
#define RTERR_NO_MORE_FILES                   (-201)
#define RTERR_NO_MORE_SEARCH_HANDLES          (-202)

/*
 * Failures, internal.
 */
#define RTERR_INTERNAL_ERROR                  (-225)
#define RTERR_INTERNAL_ERROR_2                (-226)
#define RTERR_INTERNAL_ERROR_3                (-227)
#define RTERR_INTERNAL_ERROR_4                (-228)

/*
 * Failures, devices.
 */
#define RTERR_DEV_BAD_UNIT                    (-251)
#define RTERR_DEV_NOT_READY                   (-252)
#define RTERR_DEV_INVALID_REQUEST             (-253)
#define RTERR_DEV_CRC_ERROR                   (-254)
#define RTERR_DEV_BAD_LENGTH                  (-255)
#define RTERR_DEV_SECTOR_NOT_FOUND            (-256)
#define RTERR_DEV_FAILURE                     (-257)

/*
 * Failures, pipes.
 */
#define RTERR_PIPE_STATE                      (-300)
#define RTERR_BROKEN_PIPE                     (-301)
#define RTERR_BAD_PIPE                        (-302)
#define RTERR_PIPE_BUSY                       (-303)
#define RTERR_NO_DATA                         (-304)
#define RTERR_PIPE_NOT_CONNECTED              (-305)
#define RTERR_MORE_DATA                       (-306)

/*
 * Failures, semaphores.
 */
#define RTERR_TOO_MANY_SEMAPHORES             (-351)
#define RTERR_SEM_ALREADY_OWNED               (-352)
#define RTERR_SEM_IS_SET                      (-353)
#define RTERR_TOO_MANY_SEM_REQUESTS           (-354)
#define RTERR_NOT_OWNER                       (-355)
#define RTERR_TOO_MANY_POSTS                  (-357)
#define RTERR_SEM_OWNER_DIED                  (-361)
#define RTERR_SEM_NOT_FOUND                   (-362)

/*
 * Failures, network (the socket conditions follow the Windows Sockets codes 10036..10065).
 */
#define RTERR_NET_IO_ERROR                    (-400)
#define RTERR_NET_OUT_OF_RESOURCES            (-401)
#define RTERR_NET_HOST_NOT_FOUND              (-402)
#define RTERR_NET_PATH_NOT_FOUND              (-403)
#define RTERR_NET_PRINT_ERROR                 (-404)
#define RTERR_NET_IN_PROGRESS                 (-436)
#define RTERR_NET_ALREADY_IN_PROGRESS         (-437)
#define RTERR_NET_NOT_SOCKET                  (-438)
#define RTERR_NET_DEST_ADDRESS_REQUIRED       (-439)
#define RTERR_NET_MSG_SIZE                    (-440)
#define RTERR_NET_PROTOCOL_TYPE               (-441)
#define RTERR_NET_PROTOCOL_NOT_AVAILABLE      (-442)
#define RTERR_NET_PROTOCOL_NOT_SUPPORTED      (-443)
#define RTERR_NET_SOCKET_TYPE_NOT_SUPPORTED   (-444)
#define RTERR_NET_OPERATION_NOT_SUPPORTED     (-445)
#define RTERR_NET_PROTOCOL_FAMILY_NOT_SUPPORTED (-446)
#define RTERR_NET_ADDRESS_FAMILY_NOT_SUPPORTED (-447)
#define RTERR_NET_ADDRESS_IN_USE              (-448)
#define RTERR_NET_ADDRESS_NOT_AVAILABLE       (-449)
#define RTERR_NET_DOWN                        (-450)
#define RTERR_NET_UNREACHABLE                 (-451)
#define RTERR_NET_CONNECTION_RESET            (-452)
#define RTERR_NET_CONNECTION_ABORTED          (-453)
#define RTERR_NET_CONNECTION_RESET_BY_PEER    (-454)
#define RTERR_NET_NO_BUFFER_SPACE             (-455)
#define RTERR_NET_ALREADY_CONNECTED           (-456)
#define RTERR_NET_NOT_CONNECTED               (-457)
#define RTERR_NET_SHUTDOWN                    (-458)
#define RTERR_NET_TOO_MANY_REFERENCES         (-459)
#define RTERR_NET_CONNECTION_REFUSED          (-461)
#define RTERR_NET_HOST_DOWN                   (-464)
#define RTERR_NET_HOST_UNREACHABLE            (-465)
#define RTERR_NET_PROVIDER_INIT_FAILED        (-468)

/*
 * Failures, executable images and modules.
 */
#define RTERR_INVALID_EXE_SIGNATURE           (-600)
#define RTERR_BAD_EXE_FORMAT                  (-608)
#define RTERR_SYMBOL_NOT_FOUND                (-609)
#define RTERR_MODULE_NOT_FOUND                (-610)
#define RTERR_IMAGE_HASH_INVALID              (-619)

/*
 * Failures, environment.
 */
#define RTERR_ENV_VAR_NOT_FOUND               (-750)
#define RTERR_ENV_INVALID_NAME                (-752)

/*
 * Failures, command-line options.
 */
#define RTERR_ARG_UNKNOWN_OPTION              (-825)
#define RTERR_ARG_VALUE_MISSING               (-826)
#define RTERR_ARG_BAD_FORMAT                  (-827)
#define RTERR_ARG_INDEX_MISSING               (-829)

/*
 * Failures, security and cryptography.
 */
#define RTERR_TRUST_FAILURE                   (-3775)
#define RTERR_LENGTH_MISMATCH                 (-22401)
#define RTERR_ACCOUNT_RESTRICTED              (-22405)
#define RTERR_PRIVILEGE_REQUIRED              (-22410)
#define RTERR_ELEVATION_REQUIRED              (-22419)
#define RTERR_UNSUPPORTED_ALGORITHM           (-23502)


/*
 * Conversions from platform error codes. Pure functions; unmapped codes give
 * RTERR_UNMAPPED_ERROR.
 */

/* NT status value (NTSTATUS) to status code. */
int RTErrConvertFromNtStatus(int32_t rcNt);
/* Win32 error code as GetLastError() gives it, or a Windows Sockets code, to status code. */
int RTErrConvertFromWinError(uint32_t uNativeCode);
/* Same as RTErrConvertFromWinError; the conventional name for callers holding a Win32 code. */
int RTErrConvertFromWin32(uint32_t uNativeCode);


/*
 * Text lookups for the format engine.
 *
 * Each takes the code, an output callback with its argument, and the format engine's scratch
 * buffer (80 bytes there). The numbers on the way are short enough to be formed in a local
 * buffer, so the scratch buffer may be of any size, even null. Each returns the sum of the
 * callback's results, i.e. the bytes output. None of them makes the end-of-output call;
 * that is the format engine's job.
 */

/* Output callback of the format engine: (argument, bytes, count) -> bytes taken. The bytes
   are UTF-8 and not NUL-terminated. Shared with the format engine's header, which must
   declare the identical type under the same guard. */
#ifndef RT_FMTOUTPUTFN_DEFINED
# define RT_FMTOUTPUTFN_DEFINED
typedef size_t (*RTFMTOUTPUTFN)(void *pvArgOutput, const char *pachChars, size_t cbChars);
#endif

/* "%Rrc": the status name, e.g. "RTERR_NO_MEMORY"; unknown codes in signed decimal ("-99999"). */
size_t rtErrFormatName(int rc, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, char *pszTmp, size_t cbTmp);
/* "%Rrs" and "%Rrf": the one-line message; unknown codes give the rtErrFormatUnknown text. */
size_t rtErrFormatMessage(int rc, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, char *pszTmp, size_t cbTmp);
/* "%Rra": "NAME (-8) - message"; unknown codes give the rtErrFormatUnknown text. */
size_t rtErrFormatAll(int rc, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, char *pszTmp, size_t cbTmp);
/* The unknown-status text: "Unknown Status -99999 (0xfffe7961)". */
size_t rtErrFormatUnknown(int rc, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, char *pszTmp, size_t cbTmp);
/* "%Rwc", "%Rwf" (and "%Rhrc", "%Rhrf"): Windows error name, "NAME/0x80070000" for a Win32
   HRESULT found by its low 16 bits, "0x5" for unknown codes. */
size_t rtErrWinFormatName(int rc, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, char *pszTmp, size_t cbTmp);
/* "%Rwa" (and "%Rhra"): "NAME (0x0)"; unknown codes "Unknown Status 0x5". */
size_t rtErrWinFormatAll(int rc, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, char *pszTmp, size_t cbTmp);

#endif
