/* Hex strings and hex dumps: "%Rhxs", "%Rhxd", "%RhxD" and the "%RhX" forms with a display
   address. The byte count is the precision (16 when none is given). */
#include "format-internal.h"

namespace {

/* Collects the pieces of a dump and hands them over in chunks well below the text's
   capacity, so that a long dump costs a few callback calls per line, not one per byte. */
struct RTFMTDUMPOUT
{
    const RTFMTCONV *pConv;
    RTFMTTEXT        Text;
    size_t           cbDone;
};

// Must also run once after the last piece, since text still in the buffer has not reached the
// output or cbDone.
void rtFmtDumpFlush(RTFMTDUMPOUT *pOut)
{
    pOut->cbDone += rtFmtOutText(pOut->pConv, &pOut->Text);
    rtFmtTextInit(&pOut->Text);
}

// Leaves at least 40 bytes of the buffer free, so a caller may append one short group of pieces
// before asking again. The longest such group is the ditto text: 16 characters, up to 10 digits
// and the '>', 27 in all. Code that appends more in one go must call this in between.
RTFMTTEXT *rtFmtDumpText(RTFMTDUMPOUT *pOut)
{
    if (pOut->Text.cch > sizeof(pOut->Text.ach) - 40)
        rtFmtDumpFlush(pOut);
    return &pOut->Text;
}

void rtFmtDumpAddress(RTFMTDUMPOUT *pOut, uint64_t u64Addr, int cchAddr)
{
    rtFmtTextAppendNum(rtFmtDumpText(pOut), u64Addr, 16, cchAddr, -1, RTFMT_F_ZEROPAD | RTFMT_F_64BIT);
}

void rtFmtDumpLine(RTFMTDUMPOUT *pOut, const uint8_t *pbLine, size_t cbLine, size_t cbPerLine,
                   size_t offLine, uint64_t u64Addr, int cchAddr, bool fFirst)
{
    if (!fFirst)
        rtFmtTextAppendCh(rtFmtDumpText(pOut), '\n');
    rtFmtDumpAddress(pOut, u64Addr + offLine, cchAddr);
    RTFMTTEXT *pText = rtFmtDumpText(pOut);
    rtFmtTextAppendCh(pText, '/');
    rtFmtTextAppendNum(pText, offLine, 16, 4, -1, RTFMT_F_ZEROPAD | RTFMT_F_64BIT);
    rtFmtTextAppendCh(pText, ':');
    for (size_t i = 0; i < cbLine; i++)
    {
        pText = rtFmtDumpText(pOut);
        rtFmtTextAppendCh(pText, i && i % 8 == 0 ? '-' : ' ');
        rtFmtTextAppendX2(pText, pbLine[i]);
    }
    // Three blanks stand in for each byte that a short last line lacks, which keeps the character
    // column aligned with the lines above.
    for (size_t i = cbLine; i < cbPerLine; i++)
        rtFmtTextAppendSz(rtFmtDumpText(pOut), "   ");
    rtFmtTextAppendCh(rtFmtDumpText(pOut), ' ');
    for (size_t i = 0; i < cbLine; i++)
        rtFmtTextAppendCh(rtFmtDumpText(pOut), pbLine[i] >= 0x20 && pbLine[i] <= 0x7E ? (char)pbLine[i] : '.');
}

void rtFmtDumpDitto(RTFMTDUMPOUT *pOut, unsigned cRepeats, int cchAddr)
{
    rtFmtTextAppendCh(rtFmtDumpText(pOut), '\n');
    for (int i = 0; i < cchAddr; i++)
        rtFmtTextAppendCh(rtFmtDumpText(pOut), '*');
    RTFMTTEXT *pText = rtFmtDumpText(pOut);
    rtFmtTextAppendSz(pText, " ****  <ditto x ");
    rtFmtTextAppendU(pText, cRepeats);
    rtFmtTextAppendCh(pText, '>');
}

// Writes the data line by line and, when folding, replaces a run of lines equal to their
// predecessor with one ditto line. The last line is printed even if it repeats, so the end offset
// stays visible and no count is left pending after the loop. Four equal lines give the first line,
// "ditto x 2" and the last line.
void rtFmtDump(RTFMTDUMPOUT *pOut, const uint8_t *pb, size_t cb, size_t cbPerLine, uint64_t u64Addr,
               int cchAddr, bool fFoldRepeats)
{
    size_t const cLines = (cb + cbPerLine - 1) / cbPerLine;
    unsigned cRepeats = 0;
    bool fFirst = true;
    for (size_t iLine = 0; iLine < cLines; iLine++)
    {
        size_t const offLine = iLine * cbPerLine;
        size_t const cbLine = cb - offLine < cbPerLine ? cb - offLine : cbPerLine;
        bool const fLast = iLine + 1 == cLines;
        if (fFoldRepeats && iLine > 0 && !fLast
            && !__builtin_memcmp(pb + offLine, pb + offLine - cbPerLine, cbPerLine))
        {
            // A lone repeat is printed in full, since a ditto line would save nothing; folding
            // starts when the following line repeats too. The bound on iLine keeps that following
            // line from being the last one, which may be short, so the comparison stays inside the
            // data.
            bool const fNextRepeats = iLine + 2 < cLines
                                   && !__builtin_memcmp(pb + offLine + cbPerLine, pb + offLine, cbPerLine);
            if (cRepeats || fNextRepeats)
            {
                cRepeats++;
                continue;
            }
        }
        if (cRepeats)
        {
            rtFmtDumpDitto(pOut, cRepeats, cchAddr);
            cRepeats = 0;
        }
        rtFmtDumpLine(pOut, pb + offLine, cbLine, cbPerLine, offLine, u64Addr, cchAddr, fFirst);
        fFirst = false;
    }
}

void rtFmtHexString(RTFMTDUMPOUT *pOut, const uint8_t *pb, size_t cb, bool fDisplayAddr,
                    uint64_t u64Addr, int cchAddr, unsigned fFlags)
{
    if (!cb)
        return;
    if (fDisplayAddr)
    {
        rtFmtDumpAddress(pOut, u64Addr, cchAddr);
        rtFmtTextAppendSz(rtFmtDumpText(pOut), ": ");
    }
    rtFmtTextAppendX2(rtFmtDumpText(pOut), pb[0]);
    // The flags pick the separator: the thousands flag gives "01:02", the special flag "0102", and
    // neither "01 02".
    const char *pszSep = fFlags & RTFMT_F_THOUSANDS ? ":" : fFlags & RTFMT_F_SPECIAL ? "" : " ";
    for (size_t i = 1; i < cb; i++)
    {
        RTFMTTEXT *pText = rtFmtDumpText(pOut);
        rtFmtTextAppendSz(pText, pszSep);
        rtFmtTextAppendX2(pText, pb[i]);
    }
}

} // namespace

