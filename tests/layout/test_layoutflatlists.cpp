// The flattened lists hold the model's entries in walk order, agree with
// fontTools on real fonts, and leave nothing behind when memory runs out.
#include "fontbytes.h"
#include "realfonts.h"
#include <gtest/gtest.h>

#include "layoutdecode.h"
#include "layoutflatlists.h"
#include "layoutrelease.h"
#include "zovalloc.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Widens the 16-bit glyphs to int so that a list can be compared with a plain braced list and
// prints as numbers on failure. A count of 0 gives an empty vector.
std::vector<int> glyphsOf(const CoverageIndexList &l) { return std::vector<int>(l.glyphs, l.glyphs + l.count); }

// A failing allocation at every place in turn: 7002 and nothing held (the
// leak checker sees the rest), until the build succeeds.
void sweepAllocationFailures(const std::function<SfntStatus()> &build, const std::function<bool()> &empty,
                             const std::function<void()> &release)
{
    // The number n is how many allocations go through before one fails, so 0 fails the first. The
    // bound ends the loop for a build that keeps failing, and the models have to stay small enough
    // to succeed within it.
    for (int n = 0; n < 200; ++n) {
        zovSetAllocFailAfter(n);
        const SfntStatus rc = build();
        // Switched off before the result is looked at, so that the injected failure does not reach
        // past the build.
        zovSetAllocFailAfter(-1);
        // Success means that the build no longer reaches the failing allocation, so the places
        // before it have been tried in turn.
        if (rc == 0) {
            release();
            return;
        }
        EXPECT_EQ(rc, SFNT_NO_MEMORY) << "allocation " << n;
        EXPECT_TRUE(empty()) << "allocation " << n;
        // Also run after a failed build: the release functions must accept the empty result that a
        // failure leaves.
        release();
    }
    ADD_FAILURE() << "never built";
}

AnchorTable anchor(uint16_t format, int16_t x, int16_t y, uint16_t point = 0, DeviceTable *xd = nullptr,
                   DeviceTable *yd = nullptr)
{
    // The device offsets are set to 6 or 0 along with the pointers, so that offset and pointer
    // agree on whether a device table is present.
    return AnchorTable{format, x, y, point, uint16_t(xd ? 6 : 0), uint16_t(yd ? 6 : 0), xd, yd};
}

} // namespace

TEST(LayoutFlatLists, CoverageListIsFoundByBinarySearch)
{
    // Start, end and the coverage index of the start. Glyphs 10 to 12 take indices 0 to 2, and
    // glyph 20 takes index 3.
    RangeRecord ranges[] = {{10, 12, 0}, {20, 20, 3}};
    CoverageFormat2 f2{2, ranges};
    CoverageTable coverage{2, &f2};
    CoverageIndexList list{};
    ASSERT_EQ(CoverageIndexListAlloc(&coverage, &list), 0);
    EXPECT_EQ(glyphsOf(list), (std::vector<int>{10, 11, 12, 20}));
    // The misses fall in the gap between the ranges (13), before the first glyph (9) and after the
    // last (65535), where a binary search can go wrong at its ends.
    const std::pair<int, int> finds[] = {{20, 3}, {10, 0}, {12, 2}, {13, -1}, {9, -1}, {65535, -1}};
    for (const auto &[glyph, index] : finds)
        EXPECT_EQ(CoverageIndexListFind(&list, uint16_t(glyph)), index) << glyph;
    CoverageIndexListFree(&list);
    // Freeing resets the list, so a later search finds nothing instead of reading released memory.
    // A null list gives the same answer.
    EXPECT_EQ(CoverageIndexListFind(&list, 10), -1);
    EXPECT_EQ(CoverageIndexListFind(nullptr, 10), -1);
}

