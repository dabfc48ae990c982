/* Option value conversion and the number, address and UUID parsers under it. */
#include <gtest/gtest.h>

#include <rt/err.h>
#include <rt/getopt.h>

#include <string.h>

namespace {

// Feeds text to rtGetOptConvertValue type by type, and to the number, MAC address and UUID parsers
// directly, and compares status and stored value with tables. The value union carries the option
// definition on entry and the converted value on success, so the integer and boolean loops fill it
// beforehand to see what a failure leaves behind. The direct parser calls show finer statuses,
// such as RTERR_NO_DIGITS, where the conversion reports RTERR_ARG_BAD_FORMAT. Table rows run under
// SCOPED_TRACE, so a failing row names its input.
struct IntCase
{
    uint32_t fFlags;
    const char *pszValue;
    int rc;
    uint64_t uExpected;     /* compared on the type's width */
};

// Without a base flag a leading zero stays decimal, so "042" is 42, while 0x selects hex. Hex is
// range-checked by value: "0xFF" is 255 and too big for INT8. The 20-digit UINT64 row is
// 2305843009213693951 times 10; modulo 2^64 that leaves 4611686018427387894, which is larger than
// the number before the last digit, so an overflow check that only looks for a smaller result
// would miss it. Two base flags together, or a base flag on a string or boolean, give
// RTERR_INTERNAL_ERROR rather than a format error.
const IntCase g_aIntCases[] =
{
    { RTOPT_TYPE_UINT32, "42", 0, 42 },
    { RTOPT_TYPE_UINT32, "0x2A", 0, 42 },
    { RTOPT_TYPE_UINT32, "0X2a", 0, 42 },
    { RTOPT_TYPE_UINT32, "042", 0, 42 },
    { RTOPT_TYPE_UINT32, "+7", 0, 7 },
    { RTOPT_TYPE_UINT32, "4294967295", 0, 0xFFFFFFFF },
    { RTOPT_TYPE_UINT32, "0xFFFFFFFF", 0, 0xFFFFFFFF },
    { RTOPT_TYPE_UINT32, "4294967296", RTERR_ARG_BAD_FORMAT, 0 },
    { RTOPT_TYPE_UINT32, "0x100000000", RTERR_ARG_BAD_FORMAT, 0 },
    { RTOPT_TYPE_UINT32, "-1", RTERR_ARG_BAD_FORMAT, 0 },
    { RTOPT_TYPE_UINT32, " 7", RTERR_ARG_BAD_FORMAT, 0 },
    { RTOPT_TYPE_UINT32, "7 ", RTERR_ARG_BAD_FORMAT, 0 },
    { RTOPT_TYPE_UINT32, "", RTERR_ARG_BAD_FORMAT, 0 },
    { RTOPT_TYPE_UINT32, "0x", RTERR_ARG_BAD_FORMAT, 0 },
    { RTOPT_TYPE_UINT32, "7a", RTERR_ARG_BAD_FORMAT, 0 },
    { RTOPT_TYPE_INT8, "-128", 0, (uint8_t)-128 },
    { RTOPT_TYPE_INT8, "127", 0, 127 },
    { RTOPT_TYPE_INT8, "0x7F", 0, 127 },
    { RTOPT_TYPE_INT8, "0xFF", RTERR_ARG_BAD_FORMAT, 0 },
    { RTOPT_TYPE_INT8, "128", RTERR_ARG_BAD_FORMAT, 0 },
    { RTOPT_TYPE_INT8, "-129", RTERR_ARG_BAD_FORMAT, 0 },
    { RTOPT_TYPE_UINT8, "255", 0, 255 },
    { RTOPT_TYPE_UINT8, "256", RTERR_ARG_BAD_FORMAT, 0 },
    { RTOPT_TYPE_INT16, "-32768", 0, (uint16_t)-32768 },
    { RTOPT_TYPE_INT16, "32768", RTERR_ARG_BAD_FORMAT, 0 },
    { RTOPT_TYPE_UINT16, "65535", 0, 65535 },
    { RTOPT_TYPE_UINT16, "65536", RTERR_ARG_BAD_FORMAT, 0 },
    { RTOPT_TYPE_INT32, "-2147483648", 0, (uint32_t)INT32_MIN },
    { RTOPT_TYPE_INT32, "2147483648", RTERR_ARG_BAD_FORMAT, 0 },
    { RTOPT_TYPE_INT64, "-9223372036854775808", 0, (uint64_t)INT64_MIN },
    { RTOPT_TYPE_INT64, "9223372036854775807", 0, (uint64_t)INT64_MAX },
    { RTOPT_TYPE_INT64, "9223372036854775808", RTERR_ARG_BAD_FORMAT, 0 },
    { RTOPT_TYPE_UINT64, "18446744073709551615", 0, UINT64_MAX },
    { RTOPT_TYPE_UINT64, "18446744073709551616", RTERR_ARG_BAD_FORMAT, 0 },
    { RTOPT_TYPE_UINT64, "23058430092136939510", RTERR_ARG_BAD_FORMAT, 0 },   /* wraps above the value */
    { RTOPT_TYPE_UINT32 | RTOPT_FLAG_OCT, "17", 0, 15 },
    { RTOPT_TYPE_UINT32 | RTOPT_FLAG_OCT, "0x10", RTERR_ARG_BAD_FORMAT, 0 },
    { RTOPT_TYPE_UINT32 | RTOPT_FLAG_OCT, "8", RTERR_ARG_BAD_FORMAT, 0 },
    { RTOPT_TYPE_UINT32 | RTOPT_FLAG_HEX, "10", 0, 16 },
    { RTOPT_TYPE_UINT32 | RTOPT_FLAG_HEX, "0x10", 0, 16 },
    { RTOPT_TYPE_UINT32 | RTOPT_FLAG_DEC, "0x10", RTERR_ARG_BAD_FORMAT, 0 },
    { RTOPT_TYPE_UINT32 | RTOPT_FLAG_DEC, "010", 0, 10 },
    { RTOPT_TYPE_UINT32 | RTOPT_FLAG_HEX | RTOPT_FLAG_OCT, "1", RTERR_INTERNAL_ERROR, 0 },
    { RTOPT_TYPE_STRING | RTOPT_FLAG_HEX, "1", RTERR_INTERNAL_ERROR, 0 },
    { RTOPT_TYPE_BOOL | RTOPT_FLAG_DEC, "1", RTERR_INTERNAL_ERROR, 0 },
    { 0, "1", RTERR_INTERNAL_ERROR, 0 },
    { 12, "1", RTERR_INTERNAL_ERROR, 0 },
    { 13, "1", RTERR_INTERNAL_ERROR, 0 },
    { 22, "1", RTERR_INTERNAL_ERROR, 0 },
    { 31, "1", RTERR_INTERNAL_ERROR, 0 },
};

// The result is read through the 64-bit member whatever the type, so bytes beyond the type's width
// may still hold part of pDef. Masking drops them: INT8 -128 is compared as 0x80, which is what
// the table's (uint8_t)-128 holds.
uint64_t Width(uint32_t uType, uint64_t u)
{
    switch (uType)
    {
        case RTOPT_TYPE_INT8: case RTOPT_TYPE_UINT8: return u & 0xFF;
        case RTOPT_TYPE_INT16: case RTOPT_TYPE_UINT16: return u & 0xFFFF;
        case RTOPT_TYPE_INT32: case RTOPT_TYPE_UINT32: return u & 0xFFFFFFFF;
        default: return u;
    }
}

TEST(GetOptValue, Integers)
{
    static const RTOPTDEF s_Def = { "--x", 'x', 0 };
    for (const IntCase &Case : g_aIntCases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << Case.fFlags << " value [" << Case.pszValue << "]");
        RTOPTUNION Value;
        memset(&Value, 0, sizeof(Value));
        // Set before the call because the union is both input and output; the bad-format rows then
        // check that this pointer survived.
        Value.pDef = &s_Def;
        int rc = rtGetOptConvertValue(Case.fFlags, Case.pszValue, &Value);
        EXPECT_EQ(rc, Case.rc);
        // Rows that end in RTERR_INTERNAL_ERROR are checked by status alone; what the union holds
        // after them is left open.
        if (rc == 0)
            EXPECT_EQ(Width(Case.fFlags & RTOPT_TYPE_MASK, Value.u64), Case.uExpected);
        else if (rc == RTERR_ARG_BAD_FORMAT)
            EXPECT_EQ(Value.pDef, &s_Def);      /* left as it was */
    }
}

