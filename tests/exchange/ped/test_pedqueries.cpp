// Index lists and the searches over a statement list.
#include "pedqueries.h"
#include "pedstatements.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Capacity grows in steps of 1024, not by doubling: 1024 pushes still fit the inline slots, 1025
// need 2048 and 2049 need 3072. The cases sit on both sides of each step, where an off-by-one in
// the growth would show.
TEST(PedIndexList, GrowsPastTheInlineSlotsKeepingItsEntries)
{
    const struct {
        int pushes;
        uint32_t capacity;
    } cases[] = {{1024, 1024}, {1025, 2048}, {2048, 2048}, {2049, 3072}};
    for (const auto &c : cases) {
        auto list = std::make_unique<PedIndexList>();
        pedIndexListInit(list.get());
        // Values are three times their position, so an entry moved to a wrong slot while the list
        // grows is noticed; with plain positions a returned index would pass for the stored value.
        for (int i = 0; i < c.pushes; ++i)
            ASSERT_EQ(pedIndexListPush(list.get(), i * 3), 0);
        EXPECT_EQ(pedIndexListCapacity(list.get()), c.capacity) << c.pushes;
        EXPECT_EQ(pedIndexListCount(list.get()), c.pushes);
        // One flag gathers all comparisons, so a broken copy gives one failure with its push count
        // and not thousands of them.
        bool kept = true;
        for (int i = 0; i < c.pushes; ++i)
            kept = kept && pedIndexListAt(list.get(), i) == i * 3;
        EXPECT_TRUE(kept) << c.pushes;
        // One past the last entry answers -1, which no entry of this list can be, since the pushed
        // values start at 0.
        EXPECT_EQ(pedIndexListAt(list.get(), c.pushes), -1);
        EXPECT_EQ(pedIndexSourceLast(&list->source), (c.pushes - 1) * 3);
        // Clearing undoes the growth as well as the contents: the capacity is back at 1024, and
        // the list's source, which gave (pushes - 1) * 3 as its last entry, now has no first one
        // and says -1.
        pedIndexListClear(list.get());
        EXPECT_EQ(pedIndexListCapacity(list.get()), 1024u);
        EXPECT_EQ(pedIndexSourceFirst(&list->source), -1);
    }
}

// A null source counts as valid and can be called like a real one: it refuses a push with 3, holds
// nothing and gives -1 for a position. The operations are function pointers that take the owner as
// their first argument, so callers pass it along themselves.
TEST(PedIndexSource, NullAndInvalidSources)
{
    PedIndexSource none;
    pedIndexSourceNull(&none);
    EXPECT_TRUE(pedIndexSourceValid(&none));
    EXPECT_EQ(none.push(none.owner, 1), 3);
    EXPECT_EQ(none.count(none.owner), 0);
    EXPECT_EQ(none.at(none.owner, 0), -1);
    PedIndexSource half = none;
    half.owner = &half; // an owner but the null operations' owner must be none
    // The check below sees both changes together, an owner beside null operations and a missing
    // reset. The source stays a copy of the null one otherwise.
    half.reset = nullptr;
    EXPECT_FALSE(pedIndexSourceValid(&half));
    EXPECT_FALSE(pedIndexSourceValid(nullptr));
}

