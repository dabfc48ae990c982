/* Path arithmetic: parsing into a root and components, rebuilding with one separator
   style, absolute paths, appending and joining, the current directory and drive, file
   name and suffix lookup, and the temporary and executable directories.
   All texts are NUL-terminated UTF-8; buffer sizes are bytes and include the NUL. */
#ifndef RT_PATH_H
#define RT_PATH_H

#include <rt/cdefs.h>

/* The separators of DOS (and host) style paths, '\' and '/': one predicate per character
   width, which every unit that splits such a path asks. Unix style takes only '/'. */
inline bool RTPathIsSep(char ch) { return ch == '\\' || ch == '/'; }
inline bool RTPathIsSepW(uint16_t wc) { return wc == '\\' || wc == '/'; } /* a UTF-16 unit */

/* Path styles: the low two bits of every flags argument that interprets separators. */
#define RTPATHSTYLE_HOST        0U  /* behaves as DOS style on this platform */
#define RTPATHSTYLE_DOS         1U  /* '\' and '/' separate; drive, root and UNC roots; rebuilt with '\' */
#define RTPATHSTYLE_UNIX        2U  /* only '/' separates; the only root is a leading '/' */
#define RTPATHSTYLE_MASK        3U  /* value 3 is invalid (RTERR_INVALID_FLAGS) */

/* Flags of RTPathAbsEx / RTPathAbsExDup (besides the style bits). */
#define RTPATHMKABS_KEEP_BASE   0x10000U  /* ".." never climbs into the base path */
#define RTPATHMKABS_KEEP_CWD    0x20000U  /* ".." never climbs into the current directory */
#define RTPATHMKABS_ADD_SLASH   0x40000U  /* the result ends in a separator */
#define RTPATHMKABS_VALID_MASK  (RTPATHSTYLE_MASK | RTPATHMKABS_KEEP_BASE | RTPATHMKABS_KEEP_CWD | RTPATHMKABS_ADD_SLASH)

/* Property bits of a parsed path (RTPATHPIECES::fProps). */
#define RTPATHPC_HAS_NAME       0x0001U
#define RTPATHPC_ENDS_IN_SEP    0x0002U
#define RTPATHPC_HAS_SUFFIX     0x0004U
#define RTPATHPC_UNC            0x0010U
#define RTPATHPC_ROOT_SEP       0x0020U
#define RTPATHPC_DRIVE          0x0040U
#define RTPATHPC_ABSOLUTE       0x0100U
#define RTPATHPC_RELATIVE       0x0200U
#define RTPATHPC_DOUBLED_SEPS   0x0400U
#define RTPATHPC_HAS_DOT        0x0800U
#define RTPATHPC_HAS_DOTDOT     0x1000U
#define RTPATHPC_DEVICE_PREFIX  0x2000U
/* Any of these means slot 0 is a root. */
#define RTPATHPC_HAS_ROOT_MASK  (RTPATHPC_UNC | RTPATHPC_ROOT_SEP | RTPATHPC_DRIVE)

/* Most component slots a parsed record ever uses. */
#define RTPATHPIECES_MAX_COMPS  65520U

/* One component: offset and length in the source text. A length of 0 is skipped when rebuilt. */
struct RTPATHPIECE
{
    uint16_t off;
    uint16_t cch;
};

/* Parsed path record. The caller provides storage for the header and as many slots as it
   wants; RTPATHPIECES_SIZE(n) is the size of a record with room for n slots. */
struct RTPATHPIECES
{
    uint16_t cComps;     /* components found, root included */
    uint16_t fProps;     /* RTPATHPC_xxx */
    uint16_t cchPath;    /* length when rebuilt */
    uint16_t offSuffix;  /* offset of the suffix's '.', or the source length */
    uint16_t cchSuffix;  /* suffix length including the '.', 0 when none */
    RTPATHPIECE aComps[]; /* as many slots as the caller's storage has room for */
};
#define RTPATHPIECES_HEADER_SIZE offsetof(RTPATHPIECES, aComps)
#define RTPATHPIECES_SIZE(cSlots) (RTPATHPIECES_HEADER_SIZE + (size_t)(cSlots) * sizeof(RTPATHPIECE))
static_assert(RTPATHPIECES_HEADER_SIZE == 10 && sizeof(RTPATHPIECES) == 10, "parsed path header layout");
static_assert(sizeof(RTPATHPIECE) == 4, "path slot layout");

