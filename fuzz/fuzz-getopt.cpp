/* The option parser over the installer's table (and a table of every value type), and the
   installer's parse loop: any argument vector gives an option, a non-option, the end or a
   status; returned texts lie inside the arguments; the vector stays a permutation. */
#include "QarnStubCmdLine.h"
#include "QarnStubMessages.h"

#include <rt/err.h>
#include <rt/getopt.h>

#include <stdlib.h>
#include <string.h>

#include <sanitizer/asan_interface.h>

#include <utility>
#include <vector>

/* The parse loop's messages, which go nowhere here. */
QarnExitCode ShowError(const char *, ...) { return QARN_EXIT_FAILURE; }
void ShowInfo(const char *, ...) {}
QarnExitCode ShowSyntaxError(const char *, ...) { return QARN_EXIT_SYNTAX_ERROR; }

#include <rt/format.h>

/* The error lines are formatted (and dropped), so the report's arguments get checked too. */
static void FormatErrorLine(const char *pszFormat, va_list va)
{
    char szLine[512];
    RTFmtToBufV(szLine, sizeof(szLine), pszFormat, va);
}

namespace {

const RTOPTDEF g_aTypedOptions[] =
{
    { "--s",   1, RTOPT_TYPE_STRING },
    { "--i8",  2, RTOPT_TYPE_INT8 },
    { "--u8",  3, RTOPT_TYPE_UINT8 | RTOPT_FLAG_HEX },
    { "--i16", 4, RTOPT_TYPE_INT16 | RTOPT_FLAG_OCT },
    { "--u16", 5, RTOPT_TYPE_UINT16 | RTOPT_FLAG_DEC },
    { "--i32", 6, RTOPT_TYPE_INT32 },
    { "--u32", 7, RTOPT_TYPE_UINT32 },
    { "--i64", 8, RTOPT_TYPE_INT64 },
    { "--u64", 9, RTOPT_TYPE_UINT64 },
    { "--ip",  10, RTOPT_TYPE_IPV4_ADDR },
    { "--net", 11, RTOPT_TYPE_IPV4_CIDR },
    { "--mac", 14, RTOPT_TYPE_MAC_ADDR },
    { "--uuid", 15, RTOPT_TYPE_UUID },
    { "--on",  16, RTOPT_TYPE_ON_OFF },
    { "--b",   17, RTOPT_TYPE_BOOL | RTOPT_FLAG_ICASE },
    { "--p32", 18, RTOPT_TYPE_UINT32_PAIR },
    { "--p64", 19, RTOPT_TYPE_UINT64_PAIR | RTOPT_FLAG_HEX },
    { "--o32", 20, RTOPT_TYPE_UINT32_OPT_PAIR },
    { "--o64", 21, RTOPT_TYPE_UINT64_OPT_PAIR | RTOPT_FLAG_OCT },
    { "--disk", 'd', RTOPT_TYPE_STRING | RTOPT_FLAG_INDEX },
    { "--nic", 'n', RTOPT_TYPE_UINT8 | RTOPT_FLAG_INDEX | RTOPT_FLAG_INDEX_DEFAULT(2) | RTOPT_FLAG_INDEX_DASH },
    { "--port", 'o', RTOPT_TYPE_NONE | RTOPT_FLAG_INDEX | RTOPT_FLAG_INDEX_DEFAULT(0) },
    { NULL, 'z', RTOPT_TYPE_NONE },
    { NULL, 'y', RTOPT_TYPE_STRING },
};

/* The arguments lie in one block, each on its own 8-byte granule with a poisoned gap behind
   its NUL, so AddressSanitizer stops any read past an argument's end, and which argument a
   byte belongs to is one table look-up instead of a search. */
constexpr size_t kcbGranule = 8;
char *g_pbArgs;
size_t g_cbArgs;
std::vector<int32_t> g_aiArgOfByte;     /* argument index per byte, -1 in the gaps */
std::vector<char *> g_apszArgs;

void LayOutArguments(const uint8_t *pbData, size_t cbData)
{
    static const char s_szProg[] = "prog";
    std::vector<std::pair<const char *, size_t>> Texts;
    Texts.push_back({ s_szProg, sizeof(s_szProg) - 1 });
    const char *pchStart = (const char *)pbData + 1;
    for (const char *pch = pchStart; pch < (const char *)pbData + cbData; pch++)
        if (*pch == '\0')
        {
            Texts.push_back({ pchStart, (size_t)(pch - pchStart) });
            pchStart = pch + 1;
        }
    Texts.push_back({ pchStart, (size_t)((const char *)pbData + cbData - pchStart) });

    g_cbArgs = 0;
    for (auto &Text : Texts)
        g_cbArgs += (Text.second + 1 + kcbGranule - 1) / kcbGranule * kcbGranule + kcbGranule;
    g_pbArgs = (char *)malloc(g_cbArgs);
    g_aiArgOfByte.assign(g_cbArgs, -1);
    g_apszArgs.clear();
    size_t off = 0;
    for (auto &Text : Texts)
    {
        char *psz = g_pbArgs + off;
        memcpy(psz, Text.first, Text.second);
        psz[Text.second] = '\0';
        for (size_t i = 0; i <= Text.second; i++)
            g_aiArgOfByte[off + i] = (int32_t)g_apszArgs.size();
        g_apszArgs.push_back(psz);
        size_t const offGap = off + Text.second + 1;
        off = (offGap + kcbGranule - 1) / kcbGranule * kcbGranule + kcbGranule;
        ASAN_POISON_MEMORY_REGION(g_pbArgs + offGap, off - offGap);
    }
}

void FreeArguments()
{
    ASAN_UNPOISON_MEMORY_REGION(g_pbArgs, g_cbArgs);
    free(g_pbArgs);
    g_pbArgs = NULL;
}

/* Index of the argument that holds psz (its NUL included), or -1. */
int32_t ArgumentOf(const char *psz)
{
    if (psz < g_pbArgs || psz >= g_pbArgs + g_cbArgs)
        return -1;
    return g_aiArgOfByte[(size_t)(psz - g_pbArgs)];
}

bool InsideAnArgument(const char *psz)
{
    return ArgumentOf(psz) >= 0;
}

/* The vector holds every argument's start exactly once, in any order. */
bool IsPermutation(char * const *papszArgs, size_t cArgs)
{
    if (cArgs != g_apszArgs.size())
        return false;
    std::vector<bool> afSeen(cArgs, false);
    for (size_t i = 0; i < cArgs; i++)
    {
        int32_t const iArg = ArgumentOf(papszArgs[i]);
        if (iArg < 0 || papszArgs[i] != g_apszArgs[(size_t)iArg] || afSeen[(size_t)iArg])
            return false;
        afSeen[(size_t)iArg] = true;
    }
    return true;
}

} /* namespace */

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pbData, size_t cbData)
{
    if (cbData < 1)
        return 0;
    uint8_t const bMode = pbData[0];
    LayOutArguments(pbData, cbData);
    std::vector<char *> const Orig(g_apszArgs);
    std::vector<char *> Argv(Orig);
    Argv.push_back(NULL);

    bool const fTyped = bMode & 4;
    const RTOPTDEF *paOpts = fTyped ? g_aTypedOptions : g_aQarnOptions;
    uint32_t const cOpts = fTyped ? RT_ELEMENTS(g_aTypedOptions) : RT_ELEMENTS(g_aQarnOptions);

    RTGetOptSetErrorOutput(FormatErrorLine);
    RTOPTSTATE State;
    if (RTGetOptInit(&State, (int)Orig.size(), Argv.data(), paOpts, cOpts, 1, bMode & 3) != 0)
        abort();
    RTOPTUNION Value;
    for (unsigned cCalls = 0; cCalls < 4 * Orig.size() + 8; cCalls++)
    {
        int rc = RTGetOptNext(&State, &Value);
        if (State.iNext < 0 || State.iNext > State.cArgs + 1)
            abort();
        if (rc == 0)
            break;
        if (rc == RTINF_ARG_NOT_OPTION || rc == RTERR_ARG_UNKNOWN_OPTION)
        {
            if (!InsideAnArgument(Value.psz))
                abort();
        }
        else if (rc > 0)
        {
            if (!State.pDef || State.pDef->iShort != rc)
                abort();
            if ((State.pDef->fFlags & RTOPT_TYPE_MASK) == RTOPT_TYPE_STRING && !InsideAnArgument(Value.psz))
                abort();
            if ((bMode & 8) && RTGetOptNextValue(&State, &Value, RTOPT_TYPE_STRING) == 0
                && !InsideAnArgument(Value.psz))
                abort();
        }
        RTGetOptReportError(rc, &Value);
    }

    /* Reordering moves pointers only. */
    if (!IsPermutation(Argv.data(), Argv.size() - 1) || Argv.back() != NULL)
        abort();

    /* The installer's whole parse loop. */
    std::vector<char *> Argv2(Orig);
    Argv2.push_back(NULL);
    static QarnStubSettings s_Settings;
    static const QarnVersionInfo s_Version = { 1, 0, 0, 1 };
    int rcParse = ParseCommandLine((int)Orig.size(), Argv2.data(), &s_Settings, &s_Version);
    FollowRunSettings(nullptr);
    if (rcParse != QARN_CMDLINE_CONTINUE && rcParse != 0 && rcParse != 2)
        abort();
    if (strnlen(s_Settings.szMsiParams, sizeof(s_Settings.szMsiParams)) >= sizeof(s_Settings.szMsiParams))
        abort();
    FreeArguments();
    return 0;
}
