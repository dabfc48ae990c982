/* Helpers shared by the format engine tests: formatting into a std::string through a
   recording output callback that also checks the end-of-output protocol. */
#ifndef QARN_TESTS_FORMAT_TEST_UTIL_H
#define QARN_TESTS_FORMAT_TEST_UTIL_H

#include <rt/format.h>

#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace fmttest {

/* Everything an output callback saw. */
struct Recorder
{
    std::vector<std::string> pieces; /* every call before the end call, in order */
    unsigned cEndCalls = 0;
    bool fLastWasEnd = false;

    std::string Text() const
    {
        std::string str;
        for (const std::string &piece : pieces)
            str += piece;
        return str;
    }
};

inline size_t RecordOutput(void *pvArg, const char *pach, size_t cch)
{
    Recorder *pRec = static_cast<Recorder *>(pvArg);
    pRec->fLastWasEnd = !pach && !cch;
    if (pRec->fLastWasEnd)
    {
        pRec->cEndCalls++;
        return 0;
    }
    pRec->pieces.push_back(std::string(pach, cch));
    return cch;
}

/* Formats through RTFmtCallbackV and checks that the engine's total matches the text and
   that the end-of-output call came last, and only once unless a nested format ("%N") made
   its own. */
inline std::string FmtV(const char *pszFormat, va_list args, Recorder *pRec = nullptr)
{
    Recorder Local;
    Recorder *p = pRec ? pRec : &Local;
    size_t cb = RTFmtCallbackV(RecordOutput, p, nullptr, nullptr, pszFormat, args);
    std::string str = p->Text();
    EXPECT_EQ(cb, str.size()) << "format: " << pszFormat;
    EXPECT_TRUE(p->fLastWasEnd) << "format: " << pszFormat;
    if (!strchr(pszFormat, 'N'))
        EXPECT_EQ(p->cEndCalls, 1u) << "format: " << pszFormat;
    return str;
}

inline std::string Fmt(const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    std::string str = FmtV(pszFormat, args);
    va_end(args);
    return str;
}

inline std::string FmtRec(Recorder *pRec, const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    std::string str = FmtV(pszFormat, args, pRec);
    va_end(args);
    return str;
}

/* The bad-pointer marker for a pointer value, with this platform's pointer width. */
inline std::string Marker(uintptr_t uPtr, const char *pszKind)
{
    char sz[64];
    snprintf(sz, sizeof(sz), "<%0*llx%s>", (int)(sizeof(void *) * 2), (unsigned long long)uPtr, pszKind);
    return sz;
}

/* A pointer value near address zero, as a pointer (never dereferenced by the engine). */
inline const void *NearNull(uintptr_t uPtr)
{
    return reinterpret_cast<const void *>(uPtr);
}

} // namespace fmttest

#endif