TEST(GetOptValue, Booleans)
{
    // Words match whole and without regard to case: "enable" and "e" are taken, "ena" and "truee"
    // are not. The on/off type takes just "on" and "off", so "yes" is refused there. A word
    // outside the list gives RTERR_ARG_UNKNOWN_OPTION, not the bad-format status of the numeric
    // types.
    struct { uint32_t uType; const char *psz; int rc; bool f; } const aCases[] =
    {
        { RTOPT_TYPE_BOOL, "t", 0, true },       { RTOPT_TYPE_BOOL, "true", 0, true },
        { RTOPT_TYPE_BOOL, "TrUe", 0, true },    { RTOPT_TYPE_BOOL, "Yes", 0, true },
        { RTOPT_TYPE_BOOL, "y", 0, true },       { RTOPT_TYPE_BOOL, "EN", 0, true },
        { RTOPT_TYPE_BOOL, "e", 0, true },       { RTOPT_TYPE_BOOL, "enable", 0, true },
        { RTOPT_TYPE_BOOL, "enabled", 0, true }, { RTOPT_TYPE_BOOL, "on", 0, true },
        { RTOPT_TYPE_BOOL, "1", 0, true },       { RTOPT_TYPE_BOOL, "f", 0, false },
        { RTOPT_TYPE_BOOL, "FALSE", 0, false },  { RTOPT_TYPE_BOOL, "n", 0, false },
        { RTOPT_TYPE_BOOL, "no", 0, false },     { RTOPT_TYPE_BOOL, "d", 0, false },
        { RTOPT_TYPE_BOOL, "DIS", 0, false },    { RTOPT_TYPE_BOOL, "disable", 0, false },
        { RTOPT_TYPE_BOOL, "disabled", 0, false }, { RTOPT_TYPE_BOOL, "off", 0, false },
        { RTOPT_TYPE_BOOL, "0", 0, false },
        { RTOPT_TYPE_BOOL, "tr", RTERR_ARG_UNKNOWN_OPTION, false },
        { RTOPT_TYPE_BOOL, "o", RTERR_ARG_UNKNOWN_OPTION, false },
        { RTOPT_TYPE_BOOL, "of", RTERR_ARG_UNKNOWN_OPTION, false },
        { RTOPT_TYPE_BOOL, "", RTERR_ARG_UNKNOWN_OPTION, false },
        { RTOPT_TYPE_BOOL, "truee", RTERR_ARG_UNKNOWN_OPTION, false },
        { RTOPT_TYPE_BOOL, "ena", RTERR_ARG_UNKNOWN_OPTION, false },
        { RTOPT_TYPE_BOOL, "2", RTERR_ARG_UNKNOWN_OPTION, false },
        { RTOPT_TYPE_ON_OFF, "ON", 0, true },    { RTOPT_TYPE_ON_OFF, "Off", 0, false },
        { RTOPT_TYPE_ON_OFF, "yes", RTERR_ARG_UNKNOWN_OPTION, false },
        { RTOPT_TYPE_ON_OFF, "o", RTERR_ARG_UNKNOWN_OPTION, false },
        { RTOPT_TYPE_ON_OFF, "of", RTERR_ARG_UNKNOWN_OPTION, false },
    };
    for (const auto &Case : aCases)
    {
        SCOPED_TRACE(testing::Message() << Case.uType << " [" << Case.psz << "]");
        RTOPTUNION Value;
        // A nonzero fill keeps a false result from passing merely because the union was zero
        // already.
        memset(&Value, 0xAA, sizeof(Value));
        int rc = rtGetOptConvertValue(Case.uType, Case.psz, &Value);
        EXPECT_EQ(rc, Case.rc);
        // On refusal the union must hold the very pointer passed in, since EXPECT_EQ on char
        // pointers compares addresses. That is the member RTGetOptReportError quotes for an
        // unknown option.
        if (rc == 0)
            EXPECT_EQ(Value.f, Case.f);
        else
            EXPECT_EQ(Value.psz, Case.psz);
    }
}