TEST(LayoutFlatLists, ClassListListPutsUnnamedGlyphsOfTheFontInClassZero)
{
    struct Case {
        uint16_t start;
        std::vector<uint16_t> classes;
        // The number of glyphs in the font, not in the class definition. It decides how far list 0
        // is filled.
        uint16_t glyphs;
        std::vector<std::vector<int>> lists;
    };
    // In the first case glyphs 5, 6 and 7 have classes 2, 0 and 1. List 0 takes glyph 6 and the
    // unnamed glyphs below 10, list 1 takes glyph 7 and list 2 takes glyph 5. With a glyph count
    // of 0, list 0 is empty, even though glyph 6 is given class 0 by name.
    const Case cases[] = {
        {5, {2, 0, 1}, 10, {{0, 1, 2, 3, 4, 6, 8, 9}, {7}, {5}}},
        // Glyph 300 of a 200-glyph font stays in its class and out of list 0.
        {300, {1}, 4, {{0, 1, 2, 3}, {300}}},
        {5, {2, 0, 1}, 0, {{}, {7}, {5}}},
        {0, {}, 3, {{0, 1, 2}}},
    };
    for (const Case &c : cases) {
        // The cases are const and the table wants a writable array, so each run works on a copy
        // that lives until the lists are freed.
        std::vector<uint16_t> values = c.classes;
        ClassDefFormat1 f1{};
        f1.format = 1;
        f1.startGlyphId = c.start;
        f1.glyphCount = uint16_t(values.size());
        f1.classValueArray = values.data();
        CoverageIndexListList out{};
        ASSERT_EQ(GlyphClassDefinitionLayoutIndexListListAlloc(&f1, 1, c.glyphs, &out), 0);
        std::vector<std::vector<int>> lists;
        // A 16-bit counter is enough for the three lists at most that these cases give. It could
        // not count to 65536, so the checks on the large table below use 32 bits.
        for (uint16_t i = 0; i < out.count; ++i)
            lists.push_back(glyphsOf(out.lists[i]));
        EXPECT_EQ(lists, c.lists) << "start " << c.start << " glyphs " << c.glyphs;
        GlyphClassDefinitionLayoutIndexListListFree(&out);
        EXPECT_EQ(out.count, 0);
    }

    // The highest class value gets its list, the 65536th, and the classes
    // below it empty ones.
    ClassRangeRecord top[] = {{1, 1, 65535}, {3, 4, 65534}};
    ClassDefFormat2 f2{};
    f2.format = 2;
    f2.classRangeCount = 2;
    f2.classRangeRecords = top;
    CoverageIndexListList out{};
    ASSERT_EQ(GlyphClassDefinitionLayoutIndexListListAlloc(&f2, 2, 6, &out), 0);
    // One more than a 16-bit number can hold, so the count has to be wider than a class value.
    ASSERT_EQ(out.count, 65536u);
    EXPECT_EQ(glyphsOf(out.lists[0]), (std::vector<int>{0, 2, 5}));
    EXPECT_EQ(glyphsOf(out.lists[65534]), (std::vector<int>{3, 4}));
    EXPECT_EQ(glyphsOf(out.lists[65535]), (std::vector<int>{1}));
    uint32_t empty = 0;
    // Classes 1 to 65533 have no glyphs, which makes 65533 empty lists between list 0 and the two
    // filled ones.
    for (uint32_t c = 1; c < 65534; ++c)
        empty += out.lists[c].count == 0;
    EXPECT_EQ(empty, 65533u);
    GlyphClassDefinitionLayoutIndexListListFree(&out);
    EXPECT_EQ(out.count, 0u);
    EXPECT_EQ(out.lists, nullptr);

    // A class per glyph is one walk to count and one to place, not one walk
    // per class value (a billion steps here).
    std::vector<uint16_t> many(30000);
    // Glyph i gets class i + 1, so glyph 29999 has class 30000, and class 0 is left to the font's
    // last glyph, 30000, which the definition does not reach.
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = uint16_t(i + 1);
    ClassDefFormat1 each{};
    each.format = 1;
    each.glyphCount = uint16_t(many.size());
    each.classValueArray = many.data();
    ASSERT_EQ(GlyphClassDefinitionLayoutIndexListListAlloc(&each, 1, 30001, &out), 0);
    ASSERT_EQ(out.count, 30001u);
    EXPECT_EQ(glyphsOf(out.lists[0]), (std::vector<int>{30000}));
    EXPECT_EQ(glyphsOf(out.lists[30000]), (std::vector<int>{29999}));
    GlyphClassDefinitionLayoutIndexListListFree(&out);

    uint16_t values[] = {2, 0, 1};
    ClassDefFormat1 f1{};
    f1.format = 1;
    f1.startGlyphId = 5;
    f1.glyphCount = 3;
    f1.classValueArray = values;
    // Takes the first case's model again, since its three lists keep the number of allocations
    // low.
    sweepAllocationFailures([&] { return GlyphClassDefinitionLayoutIndexListListAlloc(&f1, 1, 10, &out); },
                            [&] { return out.count == 0 && !out.lists; },
                            [&] { GlyphClassDefinitionLayoutIndexListListFree(&out); });
}

