/* The UTF-8/UTF-16 conversions against the platform's own: MultiByteToWideChar(CP_UTF8,
   MB_ERR_INVALID_CHARS) and WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS) over a generated
   corpus of valid and invalid sequences. Where the two disagree, the runtime's rules stand, and
   each deliberate difference is named below; any other disagreement fails with its input. */
#include <windows.h>

#include <rt/err.h>
#include <rt/utf16.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/utf/utf-test-util.h"

using utftest::Hex;
using utftest::Hex16;

namespace {

/* ---- Corpus ---- */

/* A fixed-seed generator, so every run sees the same corpus. */
struct Lcg
{
    uint32_t u = 0x2545F491;
    // Each call advances the state modulo 2^32, since uint32_t arithmetic wraps. The low bits of
    // such a generator repeat after short periods (the lowest one simply alternates), so they are
    // shifted out and callers get 24 usable bits. Without the shift, the small remainders taken
    // from the result would follow a visible pattern.
    uint32_t Next()
    {
        u = u * 1103515245U + 12345U;
        return u >> 8;
    }
};

// Builds the UTF-8 inputs from exhaustive short forms, edge cases of the longer ones and random
// mixtures. No input is empty, because the peer returns 0 for zero length just as it does for a
// refusal, and none contains a NUL byte.
std::vector<std::string> Utf8Corpus()
{
    std::vector<std::string> corpus;
    auto add = [&](std::initializer_list<int> bytes) {
        std::string s;
        // Bytes from 0x80 up turn negative where char is signed, but the bit pattern stays the
        // same, and that is all the conversions look at.
        for (int b : bytes)
            s += (char)b;
        corpus.push_back(s);
    };
    /* Every 1- and 2-byte input without NUL. */
    for (int b0 = 1; b0 < 256; b0++)
    {
        add({ b0 });
        // Together with the single bytes this gives 255 + 255 * 255 = 65280 inputs, among them
        // stray continuation bytes, the overlong leads C0 and C1, and leads cut short.
        for (int b1 = 1; b1 < 256; b1++)
            add({ b0, b1 });
    }
    /* Every 3-byte form (all continuation bytes), and 3-byte leads before bytes of every class. */
    static const int s_aOther[] = { 0x41, 0x7F, 0xC0, 0xC3, 0xE0, 0xF0, 0xFF };
    // The ranges deliberately include forms that look complete but are invalid: E0 80..9F is
    // overlong and ED A0..BF encodes surrogates. The size is 16 * 64 * (64 + 7) = 72704 inputs.
    for (int b0 = 0xE0; b0 <= 0xEF; b0++)
        for (int b1 = 0x80; b1 <= 0xBF; b1++)
        {
            for (int b2 = 0x80; b2 <= 0xBF; b2++)
                add({ b0, b1, b2 });
            for (int bOther : s_aOther)
                add({ b0, b1, bOther });
        }
    /* 4-byte forms: every lead and second byte, edges of the last two. */
    static const int s_aEdge[] = { 0x80, 0x81, 0xBE, 0xBF };
    // F0 80..8F is overlong, and values from F4 90 on lie above U+10FFFF: F4 90 80 80 is 0x110000.
    // These supply the 4-byte cases in which validation and the platform differ.
    for (int b0 = 0xF0; b0 <= 0xF7; b0++)
        for (int b1 = 0x80; b1 <= 0xBF; b1++)
            for (int b2 : s_aEdge)
            {
                for (int b3 : s_aEdge)
                    add({ b0, b1, b2, b3 });
                for (int bOther : s_aOther)
                    add({ b0, b1, b2, bOther });
            }
    /* 5- and 6-byte forms, overlong and not. */
    for (int b0 = 0xF8; b0 <= 0xFD; b0++)
        for (int b1 = 0x80; b1 <= 0xBF; b1++)
        {
            // F8..FB lead five bytes and FC..FD lead six, so both lengths are tried with each
            // lead. F8 followed by six-byte padding has a stray byte at its end, and FC in the
            // five-byte form is cut short. F8 80 80 80 80 is overlong, while F8 88 80 80 80 is
            // 0x200000, the smallest value that needs five bytes.
            add({ b0, b1, 0x80, 0x80, 0x80 });
            add({ b0, b1, 0xBF, 0xBF, 0xBF, 0xBF });
            add({ b0, b1, 0x80, 0x80, 0x80, 0x80 });
        }
    /* Each edge form inside a text, and random mixtures of interesting pieces. */
    static const char *const s_apszPieces[] = {
        "a", "Z", "\x7F", "\xC3\xA9", "\xDF\xBF", "\xE2\x82\xAC", "\xEF\xBF\xBD", "\xEF\xBF\xBE",
        "\xEF\xBF\xBF", "\xED\xA0\x80", "\xED\xBF\xBF", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF",
        "\xF4\x90\x80\x80", "\xC0\x80", "\xE0\x80\xAF", "\xF8\x88\x80\x80\x80", "\xC3", "\xE2\x82",
        "\xF0\x9F\x98", "\x80", "\xBF", "\xFE", "\xFF",
    };
    Lcg rng;
    for (int i = 0; i < 40000; i++)
    {
        // Joining pieces can create new meanings at the seams: the cut-off C3 followed by the lone
        // 80 becomes the valid U+00C0, while C3 followed by "a" stays broken.
        std::string s;
        unsigned const cPieces = 1 + rng.Next() % 6;
        for (unsigned j = 0; j < cPieces; j++)
            s += s_apszPieces[rng.Next() % RT_ELEMENTS(s_apszPieces)];
        corpus.push_back(s);
    }
    return corpus;
}

// Builds the UTF-16 inputs: single units, pairs around the surrogate range, and random strings.
// Like the UTF-8 corpus it has no empty input and no zero unit.
std::vector<std::vector<RTUTF16>> Utf16Corpus()
{
    std::vector<std::vector<RTUTF16>> corpus;
    // The counter is wider than a UTF-16 unit on purpose; a 16-bit one would wrap from 0xFFFF to 0
    // and the loop would not end.
    for (uint32_t wc = 1; wc <= 0xFFFF; wc++)
        corpus.push_back({ (RTUTF16)wc });
    static const RTUTF16 s_aFollowers[] = { 0x41, 0xE9, 0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFE, 0xFFFF };
    // The range covers the surrogates D800..DFFF and 256 units on either side. A high surrogate
    // forms a pair with just two of the followers, DC00 and DFFF: D800 DC00 is U+10000, whereas
    // D800 0041 is invalid.
    for (uint32_t wc = 0xD700; wc <= 0xE0FF; wc++)
        for (RTUTF16 wc2 : s_aFollowers)
            corpus.push_back({ (RTUTF16)wc, wc2 });
    static const RTUTF16 s_aPool[] = { 0x61, 0x7F, 0x80, 0x7FF, 0x800, 0x20AC, 0xD7FF, 0xD800, 0xD83D, 0xDBFF,
                                       0xDC00, 0xDE00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFE, 0xFFFF };
    Lcg rng;
    for (int i = 0; i < 40000; i++)
    {
        std::vector<RTUTF16> v;
        unsigned const cUnits = 1 + rng.Next() % 8;
        for (unsigned j = 0; j < cUnits; j++)
            v.push_back(s_aPool[rng.Next() % RT_ELEMENTS(s_aPool)]);
        corpus.push_back(v);
    }
    return corpus;
}

/* ---- The peer ---- */

bool PeerUtf8ToUtf16(const std::string &in, std::vector<RTUTF16> *pOut)
{
    // The first call only measures. The length is passed explicitly, so no terminator is needed or
    // counted. With MB_ERR_INVALID_CHARS a malformed input yields 0 instead of replacement
    // characters, which is what makes the result usable as a verdict. On a refusal *pOut is left
    // alone.
    int cwc = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, in.data(), (int)in.size(), NULL, 0);
    if (cwc <= 0)
        return false;
    std::vector<wchar_t> buf(cwc);
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, in.data(), (int)in.size(), buf.data(), cwc) != cwc)
        return false;
    pOut->assign(buf.begin(), buf.end());
    return true;
}

