/* The engine's main loop and standard conversions: literal runs, directive parsing, integer,
   pointer, character and double conversions, "%M", "%N", the type callback and the
   end-of-output protocol. */
#include "format-test-util.h"

#include <limits.h>
#include <string.h>

using fmttest::Fmt;
using fmttest::FmtRec;
using fmttest::Recorder;

namespace {

// Drives the formatting engine with short formats and compares complete output strings; where the
// division of the output matters, a Recorder also shows the single pieces and the end calls. The
// cases run from literal text through the number, pointer, character and double conversions to the
// ones that take a further format from the arguments. The last tests cover a type callback for
// unknown conversions and how the engine adds up what the output callback returns. Several
// expectations differ from C's printf on purpose of the engine's own rules, so the standard is no
// guide when changing them.
TEST(FormatEngine, LiteralRunsAndPercent)
{
    EXPECT_EQ(Fmt(""), "");
    EXPECT_EQ(Fmt("plain text"), "plain text");
    EXPECT_EQ(Fmt("%%"), "%");
    EXPECT_EQ(Fmt("100%%!"), "100%!");
    EXPECT_EQ(Fmt("a%%%%b"), "a%%b");
    /* The format ends inside a directive: the text before it and nothing more. */
    EXPECT_EQ(Fmt("abc%"), "abc");
    EXPECT_EQ(Fmt("abc%-"), "abc");
    EXPECT_EQ(Fmt("abc%5"), "abc");
    EXPECT_EQ(Fmt("abc%5."), "abc");
    EXPECT_EQ(Fmt("abc%ll"), "abc");
    EXPECT_EQ(Fmt("abc%I64"), "abc");
}

TEST(FormatEngine, PiecesAreOneCallPerLiteralAndNumber)
{
    Recorder Rec;
    EXPECT_EQ(FmtRec(&Rec, "ab%dcd%%ef%5s|", 1234, "xy"), "ab1234cd%ef   xy|");
    // A literal run ends at '%'. In "%%" the second '%' starts the next run, so "%ef" comes as one
    // piece. The width of 5 leaves three spaces before "xy", each sent in a call of its own.
    std::vector<std::string> const aExpected = { "ab", "1234", "cd", "%ef", " ", " ", " ", "xy", "|" };
    EXPECT_EQ(Rec.pieces, aExpected);
}

// The format has no text before, between or after its two directives, so only the two numbers may
// reach the callback.
TEST(FormatEngine, EmptyRunsAreNotOutput)
{
    Recorder Rec;
    FmtRec(&Rec, "%d%d", 1, 2);
    std::vector<std::string> const aExpected = { "1", "2" };
    EXPECT_EQ(Rec.pieces, aExpected);
}

TEST(FormatEngine, SignedDecimal)
{
    EXPECT_EQ(Fmt("%d", 0), "0");
    EXPECT_EQ(Fmt("%d", -1), "-1");
    EXPECT_EQ(Fmt("%i", 42), "42");
    // The magnitude 2147483648 does not fit in an int, so the value cannot simply be negated in
    // its own type.
    EXPECT_EQ(Fmt("%d", INT_MIN), "-2147483648");
    EXPECT_EQ(Fmt("%d", INT_MAX), "2147483647");
    EXPECT_EQ(Fmt("%lld", (long long)LLONG_MIN), "-9223372036854775808");
    EXPECT_EQ(Fmt("%lld", (long long)LLONG_MAX), "9223372036854775807");
    EXPECT_EQ(Fmt("%+d", 5), "+5");
    EXPECT_EQ(Fmt("%+d", -5), "-5");
    EXPECT_EQ(Fmt("% d", 5), " 5");
    // With both flags given, '+' wins over the space.
    EXPECT_EQ(Fmt("%+ d", 5), "+5");
    // The sign counts towards the width and stands before the zeros: one sign, two zeros and two
    // digits make 5.
    EXPECT_EQ(Fmt("%05d", -42), "-0042");
    // The width is filled as if only the digit 7 were there, giving 5 - 1 = 4 spaces, and the
    // precision then adds its two zeros. The result has 7 characters, where C's printf would print
    // 5.
    EXPECT_EQ(Fmt("%5.3d", 7), "    007");
    EXPECT_EQ(Fmt("%-5d|", 7), "7    |");
    // Left-justifying cancels zero padding, as zeros behind the digits would change the number.
    EXPECT_EQ(Fmt("%-05d|", 7), "7    |");
    EXPECT_EQ(Fmt("%.5d", -7), "-00007");
}

TEST(FormatEngine, UnsignedNeverGetsASign)
{
    EXPECT_EQ(Fmt("%+u", 5u), "5");
    EXPECT_EQ(Fmt("% u", 5u), "5");
    EXPECT_EQ(Fmt("%u", 0xFFFFFFFFu), "4294967295");
    EXPECT_EQ(Fmt("%+x", 255u), "ff");
}

TEST(FormatEngine, HexOctalAndPrefixes)
{
    EXPECT_EQ(Fmt("%x", 255u), "ff");
    EXPECT_EQ(Fmt("%X", 255u), "FF");
    // The prefix stays even for zero, unlike in C's printf; the octal case below gives "00" by the
    // same rule.
    EXPECT_EQ(Fmt("%#x", 0u), "0x0");
    EXPECT_EQ(Fmt("%#X", 255u), "0XFF");
    EXPECT_EQ(Fmt("%#o", 8u), "010");
    EXPECT_EQ(Fmt("%#o", 0u), "00");
    EXPECT_EQ(Fmt("%o", 8u), "10");
    // The prefix is part of the width, so 10 leaves 8 places for digits.
    EXPECT_EQ(Fmt("%#010x", 0x2Au), "0x0000002a");
    EXPECT_EQ(Fmt("%#10x", 0x2Au), "      0x2a");
    EXPECT_EQ(Fmt("%x", -1), "ffffffff");
    EXPECT_EQ(Fmt("%llx", 0x123456789ABCDEF0ULL), "123456789abcdef0");
    EXPECT_EQ(Fmt("%#llX", 0xFULL), "0XF");
}

TEST(FormatEngine, ThousandsSeparator)
{
    EXPECT_EQ(Fmt("%'d", 1234567), "1 234 567");
    EXPECT_EQ(Fmt("%'d", -1234567), "-1 234 567");
    EXPECT_EQ(Fmt("%'d", 123), "123");
    EXPECT_EQ(Fmt("%'d", 1234), "1 234");
    EXPECT_EQ(Fmt("%'u", 4294967295u), "4 294 967 295");
    EXPECT_EQ(Fmt("%'lld", (long long)LLONG_MIN), "-9 223 372 036 854 775 808");
    EXPECT_EQ(Fmt("%'x", 0x123456u), "123456");     /* not base 10: ignored */
    // The separator would have made this "1 234", already 5 wide. With it ignored, one zero fills
    // the width instead.
    EXPECT_EQ(Fmt("%'05d", 1234), "01234");         /* zero padding: ignored */
    EXPECT_EQ(Fmt("%'10d|", 1234567), " 1 234 567|"); /* separators count towards the width */
}

// Width and precision are cut so that the number's text keeps within a fixed size: at most 62
// characters when padded with spaces, 63 when filled with zeros. The first or last character is
// checked too, because the padding has to give way and not the digit.
TEST(FormatEngine, NumberTextNeverExceedsItsBuffer)
{
    std::string const strLeft = Fmt("%-70d", 1);
    EXPECT_LE(strLeft.size(), 62u);
    EXPECT_EQ(strLeft[0], '1');
    std::string const strRight = Fmt("%70d", 1);
    EXPECT_LE(strRight.size(), 62u);
    EXPECT_EQ(strRight.back(), '1');
    // The 63 characters include the sign, so 62 places remain for zeros and the digit.
    std::string const strZero = Fmt("%070d", -1);
    EXPECT_EQ(strZero.size(), 63u);
    EXPECT_EQ(strZero.substr(0, 2), "-0");
    std::string const strPrec = Fmt("%.100d", 5);
    EXPECT_EQ(strPrec.size(), 63u);
    EXPECT_EQ(strPrec.back(), '5');
}

TEST(FormatEngine, SizeCharacters)
{
    /* 'h' and 'H' do not narrow; an unsigned one prints the sign-extended 64-bit value. */
    EXPECT_EQ(Fmt("%hd", 70000), "70000");
    // Narrowed to eight bits, 300 would print as 44.
    EXPECT_EQ(Fmt("%hhd", 300), "300");
    // The int -1 is first widened with its sign to 64 bits and then read as unsigned, giving 2^64
    // - 1.
    EXPECT_EQ(Fmt("%hu", -1), "18446744073709551615");
    EXPECT_EQ(Fmt("%hhx", -1), "ffffffffffffffff");
    EXPECT_EQ(Fmt("%lu", 0xFFFFFFFFu), "4294967295");
    EXPECT_EQ(Fmt("%ld", -5), "-5");
    EXPECT_EQ(Fmt("%qd", (long long)-5), "-5");
    EXPECT_EQ(Fmt("%Ld", (long long)1 << 40), "1099511627776");
    EXPECT_EQ(Fmt("%I64d", -((long long)1 << 40)), "-1099511627776");
    EXPECT_EQ(Fmt("%I64x", 0x100000000ULL), "100000000");
    EXPECT_EQ(Fmt("%I32d", -3), "-3");
    EXPECT_EQ(Fmt("%Id", (long long)1 << 33), "8589934592"); /* 'I' alone is 64-bit */
    EXPECT_EQ(Fmt("%jd", (long long)-1), "-1");
    EXPECT_EQ(Fmt("%zu", (size_t)12345), "12345");
    EXPECT_EQ(Fmt("%zd", (size_t)7), "7");
    EXPECT_EQ(Fmt("%td", (ptrdiff_t)-9), "-9");
    EXPECT_EQ(Fmt("%tx", (ptrdiff_t)-1), "ffffffffffffffff"); /* 't' sign-extends */
}

TEST(FormatEngine, StarWidthAndPrecision)
{
    EXPECT_EQ(Fmt("%*d|", 5, 42), "   42|");
    EXPECT_EQ(Fmt("%*d|", -5, 42), "42   |");       /* negative width left-justifies */
    EXPECT_EQ(Fmt("%0*d|", -5, 42), "42   |");      /* and cancels zero padding */
    EXPECT_EQ(Fmt("%.*d", 4, 42), "0042");
    EXPECT_EQ(Fmt("%.*d", -4, 42), "42");           /* negative precision becomes 0 */
    // A consequence of the line above: precision 0 lets no character of the string through. In C's
    // printf a negative precision counts as not given, and the whole string would appear.
    EXPECT_EQ(Fmt("%.*s|", -1, "abc"), "|");
    EXPECT_EQ(Fmt("%.s|", "abc"), "|");             /* '.' alone is precision 0 */
    EXPECT_EQ(Fmt("%*.*s|", 6, 2, "abcdef"), "    ab|");
    /* The most negative width has no absolute value in an int: it saturates. */
    std::string const strMin = Fmt("%*d", INT_MIN, 1);
    EXPECT_EQ(strMin.substr(0, 2), "1 ");
    EXPECT_LE(strMin.size(), 62u);
}

// The digits are more than an int can hold. Right-justified output is expected, so the digit must
// still be the last character after the cut.
TEST(FormatEngine, HugeWidthDigitsSaturate)
{
    /* A width beyond INT_MAX must not overflow the parser; number padding is cut anyway. */
    std::string const str = Fmt("%99999999999999999999d", 1);
    EXPECT_LE(str.size(), 62u);
    EXPECT_EQ(str.back(), '1');
}

TEST(FormatEngine, Pointer)
{
    void *pv = reinterpret_cast<void *>(static_cast<uintptr_t>(0x1234));
    // Without a width, a pointer gets two digits per byte: 8 on 32-bit and 16 on 64-bit targets.
    std::string const strDigits = sizeof(void *) == 4 ? "00001234" : "0000000000001234";
    EXPECT_EQ(Fmt("%p", pv), strDigits);
    // The default width includes "0x", so two digits fewer are shown and the total length is
    // unchanged.
    EXPECT_EQ(Fmt("%#p", pv), sizeof(void *) == 4 ? "0x001234" : "0x00000000001234");
    EXPECT_EQ(Fmt("%4p", pv), "1234");
    // A given width replaces the default one and is still filled with zeros without the '0' flag.
    // Left-justified output uses spaces instead.
    EXPECT_EQ(Fmt("%10p", pv), "0000001234");
    EXPECT_EQ(Fmt("%-10p|", pv), "1234      |");
    EXPECT_EQ(Fmt("%p", (void *)nullptr), sizeof(void *) == 4 ? "00000000" : "0000000000000000");
}

TEST(FormatEngine, Character)
{
    EXPECT_EQ(Fmt("%c", 'A'), "A");
    EXPECT_EQ(Fmt("%c", 0x141), "A"); /* the low byte */
    EXPECT_EQ(Fmt("%3c|", 'x'), "  x|");
    EXPECT_EQ(Fmt("%-3c|", 'x'), "x  |");
    std::string const strNul = Fmt("[%c]", 0);
    // Built with an explicit length, since a string made from the pointer alone would end at the
    // embedded null.
    EXPECT_EQ(strNul, std::string("[\0]", 3));
}

// A double prints as sign, leading 1, the 52 fraction bits as 13 hex digits, and the power of two.
// 3.0 is 1.5 * 2^1: the half sets the top fraction bit, so the digits are 8000000000000 and the
// exponent is 1. Zero has a short form of its own that keeps its sign.
TEST(FormatEngine, DoublesUseTheBinaryForm)
{
    EXPECT_EQ(Fmt("%f", 1.0), "+1m0x0000000000000^0");
    EXPECT_EQ(Fmt("%e", 3.0), "+1m0x8000000000000^1");
    EXPECT_EQ(Fmt("%g", -0.5), "-1m0x0000000000000^-1");
    EXPECT_EQ(Fmt("%f", -0.0), "-0");
    EXPECT_EQ(Fmt("%20.5f|", 0.0), "+0|"); /* width, precision and flags are ignored */
    EXPECT_EQ(Fmt("%a %A %E %F %G", 1.0, 1.0, 1.0, 1.0, 1.0),
              "+1m0x0000000000000^0 +1m0x0000000000000^0 +1m0x0000000000000^0 +1m0x0000000000000^0 +1m0x0000000000000^0");
    // The double must be taken from the arguments as a double, or the conversion after it would
    // read the wrong value.
    EXPECT_EQ(Fmt("%f then %d", 2.0, 7), "+1m0x0000000000000^1 then 7");
}

// "%M" takes a format string from the arguments and goes on with it in place of the rest, so
// "dropped" is never printed. The new format draws on the same arguments: in the second case "%d"
// takes 1, "%M" takes the string "%d", and that takes 2.
TEST(FormatEngine, FormatReplacementM)
{
    EXPECT_EQ(Fmt("a%Mdropped", "<%d-%s>", 5, "x"), "a<5-x>");
    EXPECT_EQ(Fmt("%d%M", 1, "%d", 2), "12");
    EXPECT_EQ(Fmt("x%My", nullptr), "x"); /* a pointer that must not be followed ends it */
}

std::string NestedCaller(const char *pszOuter, const char *pszInner, ...)
{
    va_list args;
    va_start(args, pszInner);
    va_list argsCopy;
    va_copy(argsCopy, args);
    // "%N" takes two arguments, the inner format and a pointer to a va_list. The 99 follows them
    // in the outer list, so printing it shows that the nested pass left the outer arguments in
    // place.
    std::string str = Fmt(pszOuter, pszInner, &argsCopy, 99);
    va_end(argsCopy);
    va_end(args);
    return str;
}

TEST(FormatEngine, NestedFormatN)
{
    EXPECT_EQ(NestedCaller("[%N] %d", "%s=%d", "k", 3), "[k=3] 99");
    EXPECT_EQ(NestedCaller("%N|%d", "", 0), "|99");
}

TEST(FormatEngine, NestedFormatMakesItsOwnEndCall)
{
    Recorder Rec;
    // A variadic lambda, needed to obtain a real va_list for "%N". It records into Rec through its
    // capture, and the checks follow after it has run.
    auto Run = [&](const char *pszInner, ...) {
        va_list args;
        va_start(args, pszInner);
        va_list argsCopy;
        va_copy(argsCopy, args);
        RTFmtCallback(fmttest::RecordOutput, &Rec, nullptr, nullptr, "<%N>", pszInner, &argsCopy);
        va_end(argsCopy);
        va_end(args);
    };
    Run("%d", 4);
    EXPECT_EQ(Rec.Text(), "<4>");
    EXPECT_EQ(Rec.cEndCalls, 2u); /* the nested pass and the outer one */
}

struct TypeCallbackLog
{
    std::string strSeen;
};

// Called with *ppszFormat at the unknown conversion character. It logs that character with the
// parsed fields, and for 'Q' it takes an int from the shared argument list, moves the format on
// and outputs a piece. Its result is the number of bytes output, which goes into the engine's
// total.
size_t TestTypeCallback(void *pvArg, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, const char **ppszFormat,
                        va_list *pArgs, int cchWidth, int cchPrecision, unsigned fFlags, char chArgSize)
{
    TypeCallbackLog *pLog = static_cast<TypeCallbackLog *>(pvArg);
    char sz[96];
    snprintf(sz, sizeof(sz), "[%c w%d p%d f%#x s%d]", **ppszFormat, cchWidth, cchPrecision, fFlags, chArgSize);
    pLog->strSeen += sz;
    if (**ppszFormat == 'Q')
    {
        int iValue = va_arg(*pArgs, int);
        (*ppszFormat)++;
        char szOut[16];
        int cch = snprintf(szOut, sizeof(szOut), "Q%d", iValue);
        return pfnOutput(pvArgOutput, szOut, (size_t)cch);
    }
    if (**ppszFormat == 'W')
        return 0; /* consumes nothing: the engine must still move on */
    (*ppszFormat)++;
    return 0;
}

TEST(FormatEngine, TypeCallbackGetsUnknownConversions)
{
    TypeCallbackLog Log;
    Recorder Rec;
    // 'Q' takes the 7 and 'W' takes nothing, so "%d" must find the 8. The total is 1 for "a", 2
    // for "Q7", and 1 each for "b", "c" and "8", which makes 6.
    size_t cb = RTFmtCallback(fmttest::RecordOutput, &Rec, TestTypeCallback, &Log, "a%-5.2lQb%Wc%d", 7, 8);
    EXPECT_EQ(Rec.Text(), "aQ7bc8");
    EXPECT_EQ(cb, 6u);
    char szExpected[128];
    // An absent width or precision reaches the callback as -1 and an absent size character as 0.
    // The numbers 5 and 2 are also mirrored in the flags, beside the one for '-'.
    snprintf(szExpected, sizeof(szExpected), "[Q w5 p2 f%#x s%d][W w-1 p-1 f0 s0]",
             RTFMT_F_LEFT | RTFMT_F_WIDTH | RTFMT_F_PRECISION, 'l');
    EXPECT_EQ(Log.strSeen, szExpected);
}

TEST(FormatEngine, UnknownConversionWithoutCallbackIsSkipped)
{
    EXPECT_EQ(Fmt("a%Qb%yc"), "abc");
    EXPECT_EQ(Fmt("%5%|"), "|");  /* '%' after a width is a conversion character, unknown */
    // An unknown conversion takes no argument, so the 4 is still there for "%d".
    EXPECT_EQ(Fmt("%n|%d", 4), "|4"); /* nothing stores the byte count; 'n' is unknown */
}

TEST(FormatEngine, CallbackTotalIsTheSumOfResults)
{
    /* A callback that takes only part of each piece: the engine reports what it took. */
    auto pfnHalf = [](void *, const char *, size_t cch) -> size_t { return cch / 2; };
    // Each of the two four-byte pieces counts as 2. The sum is 4, and the part not taken is not
    // added.
    EXPECT_EQ(RTFmtCallback(pfnHalf, nullptr, nullptr, nullptr, "abcd%s", "efgh"), 4u);
}

} // namespace
