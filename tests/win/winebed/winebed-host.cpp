// The Windows test programs run under Wine in the test bed's 64-bit prefix: a 32-bit process
// on a 64-bit host, as the installer meets it on most machines.
#include <windows.h>

#include <gtest/gtest.h>

TEST(WineBedHost, RunsAs32BitProcessOn64BitHost)
{
    BOOL fWow64 = FALSE;
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &fWow64));
    EXPECT_TRUE(fWow64) << "expected the 64-bit prefix (WINEARCH win64)";
    EXPECT_EQ(sizeof(void *), 4u);
}
