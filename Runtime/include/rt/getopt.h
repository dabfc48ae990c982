/* Command-line handling: splitting a command line into an argument vector by the Microsoft
   C run-time quoting rules, the table-driven option parser, and the conversions of option
   values (numbers, booleans, IPv4 addresses and networks, Ethernet addresses, UUIDs, pairs).
   Nothing here allocates except the argument splitting; nothing prints except
   RTGetOptReportError, which goes through a replaceable writer. */
#ifndef RT_GETOPT_H
#define RT_GETOPT_H

#include <rt/cdefs.h>

/* ---------------------------------------------------------------------------------------------
   Value types and modifiers of an option definition (RTOPTDEF::fFlags).
   --------------------------------------------------------------------------------------------- */

#define RTOPT_TYPE_NONE             0U
#define RTOPT_TYPE_STRING           1U
#define RTOPT_TYPE_INT8             2U
#define RTOPT_TYPE_UINT8            3U
#define RTOPT_TYPE_INT16            4U
#define RTOPT_TYPE_UINT16           5U
#define RTOPT_TYPE_INT32            6U
#define RTOPT_TYPE_UINT32           7U
#define RTOPT_TYPE_INT64            8U
#define RTOPT_TYPE_UINT64           9U
#define RTOPT_TYPE_IPV4_ADDR        10U
#define RTOPT_TYPE_IPV4_CIDR        11U
/* 12 and 13 are not value types: a conversion with them fails with RTERR_INTERNAL_ERROR. */
#define RTOPT_TYPE_MAC_ADDR         14U
#define RTOPT_TYPE_UUID             15U
#define RTOPT_TYPE_ON_OFF           16U
#define RTOPT_TYPE_BOOL             17U
#define RTOPT_TYPE_UINT32_PAIR      18U
#define RTOPT_TYPE_UINT64_PAIR      19U
#define RTOPT_TYPE_UINT32_OPT_PAIR  20U
#define RTOPT_TYPE_UINT64_OPT_PAIR  21U
/* 22-31 are not value types either. */
#define RTOPT_TYPE_MASK             0x0000001FU

/* Integer values (also pairs) are read in base 16, 8 or 10. */
#define RTOPT_FLAG_HEX              0x00010000U
#define RTOPT_FLAG_OCT              0x00020000U
#define RTOPT_FLAG_DEC              0x00040000U
/* The long name is followed directly by a decimal index ("--disk2"); see RTOPTSTATE::uIndex. */
#define RTOPT_FLAG_INDEX            0x00080000U
/* When non-zero the index may be left out; options with a value then report this field minus
   one as their index. Use RTOPT_FLAG_INDEX_DEFAULT(0..2) to build it. */
#define RTOPT_FLAG_INDEX_DEFAULT_MASK   0x00300000U
#define RTOPT_FLAG_INDEX_DEFAULT_SHIFT  20
#define RTOPT_FLAG_INDEX_DEFAULT(idx)   ((uint32_t)((idx) + 1) << RTOPT_FLAG_INDEX_DEFAULT_SHIFT)
/* One dash may stand between the long name and the index ("--disk-2"). */
#define RTOPT_FLAG_INDEX_DASH       0x00400000U
/* The long name matches ASCII letters in either case. */
#define RTOPT_FLAG_ICASE            0x00800000U

/* Bits accepted in the flags given to RTGetOptNextValue. */
#define RTOPT_VALID_MASK            0x00FF001FU

/* Identifier that RTGetOptNext never returns for an option: the non-option result. */
#define RTOPT_NOT_OPTION_ID         828

/* Flags of RTGetOptInit. */
/* Return every option first, then the non-option arguments in their original order; the
   parser reorders the caller's argument vector (pointers only) to do so. */
#define RTOPTINIT_OPTS_FIRST        1U
/* Do not recognise the built-in --help, -help, --version, -version (and -? as 'h'). */
#define RTOPTINIT_NO_STD_OPTS       2U

/* The deferred count meaning "everything that is left is a non-option". */
#define RTOPT_ALL_NON_OPTIONS       0x7FFFFFFF

/* ---------------------------------------------------------------------------------------------
   Value records.
   --------------------------------------------------------------------------------------------- */

/* IPv4 address: the four octets in text order (network byte order). */
typedef union RTNETADDRIPV4
{
    uint8_t  au8[4];
    uint32_t u;
} RTNETADDRIPV4;

/* Ethernet address, six bytes in text order. */
typedef struct RTMAC
{
    uint8_t au8[6];
} RTMAC;

