/* The argument checks of the environment and current-directory functions, which the
   platform units and the native stand-ins share: every refusal, before anything is read. */
#include <gtest/gtest.h>

#include <rt/env.h>
#include <rt/err.h>
#include <rt/path.h>

namespace {

// It holds no '=', so it gets past the name check, and the last lookup in EnvQueryRefusals relies
// on it not being set in the test's environment.
const char g_szVar[] = "QARN_ARGS_TEST_UNSET_VAR";

TEST(EnvPathArgs, EnvQueryRefusals)
{
    char szBuf[8];
    // Starts at 99 so that the 0 expected at the end must have been written by a call.
    size_t cch = 99;
    // Each row spoils one aspect of an otherwise plausible call. The address 0x10 is not NULL, so
    // those rows need a real pointer check, and the expected status tells it apart from a bad NULL
    // and size combination.
    struct { const char *pszVar; char *pszValue; size_t cbValue; size_t *pcch; int rc; } const aCases[] =
    {
        { "A=B",               szBuf,          sizeof(szBuf), NULL,              RTERR_ENV_INVALID_NAME },
        { g_szVar,             NULL,           4,             &cch,              RTERR_INVALID_PARAMETER },
        { g_szVar,             NULL,           0,             NULL,              RTERR_INVALID_PARAMETER },
        { g_szVar,             szBuf,          0,             NULL,              RTERR_INVALID_PARAMETER },
        { (const char *)0x10,  szBuf,          sizeof(szBuf), NULL,              RTERR_INVALID_POINTER },
        { g_szVar,             (char *)0x10,   sizeof(szBuf), NULL,              RTERR_INVALID_POINTER },
        { g_szVar,             szBuf,          sizeof(szBuf), (size_t *)0x10,    RTERR_INVALID_POINTER },
    };
    // The loop variable must stay a reference: the subtraction that prints the row index needs the
    // address inside aCases.
    for (const auto &c : aCases)
        EXPECT_EQ(c.rc, RTEnvQueryVar(c.pszVar, c.pszValue, c.cbValue, c.pcch)) << &c - aCases;
    EXPECT_EQ(RTERR_INVALID_HANDLE, RTEnvQueryVarEx((RTENV)0x12345678, g_szVar, szBuf, sizeof(szBuf), NULL));
    EXPECT_EQ(nullptr, RTEnvGetTransient("A=B"));
    EXPECT_EQ(nullptr, RTEnvGetTransient((const char *)0x10));

    /* A name that passes the checks and is not set: the length is zeroed on the way. */
    EXPECT_EQ(RTERR_ENV_VAR_NOT_FOUND, RTEnvQueryVar(g_szVar, szBuf, sizeof(szBuf), &cch));
    EXPECT_EQ(0U, cch);
}

TEST(EnvPathArgs, CurrentDirRefusals)
{
    char szBuf[8];
    EXPECT_EQ(RTERR_INVALID_POINTER, RTPathQueryCurrentDir((char *)0x10, sizeof(szBuf)));
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathQueryCurrentDir(szBuf, 0));
    EXPECT_EQ(RTERR_INVALID_POINTER, RTPathQueryCurrentDirOnDrive('C', (char *)0x10, sizeof(szBuf)));
    // '@' and '[' sit directly outside 'A' to 'Z', '`' and '{' directly outside 'a' to 'z'. The
    // cast prints a number, since '\0' would not show.
    for (char chDrive : { '@', '[', '`', '{', '1', ':', '\0' })
        EXPECT_EQ(RTERR_INVALID_PARAMETER, RTPathQueryCurrentDirOnDrive(chDrive, szBuf, sizeof(szBuf))) << (int)chDrive;
    // A lowercase letter passes the drive check, so the zero size decides the result.
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTPathQueryCurrentDirOnDrive('c', szBuf, 0));
    EXPECT_EQ(RTERR_INVALID_POINTER, RTPathChangeCurrentDir((const char *)0x10));
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTPathChangeCurrentDir(""));
}

} /* namespace */
