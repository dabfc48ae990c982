/* Status code texts for "%Rrc", "%Rrs", "%Rrf" and "%Rra". */
#include "errtext.h"
#include <rt/format.h>

// Turns a status code into text and sends it piece by piece through an output callback, returning
// the sum of what the callback returned. The public name, message and all-parts formatters differ
// only in the part mask they hand to rtErrFormatParts. That function does a binary search of the
// status table, then expands the found name and message from the shared text pool, or falls back
// to a number when the code is not listed. Numbers are first written to a local buffer by the two
// number helpers.
size_t rtErrFormatSigned(char *pszBuf, int32_t iValue)
{
    // Going through uint32_t keeps the value 32 bits wide: -2 goes in as 0xfffffffe, and the
    // signed flag makes it print as a negative number.
    return (size_t)RTFmtNumber(pszBuf, (uint32_t)iValue, 10, -1, -1, RTFMT_F_SIGNED);
}

size_t rtErrFormatHex(char *pszBuf, uint32_t uValue)
{
    return (size_t)RTFmtNumber(pszBuf, uValue, 16, -1, -1, RTFMT_F_SPECIAL);
}

// Searches the half-open range from iLower up to iUpper, so the table must be in ascending signed
// order. With codes -5, 0, 7 and rc 7, index 1 is tried first, iLower becomes 2, and index 2 is
// returned. An empty table gives -1 without a read.
ptrdiff_t rtErrLookupInTable(const uint64_t *paEntries, size_t cEntries, int rc)
{
    size_t iLower = 0;
    size_t iUpper = cEntries;
    while (iLower < iUpper)
    {
        size_t const iMiddle = iLower + (iUpper - iLower) / 2;
        int const    iCode   = rtErrEntryCode(paEntries[iMiddle]);
        if (rc < iCode)
            iUpper = iMiddle;
        else if (rc > iCode)
            iLower = iMiddle + 1;
        else
            return (ptrdiff_t)iMiddle;
    }
    return -1;
}

namespace {

/* Fixed pieces are output with the exact byte count, never a terminator. */
template<size_t N>
size_t rtErrOutputLiteral(RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, const char (&achText)[N])
{
    return pfnOutput(pvArgOutput, achText, N - 1);
}

size_t rtErrOutputSigned(RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, int rc)
{
    char szNum[64];
    size_t const cch = rtErrFormatSigned(szNum, rc);
    return pfnOutput(pvArgOutput, szNum, cch);
}

/* The parts of a status text that "%Rrc", "%Rrs" and "%Rra" output. */
constexpr unsigned RTERR_PART_NAME    = 1;
constexpr unsigned RTERR_PART_MESSAGE = 2;
constexpr unsigned RTERR_PART_ALL     = RTERR_PART_NAME | RTERR_PART_MESSAGE;

} /* namespace */

// The decimal and hexadecimal forms show the same 32 bits: rc -1 gives "Unknown Status -1
// (0xffffffff)".
size_t rtErrFormatUnknown(int rc, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, char *pszTmp, size_t cbTmp)
{
    char szHex[64];
    size_t const cchHex = rtErrFormatHex(szHex, (uint32_t)rc);
    size_t cb = rtErrOutputLiteral(pfnOutput, pvArgOutput, "Unknown Status ");
    cb += rtErrOutputSigned(pfnOutput, pvArgOutput, rc);
    cb += rtErrOutputLiteral(pfnOutput, pvArgOutput, " (");
    cb += pfnOutput(pvArgOutput, szHex, cchHex);
    cb += rtErrOutputLiteral(pfnOutput, pvArgOutput, ")");
    return cb;
}

/* One lookup for the three forms: the name alone falls back to the number, the others to
   the unknown-status text; all of them is name, " (", number, ") - ", message. */
static size_t rtErrFormatParts(int rc, unsigned fParts, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput)
{
    ptrdiff_t const i = rtErrLookupInTable(g_aStatusTexts, g_cStatusTexts, rc);
    // The mask is compared as a whole, because RTERR_PART_ALL also contains the name bit; a bit
    // test would give the bare number for that form too.
    if (i < 0)
        return fParts == RTERR_PART_NAME ? rtErrOutputSigned(pfnOutput, pvArgOutput, rc)
                                         : rtErrFormatUnknown(rc, pfnOutput, pvArgOutput, NULL, 0);
    uint64_t const uEntry = g_aStatusTexts[i];
    size_t cb = 0;
    if (fParts & RTERR_PART_NAME)
        cb += rtErrExpandText(&g_StatusTextPool, rtErrEntryNameOffset(uEntry), rtErrEntryNameLength(uEntry),
                              pfnOutput, pvArgOutput);
    // Equality again: the number and its punctuation belong between the two parts, so neither a
    // lone name nor a lone message gets them.
    if (fParts == RTERR_PART_ALL)
    {
        cb += rtErrOutputLiteral(pfnOutput, pvArgOutput, " (");
        cb += rtErrOutputSigned(pfnOutput, pvArgOutput, rc);
        cb += rtErrOutputLiteral(pfnOutput, pvArgOutput, ") - ");
    }
    if (fParts & RTERR_PART_MESSAGE)
        cb += rtErrExpandText(&g_StatusTextPool, rtErrEntryMessageOffset(uEntry), rtErrEntryMessageLength(uEntry),
                              pfnOutput, pvArgOutput);
    return cb;
}

size_t rtErrFormatName(int rc, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, char *pszTmp, size_t cbTmp)
{
    return rtErrFormatParts(rc, RTERR_PART_NAME, pfnOutput, pvArgOutput);
}

size_t rtErrFormatMessage(int rc, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, char *pszTmp, size_t cbTmp)
{
    return rtErrFormatParts(rc, RTERR_PART_MESSAGE, pfnOutput, pvArgOutput);
}

size_t rtErrFormatAll(int rc, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, char *pszTmp, size_t cbTmp)
{
    return rtErrFormatParts(rc, RTERR_PART_ALL, pfnOutput, pvArgOutput);
}
