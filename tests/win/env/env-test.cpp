/* Reading environment variables: values, lengths, buffer sizes, missing variables and the
   transient ring. The platform's own SetEnvironmentVariableW sets them. */
#include <gtest/gtest.h>

#include <rt/env.h>
#include <rt/err.h>
#include <rt/string.h>

#include <windows.h>

#include <string>

namespace {

// Sets one environment variable through the platform and reads it back through RTEnvQueryVar,
// RTEnvQueryVarEx and RTEnvGetTransient, checking value, length and status against known input.
// The platform side takes UTF-16 and the read side gives UTF-8, so lengths are UTF-8 bytes without
// the terminator. The tests share the variable through the process environment, and TearDown
// deletes it between them.
const char    g_szVar[]  = "QARN_ENV_TEST_VAR";
const wchar_t g_wszVar[] = L"QARN_ENV_TEST_VAR";

class EnvQuery : public testing::Test
{
protected:
    // Passing NULL deletes the variable, which differs from setting an empty value; this also runs
    // after a failed assertion.
    void TearDown() override { SetEnvironmentVariableW(g_wszVar, NULL); }
    static void Set(const std::wstring &wstr) { ASSERT_TRUE(SetEnvironmentVariableW(g_wszVar, wstr.c_str())); }
};

TEST_F(EnvQuery, ValueAndLength)
{
    Set(L"C:\\Temp\\x");
    char szBuf[32];
    size_t cch = 99;
    ASSERT_EQ(0, RTEnvQueryVar(g_szVar, szBuf, sizeof(szBuf), &cch));
    EXPECT_STREQ("C:\\Temp\\x", szBuf);
    EXPECT_EQ(9U, cch);
    ASSERT_EQ(0, RTEnvQueryVar(g_szVar, szBuf, sizeof(szBuf), NULL));
    EXPECT_STREQ("C:\\Temp\\x", szBuf);
    ASSERT_EQ(0, RTEnvQueryVarEx(RTENV_DEFAULT, g_szVar, szBuf, sizeof(szBuf), NULL));
    EXPECT_STREQ("C:\\Temp\\x", szBuf);
}

TEST_F(EnvQuery, BufferSizes)
{
    Set(L"abcdef");
    char szBuf[16];
    size_t cch = 0;
    // Six characters and the terminator need exactly 7 bytes, so 7 succeeds and 6 is one short.
    // The failing call still reports 6, the length without the terminator, so a caller must add
    // one before trying again.
    EXPECT_EQ(0, RTEnvQueryVar(g_szVar, szBuf, 7, &cch));
    EXPECT_STREQ("abcdef", szBuf);
    cch = 0;
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTEnvQueryVar(g_szVar, szBuf, 6, &cch));
    EXPECT_EQ(6U, cch);
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTEnvQueryVar(g_szVar, szBuf, 1, NULL));
    /* A value buffer of size 0 with a length output: too small, nothing written. */
    szBuf[0] = 'x';
    cch = 0;
    EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTEnvQueryVar(g_szVar, szBuf, 0, &cch));
    EXPECT_EQ(6U, cch);
    EXPECT_EQ('x', szBuf[0]);
}

TEST_F(EnvQuery, EmptyValueIsSet)
{
    Set(L"");
    // The old contents show that an empty value still writes a terminator, and 99 that the length
    // is really set to 0.
    char szBuf[4] = "xyz";
    size_t cch = 99;
    EXPECT_EQ(0, RTEnvQueryVar(g_szVar, szBuf, sizeof(szBuf), &cch));
    EXPECT_STREQ("", szBuf);
    EXPECT_EQ(0U, cch);
    EXPECT_STREQ("", RTEnvGetTransient(g_szVar));
}

TEST_F(EnvQuery, LengthOnlyCountsUtf8Bytes)
{
    Set(L"\u00e9t\u00e9 \u20ac \U0001F600");
    size_t cch = 0;
    EXPECT_EQ(0, RTEnvQueryVar(g_szVar, NULL, 0, &cch));
    // The accented letters take 2 bytes each, the euro sign 3 and the emoji 4, which with one t
    // and two spaces makes 14. In UTF-16 the same text is 8 units, so a count of units would fail
    // here.
    EXPECT_EQ(2U + 1 + 2 + 1 + 3 + 1 + 4, cch);
    char szBuf[32];
    EXPECT_EQ(0, RTEnvQueryVar(g_szVar, szBuf, sizeof(szBuf), NULL));
    EXPECT_STREQ("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", szBuf);
}