/* Absolute form of pszPath, against pszBase (may be null: the current directory) with
   RTPATHMKABS_xxx flags. *pcbAbsPath: buffer size in; result length (no NUL) on success;
   bytes needed (NUL included) on RTERR_BUFFER_OVERFLOW. */
int RTPathAbsEx(const char *pszBase, const char *pszPath, uint32_t fFlags, char *pszAbsPath, size_t *pcbAbsPath);
/* RTPathAbsEx without base, host style. */
int RTPathMakeAbsolute(const char *pszPath, char *pszAbsPath, size_t cbAbsPath);
/* New text holding the absolute path (release with RTStrRelease), or null on any failure. */
char *RTPathAbsExDup(const char *pszBase, const char *pszPath, uint32_t fFlags);

/* Appends at most cchAppendMax characters of pszAppend with exactly one separator between. */
int RTPathAppendPartEx(char *pszPath, size_t cbPathDst, const char *pszAppend, size_t cchAppendMax, uint32_t fFlags);
int RTPathAppendPart(char *pszPath, size_t cbPathDst, const char *pszAppend);
/* Copies pszPathSrc into the buffer and appends pszAppend. */
int RTPathJoinToBuffer(char *pszPathDst, size_t cbPathDst, const char *pszPathSrc, const char *pszAppend);
/* New text with both joined (release with RTStrRelease), or null. */
char *RTPathJoinA(const char *pszPathSrc, const char *pszAppend);

/* Current directory, drive letter upper-cased. */
int RTPathQueryCurrentDir(char *pszPath, size_t cbPath);
/* Current directory of the given drive letter. */
int RTPathQueryCurrentDirOnDrive(char chDrive, char *pszPath, size_t cbPath);
/* "X:" or "\\server\share" of the current directory. */
int RTPathGetCurrentDrive(char *pszPath, size_t cbPath);
int RTPathChangeCurrentDir(const char *pszPath);

/* Temporary directory: ZEPL_TMPDIR, TMP, TEMP, USERPROFILE, else "/tmp". */
int RTPathQueryTempDir(char *pszPath, size_t cbPath);
/* Directory part of the executable's path (RTERR_NOT_INITIALIZED before it is recorded). */
int RTPathQueryExecDir(char *pszPath, size_t cbPath);

/* True when the path begins with '/', '\' or a drive letter and ':'. */
bool RTPathStartsWithRoot(const char *pszPath);
/* Last component, or null when the path ends in a separator or ':'. */
const char *RTPathFindFilename(const char *pszPath);
inline char *RTPathFindFilename(char *pszPath) { return const_cast<char *>(RTPathFindFilename((const char *)pszPath)); }
/* The suffix's '.', or null ('.profile', 'a.', 'dir.d\name' have none). */
const char *RTPathFindSuffix(const char *pszPath);
inline char *RTPathFindSuffix(char *pszPath) { return const_cast<char *>(RTPathFindSuffix((const char *)pszPath)); }
/* Every '/' becomes '\' in place; returns pszPath. */
char *RTPathToBackslashes(char *pszPath);
/* New length, or 0 when the buffer is too small. */
size_t RTPathAddTrailingSeparator(char *pszPath, size_t cbPath);

/* Fills a parsed record of cbPieces bytes. RTERR_BUFFER_OVERFLOW: the header holds the true
   count, only the slots that fit were written. */
int RTPathParseComponents(const char *pszPath, RTPATHPIECES *pPieces, size_t cbPieces, uint32_t fFlags);
/* Rebuilds the path from the record (stores the rebuilt length in pPieces->cchPath). The
   output may overlap the source: a base rebuilt at the start of its own buffer is fine. */
int RTPathBuildFromParsed(const char *pszSrcPath, RTPATHPIECES *pPieces, uint32_t fFlags, char *pszDstPath, size_t cbDstPath);

#endif
