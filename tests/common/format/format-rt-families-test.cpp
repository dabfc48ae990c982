/* The "%R" families outside the type table: status texts, hex dumps, sizes, escaped strings,
   base and function names, big-endian UTF-16, control registers, time and named types. */
#include "format-test-util.h"

#include <string.h>

#include <rt/err.h>

using fmttest::Fmt;
using fmttest::Marker;
using fmttest::NearNull;

namespace {

TEST(FormatRtFamilies, StatusAndWindowsErrors)
{
    EXPECT_EQ(Fmt("%Rrc", 0), "RTINF_SUCCESS");
    EXPECT_EQ(Fmt("%Rrc", -99999), "-99999");
    EXPECT_EQ(Fmt("%Rrs", -99999), "Unknown Status -99999 (0xfffe7961)");
    EXPECT_EQ(Fmt("%Rra", RTERR_NO_MEMORY), "RTERR_NO_MEMORY (-8) - Out of memory");
    EXPECT_EQ(Fmt("%Rwc", 5), "0x5");
    EXPECT_EQ(Fmt("%Rwa", 0), "ERROR_SUCCESS (0x0)");
    EXPECT_EQ(Fmt("%Rhrc", 0), "ERROR_SUCCESS");            /* "hr" equals the 'w' forms */
    EXPECT_EQ(Fmt("%Rhrf", (int)0x80070000), "ERROR_SUCCESS/0x80070000");
    EXPECT_EQ(Fmt("%Rhra", 5), "Unknown Status 0x5");
    /* Other letters consume the argument and output nothing. */
    EXPECT_EQ(Fmt("%Rrz|%d", 1, 5), "|5");
    EXPECT_EQ(Fmt("%Rwq|%d", 1, 5), "|5");
    EXPECT_EQ(Fmt("%Rhrq|%d", 1, 5), "|5");
    EXPECT_EQ(Fmt("ab%Rr", 1), "ab");
}

const uint8_t g_abAlpha[20] = { '@', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M',
                                'N', 'O', 'P', 'Q', 'R', 'S' };

TEST(FormatRtFamilies, HexStrings)
{
    uint8_t const ab[3] = { 0x01, 0xAB, 0xFF };
    EXPECT_EQ(Fmt("%.3Rhxs", ab), "01 ab ff");
    EXPECT_EQ(Fmt("%'.3Rhxs", ab), "01:ab:ff");
    EXPECT_EQ(Fmt("%#.3Rhxs", ab), "01abff");
    EXPECT_EQ(Fmt("%.0Rhxs|", ab), "|");
    EXPECT_EQ(Fmt("%.3RhXs", ab, (uint64_t)0x1000), "00001000: 01 ab ff");
    EXPECT_EQ(Fmt("%.1RhXs", ab, UINT64_C(0x123456789)), "0000000123456789: 01");
    EXPECT_EQ(Fmt("%Rhxs", g_abAlpha), "40 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f"); /* 16 by default */
}

TEST(FormatRtFamilies, HexDump)
{
    std::string const strExpected =
        "00001000/0000: 40 41 42 43 44 45 46 47-48 49 4a 4b 4c 4d 4e 4f @ABCDEFGHIJKLMNO\n"
        "00001010/0010: 50 51 52 53" + std::string(12 * 3, ' ') + " PQRS";
    EXPECT_EQ(Fmt("%.20RhXd", g_abAlpha, (uint64_t)0x1000), strExpected);
    EXPECT_EQ(Fmt("%4.6RhXd", g_abAlpha, (uint64_t)0),
              "00000000/0000: 40 41 42 43 @ABC\n00000004/0004: 44 45       DE");
    /* Separators at every non-zero multiple of 8 within the line. */
    EXPECT_EQ(Fmt("%20.20RhXd", g_abAlpha, (uint64_t)0),
              "00000000/0000: 40 41 42 43 44 45 46 47-48 49 4a 4b 4c 4d 4e 4f-50 51 52 53 @ABCDEFGHIJKLMNOPQRS");
    /* Sixteen digits when the range crosses 4 GiB. */
    EXPECT_EQ(Fmt("%.2RhXd", g_abAlpha, (uint64_t)0xFFFFFFFF),
              "00000000ffffffff/0000: 40 41" + std::string(14 * 3, ' ') + " @A");
    uint8_t const abCtl[2] = { 0x1F, 0x7F };
    EXPECT_EQ(Fmt("%.2RhXd", abCtl, (uint64_t)0), "00000000/0000: 1f 7f" + std::string(14 * 3, ' ') + " ..");
}

TEST(FormatRtFamilies, HexDumpOfThePointerItself)
{
    /* Eight digits for a 32-bit pointer; a wider one gets sixteen when it needs them. */
    uintptr_t const uAddr = (uintptr_t)g_abAlpha;
    int cchAddr = 8;
    if (sizeof(void *) > 4 && (((uint64_t)uAddr >> 32) != 0 || (uint32_t)uAddr + UINT64_C(2) > UINT32_MAX))
        cchAddr = 16;
    char szAddr[32];
    snprintf(szAddr, sizeof(szAddr), "%0*llx", cchAddr, (unsigned long long)uAddr);
    EXPECT_EQ(Fmt("%.2Rhxd", g_abAlpha), std::string(szAddr) + "/0000: 40 41" + std::string(14 * 3, ' ') + " @A");
}

TEST(FormatRtFamilies, HexDumpFoldsRepeatedLines)
{
    uint8_t ab[20];
    memset(ab, 'A', sizeof(ab));
    std::string const strLine0 = "00000000/0000: 41 41 41 41 AAAA";
    /* Five equal lines: the three inside are folded. */
    EXPECT_EQ(Fmt("%4.20RhXD", ab, (uint64_t)0),
              strLine0 + "\n******** ****  <ditto x 3>\n00000010/0010: 41 41 41 41 AAAA");
    /* Four: two folded. */
    EXPECT_EQ(Fmt("%4.16RhXD", ab, (uint64_t)0),
              strLine0 + "\n******** ****  <ditto x 2>\n0000000c/000c: 41 41 41 41 AAAA");
    /* Three: the middle one is not folded, its next line being the last. */
    EXPECT_EQ(Fmt("%4.12RhXD", ab, (uint64_t)0), Fmt("%4.12RhXd", ab, (uint64_t)0));
    /* A, A, B, B, B: nothing folds either. */
    uint8_t abMixed[20];
    memset(abMixed, 'A', 8);
    memset(abMixed + 8, 'B', 12);
    EXPECT_EQ(Fmt("%4.20RhXD", abMixed, (uint64_t)0), Fmt("%4.20RhXd", abMixed, (uint64_t)0));
    /* A short last line equal in its prefix is still written. */
    EXPECT_EQ(Fmt("%4.18RhXD", ab, (uint64_t)0),
              strLine0 + "\n******** ****  <ditto x 3>\n00000010/0010: 41 41       AA");
}

TEST(FormatRtFamilies, HexNullPointer)
{
    EXPECT_EQ(Fmt("%.4RhxD", (const void *)nullptr), "<null>");
    EXPECT_EQ(Fmt("%.4Rhxd|%d", (const void *)nullptr, 5), "<null>|5");
    EXPECT_EQ(Fmt("%.4RhXs|%d", (const void *)nullptr, (uint64_t)0, 5), "<null>|5");
    EXPECT_EQ(Fmt("%.4Rhxd|", NearNull(0x20)), "<null>|"); /* never followed */
    EXPECT_EQ(Fmt("%Rhxq|%d", g_abAlpha, 6), "|6");       /* unknown letter: consumed, nothing out */
}

TEST(FormatRtFamilies, Sizes)
{
    static const struct { const char *pszFormat; uint64_t u64; const char *pszExpected; } s_aCases[] =
    {
        { "%Rhcb",   1536, "1.5KiB" },
        { "%RhcB",   1536, "1.5KB" },
        { "%Rhub",   1536, "1.5Ki" },
        { "%RhuB",   1536, "1.5K" },
        { "%.0Rhcb", 1536, "1536B" },     /* no fraction: needs twice the unit */
        { "%.0Rhcb", 2048, "2KiB" },
        { "%Rhci",   1500, "1.5kB" },
        { "%Rhui",   1500, "1.5k" },
        { "%.0Rhci", 1010, "1kB" },       /* no fraction: needs 1.01 times the unit */
        { "%.0Rhci", 1009, "1009B" },
        { "%Rhcb",   0, "0B" },
        { "%Rhub",   1023, "1023" },
        { "% Rhcb",  1536, "1.5 KiB" },
        { "% Rhcb",  5, "5 B" },
        { "%.3Rhcb", 1536, "1.500KiB" },
        { "%.9Rhcb", 1536, "1.500KiB" },  /* at most three digits */
        { "%.2Rhci", 1234567, "1.23MB" },
        { "%Rhcb",   1023 * 1024 + 1000, "1023.9KiB" }, /* binary units truncate */
        { "%Rhci",   1999, "2.0kB" },     /* decimal units round; the carry reaches the whole part */
        { "%Rhci",   1949, "1.9kB" },
        { "%RhcB",   UINT64_MAX, "15.9EB" },
        { "%Rhci",   UINT64_MAX, "18.4EB" },
        { "%Rhcb",   UINT64_C(3) << 40, "3.0TiB" },
        { "%8Rhcb",  1536, "  1.5KiB" },
        { "%08Rhcb", 1536, "001.5KiB" },
        { "%-8Rhcb|", 1536, "1.5KiB|" },
    };
    for (const auto &c : s_aCases)
        EXPECT_EQ(Fmt(c.pszFormat, c.u64), c.pszExpected) << c.pszFormat << " " << c.u64;
    EXPECT_EQ(Fmt("%Rhcq|%d", (uint64_t)1, 7), "|7"); /* unknown units: the argument is consumed */
}

TEST(FormatRtFamilies, EscapedXmlAndJson)
{
    EXPECT_EQ(Fmt("%RMas", "a<b>&\"\n\r'"), "\"a&lt;b&gt;&amp;&quot;&#xA;&#xD;'\"");
    EXPECT_EQ(Fmt("%RMes", "a<b>&\"\n\r'"), "a&lt;b&gt;&amp;&quot;\n\r&apos;");
    EXPECT_EQ(Fmt("%RMjs", "a\"b\r"), "\"a\\\"b\\u000d\"");
    EXPECT_EQ(Fmt("%RMjs", "\\\b\f\n\t\x01\x1f\xC3\xA9/"), "\"\\\\\\b\\f\\n\\t\\u0001\\u001f\xC3\xA9/\"");
    EXPECT_EQ(Fmt("%6RMas", "ab"), "\"    ab\"");
    EXPECT_EQ(Fmt("%-6RMjs", "ab"), "\"ab    \"");
    EXPECT_EQ(Fmt("%6RMes|", "<"), "     &lt;|"); /* the width counts unescaped bytes */
    EXPECT_EQ(Fmt("%.2RMes", "abcd"), "ab");
    EXPECT_EQ(Fmt("%RMes", (const char *)nullptr), "&lt;NULL&gt;");
    EXPECT_EQ(Fmt("%RMas", NearNull(0x30)), "\"&lt;NULL&gt;\"");
    EXPECT_EQ(Fmt("%RMx|"), "x|"); /* unknown: "M" consumed, the rest literal */
}

TEST(FormatRtFamilies, EscapedUrls)
{
    EXPECT_EQ(Fmt("%RMpp", "a b/c+d~-._"), "a%20b/c%2Bd~-._");
    EXPECT_EQ(Fmt("%RMpa", "a b/c+d~"), "a%20b%2Fc%2Bd~");
    EXPECT_EQ(Fmt("%RMpq", "a b/c+d~"), "a%20b%2Fc+d~");
    EXPECT_EQ(Fmt("%RMpf", "a b/c+d~"), "a+b%2Fc%2Bd~");
    EXPECT_EQ(Fmt("%RMpa", "\xC3\xA9%"), "%C3%A9%25");
    EXPECT_EQ(Fmt("%5RMpp", "ab"), "%20%20%20ab");
    EXPECT_EQ(Fmt("%-4RMpf|", "a"), "a%20%20%20|");
    EXPECT_EQ(Fmt("%RMpz|%d", "abc", 5), "|5");
}

TEST(FormatRtFamilies, BaseName)
{
    static const struct { const char *psz; const char *pszExpected; } s_aCases[] =
    {
        { "C:\\dir\\file.txt", "file.txt" },
        { "a/b/", "b/" },
        { "a\\b//", "b//" },
        { "///", "///" },
        { "file", "file" },
        { "", "" },
        { "dir/", "dir/" },
        { "C:", "C:" },
        { "C:name", "name" },
        { "/x", "x" },
    };
    for (const auto &c : s_aCases)
        EXPECT_EQ(Fmt("%Rbn", c.psz), c.pszExpected) << c.psz;
    EXPECT_EQ(Fmt("%Rbn", (const char *)nullptr), "<NULL>");
    EXPECT_EQ(Fmt("%Rbn", NearNull(0x10)), Marker(0x10, "!BadBaseName"));
}

TEST(FormatRtFamilies, FunctionName)
{
    static const struct { const char *psz; const char *pszExpected; } s_aCases[] =
    {
        { "void __cdecl rtThreadInsert(struct RTTHREADINT *,unsigned int)", "rtThreadInsert" },
        { "int main(void)", "main" },
        { "main", "main" },
        { "std::vector<int, std::allocator<int> > ns::Cls::Get(int)", "ns::Cls::Get" },
        { "int\t  \tfoo(bar)", "foo" },
        { "", "" },
    };
    for (const auto &c : s_aCases)
        EXPECT_EQ(Fmt("%Rfn", c.psz), c.pszExpected) << c.psz;
    EXPECT_EQ(Fmt("%Rfn", (const char *)nullptr), "<NULL>");
    EXPECT_EQ(Fmt("%Rfn", NearNull(0x10)), Marker(0x10, "!BadFnNm"));
}

TEST(FormatRtFamilies, BigEndianUtf16)
{
    alignas(2) static const uint8_t s_ab[] = { 0, 'H', 0, 'i', 0xD8, 0x3D, 0xDE, 0x00, 0, 0 };
    EXPECT_EQ(Fmt("%.4lRbs", s_ab), "Hi\xF0\x9F\x98\x80");
    EXPECT_EQ(Fmt("%.40lRbs", s_ab), "Hi\xF0\x9F\x98\x80");
    EXPECT_EQ(Fmt("%.0lRbs|", s_ab), "|");
    EXPECT_EQ(Fmt("%lRbs|", s_ab), "|");       /* no precision: nothing */
    EXPECT_EQ(Fmt("%.4Rbs|%d", s_ab, 5), "|5"); /* size 'l' required */
    EXPECT_EQ(Fmt("%6.2lRbs|", s_ab), "    Hi|");
    EXPECT_EQ(Fmt("%-5.4lRbs|", s_ab), "Hi\xF0\x9F\x98\x80  |");
    /* A high surrogate in the last unit within the limit is not paired with what follows. */
    EXPECT_EQ(Fmt("%.3lRbs", s_ab), "Hi\x7F");
    EXPECT_EQ(Fmt("%.10lRbs", (const void *)nullptr), "<NULL>");
    EXPECT_EQ(Fmt("%.3lRbs", NearNull(0x44)), "<NU");
}

TEST(FormatRtFamilies, ControlRegisters)
{
    EXPECT_EQ(Fmt("%RAx86[cr0]", (uint64_t)0x80000011), "80000011{PE,ET,PG}");
    EXPECT_EQ(Fmt("%RAx86[cr0]", (uint64_t)0), "00000000");
    EXPECT_EQ(Fmt("%RAx86[cr0]", (uint64_t)0x8), "00000008{TS}");
    EXPECT_EQ(Fmt("%RAx86[cr0]", (uint64_t)0x80000040), "80000040{PG,unkn=40}");
    EXPECT_EQ(Fmt("%RAx86[cr0]", UINT64_C(0x100000000)), "100000000{unkn=100000000}");
    EXPECT_EQ(Fmt("%RAx86[cr4]", (uint64_t)0x200020), "00200020{PAE,SMAP}");
    EXPECT_EQ(Fmt("%RAx86[cr4]", (uint64_t)0x1), "00000001{VME}");
    EXPECT_EQ(Fmt("%RAx86[cr3]|%d", 5), "|5");     /* other names: nothing, continue after ']' */
    EXPECT_EQ(Fmt("%RAx86[cr0x]|%d", 5), "|5");
    EXPECT_EQ(Fmt("%RAx87[cr0]|"), "x87[cr0]|");  /* not "x86[": an unknown type name */
    EXPECT_EQ(Fmt("%RAx86[cr0"), "");
}

TEST(FormatRtFamilies, Nanoseconds)
{
    int64_t i64 = 1500000000;
    EXPECT_EQ(Fmt("%RDtimespec", &i64), "1 500 000 000 ns");
    i64 = -1234;
    EXPECT_EQ(Fmt("%RDtimespec", &i64), "-1 234 ns");
    EXPECT_EQ(Fmt("%RDtimespec", (const void *)nullptr), "<NULL>");
    EXPECT_EQ(Fmt("%RDtimespec", NearNull(0x10)), Marker(0x10, "!BadRD"));
    EXPECT_EQ(Fmt("%RDtime|"), "time|");
}

TEST(FormatRtFamilies, NamedTypes)
{
    EXPECT_EQ(Fmt("%R[foo]", (const void *)nullptr), "<missing:%R[foo]>");
    EXPECT_EQ(Fmt("%R[]|%d", (const void *)nullptr, 3), "<missing:%R[]>|3");
    /* '%', '[' or the end before ']': no output, the format continues after "R[". */
    EXPECT_EQ(Fmt("%R[foo|%d]", (const void *)nullptr, 5), "foo|5]");
    EXPECT_EQ(Fmt("%R[a[b]", (const void *)nullptr), "a[b]");
    EXPECT_EQ(Fmt("%R[abc", (const void *)nullptr), "abc");
}

} // namespace
