/* Single code-point decoding of UTF-16 in native and in big-endian byte order. A failure
   reports the status and the invalid code point and steps over one unit. */
#include <rt/err.h>
#include <rt/utf16.h>

#include "utf-internal.h"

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
    /* A terminator after a high surrogate is no low surrogate, so this never reads beyond
       the text. */
    RTUNICP const wcNext = rtUtf16IsHighSurrogate(wc) ? a_pfnLoad(pwc + 1) : 0;
    size_t cwc;
    int rc = rtUtf16CombineUnits(wc, wcNext, pCp, &cwc);
    if (RT_FAILURE(rc))
    {
        *pCp = RTUNICP_INVALID;
        cwc = 1;
    }
    *ppwsz = pwc + cwc;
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
