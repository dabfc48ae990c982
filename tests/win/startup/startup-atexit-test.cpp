/* The termination callback registry: order, the 8192 limit, and each callback once even
   when the run is entered again from a callback. The test program has its run-time's own
   atexit, so these use the registry directly. */
#include <rt/nocrt.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string g_strOrder;
uint32_t g_cNopRuns = 0;

void CallbackA() { g_strOrder += 'A'; }
void CallbackB() { g_strOrder += 'B'; }
void CallbackC() { g_strOrder += 'C'; }
void CallbackNop() { g_cNopRuns++; }
void CallbackReenter()
{
    g_strOrder += 'R';
    rtAtExitRunCallbacks();
}

class StartupAtExit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rtAtExitRunCallbacks(); /* start from an empty registry */
        g_strOrder.clear();
        g_cNopRuns = 0;
    }
};

TEST_F(StartupAtExit, LastRegisteredRunsFirstOnce)
{
    EXPECT_EQ(rtAtExitRegister(CallbackA), 0);
    EXPECT_EQ(rtAtExitRegister(CallbackB), 0);
    EXPECT_EQ(rtAtExitRegister(CallbackC), 0);
    EXPECT_EQ(rtAtExitCount(), 3U);
    rtAtExitRunCallbacks();
    EXPECT_EQ(g_strOrder, "CBA");
    EXPECT_EQ(rtAtExitCount(), 0U);
    rtAtExitRunCallbacks();
    EXPECT_EQ(g_strOrder, "CBA");
}

TEST_F(StartupAtExit, RegistryHolds8192)
{
    for (uint32_t i = 0; i < RTATEXIT_MAX_CALLBACKS; i++)
        ASSERT_EQ(rtAtExitRegister(CallbackNop), 0) << i;
    EXPECT_EQ(rtAtExitRegister(CallbackNop), -1);
    EXPECT_EQ(rtAtExitCount(), RTATEXIT_MAX_CALLBACKS);
    EXPECT_EQ(rtAtExitRegister(CallbackA), -1);
    EXPECT_EQ(rtAtExitCount(), RTATEXIT_MAX_CALLBACKS);
    rtAtExitRunCallbacks();
    EXPECT_EQ(g_cNopRuns, RTATEXIT_MAX_CALLBACKS);
    EXPECT_EQ(g_strOrder, "");
    EXPECT_EQ(rtAtExitCount(), 0U);
    /* Blocks stay allocated; the registry takes callbacks again. */
    EXPECT_EQ(rtAtExitRegister(CallbackA), 0);
    rtAtExitRunCallbacks();
    EXPECT_EQ(g_strOrder, "A");
}

TEST_F(StartupAtExit, ReenteredRunCallsEachOnce)
{
    EXPECT_EQ(rtAtExitRegister(CallbackA), 0);
    EXPECT_EQ(rtAtExitRegister(CallbackB), 0);
    EXPECT_EQ(rtAtExitRegister(CallbackReenter), 0);
    EXPECT_EQ(rtAtExitRegister(CallbackC), 0);
    rtAtExitRunCallbacks();
    EXPECT_EQ(g_strOrder, "CRBA");
    EXPECT_EQ(rtAtExitCount(), 0U);
}

TEST_F(StartupAtExit, CrossesBlockBoundary)
{
    /* Slot 255 is the last of block 0, slot 256 the first of block 1. */
    for (uint32_t i = 0; i < RTATEXIT_BLOCK_SLOTS - 1; i++)
        ASSERT_EQ(rtAtExitRegister(CallbackNop), 0);
    EXPECT_EQ(rtAtExitRegister(CallbackA), 0);
    EXPECT_EQ(rtAtExitRegister(CallbackB), 0);
    rtAtExitRunCallbacks();
    EXPECT_EQ(g_strOrder, "BA");
    EXPECT_EQ(g_cNopRuns, RTATEXIT_BLOCK_SLOTS - 1);
}

} /* namespace */
