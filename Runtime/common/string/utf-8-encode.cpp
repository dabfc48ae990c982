/* Encoding of one code point as UTF-8, in the 1- to 6-byte forms of RFC 2279. */
#include "utf-internal.h"

namespace {

/* Bytes of the form of a code point from 0x80 to 0x7FFFFFFF: a sequence of n bytes carries
   5n + 1 value bits, so the shortest that holds the value's bits. */
constexpr unsigned rtUtf8EncodedLength(RTUNICP uCp)
{
    return (32 - (unsigned)__builtin_clz(uCp) + 3) / 5;
}

static_assert(rtUtf8EncodedLength(0x80) == 2 && rtUtf8EncodedLength(0x7FF) == 2 && rtUtf8EncodedLength(0x800) == 3
              && rtUtf8EncodedLength(0xFFFF) == 3 && rtUtf8EncodedLength(0x10000) == 4
              && rtUtf8EncodedLength(0x1FFFFF) == 4 && rtUtf8EncodedLength(0x200000) == 5
              && rtUtf8EncodedLength(0x3FFFFFF) == 5 && rtUtf8EncodedLength(0x4000000) == 6
              && rtUtf8EncodedLength(0x7FFFFFFF) == 6, "sequence lengths");

} /* namespace */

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