bool PeerUtf16ToUtf8(const std::vector<RTUTF16> &in, std::string *pOut)
{
    // The cast relies on wchar_t being a 16-bit unit on Windows, the same size as RTUTF16.
    const wchar_t *pwc = (const wchar_t *)in.data();
    // For CP_UTF8 the last two arguments must be NULL, otherwise the call fails with an invalid
    // parameter and would look like a refusal of the input.
    int cb = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, pwc, (int)in.size(), NULL, 0, NULL, NULL);
    if (cb <= 0)
        return false;
    std::string buf(cb, '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, pwc, (int)in.size(), &buf[0], cb, NULL, NULL) != cb)
        return false;
    *pOut = buf;
    return true;
}

/* ---- Classification of disagreements ---- */

/* Some code point of the input lies above U+10FFFF (only the RFC 2279 forms can say so). */
bool HasCodePointBeyondUnicode(const std::string &in)
{
    RTUNICP *paCps = NULL;
    size_t cCps = 0;
    // An input that cannot be decoded gives false, so the caller reports it as a mismatch instead
    // of excusing it.
    if (RT_FAILURE(RTStrToCodePoints(in.data(), in.size(), &paCps, 0, &cCps)))
        return false;
    bool fBeyond = false;
    for (size_t i = 0; i < cCps; i++)
        fBeyond |= paCps[i] > 0x10FFFF;
    RTStrRelease(paCps);
    return fBeyond;
}

