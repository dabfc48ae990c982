/* Status code texts for "%Rrc", "%Rrs", "%Rrf" and "%Rra". */
#include "errtext.h"
#include <rt/format.h>

size_t rtErrFormatSigned(char *pszBuf, int32_t iValue)
{
    return (size_t)RTFmtNumber(pszBuf, (uint32_t)iValue, 10, -1, -1, RTFMT_F_SIGNED);
}

size_t rtErrFormatHex(char *pszBuf, uint32_t uValue)
{
    return (size_t)RTFmtNumber(pszBuf, uValue, 16, -1, -1, RTFMT_F_SPECIAL);
}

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

size_t rtErrOutputName(uint64_t uEntry, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput)
{
    return rtErrExpandText(&g_StatusTextPool, rtErrEntryNameOffset(uEntry), rtErrEntryNameLength(uEntry),
                           pfnOutput, pvArgOutput);
}

size_t rtErrOutputMessage(uint64_t uEntry, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput)
{
    return rtErrExpandText(&g_StatusTextPool, rtErrEntryMessageOffset(uEntry), rtErrEntryMessageLength(uEntry),
                           pfnOutput, pvArgOutput);
}

} /* namespace */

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

size_t rtErrFormatName(int rc, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, char *pszTmp, size_t cbTmp)
{
    ptrdiff_t const i = rtErrLookupInTable(g_aStatusTexts, g_cStatusTexts, rc);
    if (i < 0)
        return rtErrOutputSigned(pfnOutput, pvArgOutput, rc);
    return rtErrOutputName(g_aStatusTexts[i], pfnOutput, pvArgOutput);
}

size_t rtErrFormatMessage(int rc, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, char *pszTmp, size_t cbTmp)
{
    ptrdiff_t const i = rtErrLookupInTable(g_aStatusTexts, g_cStatusTexts, rc);
    if (i < 0)
        return rtErrFormatUnknown(rc, pfnOutput, pvArgOutput, pszTmp, cbTmp);
    return rtErrOutputMessage(g_aStatusTexts[i], pfnOutput, pvArgOutput);
}

size_t rtErrFormatAll(int rc, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, char *pszTmp, size_t cbTmp)
{
    ptrdiff_t const i = rtErrLookupInTable(g_aStatusTexts, g_cStatusTexts, rc);
    if (i < 0)
        return rtErrFormatUnknown(rc, pfnOutput, pvArgOutput, pszTmp, cbTmp);
    uint64_t const uEntry = g_aStatusTexts[i];
    size_t cb = rtErrOutputName(uEntry, pfnOutput, pvArgOutput);
    cb += rtErrOutputLiteral(pfnOutput, pvArgOutput, " (");
    cb += rtErrOutputSigned(pfnOutput, pvArgOutput, rc);
    cb += rtErrOutputLiteral(pfnOutput, pvArgOutput, ") - ");
    cb += rtErrOutputMessage(uEntry, pfnOutput, pvArgOutput);
    return cb;
}
