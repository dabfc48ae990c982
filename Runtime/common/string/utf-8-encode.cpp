/* Encoding of one code point as UTF-8, in the 1- to 6-byte forms of RFC 2279. */
#include "utf-internal.h"

char *RTStrEncodeCp(char *psz, RTUNICP uCp)
{
    unsigned char *pb = (unsigned char *)psz;
    if (uCp < 0x80)
    {
        *pb++ = (unsigned char)uCp;
        return (char *)pb;
    }
    if (uCp > 0x7FFFFFFF)
    {
        /* No form exists; a visible placeholder keeps the output well-formed. */
        *pb++ = 0x7F;
        return (char *)pb;
    }

    unsigned const cbSeq = rtUtf8EncodedLength(uCp);
    for (unsigned i = cbSeq - 1; i > 0; i--)
    {
        pb[i] = (unsigned char)(0x80 | (uCp & 0x3F));
        uCp >>= 6;
    }
    /* n one bits, a zero bit, then the remaining high bits of the value. */
    pb[0] = (unsigned char)(((0xFF00U >> cbSeq) & 0xFF) | uCp);
    return (char *)(pb + cbSeq);
}
