// The walkers visit the model's elements in their stated order, stop where
// glyph ids end, and pass callback failures up.
#include <gtest/gtest.h>

#include "dynarray.h"
#include "layoutflatlists.h"
#include "layoutformats.h"
#include "layoutwalkers.h"
#include "sidtable.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// The collectors share one sink: the walker hands back the void pointer it was given, which must
// point to a Pairs. The 16-bit ids and classes widen to int, so 65535 stays positive, while the
// int8_t delta keeps its sign.
void collectGlyph(void *t, uint16_t glyph) { static_cast<Pairs *>(t)->push_back({glyph, 0}); }
void collectClass(void *t, uint16_t glyph, uint16_t c) { static_cast<Pairs *>(t)->push_back({glyph, c}); }
void collectDelta(void *t, uint16_t size, int8_t delta) { static_cast<Pairs *>(t)->push_back({size, delta}); }
void collectSubst(void *t, uint16_t glyph, uint16_t sub) { static_cast<Pairs *>(t)->push_back({glyph, sub}); }

// Packs four characters with the first in the top byte, so "size" gives 0x73697A65. Each character
// goes through uint8_t first, because a negative char would otherwise spread its sign bits over
// the bytes above it. The string must have at least four characters.
uint32_t tag(const char *s)
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint8_t(s[3]);
}

} // namespace

TEST(LayoutWalkers, CoverageAndClassWalksEndAfterTheLastGlyphId)
{
    // The first range holds 3 glyphs, so the second starts at coverage index 3, and its 6 glyphs
    // make 9 in all. It ends at 65535 on purpose: a 16-bit loop counter would wrap to 0 there and
    // the walk would not end.
    RangeRecord ranges[] = {{10, 12, 0}, {65530, 65535, 3}};
    CoverageFormat2 f2{2, ranges};
    CoverageTable coverage{2, &f2};
    Pairs seen;
    LayoutWalkCoverage(&coverage, &seen, collectGlyph);
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_EQ(seen[2].first, 12);
    EXPECT_EQ(seen[3].first, 65530);
    EXPECT_EQ(seen.back().first, 65535);
    EXPECT_EQ(LayoutCoverageGlyphAt(&coverage, 3), 65530);
    // Index 9 is one past the last entry and gives 0xFFFF. That is also the id of the last covered
    // glyph, so the number alone does not tell a caller that the index was too large.
    EXPECT_EQ(LayoutCoverageGlyphAt(&coverage, 9), 0xFFFF);

    uint16_t values[] = {1, 2, 3};
    ClassDefFormat1 c1{};
    c1.format = 1;
    // Three values from glyph 65534 on would reach 65536, which is no glyph id. The walk must drop
    // the third value and not report it for glyph 0.
    c1.startGlyphId = 65534;
    c1.glyphCount = 3;
    c1.classValueArray = values;
    seen.clear();
    LayoutWalkClassDef(&c1, 1, 1, 0xFFFF, &seen, collectClass);
    EXPECT_EQ(seen, (Pairs{{65534, 1}, {65535, 2}}));

    // The filter keeps classes 2 and 3 of a range list; a recorded format
    // that differs from the record's walks nothing.
    ClassRangeRecord classRanges[] = {{5, 6, 2}, {8, 8, 1}, {65535, 65535, 3}};
    ClassDefFormat2 c2{};
    c2.format = 2;
    c2.classRangeCount = 3;
    c2.classRangeRecords = classRanges;
    seen.clear();
    // The arguments after the table are the format, then the lowest and highest class to report.
    // The range of glyph 8 has class 1 and falls out; the other two are reported glyph by glyph.
    LayoutWalkClassDef(&c2, 2, 2, 3, &seen, collectClass);
    EXPECT_EQ(seen, (Pairs{{5, 2}, {6, 2}, {65535, 3}}));
    seen.clear();
    // The class filter is wide open here, so the empty result comes from the format alone: 1 is
    // passed while the record says 2.
    LayoutWalkClassDef(&c2, 1, 0, 0xFFFF, &seen, collectClass);
    EXPECT_TRUE(seen.empty());
}

