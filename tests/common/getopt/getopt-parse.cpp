/* The option parser: lookups, clusters, values, indexed options, "--", deferred non-options. */
#include <gtest/gtest.h>

#include <rt/err.h>
#include <rt/getopt.h>

#include <string>
#include <vector>

namespace {

// Checks RTGetOptInit, RTGetOptNext and RTGetOptNextValue against this option table. Parser owns a
// writable argument vector and the parser state, and turns each result into a short string, so
// that a whole parse can be compared as a list of strings. The tables cover the default mode;
// separate tests look at the value union, the init flags, the reordering of arguments and refused
// parameters. Several tests refer to entries here by position, such as g_aOpts[0], [2] and [4], so
// new entries belong at the end.
const RTOPTDEF g_aOpts[] =
{
    { "--path",     'p', RTOPT_TYPE_STRING },
    { "/path",      'p', RTOPT_TYPE_STRING },
    { "--silent",   's', RTOPT_TYPE_NONE },
    { NULL,         'v', RTOPT_TYPE_NONE },
    { "--count",    'n', RTOPT_TYPE_UINT32 },
    { "--ic",       'i', RTOPT_TYPE_NONE | RTOPT_FLAG_ICASE },
    { "--disk",     'd', RTOPT_TYPE_STRING | RTOPT_FLAG_INDEX },
    { "--nic",      'N', RTOPT_TYPE_STRING | RTOPT_FLAG_INDEX | RTOPT_FLAG_INDEX_DEFAULT(1) | RTOPT_FLAG_INDEX_DASH },
    { "--port",     1001, RTOPT_TYPE_NONE | RTOPT_FLAG_INDEX },
    { "--slot",     1002, RTOPT_TYPE_NONE | RTOPT_FLAG_INDEX | RTOPT_FLAG_INDEX_DEFAULT(2) },
    { "--flag",     'f', RTOPT_TYPE_BOOL },
};

/* One result of RTGetOptNext as text: "id:value", "nonopt:text", "err:rc", "end". */
struct Parser
{
    // Owns the characters that Argv points to. It must not change after construction, and a Parser
    // must not be copied, because the copied Argv would still point into the strings of the source
    // object.
    std::vector<std::string> Storage;
    // The array handed to the parser, which reorders the pointers in it when RTOPTINIT_OPTS_FIRST
    // is set.
    std::vector<char *> Argv;
    RTOPTSTATE State;
    // Which member is valid depends on the last return code, so it is read only after that code is
    // known.
    RTOPTUNION Value;

    Parser(std::vector<std::string> Args, uint32_t fFlags = 0, const RTOPTDEF *paOpts = g_aOpts,
           uint32_t cOpts = RT_ELEMENTS(g_aOpts))
        : Storage(Args)
    {
        // Done before any pointer is taken, since the insertion moves the strings. Parsing starts
        // at index 1 and so passes over this entry.
        Storage.insert(Storage.begin(), "prog");
        for (std::string &Arg : Storage)
            Argv.push_back(&Arg[0]);
        // Terminates the vector but is not part of the count, which comes from Storage.
        Argv.push_back(NULL);
        EXPECT_EQ(RTGetOptInit(&State, (int)Storage.size(), Argv.data(), paOpts, cOpts, 1, fFlags), 0);
    }

    std::string Next()
    {
        int rc = RTGetOptNext(&State, &Value);
        return Describe(rc);
    }