size_t rtFmtRtHexDump(const RTFMTCONV *pConv, bool fDisplayAddr, char chKind)
{
    const uint8_t *pb = va_arg(*pConv->pArgs, const uint8_t *);
    // The display address is a second argument and is taken before the pointer check, so a bad
    // pointer does not shift the arguments that follow. Without it, the address shown is that of
    // the data.
    uint64_t u64Addr = fDisplayAddr ? va_arg(*pConv->pArgs, uint64_t) : (uintptr_t)pb;
    size_t const cb = pConv->cchPrecision >= 0 ? (size_t)pConv->cchPrecision : 16;

    /* A pointer near address zero is never followed. */
    if (!RT_VALID_PTR(pb))
        return rtFmtOutSz(pConv, "<null>");

    int cchAddr = 8;
    if (fDisplayAddr || sizeof(void *) > 4)
    {
        uint32_t const u32Low = (uint32_t)u64Addr;
        // Widens the address column for the whole dump, so that it does not change between lines.
        // 16 bytes at 0xFFFFFFF0 reach 0x100000000 and get 16 digits; 15 bytes there still get 8.
        if ((u64Addr >> 32) != 0 || (uint64_t)u32Low + cb > UINT32_MAX)
            cchAddr = 16;
    }

    RTFMTDUMPOUT Out;
    Out.pConv = pConv;
    Out.cbDone = 0;
    rtFmtTextInit(&Out.Text);
    switch (chKind)
    {
        case 's':
            rtFmtHexString(&Out, pb, cb, fDisplayAddr, u64Addr, cchAddr, pConv->fFlags);
            break;
        case 'd':
        case 'D':
        {
            // For the dump kinds the width field means bytes per line, not padding.
            size_t const cbPerLine = pConv->cchWidth >= 1 ? (size_t)pConv->cchWidth : 16;
            rtFmtDump(&Out, pb, cb, cbPerLine, u64Addr, cchAddr, chKind == 'D');
            break;
        }
        default:
            break;
    }
    rtFmtDumpFlush(&Out);
    return Out.cbDone;
}
