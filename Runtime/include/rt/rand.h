/* Random numbers: the process-wide generator and the Park-Miller minimal-standard generator. */
#ifndef RT_RAND_H
#define RT_RAND_H

#include <rt/cdefs.h>

/* Names nobody can predict: cchName characters of RTRAND_NAME_ALPHABET into pchName (no
   terminator written), drawn from the system's cryptographic random source. On failure
   the characters are undefined and the status says why; nothing falls back to a weaker
   generator. */
int RTRandNameFill(char *pchName, size_t cchName);
#define RTRAND_NAME_ALPHABET "0123456789abcdefghijklmnopqrstuvwxyz"
/* The characters cbRandom random bytes give, at most cchName: each byte below the largest
   multiple of the alphabet's size picks one character, the others are skipped so that
   every character is equally likely. Returns the number of characters written. */
size_t RTRandNameFromBytes(char *pchName, size_t cchName, const uint8_t *pbRandom, size_t cbRandom);
/* cb bytes from the system's cryptographic random source (the platform's own generator). */
int RTRandSystemBytes(void *pv, size_t cb);

/* A number from u32First to u32Last inclusive from the process-wide generator, created on
   first use. Predictable: never for names or secrets (RTRandNameFill). Ranges must be narrower than 0x7FFFFFF values. Returns u32First when the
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