TEST_F(EnvQuery, LongValues)
{
    /* Beyond the 512-unit first buffer, and the longest value the platform keeps. */
    for (size_t cwc : { (size_t)511, (size_t)512, (size_t)600, (size_t)5000, (size_t)32766 })
    {
        SCOPED_TRACE(cwc);
        // 511 characters and the terminator fill 512 units exactly, while 512 characters need 513.
        Set(std::wstring(cwc, L'v'));
        std::string strBuf(cwc + 1, '\0');
        size_t cch = 0;
        ASSERT_EQ(0, RTEnvQueryVar(g_szVar, &strBuf[0], strBuf.size(), &cch));
        EXPECT_EQ(cwc, cch);
        EXPECT_EQ(std::string(cwc, 'v'), strBuf.c_str());
        EXPECT_EQ(RTERR_BUFFER_OVERFLOW, RTEnvQueryVar(g_szVar, &strBuf[0], cwc, &cch));
        const char *psz = RTEnvGetTransient(g_szVar);
        ASSERT_NE(nullptr, psz);
        EXPECT_EQ(cwc, strlen(psz));
    }
}

TEST_F(EnvQuery, MissingAndRefused)
{
    SetEnvironmentVariableW(g_wszVar, NULL);
    char szBuf[8];
    size_t cch = 99;
    EXPECT_EQ(RTERR_ENV_VAR_NOT_FOUND, RTEnvQueryVar(g_szVar, szBuf, sizeof(szBuf), &cch));
    EXPECT_EQ(0U, cch);
    EXPECT_EQ(RTERR_ENV_VAR_NOT_FOUND, RTEnvQueryVar(g_szVar, NULL, 0, &cch));
    EXPECT_EQ(nullptr, RTEnvGetTransient(g_szVar));

    EXPECT_EQ(RTERR_ENV_INVALID_NAME, RTEnvQueryVar("A=B", szBuf, sizeof(szBuf), NULL));
    EXPECT_EQ(nullptr, RTEnvGetTransient("A=B"));
    // A null buffer needs size 0 and a length output. A buffer of size 0 needs the length output
    // too: with it the call reports overflow, without it the arguments are invalid.
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTEnvQueryVar(g_szVar, NULL, 4, &cch));
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTEnvQueryVar(g_szVar, NULL, 0, NULL));
    EXPECT_EQ(RTERR_INVALID_PARAMETER, RTEnvQueryVar(g_szVar, szBuf, 0, NULL));
    EXPECT_EQ(RTERR_INVALID_POINTER, RTEnvQueryVar((const char *)0x10, szBuf, sizeof(szBuf), NULL));
    EXPECT_EQ(RTERR_INVALID_POINTER, RTEnvQueryVar(g_szVar, (char *)0x10, sizeof(szBuf), NULL));
    EXPECT_EQ(RTERR_INVALID_POINTER, RTEnvQueryVar(g_szVar, szBuf, sizeof(szBuf), (size_t *)0x10));
    // 0xC3 starts a two-byte sequence, but the name ends there.
    EXPECT_EQ(RTERR_INVALID_UTF8_ENCODING, RTEnvQueryVar("BAD\xC3", szBuf, sizeof(szBuf), NULL));
    EXPECT_EQ(nullptr, RTEnvGetTransient("BAD\xC3"));
    EXPECT_EQ(RTERR_INVALID_HANDLE, RTEnvQueryVarEx((RTENV)0x12345678, g_szVar, szBuf, sizeof(szBuf), NULL));
}

TEST_F(EnvQuery, TransientRingKeeps64)
{
    Set(L"first");
    const char *pszFirst = RTEnvGetTransient(g_szVar);
    ASSERT_NE(nullptr, pszFirst);
    EXPECT_STREQ("first", pszFirst);
    Set(L"later");
    const char *apsz[63];
    // With the first call this makes 64 strings alive at once; the test makes no 65th call.
    for (int i = 0; i < 63; i++)
    {
        apsz[i] = RTEnvGetTransient(g_szVar);
        ASSERT_NE(nullptr, apsz[i]);
        EXPECT_NE(pszFirst, apsz[i]);
    }
    /* 63 later calls leave the first string in place; every string is its own copy. */
    EXPECT_STREQ("first", pszFirst);
    for (int i = 0; i < 63; i++)
        for (int j = i + 1; j < 63; j++)
            ASSERT_NE(apsz[i], apsz[j]);
}

} // namespace
