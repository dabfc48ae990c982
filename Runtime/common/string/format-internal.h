/* Pieces shared by the units of the format engine; not part of the public interface.
   The engine is split into a parser (format string -> the directive fields of RTFMTCONV), converters (one
   family of conversions each) and writers (the output callbacks of the front ends). */
#ifndef RT_COMMON_STRING_FORMAT_INTERNAL_H
#define RT_COMMON_STRING_FORMAT_INTERNAL_H

#include <rt/format.h>
#include <rt/format-families.h>

/* Every conversion formats into a stack buffer of this size. */
constexpr size_t RTFMT_NUM_BUF = 64;

/* Hexadecimal digits of a pointer on this platform ("%p", bad-pointer markers). */
constexpr int RTFMT_PTR_DIGITS = (int)(sizeof(void *) * 2);

/* Where a conversion's text goes, and the directive that asked for it. */
struct RTFMTCONV
{
    RTFMTOUTPUTFN pfnOutput;
    void         *pvArgOutput;
    va_list      *pArgs;
    int           cchWidth;     /* -1 when not given */
    int           cchPrecision; /* -1 when not given, never negative once given */
    unsigned      fFlags;       /* RTFMT_F_* from flags, width and precision */
    char          chArgSize;    /* 0, 'H' (hh), 'h', 'l', 'L' (ll, q, I64), 'j' (I), 't', 'z' */
};

/* Parses flags, width, precision and size of a directive starting right after its '%' into
   the directive fields of *pConv; '*' takes its value from *pConv->pArgs. Returns the position
   of the conversion character, which is the terminating NUL when the format ends inside the
   directive. */
const char *rtFmtParseDirective(const char *pszFormat, RTFMTCONV *pConv);

/* ---- Output helpers (format-output.cpp) ---- */

inline size_t rtFmtOut(const RTFMTCONV *pConv, const char *pach, size_t cch)
{
    return cch ? pConv->pfnOutput(pConv->pvArgOutput, pach, cch) : 0;
}
inline size_t rtFmtOutSz(const RTFMTCONV *pConv, const char *psz)
{
    return rtFmtOut(pConv, psz, __builtin_strlen(psz));
}
/* cch copies of ch, one callback call of one byte each. */
size_t rtFmtOutRepeat(const RTFMTCONV *pConv, char ch, size_t cch);
/* Text padded with spaces to the directive's width (before it, or after it with
   RTFMT_F_LEFT), each padding space its own one-byte call. */
size_t rtFmtOutPadded(const RTFMTCONV *pConv, const char *pach, size_t cch);
/* Spaces owed before (fAfter false) or after (fAfter true) a text of cchText characters
   (code points, for UTF-16 and code-point texts). */
size_t rtFmtPadCount(size_t cchText, int cchWidth, unsigned fFlags, bool fAfter);
/* Those spaces by the directive's width and flags, output one call each. */
size_t rtFmtOutPadding(const RTFMTCONV *pConv, size_t cchText, bool fAfter);
/* One RTFmtNumber result in one callback call. */
size_t rtFmtOutNumber(const RTFMTCONV *pConv, uint64_t u64Value, unsigned uiBase, int cchWidth,
                      int cchPrecision, unsigned fFlags);
/* The marker for a pointer that must not be followed: "<NULL>", or "<" + the pointer in hex +
   pszKind + ">". Writes at most 32 bytes and returns the length. */
size_t rtFmtFormatBadPtr(char *pszBuf, const void *pv, const char *pszKind);

/* Small fixed-capacity text that a conversion assembles before one callback call. Writes past
   the capacity are dropped; every use in the engine stays well below it. */
struct RTFMTTEXT
{
    char   ach[128];
    size_t cch;
};
inline void rtFmtTextInit(RTFMTTEXT *pText) { pText->cch = 0; }
void rtFmtTextAppend(RTFMTTEXT *pText, const char *pach, size_t cch);
void rtFmtTextAppendSz(RTFMTTEXT *pText, const char *psz);
void rtFmtTextAppendCh(RTFMTTEXT *pText, char ch);
void rtFmtTextAppendNum(RTFMTTEXT *pText, uint64_t u64Value, unsigned uiBase, int cchWidth,
                        int cchPrecision, unsigned fFlags);
/* "%u" and "%02x" shorthands. */
inline void rtFmtTextAppendU(RTFMTTEXT *pText, uint64_t u) { rtFmtTextAppendNum(pText, u, 10, -1, -1, 0); }
inline void rtFmtTextAppendX2(RTFMTTEXT *pText, uint8_t b) { rtFmtTextAppendNum(pText, b, 16, 2, -1, RTFMT_F_ZEROPAD); }
inline size_t rtFmtOutText(const RTFMTCONV *pConv, const RTFMTTEXT *pText)
{
    return rtFmtOut(pConv, pText->ach, pText->cch);
}

/* Copies a text of cchText characters into a caller buffer by the rule of the bounded number
   operations: the length, or -41 with the text cut and NUL-terminated (nothing for size 0). */
int rtFmtCopyBounded(char *pszDst, size_t cbDst, const char *pszText, size_t cchText);

/* ---- Converters of the standard conversions ---- */

/* 'd', 'i', 'u', 'o', 'x', 'X' (chConv) with the argument read by the size character. */
size_t rtFmtConvInteger(const RTFMTCONV *pConv, char chConv);
/* 'p'. */
size_t rtFmtConvPointer(const RTFMTCONV *pConv);
/* 'c'. */
size_t rtFmtConvChar(const RTFMTCONV *pConv);
/* 's', 'S': UTF-8, or UTF-16 with size 'l', or code points with size 'L'. */
size_t rtFmtConvString(const RTFMTCONV *pConv);

/* ---- The runtime types of "%R" ---- */

/* Serves "%R..." (and "%R[name]") with *ppszFormat on the 'R'; advances it past the type name. */
size_t rtFmtRuntimeType(const RTFMTCONV *pConv, const char **ppszFormat);
/* Serves "%R[name]" with *ppszFormat on the 'R'. */
size_t rtFmtNamedType(const RTFMTCONV *pConv, const char **ppszFormat);

size_t rtFmtRtHexDump(const RTFMTCONV *pConv, bool fDisplayAddr, char chKind); /* "hx", "hX" */
size_t rtFmtRtSize(const RTFMTCONV *pConv, bool fBytes, char chUnits);            /* "hc", "hu" */

/* Network and identifier kinds of the type table (format-rt-net.cpp). */
size_t rtFmtRtIpv4(const RTFMTCONV *pConv, uint32_t u32Addr);
size_t rtFmtRtIpv6(const RTFMTCONV *pConv, const uint8_t *pbAddr);
size_t rtFmtRtMac(const RTFMTCONV *pConv, const uint8_t *pbMac);
size_t rtFmtRtNetAddr(const RTFMTCONV *pConv, const RTNETADDR *pAddr);
size_t rtFmtRtUuid(const RTFMTCONV *pConv, const uint8_t *pbUuid);
/* Appends the IPv6 text of 16 bytes in network order. */
void rtFmtTextAppendIpv6(RTFMTTEXT *pText, const uint8_t *pbAddr);

/* Size of the allocating writer's buffer after growing a cbBuf-byte buffer for a piece of
   cbPiece bytes that does not fit; 0 when the growth fails by rule. */
size_t rtFmtAllocGrowSize(size_t cbBuf, size_t cbPiece);

/* Bytes of a NUL-terminated text, at most cchMax (cchMax < 0: unbounded). */
size_t rtFmtStrNLen(const char *psz, int cchMax);

#endif