/* UUID; the numbers are stored in host byte order. */
typedef union RTUUID
{
    uint8_t au8[16];
    struct
    {
        uint32_t u32TimeLow;
        uint16_t u16TimeMid;
        uint16_t u16TimeHiAndVersion;
        uint8_t  u8ClockSeqHiAndReserved;
        uint8_t  u8ClockSeqLow;
        uint8_t  au8Node[6];
    } Gen;
} RTUUID;

/* One option definition. Callers keep an array of them; the parser only reads it. */
typedef struct RTOPTDEF
{
    /* The option as written, dashes or slash included ("--path", "-path", "/path", "/?");
       null when the record is only found by its identifier as a single-character option. */
    const char *pszLong;
    /* Returned when the option is found; a character code also gives the form "-c".
       Positive, and never RTOPT_NOT_OPTION_ID. */
    int32_t     iShort;
    /* RTOPT_TYPE_xxx | RTOPT_FLAG_xxx. */
    uint32_t    fFlags;
} RTOPTDEF;

/* The value of the option just returned; which member is valid follows from the result. */
typedef union RTOPTUNION
{
    const RTOPTDEF *pDef;   /* options without value and failures */
    const char     *psz;    /* RTOPT_TYPE_STRING, non-options, unknown options */
    bool            f;      /* RTOPT_TYPE_ON_OFF, RTOPT_TYPE_BOOL */
    int8_t          i8;
    uint8_t         u8;
    int16_t         i16;
    uint16_t        u16;
    int32_t         i32;
    uint32_t        u32;
    int64_t         i64;
    uint64_t        u64;
    RTNETADDRIPV4   IPv4Addr;
    struct
    {
        uint32_t    uAddress;   /* first octet most significant */
        uint32_t    uMask;
    } CidrIPv4;
    RTMAC           MacAddr;
    RTUUID          Uuid;
    struct
    {
        uint32_t    uFirst;
        uint32_t    uSecond;
    } PairU32;
    struct
    {
        uint64_t    uFirst;
        uint64_t    uSecond;
    } PairU64;
} RTOPTUNION;

/* Parser state; the caller owns it (usually on the stack). Treat the fields as read-only
   except uIndex, which callers read after an indexed option. */
typedef struct RTOPTSTATE
{
    int32_t         iNext;          /* index of the next argument to examine */
    char          **papszArgs;      /* the caller's vector; may be reordered */
    int32_t         cArgs;
    const RTOPTDEF *paOptions;
    uint32_t        cOptions;
    const char     *pszNextShort;   /* next character of a cluster ("-abc"), or null */
    const RTOPTDEF *pDef;           /* definition of the last option returned, or null */
    uint32_t        uIndex;         /* index of the last indexed option, UINT32_MAX if none */
    uint32_t        fFlags;         /* RTOPTINIT_xxx */
    int32_t         cNonOptions;    /* deferred non-options, or RTOPT_ALL_NON_OPTIONS */
} RTOPTSTATE;

/* ---------------------------------------------------------------------------------------------
   Option parser.
   --------------------------------------------------------------------------------------------- */

/* Prepares a state. fFlags: RTOPTINIT_xxx; any other bit gives RTERR_INVALID_PARAMETER.
   iFirst is the index of the first argument to examine (1 skips the program name). */
int RTGetOptInit(RTOPTSTATE *pState, int cArgs, char **papszArgs, const RTOPTDEF *paOptions,
                 uint32_t cOptions, int iFirst, uint32_t fFlags);

/* Next result: a positive option identifier (pValue holds its value), RTINF_ARG_NOT_OPTION
   (pValue->psz is the argument), 0 at the end, or a negative status. */
int RTGetOptNext(RTOPTSTATE *pState, RTOPTUNION *pValue);

/* Takes the next argument, whatever it looks like, as a further value of the option just
   returned, converted by fFlags (a non-zero value type; RTOPT_VALID_MASK bits only). */
int RTGetOptNextValue(RTOPTSTATE *pState, RTOPTUNION *pValue, uint32_t fFlags);

/* Writes the message for a result of RTGetOptNext / RTGetOptNextValue that the caller does
   not handle, and returns 2, the exit code for a usage error. */
int RTGetOptReportError(int rc, const RTOPTUNION *pValue);

/* The writer RTGetOptReportError sends its one error message to: a printf-style format of
   the format engine (it may hold "%Rrs") and its arguments. The writer adds the program name,
   "error: " and the line end. Until one is set, the message is dropped. Returns the writer
   that was set before; null restores the default. */
typedef void FNRTGETOPTERROROUTPUT(const char *pszFormat, va_list va);
typedef FNRTGETOPTERROROUTPUT *PFNRTGETOPTERROROUTPUT;
PFNRTGETOPTERROROUTPUT RTGetOptSetErrorOutput(PFNRTGETOPTERROROUTPUT pfnOutput);

