/* String conversions: UTF-8, UTF-16 and code points, precision, padding, and the markers
   for pointers near address zero (which must never be followed). */
#include "format-test-util.h"

#include <rt/string.h>

using fmttest::Fmt;
using fmttest::Marker;
using fmttest::NearNull;
using fmttest::Recorder;

namespace {

TEST(FormatString, Utf8)
{
    EXPECT_EQ(Fmt("%s", "abc"), "abc");
    EXPECT_EQ(Fmt("%S", "abc"), "abc");
    EXPECT_EQ(Fmt("%5s", "ab"), "   ab");
    EXPECT_EQ(Fmt("%-5s|", "ab"), "ab   |");
    EXPECT_EQ(Fmt("%.1s", "abc"), "a");
    EXPECT_EQ(Fmt("%.0s|", "abc"), "|");
    EXPECT_EQ(Fmt("%.10s", "abc"), "abc");
    EXPECT_EQ(Fmt("%2s", "abcdef"), "abcdef");
    EXPECT_EQ(Fmt("%hs", "abc"), "abc");
    /* Bytes are passed as they are, invalid UTF-8 included. */
    EXPECT_EQ(Fmt("%s", "\xFF\xC3"), "\xFF\xC3");
}

TEST(FormatString, PrecisionBoundsTheRead)
{
    /* No terminator within reach: the precision alone must stop the scan (ASan watches). */
    char *pch = new char[3];
    pch[0] = 'x'; pch[1] = 'y'; pch[2] = 'z';
    EXPECT_EQ(Fmt("%.3s", pch), "xyz");
    delete[] pch;
}

TEST(FormatString, MarkersForBadPointers)
{
    EXPECT_EQ(Fmt("%s", (const char *)nullptr), "<NULL>");
    EXPECT_EQ(Fmt("%s", NearNull(16)), Marker(16, "!BadStr"));
    EXPECT_EQ(Fmt("%ls", NearNull(16)), Marker(16, "!BadStrW"));
    EXPECT_EQ(Fmt("%Ls", NearNull(0xFFF)), Marker(0xFFF, "!BadStrU"));
    EXPECT_EQ(Fmt("%ls", (const void *)nullptr), "<NULL>");
    EXPECT_EQ(Fmt("%8s|", (const char *)nullptr), "  <NULL>|");
    EXPECT_EQ(Fmt("%-8s|", (const char *)nullptr), "<NULL>  |");
    /* Within 4 KiB below zero as well. */
    uintptr_t const uBelow = (uintptr_t)0 - 0x10;
    EXPECT_EQ(Fmt("%s", NearNull(uBelow)), Marker(uBelow, "!BadStr"));
    /* 0x1000 is the first valid address. */
    if (sizeof(void *) == 4)
        EXPECT_EQ(Marker(16, "!BadStr"), "<00000010!BadStr>");
}

TEST(FormatString, Utf16)
{
    static const RTUTF16 s_wszMixed[] = { 'a', 0xE9, 0x20AC, 0xD83D, 0xDE00, 'b', 0 };
    EXPECT_EQ(Fmt("%ls", s_wszMixed), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" "b");
    /* Width and precision count code points, not bytes. */
    EXPECT_EQ(Fmt("%.4ls", s_wszMixed), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(Fmt("%8ls|", s_wszMixed), "   a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" "b|");
    EXPECT_EQ(Fmt("%-7ls|", s_wszMixed), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" "b  |");

    static const RTUTF16 s_wszPairFirst[] = { 0xD83D, 0xDE00, 'x', 'y', 0 };
    Recorder Rec;
    EXPECT_EQ(fmttest::FmtRec(&Rec, "%.2ls", s_wszPairFirst), "\xF0\x9F\x98\x80x");
    std::vector<std::string> const aPieces = { "\xF0\x9F\x98\x80", "x" }; /* one call per code point */
    EXPECT_EQ(Rec.pieces, aPieces);
}

TEST(FormatString, Utf16StopsAtTheFirstRejectedUnit)
{
    static const RTUTF16 s_wszLoneHigh[] = { 'a', 0xD800, 'b', 0 };
    static const RTUTF16 s_wszLoneLow[] = { 'a', 'b', 0xDC00, 'c', 0 };
    static const RTUTF16 s_wszNonChar[] = { 'a', 0xFFFE, 'b', 0 };
    static const RTUTF16 s_wszFFFF[] = { 0xFFFF, 'b', 0 };
    static const RTUTF16 s_wszHighAtEnd[] = { 'a', 0xDBFF, 0 };
    EXPECT_EQ(Fmt("%ls|", s_wszLoneHigh), "a|");
    EXPECT_EQ(Fmt("%ls|", s_wszLoneLow), "ab|");
    EXPECT_EQ(Fmt("%ls|", s_wszNonChar), "a|");
    EXPECT_EQ(Fmt("%ls|", s_wszFFFF), "|");
    EXPECT_EQ(Fmt("%ls|", s_wszHighAtEnd), "a|");
    EXPECT_EQ(Fmt("%4ls|", s_wszLoneHigh), "   a|"); /* padding measures what is output */
    static const RTUTF16 s_wszEmpty[] = { 0 };
    EXPECT_EQ(Fmt("%3ls|", s_wszEmpty), "   |");
}

TEST(FormatString, CodePoints)
{
    static const RTUNICP s_auszText[] = { 'A', 0xE9, 0x1F600, 0x7FFFFFFF, 0 };
    EXPECT_EQ(Fmt("%Ls", s_auszText), "A\xC3\xA9\xF0\x9F\x98\x80\xFD\xBF\xBF\xBF\xBF\xBF");
    EXPECT_EQ(Fmt("%.2Ls", s_auszText), "A\xC3\xA9");
    EXPECT_EQ(Fmt("%4Ls|", s_auszText + 2), "  \xF0\x9F\x98\x80\xFD\xBF\xBF\xBF\xBF\xBF|");
    /* No validation: surrogates are encoded as they are; the top bit set becomes 0x7F. */
    static const RTUNICP s_auszOdd[] = { 0xD800, 0x80000000, 0 };
    EXPECT_EQ(Fmt("%Ls", s_auszOdd), "\xED\xA0\x80\x7F");
    static const RTUNICP s_auszTwo[] = { 'x', 'y' };
    EXPECT_EQ(Fmt("%.2Ls", s_auszTwo), "xy"); /* the precision bounds the read */
}

} // namespace
