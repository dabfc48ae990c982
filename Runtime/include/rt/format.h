/* The printf-style format engine: one core that walks a format string and hands UTF-8
   pieces to an output callback, thin front ends that bind it to buffers or to a new
   allocation, and the number and double converters it is built from. */
#ifndef RT_FORMAT_H
#define RT_FORMAT_H

#include <rt/cdefs.h>

/* Takes cbChars bytes of UTF-8 (not NUL-terminated; 0 is legal) and returns how many it
   took. After the whole format the engine calls it once more with (NULL, 0) to signal the
   end of output; that result is not counted. */
#ifndef RT_FMTOUTPUTFN_DEFINED /* rt/err.h declares the identical type under this guard */
# define RT_FMTOUTPUTFN_DEFINED
typedef size_t (*RTFMTOUTPUTFN)(void *pvArgOutput, const char *pachChars, size_t cbChars);
#endif

/* Handles a conversion character the engine does not know. *ppszFormat points at that
   character on entry and must be advanced past what the callback consumes; arguments taken
   from *pArgs are taken for the caller too. Returns the bytes output. */
typedef size_t (*RTFMTTYPEFN)(void *pvArgType, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput,
                              const char **ppszFormat, va_list *pArgs, int cchWidth,
                              int cchPrecision, unsigned fFlags, char chArgSize);

/* Format flags, shared by the engine, the number formatter and the runtime types. */
constexpr unsigned RTFMT_F_CAPITAL   = 0x0001; /* upper-case digits and "0X" */
constexpr unsigned RTFMT_F_LEFT      = 0x0002; /* left-justify; cancels zero padding */
constexpr unsigned RTFMT_F_ZEROPAD   = 0x0004; /* pad numbers with zeros */
constexpr unsigned RTFMT_F_SPECIAL   = 0x0008; /* "0" prefix for octal, "0x" for hex */
constexpr unsigned RTFMT_F_SIGNED    = 0x0010; /* the value is signed */
constexpr unsigned RTFMT_F_PLUS      = 0x0020; /* '+' before non-negative signed values */
constexpr unsigned RTFMT_F_BLANK     = 0x0040; /* ' ' before non-negative signed values */
constexpr unsigned RTFMT_F_WIDTH     = 0x0080; /* a width was given */
constexpr unsigned RTFMT_F_PRECISION = 0x0100; /* a precision was given */
constexpr unsigned RTFMT_F_THOUSANDS = 0x0200; /* group decimal digits by three with spaces */
constexpr unsigned RTFMT_F_MASKED    = 0x0400; /* print a mask instead of the value */
constexpr unsigned RTFMT_F_8BIT      = 0x0800; /* size hint: hh */
constexpr unsigned RTFMT_F_16BIT     = 0x1000; /* size hint: h */
constexpr unsigned RTFMT_F_32BIT     = 0x2000; /* size hint: 32-bit argument */
constexpr unsigned RTFMT_F_64BIT     = 0x4000; /* the value is 64-bit */

/* Core: formats pszFormat with args through pfnOutput; pfnFormat (may be NULL) gets unknown
   conversion characters. Returns the total of pfnOutput's results.
   Beyond C's conversions: "%M" takes a format that replaces the rest of this one; "%N" takes
   a format and the ADDRESS of a va_list (va_copy a parameter into a local and pass &local);
   "%R..." are the runtime types ("%Rrc", "%RX32", "%RTbool", "%Rhxd", ...). "%p" has no
   prefix, "'" groups digits with spaces, doubles print as "+1m0x8000000000000^1", bad string
   pointers as "<NULL>" / "<00000010!BadStr>". Pointers print with 8 digits in the 32-bit
   product (16 where pointers are 64-bit); 'z' and 't' take size_t / ptrdiff_t. */
size_t RTFmtCallbackV(RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, RTFMTTYPEFN pfnFormat,
                      void *pvArgFormat, const char *pszFormat, va_list args);
/* RTFmtCallbackV with variable arguments. */
size_t RTFmtCallback(RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, RTFMTTYPEFN pfnFormat,
                     void *pvArgFormat, const char *pszFormat, ...);

/* Fixed buffer, truncating silently: returns the bytes stored, excluding the NUL.
   A buffer size of 0 formats nothing and returns 0. */
