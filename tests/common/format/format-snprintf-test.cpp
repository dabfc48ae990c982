/* Differential test against the C library's snprintf for the standard conversions. Rows
   where this engine deliberately differs name the difference and give its own text. */
#include "format-test-util.h"

#include <limits.h>
#include <stdio.h>

namespace {

// Formats each table row twice, once through the engine and once through the C library's snprintf,
// and compares the two texts. Ours and Theirs turn a row's stored value into the same C argument
// type, so both sides receive identical variadic input. A row without a stated difference must
// match snprintf exactly; a row with one must match its own expected text and must also still
// differ from snprintf. The second test covers conversions whose output has no snprintf
// counterpart to compare with and uses literal expectations.
enum class Arg { Int, UInt, LongLong, ULongLong, Str, Char };

struct DiffCase
{
    // Handed to both formatters unchanged, so it must suit the type named in enmArg. A trailing
    // '|' in many rows shows where left-justified padding ends.
    const char *pszFormat;
    Arg         enmArg;
    // Wide enough for each integer row and narrowed only at the call: 4294967295 with Arg::UInt
    // becomes 0xFFFFFFFF, and -1 with Arg::ULongLong becomes the largest 64-bit value.
    long long   llValue;       /* the integer argument */
    const char *pszValue;      /* the string argument */
    // Also the switch between the two checks: when this is set, pszOurs must be set too, because
    // it is then compared as a string.
    const char *pszDifference; /* null: same text as snprintf; else why it differs */
    const char *pszOurs;       /* our text where it differs */
};

std::string Ours(const DiffCase &c)
{
    // A variadic callee reads whatever type the format names, so the cast has to happen here.
    // Passing the raw long long to "%d" would hand over an argument of the wrong size.
    switch (c.enmArg)
    {
        case Arg::Int:       return fmttest::Fmt(c.pszFormat, (int)c.llValue);
        case Arg::UInt:      return fmttest::Fmt(c.pszFormat, (unsigned)c.llValue);
        case Arg::LongLong:  return fmttest::Fmt(c.pszFormat, c.llValue);
        case Arg::ULongLong: return fmttest::Fmt(c.pszFormat, (unsigned long long)c.llValue);
        case Arg::Str:       return fmttest::Fmt(c.pszFormat, c.pszValue);
        // Arg::Char lands here. A char is promoted to int in a variadic call anyway, so 'A'
        // travels as the int 65.
        default:             return fmttest::Fmt(c.pszFormat, (int)c.llValue);
    }
}

// Must keep the same casts as Ours; if one side changes alone, a row compares two different
// arguments instead of two formatters.
std::string Theirs(const DiffCase &c)
{
    // snprintf cuts at 255 characters and still terminates, so a new row with longer output would
    // be compared with a shortened text.
    char sz[256];
    switch (c.enmArg)
    {
        case Arg::Int:       snprintf(sz, sizeof(sz), c.pszFormat, (int)c.llValue); break;
        case Arg::UInt:      snprintf(sz, sizeof(sz), c.pszFormat, (unsigned)c.llValue); break;
        case Arg::LongLong:  snprintf(sz, sizeof(sz), c.pszFormat, c.llValue); break;
        case Arg::ULongLong: snprintf(sz, sizeof(sz), c.pszFormat, (unsigned long long)c.llValue); break;
        case Arg::Str:       snprintf(sz, sizeof(sz), c.pszFormat, c.pszValue); break;
        default:             snprintf(sz, sizeof(sz), c.pszFormat, (int)c.llValue); break;
    }
    return sz;
}

// In the rows with a difference, the engine pads as if the precision were absent. "%5.3d" of 7 has
// one digit, so four blanks are added for width 5, and then the two precision zeros come on top: "
// 007", seven characters, where C gives "  007". With "%08.3d" C ignores the 0 flag once a
// precision is given, while the engine fills 42 up to eight digits.
const DiffCase g_aCases[] =
{
    { "%d", Arg::Int, 0, nullptr, nullptr, nullptr },
    { "%d", Arg::Int, -1, nullptr, nullptr, nullptr },
    { "%d", Arg::Int, INT_MIN, nullptr, nullptr, nullptr },
    { "%i", Arg::Int, INT_MAX, nullptr, nullptr, nullptr },
    { "%+d", Arg::Int, 5, nullptr, nullptr, nullptr },
    { "%+d", Arg::Int, 0, nullptr, nullptr, nullptr },
    { "% d", Arg::Int, 5, nullptr, nullptr, nullptr },
    { "% 05d", Arg::Int, 42, nullptr, nullptr, nullptr },
    { "%+05d", Arg::Int, -42, nullptr, nullptr, nullptr },
    { "%05d", Arg::Int, -42, nullptr, nullptr, nullptr },
    { "%-5d|", Arg::Int, -42, nullptr, nullptr, nullptr },
    { "%-05d|", Arg::Int, 42, nullptr, nullptr, nullptr },
    { "%.5d", Arg::Int, -7, nullptr, nullptr, nullptr },
    { "%+.3d", Arg::Int, 5, nullptr, nullptr, nullptr },
    { "%3d", Arg::Int, 123456, nullptr, nullptr, nullptr },
    { "%u", Arg::UInt, 4294967295LL, nullptr, nullptr, nullptr },
    { "%+u", Arg::UInt, 5, nullptr, nullptr, nullptr },
    /* "% u" is left out: some C libraries (the Windows ones) put a blank before unsigned
       values, C does not; this engine never does (see the engine tests). */
    { "%10u|", Arg::UInt, 99, nullptr, nullptr, nullptr },
    { "%x", Arg::UInt, 0xDEADBEEF, nullptr, nullptr, nullptr },
    { "%X", Arg::UInt, 0xDEADBEEF, nullptr, nullptr, nullptr },
    { "%x", Arg::Int, -1, nullptr, nullptr, nullptr },
    { "%#x", Arg::UInt, 0x2A, nullptr, nullptr, nullptr },
    { "%#X", Arg::UInt, 255, nullptr, nullptr, nullptr },
    { "%#10x|", Arg::UInt, 0x2A, nullptr, nullptr, nullptr },
    { "%#010x", Arg::UInt, 0x2A, nullptr, nullptr, nullptr },
    { "%-#10x|", Arg::UInt, 0x2A, nullptr, nullptr, nullptr },
    { "%08X", Arg::UInt, 0xABC, nullptr, nullptr, nullptr },
    { "%o", Arg::UInt, 8, nullptr, nullptr, nullptr },
    { "%#o", Arg::UInt, 8, nullptr, nullptr, nullptr },
    { "%-#6o|", Arg::UInt, 42, nullptr, nullptr, nullptr },
    { "%lld", Arg::LongLong, LLONG_MIN, nullptr, nullptr, nullptr },
    { "%lld", Arg::LongLong, LLONG_MAX, nullptr, nullptr, nullptr },
    { "%llu", Arg::ULongLong, -1, nullptr, nullptr, nullptr },
    { "%llx", Arg::ULongLong, 0x123456789ABCDEFLL, nullptr, nullptr, nullptr },
    { "%#llo", Arg::ULongLong, 0777, nullptr, nullptr, nullptr },
    { "%+20lld|", Arg::LongLong, 123456789012LL, nullptr, nullptr, nullptr },
    { "%-20lld|", Arg::LongLong, -123456789012LL, nullptr, nullptr, nullptr },
    { "%020lld", Arg::LongLong, -123456789012LL, nullptr, nullptr, nullptr },
    { "%jd", Arg::LongLong, -5, nullptr, nullptr, nullptr },
    { "%c", Arg::Char, 'A', nullptr, nullptr, nullptr },
    { "%5c|", Arg::Char, 'A', nullptr, nullptr, nullptr },
    { "%-5c|", Arg::Char, 'A', nullptr, nullptr, nullptr },
    { "%s", Arg::Str, 0, "hello", nullptr, nullptr },
    { "%10s|", Arg::Str, 0, "hello", nullptr, nullptr },
    { "%-10s|", Arg::Str, 0, "hello", nullptr, nullptr },
    { "%.2s|", Arg::Str, 0, "hello", nullptr, nullptr },
    { "%8.3s|", Arg::Str, 0, "hello", nullptr, nullptr },
    { "%-8.3s|", Arg::Str, 0, "hello", nullptr, nullptr },
    { "%.0s|", Arg::Str, 0, "hello", nullptr, nullptr },
    { "%2s|", Arg::Str, 0, "hello", nullptr, nullptr },
    { "%s", Arg::Str, 0, "", nullptr, nullptr },
    { "100%% %d", Arg::Int, 1, nullptr, nullptr, nullptr },

    /* Deliberate differences. */
    { "%5.3d", Arg::Int, 7, nullptr, "precision zeros do not count towards the width", "    007" },
    { "%-7.3d|", Arg::Int, -7, nullptr, "precision zeros do not count towards the width", "-007     |" },
    { "%10.4x|", Arg::UInt, 0x2A, nullptr, "precision zeros do not count towards the width", "        002a|" },
    { "%#x", Arg::UInt, 0, nullptr, "the prefix is written for 0 too", "0x0" },
    { "%#o", Arg::UInt, 0, nullptr, "the prefix is written for 0 too", "00" },
    { "%.0d", Arg::Int, 0, nullptr, "0 always has one digit", "0" },
    { "%#.3o", Arg::UInt, 8, nullptr, "the octal prefix does not count towards the precision", "0010" },
    { "%08.3d", Arg::Int, 42, nullptr, "zero padding applies with a precision", "00000042" },
    { "%hd", Arg::Int, 70000, nullptr, "'h' does not narrow", "70000" },
    { "%hhu", Arg::Int, 300, nullptr, "'hh' does not narrow", "300" },
    { "%hu", Arg::Int, -1, nullptr, "'h' sign-extends to 64 bits", "18446744073709551615" },
    { "%'d", Arg::Int, 1234567, nullptr, "the thousands separator is a space", "1 234 567" },
};

TEST(FormatSnprintf, Differential)
{
    for (const DiffCase &c : g_aCases)
    {
        // Fmt also checks, for each row, that the returned total equals the text length and that
        // the end-of-output call came last.
        std::string const strOurs = Ours(c);
        if (!c.pszDifference)
            EXPECT_EQ(strOurs, Theirs(c)) << "format \"" << c.pszFormat << "\"";
        else
        {
            EXPECT_EQ(strOurs, c.pszOurs) << "format \"" << c.pszFormat << "\" (" << c.pszDifference << ")";
            // Keeps the list of differences honest: if the engine or the C library changes so that
            // both agree, the row fails and should move to the plain ones. For "%.0d" of 0, C
            // writes nothing and the engine writes "0".
            EXPECT_NE(strOurs, Theirs(c)) << "format \"" << c.pszFormat << "\" no longer differs: " << c.pszDifference;
        }
    }
}

TEST(FormatSnprintf, DifferencesOfOtherConversions)
{
    /* "%p" has no prefix and a fixed width; strings behind bad pointers are markers; doubles
       use the binary form; an unknown conversion character outputs nothing. */
    void *pv = reinterpret_cast<void *>(static_cast<uintptr_t>(0xBEEF));
    // Two hex digits per pointer byte, zero-filled, hence eight or sixteen digits.
    EXPECT_EQ(fmttest::Fmt("%p", pv), sizeof(void *) == 4 ? "0000beef" : "000000000000beef");
    EXPECT_EQ(fmttest::Fmt("%s", (const char *)nullptr), "<NULL>");
    // 0.5 is 1.0 times 2^-1, so the fraction digits are all zero and the exponent is -1.
    EXPECT_EQ(fmttest::Fmt("%f", 0.5), "+1m0x0000000000000^-1");
    // 3.0 is 1.5 times 2^1; the half sets the top bit of the 52-bit fraction, giving 8 followed by
    // twelve zeros. The precision in "%.3e" has no effect.
    EXPECT_EQ(fmttest::Fmt("%.3e|%g", 1.0, 3.0), "+1m0x0000000000000^0|+1m0x8000000000000^1");
    // Only an adjacent "%%" is the escape. With a width in between, '%' counts as an unknown
    // conversion, and not even the five columns of padding appear.
    EXPECT_EQ(fmttest::Fmt("[%5%]"), "[]");
}

} // namespace
