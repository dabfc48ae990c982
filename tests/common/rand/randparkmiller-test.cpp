/* Park-Miller generator: the published reference sequence, the zero-state rule, range
   mapping, and the process-wide draw. */
#include <gtest/gtest.h>

#include <rt/err.h>
#include <rt/rand.h>

namespace {

// Checks a generator whose step multiplies the state by 16807 modulo 2^31 - 1, and the draws that
// map its states to a range. This guard owns one generator for a test and destroys it when the
// test returns, also after a failed ASSERT. Fixed seeds make those results repeatable, so exact
// values can be compared. The process-wide draws take no seed here and are checked by their
// bounds.
struct ParkMillerGuard
{
    RTRANDPARKMILLER *p = nullptr;
    ~ParkMillerGuard() { RTRandParkMillerDestroy(p); }
};

TEST(RandParkMiller, ReferenceSequenceFromSeedOne)
{
    ParkMillerGuard g;
    ASSERT_EQ(RTINF_SUCCESS, RTRandParkMillerCreate(&g.p, 1));
    const uint32_t aExpected[] = { 16807, 282475249, 1622650073, 984943658, 1144108930 };
    for (uint32_t uExpected : aExpected)
        EXPECT_EQ(uExpected, RTRandParkMillerNext(g.p));
    /* The minimal-standard check value: state 10000 from seed 1. */
    RTRandParkMillerSeed(g.p, 1);
    // Five steps were taken above, so without the new seed this loop would end at state 10005.
    uint32_t u = 0;
    for (int i = 0; i < 10000; i++)
        u = RTRandParkMillerNext(g.p);
    EXPECT_EQ(UINT32_C(1043618065), u);
}

TEST(RandParkMiller, ZeroStateIsReplacedBeforeTheStep)
{
    ParkMillerGuard g;
    ASSERT_EQ(RTINF_SUCCESS, RTRandParkMillerCreate(&g.p, 0));
    /* 20080806 * 16807 mod (2^31 - 1) */
    EXPECT_EQ(UINT32_C(343173863), RTRandParkMillerNext(g.p));

    /* A seed equal to the modulus steps to 0, which the next step replaces again. */
    RTRandParkMillerSeed(g.p, UINT32_C(2147483647));
    // The 0 itself is returned: the replacement takes place at the start of a step, not at its
    // end.
    EXPECT_EQ(0U, RTRandParkMillerNext(g.p));
    EXPECT_EQ(UINT32_C(343173863), RTRandParkMillerNext(g.p));
}

TEST(RandParkMiller, LargeSeedsUseTheFullProduct)
{
    ParkMillerGuard g;
    // This seed is 2 * 2147483647 + 1, so it acts like seed 1 and the step gives 16807. A product
    // cut to 32 bits would give 2147466842.
    ASSERT_EQ(RTINF_SUCCESS, RTRandParkMillerCreate(&g.p, UINT32_C(0xFFFFFFFF)));
    /* 0xFFFFFFFF * 16807 overflows 32 bits: (4294967295 * 16807) mod 2147483647. */
    EXPECT_EQ((uint32_t)((UINT64_C(0xFFFFFFFF) * 16807) % UINT64_C(2147483647)), RTRandParkMillerNext(g.p));
}

TEST(RandParkMiller, RangeIsHalfTheStateModuloTheSpan)
{
    // Equal seeds keep both generators in step as long as a draw uses exactly one state. That
    // includes the range 10..10: skipping the step there would shift the draws that follow.
    ParkMillerGuard gDraw, gRef;
    ASSERT_EQ(RTINF_SUCCESS, RTRandParkMillerCreate(&gDraw.p, 12345));
    ASSERT_EQ(RTINF_SUCCESS, RTRandParkMillerCreate(&gRef.p, 12345));
    struct { uint32_t uFirst, uLast; } const aRanges[] = { { 0, 35 }, { 10, 10 }, { 100, 199 }, { 0, 0x7FFFFFE } };
    for (const auto &r : aRanges)
        for (int i = 0; i < 50; i++)
        {
            uint32_t uState = RTRandParkMillerNext(gRef.p);
            // For example, state 16807 and the range 100..199 give 100 + 8403 % 100 = 103.
            uint32_t uExpected = r.uFirst + (uState / 2) % (r.uLast - r.uFirst + 1);
            EXPECT_EQ(uExpected, RTRandParkMillerDrawInRange(gDraw.p, r.uFirst, r.uLast)) << r.uFirst << ".." << r.uLast;
        }
}

TEST(RandParkMiller, EveryAlphabetIndexIsReached)
{
    ParkMillerGuard g;
    ASSERT_EQ(RTINF_SUCCESS, RTRandParkMillerCreate(&g.p, 0));
    bool afSeen[36] = {};
    for (int i = 0; i < 5000; i++)
    {
        uint32_t u = RTRandParkMillerDrawInRange(g.p, 0, 35);
        // This has to stop the test before u is used as an index into the 36 entries.
        ASSERT_LE(u, 35U);
        afSeen[u] = true;
    }
    for (int i = 0; i < 36; i++)
        EXPECT_TRUE(afSeen[i]) << i;
}

TEST(RandParkMiller, WideRangesStayInside)
{
    ParkMillerGuard g;
    ASSERT_EQ(RTINF_SUCCESS, RTRandParkMillerCreate(&g.p, 7));
    for (int i = 0; i < 1000; i++)
    {
        uint32_t u = RTRandParkMillerDrawInRange(g.p, 0x10, 0xFFFFFFF0);
        EXPECT_GE(u, 0x10U);
        EXPECT_LE(u, 0xFFFFFFF0U);
    }
    // The span of the full range is 2^32, which wraps to 0 in 32 bits. Any result passes the
    // comparison, so the point is that the call returns.
    EXPECT_LE(RTRandParkMillerDrawInRange(g.p, 0, UINT32_MAX), UINT32_MAX);
}

TEST(RandProcess, DrawsStayInRange)
{
    ASSERT_EQ(RTINF_SUCCESS, RTRandPrepare());
    for (int i = 0; i < 1000; i++)
        EXPECT_LE(RTRandDrawInRange(0, 35), 35U);
    EXPECT_EQ(42U, RTRandDrawInRange(42, 42));
    uint32_t u = RTRandDrawInRange(1000, 1009);
    EXPECT_GE(u, 1000U);
    EXPECT_LE(u, 1009U);
}

} // namespace