// Finders report failure as -1, collectors return a status and not a count. That is why 0 here
// means success with nothing collected, and the empty list has to be checked separately.
TEST(PedQueries, TheNeverFilterFailsWithoutLooking)
{
    Parsed p("feature liga { sub a by b; } liga;");
    auto out = std::make_unique<PedIndexList>();
    pedIndexListInit(out.get());
    EXPECT_EQ(pedFind(&p.list, nullptr, nullptr, pedNeverFilter, 0), -1);
    EXPECT_EQ(pedFindPosition(&p.list, &out->source, nullptr, pedNeverFilter, 0), -1);
    EXPECT_EQ(pedCollect(&p.list, nullptr, nullptr, pedNeverFilter, &out->source), 0);
    // Parts stand before their owner in the list, as the language system test shows with tags at 0
    // and 1 and their statement at 2. The last index therefore has the most statements before it
    // that could be its parts.
    EXPECT_EQ(pedCollectParts(&p.list, int(p.list.count) - 1, nullptr, pedNeverFilter, true, &out->source), 0);
    EXPECT_EQ(pedFindEnclosing(&p.list, 0, nullptr, pedNeverFilter, true), -1);
    EXPECT_EQ(pedIndexListCount(out.get()), 0);
    // A missing filter accepts the first position.
    EXPECT_EQ(pedFind(&p.list, nullptr, nullptr, nullptr, 2), 2);
    // A missing output list is refused with 2 even though this filter would never have pushed
    // anything into it.
    EXPECT_EQ(pedCollect(&p.list, nullptr, nullptr, pedNeverFilter, nullptr), 2);
}

// The way from a rule to its features leads over the enclosing lookup and the places that use it.
// The rule of L sits in no feature itself, yet it reaches three through the references.
TEST(PedQueries, FeaturesOfAStatementInsideALookup)
{
    Parsed p("lookup L { sub a by b; } L;\n"
             "feature liga { lookup L; lookup L; } liga;\n"
             "feature calt { lookup L; } calt;\n"
             "feature smcp { lookup M { sub c by d; } M; lookup L; } smcp;\n");
    auto out = std::make_unique<PedIndexList>();
    pedIndexListInit(out.get());
    // L comes first in the text, so the first substitution found is its rule "a by b". The later
    // search from rule + 1 then lands on "c by d" inside M.
    const int rule = p.find(PED_SUBSTITUTE_BY);
    ASSERT_GE(rule, 0);
    ASSERT_EQ(pedCollectFeatures(&p.list, rule, &out->source), 0);
    std::vector<std::string> names;
    for (int k = 0; k < pedIndexListCount(out.get()); ++k)
        names.push_back(p.name(p.list.items[pedIndexListAt(out.get(), k)].sid));
    // liga uses L twice and counts once.
    EXPECT_EQ(names, (std::vector<std::string>{"liga", "calt", "smcp"}));
    // A rule of a lookup inside a feature belongs to that feature.
    pedIndexListClear(out.get());
    const int inner = p.find(PED_SUBSTITUTE_BY, rule + 1);
    ASSERT_EQ(pedCollectFeatures(&p.list, inner, &out->source), 0);
    ASSERT_EQ(pedIndexListCount(out.get()), 1);
    EXPECT_EQ(p.name(p.list.items[pedIndexListAt(out.get(), 0)].sid), "smcp");
    // Uses of a lookup; a statement that is no lookup block gives 2.
    pedIndexListClear(out.get());
    // Uses are counted singly here: two in liga, one in calt and one in smcp make 4, against three
    // features above, where the second use in liga is dropped.
    EXPECT_EQ(pedCollectLookupUses(&p.list, p.findNamed(PED_STANDALONE_LOOKUP, "L"), &out->source), 0);
    EXPECT_EQ(pedIndexListCount(out.get()), 4);
    EXPECT_EQ(pedCollectLookupUses(&p.list, rule, &out->source), 2);
}

