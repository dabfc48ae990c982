/* The single code-point decoders walking arbitrary input: the bounded and the unbounded UTF-8
   decoder must agree step by step, every decoded sequence must re-encode to its own bytes and be
   found again by RTStrPrevCpStart, and the UTF-16 decoder must read the same in both byte orders
   and agree with the UTF-16 to UTF-8 conversion. */
#include <rt/err.h>
#include <rt/utf16.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

#define CHECK(expr) do { if (!(expr)) { __builtin_trap(); } } while (0)

namespace {

bool IsDecoderStatus(int rc)
{
    return rc == RTERR_INVALID_UTF8_ENCODING || rc == RTERR_CODE_POINT_SURROGATE
        || rc == RTERR_CODE_POINT_NONCHARACTER;
}

void WalkUtf8(const uint8_t *pb, size_t cb)
{
    /* Exact-size copy for the bounded walk; a terminated one for the unbounded walk. */
    char *pchBounded = (char *)malloc(cb ? cb : 1);
    char *pszTerm = (char *)malloc(cb + 1);
    if (cb)
    {
        memcpy(pchBounded, pb, cb);
        memcpy(pszTerm, pb, cb);
    }
    pszTerm[cb] = '\0';

    const char *pszB = pchBounded;
    const char *pszU = pszTerm;
    size_t cchLeft = cb;
    bool fAllValid = true;
    size_t cCps = 0;
    while (cchLeft > 0)
    {
        const char *const pszStart = pszB;
        RTUNICP cpB = 0, cpU = 0;
        int const rcB = RTStrDecodeCpBounded(&pszB, &cchLeft, &cpB);
        int const rcU = RTStrDecodeCp(&pszU, &cpU);
        size_t const cbStep = (size_t)(pszB - pszStart);
        CHECK(rcB == rcU && cpB == cpU);
        CHECK(pszB - pchBounded == pszU - pszTerm);
        CHECK(cchLeft == cb - (size_t)(pszB - pchBounded));
        if (RT_FAILURE(rcB))
        {
            CHECK(IsDecoderStatus(rcB) && cpB == RTUNICP_INVALID && cbStep == 1);
            fAllValid = false;
            continue;
        }
        CHECK(cbStep >= 1 && cbStep <= 6 && cpB <= 0x7FFFFFFF);
        char abEnc[8];
        char *pszEnc = RTStrEncodeCp(abEnc, cpB);
        CHECK((size_t)(pszEnc - abEnc) == cbStep && memcmp(abEnc, pszStart, cbStep) == 0);
        CHECK(RTStrPrevCpStart(pchBounded, pszB) == pszStart);
        if (cpB == 0)
            break; /* the validation below stops at the terminator too */
        cCps++;
    }
    RTUNICP cp;
    CHECK(cchLeft > 0 || RTStrDecodeCpBounded(&pszB, &cchLeft, &cp) == RTERR_END_OF_STRING);

    /* A walk without failures is exactly what validation accepts. */
    CHECK(fAllValid == (RTStrCheckEncoding(pchBounded, cb, 0) == RTINF_SUCCESS));
    if (fAllValid)
        CHECK(RTStrCountCodePoints(pszTerm) == cCps);
    const char *pszFirst = pszTerm;
    RTUNICP cpFirst;
    RTStrDecodeCp(&pszFirst, &cpFirst);
    CHECK(RTStrFirstCp(pszTerm) == cpFirst);
    free(pchBounded);
    free(pszTerm);
}

void WalkUtf16(const uint8_t *pb, size_t cb)
{
    size_t const cwc = cb / 2;
    std::vector<RTUTF16> native(cwc + 1, 0);
    std::vector<RTUTF16> big(cwc + 1, 0);
    for (size_t i = 0; i < cwc; i++)
    {
        native[i] = (RTUTF16)(pb[2 * i] | (pb[2 * i + 1] << 8));
        uint8_t const ab[2] = { (uint8_t)(native[i] >> 8), (uint8_t)native[i] };
        memcpy(&big[i], ab, 2);
    }
    size_t cwcText = 0;
    while (native[cwcText] != 0)
        cwcText++;

    const RTUTF16 *pwszN = native.data();
    const RTUTF16 *pwszB = big.data();
    std::vector<RTUNICP> cps;
    bool fAllValid = true;
    while ((size_t)(pwszN - native.data()) < cwcText)
    {
        RTUNICP cpN = 0, cpB = 0;
        int const rcN = RTUtf16DecodeCp(&pwszN, &cpN);
        int const rcB = RTUtf16BigDecodeCp(&pwszB, &cpB);
        CHECK(rcN == rcB && cpN == cpB && pwszN - native.data() == pwszB - big.data());
        if (RT_FAILURE(rcN))
        {
            CHECK((rcN == RTERR_INVALID_UTF16_ENCODING || rcN == RTERR_CODE_POINT_NONCHARACTER)
                  && cpN == RTUNICP_INVALID);
            fAllValid = false;
        }
        else
        {
            CHECK(cpN > 0 && cpN <= 0x10FFFF && !(cpN >= 0xD800 && cpN <= 0xDFFF) && cpN != 0xFFFE && cpN != 0xFFFF);
            cps.push_back(cpN);
        }
    }

    /* The conversion succeeds exactly when the walk met no failure, and decodes to the same. */
    char *psz = NULL;
    int const rc = RTUtf16ToUtf8Ex(native.data(), RTSTR_MAX, &psz, 0, NULL);
    CHECK(RT_SUCCESS(rc) == fAllValid);
    if (RT_SUCCESS(rc))
    {
        const char *pszCur = psz;
        for (RTUNICP cpExpected : cps)
        {
            RTUNICP cp;
            CHECK(RTStrDecodeCp(&pszCur, &cp) == RTINF_SUCCESS && cp == cpExpected);
        }
        CHECK(*pszCur == '\0');
        RTStrRelease(psz);
    }
}

} /* namespace */

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pb, size_t cb)
{
    WalkUtf8(pb, cb);
    WalkUtf16(pb, cb);
    return 0;
}