TEST(GetOptValue, Pairs)
{
    // The optional types fill a missing second number with all ones of their width, so "5" gives 5
    // and 0xFFFFFFFF, while the plain pair types refuse it. The separator may be a colon, slash,
    // bar or space, with spaces around it, but a space after the second number is refused. Once a
    // separator is there the second number must follow, so "5:" fails. The base flag holds for
    // both halves: "10:ff" in hex is 16 and 255. An explicit 0x in the second half is still read
    // as hex under the octal flag, giving 8 and 16 for "10:0x10".
    struct { uint32_t fFlags; const char *psz; int rc; uint64_t u1, u2; } const aCases[] =
    {
        { RTOPT_TYPE_UINT32_OPT_PAIR, "5", 0, 5, 0xFFFFFFFF },
        { RTOPT_TYPE_UINT32_OPT_PAIR, "5:6", 0, 5, 6 },
        { RTOPT_TYPE_UINT32_OPT_PAIR, "5 / 6", 0, 5, 6 },
        { RTOPT_TYPE_UINT32_OPT_PAIR, "5|0x10", 0, 5, 16 },
        { RTOPT_TYPE_UINT32_OPT_PAIR, "5 6", 0, 5, 6 },
        { RTOPT_TYPE_UINT32_OPT_PAIR, "5x6", 0, 5, 0xFFFFFFFF },
        { RTOPT_TYPE_UINT32_OPT_PAIR, "5:", RTERR_ARG_BAD_FORMAT, 0, 0 },
        { RTOPT_TYPE_UINT32_OPT_PAIR, "5:6 ", RTERR_ARG_BAD_FORMAT, 0, 0 },
        { RTOPT_TYPE_UINT32_OPT_PAIR, ":6", RTERR_ARG_BAD_FORMAT, 0, 0 },
        { RTOPT_TYPE_UINT32_OPT_PAIR, "4294967296:1", RTERR_ARG_BAD_FORMAT, 0, 0 },
        { RTOPT_TYPE_UINT32_PAIR, "5", RTERR_ARG_BAD_FORMAT, 0, 0 },
        { RTOPT_TYPE_UINT32_PAIR, "5:6", 0, 5, 6 },
        { RTOPT_TYPE_UINT32_PAIR | RTOPT_FLAG_HEX, "10:ff", 0, 16, 255 },
        { RTOPT_TYPE_UINT32_PAIR | RTOPT_FLAG_OCT, "10:0x10", 0, 8, 16 },
        { RTOPT_TYPE_UINT64_PAIR, "18446744073709551615/1", 0, UINT64_MAX, 1 },
        { RTOPT_TYPE_UINT64_OPT_PAIR, "7", 0, 7, UINT64_MAX },
    };
    for (const auto &Case : aCases)
    {
        SCOPED_TRACE(testing::Message() << Case.fFlags << " [" << Case.psz << "]");
        RTOPTUNION Value;
        memset(&Value, 0, sizeof(Value));
        int rc = rtGetOptConvertValue(Case.fFlags, Case.psz, &Value);
        EXPECT_EQ(rc, Case.rc);
        // The zeros in refused rows are only filler and are not compared.
        if (rc != 0)
            continue;
        // The base flags have to come off first, or a row such as UINT32_PAIR with HEX would match
        // no type. The type then picks the union member, because the two pair layouts have
        // different widths.
        uint32_t uType = Case.fFlags & RTOPT_TYPE_MASK;
        if (uType == RTOPT_TYPE_UINT64_PAIR || uType == RTOPT_TYPE_UINT64_OPT_PAIR)
        {
            EXPECT_EQ(Value.PairU64.uFirst, Case.u1);
            EXPECT_EQ(Value.PairU64.uSecond, Case.u2);
        }
        else
        {
            EXPECT_EQ(Value.PairU32.uFirst, Case.u1);
            EXPECT_EQ(Value.PairU32.uSecond, Case.u2);
        }
    }
}

