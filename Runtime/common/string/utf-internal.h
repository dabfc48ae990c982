/* Pieces shared by the UTF-8 and UTF-16 units; not part of the public interface. */
#ifndef RT_COMMON_STRING_UTF_INTERNAL_H
#define RT_COMMON_STRING_UTF_INTERNAL_H

#include <rt/err.h>
#include <rt/mem.h>
#include <rt/string.h>

/* How a walk over UTF-8 input counts what it finds. */
enum RTUTF8WALK
{
    RTUTF8WALK_CODE_POINTS, /* RFC 2279 forms up to 0x7FFFFFFF, one unit per code point */
    RTUTF8WALK_UTF16        /* only up to U+10FFFF, two units for a supplementary code point */
};

/* Decodes one multi-byte sequence whose lead byte pb[0] is 0x80 or above, reading at most cbLeft
   bytes (a NUL always stops it, being no continuation byte). On success *pCp is the value and
   *pcbSeq its length. Failures: RTERR_INVALID_UTF8_ENCODING (bad lead or continuation byte,
   overlong, cut short), RTERR_CODE_POINT_SURROGATE, RTERR_CODE_POINT_NONCHARACTER. */
int rtUtf8DecodeSeq(const unsigned char *pb, size_t cbLeft, RTUNICP *pCp, size_t *pcbSeq);

/* The code point at pb[off] in a text of cch bytes, a plain ASCII byte or a sequence: 0 with
   *pCp and *pcbSeq, or the failure of rtUtf8DecodeSeq. */
inline int rtUtf8ReadCp(const unsigned char *pb, size_t off, size_t cch, RTUNICP *pCp, size_t *pcbSeq)
{
    if (pb[off] < 0x80)
    {
        *pCp = pb[off];
        *pcbSeq = 1;
        return RTINF_SUCCESS;
    }
    return rtUtf8DecodeSeq(&pb[off], cch - off, pCp, pcbSeq);
}

/* Validates the input up to its terminator or cch bytes. *pcUnits gets the number of code points
   or UTF-16 units, *pcchText the bytes before the terminator or limit. Nothing is stored on failure. */
int rtUtf8Walk(const char *psz, size_t cch, RTUTF8WALK enmWalk, size_t *pcUnits, size_t *pcchText);

/* Bytes of the form of a code point from 0x80 to 0x7FFFFFFF: a sequence of n bytes carries
   5n + 1 value bits, so the shortest that holds the value's bits. */
inline constexpr unsigned rtUtf8EncodedLength(RTUNICP uCp)
{
    return (32 - (unsigned)__builtin_clz(uCp) + 3) / 5;
}

static_assert(rtUtf8EncodedLength(0x80) == 2 && rtUtf8EncodedLength(0x7FF) == 2 && rtUtf8EncodedLength(0x800) == 3
              && rtUtf8EncodedLength(0xFFFF) == 3 && rtUtf8EncodedLength(0x10000) == 4
              && rtUtf8EncodedLength(0x1FFFFF) == 4 && rtUtf8EncodedLength(0x200000) == 5
              && rtUtf8EncodedLength(0x3FFFFFF) == 5 && rtUtf8EncodedLength(0x4000000) == 6
              && rtUtf8EncodedLength(0x7FFFFFFF) == 6, "sequence lengths");

/* Bytes of the UTF-8 form of any code point up to 0x7FFFFFFF: one for ASCII, else the
   sequence's length. */
inline constexpr unsigned rtUtf8CpLength(RTUNICP uCp)
{
    return uCp < 0x80 ? 1 : rtUtf8EncodedLength(uCp);
}

/* True for a high (leading) surrogate, the only unit whose meaning depends on the next one. */
inline bool rtUtf16IsHighSurrogate(RTUNICP wc)
{
    return wc >= 0xD800 && wc <= 0xDBFF;
}

/* The code point that begins with the UTF-16 unit wc; wcNext is the unit after it (read only
   for a high surrogate; 0 when the text ends there). On success *pcwc is 1 or 2. Failures:
   RTERR_CODE_POINT_NONCHARACTER (U+FFFE, U+FFFF), RTERR_INVALID_UTF16_ENCODING (a lone
   surrogate). Shared by every UTF-16 decoder, so that they agree on what is valid. */
inline int rtUtf16CombineUnits(RTUNICP wc, RTUNICP wcNext, RTUNICP *pCp, size_t *pcwc)
{
    if (wc < 0xD800 || (wc > 0xDFFF && wc < 0xFFFE))
    {
        *pCp = wc;
        *pcwc = 1;
        return RTINF_SUCCESS;
    }
    if (wc >= 0xFFFE)
        return RTERR_CODE_POINT_NONCHARACTER;
    if (!rtUtf16IsHighSurrogate(wc) || wcNext < 0xDC00 || wcNext > 0xDFFF)
        return RTERR_INVALID_UTF16_ENCODING;
    *pCp = 0x10000 + (((wc & 0x3FF) << 10) | (wcNext & 0x3FF));
    *pcwc = 2;
    return RTINF_SUCCESS;
}

/* Where a conversion puts its cUnits units and terminator, by the rule all conversions share:
   the caller's buffer *ppDst of cGiven units when it gives one (cGiven != 0 and *ppDst not
   null; RTERR_BUFFER_OVERFLOW unless cGiven > cUnits), otherwise a new block of
   max(cGiven, cUnits + 1) units, with *ppDst set to null first and rcNoMemory when the block
   cannot be had. *ppAlloc is the new block (null when the caller's buffer is used); the
   caller frees it on a later failure. *pcCapacity is the units the chosen output holds, the
   bound of the writing pass. pszTag is the caller's allocation tag. */
template<typename T>
int rtStrConvPickOutput(T **ppDst, size_t cGiven, size_t cUnits, int rcNoMemory, T **ppAlloc, size_t *pcCapacity,
                        const char *pszTag)
{
    *ppAlloc = NULL;
    if (cGiven != 0 && *ppDst != NULL)
    {
        *pcCapacity = cGiven;
        return cGiven > cUnits ? RTINF_SUCCESS : RTERR_BUFFER_OVERFLOW;
    }
    *ppDst = NULL;
    size_t const cAlloc = cGiven > cUnits ? cGiven : cUnits + 1;
    if (cAlloc > RTSTR_MAX / sizeof(T))
        return rcNoMemory;
    *pcCapacity = cAlloc;
    *ppAlloc = (T *)RTMemAllocTag(cAlloc * sizeof(T), pszTag);
    return *ppAlloc ? RTINF_SUCCESS : rcNoMemory;
}

/* Length of a NUL-terminated byte text (the product has no C library). */
inline size_t rtStrLen(const char *psz)
{
    return __builtin_strlen(psz);
}

/* The conversion to the ANSI code page where nothing needs translating: a copy of the bytes
   before the first NUL or of the first cchSrc bytes, validated first. The platform unit and
   its native stand-in share it. */
int rtStrToAnsiAsCopy(char **ppszDst, const char *pchSrc, size_t cchSrc);

/* RTStrToAnsiCodePage of the bytes before the first NUL or of the first cchSrc bytes, for a
   piece of text that has no terminator of its own (a stream's output). */
int rtStrToAnsiCodePagePrefix(char **ppszDst, const char *pchSrc, size_t cchSrc, const char *pszTag);

#endif
