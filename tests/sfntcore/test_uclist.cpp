/*
 * Checks a list of code and glyph pairs by building small lists, running an operation and reading
 * entries back by index. Numeric lists go through fill, which sets the count, takes entries one
 * after another from the list's cursor, trims and sets the types; pairsOf turns a list back into
 * plain pairs. Tests that need strings, selectors or spare entries fill by hand. List frees its
 * list when a test ends.
 */
#include <gtest/gtest.h>

#include "uclist.h"

#include <string>
#include <utility>
#include <vector>

namespace {

typedef std::vector<std::pair<uint32_t, uint32_t>> Pairs;

// A numeric code list filled the way every filler fills one.
void fill(uclList *l, const Pairs &pairs)
{
    // A failed ASSERT here returns from fill alone, so the calling test goes on with a partly
    // filled list.
    ASSERT_EQ(uclSetCountRewind(l, uint32_t(pairs.size())), 0);
    for (const auto &p : pairs) {
        uclItem *e = uclNextEntry(l);
        ASSERT_TRUE(e);
        uclValueSetNumber(uclEntryCode(e), p.first);
        uclGidSetNumber(uclEntryGid(e), p.second);
    }
    uclTrim(l);
    uclSetCodeType(l, UCLNumType, 2);
    uclSetGidType(l, UCLNumType, 2);
}

// An unset glyph reads as -1, which the cast turns into 0xFFFFFFFF, so it cannot pass for glyph 0.
Pairs pairsOf(const uclList *l)
{
    Pairs out;
    for (uint32_t i = 0; i < uclCount(l); ++i)
        out.push_back({uclValueNumber(uclEntryCodeAt(l, i)), uint32_t(uclGidNumber(uclEntryGidAt(l, i)))});
    return out;
}

struct List {
    uclList *l = uclAlloc();
    ~List() { uclFree(&l); }
};

TEST(CodeList, SortOrdersAndDropsDuplicatesAsAsked)
{
    struct Case {
        const char *name;
        Pairs in;
        int flags;
        Pairs out;
    };
    // Flag 1 drops a pair only if code and glyph both repeat, and flag 2 compares glyphs before
    // codes. As a signed number 0x80000000 would be negative and come ahead of 1.
    const Case cases[] = {
        {"unique keeps distinct glyphs of one code", {{0x41, 36}, {0x41, 36}, {0x41, 37}}, 1, {{0x41, 36}, {0x41, 37}}},
        {"plain sort keeps duplicates", {{0x42, 1}, {0x41, 2}, {0x42, 1}}, 0, {{0x41, 2}, {0x42, 1}, {0x42, 1}}},
        {"glyph order first", {{0x41, 5}, {0x42, 3}}, 2, {{0x42, 3}, {0x41, 5}}},
        {"codes compare unsigned", {{0x80000000u, 1}, {1, 2}}, 0, {{1, 2}, {0x80000000u, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        List list;
        fill(list.l, c.in);
        uclSort(list.l, c.flags);
        EXPECT_EQ(pairsOf(list.l), c.out);
    }
}

TEST(CodeList, NumbersSortBeforeNamesAndVariationsByNumberThenSelector)
{
    List list;
    ASSERT_EQ(uclSetCountRewind(list.l, 4), 0);
    uclValueSetString(uclEntryCode(uclNextEntry(list.l)), "alpha");
    uclValueSetVar(uclEntryCode(uclNextEntry(list.l)), 0x41, 0xFE01);
    uclValueSetVar(uclEntryCode(uclNextEntry(list.l)), 0x41, 0xFE00);
    uclValueSetNumber(uclEntryCode(uclNextEntry(list.l)), 0x7000);
    // The entries went in backwards. 0x7000 must come ahead of the variations of 0x41 although it
    // is larger, since the type of a code outweighs its value.
    uclSort(list.l, 0);
    EXPECT_EQ(uclValueType(uclEntryCodeAt(list.l, 0)), UCLNumType);
    EXPECT_EQ(uclValueSelector(uclEntryCodeAt(list.l, 1)), 0xFE00u);
    EXPECT_EQ(uclValueSelector(uclEntryCodeAt(list.l, 2)), 0xFE01u);
    EXPECT_STREQ(uclValueString(uclEntryCodeAt(list.l, 3)), "alpha");
}

TEST(CodeList, SearchesFindTheFirstMatchAndRespectTypes)
{
    List list;
    fill(list.l, {{0x20, 3}, {0x41, 36}, {0x41, 37}, {0x43, 38}, {0x50, 37}});
    // The rows are already in code order, with glyphs ascending within 0x41, so the flag is set by
    // hand instead of sorting.
    uclSetFlags(list.l, UCL_SORTED, 1);
    uclValue code{};
    uclGid gid{};
    uclValueSetNumber(&code, 0x41);
    EXPECT_EQ(uclFindCode(list.l, &code), 1);
    EXPECT_EQ(uclFindCodeLinear(list.l, &code), 1);
    uclGidSetNumber(&gid, 37);
    EXPECT_EQ(uclFindCodeGid(list.l, &code, &gid), 2);
    EXPECT_EQ(uclFindGidFrom(list.l, &gid, 0), 2);
    // Starting at 3 passes over the match at index 2 and finds the glyph again under 0x50.
    EXPECT_EQ(uclFindGidFrom(list.l, &gid, 3), 4);
    uclValueSetNumber(&code, 0x42);
    EXPECT_EQ(uclFindCode(list.l, &code), -1);
    int32_t before = 0, after = 0;
    // 0x42 is missing, so its neighbours are the last 0x41 at index 2 and 0x43 at index 3. Past
    // the last code, as with 0x60, the upper neighbour is -1.
    EXPECT_EQ(uclFindCodeNear(list.l, &code, &before, &after), -1);
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 3);
    uclValueSetNumber(&code, 0x60);
    uclFindCodeNear(list.l, &code, &before, &after);
    EXPECT_EQ(before, 4);
    EXPECT_EQ(after, -1);
    // Typed searches refuse a value of another type; variation searches need
    // a variation list.
    uclValueSetVar(&code, 0x41, 0xFE00);
    EXPECT_EQ(uclFindCodeLinear(list.l, &code), -1);
    EXPECT_EQ(uclFindCodeVar(list.l, &code), -1);
    uclGidSetString(&gid, "A");
    EXPECT_EQ(uclFindGidFrom(list.l, &gid, 0), -1);

    // Glyph order gives 3, 36, 37, 37, 38; of the two entries for 37 the one with code 0x41 comes
    // first, at index 2.
    uclSort(list.l, 2);
    uclGidSetNumber(&gid, 37);
    EXPECT_EQ(uclFindGidSorted(list.l, &gid, 0), 2);
    EXPECT_EQ(uclValueNumber(uclEntryCodeAt(list.l, 2)), 0x41u);
}

TEST(CodeList, VariationSearchesMatchSelectors)
{
    List list;
    ASSERT_EQ(uclSetCountRewind(list.l, 3), 0);
    const uint32_t rows[][3] = {{0x845B, 0xE0100, 10}, {0x845B, 0xE0101, 11}, {0x8FBB, 0xE0101, 12}};
    for (const auto &r : rows) {
        uclItem *e = uclNextEntry(list.l);
        uclValueSetVar(uclEntryCode(e), r[0], r[1]);
        uclGidSetNumber(uclEntryGid(e), r[2]);
    }
    uclSetVarCodeType(list.l, 3, 3);
    uclSetGidType(list.l, UCLNumType, 2);
    uclValue code{};
    uclGid gid{};
    uclValueSetVar(&code, 0x845B, 0xE0101);
    EXPECT_EQ(uclFindCodeVar(list.l, &code), 1);
    EXPECT_EQ(uclFindSelector(list.l, &code), 1);
    uclGidSetNumber(&gid, 12);
    // A selector search ignores the base code, so 0xE0101 with glyph 12 is found under 0x8FBB. The
    // search for all three values fails, because 0x845B with that selector has glyph 11.
    EXPECT_EQ(uclFindSelectorGid(list.l, &code, &gid), 2);
    EXPECT_EQ(uclFindCodeVarGid(list.l, &code, &gid), -1);
}

TEST(CodeList, FillTrimCopyAndNullLists)
{
    List list;
    ASSERT_EQ(uclSetCountRewind(list.l, 10), 0);
    for (int i = 0; i < 3; ++i)
        uclValueSetNumber(uclEntryCode(uclNextEntry(list.l)), uint32_t(i));
    // A fresh entry is unset.
    EXPECT_EQ(uclValueType(uclEntryCodeAt(list.l, 5)), UCLNoType);
    EXPECT_EQ(uclGidNumber(uclEntryGidAt(list.l, 5)), -1);
    uclTrim(list.l);
    EXPECT_EQ(uclCount(list.l), 3u);
    EXPECT_EQ(list.l->cursor, 0u);

    ZOVCodeGidList a;
    fill(a.lock(), {{1, 2}, {3, 4}});
    a.unlock();
    ZOVCodeGidList b;
    b = a;
    ZOVCodeGidList c(a);
    // Clearing the source before reading b and c shows that assignment and copy construction do
    // not leave them depending on it.
    a.clear();
    EXPECT_EQ(a.count(), 0u);
    ASSERT_EQ(b.count(), 2u);
    EXPECT_EQ(uclValueNumber(&(const uclValue &)b.codeAt(1)), 3u);
    EXPECT_EQ(c.count(), 2u);
    EXPECT_EQ(b.codeAt(5).type, UCLNoType);

    EXPECT_EQ(uclSetCount(nullptr, 4), 3);
    EXPECT_EQ(uclCopy(nullptr, list.l), 3);
    EXPECT_EQ(uclCount(nullptr), 0u);
    EXPECT_EQ(uclCodeType(nullptr), UCLNoType);
    EXPECT_EQ(uclEntry(list.l, 3), nullptr);
}

TEST(CodeList, DumpPrintsHeaderEntriesAndNullLists)
{
    testing::internal::CaptureStdout();
    uclDump(nullptr);
    const std::string empty = testing::internal::GetCapturedStdout();
    EXPECT_EQ(empty, "begin uclDump(pucl=0x00000000)\nend uclDump(pucl=0x00000000)\n\n");

    List list;
    fill(list.l, {{0x41, 36}});
    testing::internal::CaptureStdout();
    uclDump(list.l);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("pucl->ctype = UCLNumType\n"), std::string::npos);
    EXPECT_NE(out.find("pucl->count = 1\n"), std::string::npos);
    EXPECT_NE(out.find(std::string(85, '-') + "\n"), std::string::npos);
    // The code is printed in hex and then decimal, the glyph the other way round.
    EXPECT_NE(out.find("     0 |   UCLNumType |     0x00000041 =    65 |   UCLNumType |      36 = 0x00000024\n"),
              std::string::npos);
}

} // namespace
