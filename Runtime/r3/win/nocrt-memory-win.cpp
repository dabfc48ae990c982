/* The memory and string primitives the compiler may call on its own (struct copies,
   zero-filled buffers). The product has no C run-time, so it carries these. */
#include <stddef.h>

extern "C" {

void *memcpy(void *pvDst, const void *pvSrc, size_t cb)
{
    void *pvRet = pvDst;
    __asm__ __volatile__("rep movsb" : "+D"(pvDst), "+S"(pvSrc), "+c"(cb) : : "memory");
    return pvRet;
}

void *memmove(void *pvDst, const void *pvSrc, size_t cb)
{
    unsigned char *pbDst = (unsigned char *)pvDst;
    const unsigned char *pbSrc = (const unsigned char *)pvSrc;
    if (pbDst <= pbSrc || pbDst >= pbSrc + cb)
        return memcpy(pvDst, pvSrc, cb);
    /* Overlapping with the destination above: copy backwards. */
    pbDst += cb - 1;
    pbSrc += cb - 1;
    __asm__ __volatile__("std\n\trep movsb\n\tcld" : "+D"(pbDst), "+S"(pbSrc), "+c"(cb) : : "memory");
    return pvDst;
}

void *memset(void *pvDst, int ch, size_t cb)
{
    void *pvRet = pvDst;
    __asm__ __volatile__("rep stosb" : "+D"(pvDst), "+c"(cb) : "a"(ch) : "memory");
    return pvRet;
}

int memcmp(const void *pv1, const void *pv2, size_t cb)
{
    const unsigned char *pb1 = (const unsigned char *)pv1;
    const unsigned char *pb2 = (const unsigned char *)pv2;
    for (size_t i = 0; i < cb; i++)
        if (pb1[i] != pb2[i])
            return pb1[i] < pb2[i] ? -1 : 1;
    return 0;
}

size_t strlen(const char *psz)
{
    const char *pszStart = psz;
    while (*psz)
        psz++;
    return (size_t)(psz - pszStart);
}

} /* extern "C" */
