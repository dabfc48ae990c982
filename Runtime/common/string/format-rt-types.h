/* The type table of "%R", shared by its two families: the number types (sized and typed
   integers, hex values, booleans), which a program may carry alone, and every type, which adds
   far pointers and the network, identifier and error information kinds. */
#ifndef RT_COMMON_STRING_FORMAT_RT_TYPES_H
#define RT_COMMON_STRING_FORMAT_RT_TYPES_H

#include "format-internal.h"

enum class RTFMTKIND : uint8_t
{
    Integer,
    HexValue,
    Boolean,
    Far16,
    Far32,
    Far64,
    Ipv4,
    Ipv6,      /* pointer */
    Mac,       /* pointer */
    NetAddr,   /* pointer */
    Uuid,      /* pointer */
    ErrInfo,   /* pointer: status message, then the message text */
    ErrInfoMsg /* pointer: the message text only */
};

struct RTFMTTYPE
{
    uint8_t   cchName;
    char      szName[8];
    uint8_t   cbArg;
    uint8_t   uBase;
    RTFMTKIND enmKind;
    uint16_t  fFlags;
};

namespace rtfmttypes {
constexpr uint16_t S = RTFMT_F_SIGNED;
constexpr uint16_t Z = RTFMT_F_ZEROPAD;
constexpr uint16_t K = RTFMT_F_MASKED;
using Kind = RTFMTKIND;

/* Each table sorted by name in byte order; the lookup is a binary search over name prefixes,
   and no name is the prefix of another, so the two tables together answer as one. */
constexpr RTFMTTYPE g_aNumberTypes[] =
{
    { 2, "Ci",      4, 10, Kind::Integer,    S },
    { 2, "Cp",      8, 16, Kind::HexValue,   0 },
    { 2, "Cr",      4, 16, Kind::HexValue,   0 },
    { 2, "Cu",      4, 10, Kind::Integer,    0 },
    { 2, "Cv",      4, 16, Kind::HexValue,   0 },
    { 2, "Cx",      4, 16, Kind::Integer,    0 },
    { 2, "Gi",      8, 10, Kind::Integer,    S },
    { 2, "Gp",      8, 16, Kind::HexValue,   0 },
    { 2, "Gr",      8, 16, Kind::HexValue,   0 },
    { 2, "Gu",      8, 10, Kind::Integer,    0 },
    { 2, "Gv",      8, 16, Kind::HexValue,   0 },
    { 2, "Gx",      8, 16, Kind::Integer,    0 },
    { 2, "Hi",      4, 10, Kind::Integer,    S },
    { 2, "Hp",      8, 16, Kind::HexValue,   0 },
    { 2, "Hr",      4, 16, Kind::HexValue,   0 },
    { 2, "Hu",      4, 10, Kind::Integer,    0 },
    { 2, "Hv",      4, 16, Kind::HexValue,   0 },
    { 2, "Hx",      4, 16, Kind::Integer,    0 },
    { 3, "I16",     2, 10, Kind::Integer,    S },
    { 3, "I32",     4, 10, Kind::Integer,    S },
    { 3, "I64",     8, 10, Kind::Integer,    S },
    { 2, "I8",      1, 10, Kind::Integer,    S },
    { 2, "Kv",      4, 16, Kind::Integer,    K },
    { 2, "Rv",      4, 16, Kind::HexValue,   0 },
    { 5, "Tbool",   1, 10, Kind::Boolean,    0 },
    { 5, "Tfile",   4, 10, Kind::Integer,    0 },
    { 6, "Tfmode",  4, 16, Kind::HexValue,   0 },
    { 5, "Tfoff",   8, 10, Kind::Integer,    S },
    { 4, "Tgid",    4, 10, Kind::Integer,    S },
    { 4, "Tino",    8, 16, Kind::HexValue,   0 },
    { 4, "Tint",    4, 10, Kind::Integer,    S },
    { 4, "Tiop",    2, 16, Kind::HexValue,   0 },
    { 5, "Tldrm",   4, 16, Kind::HexValue,   0 },
    { 6, "Tnthrd",  4, 16, Kind::HexValue,   0 },
    { 5, "Tproc",   4, 16, Kind::HexValue,   0 },
    { 4, "Tptr",    8, 16, Kind::HexValue,   0 },
    { 4, "Treg",    4, 16, Kind::HexValue,   0 },
    { 4, "Tsel",    2, 16, Kind::HexValue,   0 },
    { 4, "Tsem",    4, 16, Kind::HexValue,   0 },
    { 5, "Tsock",   4, 10, Kind::Integer,    0 },
    { 5, "Tthrd",   4, 16, Kind::HexValue,   0 },
    { 4, "Tuid",    4, 10, Kind::Integer,    S },
    { 5, "Tuint",   4, 10, Kind::Integer,    0 },
    { 6, "Tunicp",  4, 16, Kind::HexValue,   Z },
    { 6, "Tutf16",  2, 16, Kind::HexValue,   Z },
    { 5, "Txint",   4, 16, Kind::Integer,    0 },
    { 3, "U16",     2, 10, Kind::Integer,    0 },
    { 3, "U32",     4, 10, Kind::Integer,    0 },
    { 3, "U64",     8, 10, Kind::Integer,    0 },
    { 2, "U8",      1, 10, Kind::Integer,    0 },
    { 3, "X16",     2, 16, Kind::Integer,    0 },
    { 3, "X32",     4, 16, Kind::Integer,    0 },
    { 3, "X64",     8, 16, Kind::Integer,    0 },
    { 2, "X8",      1, 16, Kind::Integer,    0 },
};

constexpr RTFMTTYPE g_aOtherTypes[] =
{
    { 4, "Teic",    4, 16, Kind::ErrInfo,    0 },
    { 4, "Teim",    4, 16, Kind::ErrInfoMsg, 0 },
    { 5, "Tfp16",   4, 16, Kind::Far16,      Z },
    { 5, "Tfp32",   6, 16, Kind::Far32,      Z },
    { 5, "Tfp64",  10, 16, Kind::Far64,      Z },
    { 4, "Tmac",    4, 16, Kind::Mac,        0 },
    { 6, "Tnaddr",  4, 10, Kind::NetAddr,    0 },
    { 7, "Tnaipv4", 4, 10, Kind::Ipv4,       0 },
    { 7, "Tnaipv6", 4, 16, Kind::Ipv6,       0 },
    { 5, "Tuuid",   4, 16, Kind::Uuid,       0 },
};
} // namespace rtfmttypes

/* The entry of paTypes whose whole name equals the next characters of the format, or null. */
const RTFMTTYPE *rtFmtLookupType(const RTFMTTYPE *paTypes, size_t cTypes, const char *pszText);
/* The caller's flags, the entry's and the size hint of its argument. */
unsigned rtFmtTypeFlags(const RTFMTCONV *pConv, const RTFMTTYPE *pType);
/* The argument of a value kind, widened to 64 bits. */
uint64_t rtFmtReadTypeValue(va_list *pArgs, const RTFMTTYPE *pType);
/* "XXXXXXXX" or "0xXXXXXXXX" for a masked value. */
size_t rtFmtOutMasked(const RTFMTCONV *pConv, unsigned fFlags);

#endif
