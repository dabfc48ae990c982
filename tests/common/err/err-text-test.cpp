/* Status and Windows error texts: the output forms of the text lookups, the fallbacks for
   unknown codes, and the integrity of the packed table. */
#include <gtest/gtest.h>

#include <string>

#include <rt/err.h>
#include "../../../Runtime/common/err/errtext.h"

namespace {

// Runs each text formatter with an output callback that collects what it is given, then compares
// the text and the returned count with fixed expectations. The formatters share one signature, so
// tables of cases and loops can call them through this pointer type. The later tests tie the
// packed status table to a list of named codes in both directions, then check its order and that
// its offsets stay inside the pool. The two lookup functions are also run on small hand-made
// tables, where edge codes and an empty table can be tried.
typedef size_t (*FNERRFMT)(int rc, RTFMTOUTPUTFN pfnOutput, void *pvArgOutput, char *pszTmp, size_t cbTmp);

// State for one formatter run, passed as the callback's opaque argument. Text and call count
// accumulate, so a fresh object is needed for each run whose result is compared. Setting cbReturn
// to anything but SIZE_MAX makes the callback return that fixed number whatever the piece length.
struct Capture
{
    std::string strText;
    unsigned    cCalls = 0;
    size_t      cbReturn = SIZE_MAX;    /* SIZE_MAX: report every byte as taken */
};

// Appends by length, so a piece need not be null-terminated. The whole piece is stored even when
// cbReturn claims that less was taken, which lets a test compare texts independently of the
// returned counts.
size_t CaptureOutput(void *pvArg, const char *pachChars, size_t cbChars)
{
    Capture *pCapture = (Capture *)pvArg;
    pCapture->strText.append(pachChars, cbChars);
    pCapture->cCalls++;
    return pCapture->cbReturn == SIZE_MAX ? cbChars : pCapture->cbReturn;
}

// Because this callback reports each byte as taken, the formatter's result must equal the length
// of the collected text, and that is checked on each use. The check is not fatal, so the text is
// still returned for the caller's own comparison.
std::string Format(FNERRFMT pfn, int rc)
{
    Capture capture;
    // Lent to the formatter as working space. ResultIsTheSumOfTheCallbackResults passes no scratch
    // at all, so a formatter must not come to depend on it.
    char    szScratch[80];
    size_t const cb = pfn(rc, CaptureOutput, &capture, szScratch, sizeof(szScratch));
    EXPECT_EQ(capture.strText.size(), cb);
    return capture.strText;
}

// One row of the table below: the formatter to call, the code to pass and the exact text expected.
// pszWhat only labels a failure message.
struct FormCase
{
    const char *pszWhat;
    FNERRFMT    pfn;
    int         rc;
    const char *pszExpected;
};

TEST(ErrText, OutputForms)
{
    // An unknown status prints as plain decimal in the name form, and as decimal plus unsigned
    // 32-bit hex in the message form: -99999 is 0x100000000 - 0x1869f = 0xfffe7961. INT32_MIN is
    // listed because its magnitude does not fit in an int. A Windows code may match by its low 16
    // bits when its facility is 7: 0xe0070000 without bits 29-31 is 0x00070000, which finds entry
    // 0, and the hex suffix keeps the original value. 0x80270000 has facility 0x27 and stays
    // unnamed.
    static const FormCase s_aCases[] =
    {
        { "rrc",  rtErrFormatName,    0,            "RTINF_SUCCESS" },
        { "rrc",  rtErrFormatName,    -8,           "RTERR_NO_MEMORY" },
        { "rrc",  rtErrFormatName,    828,          "RTINF_ARG_NOT_OPTION" },
        { "rrc",  rtErrFormatName,    -23502,       "RTERR_UNSUPPORTED_ALGORITHM" },
        { "rrc",  rtErrFormatName,    -99999,       "-99999" },
        { "rrc",  rtErrFormatName,    1,            "1" },
        { "rrc",  rtErrFormatName,    INT32_MIN,    "-2147483648" },
        { "rrc",  rtErrFormatName,    INT32_MAX,    "2147483647" },
        { "rrc",  rtErrFormatName,    0x10000 - 8,  "65528" },        /* low 16 bits equal -8 */
        { "rrc",  rtErrFormatName,    -0x10000,     "-65536" },       /* low 16 bits equal 0 */
        { "rrs",  rtErrFormatMessage, -99999,       "Unknown Status -99999 (0xfffe7961)" },
        { "rrs",  rtErrFormatMessage, -8,           "Out of memory" },
        { "rrs",  rtErrFormatMessage, 0,            "Success" },
        { "rrs",  rtErrFormatMessage, 1,            "Unknown Status 1 (0x1)" },
        { "rrs",  rtErrFormatMessage, INT32_MIN,    "Unknown Status -2147483648 (0x80000000)" },
        { "rrs",  rtErrFormatMessage, -1,           "Unknown Status -1 (0xffffffff)" },
        { "rra",  rtErrFormatAll,     -8,           "RTERR_NO_MEMORY (-8) - Out of memory" },
        { "rra",  rtErrFormatAll,     0,            "RTINF_SUCCESS (0) - Success" },
        { "rra",  rtErrFormatAll,     -99999,       "Unknown Status -99999 (0xfffe7961)" },
        { "unk",  rtErrFormatUnknown, 0,            "Unknown Status 0 (0x0)" },
        { "unk",  rtErrFormatUnknown, -8,           "Unknown Status -8 (0xfffffff8)" },
        { "rwc",  rtErrWinFormatName, 0,            "ERROR_SUCCESS" },
        { "rwc",  rtErrWinFormatName, (int)0x80070000, "ERROR_SUCCESS/0x80070000" },
        { "rwc",  rtErrWinFormatName, 0x00070000,   "ERROR_SUCCESS/0x70000" },
        { "rwc",  rtErrWinFormatName, (int)0xe0070000, "ERROR_SUCCESS/0xe0070000" }, /* bits 29-31 ignored */
        { "rwc",  rtErrWinFormatName, (int)0x80270000, "0x80270000" },  /* not the Win32 facility */
        { "rwc",  rtErrWinFormatName, (int)0x80070005, "0x80070005" },  /* low part not in the table */
        { "rwc",  rtErrWinFormatName, 5,            "0x5" },
        { "rwc",  rtErrWinFormatName, -1,           "0xffffffff" },
        { "rwa",  rtErrWinFormatAll,  0,            "ERROR_SUCCESS (0x0)" },
        { "rwa",  rtErrWinFormatAll,  (int)0x80070000, "ERROR_SUCCESS (0x80070000)" },
        { "rwa",  rtErrWinFormatAll,  5,            "Unknown Status 0x5" },
        { "rwa",  rtErrWinFormatAll,  (int)0x80070005, "Unknown Status 0x80070005" },
    };
    // The label and code are added to the message because several rows share the same expected
    // text or formatter.
    for (const FormCase &c : s_aCases)
        EXPECT_EQ(std::string(c.pszExpected), Format(c.pfn, c.rc)) << c.pszWhat << " " << c.rc;
}

// The callback returns a constant unrelated to the piece length, so a formatter that counted
// characters itself would fail. With 3 returned per call, a run of four calls must yield 12.
TEST(ErrText, ResultIsTheSumOfTheCallbackResults)
{
    static const FNERRFMT s_apfn[] =
    { rtErrFormatName, rtErrFormatMessage, rtErrFormatAll, rtErrFormatUnknown, rtErrWinFormatName, rtErrWinFormatAll };
    // Chosen to reach both outcomes: 0 is known to both families, -8 has a status text, -99999 has
    // none, 0x80070000 takes the Windows form with a hex suffix, and 5 has no Windows name.
    static const int s_aCodes[] = { 0, -8, -99999, (int)0x80070000, 5 };
    for (FNERRFMT pfn : s_apfn)
        for (int rc : s_aCodes)
        {
            Capture capture;
            capture.cbReturn = 3;
            size_t const cb = pfn(rc, CaptureOutput, &capture, nullptr, 0); /* no scratch needed */
            // Without this, a formatter that never called back would pass the next check as 0 ==
            // 0.
            EXPECT_GT(capture.cCalls, 0u);
            EXPECT_EQ(3u * capture.cCalls, cb) << rc;

            // A second, empty capture whose callback claims to take nothing. The result must then
            // be 0 while the text stays complete, so a formatter may not stop or retry on a zero
            // return.
            Capture silent;
            silent.cbReturn = 0;
            EXPECT_EQ(0u, pfn(rc, CaptureOutput, &silent, nullptr, 0));
            EXPECT_EQ(capture.strText, silent.strText);
        }
}

/* Every code the public header defines has a text under its own name. */
struct NamedCode { int rc; const char *pszName; };
// The # operator turns the argument into text without expanding it, while the plain use yields the
// value. Wrapping this in another macro would turn a code defined as a macro into its number
// before it became text.
#define E(a_Name) { a_Name, #a_Name }
// Hand-kept list that the next two tests compare with the packed table. A code listed here without
// a text fails the first of them, and a table entry whose code is not listed fails the second, so
// both must change together.
const NamedCode g_aHeaderCodes[] =
{
    E(RTINF_SUCCESS), E(RTINF_ARG_NOT_OPTION), E(RTWRN_NUMBER_TOO_BIG),
    E(RTWRN_NEGATIVE_UNSIGNED), E(RTWRN_TRAILING_CHARS), E(RTWRN_TRAILING_SPACES),
    E(RTERR_INVALID_PARAMETER), E(RTERR_INVALID_HANDLE), E(RTERR_INVALID_POINTER),
    E(RTERR_NO_MEMORY), E(RTERR_ALREADY_RUNNING), E(RTERR_NOT_IMPLEMENTED),
    E(RTERR_INVALID_FLAGS), E(RTERR_NOT_SYMLINK), E(RTERR_NO_TMP_MEMORY),
    E(RTERR_INVALID_MODE), E(RTERR_NOT_INITIALIZED), E(RTERR_NO_TLS_SLOT),
    E(RTERR_UNMAPPED_ERROR), E(RTERR_INVALID_FUNCTION), E(RTERR_NOT_SUPPORTED),
    E(RTERR_ACCESS_DENIED), E(RTERR_INTERRUPTED), E(RTERR_TIMEOUT),
    E(RTERR_BUFFER_OVERFLOW), E(RTERR_MAX_THREADS), E(RTERR_MAX_PROCESSES),
    E(RTERR_SIGNAL_REFUSED), E(RTERR_SIGNAL_PENDING), E(RTERR_SIGNAL_INVALID),
    E(RTERR_MISMATCH), E(RTERR_INVALID_UUID_FORMAT), E(RTERR_TRY_AGAIN),
    E(RTERR_NO_ASCII), E(RTERR_NO_DIGITS), E(RTERR_NO_TRANSLATION),
    E(RTERR_CODE_POINT_NONCHARACTER), E(RTERR_CODE_POINT_SURROGATE), E(RTERR_INVALID_UTF8_ENCODING),
    E(RTERR_INVALID_UTF16_ENCODING), E(RTERR_CODE_POINT_OUT_OF_RANGE), E(RTERR_NO_STRING_MEMORY),
    E(RTERR_NO_UTF16_MEMORY), E(RTERR_NO_CODE_POINT_MEMORY), E(RTERR_CANCELLED),
    E(RTERR_TRAILING_CHARS), E(RTERR_TRAILING_SPACES), E(RTERR_NOT_FOUND),
    E(RTERR_END_OF_STRING), E(RTERR_AUTHENTICATION_FAILURE), E(RTERR_OPEN_FAILED),
    E(RTERR_FILE_NOT_FOUND), E(RTERR_PATH_NOT_FOUND), E(RTERR_INVALID_NAME),
    E(RTERR_ALREADY_EXISTS), E(RTERR_TOO_MANY_OPEN_FILES), E(RTERR_SEEK),
    E(RTERR_NEGATIVE_SEEK), E(RTERR_SEEK_ON_DEVICE), E(RTERR_EOF),
    E(RTERR_READ_ERROR), E(RTERR_WRITE_ERROR), E(RTERR_WRITE_PROTECT),
    E(RTERR_SHARING_VIOLATION), E(RTERR_FILE_LOCK_FAILED), E(RTERR_FILE_LOCK_VIOLATION),
    E(RTERR_CANT_CREATE), E(RTERR_CANT_DELETE_DIRECTORY), E(RTERR_NOT_SAME_DEVICE),
    E(RTERR_FILENAME_TOO_LONG), E(RTERR_MEDIA_NOT_RECOGNIZED), E(RTERR_FILE_NOT_LOCKED),
    E(RTERR_DIR_NOT_EMPTY), E(RTERR_NOT_A_DIRECTORY), E(RTERR_IS_A_DIRECTORY),
    E(RTERR_FILE_TOO_BIG), E(RTERR_OBJECT_TYPE_MISMATCH), E(RTERR_BASE_NOT_JOINABLE),
    E(RTERR_EMPTY_PATH), E(RTERR_INVALID_DRIVE), E(RTERR_DISK_FULL),
    E(RTERR_DRIVE_LOCKED), E(RTERR_DISK_NOT_RECOGNIZED), E(RTERR_TOO_MANY_SYMLINKS),
    E(RTERR_IS_A_SYMLINK), E(RTERR_NO_MEDIA), E(RTERR_NO_MORE_FILES),
    E(RTERR_NO_MORE_SEARCH_HANDLES), E(RTERR_INTERNAL_ERROR), E(RTERR_INTERNAL_ERROR_2),
    E(RTERR_INTERNAL_ERROR_3), E(RTERR_INTERNAL_ERROR_4), E(RTERR_DEV_BAD_UNIT),
    E(RTERR_DEV_NOT_READY), E(RTERR_DEV_INVALID_REQUEST), E(RTERR_DEV_CRC_ERROR),
    E(RTERR_DEV_BAD_LENGTH), E(RTERR_DEV_SECTOR_NOT_FOUND), E(RTERR_DEV_FAILURE),
    E(RTERR_PIPE_STATE), E(RTERR_BROKEN_PIPE), E(RTERR_BAD_PIPE),
    E(RTERR_PIPE_BUSY), E(RTERR_NO_DATA), E(RTERR_PIPE_NOT_CONNECTED),
    E(RTERR_MORE_DATA), E(RTERR_TOO_MANY_SEMAPHORES), E(RTERR_SEM_ALREADY_OWNED),
    E(RTERR_SEM_IS_SET), E(RTERR_TOO_MANY_SEM_REQUESTS), E(RTERR_NOT_OWNER),
    E(RTERR_TOO_MANY_POSTS), E(RTERR_SEM_OWNER_DIED), E(RTERR_SEM_NOT_FOUND),
    E(RTERR_NET_IO_ERROR), E(RTERR_NET_OUT_OF_RESOURCES), E(RTERR_NET_HOST_NOT_FOUND),
    E(RTERR_NET_PATH_NOT_FOUND), E(RTERR_NET_PRINT_ERROR), E(RTERR_NET_IN_PROGRESS),
    E(RTERR_NET_ALREADY_IN_PROGRESS), E(RTERR_NET_NOT_SOCKET), E(RTERR_NET_DEST_ADDRESS_REQUIRED),
    E(RTERR_NET_MSG_SIZE), E(RTERR_NET_PROTOCOL_TYPE), E(RTERR_NET_PROTOCOL_NOT_AVAILABLE),
    E(RTERR_NET_PROTOCOL_NOT_SUPPORTED), E(RTERR_NET_SOCKET_TYPE_NOT_SUPPORTED), E(RTERR_NET_OPERATION_NOT_SUPPORTED),
    E(RTERR_NET_PROTOCOL_FAMILY_NOT_SUPPORTED), E(RTERR_NET_ADDRESS_FAMILY_NOT_SUPPORTED), E(RTERR_NET_ADDRESS_IN_USE),
    E(RTERR_NET_ADDRESS_NOT_AVAILABLE), E(RTERR_NET_DOWN), E(RTERR_NET_UNREACHABLE),
    E(RTERR_NET_CONNECTION_RESET), E(RTERR_NET_CONNECTION_ABORTED), E(RTERR_NET_CONNECTION_RESET_BY_PEER),
    E(RTERR_NET_NO_BUFFER_SPACE), E(RTERR_NET_ALREADY_CONNECTED), E(RTERR_NET_NOT_CONNECTED),
    E(RTERR_NET_SHUTDOWN), E(RTERR_NET_TOO_MANY_REFERENCES), E(RTERR_NET_CONNECTION_REFUSED),
    E(RTERR_NET_HOST_DOWN), E(RTERR_NET_HOST_UNREACHABLE), E(RTERR_NET_PROVIDER_INIT_FAILED),
    E(RTERR_INVALID_EXE_SIGNATURE), E(RTERR_BAD_EXE_FORMAT), E(RTERR_SYMBOL_NOT_FOUND),
    E(RTERR_MODULE_NOT_FOUND), E(RTERR_IMAGE_HASH_INVALID), E(RTERR_ENV_VAR_NOT_FOUND),
    E(RTERR_ENV_INVALID_NAME), E(RTERR_ARG_UNKNOWN_OPTION), E(RTERR_ARG_VALUE_MISSING),
    E(RTERR_ARG_BAD_FORMAT), E(RTERR_ARG_INDEX_MISSING), E(RTERR_TRUST_FAILURE),
    E(RTERR_LENGTH_MISMATCH), E(RTERR_ACCOUNT_RESTRICTED), E(RTERR_PRIVILEGE_REQUIRED),
    E(RTERR_ELEVATION_REQUIRED), E(RTERR_UNSUPPORTED_ALGORITHM),
};
#undef E

// Goes from the named codes to the table. A code without an entry would come back as a bare number
// from the name form, and as the fallback text from the message form.
TEST(ErrText, EveryDefinedCodeHasItsOwnName)
{
    for (const NamedCode &c : g_aHeaderCodes)
    {
        EXPECT_EQ(std::string(c.pszName), Format(rtErrFormatName, c.rc));
        std::string const strMessage = Format(rtErrFormatMessage, c.rc);
        EXPECT_FALSE(strMessage.empty()) << c.pszName;
        // The fallback message is not empty, so the check above cannot tell it from a real one;
        // looking for its opening words can.
        EXPECT_EQ(std::string::npos, strMessage.find("Unknown Status")) << c.pszName;
        // Builds the combined form from the separate ones, so name, decimal code and message must
        // agree across the three formatters, as in "RTERR_NO_MEMORY (-8) - Out of memory".
        EXPECT_EQ(std::string(c.pszName) + " (" + std::to_string(c.rc) + ") - " + strMessage,
                  Format(rtErrFormatAll, c.rc));
    }
}

// The opposite direction: each table entry is unpacked and its code searched for in the named
// list, which catches a leftover entry whose code has been dropped.
TEST(ErrText, TableHoldsOnlyDefinedCodes)
{
    for (size_t i = 0; i < g_cStatusTexts; i++)
    {
        int const rc = rtErrEntryCode(g_aStatusTexts[i]);
        bool fFound = false;
        // A plain scan that accumulates with |= and needs no order in g_aHeaderCodes, so codes can
        // be listed in any sequence.
        for (const NamedCode &c : g_aHeaderCodes)
            fFound |= c.rc == rc;
        EXPECT_TRUE(fFound) << rc;
    }
}

// Checks the rules that the packed data must keep whenever it is regenerated or edited: ascending
// codes, ranges inside the pool, and texts that decode to plain ASCII.
TEST(ErrText, TableIsSortedAndWellFormed)
{
    // Fatal, since with an empty table the loop over the entries would pass without checking
    // anything.
    ASSERT_GT(g_cStatusTexts, 0u);
    const RTERRTEXTPOOL &pool = g_StatusTextPool;
    EXPECT_EQ(256u, pool.cWords);
    for (uint32_t iWord = 0; iWord < pool.cWords; iWord++)
    {
        uint32_t const uWord = pool.paWords[iWord];
        // A range may end exactly at cbText, so the comparison is <= and not <. Words of length 0
        // or 1 are left out, so their offset field is not held to the pool size.
        if (RTERRTEXT_WORD_LENGTH(uWord) > 1)
            EXPECT_LE(RTERRTEXT_WORD_OFFSET(uWord) + RTERRTEXT_WORD_LENGTH(uWord), pool.cbText) << iWord;
    }

    std::string strPrevName;
    for (size_t i = 0; i < g_cStatusTexts; i++)
    {
        uint64_t const uEntry = g_aStatusTexts[i];
        int const rc = rtErrEntryCode(uEntry);
        // Strictly less, so a duplicate code fails as well as a wrong order. The first entry has
        // no predecessor and is skipped.
        if (i > 0)
            EXPECT_LT(rtErrEntryCode(g_aStatusTexts[i - 1]), rc) << "entry " << i;
        // Looking up an entry's own code must lead back to its own index. That could not hold for
        // both of two entries with the same code.
        EXPECT_EQ((ptrdiff_t)i, rtErrLookupInTable(g_aStatusTexts, g_cStatusTexts, rc));

        // Offset and length are added before comparing, because an offset inside the pool can
        // still belong to a text that runs past its end.
        EXPECT_LE(rtErrEntryNameOffset(uEntry) + rtErrEntryNameLength(uEntry), pool.cbText);
        EXPECT_LE(rtErrEntryMessageOffset(uEntry) + rtErrEntryMessageLength(uEntry), pool.cbText);

        std::string const strName = Format(rtErrFormatName, rc);
        std::string const strMessage = Format(rtErrFormatMessage, rc);
        // These are upper limits on the decoded texts, so a longer name or message in the table
        // needs this line and the next looked at too.
        EXPECT_LE(strName.size(), 63u);
        EXPECT_LE(strMessage.size(), 255u);
        // Negative codes must carry the error prefix. For the others only "RT" is asked here, and
        // the check on non-negative codes below narrows it to RTINF_ or RTWRN_.
        const char *pszPrefix = rc < 0 ? "RTERR_" : "RT";
        // rfind with position 0 can match only at the start, so it works as a "starts with" test:
        // it gives 0 on a match and npos otherwise.
        EXPECT_EQ(0u, strName.rfind(pszPrefix, 0)) << strName;
        if (rc >= 0)
            EXPECT_TRUE(strName.rfind("RTINF_", 0) == 0 || strName.rfind("RTWRN_", 0) == 0) << strName;
        for (char ch : strName)
            EXPECT_TRUE((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_') << strName;
        // Bytes from 0x80 up fail whether char is signed or not: they are then either negative,
        // below 0x20, or above 0x7e.
        for (char ch : strMessage)
            EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << strName;
        // Compares with the entry just before. For the first entry the previous name is still
        // empty, so this also requires that name not to be empty.
        EXPECT_NE(strPrevName, strName);
        strPrevName = strName;
    }
}

// The pool is exactly the 13 characters of ERROR_SUCCESS. Name and message are both that text, so
// they must share the same bytes. Adding a Windows name changes the counts expected here.
TEST(ErrText, WindowsNameTableIsWellFormed)
{
    // Fatal, because the entry at index 0 is read next.
    ASSERT_EQ(1u, g_cWinErrorNames);
    EXPECT_EQ(13u, g_cbWinErrorNamePool);
    const RTERRWINNAME &entry = g_aWinErrorNames[0];
    EXPECT_EQ(0, entry.iCode);
    // Built from pointer and length, since a pool of 13 bytes leaves no room for a terminator
    // after the 13 letters.
    EXPECT_EQ(std::string("ERROR_SUCCESS"), std::string(&g_achWinErrorNamePool[entry.offName], entry.cchName));
    EXPECT_EQ(std::string("ERROR_SUCCESS"), std::string(&g_achWinErrorNamePool[entry.offMessage], entry.cchMessage));
}

// Uses its own table because the real one has a single entry. First, middle and last positions are
// all looked up, then codes that are absent.
TEST(ErrText, WindowsLookupInTable)
{
    // Rows are in ascending code order. Only the first value, the code, differs between them; the
    // lookup result is an index, so the other fields play no part.
    static const RTERRWINNAME s_aTable[] =
    { { -5, 0, 1, 0, 1 }, { 0, 0, 1, 0, 1 }, { 7, 0, 1, 0, 1 }, { 300, 0, 1, 0, 1 } };
    EXPECT_EQ(0, rtErrWinLookupInTable(s_aTable, RT_ELEMENTS(s_aTable), -5));
    EXPECT_EQ(1, rtErrWinLookupInTable(s_aTable, RT_ELEMENTS(s_aTable), 0));
    EXPECT_EQ(2, rtErrWinLookupInTable(s_aTable, RT_ELEMENTS(s_aTable), 7));
    EXPECT_EQ(3, rtErrWinLookupInTable(s_aTable, RT_ELEMENTS(s_aTable), 300));
    EXPECT_EQ(-1, rtErrWinLookupInTable(s_aTable, RT_ELEMENTS(s_aTable), 1));
    // 65531 has the low 16 bits 0xfffb, which read as a signed 16-bit value are -5. Comparing
    // truncated codes would wrongly return entry 0.
    EXPECT_EQ(-1, rtErrWinLookupInTable(s_aTable, RT_ELEMENTS(s_aTable), 0x10000 - 5)); /* no 16-bit aliasing */
    // The table does contain code 0, but a count of 0 means that nothing may be searched.
    EXPECT_EQ(-1, rtErrWinLookupInTable(s_aTable, 0, 0));
}

// The entries sit at the ends of the signed 16-bit range and around zero, so the packing of a
// negative code and its sign extension are tested along with the search.
TEST(ErrText, StatusLookupInTable)
{
    static const uint64_t s_aTable[] =
    {
        RTERRTEXT_ENTRY(-32768, 0, 0, 0, 0), RTERRTEXT_ENTRY(-1, 0, 0, 0, 0),
        RTERRTEXT_ENTRY(0, 0, 0, 0, 0),      RTERRTEXT_ENTRY(32767, 0, 0, 0, 0),
    };
    EXPECT_EQ(0, rtErrLookupInTable(s_aTable, RT_ELEMENTS(s_aTable), -32768));
    EXPECT_EQ(1, rtErrLookupInTable(s_aTable, RT_ELEMENTS(s_aTable), -1));
    EXPECT_EQ(2, rtErrLookupInTable(s_aTable, RT_ELEMENTS(s_aTable), 0));
    EXPECT_EQ(3, rtErrLookupInTable(s_aTable, RT_ELEMENTS(s_aTable), 32767));
    // Cut to 16 bits, 32768 would become -32768 and match entry 0, -32769 would become 32767 and
    // match entry 3, and 65535 would become -1 and match entry 1. The full int must be compared,
    // so these three give -1.
    EXPECT_EQ(-1, rtErrLookupInTable(s_aTable, RT_ELEMENTS(s_aTable), 32768));
    EXPECT_EQ(-1, rtErrLookupInTable(s_aTable, RT_ELEMENTS(s_aTable), -32769));
    EXPECT_EQ(-1, rtErrLookupInTable(s_aTable, RT_ELEMENTS(s_aTable), 65535));
    EXPECT_EQ(-1, rtErrLookupInTable(s_aTable, 0, 0));
}

} /* namespace */