TEST(LayoutFlatLists, SingleAdjustmentFormatOneRepeatsItsValues)
{
    uint16_t glyphs[] = {3, 8, 9};
    CoverageFormat1 f1{3, glyphs};
    CoverageTable coverage{1, &f1};
    // A value record stores just the fields named in its format. With 0x0005 these are x placement
    // and x advance, so -12 and 40 are not neighbouring fields of the full record.
    int16_t packed[] = {-12, 40};
    int16_t *records[] = {packed};
    // Format 1 has one record for the whole coverage. The value count is 0 here, so the length of
    // 3 must come from the coverage.
    SinglePosSubtable single{0, &coverage, 0x0005, 0, records, {}};
    SubTableStruct sub{0, 1, &single};
    GPOSLut1GIDValueList *list = nullptr;
    ASSERT_EQ(GPOSLut1GIDValueListAlloc(&sub, &list), 0);
    ASSERT_EQ(list->count, 3u);
    EXPECT_EQ(list->ValueFormat, 0x0005);
    EXPECT_EQ(list->PosFormat, 1);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list->entries[i].glyph, glyphs[i]);
        EXPECT_EQ(list->entries[i].values.xPlacement, -12);
        EXPECT_EQ(list->entries[i].values.xAdvance, 40);
        // A field that the format does not name must read as 0.
        EXPECT_EQ(list->entries[i].values.yPlacement, 0);
    }
    GPOSLut1GIDValueListFree(&list);
    EXPECT_EQ(list, nullptr);
    // The first free has set the pointer to null, and freeing null must do nothing.
    GPOSLut1GIDValueListFree(&list);

    // Format 2 lists valueCount entries; one past the coverage names no glyph
    // and, having no record, no values.
    int16_t second[] = {5, 6};
    int16_t *perGlyph[] = {packed, second, nullptr};
    // With 0x0003 the two words are x and y placement, so the packed pair used above now means
    // something else: 40 is a y placement here.
    SinglePosSubtable single2{0, &coverage, 0x0003, 4, perGlyph, {}};
    uint16_t two[] = {3, 8};
    CoverageFormat1 short1{2, two};
    CoverageTable shortCoverage{1, &short1};
    // Three values against two covered glyphs. The third entry gets 0xFFFF as its glyph, and its
    // null record must not be read.
    single2.coverage = &shortCoverage;
    single2.valueCount = 3;
    SubTableStruct sub2{0, 2, &single2};
    ASSERT_EQ(GPOSLut1GIDValueListAlloc(&sub2, &list), 0);
    ASSERT_EQ(list->count, 3u);
    EXPECT_EQ(list->entries[1].glyph, 8);
    EXPECT_EQ(list->entries[1].values.yPlacement, 6);
    EXPECT_EQ(list->entries[2].glyph, 0xFFFF);
    EXPECT_EQ(list->entries[2].values.xPlacement, 0);
    GPOSLut1GIDValueListFree(&list);

    // A null subtable is an empty list, a record of its own.
    ASSERT_EQ(GPOSLut1GIDValueListAlloc(nullptr, &list), 0);
    // An empty list is still an allocated record, so the caller has to free it like the others.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 0u);
    GPOSLut1GIDValueListFree(&list);
    // Goes back to the format 1 subtable, which the format 2 checks have left unchanged.
    sweepAllocationFailures([&] { return GPOSLut1GIDValueListAlloc(&sub, &list); }, [&] { return !list; },
                            [&] { GPOSLut1GIDValueListFree(&list); });
}

