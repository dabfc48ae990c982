/* Path text functions over arbitrary input: parse with a slot count the input chooses,
   rebuild, make absolute against a base, append and find the suffix. Nothing may read or
   write outside its buffers, and results must be self-consistent. */
#include <rt/err.h>
#include <rt/path.h>
#include <rt/string.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pbData, size_t cbData)
{
    if (cbData < 3)
        return 0;
    uint32_t const fStyle = pbData[0] % 3; /* host, DOS, Unix */
    uint32_t const fAbsFlags = fStyle | (pbData[0] & 0x10 ? RTPATHMKABS_ADD_SLASH : 0)
                             | (pbData[0] & 0x20 ? RTPATHMKABS_KEEP_BASE : 0) | (pbData[0] & 0x40 ? RTPATHMKABS_KEEP_CWD : 0);
    size_t const cSlots = pbData[1] % 20;
    size_t const cbOut = pbData[2] * 4;
    pbData += 3;
    cbData -= 3;

    /* Base and path are split at the first NUL of the input. */
    const uint8_t *pbNul = (const uint8_t *)memchr(pbData, 0, cbData);
    size_t const cchPath = pbNul ? (size_t)(pbNul - pbData) : cbData;
    char *pszPath = (char *)malloc(cchPath + 1);
    memcpy(pszPath, pbData, cchPath);
    pszPath[cchPath] = '\0';
    char *pszBase = NULL;
    if (pbNul)
    {
        size_t cchBase = cbData - cchPath - 1;
        pszBase = (char *)malloc(cchBase + 1);
        memcpy(pszBase, pbNul + 1, cchBase);
        pszBase[cchBase] = '\0';
    }

    RTPATHPIECES *pPieces = (RTPATHPIECES *)malloc(RTPATHPIECES_SIZE(cSlots));
    int rc = RTPathParseComponents(pszPath, pPieces, RTPATHPIECES_SIZE(cSlots), fStyle);
    if (RT_SUCCESS(rc))
    {
        char *pszOut = (char *)malloc(cbOut + 1);
        rc = RTPathBuildFromParsed(pszPath, pPieces, fStyle, pszOut, cbOut);
        if (RT_SUCCESS(rc) && strlen(pszOut) >= cbOut)
            abort();
        free(pszOut);
    }
    free(pPieces);

    char *pszAbs = (char *)malloc(cbOut + 1);
    size_t cbAbs = cbOut;
    rc = RTPathAbsEx(pszBase, pszPath, fAbsFlags, pszAbs, &cbAbs);
    if (RT_SUCCESS(rc) && (cbAbs >= cbOut || strlen(pszAbs) != cbAbs))
        abort();
    if (rc == RTERR_BUFFER_OVERFLOW && cbAbs <= cbOut)
        abort();
    free(pszAbs);
    if (rc == RTERR_BUFFER_OVERFLOW)
    {
        /* The size a too-small buffer reports is enough. */
        char *pszRetry = (char *)malloc(cbAbs);
        size_t cbRetry = cbAbs;
        if (RTPathAbsEx(pszBase, pszPath, fAbsFlags, pszRetry, &cbRetry) == RTERR_BUFFER_OVERFLOW)
            abort();
        free(pszRetry);
    }

    char szJoined[64];
    if (RT_SUCCESS(RTStrCopyBuf(szJoined, sizeof(szJoined), pszBase ? pszBase : "")))
        RTPathAppendPart(szJoined, sizeof(szJoined), pszPath);
    if (strlen(szJoined) >= sizeof(szJoined))
        abort();

    const char *pszSuffix = RTPathFindSuffix(pszPath);
    if (pszSuffix && (pszSuffix < pszPath || pszSuffix > pszPath + cchPath || *pszSuffix != '.'))
        abort();

    free(pszPath);
    free(pszBase);
    return 0;
}
