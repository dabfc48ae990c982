/* The type table of "%R": every one of its 64 entries, the value kinds, the network and UUID
   kinds with their markers, and the error information records. */
#include "format-test-util.h"

#include <string.h>

#include <rt/err.h>

using fmttest::Fmt;
using fmttest::Marker;
using fmttest::NearNull;

namespace {

// Checks what each "%R" type name prints and how much of the argument list it takes. Plain values
// are rows of g_aValueTypes, which FmtCase passes on at the width named by Arg. Types that take a
// structure or a pointer have tests of their own, and EveryEntryIsCovered compares a list of all
// names with both groups. Where a "%d" follows the type under test, its output shows that the
// argument before it was consumed in full.
enum class Arg { U32, U64 };

struct TypeCase
{
    const char *pszFormat;
    // Must match the size the type name reads from the argument list, not the size of the value:
    // "%RU8" takes a U32.
    Arg         enmArg;
    // Held as 64 bits for both kinds; a U32 row passes only the low half.
    uint64_t    u64Value;
    const char *pszExpected;
};

std::string FmtCase(const TypeCase &c)
{
    if (c.enmArg == Arg::U64)
        return Fmt(c.pszFormat, c.u64Value);
    // The cast matters because on 32-bit targets a 64-bit argument takes twice the room of a
    // 32-bit one, and whatever follows would be read from the wrong place.
    return Fmt(c.pszFormat, (uint32_t)c.u64Value);
}

/* One row (at least) for each value entry of the table. */
const TypeCase g_aValueTypes[] =
{
    { "%RCi",     Arg::U32, (uint32_t)-5,          "-5" },
    { "%RCp",     Arg::U64, 0x1234,                "0000000000001234" },
    { "%RCr",     Arg::U32, 0xAB,                  "000000ab" },
    { "%RCu",     Arg::U32, 0xFFFFFFFF,            "4294967295" },
    { "%RCv",     Arg::U32, 0xAB,                  "000000ab" },
    { "%RCx",     Arg::U32, 0xAB,                  "ab" },
    { "%RGi",     Arg::U64, (uint64_t)-5,          "-5" },
    { "%RGp",     Arg::U64, 0xABC,                 "0000000000000abc" },
    { "%RGr",     Arg::U64, UINT64_C(0x123456789), "0000000123456789" },
    { "%RGu",     Arg::U64, UINT64_MAX,            "18446744073709551615" },
    { "%RGv",     Arg::U64, 1,                     "0000000000000001" },
    { "%RGx",     Arg::U64, UINT64_C(0x123456789), "123456789" },
    { "%RHi",     Arg::U32, (uint32_t)-7,          "-7" },
    { "%RHp",     Arg::U64, 0x10,                  "0000000000000010" },
    { "%RHr",     Arg::U32, 0x10,                  "00000010" },
    { "%RHu",     Arg::U32, 7,                     "7" },
    { "%RHv",     Arg::U32, 0xDEADBEEF,            "deadbeef" },
    { "%RHx",     Arg::U32, 0xDEADBEEF,            "deadbeef" },
    { "%RI16",    Arg::U32, 0x1FFFF,               "131071" },  /* signed: no narrowing */
    { "%RI16",    Arg::U32, (uint32_t)-2,          "-2" },
    { "%RI32",    Arg::U32, 0x80000000,            "-2147483648" },
    { "%RI64",    Arg::U64, UINT64_C(0x8000000000000000), "-9223372036854775808" },
    { "%RI8",     Arg::U32, 0x1FF,                 "511" },
    { "%RKv",     Arg::U32, 0x12345678,            "XXXXXXXX" },
    { "%#RKv",    Arg::U32, 0,                     "0xXXXXXXXX" },
    { "%20RKv",   Arg::U32, 0,                     "XXXXXXXX" },
    { "%RRv",     Arg::U32, 0xAB,                  "000000ab" },
    { "%RTbool",  Arg::U32, 1,                     "true" },
    { "%RTbool",  Arg::U32, 0,                     "false" },
    { "%RTbool",  Arg::U32, 2,                     "!2!" },
    { "%RTbool",  Arg::U32, 0x101,                 "true" },  /* one byte */
    { "%RTbool",  Arg::U32, 0xFF,                  "!255!" },
    { "%#RTbool", Arg::U32, 1,                     "true " },
    { "%#RTbool", Arg::U32, 0,                     "false" },
    { "%RTfile",  Arg::U32, 3,                     "3" },
    { "%RTfmode", Arg::U32, 0x81A4,                "000081a4" },
    { "%RTfoff",  Arg::U64, (uint64_t)-4096,       "-4096" },
    { "%RTfp16",  Arg::U32, 0x00081234,            "0008:1234" },
    { "%RTgid",   Arg::U32, (uint32_t)-1,          "-1" },
    { "%RTino",   Arg::U64, 0x99,                  "0000000000000099" },
    { "%RTint",   Arg::U32, (uint32_t)-100,        "-100" },
    { "%RTiop",   Arg::U32, 0x123AB,               "23ab" },
    { "%RTldrm",  Arg::U32, 0x400000,              "00400000" },
    { "%RTnaipv4",Arg::U32, 0,                     "0.0.0.0" },
    { "%RTnthrd", Arg::U32, 0x1C,                  "0000001c" },
    { "%RTproc",  Arg::U32, 0x1C,                  "0000001c" },
    { "%RTptr",   Arg::U64, 1,                     "0000000000000001" },
    { "%#RTptr",  Arg::U64, 1,                     "0x0000000000000001" },
    { "%RTreg",   Arg::U32, 0xFFFFFFFF,            "ffffffff" },
    { "%RTsel",   Arg::U32, 0x10,                  "0010" },
    { "%RTsem",   Arg::U32, 0x1C,                  "0000001c" },
    { "%RTsock",  Arg::U32, 512,                   "512" },
    { "%RTthrd",  Arg::U32, 0x1C,                  "0000001c" },
    { "%RTuid",   Arg::U32, (uint32_t)-2,          "-2" },
    { "%RTuint",  Arg::U32, 0xFFFFFFFF,            "4294967295" },
    { "%RTunicp", Arg::U32, 0x1F600,               "0001f600" },
    { "%RTutf16", Arg::U32, 0x41,                  "0041" },
    { "%RTxint",  Arg::U32, 0xAB,                  "ab" },
    { "%RU16",    Arg::U32, 0x12345,               "9029" },  /* unsigned: low 16 bits */
    { "%RU32",    Arg::U32, 0xFFFFFFFF,            "4294967295" },
    { "%RU64",    Arg::U64, UINT64_MAX,            "18446744073709551615" },
    { "%RU8",     Arg::U32, 0x1FF,                 "255" },
    { "%RX16",    Arg::U32, 0x12345,               "2345" },
    { "%RX32",    Arg::U32, 255,                   "ff" },
    { "%RX64",    Arg::U64, UINT64_C(0xFEDCBA9876543210), "fedcba9876543210" },
    { "%RX8",     Arg::U32, 0x1FF,                 "ff" },
    /* The caller's width, precision and flags. */
    { "%08RX32",  Arg::U32, 255,                   "000000ff" },
    { "%#010RX32",Arg::U32, 255,                   "0x000000ff" },
    { "%#RX64",   Arg::U64, 1,                     "0x1" },
    { "%'RU32",   Arg::U32, 1234567,               "1 234 567" },
    { "%+RI32",   Arg::U32, 5,                     "+5" },
    { "%-6RU8|",  Arg::U32, 7,                     "7     |" },
    { "%RX32",    Arg::U32, 0xABCDEF,              "abcdef" },
    { "%4RTnthrd",Arg::U32, 0x1C,                  "  1c" },    /* a width replaces the default */
    { "%#RTnthrd",Arg::U32, 0x1C,                  "0x0000001c" },
    { "%4RTunicp",Arg::U32, 0x41,                  "0041" },    /* zero padding from the entry */
    /* Names are prefixes of the text after "%R". */
    { "%RU32Z",   Arg::U32, 5,                     "5Z" },
    { "%RI8bit",  Arg::U32, 5,                     "5bit" },
};

// Small unsigned types are cut to their size while signed ones are not: 0x12345 as "%RU16" is
// 0x2345, printed as 9029, but 0x1FF as "%RI8" stays 511. "%RKv" prints X characters whatever the
// value, and a width does not change them.
TEST(FormatRtTable, ValueTypes)
{
    for (const TypeCase &c : g_aValueTypes)
        EXPECT_EQ(FmtCase(c), c.pszExpected) << c.pszFormat;
}

TEST(FormatRtTable, EveryEntryIsCovered)
{
    // Kept by hand in step with the type table. A new type needs its name here, a new count in the
    // assertion below, and either a row in g_aValueTypes or a test of its own.
    static const char *const s_apszNames[] =
    {
        "Ci", "Cp", "Cr", "Cu", "Cv", "Cx", "Gi", "Gp", "Gr", "Gu", "Gv", "Gx", "Hi", "Hp", "Hr", "Hu",
        "Hv", "Hx", "I16", "I32", "I64", "I8", "Kv", "Rv", "Tbool", "Teic", "Teim", "Tfile", "Tfmode",
        "Tfoff", "Tfp16", "Tfp32", "Tfp64", "Tgid", "Tino", "Tint", "Tiop", "Tldrm", "Tmac", "Tnaddr",
        "Tnaipv4", "Tnaipv6", "Tnthrd", "Tproc", "Tptr", "Treg", "Tsel", "Tsem", "Tsock", "Tthrd", "Tuid",
        "Tuint", "Tunicp", "Tutf16", "Tuuid", "Txint", "U16", "U32", "U64", "U8", "X16", "X32", "X64", "X8",
    };
    // Names whose argument is a structure or a pointer and so does not fit a TypeCase. A name
    // listed here counts as covered, so it has to go when its test goes.
    static const char *const s_apszElsewhere[] =
    {
        "Teic", "Teim", "Tfp32", "Tfp64", "Tmac", "Tnaddr", "Tnaipv6", "Tuuid",
    };
    ASSERT_EQ(RT_ELEMENTS(s_apszNames), 64u);
    for (const char *pszName : s_apszNames)
    {
        bool fFound = false;
        // A substring search, so flags, widths and trailing text do not matter: "%08RX32" counts
        // for "X32".
        for (const TypeCase &c : g_aValueTypes)
            fFound |= strstr(c.pszFormat, pszName) != nullptr;
        for (const char *pszOther : s_apszElsewhere)
            fFound |= strcmp(pszOther, pszName) == 0;
        EXPECT_TRUE(fFound) << pszName;
    }
}

// An unknown name takes no argument, and none is passed here. "R" and the one character after it
// are dropped, and the text then goes on as literal.
TEST(FormatRtTable, UnknownNames)
{
    EXPECT_EQ(Fmt("%RQ|"), "|");            /* not a family: "Q" consumed */
    EXPECT_EQ(Fmt("%RX99|"), "99|");        /* unknown after a table letter: the rest is literal */
    EXPECT_EQ(Fmt("%RTfoo|"), "foo|");
    EXPECT_EQ(Fmt("%RU|"), "|");
    EXPECT_EQ(Fmt("ab%R"), "ab");           /* never past the end of the format */
    // The start of "U32" is not a match. The format ends before the name is complete, so "U" is
    // dropped and "3" is printed.
    EXPECT_EQ(Fmt("%RU3"), "3");
}

TEST(FormatRtTable, FarPointers)
{
    // The offset comes first in the initializer and the selector second, the reverse of the
    // printed order.
    RTFAR32 Far32 = { 0x12345678, 0x10, 0 };
    RTFAR64 Far64 = { UINT64_C(0x123456789), 0x33, 0 };
    // The structure is passed by value, so the 7 comes out right only if its whole size was
    // consumed.
    EXPECT_EQ(Fmt("%RTfp32 %d", Far32, 7), "0010:12345678 7");
    EXPECT_EQ(Fmt("%RTfp64 %d", Far64, 8), "0033:0000000123456789 8");
    // The 16-bit form is packed in one 32-bit value, with the selector in the high half and the
    // offset in the low half.
    EXPECT_EQ(Fmt("%RTfp16", 0xABCDEF01u), "abcd:ef01");
}

TEST(FormatRtTable, Ipv4)
{
    uint8_t const ab[4] = { 192, 168, 0, 1 };
    uint32_t u32;
    // Copying the bytes keeps them in network order on any host. A little-endian machine sees
    // 0x0100A8C0 and must still print 192 first.
    memcpy(&u32, ab, sizeof(u32));
    EXPECT_EQ(Fmt("%RTnaipv4", u32), "192.168.0.1");
}

// Builds the address from its leading bytes and leaves the rest zero, so { 0xAB, 0xCD } is abcd
// followed by seven zero groups. Callers may give at most 16 bytes, the size of the array.
std::string Ipv6(std::initializer_list<uint8_t> bytes)
{
    uint8_t ab[16] = {};
    size_t i = 0;
    for (uint8_t b : bytes)
        ab[i++] = b;
    return Fmt("%RTnaipv6", ab);
}

TEST(FormatRtTable, Ipv6)
{
    EXPECT_EQ(Ipv6({}), "::");
    // The first 96 bits are zero, as in the compatible form below, yet the tail is not written as
    // 0.0.0.1.
    EXPECT_EQ(Ipv6({ 0,0, 0,0, 0,0, 0,0, 0,0, 0,0, 0,0, 0,1 }), "::1");
    EXPECT_EQ(Ipv6({ 0xfe,0x80, 0,0, 0,0, 0,0, 0,0, 0,0, 0,0, 0,1 }), "fe80::1");
    // Two runs of zero groups, of two and of four. The longer one becomes "::" and the shorter is
    // written out.
    EXPECT_EQ(Ipv6({ 0,1, 0,0, 0,0, 0,1 }), "1:0:0:1::");
    EXPECT_EQ(Ipv6({ 0,0, 0,0, 0,0, 0,0, 0,0, 0xff,0xff, 192,168, 0,1 }), "::ffff:192.168.0.1");  /* mapped */
    // "::" stands for the first four groups. The single zero group after ffff is written as 0.
    EXPECT_EQ(Ipv6({ 0,0, 0,0, 0,0, 0,0, 0xff,0xff, 0,0, 1,2, 3,4 }), "::ffff:0:1.2.3.4");        /* translated */
    EXPECT_EQ(Ipv6({ 0,0, 0,0, 0,0, 0,0, 0,0, 0,0, 1,2, 3,4 }), "::1.2.3.4");                     /* compatible */
    // Leading zeros within a group are dropped: 0x0042 prints as 42.
    EXPECT_EQ(Ipv6({ 0x20,0x01, 0x0d,0xb8, 0,0, 0,0, 0,0, 0xff,0, 0,0x42, 0x83,0x29 }), "2001:db8::ff00:42:8329");
    EXPECT_EQ(Ipv6({ 0,1, 0,2, 0,3, 0,4, 0,5, 0,6, 0,7, 0,8 }), "1:2:3:4:5:6:7:8");
    EXPECT_EQ(Ipv6({ 0,1, 0,0, 0,2, 0,3, 0,4, 0,5, 0,6, 0,7 }), "1:0:2:3:4:5:6:7"); /* one zero group stays */
    EXPECT_EQ(Ipv6({ 0,1, 0,0, 0,0, 0,2, 0,0, 0,0, 0,3, 0,4 }), "1::2:0:0:3:4");     /* a tie: the first run */
    EXPECT_EQ(Ipv6({ 0,1, 0,0, 0,2, 0,0, 0,0, 0,0, 0,3, 0,4 }), "1:0:2::3:4");       /* a longer later run */
    EXPECT_EQ(Ipv6({ 0,1, 0,0, 0,0, 0,2, 0,0, 0,0, 0,0, 0,0 }), "1:0:0:2::");
    EXPECT_EQ(Ipv6({ 0xAB,0xCD }), "abcd::");
}

TEST(FormatRtTable, MacAndNetAddr)
{
    uint8_t const abMac[6] = { 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB };
    EXPECT_EQ(Fmt("%RTmac", abMac), "01:23:45:67:89:ab");

    RTNETADDR Addr = {};
    Addr.enmType = RTNETADDRTYPE_IPV4;
    // An IPv4 address uses the first four bytes of abAddr; the two in the middle stay zero from
    // the initializer.
    Addr.abAddr[0] = 10; Addr.abAddr[3] = 1;
    Addr.uPort = 80;
    EXPECT_EQ(Fmt("%RTnaddr", &Addr), "10.0.0.1:80");
    Addr.uPort = RTNETADDR_PORT_NA;
    EXPECT_EQ(Fmt("%RTnaddr", &Addr), "10.0.0.1");
    // Clears the whole record, since the 10 left in abAddr[0] would otherwise become part of the
    // IPv6 address.
    Addr = RTNETADDR();
    Addr.enmType = RTNETADDRTYPE_IPV6;
    Addr.abAddr[15] = 1;
    Addr.uPort = 443;
    // The brackets appear only with a port, where they keep its colon apart from those of the
    // address.
    EXPECT_EQ(Fmt("%RTnaddr", &Addr), "[::1]:443");
    Addr.uPort = RTNETADDR_PORT_NA;
    EXPECT_EQ(Fmt("%RTnaddr", &Addr), "::1");
    // The port is still RTNETADDR_PORT_NA. Byte 15 also keeps its 1, which does not show because a
    // MAC address uses six bytes.
    Addr.enmType = RTNETADDRTYPE_MAC;
    memcpy(Addr.abAddr, abMac, sizeof(abMac));
    EXPECT_EQ(Fmt("%RTnaddr", &Addr), "01:23:45:67:89:ab");
    Addr.enmType = 7;
    EXPECT_EQ(Fmt("%RTnaddr", &Addr), "unsupported-netaddr-type=7");
}

TEST(FormatRtTable, Uuid)
{
    uint8_t abUuid[16];
    // The first three fields are integers in host byte order. Storing them with memcpy gives the
    // same text on little- and big-endian machines.
    uint32_t const u32 = 0x12345678;
    uint16_t const u16Mid = 0x9ABC, u16High = 0xDEF0;
    memcpy(abUuid, &u32, 4);
    memcpy(abUuid + 4, &u16Mid, 2);
    memcpy(abUuid + 6, &u16High, 2);
    // Each byte gets its own value, so a swapped or skipped one shows: i = 8 gives 0x08, i = 9
    // gives 0x19 and i = 15 gives 0x7f.
    for (int i = 8; i < 16; i++)
        abUuid[i] = (uint8_t)(0x10 * (i - 8) + i);
    EXPECT_EQ(Fmt("%RTuuid", abUuid), "12345678-9abc-def0-0819-2a3b4c5d6e7f");
}

// Null prints "<NULL>", while other addresses at either end of the address space print a marker
// naming the type. The cases include 0xFFF, the last byte of the first 4 KiB, and the highest
// address there is.
TEST(FormatRtTable, PointerKindsPrintMarkers)
{
    EXPECT_EQ(Fmt("%RTuuid", (const void *)nullptr), "<NULL>");
    EXPECT_EQ(Fmt("%RTuuid", NearNull(8)), Marker(8, "!BadUuid"));
    EXPECT_EQ(Fmt("%RTnaipv6", NearNull(0x20)), Marker(0x20, "!BadIPv6"));
    EXPECT_EQ(Fmt("%RTmac", NearNull(0xFFF)), Marker(0xFFF, "!BadMac"));
    EXPECT_EQ(Fmt("%RTnaddr", NearNull((uintptr_t)0 - 1)), Marker((uintptr_t)0 - 1, "!BadNetAddr"));
    EXPECT_EQ(Fmt("%RTnaddr|%d", (const void *)nullptr, 3), "<NULL>|3");
}

TEST(FormatRtTable, ErrorInformation)
{
    char szMsg[] = "disk on fire";
    // sizeof(szMsg) is 13, the 12 characters of the text and its terminator.
    RTERRINFO Info = { RTERRINFO_MAGIC | RTERRINFO_F_SET, RTERR_NO_MEMORY, sizeof(szMsg), szMsg };
    // "%RTeic" prints the status text and then the message, "%RTeim" only the separator and the
    // message. The '#' flag changes the separator from ": " to " - ".
    EXPECT_EQ(Fmt("%RTeic", &Info), "Out of memory: disk on fire");
    EXPECT_EQ(Fmt("%#RTeic", &Info), "Out of memory - disk on fire");
    EXPECT_EQ(Fmt("%RTeim", &Info), ": disk on fire");
    EXPECT_EQ(Fmt("%#RTeim", &Info), " - disk on fire");
    Info.cbMsg = 4;    /* the text ends at the buffer size */
    EXPECT_EQ(Fmt("%RTeim", &Info), ": disk");
    // With an empty message the separator goes as well, leaving the bare status text or nothing.
    Info.cbMsg = 0;
    EXPECT_EQ(Fmt("%RTeic", &Info), "Out of memory");
    EXPECT_EQ(Fmt("%RTeim|", &Info), "|");
    /* Unacceptable records print nothing. */
    Info.cbMsg = sizeof(szMsg);
    // Unlike an empty message, a record not marked as set loses its status text too. The brackets
    // show that the output between them is empty.
    Info.fFlags = RTERRINFO_MAGIC;                     /* message not set */
    EXPECT_EQ(Fmt("[%RTeic]", &Info), "[]");
    Info.fFlags = 0xBABF0000 | RTERRINFO_F_SET;        /* wrong magic */
    EXPECT_EQ(Fmt("[%RTeic]", &Info), "[]");
    // Null and near-null pointers print nothing here, unlike the "<NULL>" and markers of the other
    // pointer kinds.
    EXPECT_EQ(Fmt("[%RTeic]", (const void *)nullptr), "[]");
    EXPECT_EQ(Fmt("[%RTeim]%d", NearNull(12), 5), "[]5");
}

} // namespace
