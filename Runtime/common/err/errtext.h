/* Internal: the packed status text tables, the Windows error name table and their lookups.
   Shared by the text formatters in this folder and by their tests. */
#ifndef RT_COMMON_ERR_ERRTEXT_H
#define RT_COMMON_ERR_ERRTEXT_H

#include <rt/err.h>

/* A pool of packed text. With cWords == 0 the texts are stored plain; otherwise every
   packed byte is an index into paWords, read by these rules (rtErrExpandText):
   - a word of length 2 or more stands for its bytes in pbText;
   - a word of length 0 or 1 stands for the index byte itself, so a byte that occurs in the
     texts keeps its own value as its index and needs no bytes in the pool;
   - with fewer than 256 words, index 0xff escapes the byte after it: an ASCII byte, or a
     whole UTF-8 sequence (a malformed one comes out as "?");
   - an index at or beyond cWords, or a word outside pbText, ends the text there. */
struct RTERRTEXTPOOL
{
    const uint8_t  *pbText;     /* packed bytes; word bytes live in here too */
    uint32_t        cbText;     /* every offset and length must stay within this */
    uint32_t        cWords;     /* entries in paWords; 0 = plain text */
    const uint32_t *paWords;    /* bits 0-21 offset in pbText, bits 22-31 length */
};

/* Word table entry. */
#define RTERRTEXT_WORD(off, cb)     ((uint32_t)(off) | ((uint32_t)(cb) << 22))
#define RTERRTEXT_WORD_OFFSET(u)    ((u) & UINT32_C(0x3fffff))
#define RTERRTEXT_WORD_LENGTH(u)    ((u) >> 22)

/* Status text entry: bits 0-16 name offset, 17-22 name length, 23-39 message offset,
   40-47 message length, 48-63 the code (signed 16 bits). */
#define RTERRTEXT_ENTRY(code, offName, cbName, offMsg, cbMsg) \
    (  (uint64_t)(offName) \
     | ((uint64_t)(cbName) << 17) \
     | ((uint64_t)(offMsg) << 23) \
     | ((uint64_t)(cbMsg)  << 40) \
     | ((uint64_t)(uint16_t)(int16_t)(code) << 48))

inline uint32_t rtErrEntryNameOffset(uint64_t u)    { return (uint32_t)(u & 0x1ffff); }
inline uint32_t rtErrEntryNameLength(uint64_t u)    { return (uint32_t)((u >> 17) & 0x3f); }
inline uint32_t rtErrEntryMessageOffset(uint64_t u) { return (uint32_t)((u >> 23) & 0x1ffff); }
inline uint32_t rtErrEntryMessageLength(uint64_t u) { return (uint32_t)((u >> 40) & 0xff); }
inline int      rtErrEntryCode(uint64_t u)          { return (int16_t)(uint16_t)(u >> 48); }

/* Status texts, sorted by ascending code (signed). */
extern const uint64_t       g_aStatusTexts[];
extern const size_t         g_cStatusTexts;
extern const RTERRTEXTPOOL  g_StatusTextPool;

/* Windows error name entry: six bytes, sorted by code. */
struct RTERRWINNAME
{
    int16_t iCode;
    uint8_t offName;
    uint8_t cchName;
    uint8_t offMessage;
    uint8_t cchMessage;
};
static_assert(sizeof(RTERRWINNAME) == 6, "Windows error name entries are six bytes");

extern const RTERRWINNAME   g_aWinErrorNames[];
extern const size_t         g_cWinErrorNames;
extern const char           g_achWinErrorNamePool[];
extern const size_t         g_cbWinErrorNamePool;

/* Expands one packed text of the pool through the callback; returns the callback's sum.
   Offsets or lengths outside the pool output nothing (or end a text early). */
size_t rtErrExpandText(const RTERRTEXTPOOL *pPool, uint32_t off, uint32_t cb,
                       RTFMTOUTPUTFN pfnOutput, void *pvArgOutput);

/* Binary search of a sorted status text table; returns the entry index or -1. */
ptrdiff_t rtErrLookupInTable(const uint64_t *paEntries, size_t cEntries, int rc);

/* Binary search of a sorted Windows error name table; returns the entry index or -1. */
ptrdiff_t rtErrWinLookupInTable(const RTERRWINNAME *paEntries, size_t cEntries, int32_t iCode);

/* Formats a 32-bit value into pszBuf (at least 64 bytes, as the number formatter needs):
   signed decimal, or lower-case hexadecimal with "0x" (also for zero). Returns the length. */
size_t rtErrFormatSigned(char *pszBuf, int32_t iValue);
size_t rtErrFormatHex(char *pszBuf, uint32_t uValue);

#endif
