/* "%R": the dispatcher of the runtime types by the letter after 'R' (through the program's
   family table), and the named types of "%R[name]", whose registry is empty in this program. */
#include "format-internal.h"

static const RTFMTFAMILY *rtFmtFindFamily(char chLetter)
{
    if (chLetter)
        for (const RTFMTFAMILY *pFamily = g_aRtFmtFamilies; pFamily->pfnFormat; pFamily++)
            for (const char *pch = pFamily->szLetters; *pch; pch++)
                if (*pch == chLetter)
                    return pFamily;
    return nullptr;
}

size_t rtFmtRuntimeType(const RTFMTCONV *pConv, const char **ppszFormat)
{
    const char *psz = *ppszFormat + 1; /* the family letter */
    const char *const pszFamily = psz;
    size_t cbDone = 0;
    if (*psz == '[')
        return rtFmtNamedType(pConv, ppszFormat);
    const RTFMTFAMILY *pFamily = rtFmtFindFamily(*psz);
    if (pFamily)
        cbDone = pFamily->pfnFormat(pConv, &psz);
    /* An unknown name consumes only 'R' and the letter after it; the rest is literal text. */
    if (psz == pszFamily && *psz)
        psz++;
    *ppszFormat = psz;
    return cbDone;
}

size_t rtFmtNamedType(const RTFMTCONV *pConv, const char **ppszFormat)
{
    (void)va_arg(*pConv->pArgs, void *); /* the value the named conversion would format */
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
    size_t cbDone = rtFmtOutSz(pConv, "<missing:%R[");
    cbDone += rtFmtOut(pConv, pszName, (size_t)(psz - pszName));
    return cbDone + rtFmtOutSz(pConv, "]>");
}
