/* Human-readable sizes: "%Rhcb", "%RhcB", "%Rhci" (with a trailing 'B') and "%Rhub",
   "%RhuB", "%Rhui" (without), in powers of 1024 or 1000. */
#include "format-internal.h"

namespace {

struct RTFMTSIZEUNIT
{
    uint64_t cbUnit;
    char     chUnit;
};

constexpr RTFMTSIZEUNIT g_aBinaryUnits[] =
{
    { UINT64_C(1) << 60, 'E' }, { UINT64_C(1) << 50, 'P' }, { UINT64_C(1) << 40, 'T' },
    { UINT64_C(1) << 30, 'G' }, { UINT64_C(1) << 20, 'M' }, { UINT64_C(1) << 10, 'K' },
};

constexpr RTFMTSIZEUNIT g_aDecimalUnits[] =
{
    { UINT64_C(1000000000000000000), 'E' }, { UINT64_C(1000000000000000), 'P' },
    { UINT64_C(1000000000000), 'T' }, { UINT64_C(1000000000), 'G' }, { UINT64_C(1000000), 'M' },
    { UINT64_C(1000), 'k' },
};

/* The first unit not larger than the value; with no fraction digits a unit is taken only
   when the value is at least twice it (binary) or 1.01 times it (decimal). */
const RTFMTSIZEUNIT *rtFmtPickUnit(uint64_t u64, bool fDecimal, unsigned cDigits)
{
    const RTFMTSIZEUNIT *paUnits = fDecimal ? g_aDecimalUnits : g_aBinaryUnits;
    for (size_t i = 0; i < RT_ELEMENTS(g_aBinaryUnits); i++)
    {
        uint64_t const cbUnit = paUnits[i].cbUnit;
        if (u64 < cbUnit)
            continue;
        if (cDigits == 0)
        {
            bool const fEnough = fDecimal ? u64 >= cbUnit + cbUnit / 100 : u64 / 2 >= cbUnit;
            if (!fEnough)
                continue;
        }
        return &paUnits[i];
    }
    return NULL;
}

/* The fraction digits of uRemainder / cbUnit by long division, so that nothing overflows
   (the remainder times 10 always fits). Decimal units round half up; binary units truncate. */
uint64_t rtFmtFraction(uint64_t uRemainder, uint64_t cbUnit, unsigned cDigits, bool fRound)
{
    uint64_t uFraction = 0;
    for (unsigned i = 0; i < cDigits; i++)
    {
        uRemainder *= 10;
        uFraction = uFraction * 10 + uRemainder / cbUnit;
        uRemainder %= cbUnit;
    }
    if (fRound && uRemainder + cbUnit / 2 >= cbUnit)
        uFraction++;
    return uFraction;
}

} // namespace

size_t rtFmtRtSize(const RTFMTCONV *pConv, bool fBytes, char chUnits)
{
    uint64_t const u64 = va_arg(*pConv->pArgs, uint64_t);
    if (chUnits != 'b' && chUnits != 'B' && chUnits != 'i')
        return 0;
    bool const fDecimal = chUnits == 'i';
    unsigned cDigits = 1;
    if (pConv->cchPrecision >= 0)
        cDigits = pConv->cchPrecision > 3 ? 3 : (unsigned)pConv->cchPrecision;

    RTFMTTEXT Text;
    rtFmtTextInit(&Text);
    const RTFMTSIZEUNIT *pUnit = rtFmtPickUnit(u64, fDecimal, cDigits);
    if (pUnit)
    {
        uint64_t uWhole = u64 / pUnit->cbUnit;
        uint64_t uFraction = rtFmtFraction(u64 % pUnit->cbUnit, pUnit->cbUnit, cDigits, fDecimal);
        uint64_t uFractionLimit = 1;
        for (unsigned i = 0; i < cDigits; i++)
            uFractionLimit *= 10;
        if (cDigits && uFraction >= uFractionLimit)
        {
            /* Rounding carried into the whole part: 1999 is "2.0k", not "1.10k". */
            uWhole++;
            uFraction -= uFractionLimit;
        }
        rtFmtTextAppendU(&Text, uWhole);
        if (cDigits)
        {
            rtFmtTextAppendCh(&Text, '.');
            rtFmtTextAppendNum(&Text, uFraction, 10, (int)cDigits, -1, RTFMT_F_ZEROPAD);
        }
        if (pConv->fFlags & RTFMT_F_BLANK)
            rtFmtTextAppendCh(&Text, ' ');
        rtFmtTextAppendCh(&Text, pUnit->chUnit);
        if (chUnits == 'b')
            rtFmtTextAppendCh(&Text, 'i');
    }
    else
    {
        rtFmtTextAppendU(&Text, u64);
        if (pConv->fFlags & RTFMT_F_BLANK)
            rtFmtTextAppendCh(&Text, ' ');
    }
    if (fBytes)
        rtFmtTextAppendCh(&Text, 'B');

    size_t cbDone = 0;
    if (pConv->cchWidth >= 0 && (size_t)pConv->cchWidth > Text.cch && !(pConv->fFlags & RTFMT_F_LEFT))
        cbDone += rtFmtOutRepeat(pConv, pConv->fFlags & RTFMT_F_ZEROPAD ? '0' : ' ',
                                 (size_t)pConv->cchWidth - Text.cch);
    return cbDone + rtFmtOutText(pConv, &Text);
}
