/* UTF-16 texts: memory, validation and sizing, conversion to UTF-8 and code-point decoding.
   Units are in native (little-endian) byte order, except for RTUtf16BigDecodeCp. A high surrogate
   followed by a low surrogate is one code point; any other surrogate, U+FFFE and U+FFFF are invalid.
   UTF-16 texts are released with RTStrRelease. */
#ifndef RT_UTF16_H
#define RT_UTF16_H

#include <rt/string.h>

/* ---- Text memory ---- */

/* A block of 2 bytes when cb < 3, else cb rounded up to even, holding an empty text; or null. */
RTUTF16 *RTUtf16AllocText(size_t cb);
/* A copy of the text including its terminator, or null. */
RTUTF16 *RTUtf16DupText(const RTUTF16 *pwsz);
/* Units before the terminator; 0 for null. */
size_t RTUtf16Length(const RTUTF16 *pwsz);
/* cbNew (bytes) is rounded up to even; 0 releases *ppwsz and stores null; otherwise reallocates
   (RTERR_NO_STRING_MEMORY, old text kept) or, when *ppwsz is null, allocates an empty text
   (RTERR_NO_UTF16_MEMORY). The last unit of the block is set to 0. */
int RTUtf16Resize(RTUTF16 **ppwsz, size_t cbNew);

/* ---- Sizing and conversion ---- */

/* UTF-8 bytes the first cwc units (RTSTR_MAX: up to the terminator) need, without the terminator;
   *pcch is RTSTR_MAX on failure (RTERR_INVALID_UTF16_ENCODING, RTERR_CODE_POINT_NONCHARACTER). */
int RTUtf16CountUtf8Bytes(const RTUTF16 *pwsz, size_t cwc, size_t *pcch);
/* Converts up to cwc units. With cch != 0 and *ppsz not null the caller's buffer of cch bytes is
   used (RTERR_BUFFER_OVERFLOW unless cch > length); otherwise *ppsz is set to null and
   max(cch, length + 1) bytes are allocated (RTERR_NO_STRING_MEMORY). *pcch (optional) gets the
   length without terminator, even when the buffer is too small. The tag is ignored. */
int RTUtf16ToUtf8Ex(const RTUTF16 *pwsz, size_t cwc, char **ppsz, size_t cch, size_t *pcch,
                    const char *pszTag = NULL);

/* ---- Code-point decoding ---- */

/* Decodes one code point at *ppwsz and moves past it (2 units for a pair, else 1); on failure
   *pCp is RTUNICP_INVALID, the cursor moves one unit and the status is
   RTERR_INVALID_UTF16_ENCODING or RTERR_CODE_POINT_NONCHARACTER. */
int RTUtf16DecodeCp(const RTUTF16 **ppwsz, RTUNICP *pCp);
/* As RTUtf16DecodeCp on units stored big-endian. */
int RTUtf16BigDecodeCp(const RTUTF16 **ppwsz, RTUNICP *pCp);

#endif
