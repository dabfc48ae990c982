/* Names nobody can predict: the byte-to-character rule (every character equally likely),
   and names drawn from the system's random source (natively the kernel's, under Wine the
   platform's own BCryptGenRandom): alphabet, length, no repeats, no character favoured. */
#include <gtest/gtest.h>

#include <rt/err.h>
#include <rt/rand.h>
#ifdef RT_OS_WINDOWS
# include <rt/initterm.h>
#endif

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string g_strAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";

TEST(RandNameFromBytes, EveryCharacterFromSevenBytesAndTheTopFourSkipped)
{
    uint8_t abAll[256];
    for (unsigned i = 0; i < 256; i++)
        abAll[i] = (uint8_t)i;
    char achName[256];
    ASSERT_EQ(252U, RTRandNameFromBytes(achName, sizeof(achName), abAll, sizeof(abAll)));
    unsigned acHits[36] = {};
    for (unsigned i = 0; i < 252; i++)
    {
        EXPECT_EQ(g_strAlphabet[i % 36], achName[i]) << "byte " << i;
        size_t off = g_strAlphabet.find(achName[i]);
        ASSERT_NE(std::string::npos, off);
        acHits[off]++;
    }
    for (unsigned i = 0; i < 36; i++)
        EXPECT_EQ(7U, acHits[i]) << g_strAlphabet[i];
}

TEST(RandNameFromBytes, StopsAtTheNameOrTheBytes)
{
    struct Case { std::vector<uint8_t> abRandom; size_t cchName; std::string strExpected; } const aCases[] =
    {
        { { 0, 35, 36, 71 },         4, "0z0z" },
        { { 252, 253, 254, 255, 1 }, 4, "1" },    /* skipped bytes give nothing */
        { { 10, 11, 12, 13 },        2, "ab" },   /* the name is full first */
        { { 251 },                   1, "z" },    /* 251 = 6 * 36 + 35 */
        { {},                        3, "" },
        { { 5, 6 },                  0, "" },
    };
    for (const Case &c : aCases)
    {
        char achName[8];
        memset(achName, '#', sizeof(achName));
        size_t cch = RTRandNameFromBytes(achName, c.cchName, c.abRandom.data(), c.abRandom.size());
        EXPECT_EQ(c.strExpected, std::string(achName, cch));
        EXPECT_EQ('#', achName[c.cchName]) << "wrote past the name";
    }
}

class RandName : public ::testing::Test
{
protected:
#ifdef RT_OS_WINDOWS
    static void SetUpTestSuite() { ASSERT_EQ(0, RTR3Init(0, nullptr, RTR3INIT_FLAG_DLL_SYSTEM32_ONLY)); }
#endif
};

TEST_F(RandName, AlphabetLengthAndNoRepeats)
{
    constexpr unsigned kNames = 20000;
    constexpr size_t kLength = 24;
    std::set<std::string> setNames;
    unsigned acHits[36] = {};
    for (unsigned i = 0; i < kNames; i++)
    {
        char achName[kLength + 1];
        achName[kLength] = '#';
        ASSERT_EQ(RTINF_SUCCESS, RTRandNameFill(achName, kLength));
        ASSERT_EQ('#', achName[kLength]) << "wrote past the name";
        std::string strName(achName, kLength);
        for (char ch : strName)
        {
            size_t off = g_strAlphabet.find(ch);
            ASSERT_NE(std::string::npos, off) << strName;
            acHits[off]++;
        }
        EXPECT_TRUE(setNames.insert(strName).second) << "repeated: " << strName;
    }
    /* 480000 characters: each about 13333 times, a standard deviation near 115 (5 % is
       nearly six of them). A modulo without the skipped bytes would give four characters
       8/7 of the others, 14 % more. */
    const double dExpected = kNames * kLength / 36.0;
    for (unsigned i = 0; i < 36; i++)
    {
        EXPECT_GT(acHits[i], dExpected * 0.95) << g_strAlphabet[i];
        EXPECT_LT(acHits[i], dExpected * 1.05) << g_strAlphabet[i];
    }
}

TEST_F(RandName, LongAndEmptyNames)
{
    /* Longer than one batch of random bytes; and nothing to fill. */
    std::string strName(1000, '#');
    ASSERT_EQ(RTINF_SUCCESS, RTRandNameFill(&strName[0], strName.size()));
    EXPECT_EQ(std::string::npos, strName.find_first_not_of(g_strAlphabet)) << strName;
    char ch = '#';
    EXPECT_EQ(RTINF_SUCCESS, RTRandNameFill(&ch, 0));
    EXPECT_EQ('#', ch);
}

} // namespace
