/* UTF-8 -> UTF-16 -> UTF-8 must give back valid input byte for byte, and every operation that
   sizes or validates the same input must agree on whether, and why, it is invalid. The input read
   as UTF-16 units takes the opposite trip. */
#include <rt/err.h>
#include <rt/utf16.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

#define CHECK(expr) do { if (!(expr)) { __builtin_trap(); } } while (0)

namespace {

void Utf8Trip(const char *pch, size_t cb)
{
    size_t const cchText = strnlen(pch, cb);

    int const rcCheck = RTStrCheckEncoding(pch, cb, 0);
    size_t cwcCount = 0;
    int const rcCount = RTStrCountUtf16Units(pch, cb, &cwcCount);
    RTUTF16 *pwsz = NULL;
    size_t cwc = RTSTR_MAX - 1;
    int const rc = RTStrToUtf16Ex(pch, cb, &pwsz, 0, &cwc);

    CHECK(rc == rcCount);
    if (RT_FAILURE(rc))
    {
        /* Nothing comes out of invalid input. */
        CHECK(pwsz == NULL);
        CHECK(cwc == RTSTR_MAX - 1);
        CHECK(cwcCount == RTSTR_MAX);
        /* Only the range limit of UTF-16 is stricter than validation; up to the first error
           both walks are the same. */
        if (rc != RTERR_CODE_POINT_OUT_OF_RANGE)
            CHECK(rcCheck == rc);
        return;
    }
    CHECK(rcCheck == RTINF_SUCCESS);
    CHECK(cwc == cwcCount);
    CHECK(pwsz[cwc] == 0);
    CHECK(RTUtf16Length(pwsz) == cwc);

    /* Caller buffers: exactly full works, one short is refused untouched. */
    std::vector<RTUTF16> buf(cwc + 1, 0xAAAA);
    RTUTF16 *pwszBuf = buf.data();
    size_t cwcBuf = 0;
    CHECK(RTStrToUtf16Ex(pch, cb, &pwszBuf, cwc + 1, &cwcBuf) == RTINF_SUCCESS);
    CHECK(pwszBuf == buf.data() && cwcBuf == cwc && memcmp(buf.data(), pwsz, (cwc + 1) * 2) == 0);
    if (cwc > 0)
    {
        std::vector<RTUTF16> shortBuf(cwc, 0xAAAA);
        pwszBuf = shortBuf.data();
        CHECK(RTStrToUtf16Ex(pch, cb, &pwszBuf, cwc, NULL) == RTERR_BUFFER_OVERFLOW);
        for (RTUTF16 wc : shortBuf)
            CHECK(wc == 0xAAAA);
    }

    /* And back: the same bytes. */
    size_t cchBack = 0;
    CHECK(RTUtf16CountUtf8Bytes(pwsz, RTSTR_MAX, &cchBack) == RTINF_SUCCESS && cchBack == cchText);
    char *psz = NULL;
    CHECK(RTUtf16ToUtf8Ex(pwsz, cwc, &psz, 0, &cchBack) == RTINF_SUCCESS);
    CHECK(cchBack == cchText && memcmp(psz, pch, cchText) == 0 && psz[cchText] == '\0');
    RTStrRelease(psz);
    RTStrRelease(pwsz);
}

void CodePointTrip(const char *pch, size_t cb)
{
    size_t const cchText = strnlen(pch, cb);
    int const rcCheck = RTStrCheckEncoding(pch, cb, 0);
    RTUNICP *paCps = NULL;
    size_t cCps = 0;
    int const rc = RTStrToCodePoints(pch, cb, &paCps, 0, &cCps);
    CHECK(rc == rcCheck);
    if (RT_FAILURE(rc))
    {
        CHECK(paCps == NULL);
        return;
    }
    /* Re-encoding the code points gives the input back, RFC 2279 forms included. */
    std::vector<char> out(cCps * 6 + 1);
    char *pszOut = out.data();
    for (size_t i = 0; i < cCps; i++)
        pszOut = RTStrEncodeCp(pszOut, paCps[i]);
    CHECK((size_t)(pszOut - out.data()) == cchText && memcmp(out.data(), pch, cchText) == 0);
    CHECK(paCps[cCps] == 0);
    RTStrRelease(paCps);
}

void Utf16Trip(const uint8_t *pb, size_t cb)
{
    size_t const cwcIn = cb / 2;
    std::vector<RTUTF16> in(cwcIn);
    if (cwcIn)
        memcpy(in.data(), pb, cwcIn * 2);
    size_t cwcText = 0;
    while (cwcText < cwcIn && in[cwcText] != 0)
        cwcText++;

    size_t cchCount = 0;
    int const rcCount = RTUtf16CountUtf8Bytes(in.data(), cwcIn, &cchCount);
    char *psz = NULL;
    size_t cch = 0;
    int const rc = RTUtf16ToUtf8Ex(in.data(), cwcIn, &psz, 0, &cch);
    CHECK(rc == rcCount);
    if (RT_FAILURE(rc))
    {
        CHECK(psz == NULL && cchCount == RTSTR_MAX);
        CHECK(rc == RTERR_INVALID_UTF16_ENCODING || rc == RTERR_CODE_POINT_NONCHARACTER);
        return;
    }
    CHECK(cch == cchCount && strlen(psz) == cch);
    /* What came out is valid UTF-8 that converts back to the same units. */
    CHECK(RTStrCheckEncoding(psz, RTSTR_MAX, 0) == RTINF_SUCCESS);
    RTUTF16 *pwsz = NULL;
    size_t cwc = 0;
    CHECK(RTStrToUtf16Ex(psz, RTSTR_MAX, &pwsz, 0, &cwc) == RTINF_SUCCESS);
    CHECK(cwc == cwcText && (cwcText == 0 || memcmp(pwsz, in.data(), cwcText * 2) == 0));
    RTStrRelease(pwsz);
    RTStrRelease(psz);
}

} /* namespace */

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pb, size_t cb)
{
    /* An exact-size copy, so that reading one byte past the count is caught. */
    char *pch = (char *)malloc(cb ? cb : 1);
    if (cb)
        memcpy(pch, pb, cb);
    Utf8Trip(pch, cb);
    CodePointTrip(pch, cb);
    free(pch);

    /* The unbounded forms on a terminated copy. */
    char *psz = (char *)malloc(cb + 1);
    if (cb)
        memcpy(psz, pb, cb);
    psz[cb] = '\0';
    Utf8Trip(psz, RTSTR_MAX);
    free(psz);

    Utf16Trip(pb, cb);
    return 0;
}