    // Reads State and Value as the last RTGetOptNext left them, so it has to run before another
    // call changes them.
    std::string Describe(int rc)
    {
        if (rc == 0)
            return "end";
        // Must be tested before the branches below, which would print this status as an error or
        // as an option id.
        if (rc == RTINF_ARG_NOT_OPTION)
            return "nonopt:" + std::string(Value.psz);
        if (rc < 0)
            return "err:" + std::to_string(rc);
        // Ids below 128 are shown as their character and larger ones in decimal: 's' gives "s",
        // 1001 gives "1001".
        std::string Result = rc < 128 ? std::string(1, (char)rc) : std::to_string(rc);
        const RTOPTDEF *pDef = State.pDef;
        // Holds for the built-in options as well: "-h" and "-V" also come with a definition. The
        // check does not stop the test, so the branches below test pDef again.
        EXPECT_NE(pDef, nullptr);
        if (pDef && (pDef->fFlags & RTOPT_TYPE_MASK) == RTOPT_TYPE_STRING)
            Result += ":" + std::string(Value.psz);
        else if (pDef && (pDef->fFlags & RTOPT_TYPE_MASK) == RTOPT_TYPE_UINT32)
            Result += ":" + std::to_string(Value.u32);
        else if (pDef && (pDef->fFlags & RTOPT_TYPE_MASK) == RTOPT_TYPE_BOOL)
            Result += Value.f ? ":true" : ":false";
        // UINT32_MAX stands for "no index", which leaves 4294967294 as the largest usable one:
        // "--disk4294967294=x" gives "d:x#4294967294".
        if (State.uIndex != UINT32_MAX)
            Result += "#" + std::to_string(State.uIndex);
        return Result;
    }

    std::vector<std::string> All()
    {
        std::vector<std::string> Results;
        // The limit ends the loop for input that never reaches "end": an unknown character inside
        // a cluster is reported again on each call.
        for (int i = 0; i < 64; i++)
        {
            Results.push_back(Next());
            if (Results.back() == "end")
                break;
        }
        return Results;
    }