size_t RTFmtToBufV(char *pszBuffer, size_t cbBuffer, const char *pszFormat, va_list args);
size_t RTFmtToBuf(char *pszBuffer, size_t cbBuffer, const char *pszFormat, ...);

/* Fixed buffer with overflow report: returns the full text length, or -(length + 1) when
   it did not fit (the buffer then holds the cut, NUL-terminated text). */
ptrdiff_t RTFmtToBufExV(char *pszBuffer, size_t cbBuffer, const char *pszFormat, va_list args);
ptrdiff_t RTFmtToBufEx(char *pszBuffer, size_t cbBuffer, const char *pszFormat, ...);

/* New heap text in *ppszBuffer (release with RTStrRelease): returns its length, or -1 with
   *ppszBuffer set to NULL when out of memory. The tag is ignored. */
ptrdiff_t RTFmtAllocV(char **ppszBuffer, const char *pszFormat, va_list args, const char *pszTag);
/* RTFmtAllocV with variable arguments. */
ptrdiff_t RTFmtAlloc(char **ppszBuffer, const char *pszFormat, ...);

/* Formats one integer into pszBuffer (at least 64 bytes): base 8, 10 or 16, width and
   precision -1 when absent, RTFMT_F_* flags. Returns the length (at most 63). */
int RTFmtNumber(char *pszBuffer, uint64_t u64Value, unsigned uiBase, int cchWidth,
                int cchPrecision, unsigned fFlags);
/* RTFmtNumber of a 32-bit value into a buffer of any size: the length, or -41 (buffer too
   small) with the text cut and NUL-terminated when cbBuffer is not 0. */
int RTFmtU32ToBuf(char *pszBuffer, size_t cbBuffer, uint32_t u32Value, unsigned uiBase,
                  int cchWidth, int cchPrecision, unsigned fFlags);
/* The same for a 64-bit value. */
int RTFmtU64ToBuf(char *pszBuffer, size_t cbBuffer, uint64_t u64Value, unsigned uiBase,
                  int cchWidth, int cchPrecision, unsigned fFlags);

/* Writes *prd in the binary mantissa-exponent form ("+1m0x8000000000000^1" for 3.0,
   "+0", "-Inf", "+QNan", ...): the length, or -41 with the text cut. */
int RTFmtDouble(char *pszBuffer, size_t cbBuffer, const double *prd);

/* Far pointer arguments of "%RTfp32" and "%RTfp64", passed by value ("%RTfp16" takes a
   32-bit value with the selector in the upper half). */
struct RTFAR32 { uint32_t off; uint16_t sel; uint16_t u16Padding; };
struct RTFAR64 { uint64_t off; uint16_t sel; uint16_t u16Padding; };
static_assert(sizeof(RTFAR32) == 8, "16:32 far pointer argument is 8 bytes");

/* Network address record of "%RTnaddr". */
constexpr uint32_t RTNETADDRTYPE_IPV4 = 1;
constexpr uint32_t RTNETADDRTYPE_IPV6 = 2;
constexpr uint32_t RTNETADDRTYPE_MAC  = 4;
constexpr uint32_t RTNETADDR_PORT_NA  = 0xFFFFFFFFU; /* no port */
struct RTNETADDR
{
    uint8_t  abAddr[16]; /* IPv4 in the first 4 bytes, IPv6 in all 16, MAC in the first 6 */
    uint32_t enmType;    /* RTNETADDRTYPE_* */
    uint32_t uPort;      /* RTNETADDR_PORT_NA for none */
};
static_assert(sizeof(RTNETADDR) == 24, "network address record layout");

/* Error information record of "%RTeic" / "%RTeim": accepted only with RTERRINFO_MAGIC in the
   upper half of fFlags and RTERRINFO_F_SET on. */
#ifndef RT_ERRINFO_DEFINED
# define RT_ERRINFO_DEFINED
constexpr uint32_t RTERRINFO_MAGIC_MASK = 0xFFFF0000U;
constexpr uint32_t RTERRINFO_MAGIC      = 0xBABE0000U;
constexpr uint32_t RTERRINFO_F_SET      = 0x00000004U; /* a message has been set */
struct RTERRINFO
{
    uint32_t fFlags;  /* RTERRINFO_MAGIC | RTERRINFO_F_* */
    int32_t  rc;      /* the status the message belongs to */
    uint32_t cbMsg;   /* size of the message buffer */
    char    *pszMsg;  /* the message buffer */
};
#endif

#endif