TEST(LayoutFlatLists, BaseAnchorsListEveryClassAndLigatureComponentsOnlyPresentOnes)
{
    uint16_t glyphs[] = {30, 31};
    CoverageFormat1 f1{2, glyphs};
    CoverageTable coverage{1, &f1};
    // Format 1 of a device table packs signed two-bit deltas from the top bit down. The top byte
    // 0x1B is 00 01 10 11 in binary, so sizes 11, 12 and 13 get 0, 1 and -2.
    uint16_t words[] = {0x1B00};
    DeviceTable device{11, 13, 1, words};
    // One record per mark class, each with its offset first. The zero offset marks class 1 as
    // having no anchor on glyph 30.
    BaseAnchorRecord base0[] = {{6, anchor(3, 100, 200, 0, &device, nullptr)}, {0, {}}};
    BaseAnchorRecord base1[] = {{6, anchor(2, 5, 6, 17)}, {8, anchor(1, 7, 8)}};
    BaseAnchorRecord *bases[] = {base0, base1};
    BaseArrayTable baseArray{2, bases};
    GPOSBaseArrayList *list = nullptr;
    ASSERT_EQ(GPOSBaseArrayListAlloc(&coverage, 2, &baseArray, &list), 0);
    ASSERT_EQ(list->count, 2u);
    const GPOSBaseArrayEntry &first = list->entries[0];
    EXPECT_EQ(first.glyph, 30);
    ASSERT_EQ(first.anchors.count, 2u);
    const LayoutAnchorEntry &a0 = first.anchors.entries[0].anchor;
    EXPECT_EQ(a0.anchorFormat, 3);
    EXPECT_EQ(a0.xCoordinate, 100);
    // The model's anchor point is 0, which would be a real point number. An anchor of format 3
    // uses no point, so the list says 0xFFFF, while the format 2 anchor further down keeps its 17.
    EXPECT_EQ(a0.anchorPoint, 0xFFFF);
    ASSERT_EQ(a0.xDevice.count, 3);
    EXPECT_EQ(a0.xDevice.entries[0].size, 11);
    EXPECT_EQ(a0.xDevice.entries[2].size, 13);
    EXPECT_EQ(a0.xDevice.entries[2].delta, -2);
    EXPECT_EQ(a0.yDevice.count, 0);
    // A missing anchor still takes its place with format 0, so the position in this list equals
    // the class value.
    const ClassAnchor &absent = first.anchors.entries[1];
    EXPECT_EQ(absent.classValue, 1);
    EXPECT_EQ(absent.anchor.anchorFormat, 0);
    EXPECT_EQ(absent.anchor.anchorPoint, 0xFFFF);
    EXPECT_EQ(list->entries[1].glyph, 31);
    EXPECT_EQ(list->entries[1].anchors.entries[0].anchor.anchorPoint, 17);
    GPOSBaseArrayListFree(&list);
    EXPECT_EQ(list, nullptr);
    sweepAllocationFailures([&] { return GPOSBaseArrayListAlloc(&coverage, 2, &baseArray, &list); },
                            [&] { return !list; }, [&] { GPOSBaseArrayListFree(&list); });

    // A device table of an unknown format fails the whole build.
    DeviceTable bad{9, 10, 7, words};
    // Changes the shared model, so it has to come after the sweep, which needs a build that can
    // succeed.
    base0[0].anchor.xDevice = &bad;
    EXPECT_EQ(GPOSBaseArrayListAlloc(&coverage, 2, &baseArray, &list), SFNT_INVALID);
    // The failure must hand back null even though it is met in the middle of a build.
    EXPECT_EQ(list, nullptr);

    // The zero offset means that component 0 has no anchor for class 1. The second component has
    // one for class 1 alone.
    uint16_t offsets[] = {4, 0, 10};
    AnchorTable anchors[] = {anchor(1, 1, 2), {}, anchor(3, 3, 4, 0, &device, &device)};
    uint16_t offsets2[] = {0, 4, 0};
    AnchorTable anchors2[] = {{}, anchor(1, 5, 6), {}};
    ComponentRecord components[] = {{offsets, anchors}, {offsets2, anchors2}};
    LigatureAttachTable attach{2, components};
    uint16_t ligOffsets[] = {4};
    LigatureArrayTable ligArray{1, ligOffsets, &attach};
    GPOSLigArrayList *ligs = nullptr;
    ASSERT_EQ(GPOSLigArrayListAlloc(&coverage, 3, &ligArray, &ligs), 0);
    // The coverage names two glyphs but the array holds one ligature, and the list follows the
    // array.
    ASSERT_EQ(ligs->count, 1u);
    ASSERT_EQ(ligs->entries[0].componentCount, 2u);
    const ClassAnchorList &c0 = ligs->entries[0].components[0];
    ASSERT_EQ(c0.count, 2u);
    EXPECT_EQ(c0.entries[0].classValue, 0);
    // Missing anchors are left out here, so entry 1 is class 2. The position no longer tells the
    // class, and readers must use classValue.
    EXPECT_EQ(c0.entries[1].classValue, 2);
    EXPECT_EQ(c0.entries[1].anchor.yDevice.count, 3);
    ASSERT_EQ(ligs->entries[0].components[1].count, 1u);
    EXPECT_EQ(ligs->entries[0].components[1].entries[0].classValue, 1);
    GPOSLigArrayListFree(&ligs);
    sweepAllocationFailures([&] { return GPOSLigArrayListAlloc(&coverage, 3, &ligArray, &ligs); },
                            [&] { return !ligs; }, [&] { GPOSLigArrayListFree(&ligs); });
}

