/* Parsing paths into root and components, and rebuilding them. */
#include <gtest/gtest.h>

#include <rt/err.h>
#include <rt/path.h>

#include <string>
#include <vector>

namespace {

// Checks that a path is split into a root and components, and that the parsed record can be turned
// back into text. The record holds offsets and lengths into the source string, so a rebuild needs
// the same source text beside it. A table drives the full round trip of parse, compare and
// rebuild; the other tests look at single slots, records and buffers that are too small, refused
// arguments and the length limit. Some of them edit the record between parsing and building to
// reach cases that no parse gives.
struct ParseCase
{
    const char *pszPath;
    uint32_t    fStyle;
    // The root, where there is one, counts as a component: "C:\" gives 1 and "C:\x" gives 2.
    uint16_t    cComps;
    uint16_t    fProps;
    // Length of the rebuilt text, not of pszPath: "a\\\b" has 5 characters but gives 3, as
    // repeated separators count once.
    uint16_t    cchPath;
    int         cchSuffix;      /* -1: no suffix */
    const char *pszRebuilt;
};

constexpr uint32_t DOS = RTPATHSTYLE_DOS, UNX = RTPATHSTYLE_UNIX, HOST = RTPATHSTYLE_HOST;
constexpr uint16_t NAME = RTPATHPC_HAS_NAME, ESEP = RTPATHPC_ENDS_IN_SEP, SUFX = RTPATHPC_HAS_SUFFIX,
                   UNC = RTPATHPC_UNC, RSEP = RTPATHPC_ROOT_SEP, DRV = RTPATHPC_DRIVE, ABS = RTPATHPC_ABSOLUTE,
                   REL = RTPATHPC_RELATIVE, DBL = RTPATHPC_DOUBLED_SEPS, DOT = RTPATHPC_HAS_DOT,
                   DDOT = RTPATHPC_HAS_DOTDOT, DEV = RTPATHPC_DEVICE_PREFIX;

// In DOS style a path is absolute only with both a drive and a root separator, or as UNC; a ".."
// component makes even "C:\a\.." relative. The UNC root ends behind the server, so the share is an
// ordinary component. A separator that belongs to the root does not set ESEP: "//server/" lacks
// it, "/x/" has it. In Unix style a backslash or a drive is just part of a name, so "C:\x" is one
// component.
const ParseCase g_aCases[] =
{
    { "C:\\dir\\file.txt",  DOS, 3, ABS | RSEP | DRV | NAME | SUFX, 15, 4, "C:\\dir\\file.txt" },
    { "c:",                 DOS, 1, REL | DRV, 2, -1, "c:" },
    { "C:x",                DOS, 2, REL | DRV | NAME, 3, -1, "C:x" },
    { "C:\\",               DOS, 1, ABS | RSEP | DRV, 3, -1, "C:\\" },
    { "C:/a//b/",           DOS, 3, ABS | RSEP | DRV | DBL | ESEP, 7, -1, "C:\\a\\b\\" },
    { "C:\\\\a",            DOS, 2, ABS | RSEP | DRV | DBL | NAME, 4, -1, "C:\\a" },
    { "\\x",                DOS, 2, REL | RSEP | NAME, 2, -1, "\\x" },
    { "/x/",                DOS, 2, REL | RSEP | ESEP, 3, -1, "\\x\\" },
    { "\\\\server\\share\\f", DOS, 3, ABS | UNC | RSEP | NAME, 16, -1, "\\\\server\\share\\f" },
    { "\\\\server",         DOS, 1, ABS | UNC, 8, -1, "\\\\server" },
    { "//server/",          DOS, 1, ABS | UNC | RSEP, 9, -1, "\\\\server\\" },
    { "\\\\.\\PhysicalDrive0", DOS, 2, ABS | UNC | RSEP | DEV | NAME, 18, -1, "\\\\.\\PhysicalDrive0" },
    { "\\\\?\\C:\\x",       DOS, 3, ABS | UNC | RSEP | DEV | NAME, 8, -1, "\\\\?\\C:\\x" },
    { "\\\\..\\x",          DOS, 2, ABS | UNC | RSEP | NAME, 6, -1, "\\\\..\\x" },
    { "a\\.\\b\\..\\c",     DOS, 5, REL | DOT | DDOT | NAME, 10, -1, "a\\.\\b\\..\\c" },
    { "C:\\a\\..",          DOS, 3, REL | RSEP | DRV | DDOT | NAME, 7, -1, "C:\\a\\.." },
    { "a\\\\\\b",           DOS, 2, REL | DBL | NAME, 3, -1, "a\\b" },
    { ".profile",           DOS, 1, REL | NAME, 8, -1, ".profile" },
    { "a.",                 DOS, 1, REL | NAME, 2, -1, "a." },
    { "a.b.txt",            DOS, 1, REL | NAME | SUFX, 7, 4, "a.b.txt" },
    { "dir.d\\name",        DOS, 2, REL | NAME, 10, -1, "dir.d\\name" },
    { "dir.d\\",            DOS, 1, REL | ESEP, 6, -1, "dir.d\\" },
    { "x.c",                HOST, 1, REL | NAME | SUFX, 3, 2, "x.c" },
    { "/usr//lib/",         UNX, 3, ABS | RSEP | DBL | ESEP, 9, -1, "/usr/lib/" },
    { "//x",                UNX, 2, ABS | RSEP | DBL | NAME, 2, -1, "/x" },
    { "a\\b/c",             UNX, 2, REL | NAME, 5, -1, "a\\b/c" },
    { "C:\\x",              UNX, 1, REL | NAME, 4, -1, "C:\\x" },
    { "/a/../b",            UNX, 4, REL | RSEP | DDOT | NAME, 7, -1, "/a/../b" },
};

TEST(PathParse, CasesTable)
{
    for (const ParseCase &c : g_aCases)
    {
        SCOPED_TRACE(c.pszPath);
        // The byte array gives the header room for 16 slots and the union keeps it aligned. The
        // longest row needs 5.
        union { RTPATHPIECES Hdr; uint8_t ab[RTPATHPIECES_SIZE(16)]; } u;
        ASSERT_EQ(0, RTPathParseComponents(c.pszPath, &u.Hdr, sizeof(u), c.fStyle));
        EXPECT_EQ(c.cComps, u.Hdr.cComps);
        // The whole flag word is compared, so a bit too many fails a row just as a missing one
        // does.
        EXPECT_EQ(c.fProps, u.Hdr.fProps) << std::hex << u.Hdr.fProps;
        EXPECT_EQ(c.cchPath, u.Hdr.cchPath);
        const size_t cchSrc = strlen(c.pszPath);
        if (c.cchSuffix < 0)
        {
            EXPECT_EQ(0, u.Hdr.cchSuffix);
            // Without a suffix the offset points at the end of the source, so source plus offset
            // is still a valid, empty string.
            EXPECT_EQ(cchSrc, u.Hdr.offSuffix);
        }
        else
        {
            EXPECT_EQ(c.cchSuffix, u.Hdr.cchSuffix);
            // The suffix length includes the dot and the offset counts in the source: in
            // "C:\dir\file.txt" it is 15 - 4 = 11.
            EXPECT_EQ(cchSrc - c.cchSuffix, u.Hdr.offSuffix);
        }

        char szOut[64];
        ASSERT_EQ(0, RTPathBuildFromParsed(c.pszPath, &u.Hdr, c.fStyle, szOut, sizeof(szOut)));
        EXPECT_STREQ(c.pszRebuilt, szOut);
        // The parser's length has to match what the builder writes, so a caller can size the
        // buffer as cchPath + 1.
        EXPECT_EQ(strlen(c.pszRebuilt), u.Hdr.cchPath);
    }
}

TEST(PathParse, RootSlots)
{
    union { RTPATHPIECES Hdr; uint8_t ab[RTPATHPIECES_SIZE(4)]; } u;
    ASSERT_EQ(0, RTPathParseComponents("\\\\server\\share\\f", &u.Hdr, sizeof(u), DOS));
    EXPECT_EQ(0, u.Hdr.aComps[0].off);
    // The root slot covers "\\server\" with its closing separator, 9 characters, so the share
    // starts at 9.
    EXPECT_EQ(9, u.Hdr.aComps[0].cch);
    EXPECT_EQ(9, u.Hdr.aComps[1].off);
    EXPECT_EQ(5, u.Hdr.aComps[1].cch);
    ASSERT_EQ(0, RTPathParseComponents("C:\\\\x", &u.Hdr, sizeof(u), DOS));
    EXPECT_EQ(3, u.Hdr.aComps[0].cch);
    // The root keeps one separator and has length 3; the second one is skipped by starting the
    // next component at 4.
    EXPECT_EQ(4, u.Hdr.aComps[1].off);
}

TEST(PathParse, RecordTooSmallReportsTrueCount)
{
    union { RTPATHPIECES Hdr; uint8_t ab[RTPATHPIECES_SIZE(2)]; } u;
    // The fill pattern keeps leftover stack contents from passing for a count or slot the parser
    // wrote.
    memset(&u, 0xEE, sizeof(u));
    // Four components meet two slots: the call fails, yet the slots that fit are filled and cComps
    // holds the full count, from which a large enough record can be sized.
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathParseComponents("C:\\a\\b\\c", &u.Hdr, sizeof(u), DOS));
    EXPECT_EQ(4, u.Hdr.cComps);
    EXPECT_EQ(3, u.Hdr.aComps[0].cch);
    EXPECT_EQ(1, u.Hdr.aComps[1].cch);
    /* Exactly enough slots. */
    union { RTPATHPIECES Hdr; uint8_t ab[RTPATHPIECES_SIZE(4)]; } u4;
    EXPECT_EQ(0, RTPathParseComponents("C:\\a\\b\\c", &u4.Hdr, sizeof(u4), DOS));
    /* Room for the header only: count known, no slot written. */
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathParseComponents("a", &u.Hdr, RTPATHPIECES_HEADER_SIZE, DOS));
    EXPECT_EQ(1, u.Hdr.cComps);
}

