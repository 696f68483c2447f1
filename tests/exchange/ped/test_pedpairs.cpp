// Pair-positioning records of a statement list: extraction, combination,
// filtering, text and runs.
#include "pedpairs.h"
#include "pedstatements.h"

#include <gtest/gtest.h>

namespace {

// A record whose one non-zero value is the x advance. The values follow the two glyphs as x
// placement, y placement, x advance and y advance.
PedPairRecord record(int32_t flags, int32_t first, int32_t second, int16_t xAdvance)
{
    return {flags, first, second, 0, 0, xAdvance, 0};
}

TEST(PedPairs, RecordsOfSimplePairRules)
{
    Parsed p("@A = [a b];\nfeature kern {\n pos a b -50;\n pos @A b -50;\n pos a @A <1 2 3 4>;\n"
             " pos \\1 \\2 -5;\n pos [a b] c 7;\n pos a 5;\n} kern;");
    struct Want {
        int32_t flags;
        const char *first, *second;
        int16_t v[4];
    };
    // The flags are bits: 1 for CIDs, 2 when the second side is a class and 4 when the first side
    // is one. The row with null names stands for the CID pair, which is compared with the numbers
    // 1 and 2 instead.
    const Want horizontal[] = {{0, "a", "b", {0, 0, -50, 0}},
                               {4, "@A", "b", {0, 0, -50, 0}},
                               {2, "a", "@A", {1, 2, 3, 4}},
                               {1, nullptr, nullptr, {0, 0, -5, 0}}};
    for (bool vertical : {false, true}) {
        PedPairList *list = nullptr;
        ASSERT_EQ(pedPairList(&p.list, p.find(PED_FEATURE), vertical, &list), 0);
        // The inline class and the single positioning are no simple pairs.
        ASSERT_EQ(list->count, 4u);
        for (uint32_t k = 0; k < 4; ++k) {
            const Want &w = horizontal[k];
            const PedPairRecord &r = list->items[k];
            EXPECT_EQ(r.flags, w.flags) << k;
            if (w.first) {
                EXPECT_EQ(r.first, p.sid(w.first));
                EXPECT_EQ(r.second, p.sid(w.second));
            } else {
                EXPECT_EQ(r.first, 1);
                EXPECT_EQ(r.second, 2);
            }
            // The rule at index 2 gives four values, which stay as written in both directions. A
            // single value is an advance along the writing direction: -50 is the x advance in
            // horizontal and the y advance in vertical mode.
            const bool single = k != 2;
            EXPECT_EQ(r.xPlacement, w.v[0]);
            EXPECT_EQ(r.yPlacement, w.v[1]);
            EXPECT_EQ(r.xAdvance, vertical && single ? 0 : w.v[2]) << k;
            EXPECT_EQ(r.yAdvance, vertical && single ? w.v[2] : w.v[3]) << k;
        }
        pedPairListFree(&list);
    }
    // Left uninitialised on purpose of the check: a statement that is no pair must still set flags
    // and first to -1.
    PedPairRecord fresh;
    pedPairFromStatements(&fresh, &p.list, p.find(PED_SINGLE_POS), false);
    EXPECT_EQ(fresh.flags, -1);
    EXPECT_EQ(fresh.first, -1);
}

TEST(PedPairs, FilterDropsSmallAndClampsLargeAdvances)
{
    PedPairList list{0, nullptr};
    // With a minimum of 5 and a maximum of 100, the values -4, 0 and 4 are removed, and 150 and
    // -150 become 100 and -100. The result counts both kinds, 3 + 2 = 5. Values equal to a limit
    // stay as they are.
    for (int16_t v : {-4, 0, 4, 5, -5, 150, -150, 100, 50}) {
        const PedPairRecord r = record(0, 1, 2, v);
        pedPairListAppend(&list, &r);
    }
    EXPECT_EQ(pedFilterPairs(&list, 0, -1, 5, 100, false), 5);
    std::vector<int16_t> left;
    for (uint32_t k = 0; k < list.count; ++k)
        left.push_back(list.items[k].xAdvance);
    EXPECT_EQ(left, (std::vector<int16_t>{5, -5, 100, -100, 100, 50}));
    // Only the range is filtered; vertical filters the y advance.
    EXPECT_EQ(pedFilterPairs(&list, 4, 1, 200, 0, false), 1);
    EXPECT_EQ(list.count, 5u);
    // The records have a y advance of zero, so the vertical filter removes the five that remain
    // even with a minimum of 1.
    EXPECT_EQ(pedFilterPairs(&list, 0, -1, 1, 0, true), 5);
    EXPECT_EQ(list.count, 0u);
    std::free(list.items);
}

TEST(PedPairs, CombinationsOfSortedLists)
{
    SidTable *sids = SidTableNew();
    const int32_t x = int32_t(SidTableGetSid(sids, "x")), y = int32_t(SidTableGetSid(sids, "y")),
                  z = int32_t(SidTableGetSid(sids, "z")), v = int32_t(SidTableGetSid(sids, "v"));
    // The lists share just the pair y v, with the values 20 and 25, so the results show which side
    // a value came from. Both are in sorted order, as the combination expects.
    PedPairRecord aItems[] = {record(0, x, v, 10), record(0, y, v, 20)};
    PedPairRecord bItems[] = {record(0, y, v, 25), record(0, z, v, 30)};
    PedPairList a{2, aItems}, b{2, bItems};
    // Operation 0 keeps the pairs of A, 1 those of B, 2 the union and 3 the intersection. Kind 0
    // prefers the value of A and kind 1 that of B, both using the other side where one is missing.
    // Kind 2 takes B's value or zero: in 2/2 the pair x v drops from 10 to 0. Operation 9 gives an
    // empty result without an error.
    const struct {
        int operation, kind;
        std::vector<std::pair<int32_t, int16_t>> out;
        int changed;
    } cases[] = {
        {2, 0, {{x, 10}, {y, 20}, {z, 30}}, 0},
        {2, 1, {{x, 10}, {y, 25}, {z, 30}}, 1},
        {2, 2, {{x, 0}, {y, 25}, {z, 30}}, 2},
        {3, 0, {{y, 20}}, 1},
        {3, 1, {{y, 25}}, 2},
        {0, 0, {{x, 10}, {y, 20}}, 0},
        {0, 2, {{x, 0}, {y, 25}}, 2},
        {1, 0, {{y, 20}, {z, 30}}, 2},
        {1, 1, {{y, 25}, {z, 30}}, 2},
        {9, 0, {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.operation) + "/" + std::to_string(c.kind));
        PedPairList result{0, nullptr};
        int changed = -1;
        ASSERT_EQ(pedCombinePairs(sids, &a, -1, -1, &b, -1, -1, c.operation, c.kind, &result, &changed), 0);
        std::vector<std::pair<int32_t, int16_t>> got;
        for (uint32_t k = 0; k < result.count; ++k)
            got.push_back({result.items[k].first, result.items[k].xAdvance});
        EXPECT_EQ(got, c.out);
        EXPECT_EQ(changed, c.changed);
        std::free(result.items);
    }
    // The result may be A only for a copy of all of A.
    EXPECT_EQ(pedCombinePairs(sids, &a, -1, -1, &b, -1, -1, 2, 0, &a, nullptr), 2);
    // Start 0 with count 1 selects the first record of A alone, so writing the result over A is
    // refused with 2.
    EXPECT_EQ(pedCombinePairs(sids, &a, 0, 1, &b, -1, -1, 0, 0, &a, nullptr), 2);
    // Synchronisation with a sorted reference.
    PedPairRecord sItems[] = {record(0, x, v, 10), record(0, y, v, 20)};
    PedPairList s{2, sItems};
    EXPECT_EQ(pedSyncPairValues(sids, &s, 0, -1, &b), 2);
    EXPECT_EQ(sItems[0].xAdvance, 0);
    EXPECT_EQ(sItems[1].xAdvance, 25);
    SidTableFree(&sids);
}

TEST(PedPairs, PairBlockText)
{
    SidTable *sids = SidTableNew();
    const int32_t kern = int32_t(SidTableGetSid(sids, "kern")), a = int32_t(SidTableGetSid(sids, "a")),
                  cls = int32_t(SidTableGetSid(sids, "@B"));
    // The second record combines bits 1 and 2: a CID on the first side and a class on the second.
    // It is expected as \7 @B, so the class is looked up by name although the CID bit is set.
    PedPairRecord items[] = {{0, a, a, 1, 2, 3, 4}, {1 | 2, 7, cls, 0, 0, -5, 0}};
    const struct {
        int kind;
        uint32_t count;
        const char *text;
    } cases[] = {
        {PED_FEATURE, 0, "feature kern {\n  lookupflag 0;\n  pos .notdef .notdef <0 0 0 0>;\n} kern;"},
        {PED_STANDALONE_LOOKUP, 2,
         "lookup kern {\n  lookupflag 0;\n  pos a a <1 2 3 4>;\n  pos \\7 @B <0 0 -5 0>;\n} kern;"},
    };
    for (const auto &c : cases) {
        // Both cases use the same array, and the count decides how much of it is written. With 0
        // the block gets a .notdef pair with zero values in place of the records.
        PedPairList list{c.count, items};
        PedTextBuffer *text = pedTextBufferNew();
        EXPECT_EQ(pedWritePairLookup(sids, c.kind, kern, 0, &list, text), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(text->data), text->count), c.text);
        pedTextBufferDelete(&text);
    }
    SidTableFree(&sids);
}

