/* The compile-time text table: texts land at their keys whatever order they are given in,
   each once in the block with its terminator; a key beyond the texts finds none, and keys
   that are not 0 to the count less one, each once, are refused when the table is built. */
#include <gtest/gtest.h>

#include <rt/text-table.h>

#include <string.h>

namespace {

constexpr RTTEXTKEYED g_aTexts[] = { { 2, "third" }, { 0, "first" }, { 1, "" } };
constexpr auto g_Table = RT_TEXT_TABLE(g_aTexts);

/* Keys given twice or left out make the size 0, which the table's build refuses. */
constexpr RTTEXTKEYED g_aTwice[] = { { 0, "a" }, { 0, "b" } };
constexpr RTTEXTKEYED g_aGap[] = { { 0, "a" }, { 2, "b" } };
static_assert(rtTextTableBytes(g_aTexts) == 13, "three texts with their terminators");
static_assert(rtTextTableBytes(g_aTwice) == 0, "a key given twice is refused");
static_assert(rtTextTableBytes(g_aGap) == 0, "a key left out is refused");

} /* namespace */

TEST(TextTable, TextsByKey)
{
    EXPECT_STREQ(g_Table.text(0), "first");
    EXPECT_STREQ(g_Table.text(1), "");
    EXPECT_STREQ(g_Table.text(2), "third");
    EXPECT_EQ(g_Table.text(3), nullptr);
    EXPECT_EQ(g_Table.text((size_t)-1), nullptr);
    EXPECT_EQ(g_Table.count(), 3U);
    /* Each text once, terminated, in key order. */
    EXPECT_EQ(sizeof(g_Table.achBlock), sizeof("first") + sizeof("") + sizeof("third"));
    EXPECT_EQ(memcmp(g_Table.achBlock, "first\0\0third", sizeof(g_Table.achBlock)), 0);
}
