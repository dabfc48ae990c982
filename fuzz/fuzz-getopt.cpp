/* The option parser over the installer's table (and a table of every value type), and the
   installer's parse loop: any argument vector gives an option, a non-option, the end or a
   status; returned texts lie inside the arguments; the vector stays a permutation. */
#include "QarnStubCmdLine.h"
#include "QarnStubMessages.h"

#include <rt/err.h>
#include <rt/getopt.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

/* The messages unit's flags and the parse loop's messages, which go nowhere here. */
bool g_fQarnSilent = false;
uint32_t g_cQarnVerbosity = 0;
int ShowError(const char *, ...) { return 1; }
void ShowInfo(const char *, ...) {}
int ShowSyntaxError(const char *, ...) { return 2; }

#include <rt/format.h>

/* The error lines are formatted (and dropped), so the report's arguments get checked too. */
static int FormatErrorLine(const char *pszFormat, va_list va)
{
    char szLine[512];
    RTFmtToBufV(szLine, sizeof(szLine), pszFormat, va);
    return 0;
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

/* Start and end (the NUL) of every argument, sorted by start. */
std::vector<std::pair<const char *, const char *>> g_Ranges;

bool InsideAnArgument(const char *psz)
{
    auto It = std::upper_bound(g_Ranges.begin(), g_Ranges.end(), std::make_pair(psz, (const char *)UINTPTR_MAX));
    return It != g_Ranges.begin() && psz <= (It - 1)->second;
}

} /* namespace */

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pbData, size_t cbData)
{
    if (cbData < 1)
        return 0;
    uint8_t const bMode = pbData[0];
    std::vector<std::string> Args;
    Args.push_back("prog");
    std::string Current;
    for (size_t i = 1; i < cbData; i++)
    {
        if (pbData[i] == 0)
        {
            Args.push_back(Current);
            Current.clear();
        }
        else
            Current += (char)pbData[i];
    }
    Args.push_back(Current);

    std::vector<char *> Argv;
    for (std::string &Arg : Args)
        Argv.push_back(&Arg[0]);
    std::vector<char *> const Orig(Argv);
    Argv.push_back(NULL);
    g_Ranges.clear();
    for (size_t i = 0; i < Args.size(); i++)
        g_Ranges.push_back({ Orig[i], Orig[i] + Args[i].size() });
    std::sort(g_Ranges.begin(), g_Ranges.end());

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
    std::vector<char *> Sorted(Argv.begin(), Argv.end() - 1), SortedOrig(Orig);
    std::sort(Sorted.begin(), Sorted.end());
    std::sort(SortedOrig.begin(), SortedOrig.end());
    if (Sorted != SortedOrig || Argv.back() != NULL)
        abort();

    /* The installer's whole parse loop. */
    std::vector<char *> Argv2(Orig);
    Argv2.push_back(NULL);
    static QarnStubSettings s_Settings;
    g_fQarnSilent = false;
    g_cQarnVerbosity = 0;
    int rcParse = ParseCommandLine((int)Orig.size(), Argv2.data(), &s_Settings, &g_QarnVersion);
    if (rcParse != QARN_CMDLINE_CONTINUE && rcParse != 0 && rcParse != 2)
        abort();
    if (strnlen(s_Settings.szMsiParams, sizeof(s_Settings.szMsiParams)) >= sizeof(s_Settings.szMsiParams))
        abort();
    return 0;
}

const QarnVersionInfo g_QarnVersion = { 1, 0, 0, 1 };
