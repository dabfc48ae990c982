/* Splitting a command line by the Microsoft C run-time rules. */
#include <gtest/gtest.h>

#include <rt/err.h>
#include <rt/getopt.h>

#include <string>
#include <vector>

namespace {

// Runs command lines through RTGetOptArgvSplit and compares the resulting arguments with tables
// and hand-written lists. The Split helper does the call, copies the arguments into strings, frees
// the vector and returns status and copies together, so most tests never handle the raw vector.
// Tests that look at the vector itself, at untouched outputs or at pointers into the input call
// the function directly and free the result themselves.
struct SplitResult
{
    int rc;
    std::vector<std::string> args;
};

// On failure the returned args stay empty, so callers check rc before they compare the list.
SplitResult Split(const char *pszCmdLine, uint32_t fFlags = 0, const char *pszSeparators = NULL)
{
    SplitResult Result;
    char **papszArgv = NULL;
    int cArgs = -1;
    // In-place splitting works in the caller's buffer, and string literals must not be written to,
    // so that mode gets this private copy. It has to outlive the loop below, since the entries
    // then point into it.
    std::string InPlace(pszCmdLine);
    Result.rc = RTGetOptArgvSplit(&papszArgv, &cArgs, fFlags & RTARGV_IN_PLACE ? &InPlace[0] : pszCmdLine,
                                  fFlags, pszSeparators);
    // A failed call stores nothing in papszArgv, so there is neither anything to read nor anything
    // to free.
    if (Result.rc == 0)
    {
        for (int i = 0; i < cArgs; i++)
        {
            EXPECT_NE(papszArgv[i], nullptr);
            Result.args.push_back(papszArgv[i]);
        }
        // The vector ends with a null entry that cArgs does not count.
        EXPECT_EQ(papszArgv[cArgs], nullptr);
        // Takes the same flags as the split, because the in-place vector does not own its strings
        // in the same way as the copying one.
        RTGetOptArgvFreeEx(papszArgv, fFlags);
    }
    return Result;
}

struct SplitCase
{
    const char *pszCmdLine;
    std::vector<std::string> expected;
};

// Backslashes are special only in front of a quote: each pair gives one backslash, and an odd one
// left over makes the quote literal. Three backslashes and a quote thus give one backslash and a
// quote character, while four give two backslashes and a quote that opens or closes quoting.
// Inside quotes, a doubled quote gives one quote character and quoting goes on.
const SplitCase g_aSplitCases[] =
{
    { "a b",                        { "a", "b" } },
    { "  a \t b  ",                 { "a", "b" } },
    { "a\r\nb\n",                   { "a", "b" } },
    { "\"a b\" c",                  { "a b", "c" } },
    { "a\"b c\"d",                  { "ab cd" } },
    { "\"\"",                       { "" } },
    { "x \"\" y",                   { "x", "", "y" } },
    { "\"a\"\"b\"",                 { "a\"b" } },
    { "\"a\"\"b c\"",               { "a\"b c" } },         /* quoting continues after "" */
    { "a\"\"b",                     { "ab" } },             /* outside quotes: open, close */
    { "a\\\\\\\"b",                 { "a\\\"b" } },         /* 3 backslashes + quote */
    { "a\\\\\"b c\"",               { "a\\b c" } },         /* 2 backslashes + quote */
    { "a\\\\b",                     { "a\\\\b" } },
    { "a\\\\",                      { "a\\\\" } },
    { "a\\\"",                      { "a\"" } },
    { "\\\\\\\\\"x\"",              { "\\\\x" } },          /* 4 backslashes + quote */
    { "C:\\Program Files\\x",       { "C:\\Program", "Files\\x" } },
    { "\"C:\\Program Files\\\\\"",  { "C:\\Program Files\\" } },
    { "\"abc",                      { "abc" } },
    { "\"a b",                      { "a b" } },
    { "\"",                         { "" } },
    { "\"\"\"",                     { "\"" } },
    { "\"\"\"\"",                   { "\"" } },
    { "\"a\tb\"",                   { "a\tb" } },
    { "a\xC3\xA9 \xE2\x80\x90x",    { "a\xC3\xA9", "\xE2\x80\x90x" } },
    { "\"\xE2\x82\xAC \xE2\x82\xAC\"", { "\xE2\x82\xAC \xE2\x82\xAC" } },
    { "",                           { } },
    { " \t\r\n ",                   { } },
};

TEST(ArgvSplit, TableCopyAndInPlace)
{
    for (const SplitCase &Case : g_aSplitCases)
        for (uint32_t fFlags : { 0U, (uint32_t)RTARGV_IN_PLACE })
        {
            // Names the row and mode in a failure message, since both loops share the same
            // assertions.
            SCOPED_TRACE(testing::Message() << "cmdline [" << Case.pszCmdLine << "] flags " << fFlags);
            SplitResult Result = Split(Case.pszCmdLine, fFlags);
            ASSERT_EQ(Result.rc, 0);
            EXPECT_EQ(Result.args, Case.expected);
        }
}

TEST(ArgvSplit, EmptyInputGivesVectorWithOnlyNull)
{
    char **papszArgv = NULL;
    // Starts at -1 so that the 0 checked below must have been stored by the call.
    int cArgs = -1;
    ASSERT_EQ(RTGetOptArgvSplit(&papszArgv, &cArgs, "   ", 0, NULL), 0);
    EXPECT_EQ(cArgs, 0);
    ASSERT_NE(papszArgv, nullptr);
    EXPECT_EQ(papszArgv[0], nullptr);
    RTGetOptArgvFree(papszArgv);
}

TEST(ArgvSplit, ManyArgumentsGrowTheVector)
{
    // The counts sit on both sides of 32 and 64. The closing null needs a slot as well, so 31
    // arguments fill 32 entries and 32 arguments need 33.
    for (int cWanted : { 31, 32, 33, 40, 64, 65, 200 })
    {
        std::string CmdLine;
        for (int i = 0; i < cWanted; i++)
            CmdLine += "arg" + std::to_string(i) + " ";
        SplitResult Result = Split(CmdLine.c_str());
        ASSERT_EQ(Result.rc, 0);
        // Has to stop the test on a mismatch, because the loop below indexes args up to cWanted.
        ASSERT_EQ((int)Result.args.size(), cWanted);
        for (int i = 0; i < cWanted; i++)
            EXPECT_EQ(Result.args[i], "arg" + std::to_string(i));
    }
}

TEST(ArgvSplit, CallerSeparators)
{
    /* A no-break space as separator, ASCII space then an ordinary character. */
    SplitResult Result = Split("a\xC2\xA0" "b c", 0, "\xC2\xA0");
    ASSERT_EQ(Result.rc, 0);
    EXPECT_EQ(Result.args, (std::vector<std::string>{ "a", "b c" }));

    // A run of separators counts as one: ";;" produces no empty argument between "b" and "c".
    Result = Split("a,b;;c", 0, ",;");
    ASSERT_EQ(Result.rc, 0);
    EXPECT_EQ(Result.args, (std::vector<std::string>{ "a", "b", "c" }));

    /* Inside quotes a separator is text. */
    Result = Split("\"a,b\",c", 0, ",");
    ASSERT_EQ(Result.rc, 0);
    EXPECT_EQ(Result.args, (std::vector<std::string>{ "a,b", "c" }));
}

TEST(ArgvSplit, Refusals)
{
    // Recognizable values that the refused calls must leave alone; they are compared again at the
    // end and the pointer is never followed.
    char **papszArgv = (char **)0x1234;
    int cArgs = 77;
    EXPECT_EQ(RTGetOptArgvSplit(&papszArgv, &cArgs, "a", 1, NULL), RTERR_INVALID_FLAGS);
    EXPECT_EQ(RTGetOptArgvSplit(&papszArgv, &cArgs, "a", 2, NULL), RTERR_INVALID_FLAGS);
    EXPECT_EQ(RTGetOptArgvSplit(&papszArgv, &cArgs, "a", 0, ""), RTERR_INVALID_PARAMETER);
    /* Invalid UTF-8 between arguments, inside an argument and inside quotes. */
    for (const char *psz : { "\xFF a", "a\xC3", "ab \"c\x80\"", "a b\xE2\x82" })
    {
        SCOPED_TRACE(psz);
        EXPECT_EQ(RTGetOptArgvSplit(&papszArgv, &cArgs, psz, 0, NULL), RTERR_INVALID_UTF8_ENCODING);
    }
    /* Nothing stored on failure. */
    EXPECT_EQ(papszArgv, (char **)0x1234);
    EXPECT_EQ(cArgs, 77);
}

TEST(ArgvSplit, InPlaceEntriesPointIntoTheInput)
{
    char szCmdLine[] = "one \"two three\" four";
    char **papszArgv = NULL;
    int cArgs = 0;
    ASSERT_EQ(RTGetOptArgvSplit(&papszArgv, &cArgs, szCmdLine, RTARGV_IN_PLACE, NULL), 0);
    ASSERT_EQ(cArgs, 3);
    for (int i = 0; i < cArgs; i++)
    {
        // With the upper bound below, this shows that the entries were not copied elsewhere.
        EXPECT_GE(papszArgv[i], szCmdLine);
        EXPECT_LT(papszArgv[i], szCmdLine + sizeof(szCmdLine));
    }
    // The text ends where the closing quote stood, so the terminator was written into szCmdLine
    // itself.
    EXPECT_STREQ(papszArgv[1], "two three");
    RTGetOptArgvFreeEx(papszArgv, RTARGV_IN_PLACE);
}

} /* namespace */