TEST(LayoutFlatLists, MarksAndCursiveEntriesTakeTheCoverageGlyphs)
{
    uint16_t glyphs[] = {50, 51};
    CoverageFormat1 f1{2, glyphs};
    CoverageTable coverage{1, &f1};
    // Class, offset and anchor. Glyph 51 has no anchor but keeps its entry with format 0, so that
    // entries stay in step with the coverage.
    MarkRecord marks[] = {{1, 6, anchor(1, -5, 700)}, {0, 0, {}}};
    MarkArrayTable markArray{2, marks};
    GPOSMarkArrayList *list = nullptr;
    ASSERT_EQ(GPOSMarkArrayListAlloc(&coverage, &markArray, &list), 0);
    ASSERT_EQ(list->count, 2u);
    EXPECT_EQ(list->entries[0].glyph, 50);
    EXPECT_EQ(list->entries[0].classValue, 1);
    EXPECT_EQ(list->entries[0].anchor.yCoordinate, 700);
    EXPECT_EQ(list->entries[1].anchor.anchorFormat, 0);
    GPOSMarkArrayListFree(&list);

    CursivePosSubtable cursive{};
    // The subtable holds its coverage by value, and the copy still points to the glyph array
    // above.
    cursive.coverage = coverage;
    // The entry and exit offsets come first, then the two anchors. Glyph 50 has just an entry and
    // glyph 51 just an exit, so mixing up the two sides would show.
    EntryExitRecord records[] = {{6, 0, anchor(2, 1, 2, 9), {}}, {0, 12, {}, anchor(1, 3, 4)}};
    cursive.entryExitCount = 2;
    cursive.entryExitRecords = records;
    GPOSLut3List *lut3 = nullptr;
    ASSERT_EQ(GPOSLut3ListAlloc(&cursive, &lut3), 0);
    ASSERT_EQ(lut3->count, 2);
    EXPECT_EQ(lut3->entries[0].entryAnchor.anchorPoint, 9);
    EXPECT_EQ(lut3->entries[0].exitAnchor.anchorFormat, 0);
    EXPECT_EQ(lut3->entries[1].glyph, 51);
    EXPECT_EQ(lut3->entries[1].exitAnchor.xCoordinate, 3);
    GPOSLut3ListFree(&lut3);
    EXPECT_EQ(lut3, nullptr);
}

