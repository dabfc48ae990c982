/* Conversions from NT status values and Win32 / Windows Sockets codes. The listings below
   are an independent transcription of the mapping; every code between and around them must
   come out unmapped, so a stray or missing case shows up too. */
#include <gtest/gtest.h>

#include <rt/err.h>

namespace {

// The codes are unsigned because a value such as 0xc0000005 does not fit int32_t, and brace
// initialization would reject the narrowing. The NT tests cast at the call instead.
struct NtCase  { uint32_t uNt;  int rc; };
struct WinCase { uint32_t uWin; int rc; };

// Results are plain numbers rather than RTERR names, so the table does not follow a change to
// those constants. A new row must lie within the first 0x1000 values of a band in
// NothingElseIsMapped, or only EveryListedValue will exercise it.
const NtCase g_aNtListing[] =
{
    { 0x00000000, 0 }, { 0x000000c0, -39 }, { 0x00000101, -39 }, { 0x80000002, -6 },
    { 0x80000006, -201 }, { 0x8000001a, -201 }, { 0xc0000003, -36 }, { 0xc0000005, -6 },
    { 0xc0000008, -4 }, { 0xc000000d, -2 }, { 0xc000000e, -102 }, { 0xc000000f, -102 },
    { 0xc0000010, -253 }, { 0xc0000013, -165 }, { 0xc0000017, -8 }, { 0xc0000022, -38 },
    { 0xc0000024, -141 }, { 0xc0000033, -104 }, { 0xc0000034, -102 }, { 0xc0000039, -104 },
    { 0xc000003a, -103 }, { 0xc000003b, -104 }, { 0xc0000043, -114 }, { 0xc000006d, -89 },
    { 0xc00000ba, -127 }, { 0xc00000be, -403 }, { 0xc00000c4, -400 }, { 0xc00000ef, -2 },
    { 0xc00000f0, -2 }, { 0xc00000f1, -2 }, { 0xc00000f2, -2 }, { 0xc00000f3, -2 },
    { 0xc00000f4, -2 }, { 0xc00000f5, -2 }, { 0xc00000f6, -2 }, { 0xc00000f7, -2 },
    { 0xc00000f8, -2 }, { 0xc00000f9, -2 }, { 0xc00000fa, -2 }, { 0xc0000101, -125 },
    { 0xc0000103, -126 }, { 0xc0000190, -3775 }, { 0xc0000280, -156 }, { 0xc0000428, -619 },
};

// All rows but the last two lie below 0x20000 and fall into the large sweep of
// NothingElseIsMapped. The last two, 0x80090008 and 0xc000042c, need the small windows there, and
// a further row outside these ranges would need its own. Different codes may share a result, as 5
// and 10013 both give -38.
const WinCase g_aWinListing[] =
{
    { 0, 0 }, { 1, -36 }, { 2, -102 }, { 3, -103 }, { 4, -106 }, { 5, -38 },
    { 6, -4 }, { 8, -8 }, { 14, -8 }, { 15, -151 }, { 16, -118 }, { 17, -119 },
    { 18, -201 }, { 19, -113 }, { 20, -251 }, { 21, -252 }, { 22, -253 }, { 23, -254 },
    { 24, -255 }, { 25, -107 }, { 26, -155 }, { 27, -256 }, { 29, -112 }, { 30, -111 },
    { 31, -257 }, { 32, -114 }, { 33, -116 }, { 38, -110 }, { 39, -152 }, { 50, -37 },
    { 51, -400 }, { 52, -400 }, { 53, -402 }, { 54, -401 }, { 55, -403 }, { 56, -401 },
    { 57, -400 }, { 58, -400 }, { 59, -400 }, { 60, -400 }, { 61, -404 }, { 62, -404 },
    { 63, -404 }, { 64, -402 }, { 65, -400 }, { 66, -400 }, { 67, -403 }, { 68, -401 },
    { 69, -401 }, { 70, -400 }, { 71, -400 }, { 72, -400 }, { 80, -105 }, { 82, -117 },
    { 84, -401 }, { 85, -400 }, { 86, -400 }, { 87, -2 }, { 88, -400 }, { 89, -44 },
    { 100, -351 }, { 101, -352 }, { 102, -353 }, { 103, -354 }, { 105, -361 }, { 108, -154 },
    { 109, -301 }, { 110, -101 }, { 111, -41 }, { 112, -152 }, { 113, -202 }, { 121, -40 },
    { 122, -41 }, { 123, -104 }, { 126, -610 }, { 127, -609 }, { 130, -4 }, { 131, -108 },
    { 132, -109 }, { 145, -125 }, { 156, -45 }, { 158, -123 }, { 160, -2 }, { 161, -104 },
    { 162, -46 }, { 164, -43 }, { 167, -115 }, { 183, -105 }, { 187, -362 }, { 191, -600 },
    { 193, -608 }, { 203, -750 }, { 205, -45 }, { 206, -120 }, { 209, -47 }, { 230, -302 },
    { 231, -303 }, { 232, -304 }, { 233, -305 }, { 234, -306 }, { 258, -40 }, { 267, -126 },
    { 288, -355 }, { 298, -357 }, { 487, -6 }, { 535, -300 }, { 536, -300 }, { 577, -619 },
    { 740, -22419 }, { 995, -39 }, { 998, -6 }, { 1004, -2 }, { 1005, -122 }, { 1053, -40 },
    { 1056, -9 }, { 1060, -78 }, { 1113, -58 }, { 1121, -40 }, { 1168, -78 }, { 1200, -104 },
    { 1223, -70 }, { 1224, -114 }, { 1272, -89 }, { 1314, -22410 }, { 1325, -22405 }, { 1326, -89 },
    { 1327, -22405 }, { 1330, -22405 }, { 1331, -22405 }, { 1392, -608 }, { 1450, -8 }, { 1460, -40 },
    { 1705, -49 }, { 1788, -89 }, { 1789, -89 }, { 1812, -304 }, { 4390, -19 }, { 10004, -39 },
    { 10009, -4 }, { 10013, -38 }, { 10014, -6 }, { 10022, -2 }, { 10024, -106 }, { 10035, -52 },
    { 10036, -436 }, { 10037, -437 }, { 10038, -438 }, { 10039, -439 }, { 10040, -440 }, { 10041, -441 },
    { 10042, -442 }, { 10043, -443 }, { 10044, -444 }, { 10045, -445 }, { 10046, -446 }, { 10047, -447 },
    { 10048, -448 }, { 10049, -449 }, { 10050, -450 }, { 10051, -451 }, { 10052, -452 }, { 10053, -453 },
    { 10054, -454 }, { 10055, -455 }, { 10056, -456 }, { 10057, -457 }, { 10058, -458 }, { 10059, -459 },
    { 10060, -40 }, { 10061, -461 }, { 10062, -156 }, { 10063, -120 }, { 10064, -464 }, { 10065, -465 },
    { 10066, -118 }, { 10067, -44 }, { 10069, -152 }, { 10106, -468 }, { 11001, -402 }, { 11002, -52 },
    { 11004, -449 }, { 0x80090008, -23502 }, { 0xc000042c, -22410 },
};

// Turns the listing into a total function: a value without a row yields the status that the
// conversion must give for unknown input. So 0xc0 gives -39 and 0xc1 gives RTERR_UNMAPPED_ERROR,
// and a sweep can compare every value without knowing which ones are listed.
int ListedNt(uint32_t uNt)
{
    for (const NtCase &c : g_aNtListing)
        if (c.uNt == uNt)
            return c.rc;
    return RTERR_UNMAPPED_ERROR;
}

int ListedWin(uint32_t uWin)
{
    // The first match wins, so a code entered twice with different results would make
    // EveryListedCode fail on one of the rows.
    for (const WinCase &c : g_aWinListing)
        if (c.uWin == uWin)
            return c.rc;
    return RTERR_UNMAPPED_ERROR;
}

TEST(ErrConvertNt, EveryListedValue)
{
    // The cast keeps the bit pattern: 0xc0000005 is passed as -1073741819. EXPECT lets the loop go
    // on, so one run reports all wrong rows.
    for (const NtCase &c : g_aNtListing)
        EXPECT_EQ(c.rc, RTErrConvertFromNtStatus((int32_t)c.uNt)) << std::hex << c.uNt;
}

TEST(ErrConvertNt, EdgeCases)
{
    // Here the results are named constants, which ties the bare numbers of the listing to their
    // symbols: the -2 listed for 0xc00000ef must be RTERR_INVALID_PARAMETER. 0x7fffffff and
    // 0x80000000 become the largest and smallest int32_t, and 0xffffffff becomes -1.
    static const NtCase s_aCases[] =
    {
        { 0x00000103, RTERR_UNMAPPED_ERROR },   /* STATUS_PENDING: a success value, still unmapped */
        { 0xc00000ef, RTERR_INVALID_PARAMETER },/* first and last of the numbered parameter range */
        { 0xc00000fa, RTERR_INVALID_PARAMETER },
        { 0xc00000ee, RTERR_UNMAPPED_ERROR },   /* just outside that range */
        { 0xc00000fb, RTERR_UNMAPPED_ERROR },
        { 0x00000001, RTERR_UNMAPPED_ERROR },
        { 0x7fffffff, RTERR_UNMAPPED_ERROR },
        { 0xffffffff, RTERR_UNMAPPED_ERROR },
        { 0x80000000, RTERR_UNMAPPED_ERROR },
    };
    for (const NtCase &c : s_aCases)
        EXPECT_EQ(c.rc, RTErrConvertFromNtStatus((int32_t)c.uNt)) << std::hex << c.uNt;
}

TEST(ErrConvertNt, NothingElseIsMapped)
{
    /* Each severity band the mapping uses, well past its last listed value. */
    static const uint32_t s_auBands[] = { 0x00000000, 0x40000000, 0x80000000, 0xc0000000 };
    // The top two bits select the band, and 0x1000 values are checked from each base. The
    // 0x40000000 band has no row in the listing, so all of it must come out unmapped. ASSERT ends
    // the test at the first mismatch, which keeps a wrong range from printing thousands of
    // failures.
    for (uint32_t uBase : s_auBands)
        for (uint32_t u = uBase; u < uBase + 0x1000; u++)
            ASSERT_EQ(ListedNt(u), RTErrConvertFromNtStatus((int32_t)u)) << std::hex << u;
}

TEST(ErrConvertWin, EveryListedCode)
{
    // Unlike the ASSERT sweeps below, this reports every wrong row in one run, including the two
    // high codes.
    for (const WinCase &c : g_aWinListing)
        EXPECT_EQ(c.rc, RTErrConvertFromWinError(c.uWin)) << c.uWin;
}

TEST(ErrConvertWin, EdgeCases)
{
    // From 10036 to 10059 the result is 9600 minus the code, so 10036 gives -436 and 10059 gives
    // -459. Code 10060 breaks the pattern with -40. The low 16 bits of 0x80070005 are 5, which is
    // mapped when passed alone, so this row fails if the conversion strips the upper half.
    static const WinCase s_aCases[] =
    {
        { 0,          RTINF_SUCCESS },
        { 0xc000042c, RTERR_PRIVILEGE_REQUIRED },  /* an NT value handed to the Win32 conversion */
        { 0x80090008, RTERR_UNSUPPORTED_ALGORITHM },
        { 10035,      RTERR_TRY_AGAIN },           /* just below the one-to-one socket range */
        { 10036,      RTERR_NET_IN_PROGRESS },     /* its ends */
        { 10059,      RTERR_NET_TOO_MANY_REFERENCES },
        { 10060,      RTERR_TIMEOUT },             /* just above: listed separately */
        { 10068,      RTERR_UNMAPPED_ERROR },      /* the gap among the listed socket codes */
        { 10062,      RTERR_TOO_MANY_SYMLINKS },
        { 11004,      RTERR_NET_ADDRESS_NOT_AVAILABLE },
        { 0xffffffff, RTERR_UNMAPPED_ERROR },
        { 0x80070005, RTERR_UNMAPPED_ERROR },      /* HRESULTs are not unwrapped */
        { 0xfffffff7, RTERR_UNMAPPED_ERROR },
    };
    for (const WinCase &c : s_aCases)
        EXPECT_EQ(c.rc, RTErrConvertFromWinError(c.uWin)) << c.uWin;
}

TEST(ErrConvertWin, NothingElseIsMapped)
{
    // Going to 0x20000 also covers codes just above 16 bits, which would show up as mapped if the
    // value were cut to its low word: 0x10005 must not give the result of 5.
    for (uint32_t u = 0; u < 0x20000; u++)
        ASSERT_EQ(ListedWin(u), RTErrConvertFromWinError(u)) << u;
    // A window of 256 codes around the listed 0x80090008; its neighbours must stay unmapped.
    for (uint32_t u = 0x80090000; u < 0x80090100; u++)
        ASSERT_EQ(ListedWin(u), RTErrConvertFromWinError(u)) << std::hex << u;
    // The same for 0xc000042c, the NT value that the Win32 conversion accepts.
    for (uint32_t u = 0xc0000400; u < 0xc0000500; u++)
        ASSERT_EQ(ListedWin(u), RTErrConvertFromWinError(u)) << std::hex << u;
}

TEST(ErrConvertWin, Win32NameIsTheSameConversion)
{
    // Compares the two functions with each other, since the tests above already hold one of them
    // to the listing.
    for (const WinCase &c : g_aWinListing)
        EXPECT_EQ(RTErrConvertFromWinError(c.uWin), RTErrConvertFromWin32(c.uWin));
    // The listing has no unmapped code, so one from the socket gap covers that path.
    EXPECT_EQ(RTERR_UNMAPPED_ERROR, RTErrConvertFromWin32(10068));
}

} /* namespace */
