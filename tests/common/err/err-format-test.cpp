/* The status and Windows error conversions as the format engine shows them. */
#include <gtest/gtest.h>

#include <string>

#include <rt/err.h>
#include <rt/format.h>

namespace {

// The string is built from the returned count rather than up to the terminator, so a wrong return
// value also fails the comparison.
std::string FormatOne(const char *pszFormat, int rc)
{
    char szBuf[128];
    size_t const cch = RTFmtToBuf(szBuf, sizeof(szBuf), pszFormat, rc);
    return std::string(szBuf, cch);
}

TEST(ErrFormat, ConversionsThroughTheEngine)
{
    // The value -99999 has no name, so it prints as a number; its 32-bit pattern is 0xfffe7961.
    // For 0x80070000 the low 16 bits are 0, hence the name of code 0 followed by the full value.
    // The cast is needed because that literal is unsigned and does not fit int.
    static const struct { const char *pszFormat; int rc; const char *pszExpected; } s_aCases[] =
    {
        { "%Rrc",      0,                 "RTINF_SUCCESS" },
        { "%Rrc",      -99999,            "-99999" },
        { "[%Rrc]",    RTERR_NO_MEMORY,   "[RTERR_NO_MEMORY]" },
        { "%Rrs",      -99999,            "Unknown Status -99999 (0xfffe7961)" },
        { "%Rrf",      RTERR_NO_MEMORY,   "Out of memory" },
        { "%Rra",      RTERR_NO_MEMORY,   "RTERR_NO_MEMORY (-8) - Out of memory" },
        { "%Rwc",      0,                 "ERROR_SUCCESS" },
        { "%Rwc",      (int)0x80070000,   "ERROR_SUCCESS/0x80070000" },
        { "%Rwc",      5,                 "0x5" },
        { "%Rwf",      5,                 "0x5" },
        { "%Rwa",      0,                 "ERROR_SUCCESS (0x0)" },
        { "%Rwa",      5,                 "Unknown Status 0x5" },
        { "%Rhrc",     (int)0x80070000,   "ERROR_SUCCESS/0x80070000" },
        { "%Rhra",     5,                 "Unknown Status 0x5" },
        { "rc=%Rrc!",  RTERR_BUFFER_OVERFLOW, "rc=RTERR_BUFFER_OVERFLOW!" },
    };
    // Printing the status with the format tells apart rows that share one, such as the three for
    // %Rwc.
    for (const auto &c : s_aCases)
        EXPECT_EQ(std::string(c.pszExpected), FormatOne(c.pszFormat, c.rc)) << c.pszFormat << " " << c.rc;
}

} /* namespace */
