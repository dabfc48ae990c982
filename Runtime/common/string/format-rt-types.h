/* The type table of "%R", shared by its three families: the sized integers and the boolean,
   which a program may carry alone; the number types, which add the typed integers and hex
   values; and every type, which adds far pointers and the network, identifier and error
   information kinds. */
#ifndef RT_COMMON_STRING_FORMAT_RT_TYPES_H
#define RT_COMMON_STRING_FORMAT_RT_TYPES_H

#include "format-internal.h"

enum class RTFMTKIND : uint8_t
{
    Decimal,   /* an integer in decimal */
    Hex,       /* an integer in hexadecimal */
    HexValue,  /* hexadecimal, zero-padded to the width of its argument unless a width is given */
    Masked,    /* a value shown as a mask of 'X's, never as digits */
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
    char      szName[8];    /* NUL-terminated */
    uint8_t   cbArg;
    RTFMTKIND enmKind;
    uint8_t   fFlags;       /* RTFMT_F_SIGNED, RTFMT_F_ZEROPAD: both within the low byte */
};
static_assert(sizeof(RTFMTTYPE) == 11, "type entries are packed in 11 bytes");

/* Kinds whose argument is a pointer to what they format. */
constexpr bool rtFmtIsPointerKind(RTFMTKIND enmKind)
{
    return enmKind == RTFMTKIND::Ipv6 || enmKind == RTFMTKIND::Mac || enmKind == RTFMTKIND::NetAddr
        || enmKind == RTFMTKIND::Uuid || enmKind == RTFMTKIND::ErrInfo || enmKind == RTFMTKIND::ErrInfoMsg;
}
/* Kinds whose argument is a far pointer record, not a value. */
constexpr bool rtFmtIsFarRecordKind(RTFMTKIND enmKind)
{
    return enmKind == RTFMTKIND::Far32 || enmKind == RTFMTKIND::Far64;
}

namespace rtfmttypes {
constexpr uint8_t S = RTFMT_F_SIGNED;
constexpr uint8_t Z = RTFMT_F_ZEROPAD;
using Kind = RTFMTKIND;

/* Each table sorted by name in byte order; the lookup is a binary search over name prefixes,
   and no name is the prefix of another, so the tables together answer as one. */
/* The sized integers (I, U and X with 8 to 64 bits) and the boolean: what a program's own
   texts mostly need, and a family of their own. */
constexpr RTFMTTYPE g_aSizedTypes[] =
{
    { "I16",      2, Kind::Decimal,    S },
    { "I32",      4, Kind::Decimal,    S },
    { "I64",      8, Kind::Decimal,    S },
    { "I8",       1, Kind::Decimal,    S },
    { "Tbool",    1, Kind::Boolean,    0 },
    { "U16",      2, Kind::Decimal,    0 },
    { "U32",      4, Kind::Decimal,    0 },
    { "U64",      8, Kind::Decimal,    0 },
    { "U8",       1, Kind::Decimal,    0 },
    { "X16",      2, Kind::Hex,        0 },
    { "X32",      4, Kind::Hex,        0 },
    { "X64",      8, Kind::Hex,        0 },
    { "X8",       1, Kind::Hex,        0 },
};

/* The other number types: typed integers and hex values. */
constexpr RTFMTTYPE g_aNumberTypes[] =
{
    { "Ci",       4, Kind::Decimal,    S },
    { "Cp",       8, Kind::HexValue,   0 },
    { "Cr",       4, Kind::HexValue,   0 },
    { "Cu",       4, Kind::Decimal,    0 },
    { "Cv",       4, Kind::HexValue,   0 },
    { "Cx",       4, Kind::Hex,        0 },
    { "Gi",       8, Kind::Decimal,    S },
    { "Gp",       8, Kind::HexValue,   0 },
    { "Gr",       8, Kind::HexValue,   0 },
    { "Gu",       8, Kind::Decimal,    0 },
    { "Gv",       8, Kind::HexValue,   0 },
    { "Gx",       8, Kind::Hex,        0 },
    { "Hi",       4, Kind::Decimal,    S },
    { "Hp",       8, Kind::HexValue,   0 },
    { "Hr",       4, Kind::HexValue,   0 },
    { "Hu",       4, Kind::Decimal,    0 },
    { "Hv",       4, Kind::HexValue,   0 },
    { "Hx",       4, Kind::Hex,        0 },
    { "Kv",       4, Kind::Masked,     0 },
    { "Rv",       4, Kind::HexValue,   0 },
    { "Tfile",    4, Kind::Decimal,    0 },
    { "Tfmode",   4, Kind::HexValue,   0 },
    { "Tfoff",    8, Kind::Decimal,    S },
    { "Tgid",     4, Kind::Decimal,    S },
    { "Tino",     8, Kind::HexValue,   0 },
    { "Tint",     4, Kind::Decimal,    S },
    { "Tiop",     2, Kind::HexValue,   0 },
    { "Tldrm",    4, Kind::HexValue,   0 },
    { "Tnthrd",   4, Kind::HexValue,   0 },
    { "Tproc",    4, Kind::HexValue,   0 },
    { "Tptr",     8, Kind::HexValue,   0 },
    { "Treg",     4, Kind::HexValue,   0 },
    { "Tsel",     2, Kind::HexValue,   0 },
    { "Tsem",     4, Kind::HexValue,   0 },
    { "Tsock",    4, Kind::Decimal,    0 },
    { "Tthrd",    4, Kind::HexValue,   0 },
    { "Tuid",     4, Kind::Decimal,    S },
    { "Tuint",    4, Kind::Decimal,    0 },
    { "Tunicp",   4, Kind::HexValue,   Z },
    { "Tutf16",   2, Kind::HexValue,   Z },
    { "Txint",    4, Kind::Hex,        0 },
};

constexpr RTFMTTYPE g_aOtherTypes[] =
{
    { "Teic",     4, Kind::ErrInfo,    0 },
    { "Teim",     4, Kind::ErrInfoMsg, 0 },
    { "Tfp16",    4, Kind::Far16,      Z },
    { "Tfp32",    6, Kind::Far32,      Z },
    { "Tfp64",   10, Kind::Far64,      Z },
    { "Tmac",     4, Kind::Mac,        0 },
    { "Tnaddr",   4, Kind::NetAddr,    0 },
    { "Tnaipv4",  4, Kind::Ipv4,       0 },
    { "Tnaipv6",  4, Kind::Ipv6,       0 },
    { "Tuuid",    4, Kind::Uuid,       0 },
};
} // namespace rtfmttypes

/* The entry of paTypes whose whole name equals the next characters of the format at *ppsz,
   which then moves past the name; null, with *ppsz unchanged, when there is none. */
const RTFMTTYPE *rtFmtLookupType(const RTFMTTYPE *paTypes, size_t cTypes, const char **ppsz);
/* The caller's flags, the entry's and the size hint of its argument. */
unsigned rtFmtTypeFlags(const RTFMTCONV *pConv, const RTFMTTYPE *pType);
/* The argument of a value kind (1, 2, 4 or 8 bytes), widened to 64 bits. */
uint64_t rtFmtReadTypeValue(va_list *pArgs, const RTFMTTYPE *pType);
/* "XXXXXXXX" or "0xXXXXXXXX" for a masked value. */
size_t rtFmtOutMasked(const RTFMTCONV *pConv, unsigned fFlags);

#endif
