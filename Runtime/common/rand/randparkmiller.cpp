/* Park-Miller minimal-standard generator: state' = state * 16807 mod (2^31 - 1). */
#include <rt/err.h>
#include <rt/mem.h>
#include <rt/rand.h>

namespace {

constexpr uint32_t kModulus    = UINT32_C(2147483647); /* 2^31 - 1 */
constexpr uint32_t kMultiplier = 16807;
/* Ranges narrower than this come from one step. */
constexpr uint32_t kOneStepSpan = UINT32_C(0x7FFFFFF);

} // namespace

int RTRandParkMillerCreate(RTRANDPARKMILLER **ppRand, uint32_t u32Seed)
{
    *ppRand = NULL;
    RTRANDPARKMILLER *pRand = (RTRANDPARKMILLER *)RTMemAlloc(sizeof(*pRand));
    if (!pRand)
        return RTERR_NO_MEMORY;
    pRand->u32Magic = RTRANDPARKMILLER_MAGIC;
    pRand->u32State = u32Seed;
    *ppRand = pRand;
    return RTINF_SUCCESS;
}

void RTRandParkMillerDestroy(RTRANDPARKMILLER *pRand)
{
    if (!pRand)
        return;
    pRand->u32Magic = RTRANDPARKMILLER_DEAD;
    RTMemFree(pRand);
}

void RTRandParkMillerSeed(RTRANDPARKMILLER *pRand, uint32_t u32Seed)
{
    pRand->u32State = u32Seed;
}

uint32_t RTRandParkMillerNext(RTRANDPARKMILLER *pRand)
{
    uint32_t u32State = pRand->u32State;
    /* Zero is a fixed point of the recurrence. */
    if (u32State == 0)
        u32State = RTRANDPARKMILLER_ZERO_SEED;
    /* The product modulo 2^31 - 1 without a 64-bit division: 2^31 is 1 modulo 2^31 - 1, so
       the bits above 31 add to the bits below; the sum stays below twice the modulus. */
    uint64_t const u64Product = (uint64_t)u32State * kMultiplier;
    uint32_t uFolded = (uint32_t)(u64Product >> 31) + (uint32_t)(u64Product & kModulus);
    if (uFolded >= kModulus)
        uFolded -= kModulus;
    u32State = uFolded;
    pRand->u32State = u32State;
    return u32State;
}

uint32_t RTRandParkMillerDrawInRange(RTRANDPARKMILLER *pRand, uint32_t u32First, uint32_t u32Last)
{
    if (u32Last < u32First)
        return u32First;
    const uint32_t uSpan = u32Last - u32First;
    if (uSpan < kOneStepSpan)
        return u32First + (RTRandParkMillerNext(pRand) >> 1) % (uSpan + 1);
    /* Wider ranges: two steps give 60 bits. */
    uint64_t u64 = ((uint64_t)(RTRandParkMillerNext(pRand) >> 1) << 30) | (RTRandParkMillerNext(pRand) >> 1);
    /* The remainder from the quotient: one of the toolchain's 64-bit division helpers serves
       (the barrier keeps the compiler from turning it back into a second one). */
    uint64_t const u64Count = (uint64_t)uSpan + 1;
    uint64_t u64Quotient = u64 / u64Count;
    __asm__("" : "+m"(u64Quotient));
    return u32First + (uint32_t)(u64 - u64Quotient * u64Count);
}
