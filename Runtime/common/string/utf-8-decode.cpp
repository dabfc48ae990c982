/* Single code-point decoding of UTF-8 for parsers: a failure reports the status and the
   invalid code point and steps over one byte, so the caller decides how to go on. */
#include <rt/err.h>

#include "utf-internal.h"

int RTStrDecodeCp(const char **ppsz, RTUNICP *pCp)
{
    const unsigned char *pb = (const unsigned char *)*ppsz;
    if (pb[0] < 0x80)
    {
        *pCp = pb[0];
        *ppsz += 1;
        return RTINF_SUCCESS;
    }
    size_t cbSeq;
    int rc = rtUtf8DecodeSeq(pb, RTSTR_MAX, pCp, &cbSeq);
    if (RT_FAILURE(rc))
    {
        *pCp = RTUNICP_INVALID;
        *ppsz += 1;
        return rc;
    }
    *ppsz += cbSeq;
    return RTINF_SUCCESS;
}

int RTStrDecodeCpBounded(const char **ppsz, size_t *pcch, RTUNICP *pCp)
{
    /* Nothing left: the cursor and the count stay where they are, so a loop cannot run past
       the end of the input. */
    if (*pcch == 0)
    {
        *pCp = RTUNICP_INVALID;
        return RTERR_END_OF_STRING;
    }
    const unsigned char *pb = (const unsigned char *)*ppsz;
    size_t cbSeq = 1;
    int rc = RTINF_SUCCESS;
    if (pb[0] < 0x80)
        *pCp = pb[0];
    else
    {
        rc = rtUtf8DecodeSeq(pb, *pcch, pCp, &cbSeq);
        if (RT_FAILURE(rc))
        {
            *pCp = RTUNICP_INVALID;
            cbSeq = 1;
        }
    }
    *ppsz += cbSeq;
    *pcch -= cbSeq;
    return rc;
}

RTUNICP RTStrFirstCp(const char *psz)
{
    RTUNICP uCp;
    if (RT_FAILURE(RTStrDecodeCp(&psz, &uCp)))
        return RTUNICP_INVALID;
    return uCp;
}

const char *RTStrPrevCpStart(const char *pszStart, const char *psz)
{
    if (psz <= pszStart)
        return pszStart;
    const unsigned char *pbStart = (const unsigned char *)pszStart;
    const unsigned char *pb = (const unsigned char *)psz - 1;
    if (*pb < 0x80)
        return (const char *)pb;
    if ((*pb & 0xC0) != 0x80)
        return pszStart;

    /* Step back over the continuation bytes; a sequence has at most five of them. */
    unsigned cContinuation = 0;
    while ((*pb & 0xC0) == 0x80)
    {
        if (++cContinuation > 5 || pb == pbStart)
            return pszStart;
        pb--;
    }

    /* The lead byte of an n-byte sequence is n one bits followed by a zero bit. */
    unsigned const cbSeq = cContinuation + 1;
    unsigned const fMask = (0xFF80U >> cbSeq) & 0xFF;
    unsigned const fLead = (0xFF00U >> cbSeq) & 0xFF;
    if ((*pb & fMask) != fLead)
        return pszStart;
    return (const char *)pb;
}