/* Converts one value text by the value type and base flags in fFlags into *pValue. On a
   failure of the number and address types pValue is left as it was; the boolean types set
   pValue->psz to the text and return RTERR_ARG_UNKNOWN_OPTION. */
int rtGetOptConvertValue(uint32_t fFlags, const char *pszValue, RTOPTUNION *pValue);

/* ---------------------------------------------------------------------------------------------
   Argument vector splitting.
   --------------------------------------------------------------------------------------------- */

#define RTARGV_STYLE_MASK           3U
#define RTARGV_STYLE_MS_CRT         0U
/* Write the argument texts over the input instead of into a new buffer. */
#define RTARGV_IN_PLACE             4U

/* Splits pszCmdLine by the Microsoft C run-time quoting rules into a null-terminated vector.
   pszSeparators: each code point is a separator; null means " \t\n\r", empty is refused.
   On failure nothing is stored. Without RTARGV_IN_PLACE the texts live in one allocation
   that the first entry points to. With RTARGV_IN_PLACE pszCmdLine must be writable (it is
   taken as char *) and outlive the vector. */
int RTGetOptArgvSplit(char ***ppapszArgv, int *pcArgs, const char *pszCmdLine, uint32_t fFlags,
                      const char *pszSeparators);

/* Releases a vector from RTGetOptArgvSplit made without RTARGV_IN_PLACE (vector and texts). */
void RTGetOptArgvFree(char **papszArgv);
/* Releases a vector made with the given flags: with RTARGV_IN_PLACE only the vector. */
void RTGetOptArgvFreeEx(char **papszArgv, uint32_t fFlags);

/* ---------------------------------------------------------------------------------------------
   Text to number conversions. uBase: low byte the base (2-35; 0 or >= 36 chooses it from the
   text: "0x" hexadecimal, a leading '0' octal, else decimal), upper 24 bits the maximum number
   of bytes to examine (0 = no limit). Statuses: 0, RTWRN_NUMBER_TOO_BIG,
   RTWRN_NEGATIVE_UNSIGNED, RTWRN_TRAILING_CHARS, RTWRN_TRAILING_SPACES, RTERR_NO_DIGITS; the
   whole-text forms turn trailing text into RTERR_TRAILING_CHARS / RTERR_TRAILING_SPACES.
   The value pointer may be null; a truncated value is stored even when it does not fit.
   --------------------------------------------------------------------------------------------- */

int RTStrConvU64(const char *psz, char **ppszNext, unsigned uBase, uint64_t *pu64);
int RTStrConvI64(const char *psz, char **ppszNext, unsigned uBase, int64_t *pi64);
int RTStrConvU32(const char *psz, char **ppszNext, unsigned uBase, uint32_t *pu32);
int RTStrConvU8(const char *psz, char **ppszNext, unsigned uBase, uint8_t *pu8);

int RTStrConvU64Whole(const char *psz, unsigned uBase, uint64_t *pu64);
int RTStrConvU32Whole(const char *psz, unsigned uBase, uint32_t *pu32);
int RTStrConvU16Whole(const char *psz, unsigned uBase, uint16_t *pu16);
int RTStrConvU8Whole(const char *psz, unsigned uBase, uint8_t *pu8);
int RTStrConvI64Whole(const char *psz, unsigned uBase, int64_t *pi64);
int RTStrConvI32Whole(const char *psz, unsigned uBase, int32_t *pi32);
int RTStrConvI16Whole(const char *psz, unsigned uBase, int16_t *pi16);
int RTStrConvI8Whole(const char *psz, unsigned uBase, int8_t *pi8);

/* ---------------------------------------------------------------------------------------------
   Address and UUID parsers (malformed text: RTERR_INVALID_PARAMETER; UUID:
   RTERR_INVALID_UUID_FORMAT).
   --------------------------------------------------------------------------------------------- */

/* Four dotted decimal octets; returns the last octet's conversion status and where it ended. */
int RTNetParseIPv4AddrEx(const char *pszAddr, RTNETADDRIPV4 *pAddr, char **ppszNext);
/* Leading white space and trailing blanks allowed, nothing else. */
int RTNetParseIPv4Addr(const char *pszAddr, RTNETADDRIPV4 *pAddr);
/* "a.b.c.d/len" (or fewer octets, or no "/len" for a host); the address as a number with the
   first octet most significant, the mask with the top len bits set. */
int RTNetParseIPv4Cidr(const char *pszAddr, uint32_t *puAddress, uint32_t *puMask);
/* "0123456789ab" or "01:23:45:67:89:ab" (inner fields may be empty). */
int RTNetParseMacAddr(const char *pszAddr, RTMAC *pMac);
/* "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", optionally in braces. */
int RTUuidParse(RTUUID *pUuid, const char *pszUuid);

#endif
