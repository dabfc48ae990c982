/* Helpers shared by the path units. */
#ifndef RT_PATH_INTERNAL_H
#define RT_PATH_INTERNAL_H

#include <rt/err.h>
#include <rt/path.h>

inline bool rtPathIsAsciiLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

inline char rtPathUpperAscii(char ch) { return ch >= 'a' && ch <= 'z' ? (char)(ch - 0x20) : ch; }

/* 'c:...' becomes 'C:...'. */
inline void rtPathUpperDriveLetter(char *psz)
{
    if (psz[0] >= 'a' && psz[0] <= 'z' && psz[1] == ':')
        psz[0] = (char)(psz[0] - 0x20);
}

inline size_t rtPathStrLen(const char *psz)
{
    return __builtin_strlen(psz);
}

/* Whether ch separates in the style whose second separator is chSep2 ('\\' in DOS style, '/'
   in Unix style): '/' separates in both. */
inline bool rtPathIsSepOfStyle(char ch, char chSep2) { return ch == '/' || ch == chSep2; }

/* Offset of the next separator or the terminator from off on, and of the next character
   that is not a separator, by rtPathIsSepOfStyle. */
size_t rtPathSkipName(const char *psz, size_t off, char chSep2);
size_t rtPathSkipSeps(const char *psz, size_t off, char chSep2);

/* Host style resolves to DOS style on this platform's path rules. */
inline uint32_t rtPathResolveStyle(uint32_t fStyle)
{
    return fStyle == RTPATHSTYLE_HOST ? RTPATHSTYLE_DOS : fStyle;
}

/* Length the record rebuilds to (root, non-empty slots, separators, trailing separator). */
size_t rtPathPiecesRebuiltLength(const RTPATHPIECES *pPieces);

/* Slots that fit a record of cbPieces bytes (never more than RTPATHPIECES_MAX_COMPS). */
inline size_t rtPathPiecesSlotsFor(size_t cbPieces)
{
    size_t cSlots = (cbPieces - RTPATHPIECES_HEADER_SIZE) / sizeof(RTPATHPIECE);
    return cSlots > RTPATHPIECES_MAX_COMPS ? RTPATHPIECES_MAX_COMPS : cSlots;
}

/* The argument checks of the current-directory functions, made before the platform (or its
   native stand-in) is asked: 0 to go on, else the status to return. Shared by the platform
   unit and the native stand-in so that the native tests run the product's own checks. */
inline int rtPathCheckQueryCurrentDirArgs(const char *pszPath, size_t cbPath)
{
    if (!RT_VALID_PTR(pszPath))
        return RTERR_INVALID_POINTER;
    return cbPath ? 0 : RTERR_BUFFER_OVERFLOW;
}

inline int rtPathCheckQueryCurrentDirOnDriveArgs(char chDrive, const char *pszPath, size_t cbPath)
{
    if (RT_VALID_PTR(pszPath) && !rtPathIsAsciiLetter(chDrive))
        return RTERR_INVALID_PARAMETER;
    return rtPathCheckQueryCurrentDirArgs(pszPath, cbPath);
}

inline int rtPathCheckChangeCurrentDirArgs(const char *pszPath)
{
    if (!RT_VALID_PTR(pszPath))
        return RTERR_INVALID_POINTER;
    return *pszPath ? 0 : RTERR_INVALID_PARAMETER;
}

#endif
