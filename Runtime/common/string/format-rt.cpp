/* "%R": the dispatcher of the runtime types by the letter after 'R', and the named types of
   "%R[name]", whose registry is empty in this program. */
#include "format-internal.h"

size_t rtFmtRuntimeType(RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, const char **ppszFormat,
                        va_list *pArgs, int cchWidth, int cchPrecision, unsigned fFlags, char chArgSize)
{
    RTFMTCONV Conv = { pfnOutput, pvArgOutput, pArgs, cchWidth, cchPrecision, fFlags, chArgSize };
    const char *psz = *ppszFormat + 1; /* the family letter */
    const char *const pszFamily = psz;
    size_t cbDone = 0;
    switch (*psz)
    {
        case 'C': case 'G': case 'H': case 'I': case 'K': case 'R': case 'T': case 'U': case 'X':
            cbDone = rtFmtRtTypeTable(&Conv, &psz);
            break;
        case 'r': case 'w':
            cbDone = rtFmtRtStatus(&Conv, &psz);
            break;
        case 'h':
            cbDone = rtFmtRtHexFamily(&Conv, &psz);
            break;
        case 'A':
            cbDone = rtFmtRtCtrlReg(&Conv, &psz);
            break;
        case 'D':
            cbDone = rtFmtRtNanoseconds(&Conv, &psz);
            break;
        case 'M':
            cbDone = rtFmtRtEscaped(&Conv, &psz);
            break;
        case 'b': case 'f':
            cbDone = rtFmtRtNames(&Conv, &psz);
            break;
        case '[':
            return rtFmtNamedType(pfnOutput, pvArgOutput, ppszFormat, pArgs, cchWidth, cchPrecision,
                                  fFlags, chArgSize);
        default:
            break;
    }
    /* An unknown name consumes only 'R' and the letter after it; the rest is literal text. */
    if (psz == pszFamily && *psz)
        psz++;
    *ppszFormat = psz;
    return cbDone;
}

size_t rtFmtNamedType(RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, const char **ppszFormat,
                      va_list *pArgs, int cchWidth, int cchPrecision, unsigned fFlags, char chArgSize)
{
    (void)va_arg(*pArgs, void *); /* the value the named conversion would format */
    const char *pszName = *ppszFormat + 2; /* past "R[" */
    const char *psz = pszName;
    while (*psz && *psz != ']' && *psz != '%' && *psz != '[')
        psz++;
    if (*psz != ']')
    {
        *ppszFormat = pszName;
        return 0;
    }
    *ppszFormat = psz + 1;

    /* No part of this program registers a named type, so every name is missing. */
    RTFMTCONV Conv = { pfnOutput, pvArgOutput, pArgs, cchWidth, cchPrecision, fFlags, chArgSize };
    size_t cbDone = rtFmtOutSz(&Conv, "<missing:%R[");
    cbDone += rtFmtOut(&Conv, pszName, (size_t)(psz - pszName));
    return cbDone + rtFmtOutSz(&Conv, "]>");
}