TEST(PathParse, Refusals)
{
    union { RTPATHPIECES Hdr; uint8_t ab[RTPATHPIECES_SIZE(4)]; } u;
    // One byte less than the header is a wrong argument, whereas exactly the header is an overflow
    // that still reports the count.
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTPathParseComponents("a", &u.Hdr, RTPATHPIECES_HEADER_SIZE - 1, DOS));
    EXPECT_EQ(RTERR_EMPTY_PATH, RTPathParseComponents("", &u.Hdr, sizeof(u), DOS));
    EXPECT_EQ(RTERR_INVALID_FLAGS, RTPathParseComponents("a", &u.Hdr, sizeof(u), 3));
    // Very low addresses must be turned down before they are read or written; touching them would
    // normally crash the test.
    EXPECT_EQ(RTERR_INVALID_POINTER, RTPathParseComponents((const char *)0x10, &u.Hdr, sizeof(u), DOS));
    EXPECT_EQ(RTERR_INVALID_POINTER, RTPathParseComponents("a", (RTPATHPIECES *)0x10, sizeof(u), DOS));
}

TEST(PathParse, LengthLimit)
{
    /* A component that ends beyond offset 65535 is refused; one ending at 65535 is fine. */
    std::string str(65535, 'a');
    union { RTPATHPIECES Hdr; uint8_t ab[RTPATHPIECES_SIZE(4)]; } u;
    EXPECT_EQ(0, RTPathParseComponents(str.c_str(), &u.Hdr, sizeof(u), DOS));
    EXPECT_EQ(65535, u.Hdr.cchPath);
    str += 'a';
    EXPECT_EQ(RTERR_FILENAME_TOO_LONG, RTPathParseComponents(str.c_str(), &u.Hdr, sizeof(u), DOS));
    /* Trailing separators past the limit too. */
    std::string strSeps = std::string(65534, 'a') + "\\\\\\";
    // The limit applies to offsets in the source. Rebuilt, this path would have only 65534 + 1 =
    // 65535 characters, but its separators run to 65537.
    EXPECT_EQ(RTERR_FILENAME_TOO_LONG, RTPathParseComponents(strSeps.c_str(), &u.Hdr, sizeof(u), DOS));
}

