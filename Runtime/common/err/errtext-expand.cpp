/* Expansion of packed status texts: each packed byte names a word of the pool's word table. */
#include "errtext.h"
#include <rt/string.h>

size_t rtErrExpandText(const RTERRTEXTPOOL *pPool, uint32_t off, uint32_t cb,
                       RTFMTOUTPUTFN pfnOutput, void *pvArgOutput)
{
    uint32_t const cbPool = pPool->cbText;
    if (off >= cbPool || cb > cbPool - off)
        return 0;
    const uint8_t *pb = &pPool->pbText[off];
    if (pPool->cWords == 0)
        return pfnOutput(pvArgOutput, (const char *)pb, cb);

    /* Each step finds one piece, which then goes out in the one output call below. */
    size_t cbOut = 0;
    size_t cbLeft = cb;
    while (cbLeft > 0)
    {
        uint8_t const bIndex = *pb++;
        cbLeft--;
        const char *pchPiece = (const char *)(pb - 1);
        size_t      cbPiece  = 1;

        /* With fewer than 256 words, 0xff escapes a byte that is not a word index. */
        if (bIndex == 0xff && pPool->cWords <= 255)
        {
            if (cbLeft > 0 && *pb < 0x80)
            {
                pchPiece = (const char *)pb;
                pb++;
                cbLeft--;
            }
            else
            {
                /* A UTF-8 sequence is output whole; a malformed byte becomes "?" and is skipped. */
                const char *pszCursor = (const char *)pb;
                size_t      cbCursor  = cbLeft;
                RTUNICP     uCp;
                if (RT_SUCCESS(RTStrDecodeCpBounded(&pszCursor, &cbCursor, &uCp)))
                {
                    pchPiece = (const char *)pb;
                    cbPiece  = cbLeft - cbCursor;
                }
                else
                    pchPiece = "?";
                pb     = (const uint8_t *)pszCursor;
                cbLeft = cbCursor;
            }
        }
        else
        {
            /* An index without a word would read past the word table: end the text here. */
            if (bIndex >= pPool->cWords)
                break;
            uint32_t const uWord   = pPool->paWords[bIndex];
            uint32_t const offWord = RTERRTEXT_WORD_OFFSET(uWord);
            uint32_t const cbWord  = RTERRTEXT_WORD_LENGTH(uWord);
            if (cbWord > 1)
            {
                if (offWord >= cbPool || cbWord > cbPool - offWord)
                    break;
                pchPiece = (const char *)&pPool->pbText[offWord];
                cbPiece  = cbWord;
            }
        }
        cbOut += pfnOutput(pvArgOutput, pchPiece, cbPiece);
    }
    return cbOut;
}
