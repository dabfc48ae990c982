/* Decoding of one UTF-8 sequence and the validating walk over a UTF-8 input that every
   check and conversion runs before it produces anything. */
#include <rt/err.h>

#include "utf-internal.h"

namespace {

/* Smallest value each sequence length may carry; anything below is an overlong form. */
constexpr RTUNICP g_aMinValue[7] = { 0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000 };

/* Sequence length announced by a lead byte of 0x80 or above: its leading one bits, 2 to 6;
   0 for a byte that cannot lead (a continuation byte has one, 0xFE and 0xFF seven and eight).
   Counting the bits takes one instruction where a chain of range tests takes five. */
constexpr unsigned rtUtf8SeqLength(unsigned char b)
{
    unsigned const cOnes = (unsigned)__builtin_clz(~((uint32_t)b << 24));
    return cOnes >= 2 && cOnes <= 6 ? cOnes : 0;
}

static_assert(rtUtf8SeqLength(0x80) == 0 && rtUtf8SeqLength(0xBF) == 0 && rtUtf8SeqLength(0xC0) == 2
              && rtUtf8SeqLength(0xDF) == 2 && rtUtf8SeqLength(0xE0) == 3 && rtUtf8SeqLength(0xEF) == 3
              && rtUtf8SeqLength(0xF0) == 4 && rtUtf8SeqLength(0xF7) == 4 && rtUtf8SeqLength(0xF8) == 5
              && rtUtf8SeqLength(0xFB) == 5 && rtUtf8SeqLength(0xFC) == 6 && rtUtf8SeqLength(0xFD) == 6
              && rtUtf8SeqLength(0xFE) == 0 && rtUtf8SeqLength(0xFF) == 0, "lead byte classes");

} /* namespace */

int rtUtf8DecodeSeq(const unsigned char *pb, size_t cbLeft, RTUNICP *pCp, size_t *pcbSeq)
{
    unsigned const cbSeq = rtUtf8SeqLength(pb[0]);
    if (cbSeq == 0 || cbSeq > cbLeft)
        return RTERR_INVALID_UTF8_ENCODING;

    /* The lead byte keeps 7 - cbSeq value bits; every continuation byte 6. */
    RTUNICP uCp = pb[0] & (0x7FU >> cbSeq);
    for (unsigned i = 1; i < cbSeq; i++)
    {
        if ((pb[i] & 0xC0) != 0x80)
            return RTERR_INVALID_UTF8_ENCODING;
        uCp = (uCp << 6) | (pb[i] & 0x3FU);
    }
    if (uCp < g_aMinValue[cbSeq])
        return RTERR_INVALID_UTF8_ENCODING;
    if (cbSeq == 3)
    {
        if (uCp >= 0xD800 && uCp <= 0xDFFF)
            return RTERR_CODE_POINT_SURROGATE;
        if (uCp >= 0xFFFE)
            return RTERR_CODE_POINT_NONCHARACTER;
    }
    *pCp = uCp;
    *pcbSeq = cbSeq;
    return RTINF_SUCCESS;
}

int rtUtf8Walk(const char *psz, size_t cch, RTUTF8WALK enmWalk, size_t *pcUnits, size_t *pcchText)
{
    const unsigned char *pb = (const unsigned char *)psz;
    size_t off = 0;
    size_t cUnits = 0;
    while (off < cch && pb[off] != 0)
    {
        RTUNICP uCp;
        size_t cbSeq;
        int rc = rtUtf8ReadCp(pb, off, cch, &uCp, &cbSeq);
        if (RT_FAILURE(rc))
            return rc;
        if (enmWalk == RTUTF8WALK_UTF16)
        {
            if (uCp > 0x10FFFF)
                return RTERR_CODE_POINT_OUT_OF_RANGE;
            cUnits += uCp >= 0x10000 ? 2 : 1;
        }
        else
            cUnits++;
        off += cbSeq;
    }
    *pcUnits = cUnits;
    *pcchText = off;
    return RTINF_SUCCESS;
}
