/* The message for a parser result the caller does not handle. The line goes through a
   replaceable writer, so the parser does not depend on the message output. */
#include <rt/getopt.h>
#include <rt/err.h>

namespace {

PFNRTGETOPTERROROUTPUT g_pfnGetOptErrorOutput = NULL;

void rtGetOptErrorLine(const char *pszFormat, ...)
{
    PFNRTGETOPTERROROUTPUT pfnOutput = g_pfnGetOptErrorOutput;
    if (!pfnOutput)
        return;
    va_list va;
    va_start(va, pszFormat);
    pfnOutput(pszFormat, va);
    va_end(va);
}

} /* namespace */

PFNRTGETOPTERROROUTPUT RTGetOptSetErrorOutput(PFNRTGETOPTERROROUTPUT pfnOutput)
{
    PFNRTGETOPTERROROUTPUT pfnOld = g_pfnGetOptErrorOutput;
    g_pfnGetOptErrorOutput = pfnOutput;
    return pfnOld;
}

int RTGetOptReportError(int rc, const RTOPTUNION *pValue)
{
    const char *pszText = pValue ? pValue->psz : NULL;
    const RTOPTDEF *pDef = pValue ? pValue->pDef : NULL;
    if (rc == RTINF_ARG_NOT_OPTION)
        rtGetOptErrorLine("Invalid parameter: %s", pszText);
    else if (rc > 0)
    {
        if (rc >= '!' && rc <= '~')
            rtGetOptErrorLine("Unhandled option: -%c", rc);
        else
            rtGetOptErrorLine("Unhandled option: %i (%#x)", rc, rc);
    }
    else if (rc == RTERR_ARG_UNKNOWN_OPTION)
        rtGetOptErrorLine("Unknown option: '%s'", pszText);
    else if (!pDef)
        rtGetOptErrorLine("%Rrs\n", rc);
    else if (rc == RTERR_ARG_BAD_FORMAT)
        rtGetOptErrorLine("The value given '%s' has an invalid format.", pDef->pszLong);
    else
        rtGetOptErrorLine("%s: %Rrs\n", pDef->pszLong, rc);
    return 2;
}
