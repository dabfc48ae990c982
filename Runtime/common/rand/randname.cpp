/* Names nobody can predict: characters of a 36-character alphabet chosen by bytes from the
   system's cryptographic random source, without bias. */
#include <rt/err.h>
#include <rt/rand.h>

namespace {

constexpr char kNameAlphabet[] = RTRAND_NAME_ALPHABET;
constexpr unsigned kNameAlphabetSize = sizeof(kNameAlphabet) - 1;
static_assert(kNameAlphabetSize == 36, "name alphabet");
/* Bytes from this value up would favour the first characters: 256 = 7 * 36 + 4. */
constexpr unsigned kByteLimit = 256 / kNameAlphabetSize * kNameAlphabetSize;
static_assert(kByteLimit == 252, "bytes taken");
/* Random bytes asked for at a time; a 24-character name almost always needs one batch. */
constexpr size_t kBatchBytes = 32;

} // namespace

size_t RTRandNameFromBytes(char *pchName, size_t cchName, const uint8_t *pbRandom, size_t cbRandom)
{
    size_t cchDone = 0;
    for (size_t i = 0; i < cbRandom && cchDone < cchName; i++)
        if (pbRandom[i] < kByteLimit)
            pchName[cchDone++] = kNameAlphabet[pbRandom[i] % kNameAlphabetSize];
    return cchDone;
}

int RTRandNameFill(char *pchName, size_t cchName)
{
    size_t cchDone = 0;
    while (cchDone < cchName)
    {
        uint8_t abRandom[kBatchBytes];
        int rc = RTRandSystemBytes(abRandom, sizeof(abRandom));
        if (RT_FAILURE(rc))
            return rc;
        cchDone += RTRandNameFromBytes(pchName + cchDone, cchName - cchDone, abRandom, sizeof(abRandom));
    }
    return RTINF_SUCCESS;
}