TEST(GetOptValue, IPv4Addresses)
{
    // Spaces around the address are allowed, but four full octets are required and nothing else
    // may follow, not even a final dot.
    struct { const char *psz; bool fOk; uint8_t ab[4]; } const aCases[] =
    {
        { "10.0.0.1", true, { 10, 0, 0, 1 } },
        { " 10.0.0.1 ", true, { 10, 0, 0, 1 } },
        { "255.255.255.255", true, { 255, 255, 255, 255 } },
        { "10.0.0.256", false, {} },
        { "10.0.0", false, {} },
        { "10.0.0.1.", false, {} },
        { "10.0.0.1x", false, {} },
        { "10..0.1", false, {} },
        { "", false, {} },
    };
    for (const auto &Case : aCases)
    {
        SCOPED_TRACE(Case.psz);
        RTOPTUNION Value;
        memset(&Value, 0, sizeof(Value));
        int rc = rtGetOptConvertValue(RTOPT_TYPE_IPV4_ADDR, Case.psz, &Value);
        EXPECT_EQ(rc, Case.fOk ? 0 : RTERR_ARG_BAD_FORMAT);
        // The bytes lie in written order, first octet first, so this comparison does not depend on
        // the host's byte order.
        if (Case.fOk)
            EXPECT_EQ(memcmp(Value.IPv4Addr.au8, Case.ab, 4), 0);
    }
}

