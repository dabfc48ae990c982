/* Helpers shared by the UTF tests: byte strings with embedded values and readable dumps. */
#ifndef QARN_TESTS_UTF_TEST_UTIL_H
#define QARN_TESTS_UTF_TEST_UTIL_H

#include <rt/string.h>

#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace utftest {

inline std::string Hex(const std::string &str)
{
    std::string out;
    char sz[8];
    for (unsigned char b : str)
    {
        snprintf(sz, sizeof(sz), "%s%02X", out.empty() ? "" : " ", b);
        out += sz;
    }
    return out.empty() ? "(empty)" : out;
}

inline std::string Hex16(const std::vector<RTUTF16> &units)
{
    std::string out;
    char sz[8];
    for (RTUTF16 wc : units)
    {
        snprintf(sz, sizeof(sz), "%s%04X", out.empty() ? "" : " ", wc);
        out += sz;
    }
    return out.empty() ? "(empty)" : out;
}

/* Units of a NUL-terminated UTF-16 text. */
inline std::vector<RTUTF16> Units(const RTUTF16 *pwsz)
{
    std::vector<RTUTF16> units;
    while (*pwsz)
        units.push_back(*pwsz++);
    return units;
}

/* Units from the test's own UTF-16 literals (char16_t is 16-bit on both targets). */
inline std::vector<RTUTF16> Units(const char16_t *pwsz)
{
    return Units(reinterpret_cast<const RTUTF16 *>(pwsz));
}

} /* namespace utftest */

#endif