TEST(PathBuild, BufferSizesAndRefusals)
{
    union { RTPATHPIECES Hdr; uint8_t ab[RTPATHPIECES_SIZE(4)]; } u;
    ASSERT_EQ(0, RTPathParseComponents("C:/ab/c", &u.Hdr, sizeof(u), DOS));
    char szOut[16];
    /* "C:\ab\c" is 7 characters: 8 bytes fit, 7 do not and leave an empty text. */
    EXPECT_EQ(0, RTPathBuildFromParsed("C:/ab/c", &u.Hdr, DOS, szOut, 8));
    EXPECT_STREQ("C:\\ab\\c", szOut);
    memset(szOut, 'x', sizeof(szOut));
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathBuildFromParsed("C:/ab/c", &u.Hdr, DOS, szOut, 7));
    EXPECT_EQ('\0', szOut[0]);
    // With size 0 not even the terminator may be written, so the marker has to survive.
    szOut[0] = 'x';
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathBuildFromParsed("C:/ab/c", &u.Hdr, DOS, szOut, 0));
    EXPECT_EQ('x', szOut[0]);
    EXPECT_EQ(RTERR_INVALID_FLAGS, RTPathBuildFromParsed("C:/ab/c", &u.Hdr, 3, szOut, sizeof(szOut)));
    EXPECT_EQ(RTERR_INVALID_FLAGS, RTPathBuildFromParsed("C:/ab/c", &u.Hdr, 0x100, szOut, sizeof(szOut)));
    EXPECT_EQ(RTERR_INVALID_POINTER, RTPathBuildFromParsed("C:/ab/c", &u.Hdr, DOS, (char *)0x20, sizeof(szOut)));
    // This comes last because it spoils the record for further builds.
    u.Hdr.cComps = 0;
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTPathBuildFromParsed("C:/ab/c", &u.Hdr, DOS, szOut, sizeof(szOut)));
}

