/* UTF-8 texts: memory, validation, code-point decoding, conversion to UTF-16, code points and
   the ANSI code page, and the fixed-buffer string operations.
   Every text is NUL-terminated UTF-8. Conversions validate their whole input first: invalid input
   gives a status and no output, never replacement characters. */
#ifndef RT_STRING_H
#define RT_STRING_H

#include <rt/cdefs.h>

/* One UTF-16 code unit in native byte order (wchar_t is 32-bit natively, so never use it). */
typedef uint16_t RTUTF16;
/* A code point (32-bit, unsigned). */
typedef uint32_t RTUNICP;

/* What the decoders hand back for an invalid sequence. */
#define RTUNICP_INVALID ((RTUNICP)0xFFFFFFFEU)
/* A byte or unit count of "up to the terminator" (the -1 of the length arguments). */
#define RTSTR_MAX (~(size_t)0)

/* Flags of RTStrCheckEncoding. */
#define RTSTRCHECK_F_TERMINATED   1U /* the text must end with a NUL within the byte count */
#define RTSTRCHECK_F_EXACT_LENGTH 2U /* the byte count is exactly the text's length (+1 with TERMINATED) */

/* ---- Text memory (the process heap; release every text with RTStrRelease) ---- */

/* A block of max(cb, 1) bytes whose first byte is NUL; null when out of memory. */
char *RTStrAllocText(size_t cb);
/* A copy of the text; null when out of memory. */
char *RTStrDupText(const char *psz);
/* A copy of the bytes before the first NUL or of the first cch bytes, whichever is shorter. */
char *RTStrDupPrefix(const char *psz, size_t cch);
/* As RTStrDupPrefix into *ppszDst: 0, or RTERR_NO_STRING_MEMORY with *ppszDst null. */
int RTStrDupPrefixEx(char **ppszDst, const char *psz, size_t cch);
/* cbNew 0 releases *ppsz and stores null; otherwise reallocates (allocates an empty text when
   *ppsz is null) to cbNew bytes and sets byte cbNew - 1 to NUL. RTERR_NO_STRING_MEMORY keeps the old text. */
int RTStrResize(char **ppsz, size_t cbNew);
/* Releases a UTF-8, UTF-16 or code-point text of this runtime; null is harmless. */
void RTStrRelease(void *pv);

/* ---- UTF-8 validation and decoding ---- */

/* Validates up to cch bytes (RTSTR_MAX: up to the terminator); fFlags is RTSTRCHECK_F_*.
   0, RTERR_INVALID_PARAMETER (flags), RTERR_INVALID_UTF8_ENCODING, RTERR_CODE_POINT_SURROGATE,
   RTERR_CODE_POINT_NONCHARACTER, RTERR_BUFFER_OVERFLOW (no terminator) or RTERR_LENGTH_MISMATCH. */
int RTStrCheckEncoding(const char *psz, size_t cch, uint32_t fFlags);
/* Number of code points of the text; 0 when it is invalid. */
size_t RTStrCountCodePoints(const char *psz);
/* UTF-16 units the first cch bytes need (a supplementary code point counts 2), without the
   terminator; *pcwc is RTSTR_MAX on failure. Also RTERR_CODE_POINT_OUT_OF_RANGE above U+10FFFF. */
int RTStrCountUtf16Units(const char *psz, size_t cch, size_t *pcwc);
/* Decodes one code point at *ppsz and moves past it; on failure *pCp is RTUNICP_INVALID, the
   cursor moves one byte and the status is RTERR_INVALID_UTF8_ENCODING, _SURROGATE or _NONCHARACTER. */
