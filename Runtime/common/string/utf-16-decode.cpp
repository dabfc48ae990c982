/* Single code-point decoding of UTF-16 in native and in big-endian byte order. A failure
   reports the status and the invalid code point and steps over one unit. */
#include <rt/err.h>
#include <rt/utf16.h>

namespace {

inline RTUNICP rtUtf16LoadNative(const RTUTF16 *pwc)
{
    return *pwc;
}

/* Byte-wise, so the result does not depend on the host's byte order. */
inline RTUNICP rtUtf16LoadBig(const RTUTF16 *pwc)
{
    const unsigned char *pb = (const unsigned char *)pwc;
    return ((RTUNICP)pb[0] << 8) | pb[1];
}

template <RTUNICP (*a_pfnLoad)(const RTUTF16 *)>
int rtUtf16DecodeCp(const RTUTF16 **ppwsz, RTUNICP *pCp)
{
    const RTUTF16 *pwc = *ppwsz;
    RTUNICP const wc = a_pfnLoad(pwc);
    int rc;
    if (wc < 0xD800 || (wc > 0xDFFF && wc < 0xFFFE))
    {
        *pCp = wc;
        *ppwsz = pwc + 1;
        return RTINF_SUCCESS;
    }
    if (wc >= 0xFFFE)
        rc = RTERR_CODE_POINT_NONCHARACTER;
    else
    {
        rc = RTERR_INVALID_UTF16_ENCODING;
        if (wc < 0xDC00)
        {
            /* A terminator after the high surrogate is no low surrogate, so this never reads
               beyond the text. */
            RTUNICP const wcLow = a_pfnLoad(pwc + 1);
            if (wcLow >= 0xDC00 && wcLow <= 0xDFFF)
            {
                *pCp = 0x10000 + (((wc & 0x3FF) << 10) | (wcLow & 0x3FF));
                *ppwsz = pwc + 2;
                return RTINF_SUCCESS;
            }
        }
    }
    *pCp = RTUNICP_INVALID;
    *ppwsz = pwc + 1;
    return rc;
}

} /* namespace */

int RTUtf16DecodeCp(const RTUTF16 **ppwsz, RTUNICP *pCp)
{
    return rtUtf16DecodeCp<rtUtf16LoadNative>(ppwsz, pCp);
}

int RTUtf16BigDecodeCp(const RTUTF16 **ppwsz, RTUNICP *pCp)
{
    return rtUtf16DecodeCp<rtUtf16LoadBig>(ppwsz, pCp);
}