/* Collects disagreements that no deliberate difference explains, with a few examples. */
struct Mismatches
{
    size_t c = 0;
    std::string examples;
    void Add(const std::string &what)
    {
        // The count goes on past the twelfth example, so the total stays exact while the failure
        // message stays short.
        if (c++ < 12)
            examples += "  " + what + "\n";
    }
};

TEST(UtfPeer, Utf8ToUtf16AgreesWithTheUtf8CodePage)
{
    std::vector<std::string> const corpus = Utf8Corpus();
    Mismatches mismatches;
    size_t cBothValid = 0, cBothInvalid = 0, cNoncharacter = 0;
    for (const std::string &in : corpus)
    {
        RTUTF16 *pwsz = NULL;
        size_t cwc = 0;
        // The four outcomes are sorted below: both accept, both refuse, a refused noncharacter, or
        // a mismatch. An input both sides refuse counts as invalid whatever the error code, so a
        // noncharacter next to a broken sequence does not reach the noncharacter counter. When
        // both accept, cwc must equal the peer's length, which includes no terminator.
        int rc = RTStrToUtf16Ex(in.data(), in.size(), &pwsz, 0, &cwc);
        std::vector<RTUTF16> peer;
        bool const fPeer = PeerUtf8ToUtf16(in, &peer);
        if (RT_SUCCESS(rc) && fPeer)
        {
            cBothValid++;
            std::vector<RTUTF16> ours(pwsz, pwsz + cwc);
            if (ours != peer)
                mismatches.Add(Hex(in) + ": ours " + Hex16(ours) + ", peer " + Hex16(peer));
        }
        else if (RT_FAILURE(rc) && !fPeer)
            cBothInvalid++;
        /* Deliberate: U+FFFE and U+FFFF are refused; the platform passes them on. */
        else if (rc == RTERR_CODE_POINT_NONCHARACTER && fPeer)
            cNoncharacter++;
        else
            mismatches.Add(Hex(in) + ": ours " + std::to_string(rc) + ", peer " + (fPeer ? "accepts" : "refuses"));
        RTStrRelease(pwsz);
    }
    EXPECT_EQ(0u, mismatches.c) << mismatches.examples;
    /* The corpus exercises all three outcomes. */
    EXPECT_GT(cBothValid, 50000u);
    // The lower bounds keep the test from passing on a hollow corpus, where zero mismatches would
    // prove nothing.
    EXPECT_GT(cBothInvalid, 50000u);
    // The exhaustive 3-byte block contains U+FFFE and U+FFFF just once each, so reaching this
    // bound depends on the random mixtures.
    EXPECT_GT(cNoncharacter, 100u);
    printf("UTF-8 to UTF-16: %zu inputs, %zu valid on both sides, %zu invalid on both, "
           "%zu noncharacters refused by us only\n", corpus.size(), cBothValid, cBothInvalid, cNoncharacter);
}

TEST(UtfPeer, Utf8ValidationAgreesWithTheUtf8CodePage)
{
    std::vector<std::string> const corpus = Utf8Corpus();
    Mismatches mismatches;
    size_t cBeyondUnicode = 0, cNoncharacter = 0;
    for (const std::string &in : corpus)
    {
        int rc = RTStrCheckEncoding(in.data(), in.size(), 0);
        std::vector<RTUTF16> peer;
        bool const fPeer = PeerUtf8ToUtf16(in, &peer);
        // Only the verdicts are compared here; the peer's units are dropped. Past this line
        // exactly one side accepted, so an error code in rc means that the platform took the
        // input.
        if (RT_SUCCESS(rc) == fPeer)
            continue;
        /* Deliberate: validation accepts the RFC 2279 forms up to 0x7FFFFFFF (4-byte values above
           U+10FFFF, the 5- and 6-byte forms); the platform knows only Unicode's range. */
        if (RT_SUCCESS(rc) && HasCodePointBeyondUnicode(in))
            cBeyondUnicode++;
        /* Deliberate: U+FFFE and U+FFFF are refused. */
        else if (rc == RTERR_CODE_POINT_NONCHARACTER)
            cNoncharacter++;
        else
            mismatches.Add(Hex(in) + ": ours " + std::to_string(rc) + ", peer " + (fPeer ? "accepts" : "refuses"));
    }
    EXPECT_EQ(0u, mismatches.c) << mismatches.examples;
    EXPECT_GT(cBeyondUnicode, 100u);
    printf("UTF-8 validation: %zu inputs, %zu forms beyond U+10FFFF accepted by us only, "
           "%zu noncharacters refused by us only\n", corpus.size(), cBeyondUnicode, cNoncharacter);
}