TEST(LayoutFlatLists, ClassRulesStartWithTheirSetIndex)
{
    uint16_t inputs[] = {1, 4};
    uint16_t backtrack[] = {7, 8};
    SequenceLookupRecord records[] = {{0, 2}, {1, 3}};
    // The glyph count of 3 includes the first glyph, whose class is the index of the set, so the
    // array holds two classes. The second rule has a count of 0 and must come out empty, without
    // even the set's index.
    ContextClassRule rules3[] = {{3, 2, inputs, records}, {0, 0, nullptr, nullptr}};
    ContextClassSet sets[4] = {};
    // Sets 0 to 2 stay zeroed and add no rules. The rules of set 3 come first in the list and
    // begin with class 3: 3, 1, 4.
    sets[3] = {2, nullptr, rules3};
    ContextFormat2Subtable context{};
    context.classSetCount = 4;
    context.classSets = sets;
    ContextRuleList rules{};
    ASSERT_EQ(GSUBLut5Fmt2ContextRuleListAlloc(&context, &rules), 0);
    ASSERT_EQ(rules.count, 2u);
    EXPECT_EQ(glyphsOf(rules.entries[0].classes), (std::vector<int>{3, 1, 4}));
    ASSERT_EQ(rules.entries[0].lookups.count, 2);
    EXPECT_EQ(rules.entries[0].lookups.records[1].lookupListIndex, 3);
    EXPECT_EQ(rules.entries[1].classes.count, 0);
    ContextRuleListFree(&rules);
    EXPECT_EQ(rules.count, 0u);
    // The GPOS function is given the same model as the GSUB one above, so both entry points are
    // covered.
    sweepAllocationFailures([&] { return GPOSLut7Fmt2ContextRuleListAlloc(&context, &rules); },
                            [&] { return rules.count == 0 && !rules.entries; },
                            [&] { ContextRuleListFree(&rules); });

    // The input count of 3 again includes the set's index, giving 1, 1, 4 for set 1. Lookahead
    // borrows the backtrack array with a count of 1 and so holds just class 7, which shows that
    // each part uses its own count.
    ChainContextClassRule chained[] = {{2, backtrack, 3, inputs, 1, backtrack, 1, records}};
    ChainContextClassSet chainSets[2] = {};
    chainSets[1] = {1, nullptr, chained};
    ChainContextFormat2Subtable chain{};
    chain.chainClassSetCount = 2;
    chain.chainClassSets = chainSets;
    ChainContextRuleList chainRules{};
    ASSERT_EQ(GPOSLut8Fmt2ChainContextRuleListAlloc(&chain, &chainRules), 0);
    ASSERT_EQ(chainRules.count, 1u);
    EXPECT_EQ(glyphsOf(chainRules.entries[0].backtrack), (std::vector<int>{7, 8}));
    EXPECT_EQ(glyphsOf(chainRules.entries[0].input), (std::vector<int>{1, 1, 4}));
    EXPECT_EQ(glyphsOf(chainRules.entries[0].lookahead), (std::vector<int>{7}));
    EXPECT_EQ(chainRules.entries[0].lookups.count, 1);
    ChainContextRuleListFree(&chainRules);
    sweepAllocationFailures([&] { return GSUBLut6Fmt2ChainContextRuleListAlloc(&chain, &chainRules); },
                            [&] { return chainRules.count == 0 && !chainRules.entries; },
                            [&] { ChainContextRuleListFree(&chainRules); });

    uint16_t g1[] = {5, 6}, g2[] = {9};
    CoverageFormat1 c1{2, g1}, c2{1, g2};
    CoverageTable covs[] = {{1, &c1}, {1, &c2}};
    ChainContextSubstFormat3Subtable subst{};
    subst.inputGlyphCount = 2;
    subst.inputCoverages = covs;
    subst.lookaheadGlyphCount = 1;
    // Lookahead begins at the second coverage, which the input also uses. Nothing in the model is
    // owned by the subtable, so sharing is fine.
    subst.lookaheadCoverages = covs + 1;
    subst.substCount = 2;
    subst.substLookupRecords = records;
    ChainContextFmt3Lists fmt3{};
    ASSERT_EQ(GSUBLut6Fmt3ChainContextAlloc(&subst, &fmt3), 0);
    EXPECT_EQ(fmt3.Backtrack.count, 0);
    ASSERT_EQ(fmt3.Input.count, 2);
    EXPECT_EQ(glyphsOf(fmt3.Input.lists[0]), (std::vector<int>{5, 6}));
    EXPECT_EQ(glyphsOf(fmt3.Lookahead.lists[0]), (std::vector<int>{9}));
    EXPECT_EQ(fmt3.LookupCount, 2);
    EXPECT_EQ(fmt3.lookupRecords[0].lookupListIndex, 2);
    ChainContextFmt3Free(&fmt3);
    EXPECT_EQ(fmt3.Input.count, 0);
    EXPECT_EQ(fmt3.lookupRecords, nullptr);

    // Allocated on the heap and zeroed because the array function below releases the array as well
    // as its elements. Element 0 is never built, which checks that a zeroed element can be
    // released.
    auto *array = static_cast<ChainContextFmt3Lists *>(calloc(2, sizeof(ChainContextFmt3Lists)));
    ChainContextPosFormat3Subtable pos{};
    pos.backtrackGlyphCount = 1;
    pos.backtrackCoverages = covs;
    ASSERT_EQ(GPOSLut8Fmt3ChainContextAlloc(&pos, &array[1]), 0);
    EXPECT_EQ(glyphsOf(array[1].Backtrack.lists[0]), (std::vector<int>{5, 6}));
    ChainContextFmt3ArrayFree(2, &array);
    // The caller's pointer is cleared along with the array.
    EXPECT_EQ(array, nullptr);
}

TEST(LayoutFlatLists, LigaturesPutTheCoveredGlyphFirst)
{
    uint16_t glyphs[] = {70, 80};
    CoverageFormat1 f1{2, glyphs};
    CoverageTable coverage{1, &f1};
    // The component count includes the covered glyph, so a count of 3 means that 71 and 72 are
    // read and the trailing 0 is not.
    uint16_t comps0[] = {71, 72, 0};
    uint16_t comps1[] = {81, 0};
    // The second ligature has a count of 1: it consists of the covered glyph alone, and its null
    // array must not be read.
    LigatureTable set0[] = {{200, 3, comps0}, {201, 1, nullptr}};
    LigatureTable set1[] = {{202, 2, comps1}};
    LigatureSetTable sets[] = {{2, nullptr, set0}, {1, nullptr, set1}};
    LigatureSubstSubtable lig{0, &coverage, 2, nullptr, sets};
    GSUBLut4LigatureList *list = nullptr;
    ASSERT_EQ(GSUBLut4LigatureListAlloc(&lig, &list), 0);
    ASSERT_EQ(list->count, 3u);
    // Each row is the ligature glyph, then the covered glyph, then the stored components. Rows go
    // set by set in coverage order.
    const std::vector<std::vector<int>> expected = {{200, 70, 71, 72}, {201, 70}, {202, 80, 81}};
    for (uint32_t i = 0; i < 3; ++i) {
        std::vector<int> row{list->entries[i].LigGlyph};
        row.insert(row.end(), list->entries[i].components, list->entries[i].components + list->entries[i].CompCount);
        EXPECT_EQ(row, expected[i]);
    }
    GSUBLut4LigatureListFree(&list);
    sweepAllocationFailures([&] { return GSUBLut4LigatureListAlloc(&lig, &list); }, [&] { return !list; },
                            [&] { GSUBLut4LigatureListFree(&list); });
}