TEST(GetOptValue, IPv4Networks)
{
    struct { const char *psz; bool fOk; uint32_t uAddr, uMask; } const aCases[] =
    {
        { "10.0.0.0/8", true, 0x0A000000, 0xFF000000 },
        { "10/8", true, 0x0A000000, 0xFF000000 },
        { "192.168.1.0/24", true, 0xC0A80100, 0xFFFFFF00 },
        { "192.168.1.7", true, 0xC0A80107, 0xFFFFFFFF },
        { "0.0.0.0/0", true, 0, 0 },
        { "10.0.0.1/8", false, 0, 0 },
        { "0.0.0.0", false, 0, 0 },
        { "10.0.0.0/33", false, 0, 0 },
        { "10/16", false, 0, 0 },
        { "10.0.0.0/8x", false, 0, 0 },
        { "10.0.0.0.0/8", false, 0, 0 },
        { "256.0.0.0/8", false, 0, 0 },
        { "0.1.0.0/16", false, 0, 0 },
    };
    for (const auto &Case : aCases)
    {
        SCOPED_TRACE(Case.psz);
        RTOPTUNION Value;
        memset(&Value, 0, sizeof(Value));
        int rc = rtGetOptConvertValue(RTOPT_TYPE_IPV4_CIDR, Case.psz, &Value);
        EXPECT_EQ(rc, Case.fOk ? 0 : RTERR_ARG_BAD_FORMAT);
        if (Case.fOk)
        {
            EXPECT_EQ(Value.CidrIPv4.uAddress, Case.uAddr);
            EXPECT_EQ(Value.CidrIPv4.uMask, Case.uMask);
        }
    }
}