TEST(LayoutWalkers, DeviceDeltasAreSignedFieldsHighBitsFirst)
{
    struct Case {
        uint16_t start, end, format;
        std::vector<uint16_t> words;
        SfntStatus status;
        Pairs deltas;
    };
    // Formats 1, 2 and 3 pack fields of 2, 4 and 8 bits. 0x1B00 starts with the bits 00 01 10 11,
    // which read as signed fields are 0, 1, -2 and -1. 0x7F80 gives the nibbles 7, F and 8, so 7,
    // -1 and -8. With 8 bits a word holds two deltas, so size 22 takes the high byte of the second
    // word. Format 4 is an error, while a start above the end is an empty walk that succeeds.
    const Case cases[] = {
        {9, 12, 1, {0x1B00}, 0, {{9, 0}, {10, 1}, {11, -2}, {12, -1}}},
        {11, 13, 2, {0x7F80}, 0, {{11, 7}, {12, -1}, {13, 8 - 16}}},
        {20, 22, 3, {0x80FF, 0x0500}, 0, {{20, -128}, {21, -1}, {22, 5}}},
        {9, 9, 4, {0xFFFF}, SFNT_INVALID, {}},
        {12, 11, 1, {0x1B00}, 0, {}},
    };
    for (const Case &c : cases) {
        // The cases are const, so the device gets a writable copy of the words, which has to live
        // until the walk is done.
        std::vector<uint16_t> words = c.words;
        DeviceTable device{c.start, c.end, c.format, words.data()};
        Pairs seen;
        EXPECT_EQ(LayoutWalkDeviceDeltas(&device, &seen, collectDelta), c.status);
        EXPECT_EQ(seen, c.deltas) << c.start << "-" << c.end << " format " << c.format;
    }
    // Without words there is nothing to walk, and that counts as success even though 9 is no delta
    // format. The target is null as well, so a single call of collectDelta would write through a
    // null pointer.
    DeviceTable noWords{9, 12, 9, nullptr};
    EXPECT_EQ(DeviceTableSizeCount(&noWords), 0u);
    EXPECT_EQ(LayoutWalkDeviceDeltas(&noWords, nullptr, collectDelta), 0);
}

TEST(LayoutWalkers, SingleSubstitutionsWrapModulo65536)
{
    uint16_t glyphs[] = {2, 7};
    CoverageFormat1 f1{2, glyphs};
    // The delta is added in 16 bits: 2 - 3 wraps to 65535, while 7 - 3 is simply 4.
    SingleSubstFormat1Subtable s1{0, {1, &f1}, -3};
    SubTableStruct sub1{0, 1, &s1};
    Pairs seen;
    EXPECT_EQ(SingleSubstEntryCount(&sub1), 2u);
    LayoutWalkSingleSubst(&sub1, &seen, collectSubst);
    EXPECT_EQ(seen, (Pairs{{2, 65535}, {7, 4}}));

    // More substitutes than covered glyphs: the surplus has no glyph.
    uint16_t substitutes[] = {40, 41, 42};
    // The number of substitutes drives this walk, not the coverage. The third one has coverage
    // index 2, past the two covered glyphs, and is reported with 65535 in the place of the glyph.
    SingleSubstFormat2Subtable s2{0, {1, &f1}, 3, substitutes};
    SubTableStruct sub2{0, 2, &s2};
    seen.clear();
    LayoutWalkSingleSubst(&sub2, &seen, collectSubst);
    EXPECT_EQ(seen, (Pairs{{2, 40}, {7, 41}, {65535, 42}}));
}

