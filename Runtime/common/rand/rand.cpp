/* The process-wide random generator behind RTRandDrawInRange. The platform offers no
   generator the runtime may use, so it is a Park-Miller generator, created once on first
   use and seeded from the processor's time-stamp counter. */
#include <rt/err.h>
#include <rt/nocrt.h>
#include <rt/rand.h>

namespace {

RTRANDPARKMILLER *g_pRandProcess;
/* Run-once state: 0 not created, 1 being created, 2 created. */
volatile int32_t g_iRandOnce;

uint32_t rtRandTimeStampSeed()
{
#if defined(__i386__) || defined(__x86_64__)
    return (uint32_t)__builtin_ia32_rdtsc() >> 8;
#else
    return 0;
#endif
}

/* Termination callback: the generator lives until the process ends. */
void rtRandDestroyProcess()
{
    RTRANDPARKMILLER *pRand = g_pRandProcess;
    g_pRandProcess = NULL;
    __atomic_store_n(&g_iRandOnce, 0, __ATOMIC_RELEASE);
    RTRandParkMillerDestroy(pRand);
}

} // namespace

int RTRandPrepare(void)
{
    if (__atomic_load_n(&g_iRandOnce, __ATOMIC_ACQUIRE) == 2)
        return RTINF_SUCCESS;
    for (;;)
    {
        int32_t iExpected = 0;
        if (__atomic_compare_exchange_n(&g_iRandOnce, &iExpected, 1, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            break;
        if (iExpected == 2)
            return RTINF_SUCCESS;
        /* Another thread is creating it. */
    }
    RTRANDPARKMILLER *pRand = NULL;
    int rc = RTRandParkMillerCreate(&pRand, rtRandTimeStampSeed());
    if (RT_FAILURE(rc))
    {
        /* Not remembered: a later call may succeed. */
        __atomic_store_n(&g_iRandOnce, 0, __ATOMIC_RELEASE);
        return rc;
    }
    g_pRandProcess = pRand;
    __atomic_store_n(&g_iRandOnce, 2, __ATOMIC_RELEASE);
    rtAtExitRegister(rtRandDestroyProcess);
    return RTINF_SUCCESS;
}

uint32_t RTRandDrawInRange(uint32_t u32First, uint32_t u32Last)
{
    if (RT_FAILURE(RTRandPrepare()))
        return u32First;
    return RTRandParkMillerDrawInRange(g_pRandProcess, u32First, u32Last);
}
