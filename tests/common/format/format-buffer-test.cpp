/* The buffer front ends at every buffer size, and the allocating front end's growth. */
#include "format-test-util.h"

#include <string.h>

#include <rt/string.h>

#include "../../../Runtime/common/string/format-internal.h"

#if defined(__SANITIZE_ADDRESS__)
// Runs the formatter's buffer front ends over the same set of formats at each size from 0 to one
// byte more than the text and its terminator need less one, with guard bytes behind the buffer to
// catch overruns. The text from fmttest::Fmt serves as the reference for what a cut result must
// look like. The allocating front end is then tried with lengths around its growth steps, and its
// size calculation is checked directly. Under AddressSanitizer the final block size is compared as
// well.
# define FMT_HAVE_ASAN 1
#elif defined(__has_feature)
# if __has_feature(address_sanitizer)
// Nested instead of joined with &&, because a preprocessor without __has_feature cannot parse the
// call, even behind a false condition.
#  define FMT_HAVE_ASAN 1
# endif
#endif
#ifdef FMT_HAVE_ASAN
/* The sanitizer's allocator knows the size each block was asked for. */
extern "C" size_t __sanitizer_get_allocated_size(const volatile void *p);
#endif

namespace {

/* Formats of several kinds of pieces: literals, numbers, padding spaces, code points. */
struct BufCase
{
    const char *pszLabel;
    // The arguments of a variadic call cannot be kept in a table, so each case wraps its call in
    // lambdas without captures, which convert to plain function pointers. The three lambdas of a
    // case must repeat the same format and arguments, or the reference text no longer applies.
    std::string (*pfnFull)();
    size_t (*pfnToBuf)(char *, size_t);
    ptrdiff_t (*pfnToBufEx)(char *, size_t);
};

// The first two units are a surrogate pair: 0x10000 + (0x3D << 10) + 0x200 = U+1F600. With the 'z'
// that makes two code points from three units before the terminator.
const RTUTF16 g_wszSmiley[] = { 0xD83D, 0xDE00, 'z', 0 };

const BufCase g_aBufCases[] =
{
    { "literal+string",
      [] { return fmttest::Fmt("ab%scd", "XYZ"); },
      [](char *p, size_t cb) { return RTFmtToBuf(p, cb, "ab%scd", "XYZ"); },
      [](char *p, size_t cb) { return RTFmtToBufEx(p, cb, "ab%scd", "XYZ"); } },
    { "numbers+padding",
      [] { return fmttest::Fmt("[%5d|%-4x|%'u]", -12, 0xAB, 1234567u); },
      [](char *p, size_t cb) { return RTFmtToBuf(p, cb, "[%5d|%-4x|%'u]", -12, 0xAB, 1234567u); },
      [](char *p, size_t cb) { return RTFmtToBufEx(p, cb, "[%5d|%-4x|%'u]", -12, 0xAB, 1234567u); } },
    { "utf16",
      [] { return fmttest::Fmt("%3ls!", g_wszSmiley); },
      [](char *p, size_t cb) { return RTFmtToBuf(p, cb, "%3ls!", g_wszSmiley); },
      [](char *p, size_t cb) { return RTFmtToBufEx(p, cb, "%3ls!", g_wszSmiley); } },
    { "long piece",
      [] { return fmttest::Fmt("%s", "0123456789abcdefghij"); },
      [](char *p, size_t cb) { return RTFmtToBuf(p, cb, "%s", "0123456789abcdefghij"); },
      [](char *p, size_t cb) { return RTFmtToBufEx(p, cb, "%s", "0123456789abcdefghij"); } },
    { "empty",
      [] { return fmttest::Fmt(""); },
      [](char *p, size_t cb) { return RTFmtToBuf(p, cb, ""); },
      [](char *p, size_t cb) { return RTFmtToBufEx(p, cb, ""); } },
};

TEST(FormatToBuf, EverySizeTruncatesSilently)
{
    for (const BufCase &c : g_aBufCases)
    {
        std::string const strFull = c.pfnFull();
        // Ends at the first size that holds the text and its terminator. "abXYZcd" has 7
        // characters, so sizes 0 to 8 are tried and only 8 fits.
        for (size_t cb = 0; cb <= strFull.size() + 1; cb++)
        {
            // The 8 extra bytes are guards just behind the size that is passed on. No case outputs
            // '#', so a stray write there shows up, and data() has real storage even for size 0.
            std::vector<char> buf(cb + 8, '#');
            size_t cch = c.pfnToBuf(buf.data(), cb);
            for (size_t i = cb; i < buf.size(); i++)
                ASSERT_EQ(buf[i], '#') << c.pszLabel << " size " << cb << " overrun at " << i;
            // No terminator is written at size 0, so there is no string to read. It also keeps cb
            // - 1 below from wrapping to SIZE_MAX.
            if (!cb)
            {
                EXPECT_EQ(cch, 0u);
                continue;
            }
            // One byte goes to the terminator: for 7 characters, size 5 stores 4 and size 8 stores
            // 7. The cut is counted in bytes, so it may fall inside an encoded code point.
            size_t const cchStored = cb - 1 < strFull.size() ? cb - 1 : strFull.size();
            EXPECT_EQ(cch, cchStored) << c.pszLabel << " size " << cb;
            // Reads up to the first null byte, so it also proves that the terminator sits right
            // behind the stored text.
            EXPECT_EQ(std::string(buf.data()), strFull.substr(0, cchStored)) << c.pszLabel << " size " << cb;
        }
    }
}

TEST(FormatToBufEx, EverySizeReportsTheNeededLength)
{
    for (const BufCase &c : g_aBufCases)
    {
        std::string const strFull = c.pfnFull();
        ptrdiff_t const cchFull = (ptrdiff_t)strFull.size();
        for (size_t cb = 0; cb <= strFull.size() + 1; cb++)
        {
            std::vector<char> buf(cb + 8, '#');
            ptrdiff_t rc = c.pfnToBufEx(buf.data(), cb);
            for (size_t i = cb; i < buf.size(); i++)
                ASSERT_EQ(buf[i], '#') << c.pszLabel << " size " << cb << " overrun at " << i;
            // Strictly greater, since a buffer of exactly the text's length has no room for the
            // terminator. On overflow the result is the negated size needed: 7 characters give -8.
            // The extra 1 keeps an empty text at size 0 distinct from success, as -1 and not 0.
            if (cb > strFull.size())
            {
                EXPECT_EQ(rc, cchFull) << c.pszLabel << " size " << cb;
                EXPECT_EQ(std::string(buf.data()), strFull);
            }
            else
            {
                /* Size 0 too: the end-of-output call alone marks the overflow. */
                EXPECT_EQ(rc, -(cchFull + 1)) << c.pszLabel << " size " << cb;
                // At size 0 the buffer still holds only '#' without a terminator, so it must not
                // be read as a string.
                if (cb)
                    EXPECT_EQ(std::string(buf.data()), strFull.substr(0, cb - 1)) << c.pszLabel << " size " << cb;
            }
        }
    }
}

TEST(FormatToBuf, DocumentedExamples)
{
    char sz[8];
    EXPECT_EQ(RTFmtToBuf(sz, 4, "%s", "abcdef"), 3u);
    EXPECT_STREQ(sz, "abc");
    EXPECT_EQ(RTFmtToBufEx(sz, 4, "%s", "abcdef"), -7);
    EXPECT_STREQ(sz, "abc");
    EXPECT_EQ(RTFmtToBufEx(sz, 7, "%s", "abcdef"), 6);
    EXPECT_STREQ(sz, "abcdef");
    /* Size 0 never touches the buffer, which may then be null. */
    EXPECT_EQ(RTFmtToBuf(nullptr, 0, "abc%d", 1), 0u);
    // "abc1" has 4 characters, so 5 bytes are needed.
    EXPECT_EQ(RTFmtToBufEx(nullptr, 0, "abc%d", 1), -5);
    EXPECT_EQ(RTFmtToBufEx(nullptr, 0, ""), -1);
    char szPkg[32];
    EXPECT_EQ(RTFmtToBuf(szPkg, sizeof(szPkg), "HDR_%02d", 7), 6u);
    EXPECT_STREQ(szPkg, "HDR_07");
}

TEST(FormatAlloc, SmallAndStackSizedTexts)
{
    // The lengths surround the points where text plus terminator fills 2048 or 4096 bytes: 2047 +
    // 1 still fits in 2048, and 2048 + 1 does not.
    static const size_t s_acch[] = { 0, 1, 2046, 2047, 2048, 2049, 4095, 4096, 4097, 20000 };
    for (size_t cch : s_acch)
    {
        std::string const strIn(cch, 'q');
        // The variable starts with a value that is no usable pointer, so the call must overwrite
        // it and not read through it.
        char *psz = reinterpret_cast<char *>(1);
        ptrdiff_t rc = RTFmtAlloc(&psz, "%s", strIn.c_str());
        // Fatal, because the lines below read through psz.
        ASSERT_EQ(rc, (ptrdiff_t)cch);
        ASSERT_NE(psz, nullptr);
        EXPECT_EQ(std::string(psz), strIn);
#ifdef FMT_HAVE_ASAN
        EXPECT_EQ(__sanitizer_get_allocated_size(psz), cch + 1) << "block not shrunk to the text";
#endif
        // The caller owns the returned text and gives it back with RTStrRelease, here once per
        // length.
        RTStrRelease(psz);
    }
}

TEST(FormatAlloc, ManySmallPiecesGrowRepeatedly)
{
    /* 3000 padding spaces are 3000 one-byte pieces across several growths. */
    char *psz = nullptr;
    ptrdiff_t rc = RTFmtAlloc(&psz, "<%3000s|%d>", "x", 42);
    // '<', the field of 3000, '|', "42" and '>' make 1 + 3000 + 1 + 2 + 1. The 'x' takes the last
    // column of the field, leaving 2999 spaces.
    ASSERT_EQ(rc, 3000 + 5);
    EXPECT_EQ(std::string(psz), "<" + std::string(2999, ' ') + "x|42>");
    RTStrRelease(psz);
}

// Gives the va_list variant of the allocator a variadic face. The result is held in rc so that
// va_end runs before returning, and the caller then owns *ppsz.
ptrdiff_t AllocV(char **ppsz, const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    ptrdiff_t rc = RTFmtAllocV(ppsz, pszFormat, args, "tag-is-ignored");
    va_end(args);
    return rc;
}

// A single piece larger than the small growth steps, unlike the many one-byte pieces above. It
// must arrive whole, and the block must end at 5000 + 1 bytes.
TEST(FormatAlloc, FiveThousandBytePiece)
{
    std::string const strIn(5000, 'p');
    char *psz = nullptr;
    EXPECT_EQ(AllocV(&psz, "%s", strIn.c_str()), 5000);
    EXPECT_EQ(std::string(psz), strIn);
#ifdef FMT_HAVE_ASAN
    EXPECT_EQ(__sanitizer_get_allocated_size(psz), 5001u);
#endif
    RTStrRelease(psz);
}

TEST(FormatAlloc, GrowthRule)
{
    // A piece shorter than the increment grows the buffer by its current size, at most 1 MiB. A
    // longer one is rounded up to 4096-byte pages: 5000 becomes 8192, so 2048 grows to 10240. A
    // result of 0 means failure; near SIZE_MAX the sum would otherwise wrap to a small size.
    static const struct { size_t cbBuf; size_t cbPiece; size_t cbExpected; } s_aCases[] =
    {
        { 2048, 1, 4096 },                       /* the increment is the current size */
        { 2048, 2047, 4096 },
        { 2048, 2048, 2048 + 4096 },             /* a piece that long: rounded to pages */
        { 2048, 5000, 2048 + 8192 },
        { 4 << 20, 10, (4 << 20) + (1 << 20) },  /* at most 1 MiB at a time */
        { 4 << 20, 1 << 20, (4 << 20) + (1 << 20) },
        { 4 << 20, (1 << 20) + 1, (4 << 20) + (1 << 20) + 4096 },
        { 2048, (size_t)1 << 30, 2048 + ((size_t)1 << 30) },
        { 2048, ((size_t)1 << 30) + 1, 0 },      /* an increment above 1 GiB fails */
        { SIZE_MAX - 100, 10, 0 },               /* no room in the address space */
    };
    for (const auto &c : s_aCases)
        EXPECT_EQ(rtFmtAllocGrowSize(c.cbBuf, c.cbPiece), c.cbExpected) << c.cbBuf << " + " << c.cbPiece;
}

} // namespace