TEST(LayoutWalkers, ValueRecordsMoveBetweenPackedAndFixedPlaces)
{
    const int16_t packed[] = {-30, 250};
    ValueRecord r;
    // Fills the record with 99 so that the zeros checked below must come from the unpacking, which
    // has to clear the fields that the format leaves out. The fill counts on eight int16_t fields
    // lying side by side from xPlacement on.
    std::fill_n(&r.xPlacement, 8, int16_t(99));
    // 0x0005 has bits 0 and 2 set, for xPlacement and xAdvance. The packed array has no gap for
    // the unset bit 1, so xAdvance is its second number.
    ValueRecordUnpack(&r, 0x0005, packed);
    EXPECT_EQ(r.xPlacement, -30);
    EXPECT_EQ(r.xAdvance, 250);
    EXPECT_EQ(r.yPlacement, 0);
    EXPECT_EQ(r.yAdvance, 0);
    EXPECT_EQ(r.xPlaDevice, 0);
    EXPECT_EQ(r.yAdvDevice, 0);
    // Packing writes one number for each field in the format. The third 7 must survive, since
    // callers may size the target by the number of set bits.
    int16_t out[3] = {7, 7, 7};
    ValueRecordPack(out, 0x0005, &r);
    EXPECT_EQ(out[0], -30);
    EXPECT_EQ(out[1], 250);
    EXPECT_EQ(out[2], 7);

    // All eight bits in order; bits above the eighth take no place.
    const int16_t all[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The source has just eight numbers, so taking a place for any of the upper eight bits would
    // read past its end.
    ValueRecordUnpack(&r, 0xFFFF, all);
    EXPECT_EQ(r.yPlacement, 2);
    EXPECT_EQ(r.yAdvDevice, 8);
    int16_t back[8] = {};
    // Bit 7 is the one low bit set here. yAdvDevice therefore lands in the first place, and the
    // upper bits write nothing after it.
    ValueRecordPack(back, 0xFF00 | 0x0080, &r);
    EXPECT_EQ(back[0], 8);
    EXPECT_EQ(back[1], 0);
}

TEST(LayoutWalkers, PairWalksReportGlyphPairsAndClassRows)
{
    uint16_t glyphs[] = {4, 9};
    CoverageFormat1 f1{2, glyphs};
    CoverageTable coverage{1, &f1};
    int16_t a[] = {-50}, b[] = {-60};
    ValueRecordCell ca{a}, cb{b};
    // Set 0 belongs to the first covered glyph, 4, and set 1 to the second, 9. The second value
    // cells are null because valueFormat2 stays 0.
    PairValueRecord set0[] = {{20, &ca, nullptr}, {21, &cb, nullptr}};
    PairValueRecord set1[] = {{22, &cb, nullptr}};
    PairSetTable sets[] = {{2, set0}, {1, set1}};
    PairPosFormat1Subtable p1{};
    p1.coverage = &coverage;
    p1.valueFormat1 = 0x0004;
    p1.pairSetCount = 2;
    p1.pairSets = sets;
    struct Seen {
        std::vector<std::vector<int>> rows;
    } seen;
    // The lambda captures nothing so that it can convert to a plain function pointer; its rows
    // travel through the void pointer. It unpacks the second value with 0x0004 in both formats,
    // and pairs without a second value are expected to read as 0.
    auto collect = [](void *t, uint16_t first, uint16_t f1v, const int16_t *p1v, uint16_t second, uint16_t,
                      const int16_t *p2v) {
        ValueRecord v1{}, v2{};
        ValueRecordUnpack(&v1, f1v, p1v);
        ValueRecordUnpack(&v2, 0x0004, p2v);
        static_cast<Seen *>(t)->rows.push_back({first, v1.xAdvance, second, v2.xAdvance});
    };
    EXPECT_EQ(PairPosEntryCount(&p1, 1), 3u);
    LayoutWalkPairPos(&p1, 1, &seen, collect);
    EXPECT_EQ(seen.rows, (std::vector<std::vector<int>>{{4, -50, 20, 0}, {4, -60, 21, 0}, {9, -60, 22, 0}}));

    // Rows stand for the class of the first glyph and columns for that of the second. The cell at
    // row 1, column 0 has no values, yet the walk must still report it, with zeros, to keep the
    // full grid.
    Class2Record row0[] = {{a, b}, {b, a}};
    Class2Record row1[] = {{nullptr, nullptr}, {a, a}};
    Class2Record *rows[] = {row0, row1};
    PairPosFormat2Subtable p2{};
    p2.format = 2;
    p2.valueFormat1 = 0x0004;
    p2.valueFormat2 = 0x0004;
    p2.class1Count = 2;
    p2.class2Count = 2;
    p2.class1Records = rows;
    seen.rows.clear();
    // Two first classes times two second classes make 4 entries. In this format the callback gets
    // class numbers where format 1 gives glyph ids.
    EXPECT_EQ(PairPosEntryCount(&p2, 2), 4u);
    LayoutWalkPairPos(&p2, 2, &seen, collect);
    EXPECT_EQ(seen.rows, (std::vector<std::vector<int>>{
                             {0, -50, 0, -60}, {0, -60, 1, -50}, {1, 0, 0, 0}, {1, -50, 1, -50}}));
    // A format other than 1 and 2 counts no entries, although the record itself is filled in.
    EXPECT_EQ(PairPosEntryCount(&p2, 3), 0u);
}

TEST(LayoutWalkers, ContextWalkStopsAtTheFirstFailingCallback)
{
    uint16_t classes[] = {1, 4};
    SequenceLookupRecord records[] = {{0, 5}, {1, 6}};
    // A rule of 3 glyphs lists 2 classes, because the first glyph's class is the index of the set.
    // A rule of one glyph therefore needs no class array and passes null.
    ContextClassRule rules0[] = {{3, 2, classes, records}, {2, 1, classes, records}};
    ContextClassRule rules1[] = {{1, 1, nullptr, records}};
    ContextClassSet sets[] = {{2, nullptr, rules0}, {1, nullptr, rules1}};
    struct Log {
        std::vector<int> rules, records;
    } log;
    // Logs the rule before it decides, so the failing one, the second, is in the log too. The
    // number is set times 10 plus glyph count.
    auto rule = [](void *t, uint16_t glyphCount, uint16_t set, const uint16_t *, uint16_t) -> SfntStatus {
        auto *l = static_cast<Log *>(t);
        l->rules.push_back(set * 10 + glyphCount);
        return l->rules.size() == 2 ? SFNT_NO_MEMORY : SFNT_OK;
    };
    auto record = [](void *t, uint16_t sequence, uint16_t lookup) -> SfntStatus {
        static_cast<Log *>(t)->records.push_back(sequence * 10 + lookup);
        return SFNT_OK;
    };
    // Each rule is announced before its records. The first rule passes and yields its records 5
    // and 16; the second fails, so its record is not visited and set 1 is not reached.
    EXPECT_EQ(LayoutWalkContextClassRules(2, sets, &log, rule, record), SFNT_NO_MEMORY);
    EXPECT_EQ(log.rules, (std::vector<int>{3, 2}));
    EXPECT_EQ(log.records, (std::vector<int>{5, 16}));

    log = {};
    auto recordFails = [](void *t, uint16_t, uint16_t) -> SfntStatus {
        static_cast<Log *>(t)->records.push_back(0);
        return SFNT_BAD_FORMAT;
    };
    // A null rule callback is skipped and the records are still walked, so the failure comes from
    // the very first record. With both callbacks null the walk succeeds and does nothing.
    EXPECT_EQ(LayoutWalkContextClassRules(2, sets, &log, nullptr, recordFails), SFNT_BAD_FORMAT);
    EXPECT_EQ(log.records.size(), 1u);
    EXPECT_EQ(LayoutWalkContextClassRules(2, sets, &log, nullptr, nullptr), 0);
}

TEST(LayoutWalkers, FeatureParameterKindFollowsTheTag)
{
    // The pairs sit on the edges of the numbered ranges: cv starts at 01, not 00, and runs to 99,
    // while ss ends at 20. "liga" stands for the tags without parameters.
    const std::pair<const char *, LayoutParamsKind> cases[] = {
        {"size", PARAMS_SIZE}, {"cv00", PARAMS_NONE}, {"cv01", PARAMS_CHARACTER_VARIANT},
        {"cv99", PARAMS_CHARACTER_VARIANT}, {"ss20", PARAMS_STYLISTIC_SET}, {"ss21", PARAMS_NONE},
        {"liga", PARAMS_NONE}};
    for (const auto &[text, kind] : cases)
        EXPECT_EQ(LayoutFeatureParamsKind(tag(text)), kind) << text;
}

TEST(LayoutWalkers, PairEntriesSortByNumbersOrByGlyphNames)
{
    GPOSLut2Pair entries[3] = {};
    entries[0].first = 2, entries[0].second = 1, entries[0].values1.xAdvance = -20;
    entries[1].first = 1, entries[1].second = 3;
    entries[2].first = 1, entries[2].second = 2;
    GPOSLut2PairList list{3, 4, 0, entries, nullptr};
    // Writes each pair as first times 10 plus second, so (1, 3) reads 13. It captures by reference
    // and so shows the order at the time of the call.
    auto order = [&] {
        std::vector<int> out;
        for (const GPOSLut2Pair &e : entries)
            out.push_back(e.first * 10 + e.second);
        return out;
    };
    ASSERT_TRUE(dynArrayMemberSort(&list, 0, layoutArray36Enum, nullptr));
    EXPECT_EQ(order(), (std::vector<int>{12, 13, 21}));
    // The value moved along with its pair (2, 1), so the sort swaps whole records and not just the
    // keys.
    EXPECT_EQ(entries[2].values1.xAdvance, -20);

    // Ids 1, 2, 3 name "zeta", "alpha", "mu": by name 2 < 3 < 1.
    SidTable *names = SidTableNew();
    // The sort looks the ids up as names, so the strings must get exactly 1, 2 and 3; hence the
    // asserts. Pair (2, 1) then starts with "alpha" and comes first, and the two "zeta" pairs are
    // ordered by "alpha" before "mu".
    ASSERT_EQ(SidTableGetSid(names, "zeta"), 1u);
    ASSERT_EQ(SidTableGetSid(names, "alpha"), 2u);
    ASSERT_EQ(SidTableGetSid(names, "mu"), 3u);
    ASSERT_TRUE(dynArrayMemberSort(&list, 0, layoutArray36Enum, names));
    EXPECT_EQ(order(), (std::vector<int>{21, 12, 13}));
    SidTableFree(&names);

    dynArray d;
    ASSERT_NE(layoutArray36Enum(&list, 0, &d, DYNARRAY_READ), nullptr);
    EXPECT_EQ(d.count, 3u);
    EXPECT_EQ(d.elementSize, sizeof(GPOSLut2Pair));
    // The list has one array, at index 0. A null result for index 1 is how a caller finds the end.
    EXPECT_EQ(layoutArray36Enum(&list, 1, &d, DYNARRAY_READ), nullptr);
}

TEST(LayoutWalkers, ListListAccessorReachesTheGlyphArrays)
{
    uint16_t a[] = {4, 5}, b[] = {9};
    CoverageIndexList lists[] = {{2, a}, {1, b}};
    CoverageIndexListList owner{2, lists};
    dynArray d;
    ASSERT_NE(layoutArray8Enum(&owner, 0, &d, DYNARRAY_READ), nullptr);
    EXPECT_EQ(d.count, 2u);
    // The element is the real record, not its size in a 32-bit build.
    EXPECT_EQ(d.elementSize, sizeof(CoverageIndexList));
    ASSERT_NE(d.accessor, nullptr);
    dynArray inner;
    // The outer accessor takes an element of the outer array as its owner: item 1 is the list of
    // b. The inner accessor is null because glyph ids hold no further arrays.
    ASSERT_NE(d.accessor(dynArrayItem(&d, 1), 0, &inner, DYNARRAY_READ), nullptr);
    EXPECT_EQ(inner.count, 1u);
    EXPECT_EQ(static_cast<uint16_t *>(inner.data)[0], 9);
    EXPECT_EQ(inner.elementSize, 2u);
    EXPECT_EQ(inner.accessor, nullptr);

    // One list per class value of 0 to 65535 fits the owner's count.
    dynArray big = d;
    // Writing stores the count back in the owner, and 65536 would become 0 in a 16-bit field. From
    // here until the count is set to 1, the owner claims more lists than its array holds, so it
    // must not be walked in between.
    big.count = 65536;
    EXPECT_NE(layoutArray8Enum(&owner, 0, &big, DYNARRAY_WRITE), nullptr);
    EXPECT_EQ(owner.count, 65536u);
    d.count = 1;
    ASSERT_NE(layoutArray8Enum(&owner, 0, &d, DYNARRAY_WRITE), nullptr);
    EXPECT_EQ(owner.count, 1u);
}
