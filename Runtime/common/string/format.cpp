/* The engine's main loop: literal runs, directives, and the dispatch of each conversion to
   its converter. The front ends are writers (output callbacks) around this one core. */
#include "format-internal.h"

namespace {

/* A literal run ends at the next '%' or at the end of the format. */
const char *rtFmtEndOfLiteral(const char *psz)
{
    while (*psz && *psz != '%')
        psz++;
    return psz;
}

/* Whether ch is one of the characters of pszSet (never the terminator). */
bool rtFmtIsOneOf(char ch, const char *pszSet)
{
    for (; *pszSet; pszSet++)
        if (*pszSet == ch)
            return true;
    return false;
}

size_t rtFmtCore(RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, RTFMTTYPEFN pfnFormat,
                 void *pvArgFormat, const char *pszFormat, va_list *pArgs)
{
    size_t cbDone = 0;
    RTFMTCONV Conv = { pfnOutput, pvArgOutput, pArgs, -1, -1, 0, 0 };
    bool fAfterPercentPercent = false; /* the run starts with the second '%' of "%%" */
    for (;;)
    {
        const char *pszPercent = rtFmtEndOfLiteral(pszFormat + fAfterPercentPercent);
        fAfterPercentPercent = false;
        if (pszPercent != pszFormat)
            cbDone += pfnOutput(pvArgOutput, pszFormat, (size_t)(pszPercent - pszFormat));
        if (!*pszPercent)
            return cbDone;
        if (pszPercent[1] == '%')
        {
            pszFormat = pszPercent + 1;
            fAfterPercentPercent = true;
            continue;
        }

        const char *psz = rtFmtParseDirective(pszPercent + 1, &Conv);
        char const chConv = *psz;
        if (!chConv)
            return cbDone; /* the format ended inside the directive */

        pszFormat = psz + 1;
        if (rtFmtIsOneOf(chConv, "diuoxX"))
            cbDone += rtFmtConvInteger(&Conv, chConv);
        else if (rtFmtIsOneOf(chConv, "aAeEfFgG"))
        {
            if (g_pfnRtFmtConvDouble)
                cbDone += g_pfnRtFmtConvDouble(&Conv);
            else
                (void)va_arg(*pArgs, double);
        }
        else switch (chConv)
        {
            case 'p':
                cbDone += rtFmtConvPointer(&Conv);
                break;
            case 'c':
                cbDone += rtFmtConvChar(&Conv);
                break;
            case 's': case 'S':
                cbDone += rtFmtConvString(&Conv);
                break;
            case 'M':
            {
                /* The new format replaces the rest of the current one. A pointer that must
                   not be followed ends the formatting instead of faulting. */
                const char *pszNew = va_arg(*pArgs, const char *);
                if (!RT_VALID_PTR(pszNew))
                    return cbDone;
                pszFormat = pszNew;
                break;
            }
            case 'N':
            {
                const char *pszNested = va_arg(*pArgs, const char *);
                va_list *pNestedArgs = va_arg(*pArgs, va_list *);
                if (RT_VALID_PTR(pszNested) && RT_VALID_PTR(pNestedArgs))
                {
                    va_list NestedArgs;
                    va_copy(NestedArgs, *pNestedArgs);
                    cbDone += RTFmtCallbackV(pfnOutput, pvArgOutput, pfnFormat, pvArgFormat,
                                             pszNested, NestedArgs);
                    va_end(NestedArgs);
                }
                break;
            }
            /* The type converters move a copy of the position, so that the loop's own never
               has its address taken. */
            case 'R':
            {
                const char *pszType = psz;
                cbDone += rtFmtRuntimeType(&Conv, &pszType);
                pszFormat = pszType;
                break;
            }
            default:
                if (pfnFormat)
                {
                    const char *pszType = psz;
                    cbDone += pfnFormat(pvArgFormat, pfnOutput, pvArgOutput, &pszType, pArgs,
                                        Conv.cchWidth, Conv.cchPrecision, Conv.fFlags, Conv.chArgSize);
                    /* a callback that consumed nothing would loop forever */
                    pszFormat = pszType == psz ? psz + 1 : pszType;
                }
                break;
        }
    }
}

} // namespace

size_t RTFmtCallbackV(RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, RTFMTTYPEFN pfnFormat,
                      void *pvArgFormat, const char *pszFormat, va_list args)
{
    /* Converters and callbacks take the list by address, so that what they consume is gone
       for the rest of the format; a copy gives that address portably. */
    va_list Args;
    va_copy(Args, args);
    size_t cbDone = rtFmtCore(pfnOutput, pvArgOutput, pfnFormat, pvArgFormat, pszFormat, &Args);
    va_end(Args);
    pfnOutput(pvArgOutput, NULL, 0); /* end of output; not counted */
    return cbDone;
}

size_t RTFmtCallback(RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, RTFMTTYPEFN pfnFormat,
                     void *pvArgFormat, const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    size_t cbDone = RTFmtCallbackV(pfnOutput, pvArgOutput, pfnFormat, pvArgFormat, pszFormat, args);
    va_end(args);
    return cbDone;
}