TEST(GetOptValue, MacAddresses)
{
    // Twelve bare digits or six groups with colons are taken, with blanks around them. An empty
    // group in the middle counts as zero, so " 1:2:::5:6 " becomes 1, 2, 0, 0, 5, 6. The first and
    // last groups need digits, and they fail with different statuses: an empty first group is an
    // invalid parameter, an empty last one has no digits. A group holds one byte at most, so "100"
    // is refused at either end.
    struct { const char *psz; int rc; uint8_t ab[6]; } const aCases[] =
    {
        { "0123456789ab", 0, { 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB } },
        { "0123456789AB \t", 0, { 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB } },
        { "01:23:45:67:89:AB", 0, { 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB } },
        { " 1:2:::5:6 ", 0, { 1, 2, 0, 0, 5, 6 } },
        { "01:23:45:67:89:AB:", RTERR_INVALID_PARAMETER, {} },
        { "01:23:45:67:89:ABx", RTERR_INVALID_PARAMETER, {} },
        { "01:23:45:67:89", RTERR_INVALID_PARAMETER, {} },
        { ":1:2:3:4:5", RTERR_INVALID_PARAMETER, {} },
        { "1:2:3:4:5:", RTERR_NO_DIGITS, {} },
        { "100:2:3:4:5:6", RTERR_INVALID_PARAMETER, {} },
        { "1:2:3:4:5:100", RTERR_INVALID_PARAMETER, {} },
        { "1:zz:3:4:5:6", RTERR_NO_DIGITS, {} },
        { "0123456789abc", RTERR_INVALID_PARAMETER, {} },
    };
    for (const auto &Case : aCases)
    {
        SCOPED_TRACE(Case.psz);
        RTMAC Mac;
        int rc = RTNetParseMacAddr(Case.psz, &Mac);
        EXPECT_EQ(rc, Case.rc);
        if (rc == 0)
            EXPECT_EQ(memcmp(Mac.au8, Case.ab, 6), 0);
        RTOPTUNION Value;
        // Either parser error becomes RTERR_ARG_BAD_FORMAT here, so callers of the conversion
        // cannot tell the causes apart.
        EXPECT_EQ(rtGetOptConvertValue(RTOPT_TYPE_MAC_ADDR, Case.psz, &Value), rc == 0 ? 0 : RTERR_ARG_BAD_FORMAT);
    }
}

TEST(GetOptValue, Uuids)
{
    RTUUID Uuid;
    // ASSERT rather than EXPECT, because the field checks below read Uuid and mean nothing if the
    // parse failed. Upper and lower case digits are mixed on purpose in the input.
    ASSERT_EQ(RTUuidParse(&Uuid, "0123abcd-4567-89ef-ABCD-0123456789ab"), 0);
    EXPECT_EQ(Uuid.Gen.u32TimeLow, 0x0123ABCDU);
    EXPECT_EQ(Uuid.Gen.u16TimeMid, 0x4567);
    EXPECT_EQ(Uuid.Gen.u16TimeHiAndVersion, 0x89EF);
    // The fourth group is stored as two separate bytes, so "ABCD" splits into 0xAB here and 0xCD
    // in the next field.
    EXPECT_EQ(Uuid.Gen.u8ClockSeqHiAndReserved, 0xAB);
    EXPECT_EQ(Uuid.Gen.u8ClockSeqLow, 0xCD);
    const uint8_t abNode[6] = { 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB };
    EXPECT_EQ(memcmp(Uuid.Gen.au8Node, abNode, 6), 0);
    EXPECT_EQ(RTUuidParse(&Uuid, "{0123abcd-4567-89ef-ABCD-0123456789ab}"), 0);

    // Each text spoils one thing: a brace on one side only, a digit too few or too many, a wrong
    // separator, a letter beyond f, or no text at all.
    for (const char *psz : { "{0123abcd-4567-89ef-ABCD-0123456789ab", "0123abcd-4567-89ef-ABCD-0123456789ab}",
                             "0123abcd-4567-89ef-ABCD-0123456789a", "0123abcd-4567-89ef-ABCD-0123456789abc",
                             "0123abcd_4567-89ef-ABCD-0123456789ab", "0123abcg-4567-89ef-ABCD-0123456789ab", "" })
    {
        SCOPED_TRACE(psz);
        EXPECT_EQ(RTUuidParse(&Uuid, psz), RTERR_INVALID_UUID_FORMAT);
        RTOPTUNION Value;
        EXPECT_EQ(rtGetOptConvertValue(RTOPT_TYPE_UUID, psz, &Value), RTERR_ARG_BAD_FORMAT);
    }
    // A null text is a caller's error and has its own status, apart from malformed text.
    EXPECT_EQ(RTUuidParse(&Uuid, NULL), RTERR_INVALID_PARAMETER);
}

