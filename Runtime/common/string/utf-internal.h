/* Pieces shared by the UTF-8 and UTF-16 units; not part of the public interface. */
#ifndef RT_COMMON_STRING_UTF_INTERNAL_H
#define RT_COMMON_STRING_UTF_INTERNAL_H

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

/* Validates the input up to its terminator or cch bytes. *pcUnits gets the number of code points
   or UTF-16 units, *pcchText the bytes before the terminator or limit. Nothing is stored on failure. */
int rtUtf8Walk(const char *psz, size_t cch, RTUTF8WALK enmWalk, size_t *pcUnits, size_t *pcchText);

/* Length of a NUL-terminated byte text (the product has no C library). */
inline size_t rtStrLen(const char *psz)
{
    return __builtin_strlen(psz);
}

#endif
