/* Windows error code texts for "%Rwc", "%Rwf" and "%Rwa". The program carries only the
   name of ERROR_SUCCESS; every other code is shown as a number. */
#include "errtext.h"

// Turns Windows error codes into text, using a name where the table has one and hexadecimal
// otherwise. Both formatters call rtErrWinFind, which tries the whole code first and then, for a
// wrapped Win32 error, its low 16 bits. The match kind it returns decides the layout of the
// output. Names are byte ranges of one pool, located by offset and length.
const char   g_achWinErrorNamePool[] = "ERROR_SUCCESS";
// The terminator is left out, so the pool size equals the 13 characters that the single entry
// covers.
const size_t g_cbWinErrorNamePool = sizeof(g_achWinErrorNamePool) - 1;

// Entries must stay in ascending code order for the binary search. The name and the message of
// code 0 share the same range, offset 0 and length 13.
const RTERRWINNAME g_aWinErrorNames[] =
{
    { 0, 0, 13, 0, 13 },
};
const size_t g_cWinErrorNames = RT_ELEMENTS(g_aWinErrorNames);

// Entry codes are 16 bits and are widened with their sign before the comparison. A masked code
// from 0x8000 to 0xffff arrives here as a positive number and so cannot match an entry.
ptrdiff_t rtErrWinLookupInTable(const RTERRWINNAME *paEntries, size_t cEntries, int32_t iCode)
{
    size_t iLower = 0;
    size_t iUpper = cEntries;
    while (iLower < iUpper)
    {
        size_t const iMiddle = iLower + (iUpper - iLower) / 2;
        int32_t const iEntry = paEntries[iMiddle].iCode;
        if (iCode < iEntry)
            iUpper = iMiddle;
        else if (iCode > iEntry)
            iLower = iMiddle + 1;
        else
            return (ptrdiff_t)iMiddle;
    }
    return -1;
}

namespace {

enum RTERRWINMATCH { kWinMatchNone, kWinMatchExact, kWinMatchLow16 };

/* Finds the code, or for an HRESULT of the Win32 facility (bits 16-28 == 7) its low 16 bits. */
RTERRWINMATCH rtErrWinFind(int rc, const RTERRWINNAME **ppEntry)
{
    ptrdiff_t i = rtErrWinLookupInTable(g_aWinErrorNames, g_cWinErrorNames, rc);
    if (i >= 0)
    {
        *ppEntry = &g_aWinErrorNames[i];
        return kWinMatchExact;
    }
    // The mask drops the top three bits, so severity does not matter: 0x80070000 shifts to 0x8007,
    // masks to 7, and its low half 0 then finds ERROR_SUCCESS. 0x80070005 passes the test too, but
    // 5 has no entry and the result is no match.
    if ((((uint32_t)rc >> 16) & 0x1fff) == 7)
    {
        i = rtErrWinLookupInTable(g_aWinErrorNames, g_cWinErrorNames, (int32_t)((uint32_t)rc & 0xffff));
        if (i >= 0)
        {
            *ppEntry = &g_aWinErrorNames[i];
            return kWinMatchLow16;
        }
    }
    *ppEntry = nullptr;
    return kWinMatchNone;
}

/* A name reaching outside the pool is output as nothing. */
size_t rtErrWinOutputName(const RTERRWINNAME *pEntry, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput)
{
    // The offset is tested first so that the subtraction cannot wrap below zero.
    if (pEntry->offName >= g_cbWinErrorNamePool || pEntry->cchName > g_cbWinErrorNamePool - pEntry->offName)
        return 0;
    return pfnOutput(pvArgOutput, &g_achWinErrorNamePool[pEntry->offName], pEntry->cchName);
}

size_t rtErrWinOutputHex(RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, int rc)
{
    char szHex[64];
    size_t const cch = rtErrFormatHex(szHex, (uint32_t)rc);
    return pfnOutput(pvArgOutput, szHex, cch);
}

} /* namespace */

size_t rtErrWinFormatName(int rc, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, char *pszTmp, size_t cbTmp)
{
    const RTERRWINNAME *pEntry;
    switch (rtErrWinFind(rc, &pEntry))
    {
        case kWinMatchExact:
            return rtErrWinOutputName(pEntry, pfnOutput, pvArgOutput);
        // The full code follows the name, since the name stands for the low half alone: 0x80070000
        // gives "ERROR_SUCCESS/0x80070000".
        case kWinMatchLow16:
        {
            size_t cb = rtErrWinOutputName(pEntry, pfnOutput, pvArgOutput);
            cb += pfnOutput(pvArgOutput, "/", 1);
            cb += rtErrWinOutputHex(pfnOutput, pvArgOutput, rc);
            return cb;
        }
        case kWinMatchNone:
            break;
    }
    return rtErrWinOutputHex(pfnOutput, pvArgOutput, rc);
}

size_t rtErrWinFormatAll(int rc, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, char *pszTmp, size_t cbTmp)
{
    const RTERRWINNAME *pEntry;
    // Exact and low-16 matches share one layout here, because the full code is shown in both
    // cases: 0 gives "ERROR_SUCCESS (0x0)", while 5 gives "Unknown Status 0x5".
    if (rtErrWinFind(rc, &pEntry) == kWinMatchNone)
    {
        size_t cb = pfnOutput(pvArgOutput, "Unknown Status ", sizeof("Unknown Status ") - 1);
        cb += rtErrWinOutputHex(pfnOutput, pvArgOutput, rc);
        return cb;
    }
    size_t cb = rtErrWinOutputName(pEntry, pfnOutput, pvArgOutput);
    cb += pfnOutput(pvArgOutput, " (", 2);
    cb += rtErrWinOutputHex(pfnOutput, pvArgOutput, rc);
    cb += pfnOutput(pvArgOutput, ")", 1);
    return cb;
}
