/* The installer's "%R" families: with the stub's own family table linked, every kind of
   directive its texts use gives the text the full runtime gives, and the families it leaves
   out are not there (their directives fall back to the unknown-name rule; a floating-point
   conversion only consumes its argument). Every "%R" directive in the installer's own texts
   is one the stub's table knows: an unknown one would consume no argument and shift every
   argument after it. */
#include <rt/err.h>
#include <rt/format.h>

#include "../../Runtime/common/string/format-internal.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>
#include <string>

namespace {

struct RtDirective
{
    const char *pszWhere; /* file:line */
    const char *pszName;  /* what follows the 'R' */
};

const RtDirective g_aInstallerRtDirectives[] =
{
#include "QarnStubRtDirectives.inc"
};

size_t DiscardOutput(void *, const char *, size_t cb)
{
    return cb;
}

/* Whether the dispatcher of "%R" finds the whole name in the linked family table: it then
   moves past all of it and outputs something, where an unknown name moves past its first
   letter only and outputs nothing. No part of the program registers a "%R[name]" type. */
bool StubKnowsType(const char *pszName, ...)
{
    std::string strDirective = std::string("R") + pszName;
    va_list va;
    va_start(va, pszName);
    RTFMTCONV Conv = { DiscardOutput, nullptr, &va, -1, -1, 0, 0 };
    const char *psz = strDirective.c_str();
    size_t const cbDone = rtFmtRuntimeType(&Conv, &psz);
    va_end(va);
    return pszName[0] != '[' && cbDone > 0 && psz == strDirective.c_str() + strDirective.size();
}

TEST(StubFormatFamilies, EveryDirectiveOfTheInstallerTextsIsInTheTable)
{
    /* The check itself: a left-out family, a name the family does not have, a name cut short. */
    EXPECT_TRUE(StubKnowsType("rc", 0, 0, 0, 0));
    EXPECT_FALSE(StubKnowsType("wc", 0, 0, 0, 0));
    EXPECT_FALSE(StubKnowsType("Tuuid", 0, 0, 0, 0));
    EXPECT_FALSE(StubKnowsType("U3", 0, 0, 0, 0));
    EXPECT_FALSE(StubKnowsType("[name]", 0, 0, 0, 0));

    EXPECT_GE(RT_ELEMENTS(g_aInstallerRtDirectives), 40u); /* the listing found the texts */
    for (const RtDirective &Directive : g_aInstallerRtDirectives)
        EXPECT_TRUE(StubKnowsType(Directive.pszName, UINT64_C(0), UINT64_C(0)))
            << Directive.pszWhere << ": \"%R" << Directive.pszName << "\" is not in the stub's family table";
}

std::string Fmt(const char *pszFormat, ...)
{
    char szBuf[256];
    va_list va;
    va_start(va, pszFormat);
    RTFmtToBufV(szBuf, sizeof(szBuf), pszFormat, va);
    va_end(va);
    return szBuf;
}

TEST(StubFormatFamilies, StatusCodes)
{
    EXPECT_EQ(Fmt("%Rrc", 0), "RTINF_SUCCESS");
    EXPECT_EQ(Fmt("%Rrc", RTERR_FILE_NOT_FOUND), "RTERR_FILE_NOT_FOUND");
    EXPECT_EQ(Fmt("%Rrc", -99999), "-99999");
    EXPECT_EQ(Fmt("%Rrs", -99999), "Unknown Status -99999 (0xfffe7961)");
    EXPECT_EQ(Fmt("(%Rrc) %s", RTERR_INVALID_PARAMETER, "x"), "(RTERR_INVALID_PARAMETER) x");
}

TEST(StubFormatFamilies, NumberTypes)
{
    EXPECT_EQ(Fmt("%RTbool %RTbool %RTbool", 1, 0, 2), "true false !2!");
    EXPECT_EQ(Fmt("%'RU32 of %'RU64", 1234567u, UINT64_C(1234567890123)), "1 234 567 of 1 234 567 890 123");
    EXPECT_EQ(Fmt("%RU64", UINT64_MAX), "18446744073709551615");
    EXPECT_EQ(Fmt("%#RX32 %#RX64", 255u, UINT64_C(0xFEDCBA9876543210)), "0xff 0xfedcba9876543210");
    EXPECT_EQ(Fmt("%RI8 %RI64 %RX16", -5, INT64_C(-1), 0xBEEFu), "-5 -1 beef");
}

TEST(StubFormatFamilies, LeftOutFamiliesAreUnknownNames)
{
    /* An unknown name consumes 'R' and its letter and reads no argument. */
    EXPECT_EQ(Fmt("%RTuuid|%s", "next"), "uuid|next");
    EXPECT_EQ(Fmt("%Rwc|%s", "next"), "c|next");
    EXPECT_EQ(Fmt("%Rhxs|%s", "next"), "xs|next");
    EXPECT_EQ(Fmt("%RMjs|%s", "next"), "js|next");
    /* Of the number types only the sized integers and the boolean are carried. */
    EXPECT_EQ(Fmt("%RKv|%RTnthrd|%RCi|%s", "next"), "v|nthrd|i|next");
}

TEST(StubFormatFamilies, FloatingPointIsNotCarriedButConsumed)
{
    EXPECT_EQ(Fmt("[%f|%g]%s", 1.0, 3.0, "next"), "[|]next");
}

} // namespace
