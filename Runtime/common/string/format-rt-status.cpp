/* Status codes and Windows errors as names and messages: "%Rrc", "%Rrs", "%Rrf", "%Rra",
   "%Rwc", "%Rwf", "%Rwa" (and "%Rhrc", "%Rhrf", "%Rhra" through the 'h' family). The texts
   come from the status text lookups. */
#include "format-internal.h"

#include <rt/err.h>

namespace {

typedef size_t (*RTFMTERRTEXTFN)(int rc, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, char *pszTmp, size_t cbTmp);

/* Tests rather than a switch, which the compiler turns into a table of 19 addresses here. */
RTFMTERRTEXTFN rtFmtStatusLookup(char chForm)
{
    if (chForm == 'c')
        return rtErrFormatName;
    if (chForm == 'a')
        return rtErrFormatAll;
    return chForm == 's' || chForm == 'f' ? rtErrFormatMessage : NULL;
}

RTFMTERRTEXTFN rtFmtWinErrorLookup(char chForm)
{
    switch (chForm)
    {
        case 'c': case 'f': return rtErrWinFormatName;
        case 'a': return rtErrWinFormatAll;
        default:  return NULL;
    }
}

} // namespace

typedef RTFMTERRTEXTFN (*RTFMTERRFORMLOOKUPFN)(char chForm);

/* *ppsz is on 'r' or 'w', or on the 'r' of "hr". */
static size_t rtFmtRtErrorText(const RTFMTCONV *pConv, const char **ppsz, RTFMTERRFORMLOOKUPFN pfnLookup)
{
    const char *psz = *ppsz + 1;
    int const rc = va_arg(*pConv->pArgs, int32_t); /* consumed whatever the letter */
    char const chForm = *psz;
    if (chForm)
        psz++;
    *ppsz = psz;

    RTFMTERRTEXTFN pfnText = pfnLookup(chForm);
    if (!pfnText)
        return 0;
    char szScratch[80];
    return pfnText(rc, pConv->pfnOutput, pConv->pvArgOutput, szScratch, sizeof(szScratch));
}

size_t rtFmtRtStatus(const RTFMTCONV *pConv, const char **ppsz)
{
    return rtFmtRtErrorText(pConv, ppsz, rtFmtStatusLookup);
}

size_t rtFmtRtWinError(const RTFMTCONV *pConv, const char **ppsz)
{
    return rtFmtRtErrorText(pConv, ppsz, rtFmtWinErrorLookup);
}

size_t rtFmtRtHexFamily(const RTFMTCONV *pConv, const char **ppsz)
{
    const char *psz = *ppsz; /* on the 'h' */
    switch (psz[1])
    {
        case 'x':
        case 'X':
        {
            char const chKind = psz[2];
            *ppsz = chKind ? psz + 3 : psz + 2;
            return rtFmtRtHexDump(pConv, psz[1] == 'X', chKind);
        }
        case 'c':
        case 'u':
        {
            char const chUnits = psz[2];
            *ppsz = chUnits ? psz + 3 : psz + 2;
            return rtFmtRtSize(pConv, psz[1] == 'c', chUnits);
        }
        case 'r':
        {
            const char *pszR = psz + 1;
            size_t cb = rtFmtRtErrorText(pConv, &pszR, rtFmtWinErrorLookup);
            *ppsz = pszR;
            return cb;
        }
        default:
            return 0;
    }
}