int RTStrDecodeCp(const char **ppsz, RTUNICP *pCp);
/* As RTStrDecodeCp within *pcch remaining bytes, lowering *pcch; RTERR_END_OF_STRING at 0. */
int RTStrDecodeCpBounded(const char **ppsz, size_t *pcch, RTUNICP *pCp);
/* The first code point of the text, or RTUNICP_INVALID. */
RTUNICP RTStrFirstCp(const char *psz);
/* Start of the code point that ends just before psz; pszStart when there is none or it is malformed. */
const char *RTStrPrevCpStart(const char *pszStart, const char *psz);
inline char *RTStrPrevCpStart(char *pszStart, char *psz)
{
    return const_cast<char *>(RTStrPrevCpStart(const_cast<const char *>(pszStart), const_cast<const char *>(psz)));
}
/* Writes the 1- to 6-byte form of cp at psz (0x7F for a value with the top bit set, no
   terminator) and returns the position after it. At most 6 bytes are written. */
char *RTStrEncodeCp(char *psz, RTUNICP cp);

/* ---- Conversions ---- */

/* A new UTF-16 text for the whole text into *ppwsz (null first); release with RTStrRelease. */
int RTStrToUtf16(const char *psz, RTUTF16 **ppwsz);
/* Converts up to cch bytes (RTSTR_MAX: to the terminator). With cwc != 0 and *ppwsz not null the
   caller's buffer of cwc units is used (RTERR_BUFFER_OVERFLOW unless cwc > length); otherwise
   *ppwsz is set to null and max(cwc, length + 1) units are allocated (RTERR_NO_UTF16_MEMORY).
   *pcwc (optional) gets the length without terminator, even when the buffer is too small.
   The tag names the calling source file and is ignored. */
int RTStrToUtf16Ex(const char *psz, size_t cch, RTUTF16 **ppwsz, size_t cwc, size_t *pcwc,
                   const char *pszTag = NULL);
/* As RTStrToUtf16Ex with 32-bit code points, the plain validation (values up to 0x7FFFFFFF) and
   RTERR_NO_CODE_POINT_MEMORY. */
int RTStrToCodePoints(const char *psz, size_t cch, RTUNICP **ppaCps, size_t cCps, size_t *pcCps);
/* A new text in the process's ANSI code page into *ppszDst (null first): a validated copy where
   the code page is UTF-8 or there is none; characters the code page lacks become its default
   character. RTERR_NO_STRING_MEMORY, RTERR_NO_TMP_MEMORY or a converted platform error. */
int RTStrToAnsiCodePage(char **ppszDst, const char *pszSrc, const char *pszTag = NULL);

/* ---- Fixed-buffer operations (sizes include the NUL; nothing allocates) ---- */

/* Copies pszSrc; when it does not fit, stores cbDst - 1 bytes and a NUL (nothing when cbDst is 0)
   and returns RTERR_BUFFER_OVERFLOW. */
int RTStrCopyBuf(char *pszDst, size_t cbDst, const char *pszSrc);
/* Appends pszSrc to the text in pszDst like RTStrCopyBuf; RTERR_INVALID_PARAMETER when the first
   cbDst bytes hold no NUL (the buffer is then untouched). */
int RTStrAppendBuf(char *pszDst, size_t cbDst, const char *pszSrc);
/* Compares UTF-8 text psz1 with the ASCII text psz2, folding ASCII letters only: <0, 0 or >0.
   After an invalid UTF-8 sequence the rest is compared byte by byte, case-sensitively. */
int RTStrICmpAscii(const char *psz1, const char *psz2);
/* The first byte of psz that occurs in pszSet (the set's NUL does not count), or null. */
const char *RTStrFindAnyOf(const char *psz, const char *pszSet);
inline char *RTStrFindAnyOf(char *psz, const char *pszSet)
{
    return const_cast<char *>(RTStrFindAnyOf(const_cast<const char *>(psz), pszSet));
}
/* Copies an ASCII text into a UTF-16 buffer of cwcDst units. A text that does not fit is cut
   (RTERR_BUFFER_OVERFLOW, nothing written when cwcDst is 0); a non-ASCII byte becomes 0x007F and
   gives RTERR_NO_ASCII unless the text was also cut. */
int RTStrAsciiToUtf16Buf(RTUTF16 *pwszDst, size_t cwcDst, const char *pszSrc);

#endif