    // Reads the pointers in Argv rather than Storage, because reordering moves only the pointers.
    // The program name and the closing null are left out.
    std::vector<std::string> Vector() const
    {
        std::vector<std::string> Result;
        // Written as i + 1 < size, which cannot wrap around the way size - 1 would for an empty
        // vector.
        for (size_t i = 1; i + 1 < Argv.size(); i++)
            Result.push_back(Argv[i]);
        return Result;
    }
};

using Strings = std::vector<std::string>;

struct ParseCase
{
    Strings Args;
    Strings Expected;
};

// In the error texts, -825 is an unknown option and -826 a missing value. A cluster goes on as
// long as its options take no value; the first one that does takes the rest. "-spVALUE" gives "s",
// then "p" with "VALUE", whereas "-sp" followed by "VALUE" takes the next argument. A value option
// also accepts an argument that looks like an option: "--path" followed by "--silent" yields
// "p:--silent".
const ParseCase g_aParseCases[] =
{
    { { "--path=C:\\x" },               { "p:C:\\x", "end" } },
    { { "--path:C:\\x" },               { "p:C:\\x", "end" } },
    { { "--path", "C:\\x" },            { "p:C:\\x", "end" } },
    { { "--path=" },                    { "p:", "end" } },
    { { "--path", "--silent" },         { "p:--silent", "end" } },
    { { "--path" },                     { "err:-826", "end" } },
    { { "/path:C:\\x" },                { "p:C:\\x", "end" } },
    { { "/s" },                         { "nonopt:/s", "end" } },
    { { "--pathX" },                    { "err:-825", "end" } },
    { { "-p", "v" },                    { "p:v", "end" } },
    { { "-pVALUE" },                    { "p:VALUE", "end" } },
    { { "-p=VALUE" },                   { "p:VALUE", "end" } },
    { { "-p:" },                        { "p:", "end" } },
    { { "-sv" },                        { "s", "v", "end" } },
    { { "-svs", "x" },                  { "s", "v", "s", "nonopt:x", "end" } },
    { { "-sp", "VALUE", "z" },          { "s", "p:VALUE", "nonopt:z", "end" } },
    { { "-spVALUE", "z" },              { "s", "p:VALUE", "nonopt:z", "end" } },
    { { "-sp=VALUE" },                  { "s", "p:VALUE", "end" } },
    { { "-sp" },                        { "s", "err:-826", "end" } },
    { { "-sz" },                        { "s", "err:-825", "err:-825" } },
    { { "-z" },                         { "err:-825", "end" } },
    { { "-" },                          { "err:-825", "end" } },
    { { "" },                           { "nonopt:", "end" } },
    { { "--silent=1" },                 { "err:-825", "end" } },
    { { "--SILENT" },                   { "err:-825", "end" } },
    { { "--IC" },                       { "i", "end" } },
    { { "--iC" },                       { "i", "end" } },
    { { "-\xE2\x80\x90" "ic" },        { "i", "end" } },
    { { "\xE2\x80\x90\xE2\x80\x90silent" }, { "s", "end" } },
    { { "\xE2\x88\x92\xEF\xBC\x8Dsilent" }, { "s", "end" } },       /* U+2212, U+FF0D */
    { { "\xE2\x80\x95\xE2\x80\x95silent" }, { "nonopt:\xE2\x80\x95\xE2\x80\x95silent", "end" } }, /* U+2015 is no dash */
    { { "\xE2\x80\x90s" },              { "s", "end" } },
    { { "\xE2\x80\x90z" },              { "nonopt:\xE2\x80\x90z", "end" } },
    { { "\xE2\x80\x90\xE2\x80\x90", "-s" }, { "nonopt:-s", "end" } },
    { { "--", "-s", "--" },             { "nonopt:-s", "nonopt:--", "end" } },
    { { "-s", "--" },                   { "s", "end" } },
    { { "-?" },                         { "h", "end" } },
    { { "-h" },                         { "h", "end" } },
    { { "-V" },                         { "V", "end" } },
    { { "--help", "-help", "--version", "-version" }, { "h", "h", "V", "V", "end" } },
    { { "--Help" },                     { "err:-825", "end" } },
    { { "--count=42" },                 { "n:42", "end" } },
    { { "--count", "0x2A" },            { "n:42", "end" } },
    { { "--count=4294967296" },         { "err:-827", "end" } },
    { { "-n42" },                       { "n:42", "end" } },
    { { "--flag=yes", "--flag", "OFF" },{ "f:true", "f:false", "end" } },
    { { "--flag=maybe" },               { "err:-825", "end" } },
    /* Indexed options. */
    { { "--disk2=foo" },                { "d:foo#2", "end" } },
    { { "--disk2", "foo" },             { "d:foo#2", "end" } },
    { { "--disk2:" },                   { "d:#2", "end" } },
    { { "--disk=foo" },                 { "err:-827", "end" } },
    { { "--disk" },                     { "err:-829", "end" } },
    { { "--disk2" },                    { "err:-826", "end" } },
    { { "--disk99999999999=x" },        { "err:-827", "end" } },
    { { "--disk4294967294=x" },         { "d:x#4294967294", "end" } },
    { { "--disk4294967296=x" },         { "err:-827", "end" } },
    { { "--disk-2=x" },                 { "err:-825", "end" } },
    { { "--nic=foo" },                  { "N:foo#1", "end" } },
    { { "--nic", "foo" },               { "N:foo#1", "end" } },
    { { "--nic-3=foo" },                { "N:foo#3", "end" } },
    { { "--nic\xE2\x80\x93" "4", "bar" }, { "N:bar#4", "end" } },
    { { "--nic-=foo" },                 { "err:-825", "end" } },
    { { "--port7" },                    { "1001#7", "end" } },
    { { "--port" },                     { "err:-829", "end" } },
    { { "--port99999999999" },          { "err:-827", "end" } },
    { { "--port4294967296" },           { "err:-827", "end" } },
    { { "--port7x" },                   { "err:-825", "end" } },
    { { "--slot" },                     { "1002", "end" } },
    { { "--slot5" },                    { "1002#5", "end" } },
};

TEST(GetOptParse, Table)
{
    for (const ParseCase &Case : g_aParseCases)
    {
        std::string Trace;
        for (const std::string &Arg : Case.Args)
            Trace += "[" + Arg + "] ";
        SCOPED_TRACE(Trace);
        Parser P(Case.Args);
        Strings Results;
        // Calls Next exactly as often as results are expected instead of using All, because the
        // "-sz" row never ends: its third call repeats the error for 'z'.
        for (size_t i = 0; i < Case.Expected.size(); i++)
            Results.push_back(P.Next());
        EXPECT_EQ(Results, Case.Expected);
        /* Default mode never reorders the caller's vector. */
        EXPECT_EQ(P.Vector(), Case.Args);
    }
}

// Shows what the union holds for each kind of result: the definition when a known option fails or
// takes no value, and the argument text when the option is unknown.
TEST(GetOptParse, ValueAndFailureStateInUnion)
{
    Parser P({ "--path" });
    EXPECT_EQ(RTGetOptNext(&P.State, &P.Value), RTERR_ARG_VALUE_MISSING);
    EXPECT_EQ(P.Value.pDef, &g_aOpts[0]);
    // The state names a definition only for a returned option; after a failure, the union is the
    // place to look.
    EXPECT_EQ(P.State.pDef, nullptr);

    Parser P2({ "--count=x" });
    EXPECT_EQ(RTGetOptNext(&P2.State, &P2.Value), RTERR_ARG_BAD_FORMAT);
    // Entry 4 is "--count", whose value "x" is not a number.
    EXPECT_EQ(P2.Value.pDef, &g_aOpts[4]);

    Parser P3({ "-q" });
    EXPECT_EQ(RTGetOptNext(&P3.State, &P3.Value), RTERR_ARG_UNKNOWN_OPTION);
    EXPECT_STREQ(P3.Value.psz, "-q");

    Parser P4({ "--silent" });
    EXPECT_EQ(RTGetOptNext(&P4.State, &P4.Value), 's');
    EXPECT_EQ(P4.Value.pDef, &g_aOpts[2]);
    EXPECT_EQ(P4.State.pDef, &g_aOpts[2]);
}

// An argument whose first character cannot be decoded gives the decoder's status instead of an
// option error. It is still consumed, so the following call goes on with "-s".
TEST(GetOptParse, InvalidUtf8ArgumentReturnsDecoderStatus)
{
    Parser P({ "\xC3", "-s" });
    EXPECT_EQ(P.Next(), "err:" + std::to_string(RTERR_INVALID_UTF8_ENCODING));
    EXPECT_EQ(P.Value.u64, 0U);
    EXPECT_EQ(P.Next(), "s");
    /* Not at the start: a long name just does not match. */
    Parser P2({ "--sil\xC3" });
    EXPECT_EQ(P2.Next(), "err:-825");
}

// The single-character entry comes first in the table, yet "-x" still matches the entry whose full
// name is "-x". Table order therefore does not decide between the two kinds of match.
TEST(GetOptParse, LongNameBeatsSingleCharacter)
{
    const RTOPTDEF aOpts[] = { { NULL, 'x', RTOPT_TYPE_NONE }, { "-x", 1000, RTOPT_TYPE_NONE } };
    Parser P({ "-x" }, 0, aOpts, RT_ELEMENTS(aOpts));
    EXPECT_EQ(P.Next(), "1000");
}

TEST(GetOptParse, NoStdOpts)
{
    Parser P({ "--help", "-?", "-h", "-V" }, RTOPTINIT_NO_STD_OPTS);
    // With the built-in options off, each of the four is an ordinary unknown option and the parse
    // still reaches its end.
    EXPECT_EQ(P.All(), (Strings{ "err:-825", "err:-825", "err:-825", "err:-825", "end" }));
    /* A caller's own 'h' comes before the built-in one. */
    const RTOPTDEF aOpts[] = { { "--hello", 'h', RTOPT_TYPE_STRING } };
    // If the built-in help option won, the result would be a plain "h"; the caller's entry takes a
    // value, so the rest of the cluster becomes "X".
    Parser P2({ "-hX" }, 0, aOpts, RT_ELEMENTS(aOpts));
    EXPECT_EQ(P2.Next(), "h:X");
}

TEST(GetOptParse, OptsFirstReordersAndDefers)
{
    // Non-options are held back while the options behind them are returned, then delivered in
    // their original order.
    Parser P({ "A", "-s", "B", "-v" }, RTOPTINIT_OPTS_FIRST);
    EXPECT_EQ(P.All(), (Strings{ "s", "v", "nonopt:A", "nonopt:B", "end" }));
    // The caller's array now has the options in front, with the order inside each group kept. All
    // has to run first, since the moves happen during parsing.
    EXPECT_EQ(P.Vector(), (Strings{ "-s", "-v", "A", "B" }));

    Parser P2({ "A", "-s", "B", "-v" });
    EXPECT_EQ(P2.All(), (Strings{ "nonopt:A", "s", "nonopt:B", "v", "end" }));
    // Same input without the flag: results come in the order of the arguments and the array stays
    // as it was.
    EXPECT_EQ(P2.Vector(), (Strings{ "A", "-s", "B", "-v" }));

    /* A value argument is taken from behind the deferred non-options. */
    Parser P3({ "A", "B", "--path", "V", "C", "-s" }, RTOPTINIT_OPTS_FIRST);
    EXPECT_EQ(P3.All(), (Strings{ "p:V", "s", "nonopt:A", "nonopt:B", "nonopt:C", "end" }));
    // "--path" and its value "V" move together, so the pair is still adjacent and the array can be
    // parsed again with the same meaning.
    EXPECT_EQ(P3.Vector(), (Strings{ "--path", "V", "-s", "A", "B", "C" }));

    /* "--" after deferred ones: they come first, then everything after the marker. */
    Parser P4({ "A", "-s", "B", "--", "-v", "C" }, RTOPTINIT_OPTS_FIRST);
    // The "-v" behind the marker comes back as a non-option, and the marker itself is not
    // reported.
    EXPECT_EQ(P4.All(), (Strings{ "s", "nonopt:A", "nonopt:B", "nonopt:-v", "nonopt:C", "end" }));

    /* Unknown dashed arguments are reported, not deferred. */
    Parser P5({ "A", "-q", "\xE2\x80\x90q" }, RTOPTINIT_OPTS_FIRST);
    // The second one starts with U+2010. In default mode such an unknown argument is returned as a
    // non-option, as the "\xE2\x80\x90z" row of the table shows, but here it is an error.
    EXPECT_EQ(P5.All(), (Strings{ "err:-825", "err:-825", "nonopt:A", "end" }));

    /* Clusters in the middle of deferred arguments. */
    Parser P6({ "A", "-svp", "X", "B" }, RTOPTINIT_OPTS_FIRST);
    // The value of 'p' is the next argument, "X", even though "A" is already held back at that
    // point.
    EXPECT_EQ(P6.All(), (Strings{ "s", "v", "p:X", "nonopt:A", "nonopt:B", "end" }));

    Parser P7({ "A", "B" }, RTOPTINIT_OPTS_FIRST);
    EXPECT_EQ(P7.All(), (Strings{ "nonopt:A", "nonopt:B", "end" }));
}

// RTGetOptNextValue takes the next argument as a value for the option just returned, so it is
// called after a successful RTGetOptNext. The argument is consumed and does not show up again as a
// non-option.
TEST(GetOptParse, NextValue)
{
    Parser P({ "--silent", "x", "--silent" });
    EXPECT_EQ(P.Next(), "s");
    EXPECT_EQ(RTGetOptNextValue(&P.State, &P.Value, RTOPT_TYPE_STRING), 0);
    EXPECT_STREQ(P.Value.psz, "x");
    EXPECT_EQ(P.Next(), "s");
    // Filled with ones so that the zero checked below can only come from the failing call.
    P.Value.u64 = ~0ULL;
    EXPECT_EQ(RTGetOptNextValue(&P.State, &P.Value, RTOPT_TYPE_STRING), RTERR_ARG_VALUE_MISSING);
    EXPECT_EQ(P.Value.u64, 0U);

    // A type without a value makes no sense here, and the next line shows that extra bits beside
    // the type are refused too.
    EXPECT_EQ(RTGetOptNextValue(&P.State, &P.Value, RTOPT_TYPE_NONE), RTERR_INVALID_PARAMETER);
    EXPECT_EQ(RTGetOptNextValue(&P.State, &P.Value, RTOPT_TYPE_STRING | 0x100), RTERR_INVALID_PARAMETER);

    Parser P2({ "--silent", "7x" });
    EXPECT_EQ(P2.Next(), "s");
    EXPECT_EQ(RTGetOptNextValue(&P2.State, &P2.Value, RTOPT_TYPE_UINT8), RTERR_ARG_BAD_FORMAT);
    // A failed conversion names the option the value was meant for, here "--silent", although that
    // entry itself takes no value.
    EXPECT_EQ(P2.Value.pDef, &g_aOpts[2]);

    /* With deferred non-options the value is the argument after them. */
    Parser P3({ "A", "B", "-s", "V", "C" }, RTOPTINIT_OPTS_FIRST);
    EXPECT_EQ(P3.Next(), "s");
    EXPECT_EQ(RTGetOptNextValue(&P3.State, &P3.Value, RTOPT_TYPE_STRING), 0);
    EXPECT_STREQ(P3.Value.psz, "V");
    // "V" is missing from the rest because it was used up, while "A" and "B" are still pending and
    // come out ahead of "C".
    EXPECT_EQ(P3.All(), (Strings{ "nonopt:A", "nonopt:B", "nonopt:C", "end" }));
}

TEST(GetOptParse, InitRefusals)
{
    RTOPTSTATE State;
    char *apsz[] = { (char *)"prog", NULL };
    // Flag value 4 is refused, whereas 3 is accepted further down.
    EXPECT_EQ(RTGetOptInit(&State, 1, apsz, g_aOpts, RT_ELEMENTS(g_aOpts), 1, 4), RTERR_INVALID_PARAMETER);
    EXPECT_EQ(RTGetOptInit(&State, -1, apsz, g_aOpts, RT_ELEMENTS(g_aOpts), 1, 0), RTERR_INVALID_PARAMETER);
    EXPECT_EQ(RTGetOptInit(&State, 1, apsz, g_aOpts, RT_ELEMENTS(g_aOpts), -1, 0), RTERR_INVALID_PARAMETER);
    /* A null entry inside the count ends the vector. */
    char *apszHole[] = { (char *)"prog", (char *)"-s", NULL, (char *)"-v" };
    // The count says four, but the entry at index 2 is null, so the stored count becomes 2 and
    // "-v" is never reached.
    ASSERT_EQ(RTGetOptInit(&State, 4, apszHole, g_aOpts, RT_ELEMENTS(g_aOpts), 1, 0), 0);
    EXPECT_EQ(State.cArgs, 2);
    RTOPTUNION ValueHole;
    EXPECT_EQ(RTGetOptNext(&State, &ValueHole), 's');
    EXPECT_EQ(RTGetOptNext(&State, &ValueHole), 0);

    // A first index beyond the single argument is accepted; the parse is simply at its end, and
    // the first call returns 0.
    ASSERT_EQ(RTGetOptInit(&State, 1, apsz, g_aOpts, RT_ELEMENTS(g_aOpts), 5, 3), 0);
    EXPECT_EQ(State.uIndex, UINT32_MAX);
    EXPECT_EQ(State.cNonOptions, 0);
    RTOPTUNION Value;
    EXPECT_EQ(RTGetOptNext(&State, &Value), 0);
}

} /* namespace */
