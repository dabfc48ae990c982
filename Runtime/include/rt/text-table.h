/* A fixed set of texts chosen by a small key (an enumeration's values): one block of
   characters and the offset of each text in it, built at compile time. A lookup replaces a
   branch per text, and the image holds no pointer per text (each of which it would
   relocate on loading).

       constexpr RTTEXTKEYED g_aKindTexts[] = { { (size_t)Kind::A, "first" }, { (size_t)Kind::B, "second" } };
       constexpr auto g_KindTexts = RT_TEXT_TABLE(g_aKindTexts);
       ... g_KindTexts.text((size_t)enmKind) ...

   The keys are 0 to the count less one, each given once (checked when the table is built). */
#ifndef RT_TEXT_TABLE_H
#define RT_TEXT_TABLE_H

#include <rt/cdefs.h>

/* One text and the key it is found by. */
struct RTTEXTKEYED
{
    size_t      iKey;
    const char *psz;
};

template<size_t a_cTexts, size_t a_cbBlock>
struct RTTEXTTABLE
{
    static_assert(a_cbBlock <= 0x10000, "every offset fits 16 bits");
    uint16_t aoffText[a_cTexts];
    char     achBlock[a_cbBlock];

    /* The number of texts, and the text of key iKey (null for a key beyond them). */
    static constexpr size_t count() { return a_cTexts; }
    const char *text(size_t iKey) const { return iKey < a_cTexts ? &achBlock[aoffText[iKey]] : nullptr; }
};

/* The bytes the texts take with their terminators; 0 when the keys are not 0 to the count
   less one, each once (the table's build then fails). */
template<size_t a_cTexts>
constexpr size_t rtTextTableBytes(const RTTEXTKEYED (&aTexts)[a_cTexts])
{
    size_t cb = 0;
    for (size_t iKey = 0; iKey < a_cTexts; iKey++)
    {
        size_t cUses = 0;
        for (const RTTEXTKEYED &Text : aTexts)
            if (Text.iKey == iKey)
                cUses++;
        if (cUses != 1)
            return 0;
    }
    for (const RTTEXTKEYED &Text : aTexts)
    {
        const char *psz = Text.psz;
        while (*psz++)
            cb++;
        cb++;
    }
    return cb;
}

template<size_t a_cbBlock, size_t a_cTexts>
constexpr RTTEXTTABLE<a_cTexts, a_cbBlock> rtTextTableBuild(const RTTEXTKEYED (&aTexts)[a_cTexts])
{
    static_assert(a_cbBlock > 0, "the keys are 0 to the count less one, each given once");
    RTTEXTTABLE<a_cTexts, a_cbBlock> Table{};
    size_t off = 0;
    for (size_t iKey = 0; iKey < a_cTexts; iKey++)
        for (const RTTEXTKEYED &Text : aTexts)
            if (Text.iKey == iKey)
            {
                Table.aoffText[iKey] = (uint16_t)off;
                for (const char *psz = Text.psz; *psz; psz++)
                    Table.achBlock[off++] = *psz;
                Table.achBlock[off++] = '\0';
            }
    return Table;
}

/* The table of an array of RTTEXTKEYED. */
#define RT_TEXT_TABLE(a_aTexts) rtTextTableBuild<rtTextTableBytes(a_aTexts)>(a_aTexts)

#endif
