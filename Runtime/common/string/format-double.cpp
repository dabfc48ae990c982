/* The double converter: the IEEE 754 bits in a binary mantissa-exponent form, exact and
   free of any floating-point arithmetic. */
#include "format-internal.h"

namespace {

constexpr uint64_t RTFMT_DBL_MANTISSA_MASK = (UINT64_C(1) << 52) - 1;
constexpr uint64_t RTFMT_DBL_QUIET_BIT = UINT64_C(1) << 51;
constexpr unsigned RTFMT_DBL_EXP_MAX = 0x7FF;
constexpr int RTFMT_DBL_EXP_BIAS = 1023;

} // namespace

// For 1.5 the exponent field is 1023 and the mantissa 0x8000000000000, giving
// "+1m0x8000000000000^0"; a buffer too small gets the cut text and -41.
int RTFmtDouble(char *pszBuffer, size_t cbBuffer, const double *prd)
{
    uint64_t u64Bits;
    static_assert(sizeof(u64Bits) == sizeof(*prd), "IEEE 754 binary64");
    __builtin_memcpy(&u64Bits, prd, sizeof(u64Bits));

    bool const fNegative = (u64Bits >> 63) != 0;
    unsigned const uExponent = (unsigned)(u64Bits >> 52) & RTFMT_DBL_EXP_MAX;
    uint64_t const u64Mantissa = u64Bits & RTFMT_DBL_MANTISSA_MASK;

    RTFMTTEXT Text;
    rtFmtTextInit(&Text);
    rtFmtTextAppendCh(&Text, fNegative ? '-' : '+');
    // Zero keeps its sign, so -0.0 becomes "-0".
    if (uExponent == 0 && u64Mantissa == 0)
        rtFmtTextAppendCh(&Text, '0');
    else if (uExponent == RTFMT_DBL_EXP_MAX)
    {
        if (u64Mantissa == 0)
            rtFmtTextAppendSz(&Text, "Inf");
        else
            rtFmtTextAppendSz(&Text, u64Mantissa & RTFMT_DBL_QUIET_BIT ? "QNan" : "SNan");
    }
    else
    {
        // A zero exponent field marks a subnormal: its leading digit is 0 and no exponent follows.
        rtFmtTextAppendSz(&Text, uExponent == 0 ? "0m0x" : "1m0x");
        // Thirteen hex digits hold the 52 bits; leading zeros must stay because each digit's place
        // counts.
        rtFmtTextAppendNum(&Text, u64Mantissa, 16, 13, -1, RTFMT_F_ZEROPAD | RTFMT_F_64BIT);
        if (uExponent != 0)
        {
            rtFmtTextAppendCh(&Text, '^');
            int const iExponent = (int)uExponent - RTFMT_DBL_EXP_BIAS;
            // Widening through int64_t keeps the sign: 0.5 ends in "^-1".
            rtFmtTextAppendNum(&Text, (uint64_t)(int64_t)iExponent, 10, -1, -1, RTFMT_F_SIGNED);
        }
    }
    // Appends leave the last byte of ach free, and the bounded copy takes this NUL along.
    Text.ach[Text.cch] = '\0';
    return rtFmtCopyBounded(pszBuffer, cbBuffer, Text.ach, Text.cch);
}

// Width, precision and flags have no effect here; the longest text, 24 characters, fits szBuf.
size_t rtFmtConvDouble(const RTFMTCONV *pConv)
{
    double rd = va_arg(*pConv->pArgs, double);
    char szBuf[RTFMT_NUM_BUF];
    int cch = RTFmtDouble(szBuf, sizeof(szBuf), &rd);
    return cch > 0 ? rtFmtOut(pConv, szBuf, (size_t)cch) : 0;
}

const PFNRTFMTCONVDOUBLE g_pfnRtFmtConvDouble = rtFmtConvDouble;