TEST(PathBuild, EmptySlotsAreSkippedInPlace)
{
    // An array rather than a pointer to a literal, as the rebuild below writes into it.
    char szPath[] = "C:\\a\\bb\\c\\";
    union { RTPATHPIECES Hdr; uint8_t ab[RTPATHPIECES_SIZE(8)]; } u;
    ASSERT_EQ(0, RTPathParseComponents(szPath, &u.Hdr, sizeof(u), DOS));
    // A length of 0 drops a component without moving the slots or changing cComps. In the rebuild
    // "bb" moves from offset 5 to 3 and "c" from 8 to 6, so writing stays behind reading and the
    // source can be the target.
    u.Hdr.aComps[1].cch = 0;
    /* Rebuilding into the source buffer itself. */
    ASSERT_EQ(0, RTPathBuildFromParsed(szPath, &u.Hdr, DOS, szPath, sizeof(szPath)));
    EXPECT_STREQ("C:\\bb\\c\\", szPath);
    /* All components empty: no trailing separator behind the bare root. */
    ASSERT_EQ(0, RTPathParseComponents("C:\\a\\", &u.Hdr, sizeof(u), DOS));
    // The record still says that the path ended in a separator, but the root already supplies one,
    // so no second is added.
    u.Hdr.aComps[1].cch = 0;
    char szOut[8];
    ASSERT_EQ(0, RTPathBuildFromParsed("C:\\a\\", &u.Hdr, DOS, szOut, sizeof(szOut)));
    EXPECT_STREQ("C:\\", szOut);
}

TEST(PathParse, UnixRebuildUsesSlash)
{
    union { RTPATHPIECES Hdr; uint8_t ab[RTPATHPIECES_SIZE(8)]; } u;
    ASSERT_EQ(0, RTPathParseComponents("C:\\a/b", &u.Hdr, sizeof(u), DOS));
    char szOut[16];
    // The style given here picks the separator, also inside the root: the backslash of "C:\" is
    // written as a slash.
    ASSERT_EQ(0, RTPathBuildFromParsed("C:\\a/b", &u.Hdr, UNX, szOut, sizeof(szOut)));
    EXPECT_STREQ("C:/a/b", szOut);
}

} // namespace
