/* Random numbers: the process-wide generator and the Park-Miller minimal-standard generator. */
#ifndef RT_RAND_H
#define RT_RAND_H

#include <rt/cdefs.h>

/* A number from u32First to u32Last inclusive from the process-wide generator, created on
   first use. Ranges must be narrower than 0x7FFFFFF values. Returns u32First when the
   generator could not be created; RTRandPrepare tells. */
uint32_t RTRandDrawInRange(uint32_t u32First, uint32_t u32Last);
/* Creates the process-wide generator if needed; -8 when out of memory. */
int RTRandPrepare(void);

/* Park-Miller minimal-standard generator: state' = state * 16807 mod (2^31 - 1). */
struct RTRANDPARKMILLER
{
    uint32_t u32Magic;  /* RTRANDPARKMILLER_MAGIC while alive */
    uint32_t u32State;  /* 0 is replaced by RTRANDPARKMILLER_ZERO_SEED before a step */
};
#define RTRANDPARKMILLER_MAGIC     UINT32_C(0x19790508)
#define RTRANDPARKMILLER_DEAD      UINT32_C(0x19790509)
#define RTRANDPARKMILLER_ZERO_SEED UINT32_C(20080806)

/* Allocates a generator seeded with u32Seed; -8 when out of memory. */
int RTRandParkMillerCreate(RTRANDPARKMILLER **ppRand, uint32_t u32Seed);
/* Frees the generator; null is harmless. */
void RTRandParkMillerDestroy(RTRANDPARKMILLER *pRand);
/* Re-seeds the generator. */
void RTRandParkMillerSeed(RTRANDPARKMILLER *pRand, uint32_t u32Seed);
/* Steps the state and returns it (1 .. 2^31 - 2). */
uint32_t RTRandParkMillerNext(RTRANDPARKMILLER *pRand);
/* Steps and maps into u32First .. u32Last (range narrower than 0x7FFFFFF values). */
uint32_t RTRandParkMillerDrawInRange(RTRANDPARKMILLER *pRand, uint32_t u32First, uint32_t u32Last);

#endif
