/* Diagnostic forms: x86 control registers with their bit names ("%RAx86[cr0]",
   "%RAx86[cr4]") and a nanosecond count ("%RDtimespec"). */
#include "format-internal.h"

namespace {

// Prints a control register as a hex number followed by the names of its set bits, and a signed
// count, read through a pointer, followed by its unit. Both entry points start with the format
// position on their family letter, match the rest of the form and move the position past it before
// they take the argument. If the opening text does not match, they return 0 with position and
// arguments untouched. One output routine walks either bit table, so a new bit name needs just a
// table row.
struct RTFMTREGBIT
{
    uint8_t     iBit;
    const char *pszName;
};

constexpr RTFMTREGBIT g_aCr0Bits[] =
{
    { 0, "PE" }, { 1, "MP" }, { 2, "EM" }, { 3, "TS" }, { 4, "ET" }, { 5, "NE" },
    { 16, "WP" }, { 18, "AM" }, { 29, "NW" }, { 30, "CD" }, { 31, "PG" },
};

constexpr RTFMTREGBIT g_aCr4Bits[] =
{
    { 0, "VME" }, { 1, "PVI" }, { 2, "TSD" }, { 3, "DE" }, { 4, "PSE" }, { 5, "PAE" },
    { 6, "MCE" }, { 7, "PGE" }, { 8, "PCE" }, { 9, "OSFXSR" }, { 10, "OSXMMEEXCPT" },
    { 13, "VMXE" }, { 14, "SMXE" }, { 17, "PCIDE" }, { 18, "OSXSAVE" }, { 20, "SMEP" },
    { 21, "SMAP" },
};

size_t rtFmtOutCtrlReg(const RTFMTCONV *pConv, uint64_t u64Value, const RTFMTREGBIT *paBits, size_t cBits)
{
    size_t cbDone = rtFmtOutNumber(pConv, u64Value, 16, 8, -1,
                                   pConv->fFlags | RTFMT_F_ZEROPAD | RTFMT_F_64BIT);
    // Set bits that have no table row stay in u64Left and are printed as one hex rest. A CR4 value
    // of 0x820 lists {PAE,unkn=800}; a value of 0 gets no braces.
    uint64_t u64Left = u64Value;
    bool fListed = false;
    for (size_t i = 0; i < cBits; i++)
    {
        uint64_t const fBit = UINT64_C(1) << paBits[i].iBit;
        if (!(u64Value & fBit))
            continue;
        cbDone += rtFmtOut(pConv, fListed ? "," : "{", 1);
        cbDone += rtFmtOutSz(pConv, paBits[i].pszName);
        u64Left &= ~fBit;
        fListed = true;
    }
    if (u64Left)
    {
        cbDone += rtFmtOutSz(pConv, fListed ? ",unkn=" : "{unkn=");
        cbDone += rtFmtOutNumber(pConv, u64Left, 16, -1, -1, RTFMT_F_64BIT);
        fListed = true;
    }
    if (fListed)
        cbDone += rtFmtOut(pConv, "}", 1);
    return cbDone;
}

bool rtFmtStartsWith(const char *psz, const char *pszPrefix)
{
    // If psz is the shorter text, its terminator differs from the next prefix byte, so the scan
    // stops there and reads nothing beyond it.
    while (*pszPrefix)
        if (*psz++ != *pszPrefix++)
            return false;
    return true;
}

} // namespace

size_t rtFmtRtCtrlReg(const RTFMTCONV *pConv, const char **ppsz)
{
    const char *psz = *ppsz; /* on the 'A' */
    if (!rtFmtStartsWith(psz + 1, "x86["))
        return 0;
    const char *pszName = psz + 5;
    const char *pszEnd = pszName;
    while (*pszEnd && *pszEnd != ']')
        pszEnd++;
    *ppsz = *pszEnd ? pszEnd + 1 : pszEnd;

    size_t const cchName = (size_t)(pszEnd - pszName);
    // The position is already past the ']' here, so an unsupported name is skipped without taking
    // an argument.
    if (!*pszEnd || cchName != 3 || pszName[0] != 'c' || pszName[1] != 'r' || (pszName[2] != '0' && pszName[2] != '4'))
        return 0;
    uint64_t const u64Value = va_arg(*pConv->pArgs, uint64_t);
    if (pszName[2] == '0')
        return rtFmtOutCtrlReg(pConv, u64Value, g_aCr0Bits, RT_ELEMENTS(g_aCr0Bits));
    return rtFmtOutCtrlReg(pConv, u64Value, g_aCr4Bits, RT_ELEMENTS(g_aCr4Bits));
}

size_t rtFmtRtNanoseconds(const RTFMTCONV *pConv, const char **ppsz)
{
    if (!rtFmtStartsWith(*ppsz, "Dtimespec"))
        return 0;
    *ppsz += sizeof("Dtimespec") - 1;
    // The argument is a pointer to the count, not the count itself; a pointer that fails the check
    // yields a marker text instead of being read.
    const int64_t *pi64Nanoseconds = va_arg(*pConv->pArgs, const int64_t *);
    if (!RT_VALID_PTR(pi64Nanoseconds))
    {
        char szMarker[32];
        return rtFmtOut(pConv, szMarker, rtFmtFormatBadPtr(szMarker, pi64Nanoseconds, "!BadRD"));
    }
    size_t cbDone = rtFmtOutNumber(pConv, (uint64_t)*pi64Nanoseconds, 10, -1, -1,
                                   RTFMT_F_SIGNED | RTFMT_F_THOUSANDS | RTFMT_F_64BIT);
    return cbDone + rtFmtOut(pConv, " ns", 3);
}