// @A and @B differ only in their class name and compare as 0, so that name takes no part in the
// order. Glyphs decide from left to right, 3 before 4, and a list that is the beginning of another
// sorts first: [\\1 \\2] before [\\1 \\2 \\3].
TEST(PedQueries, StatementsCompareByTypeNameAndValue)
{
    Parsed p("@A = [\\1 \\2 \\3];\n@B = [\\1 \\2 \\3];\n@C = [\\1 \\2 \\4];\n@D = [\\1 \\2];\n");
    std::vector<int> classes;
    // Searching on from one past the last hit collects the classes in text order, so the numbers 0
    // to 3 in the cases stand for @A to @D.
    for (int at = p.find(PED_GLYPH_CLASS); at >= 0; at = p.find(PED_GLYPH_CLASS, at + 1))
        classes.push_back(at);
    ASSERT_EQ(classes.size(), 4u);
    const struct {
        int a, b, order;
    } cases[] = {{0, 1, 0}, {0, 2, -1}, {2, 0, 1}, {0, 3, 1}, {3, 0, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(pedCompareStatements(&p.list, classes[size_t(c.a)], classes[size_t(c.b)]), c.order)
            << c.a << " " << c.b;
    // An index outside the list sorts after a valid one, and two such indexes are equal, which
    // keeps the order consistent when a sort meets them.
    EXPECT_EQ(pedCompareStatements(&p.list, -1, 0), 1);
    EXPECT_EQ(pedCompareStatements(&p.list, 0, -1), -1);
    EXPECT_EQ(pedCompareStatements(&p.list, 100000, 100001), 0);
    // The filter gets the index of the statement to compare with through its argument pointer, so
    // the variable must live as long as the search that uses it.
    const int32_t first = classes[0];
    EXPECT_TRUE(pedEqualStatementFilter(&p.list, &first, classes[1]));
    EXPECT_FALSE(pedEqualStatementFilter(&p.list, &first, classes[2]));
}

TEST(PedQueries, FiltersOfTagsBlocksAndLanguageSystems)
{
    Parsed p("languagesystem latn TRK;\nfeature liga { script latn; language TRK; lookupflag 8; sub a by b; } liga;");
    const int ls = p.find(PED_LANGUAGESYSTEM);
    // The two tags are statements of their own at 0 and 1, ahead of the language system they
    // belong to; the tag filters below rely on these positions.
    ASSERT_EQ(ls, 2);
    EXPECT_TRUE(pedScriptTagFilter(&p.list, nullptr, 0));
    EXPECT_FALSE(pedScriptTagFilter(&p.list, nullptr, 1));
    EXPECT_TRUE(pedLanguageTagFilter(&p.list, nullptr, 1));
    // Pairs are script then language, and -1 matches anything. The language is looked up as "TRK "
    // because tags are padded to four characters. In the last pair the language stands in the
    // script's place, so it fails although its second half is open.
    const int32_t both[2] = {p.sid("latn"), p.sid("TRK ")}, any[2] = {-1, -1}, other[2] = {p.sid("TRK "), -1};
    EXPECT_TRUE(pedLanguageSystemFilter(&p.list, both, ls));
    EXPECT_TRUE(pedLanguageSystemFilter(&p.list, any, ls));
    EXPECT_FALSE(pedLanguageSystemFilter(&p.list, other, ls));
    const int feature = p.find(PED_FEATURE);
    // The second id only has to differ from that of liga; it shows that the filter compares the
    // feature's name and not just its type.
    const int32_t liga = p.sid("liga"), kern = 12345;
    EXPECT_TRUE(pedFeatureFilter(&p.list, &liga, feature));
    EXPECT_FALSE(pedFeatureFilter(&p.list, &kern, feature));
    EXPECT_TRUE(pedBlockFilter(&p.list, nullptr, feature));
    EXPECT_TRUE(pedTopLevelBlockFilter(&p.list, nullptr, feature));
    EXPECT_FALSE(pedLookupBlockFilter(&p.list, nullptr, feature));
    EXPECT_TRUE(pedLookupFlagFilter(&p.list, nullptr, p.find(PED_LOOKUPFLAG)));
    // Despite its name this filter takes a script statement too.
    EXPECT_TRUE(pedLookupOrLanguageFilter(&p.list, nullptr, p.find(PED_SCRIPT)));
    // The rule's enclosing block is the feature.
    EXPECT_EQ(pedFindEnclosing(&p.list, p.find(PED_SUBSTITUTE_BY), nullptr, pedBlockFilter, false), feature);
}

} // namespace
