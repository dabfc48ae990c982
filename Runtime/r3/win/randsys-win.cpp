/* The system's cryptographic random source: BCryptGenRandom with the system-preferred
   generator, bound on first use from the system directory's bcrypt.dll. */
#include <windows.h>

#include <rt/err.h>
#include <rt/ldr.h>
#include <rt/rand.h>

namespace {

typedef LONG (WINAPI *PFNBCRYPTGENRANDOM)(void *hAlgorithm, UCHAR *pbBuffer, ULONG cbBuffer, ULONG fFlags);
constexpr ULONG kUseSystemPreferredRng = 2; /* BCRYPT_USE_SYSTEM_PREFERRED_RNG */

PFNBCRYPTGENRANDOM volatile g_pfnBCryptGenRandom;
volatile LONG               g_fBCryptGenRandomDone;

PFNBCRYPTGENRANDOM rtRandGetBCryptGenRandom(void)
{
    /* Looked up once; racers store the same pointer. */
    if (!g_fBCryptGenRandomDone)
    {
        g_pfnBCryptGenRandom = (PFNBCRYPTGENRANDOM)RTLdrSystemSymbolAddress("bcrypt.dll", "BCryptGenRandom");
        InterlockedExchange(&g_fBCryptGenRandomDone, 1);
    }
    return g_pfnBCryptGenRandom;
}

} // namespace

int RTRandSystemBytes(void *pv, size_t cb)
{
    PFNBCRYPTGENRANDOM pfnGenRandom = rtRandGetBCryptGenRandom();
    if (!pfnGenRandom)
        return RTERR_NOT_SUPPORTED;
    uint8_t *pb = (uint8_t *)pv;
    while (cb > 0)
    {
        ULONG cbChunk = cb > 0x10000000 ? 0x10000000 : (ULONG)cb;
        LONG rcNt = pfnGenRandom(nullptr, pb, cbChunk, kUseSystemPreferredRng);
        if (rcNt < 0)
            return RTErrConvertFromNtStatus(rcNt);
        pb += cbChunk;
        cb -= cbChunk;
    }
    return RTINF_SUCCESS;
}
