/* Expansion of packed texts, on small hand-built pools: plain pools, word pools, the escape
   of pools with fewer than 256 words, and offsets or lengths outside the pool. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../Runtime/common/err/errtext.h"

namespace {

struct Capture
{
    std::string strText;
    unsigned    cCalls = 0;
};

size_t CaptureOutput(void *pvArg, const char *pachChars, size_t cbChars)
{
    Capture *pCapture = (Capture *)pvArg;
    pCapture->strText.append(pachChars, cbChars);
    pCapture->cCalls++;
    return cbChars;
}

struct ExpandResult
{
    std::string strText;
    unsigned    cCalls;
    size_t      cbReturned;
};

ExpandResult Expand(const RTERRTEXTPOOL &pool, uint32_t off, uint32_t cb)
{
    Capture capture;
    size_t const cbRet = rtErrExpandText(&pool, off, cb, CaptureOutput, &capture);
    return ExpandResult{ capture.strText, capture.cCalls, cbRet };
}

TEST(ErrExpand, PlainPool)
{
    static const uint8_t s_abText[] = { 'H', 'e', 'l', 'l', 'o', 'W', 'o', 'r', 'l', 'd' };
    RTERRTEXTPOOL const pool = { s_abText, sizeof(s_abText), 0, nullptr };

    struct { uint32_t off, cb; const char *psz; unsigned cCalls; } const s_aCases[] =
    {
        { 0, 5,  "Hello",      1 },
        { 5, 5,  "World",      1 },     /* exactly up to the end */
        { 0, 10, "HelloWorld", 1 },
        { 9, 1,  "d",          1 },
        { 9, 2,  "",           0 },     /* one byte past the end */
        { 10, 0, "",           0 },     /* offset at the end */
        { 0xffffffff, 2, "",   0 },     /* offset plus length wraps */
        { 1, 0xffffffff, "",   0 },
    };
    for (const auto &c : s_aCases)
    {
        ExpandResult const r = Expand(pool, c.off, c.cb);
        EXPECT_EQ(std::string(c.psz), r.strText) << c.off << "+" << c.cb;
        EXPECT_EQ(c.cCalls, r.cCalls) << c.off << "+" << c.cb;
        EXPECT_EQ(r.strText.size(), r.cbReturned);
    }
}

/* Packed bytes at 0..6, word bytes "HelloWorld" at 7..16. */
const uint8_t g_abWordPool[] =
{
    0x80, ' ', 0x81, '!', 0xff, 0x82, 0x83,
    'H', 'e', 'l', 'l', 'o', 'W', 'o', 'r', 'l', 'd',
};

std::vector<uint32_t> WordTable(size_t cWords)
{
    std::vector<uint32_t> aWords(cWords, 0);   /* length 0: the byte stands for itself */
    aWords[0x80] = RTERRTEXT_WORD(7, 5);            /* "Hello" */
    aWords[0x81] = RTERRTEXT_WORD(12, 5);           /* "World", ends exactly at the pool end */
    if (cWords > 0x83)
    {
        aWords[0x82] = RTERRTEXT_WORD(15, 3);       /* one byte beyond the pool */
        aWords[0x83] = RTERRTEXT_WORD(0, 1);        /* length 1: the byte itself, not pool byte 0 */
    }
    if (cWords > 0xff)
        aWords[0xff] = RTERRTEXT_WORD(7, 2);        /* "He": an ordinary word with 256 words */
    return aWords;
}

TEST(ErrExpand, WordPool)
{
    std::vector<uint32_t> const aWords = WordTable(256);
    RTERRTEXTPOOL const pool = { g_abWordPool, sizeof(g_abWordPool), 256, aWords.data() };

    ExpandResult r = Expand(pool, 0, 4);
    EXPECT_EQ("Hello World!", r.strText);
    EXPECT_EQ(4u, r.cCalls);                     /* one call per piece */
    EXPECT_EQ(12u, r.cbReturned);

    EXPECT_EQ("He", Expand(pool, 4, 1).strText);
    EXPECT_EQ("\x83", Expand(pool, 6, 1).strText);

    /* The word beyond the pool ends the text; what came before it stays output. */
    r = Expand(pool, 0, 7);
    EXPECT_EQ("Hello World!He", r.strText);
    EXPECT_EQ(14u, r.cbReturned);

    EXPECT_EQ(0u, Expand(pool, 0, sizeof(g_abWordPool) + 1).cCalls);
}

TEST(ErrExpand, IndexWithoutWordEndsTheText)
{
    std::vector<uint32_t> const aWords = WordTable(0x82);  /* 0x82 and up have no word */
    RTERRTEXTPOOL const pool = { g_abWordPool, sizeof(g_abWordPool), (uint32_t)aWords.size(), aWords.data() };
    EXPECT_EQ("Hello World!", Expand(pool, 0, 4).strText);
    EXPECT_EQ("", Expand(pool, 5, 2).strText);
}

TEST(ErrExpand, EscapeWithFewerThan256Words)
{
    struct { std::vector<uint8_t> ab; std::string strExpected; } const s_aCases[] =
    {
        { { 0xff, 'A', 'b' },               "Ab" },
        { { 0xff, 0xff, 'B' },              "?B" },        /* 0xff is no UTF-8 lead byte */
        { { 0xff, 0xc3, 0xa9, 'x' },        "\xc3\xa9x" }, /* a whole UTF-8 sequence */
        { { 0xff, 0xe2, 0x82, 0xac },       "\xe2\x82\xac" },
        { { 0xff, 0x80, 'x' },              "?x" },        /* continuation byte as lead */
        { { 0xff, 0xc0, 0x80, 'x' },        "?\x80x" },    /* overlong: one byte skipped; 0x80 is itself */
        { { 0xff, 0xed, 0xa0, 0x80 },       "?\xa0\x80" }, /* surrogate */
        { { 'a', 0xff },                    "a?" },        /* escape at the very end */
        { { 0xff, 0x00 },                   std::string(1, '\0') },  /* NUL escaped like any ASCII byte */
    };
    std::vector<uint32_t> const aWords(255, 0);
    for (const auto &c : s_aCases)
    {
        RTERRTEXTPOOL const pool = { c.ab.data(), (uint32_t)c.ab.size(), (uint32_t)aWords.size(), aWords.data() };
        ExpandResult const r = Expand(pool, 0, (uint32_t)c.ab.size());
        EXPECT_EQ(c.strExpected, r.strText) << c.ab.size();
        EXPECT_EQ(r.strText.size(), r.cbReturned);
    }

    /* The sequence is bounded by the text's own length, not by the pool. */
    static const uint8_t s_abCut[] = { 0xff, 0xc3, 0xa9 };
    RTERRTEXTPOOL const pool = { s_abCut, sizeof(s_abCut), (uint32_t)aWords.size(), aWords.data() };
    EXPECT_EQ("?", Expand(pool, 0, 2).strText);
}

} /* namespace */
