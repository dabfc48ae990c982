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
    /* Decoding yields every ASCII byte of the text as itself (a failed sequence skips only its
       first byte, and a valid longer one holds no ASCII byte), so one walk finds both kinds. */
    for (const char *psz = pszSeparators; *psz;)
    {
        RTUNICP cpSep = 0;
        if (RT_SUCCESS(RTStrDecodeCp(&psz, &cpSep)) && cpSep == cp)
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

/* Writes the run of backslashes at *ppszIn by the rule of a quote after them: before a quote
   half of them, and the quote itself when their number is odd; else all of them. */
void rtArgvCopyBackslashes(const char **ppszIn, char **ppszOut)
{
    const char *pszIn = *ppszIn;
    char *pszOut = *ppszOut;
    size_t cBackslashes = 0;
    while (pszIn[cBackslashes] == g_chBackslash)
        cBackslashes++;
    pszIn += cBackslashes;
    bool const fQuote = *pszIn == g_chQuote;
    for (size_t i = fQuote ? cBackslashes / 2 : cBackslashes; i > 0; i--)
        *pszOut++ = g_chBackslash;
    if (fQuote && (cBackslashes & 1))
    {
        *pszOut++ = g_chQuote;
        pszIn++;
    }
    *ppszIn = pszIn;
    *ppszOut = pszOut;
}

/* Splits the input into arguments written at pszOut (each NUL-terminated), appending each to
   the vector as it begins. Between arguments separators are skipped; inside one, quotes and
   backslashes follow the C run-time's rules and an unquoted separator ends it. */
int rtArgvSplitInto(const char *pszIn, char *pszOut, const char *pszSeparators, char ***ppapszArgv, int *pcArgs)
{
    bool fInArg = false;
    bool fInQuotes = false;
    while (*pszIn)
    {
        char const ch = *pszIn;
        if (fInArg && ch == g_chQuote)
        {
            /* Inside quotes a doubled quote is one quote, and the quoting goes on. */
            if (fInQuotes && pszIn[1] == g_chQuote)
            {
                *pszOut++ = g_chQuote;
                pszIn++;
            }
            else
                fInQuotes = !fInQuotes;
            pszIn++;
            continue;
        }
        if (fInArg && ch == g_chBackslash)
        {
            rtArgvCopyBackslashes(&pszIn, &pszOut);
            continue;
        }

        const char *pszCp = pszIn;
        RTUNICP cp = 0;
        int rc = RTStrDecodeCp(&pszIn, &cp);
        if (RT_FAILURE(rc))
            return rc;
        bool const fSeparator = rtArgvIsSeparator(cp, pszSeparators);
        if (!fInArg)
        {
            if (fSeparator)
                continue;
            /* The next argument begins here; its first character is read as part of it. */
            rc = rtArgvAppend(ppapszArgv, pcArgs, pszOut);
            if (RT_FAILURE(rc))
                return rc;
            fInArg = true;
            fInQuotes = false;
            pszIn = pszCp;
            continue;
        }
        if (fSeparator && !fInQuotes)
        {
            *pszOut++ = '\0'; /* the separator is consumed */
            fInArg = false;
            continue;
        }
        /* A valid sequence re-encodes to the same bytes, so copying keeps the output no
           longer than the input (which in-place splitting relies on). */
        while (pszCp < pszIn)
            *pszOut++ = *pszCp++;
    }
    if (fInArg)
        *pszOut = '\0';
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
    int rc = rtArgvSplitInto(pszCmdLine, pszOut, pszSeparators, &papszArgv, &cArgs);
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