namespace {

// fontTools' reading of the pair adjustments, single substitutions and
// ligatures, one sorted line each, glyph ids in place of names.
const char kFontToolsEntries[] = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
gid = f.getGlyphID
out = []
def lookups(tag, ext):
    if tag not in f:
        return
    for i, l in enumerate(f[tag].table.LookupList.Lookup):
        typ, subs = l.LookupType, l.SubTable
        if typ == ext:
            typ, subs = subs[0].ExtensionLookupType, [s.ExtSubTable for s in subs]
        for j, s in enumerate(subs):
            yield i, j, typ, s
def v(r):
    return ' '.join(str(getattr(r, a, 0) or 0) for a in ('XPlacement', 'YPlacement', 'XAdvance', 'YAdvance'))
for i, j, typ, s in lookups('GPOS', 9):
    if typ != 2:
        continue
    if s.Format == 1:
        for g, ps in zip(s.Coverage.glyphs, s.PairSet):
            for p in ps.PairValueRecord:
                out.append('P %d %d %d %d %s %s' % (i, j, gid(g), gid(p.SecondGlyph), v(p.Value1), v(p.Value2)))
    else:
        for c1, r1 in enumerate(s.Class1Record):
            for c2, r2 in enumerate(r1.Class2Record):
                out.append('C %d %d %d %d %s %s' % (i, j, c1, c2, v(r2.Value1), v(r2.Value2)))
for i, j, typ, s in lookups('GSUB', 7):
    if typ == 1:
        for a, b in s.mapping.items():
            out.append('S %d %d %d %d' % (i, j, gid(a), gid(b)))
    elif typ == 4:
        for first, ligs in s.ligatures.items():
            for lg in ligs:
                out.append('L %d %d %d %s' % (i, j, gid(lg.LigGlyph), ' '.join(str(gid(c)) for c in [first] + lg.Component)))
print('\n'.join(sorted(out)))
)PY";

std::string fontToolsEntries(const std::string &path)
{
    // A writable array, because mkstemp replaces the X characters in place with the name it
    // picked.
    char script[] = "/tmp/kyv-flatlists-XXXXXX";
    const int fd = mkstemp(script);
    if (fd < 0)
        return "";
    FILE *f = fdopen(fd, "w");
    fputs(kFontToolsEntries, f);
    // Closing flushes the script to disk and closes the descriptor as well. Both have to happen
    // before Python opens the file.
    fclose(f);
    std::string out;
    if (FILE *pipe = popen(("/usr/bin/python3 " + std::string(script) + " '" + path + "' 2>/dev/null").c_str(), "r")) {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        // A script that stops halfway may have printed some lines already. Dropping them lets the
        // caller's check for empty output catch the failure.
        if (pclose(pipe) != 0)
            out.clear();
    }
    std::remove(script);
    return out;
}

std::string values(const ValueRecord &r)
{
    // The order and the single spaces must match the script's v function, since the lines are
    // compared as text.
    return std::to_string(r.xPlacement) + " " + std::to_string(r.yPlacement) + " " + std::to_string(r.xAdvance) +
           " " + std::to_string(r.yAdvance);
}

LayoutTable *decoded(const std::map<uint32_t, QByteArray> &tables, uint32_t tag, bool gpos)
{
    const auto it = tables.find(tag);
    if (it == tables.end())
        return nullptr;
    LayoutTable *table = nullptr;
    const auto *bytes = reinterpret_cast<const uint8_t *>(it->second.constData());
    // Keeps the decoder's messages out of the test output. The capture has to end before the next
    // call starts one, since googletest allows one at a time.
    testing::internal::CaptureStdout();
    const SfntStatus rc = gpos ? SfntExtIntGpos(bytes, size_t(it->second.size()), &table)
                               : SfntExtIntGsub(bytes, size_t(it->second.size()), &table);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    // Replaces extension lookups, type 9 in GPOS and 7 in GSUB, with what they wrap. The script
    // does the same, and without this step the type checks in ourEntries would pass over the
    // wrapped subtables. The caller releases the table.
    if (table)
        EXPECT_EQ(LayoutResolveExtensionLookups(&table->lookupList, gpos ? 9 : 7), 0);
    return table;
}

