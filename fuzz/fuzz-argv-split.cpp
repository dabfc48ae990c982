/* Command-line splitting: any text gives a vector or a status; the in-place and copying
   forms agree; no argument is longer than the input it came from. */
#include <rt/getopt.h>
#include <rt/string.h>

#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pbData, size_t cbData)
{
    if (cbData < 1)
        return 0;
    /* The first byte picks the separators. */
    static const char *const s_apszSeparators[] = { NULL, " ", ",;", "\xC2\xA0 ", "\xE2\x80\x83\t" };
    const char *pszSeparators = s_apszSeparators[pbData[0] % (sizeof(s_apszSeparators) / sizeof(s_apszSeparators[0]))];
    pbData++;
    cbData--;

    char *pszCopy = (char *)malloc(cbData + 1);
    memcpy(pszCopy, pbData, cbData);
    pszCopy[cbData] = '\0';
    size_t const cchInput = strlen(pszCopy);

    char **papszArgv = NULL;
    int cArgs = -1;
    int rc = RTGetOptArgvSplit(&papszArgv, &cArgs, pszCopy, 0, pszSeparators);

    char *pszInPlace = (char *)malloc(cbData + 1);
    memcpy(pszInPlace, pszCopy, cbData + 1);
    char **papszInPlace = NULL;
    int cInPlace = -1;
    int rcInPlace = RTGetOptArgvSplit(&papszInPlace, &cInPlace, pszInPlace, RTARGV_IN_PLACE, pszSeparators);

    if (rc != rcInPlace)
        abort();
    if (rc == 0)
    {
        if (cArgs < 0 || cArgs != cInPlace || papszArgv[cArgs] != NULL || papszInPlace[cInPlace] != NULL)
            abort();
        size_t cchTotal = 0;
        for (int i = 0; i < cArgs; i++)
        {
            size_t cch = strlen(papszArgv[i]);
            cchTotal += cch + 1;
            if (cch > cchInput || strcmp(papszArgv[i], papszInPlace[i]) != 0)
                abort();
            if (papszInPlace[i] < pszInPlace || papszInPlace[i] + cch > pszInPlace + cchInput)
                abort();
            /* Splitting never makes invalid UTF-8 out of valid input. */
            if (RTStrCheckEncoding(papszArgv[i], RTSTR_MAX, 0) != 0)
                abort();
        }
        if (cchTotal > cchInput + 1)
            abort();
        RTGetOptArgvFree(papszArgv);
        RTGetOptArgvFreeEx(papszInPlace, RTARGV_IN_PLACE);
    }
    free(pszInPlace);
    free(pszCopy);
    return 0;
}