TEST(PedPairs, RunsFollowTheFlagsAndExpandTheirClasses)
{
    Parsed p("@L = [a b];\n@R = [c d];\n@L2 = [e];\nfeature kern {\n pos a c -1;\n pos @L @R -2;\n"
             " pos @L2 @R -3;\n pos b d -4;\n pos @L c -5;\n} kern;");
    PedPairList *pairs = nullptr;
    ASSERT_EQ(pedPairList(&p.list, p.find(PED_FEATURE), false, &pairs), 0);
    ASSERT_EQ(pairs->count, 5u);
    PedPairRunList *runs = nullptr;
    ASSERT_EQ(pedBuildPairRuns(pairs, &p.list, nullptr, p.sids(), &runs), 0);
    // Flags 0, 6, 0, 4: a run per change.
    ASSERT_EQ(runs->count, 4u);
    // The two neighbouring rules with classes on both sides, @L @R and @L2 @R, share one run. Its
    // pairs refer to class numbers, not glyphs.
    const PedPairRun &classes = runs->items[1];
    EXPECT_EQ(classes.flags, 6);
    ASSERT_EQ(classes.pairCount, 2u);
    EXPECT_EQ(classes.pairs[0].firstGlyph, 0);
    EXPECT_EQ(classes.pairs[0].secondGlyph, 1);
    EXPECT_EQ(classes.pairs[1].firstGlyph, 1);
    EXPECT_EQ(classes.pairs[1].secondGlyph, 1);
    EXPECT_EQ(classes.pairs[1].values[2], -3);
    ASSERT_EQ(classes.firstClassCount, 2);
    // Class 0 of the first side stands for @L but lists the glyphs of both classes, so a b and e
    // make 3. The glyphs of @L are those that no later class claims.
    EXPECT_EQ(classes.firstClasses[0].count, 3); // coverage: a b e
    EXPECT_EQ(classes.firstClasses[1].count, 1); // @L2
    ASSERT_EQ(classes.secondClassCount, 2);
    // On the second side class 0 stays empty and the numbering of real classes starts at 1, so @R
    // with c and d is 1 in both pairs.
    EXPECT_EQ(classes.secondClasses[0].count, 0);
    EXPECT_EQ(classes.secondClasses[1].count, 2);
    EXPECT_EQ(runs->items[3].flags, 4);
    testing::internal::CaptureStdout();
    pedDumpPairRuns(runs);
    const std::string dump = testing::internal::GetCapturedStdout();
    // A reverse search limited to position 0 matches at the start or not at all, so this checks
    // that the dump begins with the header.
    EXPECT_EQ(dump.rfind("Begin pair positioning run list dump with 4 entries:\n", 0), 0u);
    EXPECT_NE(dump.find("  glyphpairs: (0,1) (1,1)\n"), std::string::npos);
    EXPECT_NE(dump.find("End pair positioning run list dump with 4 entries.\n"), std::string::npos);
    // Takes the address of the pointer and sets it to null, which the last check confirms. The
    // pairs are a separate list and need their own release.
    pedPairRunListFree(&runs);
    pedPairListFree(&pairs);
    EXPECT_EQ(runs, nullptr);
}

} // namespace
