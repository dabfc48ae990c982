/* Splitting one command-line text into an argument vector by the quoting rules of the
   Microsoft C run-time library, so that the main routine sees what a program built on that
   library would see. */
#include <rt/getopt.h>
#include <rt/err.h>
#include <rt/mem.h>
#include <rt/string.h>

namespace {

/* The vector grows in steps of this many arguments (plus the terminating null entry). */
constexpr int g_cArgvStep = 32;

constexpr char g_szDefaultSeparators[] = " \t\n\r";

constexpr char g_chQuote = '"';
constexpr char g_chBackslash = '\\';

bool rtArgvIsSeparator(RTUNICP cp, const char *pszSeparators)
{
    if (cp < 0x80)
    {
        for (const char *psz = pszSeparators; *psz; psz++)
            if ((unsigned char)*psz == cp)
                return true;
        return false;
    }
    const char *psz = pszSeparators;
    while (*psz)
    {
        RTUNICP cpSep = 0;
        int rc = RTStrDecodeCp(&psz, &cpSep);
        if (RT_SUCCESS(rc) && cpSep == cp)
            return true;
    }
    return false;
}

/* Appends pszArg to the vector, resizing it whenever the count reaches a multiple of the step. */
int rtArgvAppend(char ***ppapszArgv, int *pcArgs, char *pszArg)
{
    int cArgs = *pcArgs;
    if (cArgs % g_cArgvStep == 0)
    {
        if (cArgs > INT32_MAX - g_cArgvStep - 1)
            return RTERR_NO_MEMORY;
        void *pvNew = RTMemRealloc(*ppapszArgv, (size_t)(cArgs + g_cArgvStep + 1) * sizeof(char *));
        if (!pvNew)
            return RTERR_NO_MEMORY;
        *ppapszArgv = (char **)pvNew;
    }
    (*ppapszArgv)[cArgs] = pszArg;
    *pcArgs = cArgs + 1;
    return 0;
}

/* Reads one argument starting at *ppszIn, writes its text at *ppszOut (no terminator).
   *pfEndOfInput tells whether the argument ended at the end of the input. */
int rtArgvReadOne(const char **ppszIn, char **ppszOut, const char *pszSeparators, bool *pfEndOfInput)
{
    const char *pszIn = *ppszIn;
    char *pszOut = *ppszOut;
    bool fInQuotes = false;
    *pfEndOfInput = false;
    for (;;)
    {
        char ch = *pszIn;
        if (ch == '\0')
        {
            *pfEndOfInput = true;
            break;
        }
        if (ch == g_chQuote)
        {
            if (!fInQuotes)
                fInQuotes = true;
            else if (pszIn[1] == g_chQuote)
            {
                *pszOut++ = g_chQuote;
                pszIn++;
            }
            else
                fInQuotes = false;
            pszIn++;
            continue;
        }
        if (ch == g_chBackslash)
        {
            size_t cBackslashes = 0;
            while (pszIn[cBackslashes] == g_chBackslash)
                cBackslashes++;
            pszIn += cBackslashes;
            size_t cToWrite = *pszIn == g_chQuote ? cBackslashes / 2 : cBackslashes;
            for (size_t i = 0; i < cToWrite; i++)
                *pszOut++ = g_chBackslash;
            if (*pszIn == g_chQuote && (cBackslashes & 1))
            {
                *pszOut++ = g_chQuote;
                pszIn++;
            }
            continue;
        }

        const char *pszCp = pszIn;
        RTUNICP cp = 0;
        int rc = RTStrDecodeCp(&pszIn, &cp);
        if (RT_FAILURE(rc))
            return rc;
        if (!fInQuotes && rtArgvIsSeparator(cp, pszSeparators))
            break; /* the separator is consumed */
        /* A valid sequence re-encodes to the same bytes, so copying keeps the output no
           longer than the input (which in-place splitting relies on). */
        while (pszCp < pszIn)
            *pszOut++ = *pszCp++;
    }
    *ppszIn = pszIn;
    *ppszOut = pszOut;
    return 0;
}

} /* namespace */

int RTGetOptArgvSplit(char ***ppapszArgv, int *pcArgs, const char *pszCmdLine, uint32_t fFlags,
                      const char *pszSeparators)
{
    if ((fFlags & RTARGV_STYLE_MASK) != RTARGV_STYLE_MS_CRT)
        return RTERR_INVALID_FLAGS;
    if (!pszSeparators)
        pszSeparators = g_szDefaultSeparators;
    else if (!*pszSeparators)
        return RTERR_INVALID_PARAMETER;
    if (!RT_VALID_PTR(ppapszArgv) || !RT_VALID_PTR(pcArgs) || !RT_VALID_PTR(pszCmdLine))
        return RTERR_INVALID_POINTER;

    char *pszBuffer = NULL;
    char *pszOut;
    if (fFlags & RTARGV_IN_PLACE)
        pszOut = const_cast<char *>(pszCmdLine);
    else
    {
        size_t cb = __builtin_strlen(pszCmdLine) + 1;
        pszBuffer = (char *)RTMemAlloc(cb);
        if (!pszBuffer)
            return RTERR_NO_STRING_MEMORY;
        pszOut = pszBuffer;
    }

    char **papszArgv = NULL;
    int cArgs = 0;
    int rc = 0;
    const char *pszIn = pszCmdLine;
    for (;;)
    {
        /* Skip separators. */
        while (*pszIn)
        {
            const char *pszCp = pszIn;
            RTUNICP cp = 0;
            rc = RTStrDecodeCp(&pszIn, &cp);
            if (RT_FAILURE(rc))
                break;
            if (!rtArgvIsSeparator(cp, pszSeparators))
            {
                pszIn = pszCp;
                break;
            }
        }
        if (RT_FAILURE(rc) || !*pszIn)
            break;

        rc = rtArgvAppend(&papszArgv, &cArgs, pszOut);
        if (RT_FAILURE(rc))
            break;
        bool fEndOfInput = false;
        rc = rtArgvReadOne(&pszIn, &pszOut, pszSeparators, &fEndOfInput);
        if (RT_FAILURE(rc))
            break;
        *pszOut++ = '\0';
        if (fEndOfInput || !*pszIn)
            break;
    }

    if (RT_FAILURE(rc))
    {
        RTMemFree(papszArgv);
        RTMemFree(pszBuffer);
        return rc;
    }
    if (cArgs == 0)
    {
        RTMemFree(pszBuffer);
        papszArgv = (char **)RTMemAlloc(sizeof(char *));
        if (!papszArgv)
            return RTERR_NO_MEMORY;
    }
    papszArgv[cArgs] = NULL;
    *ppapszArgv = papszArgv;
    *pcArgs = cArgs;
    return 0;
}

void RTGetOptArgvFreeEx(char **papszArgv, uint32_t fFlags)
{
    if (!papszArgv)
        return;
    if (!(fFlags & RTARGV_IN_PLACE))
        RTMemFree(papszArgv[0]);
    RTMemFree(papszArgv);
}

void RTGetOptArgvFree(char **papszArgv)
{
    RTGetOptArgvFreeEx(papszArgv, 0);
}