TEST(UtfPeer, Utf16ToUtf8AgreesWithTheUtf8CodePage)
{
    std::vector<std::vector<RTUTF16>> const corpus = Utf16Corpus();
    Mismatches mismatches;
    size_t cBothValid = 0, cBothInvalid = 0, cNoncharacter = 0;
    for (const std::vector<RTUTF16> &in : corpus)
    {
        char *psz = NULL;
        size_t cch = 0;
        int rc = RTUtf16ToUtf8Ex(in.data(), in.size(), &psz, 0, &cch);
        size_t cchCount = 0;
        int rcCount = RTUtf16CountUtf8Bytes(in.data(), in.size(), &cchCount);
        // The sizing function must predict the conversion exactly, with the same status and, on
        // success, the same byte count. This is checked apart from the comparison with the peer,
        // so one input can add two mismatches.
        if (rcCount != rc || (RT_SUCCESS(rc) && cchCount != cch))
            mismatches.Add(Hex16(in) + ": sizing " + std::to_string(rcCount) + " differs from conversion " + std::to_string(rc));
        std::string peer;
        bool const fPeer = PeerUtf16ToUtf8(in, &peer);
        if (RT_SUCCESS(rc) && fPeer)
        {
            cBothValid++;
            if (std::string(psz, cch) != peer)
                mismatches.Add(Hex16(in) + ": ours " + Hex(std::string(psz, cch)) + ", peer " + Hex(peer));
        }
        else if (RT_FAILURE(rc) && !fPeer)
            cBothInvalid++;
        /* Deliberate: U+FFFE and U+FFFF are refused; the platform passes them on. */
        else if (rc == RTERR_CODE_POINT_NONCHARACTER && fPeer)
            cNoncharacter++;
        else
            mismatches.Add(Hex16(in) + ": ours " + std::to_string(rc) + ", peer " + (fPeer ? "accepts" : "refuses"));
        RTStrRelease(psz);
    }
    EXPECT_EQ(0u, mismatches.c) << mismatches.examples;
    EXPECT_GT(cBothValid, 50000u);
    // Unpaired surrogates supply these. The single units give 2048, and the pairs give many more,
    // since a low surrogate in first place is invalid before any follower.
    EXPECT_GT(cBothInvalid, 10000u);
    EXPECT_GT(cNoncharacter, 100u);
    printf("UTF-16 to UTF-8: %zu inputs, %zu valid on both sides, %zu invalid on both, "
           "%zu noncharacters refused by us only\n", corpus.size(), cBothValid, cBothInvalid, cNoncharacter);
}

/* The code-page conversion against WideCharToMultiByte(CP_ACP) on the same texts. */
TEST(UtfPeer, AnsiCodePageMatchesThePlatform)
{
    // Expected bytes are not written down because they depend on the machine's code page.
    // Characters that page lacks, such as the Chinese ones on a Western system, are replaced by
    // the platform, and the runtime must produce the same replacement.
    static const char *const s_apsz[] = {
        "plain", "caf\xC3\xA9", "\xE2\x82\xAC 5", "\xE4\xB8\xAD\xE6\x96\x87", "\xF0\x9F\x98\x80",
        "C:\\Program Files\\Qu\xC3\xA4rnell",
    };
    for (const char *psz : s_apsz)
    {
        wchar_t wsz[64];
        // The length -1 includes the terminator, so wsz can be handed on as a terminated string.
        ASSERT_GT(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, psz, -1, wsz, 64), 0);
        char szPeer[256];
        ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, wsz, -1, szPeer, sizeof(szPeer), NULL, NULL), 0);

        char *pszOurs = NULL;
        ASSERT_EQ(0, RTStrToAnsiCodePage(&pszOurs, psz, __FILE__)) << Hex(psz);
        EXPECT_EQ(Hex(szPeer), Hex(pszOurs)) << "code page " << GetACP() << ", text " << Hex(psz);
        RTStrRelease(pszOurs);
    }
    // Starting from a non-null pointer shows that the failing call itself resets the output to
    // null. ED A0 80 encodes the lone surrogate U+D800.
    char *pszOurs = (char *)"junk";
    EXPECT_EQ(RTERR_CODE_POINT_SURROGATE, RTStrToAnsiCodePage(&pszOurs, "a\xED\xA0\x80", __FILE__));
    EXPECT_EQ(nullptr, pszOurs);
}

} /* namespace */
