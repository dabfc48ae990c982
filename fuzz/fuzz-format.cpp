/* Fuzz target of the format engine: arbitrary format strings against a fixed, safe set of
   arguments. Every argument slot holds the same pointer to a zero-filled arena that starts
   with a live copy of the argument list itself, so whatever a conversion takes from the list
   is valid: an integer, a string (a short one), a UTF-16 or code-point text (ended by the
   zeros), a record (within the arena), a format for "%M" and a format plus argument list for
   "%N". Formats that could read past the arena or run for long are refused: '*' (a width from
   a pointer's bits), numbers of more than three digits, and more than 24 directives. */
#include <rt/format.h>
#include <rt/string.h>

#include <stdint.h>
#include <string.h>
#include <string>

namespace {

constexpr size_t FUZZ_ARENA_SIZE = 64 * 1024; /* > 4 bytes x 999, the largest precise read */
constexpr size_t FUZZ_MAX_DIRECTIVES = 24;
constexpr size_t FUZZ_MAX_DIGITS = 3;

alignas(16) unsigned char g_abArena[FUZZ_ARENA_SIZE];

bool IsSafeFormat(const std::string &strFormat)
{
    size_t cDirectives = 0;
    size_t cDigits = 0;
    for (char ch : strFormat)
    {
        if (ch == '*')
            return false;
        if (ch == '%' && ++cDirectives > FUZZ_MAX_DIRECTIVES)
            return false;
        cDigits = ch >= '0' && ch <= '9' ? cDigits + 1 : 0;
        if (cDigits > FUZZ_MAX_DIGITS)
            return false;
    }
    return true;
}

struct Collector
{
    std::string strText;
    unsigned cEndCalls = 0;
};

size_t CollectOutput(void *pvArg, const char *pach, size_t cch)
{
    Collector *p = static_cast<Collector *>(pvArg);
    if (!pach && !cch)
    {
        p->cEndCalls++;
        return 0;
    }
    if (cch && !pach)
        __builtin_trap();
    p->strText.append(pach, cch);
    return cch;
}

size_t SkipUnknown(void *, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, const char **ppszFormat,
                   va_list *, int, int, unsigned, char)
{
    /* Echo the unknown character, consuming no argument. */
    const char *psz = (*ppszFormat)++;
    return pfnOutput(pvArgOutput, psz, 1);
}

void FormatAll(const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    va_copy(*reinterpret_cast<va_list *>(static_cast<void *>(g_abArena)), args);

    va_list argsCopy;
    va_copy(argsCopy, args);
    Collector Coll;
    size_t cb = RTFmtCallbackV(CollectOutput, &Coll, nullptr, nullptr, pszFormat, argsCopy);
    va_end(argsCopy);
    if (cb != Coll.strText.size() || Coll.cEndCalls < 1)
        __builtin_trap();

    char szSmall[16];
    va_copy(argsCopy, args);
    ptrdiff_t rcEx = RTFmtToBufExV(szSmall, sizeof(szSmall), pszFormat, argsCopy);
    va_end(argsCopy);
    ptrdiff_t const cchFull = (ptrdiff_t)Coll.strText.size();
    if (rcEx != (cchFull < (ptrdiff_t)sizeof(szSmall) ? cchFull : -(cchFull + 1)))
        __builtin_trap();
    if (memcmp(szSmall, Coll.strText.data(), strlen(szSmall)) != 0)
        __builtin_trap();

    char *pszAlloc = nullptr;
    va_copy(argsCopy, args);
    ptrdiff_t cchAlloc = RTFmtAllocV(&pszAlloc, pszFormat, argsCopy, "fuzz");
    va_end(argsCopy);
    if (cchAlloc != cchFull || !pszAlloc || memcmp(pszAlloc, Coll.strText.data(), (size_t)cchFull) != 0)
        __builtin_trap();
    RTStrRelease(pszAlloc);

    /* With a type callback for the conversions the engine does not know. */
    Collector Coll2;
    va_copy(argsCopy, args);
    RTFmtCallbackV(CollectOutput, &Coll2, SkipUnknown, nullptr, pszFormat, argsCopy);
    va_end(argsCopy);

    va_end(*reinterpret_cast<va_list *>(static_cast<void *>(g_abArena)));
    va_end(args);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pbData, size_t cbData)
{
    if (cbData > 4096)
        return 0;
    std::string const strFormat(reinterpret_cast<const char *>(pbData), cbData);
    if (!IsSafeFormat(strFormat))
        return 0;
    void *p = g_abArena;
#define FUZZ_P8 p, p, p, p, p, p, p, p
    FormatAll(strFormat.c_str(), FUZZ_P8, FUZZ_P8, FUZZ_P8, FUZZ_P8, FUZZ_P8, FUZZ_P8,
              FUZZ_P8, FUZZ_P8, FUZZ_P8, FUZZ_P8, FUZZ_P8, FUZZ_P8);
#undef FUZZ_P8
    return 0;
}