TEST(StrConv, CoreStatusesAndEnd)
{
    uint64_t u = 0;
    char *pszEnd = NULL;
    EXPECT_EQ(RTStrConvU64("18446744073709551615", &pszEnd, 0, &u), 0);
    EXPECT_EQ(u, UINT64_MAX);
    EXPECT_EQ(RTStrConvU64("18446744073709551616", &pszEnd, 0, &u), RTWRN_NUMBER_TOO_BIG);
    const char *psz = "12abc";
    // Parsing stops at the first character that is no digit. The number so far is still stored and
    // the end pointer marks the stop, here two bytes in, so this status is a warning and not a
    // failure.
    EXPECT_EQ(RTStrConvU64(psz, &pszEnd, 10, &u), RTWRN_TRAILING_CHARS);
    EXPECT_EQ(u, 12U);
    EXPECT_EQ(pszEnd, psz + 2);
    EXPECT_EQ(RTStrConvU64("12  ", &pszEnd, 10, &u), RTWRN_TRAILING_SPACES);
    // The Whole variants have no end pointer to report a rest through, so the same leftovers
    // become errors.
    EXPECT_EQ(RTStrConvU64Whole("12abc", 10, &u), RTERR_TRAILING_CHARS);
    EXPECT_EQ(RTStrConvU64Whole("12  ", 10, &u), RTERR_TRAILING_SPACES);
    // A negative text for an unsigned type is negated modulo 2^64 and stored with a warning, so -5
    // becomes 2^64 - 5.
    EXPECT_EQ(RTStrConvU64("-5", &pszEnd, 10, &u), RTWRN_NEGATIVE_UNSIGNED);
    EXPECT_EQ(u, (uint64_t)-5);
    // Several signs may stand in a row. Two minus signs cancel, and a plus after a minus also ends
    // without the negative warning.
    EXPECT_EQ(RTStrConvU64("--5", &pszEnd, 10, &u), 0);
    EXPECT_EQ(u, 5U);
    EXPECT_EQ(RTStrConvU64("-+5", &pszEnd, 10, &u), 0);
    EXPECT_EQ(RTStrConvU64("", &pszEnd, 10, &u), RTERR_NO_DIGITS);
    EXPECT_EQ(RTStrConvU64("-", &pszEnd, 10, &u), RTERR_NO_DIGITS);
    /* Automatic base. */
    EXPECT_EQ(RTStrConvU64("0x1f", NULL, 0, &u), 0);
    EXPECT_EQ(u, 31U);
    // Base 0 reads a leading zero as octal, so "017" is 8 + 7 = 15. Option conversion differs
    // here: without a flag it takes "042" as decimal.
    EXPECT_EQ(RTStrConvU64("017", NULL, 0, &u), 0);
    EXPECT_EQ(u, 15U);
    // The zero has already chosen octal, so 9 is no digit and parsing stops after "01".
    EXPECT_EQ(RTStrConvU64("019", NULL, 0, &u), RTWRN_TRAILING_CHARS);
    EXPECT_EQ(u, 1U);
    // With no hex digit after the prefix only the "0" counts as a number, and the "x" is left
    // over.
    EXPECT_EQ(RTStrConvU64("0x", &pszEnd, 0, &u), RTWRN_TRAILING_CHARS);
    EXPECT_EQ(u, 0U);
    EXPECT_EQ(RTStrConvU64("zz", NULL, 36, &u), RTERR_NO_DIGITS);     /* 36 is automatic */
    EXPECT_EQ(RTStrConvU64("zz", NULL, 35, &u), RTERR_NO_DIGITS);     /* 'z' is 35 */
    EXPECT_EQ(RTStrConvU64("yy", NULL, 35, &u), 0);
    // Digits must be below the base: 'y' stands for 34, the highest digit of base 35, so "yy" is
    // 34 * 35 + 34 = 1224.
    EXPECT_EQ(u, 34U * 35 + 34);
    EXPECT_EQ(RTStrConvU64("101", NULL, 2, &u), 0);
    EXPECT_EQ(u, 5U);
    EXPECT_EQ(RTStrConvU64("11", NULL, 1, &u), 0);                     /* base 1 is automatic */
    EXPECT_EQ(u, 11U);
    /* Byte limit in the upper 24 bits. */
    EXPECT_EQ(RTStrConvU64("12345", &pszEnd, 10 | (3 << 8), &u), 0);
    // The low 8 bits carry the base and the bits above them the byte limit, here 3. Characters
    // past the limit are not looked at, so "45" is not reported as trailing.
    EXPECT_EQ(u, 123U);
    EXPECT_EQ(RTStrConvU64Whole("12345", 10 | (3 << 8), &u), 0);
    // The limit of 2 ends the view after "1 ", so just the space is reported and the "x" is never
    // seen.
    EXPECT_EQ(RTStrConvU64("1 x", &pszEnd, 10 | (2 << 8), &u), RTWRN_TRAILING_SPACES);

    int64_t i = 0;
    // The magnitude 2^63 fits only with a minus sign, so it is accepted here and too big without
    // the sign below.
    EXPECT_EQ(RTStrConvI64("-9223372036854775808", NULL, 10, &i), 0);
    EXPECT_EQ(i, INT64_MIN);
    EXPECT_EQ(RTStrConvI64("9223372036854775808", NULL, 10, &i), RTWRN_NUMBER_TOO_BIG);
    EXPECT_EQ(RTStrConvI64("-9223372036854775809", NULL, 10, &i), RTWRN_NUMBER_TOO_BIG);
    EXPECT_EQ(RTStrConvI64("-12", NULL, 10, &i), 0);
    EXPECT_EQ(i, -12);
    EXPECT_EQ(RTStrConvI64("-", NULL, 10, &i), RTERR_NO_DIGITS);

    int8_t i8 = 0;
    // For the narrow types an out-of-range number is a warning, but leftover text is an error and
    // wins over it, as the next two calls show.
    EXPECT_EQ(RTStrConvI8Whole("-129", 10, &i8), RTWRN_NUMBER_TOO_BIG);
    EXPECT_EQ(RTStrConvI8Whole("-129x", 10, &i8), RTERR_TRAILING_CHARS);
    EXPECT_EQ(RTStrConvI8Whole("-129 ", 10, &i8), RTERR_TRAILING_SPACES);
    uint8_t u8 = 0;
    // -1 wraps to a value far beyond 8 bits, so the range warning is the one reported. -0 stays 0
    // and fits, which leaves only the warning about the sign.
    EXPECT_EQ(RTStrConvU8Whole("-1", 10, &u8), RTWRN_NUMBER_TOO_BIG);
    EXPECT_EQ(RTStrConvU8Whole("-0", 10, &u8), RTWRN_NEGATIVE_UNSIGNED);
    uint16_t u16 = 0;
    EXPECT_EQ(RTStrConvU16Whole("65536", 10, &u16), RTWRN_NUMBER_TOO_BIG);
    EXPECT_EQ(u16, 0);
}

} /* namespace */