// Our lists of the same subtables, in the same lines.
std::vector<std::string> ourEntries(const std::map<uint32_t, QByteArray> &tables)
{
    std::vector<std::string> out;
    if (LayoutTable *gpos = decoded(tables, 0x47504F53, true)) {
        for (uint16_t i = 0; i < gpos->lookupList.lookupCount; ++i) {
            const LookupTable &l = gpos->lookupList.lookups[i];
            // The lookup type is part of the loop condition, so lookups that are not pair
            // adjustments run no iterations.
            for (uint16_t j = 0; l.lookupType == 2 && j < l.subTableCount; ++j) {
                GPOSLut2PairList *pairs = nullptr;
                EXPECT_EQ(GPOSLut2PairListAlloc(l.subTables[j].subtable, l.subTables[j].SubstFormat, &pairs), 0);
                const char *kind = l.subTables[j].SubstFormat == 1 ? "P " : "C ";
                // The null test keeps a failed build, already reported above, from crashing the
                // test.
                for (uint32_t k = 0; pairs && k < pairs->count; ++k) {
                    const GPOSLut2Pair &p = pairs->entries[k];
                    // The numbers are glyph ids for format 1 and class values for format 2. The
                    // leading letter keeps the two kinds of line apart.
                    out.push_back(kind + std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(p.first) +
                                  " " + std::to_string(p.second) + " " + values(p.values1) + " " + values(p.values2));
                }
                GPOSLut2PairListFree(&pairs);
            }
        }
        freeGposTable(&gpos);
    }
    if (LayoutTable *gsub = decoded(tables, 0x47535542, false)) {
        for (uint16_t i = 0; i < gsub->lookupList.lookupCount; ++i) {
            const LookupTable &l = gsub->lookupList.lookups[i];
            for (uint16_t j = 0; j < l.subTableCount; ++j) {
                // Lookup and subtable index, placed after the letter as in the script's lines.
                const std::string at = std::to_string(i) + " " + std::to_string(j) + " ";
                if (l.lookupType == 1) {
                    GSUBLut1GIDSUBList *subs = nullptr;
                    EXPECT_EQ(GSUBLut1GIDSUBListAlloc(&l.subTables[j], &subs), 0);
                    for (uint32_t k = 0; subs && k < subs->count; ++k)
                        out.push_back("S " + at + std::to_string(subs->entries[k].glyph) + " " +
                                      std::to_string(subs->entries[k].substitute));
                    GSUBLut1GIDSUBListFree(&subs);
                } else if (l.lookupType == 4) {
                    GSUBLut4LigatureList *ligs = nullptr;
                    EXPECT_EQ(
                        GSUBLut4LigatureListAlloc(static_cast<const LigatureSubstSubtable *>(l.subTables[j].subtable), &ligs),
                        0);
                    for (uint32_t k = 0; ligs && k < ligs->count; ++k) {
                        std::string line = "L " + at + std::to_string(ligs->entries[k].LigGlyph);
                        // The components already begin with the covered glyph, which the script
                        // has to put in front of its own component list.
                        for (uint16_t c = 0; c < ligs->entries[k].CompCount; ++c)
                            line += " " + std::to_string(ligs->entries[k].components[c]);
                        out.push_back(line);
                    }
                    GSUBLut4LigatureListFree(&ligs);
                }
            }
        }
        freeGsubTable(&gsub);
    }
    // Sorted as text, as the script does, so lookup 10 comes before lookup 2. Sorting by number
    // here would break the match.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(LayoutFlatListsFonts, PairsSubstitutionsAndLigaturesAgreeWithFontTools)
{
    // DejaVu Sans holds class pairs, Liberation Sans glyph pairs as well.
    for (const char *path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", kFreeSerif}) {
        SCOPED_TRACE(path);
        const std::string expected = fontToolsEntries(path);
        ASSERT_FALSE(expected.empty());
        const std::vector<std::string> ours = ourEntries(tablesOf(readAll(QString::fromUtf8(path))));
        std::string joined;
        // Each line gets a line break, the last one too, because Python's print ends its output
        // with one.
        for (const std::string &line : ours)
            joined += line + "\n";
        // Guards against a match over next to nothing, as with a font that holds few of these
        // entries.
        EXPECT_GT(ours.size(), 100u);
        EXPECT_EQ(joined, expected);
    }
}
