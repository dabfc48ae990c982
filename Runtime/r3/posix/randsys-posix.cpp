/* Native stand-in for the system's cryptographic random source: the kernel's getrandom. */
#include <rt/err.h>
#include <rt/rand.h>

#include <errno.h>
#include <sys/random.h>

int RTRandSystemBytes(void *pv, size_t cb)
{
    uint8_t *pb = (uint8_t *)pv;
    while (cb > 0)
    {
        ssize_t cbGot = getrandom(pb, cb, 0);
        if (cbGot < 0)
        {
            if (errno == EINTR)
                continue;
            return RTERR_NOT_SUPPORTED;
        }
        pb += cbGot;
        cb -= (size_t)cbGot;
    }
    return RTINF_SUCCESS;
}
