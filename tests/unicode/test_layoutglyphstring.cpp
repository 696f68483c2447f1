// Glyph strings and the single, pair, multiple and ligature kernels on small
// hand-made lists.
#include "layoutglyphstring.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace {

// Owns one string from construction to destruction, so a test that stops at a failed ASSERT still
// frees it. Copying is deleted because two owners would free the same buffer. A moved-from object
// holds null, and its destructor still calls LayoutGlyphStringFree, which accepts a pointer to
// null.
struct StringPtr {
    LayoutGlyphString *s = LayoutGlyphStringNew();
    StringPtr() = default;
    StringPtr(StringPtr &&other) noexcept : s(other.s) { other.s = nullptr; }
    StringPtr(const StringPtr &) = delete;
    StringPtr &operator=(const StringPtr &) = delete;
    ~StringPtr() { LayoutGlyphStringFree(&s); }
};

// A string of the glyphs, each entry's x advance 100 + its position so that
// moved entries can be told apart.
StringPtr make(const std::vector<int32_t> &glyphs)
{
    StringPtr p;
    // The length has to be set before the entries are filled, since writes at or past it do
    // nothing. make({1, 2, 3}) gives x advances 100, 101, 102.
    LayoutGlyphStringSetLength(p.s, int32_t(glyphs.size()));
    for (size_t i = 0; i < glyphs.size(); ++i) {
        LayoutGlyphStringSetGid(p.s, int32_t(i), glyphs[i]);
        LayoutGlyphStringSetPos(p.s, int32_t(i), 0, 0, int16_t(100 + i), 0);
    }
    return p;
}

std::vector<int32_t> gids(const LayoutGlyphString *s)
{
    std::vector<int32_t> out;
    for (uint32_t i = 0; i < LayoutGlyphStringLength(s); ++i)
        out.push_back(LayoutGlyphStringGetGid(s, int32_t(i)));
    return out;
}

// Together with gids this tells which old entry survived an edit: advances {100, 102} after a
// removal mean that the middle entry went. Null is passed for the three values that aren't wanted.
std::vector<int> advances(const LayoutGlyphString *s)
{
    std::vector<int> out;
    for (uint32_t i = 0; i < LayoutGlyphStringLength(s); ++i) {
        int16_t x = 0;
        LayoutGlyphStringGetPos(s, int32_t(i), nullptr, nullptr, &x, nullptr);
        out.push_back(x);
    }
    return out;
}

std::vector<int> position(const LayoutGlyphString *s, int32_t at)
{
    // Starts from 7 so that a getter that leaves its outputs alone can't pass for one that writes
    // zeros; a read outside the string has to give {0, 0, 0, 0}.
    int16_t v[4] = {7, 7, 7, 7};
    LayoutGlyphStringGetPos(s, at, &v[0], &v[1], &v[2], &v[3]);
    return {v[0], v[1], v[2], v[3]};
}

ValueRecord values(int16_t xp, int16_t yp, int16_t xa, int16_t ya)
{
    return ValueRecord{xp, yp, xa, ya, 0, 0, 0, 0};
}

} // namespace

TEST(LayoutGlyphString, NewSetLengthGrowAndCopy)
{
    StringPtr p;
    ASSERT_NE(p.s, nullptr);
    EXPECT_EQ(LayoutGlyphStringLength(p.s), 0u);
    EXPECT_EQ(p.s->capacity, 256u);
    EXPECT_EQ(LayoutGlyphStringSetLength(p.s, 300), 300u);
    EXPECT_EQ(p.s->capacity, 300u);
    bool allZero = true;
    for (int i = 0; i < 300; ++i)
        allZero = allZero && LayoutGlyphStringGetGid(p.s, i) == 0 && position(p.s, i) == std::vector<int>(4, 0);
    EXPECT_TRUE(allZero);

    // Shortening keeps the buffer; lengthening again shows what it held.
    LayoutGlyphStringSetGid(p.s, 5, 42);
    EXPECT_EQ(LayoutGlyphStringSetLength(p.s, 3), 3u);
    // Entry 5 lay outside the string while the length was 3, yet still holds 42 once the length
    // covers it again. Code that lengthens a used string can't count on zeroed entries.
    EXPECT_EQ(LayoutGlyphStringSetLength(p.s, 10), 10u);
    EXPECT_EQ(LayoutGlyphStringGetGid(p.s, 5), 42);
    // A negative length changes nothing.
    EXPECT_EQ(LayoutGlyphStringSetLength(p.s, -1), 10u);
    EXPECT_EQ(p.s->capacity, 300u);

    LayoutGlyphString *copy = LayoutGlyphStringCopy(p.s);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->capacity, 300u);
    EXPECT_EQ(gids(copy), gids(p.s));
    LayoutGlyphStringSetGid(copy, 5, 1);
    EXPECT_EQ(LayoutGlyphStringGetGid(p.s, 5), 42);
    LayoutGlyphStringFree(&copy);
    EXPECT_EQ(copy, nullptr);
    LayoutGlyphStringFree(&copy);
    LayoutGlyphStringFree(nullptr);
    EXPECT_EQ(LayoutGlyphStringCopy(nullptr), nullptr);

    LayoutGlyphStringGrow(p.s, 100); // never shrinks
    EXPECT_EQ(p.s->capacity, 300u);
}

// The state codes used here: 0 for a valid string, 1 for null, 2 for an end past the capacity, 3
// for a first past the end, 4 for a position outside. The position check reports a bad string
// before it judges the position, so first 4 with end 3 gives 3, not 4.
TEST(LayoutGlyphString, StatesAndPositionChecks)
{
    StringPtr p = make({1, 2, 3});
    // Positions count up to end minus first: with first 1 and end 3 the length is 2, so position 1
    // is valid and position 2 gives 4.
    const struct {
        uint32_t first, end, capacity;
        int32_t position;
        int state, positionState;
    } cases[] = {
        {0, 3, 256, 0, 0, 0},      {0, 3, 256, 2, 0, 0},     {0, 3, 256, 3, 0, 4},
        {0, 3, 256, -1, 0, 4},     {0, 3, 256, INT_MIN, 0, 4}, {0, 257, 256, 0, 2, 2},
        {4, 3, 256, 0, 3, 3},      {1, 3, 256, 1, 0, 0},     {1, 3, 256, 2, 0, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.end << " " << c.position);
        // The fields are written directly because the capacity has to stay at the 256 of a new
        // string; SetLength with 257 would grow the buffer instead of giving an end past it.
        p.s->first = c.first;
        p.s->end = c.end;
        EXPECT_EQ(LayoutGlyphStringCheck(p.s), c.state);
        EXPECT_EQ(LayoutGlyphStringCheckPosition(p.s, c.position), c.positionState);
    }
    EXPECT_EQ(LayoutGlyphStringCheck(nullptr), 1);
    EXPECT_EQ(LayoutGlyphStringCheckPosition(nullptr, 0), 1);
    p.s->first = 0;
    p.s->end = 3;
    // Reads outside the string: -1 and zero values; writes do nothing.
    for (int32_t at : {3, -1, 1000}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(LayoutGlyphStringGetGid(p.s, at), -1);
        EXPECT_EQ(position(p.s, at), std::vector<int>(4, 0));
        LayoutGlyphStringSetGid(p.s, at, 9);
        LayoutGlyphStringSetPos(p.s, at, 9, 9, 9, 9);
    }
    EXPECT_EQ(gids(p.s), (std::vector<int32_t>{1, 2, 3}));
    // Looks straight into the buffer: entry 3 is allocated but outside the length, so a stray
    // write there would be hidden by the getter, which answers -1.
    EXPECT_EQ(p.s->entries[3].glyph, 0);
    EXPECT_EQ(LayoutGlyphStringGetGid(nullptr, 0), -1);
    EXPECT_EQ(LayoutGlyphStringLength(nullptr), 0u);
    EXPECT_EQ(LayoutGlyphStringSetLength(nullptr, 4), 0u);
}

// A positive count opens that many entries at the position, a negative one removes entries from
// there on, and the result is the count carried out, or 0 when nothing was done. A removal must
// fit completely: from position 1 of {1, 2, 3} two entries can go, but -3 would need 1 + 3 = 4
// entries and is refused whole.
TEST(LayoutGlyphString, InsertAndRemove)
{
    const struct {
        int32_t at, n, result;
        std::vector<int32_t> glyphs;
        std::vector<int> advances;
    } cases[] = {
        {1, 2, 2, {1, 0, 0, 2, 3}, {100, 0, 0, 101, 102}},
        {0, 1, 1, {0, 1, 2, 3}, {0, 100, 101, 102}},
        // At or past the end the entries are appended as the buffer holds
        // them (zero in a fresh buffer).
        {3, 2, 2, {1, 2, 3, 0, 0}, {100, 101, 102, 0, 0}},
        {70, 1, 1, {1, 2, 3, 0}, {100, 101, 102, 0}},
        {-1, 1, 1, {1, 2, 3, 0}, {100, 101, 102, 0}},
        {1, -2, -2, {1}, {100}},
        {1, -3, 0, {1, 2, 3}, {100, 101, 102}},
        {0, -3, -3, {}, {}},
        {3, -1, 0, {1, 2, 3}, {100, 101, 102}},
        {1, 0, 0, {1, 2, 3}, {100, 101, 102}},
        // The most negative count has no removal count.
        {0, INT32_MIN, 0, {1, 2, 3}, {100, 101, 102}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "insert " << c.n << " at " << c.at);
        StringPtr p = make({1, 2, 3});
        EXPECT_EQ(LayoutGlyphStringInsert(p.s, c.at, c.n), c.result);
        EXPECT_EQ(gids(p.s), c.glyphs);
        EXPECT_EQ(advances(p.s), c.advances);
    }
    // A count that would take the end past 32 bits is refused.
    StringPtr p = make({1, 2, 3});
    // The length is 2 here, and adding 0x100 to the end 0xFFFFFF02 gives 0x100000002, which would
    // wrap to 2 in 32 bits.
    p.s->first = 0xFFFFFF00u;
    p.s->end = 0xFFFFFF02u;
    const uint32_t capacity = p.s->capacity;
    // Raised to the end so that the string still passes the state check; otherwise state 2 alone
    // would refuse the insertion and the result would say nothing about overflow.
    p.s->capacity = 0xFFFFFF02u;
    EXPECT_EQ(LayoutGlyphStringInsert(p.s, 0, 0x100), 0);
    EXPECT_EQ(p.s->end, 0xFFFFFF02u);
    p.s->first = 0;
    p.s->end = 3;
    p.s->capacity = capacity;
    // Invalid strings are left alone.
    p.s->first = 4;
    EXPECT_EQ(LayoutGlyphStringInsert(p.s, 0, 1), 0);
    EXPECT_EQ(LayoutGlyphStringInsert(nullptr, 0, 1), 0);
}

// A full buffer of 256 must grow to 259 and still move its tail: the old entry 10 ends at 13 and
// the old last entry, 255, at 258.
TEST(LayoutGlyphString, InsertPastTheCapacityGrowsTheBuffer)
{
    StringPtr p = make(std::vector<int32_t>(256, 7));
    EXPECT_EQ(LayoutGlyphStringInsert(p.s, 10, 3), 3);
    EXPECT_EQ(p.s->capacity, 259u);
    EXPECT_EQ(LayoutGlyphStringLength(p.s), 259u);
    EXPECT_EQ(LayoutGlyphStringGetGid(p.s, 10), 0);
    EXPECT_EQ(LayoutGlyphStringGetGid(p.s, 13), 7);
    EXPECT_EQ(LayoutGlyphStringGetGid(p.s, 258), 7);
}

TEST(LayoutKernels, SupportOperations)
{
    uint16_t glyphs[] = {5, 9, 5, 3};
    CoverageIndexList coverage{4, glyphs};
    // The list is neither sorted nor free of repeats, and the index is that of the first match:
    // glyph 5 stands at 0 and 2 and gives 0. The full id is compared, so 65536 + 5 isn't found.
    const struct {
        int32_t glyph, index;
    } indexCases[] = {{5, 0}, {9, 1}, {3, 3}, {4, -1}, {-1, -1}, {65536 + 5, -1}};
    for (const auto &c : indexCases)
        EXPECT_EQ(LayoutCoverageIndex(&coverage, c.glyph), c.index) << c.glyph;
    EXPECT_EQ(LayoutCoverageIndex(nullptr, 5), -1);

    uint16_t class0[] = {1, 2}, class1[] = {5}, class2[] = {9, 5};
    CoverageIndexList lists[] = {{2, class0}, {1, class1}, {2, class2}};
    CoverageIndexListList classes{3, lists};
    // Class lists are searched in order, so glyph 5, in classes 1 and 2, gets 1, and a glyph in no
    // list gets 0. A coverage is asked first: glyph 1 is in class 0 but not covered and gives -1,
    // while 3 is covered but in no class and gives 0.
    const struct {
        bool withCoverage;
        int32_t glyph, cls;
    } classCases[] = {{false, 5, 1}, {false, 9, 2}, {false, 1, 0}, {false, 77, 0},
                      {true, 9, 2},  {true, 1, -1}, {true, 3, 0}};
    for (const auto &c : classCases)
        EXPECT_EQ(LayoutGlyphClass(&classes, c.withCoverage ? &coverage : nullptr, c.glyph), c.cls) << c.glyph;

    const ValueRecord empty = values(0, 0, 0, 0);
    ValueRecord devicesOnly = empty;
    devicesOnly.xAdvDevice = 12;
    EXPECT_TRUE(LayoutValueRecordIsEmpty(nullptr));
    EXPECT_TRUE(LayoutValueRecordIsEmpty(&empty));
    EXPECT_TRUE(LayoutValueRecordIsEmpty(&devicesOnly));
    for (const ValueRecord &v : {values(1, 0, 0, 0), values(0, -1, 0, 0), values(0, 0, 1, 0), values(0, 0, 0, 1)})
        EXPECT_FALSE(LayoutValueRecordIsEmpty(&v));
}

// The values of the matching entry are added to what the position holds: 100 + 3 gives 103, and
// 32767 + 1 wraps to -32768 in 16 bits. The result is 0 when an entry was applied, -1 when none
// matched or the list is null, and otherwise the string's check code, 4 or 1.
TEST(LayoutKernels, SingleAdjustment)
{
    GPOSLut1GIDValue entries[] = {{10, values(1, 2, 3, 4)}, {20, values(0, 0, 1, 0)}, {10, values(9, 9, 9, 9)}};
    GPOSLut1GIDValueList list{3, 0, 1, entries, nullptr};
    const struct {
        std::vector<int32_t> glyphs;
        int32_t at;
        int16_t startAdvance;
        int result;
        std::vector<int> after;
    } cases[] = {
        {{5, 10}, 1, 100, 0, {1, 2, 103, 4}},      // the first entry wins
        {{5, 11}, 1, 100, -1, {0, 0, 100, 0}},     // not listed
        {{20}, 0, 32767, 0, {0, 0, -32768, 0}},    // wraps
        {{65536 + 10}, 0, 0, 0, {1, 2, 3, 4}},     // low 16 bits compared
        {{10}, 1, 0, 4, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.glyphs.back() << " at " << c.at);
        StringPtr p = make(c.glyphs);
        LayoutGlyphStringSetPos(p.s, c.at, 0, 0, c.startAdvance, 0);
        EXPECT_EQ(LayoutApplySingleAdjustment(&list, p.s, c.at), c.result);
        EXPECT_EQ(position(p.s, c.at), c.after);
    }
    StringPtr p = make({10});
    EXPECT_EQ(LayoutApplySingleAdjustment(nullptr, p.s, 0), -1);
    EXPECT_EQ(LayoutApplySingleAdjustment(&list, nullptr, 0), 1);
}

// The result tells which records of the matched pair were applied: -1 none because both are empty,
// -2 the first, -3 the second, -4 both; 0 means no pair matched. For {1, 4} the advance becomes
// 100 - 10 = 90 and the second glyph's y placement 7, hence -4.
TEST(LayoutKernels, PairAdjustmentByGlyphs)
{
    GPOSLut2Pair entries[] = {
        {1, values(0, 0, -50, 0), 2, values(0, 0, 0, 0)},  // first only
        {1, values(0, 0, 0, 0), 3, values(5, 0, 0, 0)},    // second only
        {1, values(0, 0, -10, 0), 4, values(0, 7, 0, 0)},  // both
        {1, values(0, 0, 0, 0), 5, values(0, 0, 0, 0)},    // both empty
        {1, values(0, 0, 99, 0), 2, values(0, 0, 0, 0)},   // behind the first match
    };
    GPOSLut2PairList list{5, 4, 4, entries, nullptr};
    const struct {
        std::vector<int32_t> glyphs;
        int32_t at;
        int result;
        std::vector<int> first, second;
    } cases[] = {
        {{1, 2}, 0, -2, {0, 0, 50, 0}, {0, 0, 101, 0}},
        {{1, 3}, 0, -3, {0, 0, 100, 0}, {5, 0, 101, 0}},
        {{1, 4}, 0, -4, {0, 0, 90, 0}, {0, 7, 101, 0}},
        {{1, 5}, 0, -1, {0, 0, 100, 0}, {0, 0, 101, 0}},
        {{1, 6}, 0, 0, {0, 0, 100, 0}, {0, 0, 101, 0}},
        {{2, 1}, 0, 0, {0, 0, 100, 0}, {0, 0, 101, 0}},
        // At the last position the second glyph lies outside.
        {{9, 1}, 1, 4, {0, 0, 101, 0}, {0, 0, 0, 0}},
        // The full glyph id is compared: 65536 + 1 is not glyph 1.
        {{65536 + 1, 2}, 0, 0, {0, 0, 100, 0}, {0, 0, 101, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.glyphs[0] << " " << c.glyphs[1] << " at " << c.at);
        StringPtr p = make(c.glyphs);
        EXPECT_EQ(LayoutApplyPairAdjustment(nullptr, nullptr, nullptr, &list, p.s, c.at), c.result);
        EXPECT_EQ(position(p.s, c.at), c.first);
        EXPECT_EQ(position(p.s, c.at + 1), c.second);
    }
    StringPtr p = make({1, 2});
    // The list is looked at before the string: with both null the result is 0, and only with a
    // list does a null string give 1.
    EXPECT_EQ(LayoutApplyPairAdjustment(nullptr, nullptr, nullptr, nullptr, p.s, 0), 0);
    EXPECT_EQ(LayoutApplyPairAdjustment(nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(LayoutApplyPairAdjustment(nullptr, nullptr, nullptr, &list, nullptr, 0), 1);
}

// With class definitions the glyph fields of a pair hold class numbers. Each pair has its own
// advance, so the result names the pair that matched: glyphs 11 and 21 are classes 1 and 2, which
// gives 100 - 2 = 98.
TEST(LayoutKernels, PairAdjustmentByClasses)
{
    uint16_t covered[] = {10, 11, 12};
    CoverageIndexList coverage{3, covered};
    uint16_t first1[] = {10, 11};
    CoverageIndexList classes1[] = {{0, nullptr}, {2, first1}};
    CoverageIndexListList classDef1{2, classes1};
    uint16_t second1[] = {20}, second2[] = {21};
    CoverageIndexList classes2[] = {{0, nullptr}, {1, second1}, {1, second2}};
    CoverageIndexListList classDef2{3, classes2};
    GPOSLut2Pair entries[] = {
        {1, values(0, 0, -1, 0), 1, values(0, 0, 0, 0)},
        {1, values(0, 0, -2, 0), 2, values(0, 0, 0, 0)},
        {1, values(0, 0, -3, 0), 0, values(0, 0, 0, 0)},
        {0, values(0, 0, -4, 0), 1, values(0, 0, 0, 0)},
    };
    GPOSLut2PairList list{4, 4, 0, entries, nullptr};
    const struct {
        int32_t a, b;
        int result, firstAdvance;
    } cases[] = {
        {10, 20, -2, 99}, {11, 21, -2, 98},
        {10, 99, -2, 97},  // a second glyph in no class is class 0
        {12, 20, -2, 96},  // covered, in no class of class definition 1: class 0
        {13, 20, 0, 100},  // outside the coverage
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        StringPtr p = make({c.a, c.b});
        EXPECT_EQ(LayoutApplyPairAdjustment(&coverage, &classDef1, &classDef2, &list, p.s, 0), c.result);
        EXPECT_EQ(advances(p.s)[0], c.firstAdvance);
    }
}

// Only the glyph changes, the advance stays 100. The first entry for a glyph wins, so 10 becomes
// 20 and not 30, and as in the single adjustment the low 16 bits are compared: 65536 + 11 becomes
// 21.
TEST(LayoutKernels, SingleSubstitution)
{
    GSUBLut1GIDSUB entries[] = {{10, 20}, {11, 21}, {10, 30}};
    GSUBLut1GIDSUBList list{3, entries};
    const struct {
        int32_t glyph, at;
        int result;
        int32_t after;
    } cases[] = {{10, 0, 0, 20}, {11, 0, 0, 21}, {12, 0, -1, 12}, {65536 + 11, 0, 0, 21}, {10, 1, 4, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.glyph);
        StringPtr p = make({c.glyph});
        EXPECT_EQ(LayoutApplySingleSubstitution(&list, p.s, c.at), c.result);
        EXPECT_EQ(LayoutGlyphStringGetGid(p.s, c.at), c.after);
        EXPECT_EQ(advances(p.s), std::vector<int>{100});
    }
    StringPtr p = make({10});
    EXPECT_EQ(LayoutApplySingleSubstitution(nullptr, p.s, 0), -1);
}

// The coverage index of the glyph picks its sequence: glyph 5 has index 0 and becomes 1, 2, 3,
// with two new zero entries in front of its old advance 101. An empty sequence removes the glyph.
// Glyph 50 has index 3, outside the three sequences, and is left alone with -1.
TEST(LayoutKernels, MultipleSubstitution)
{
    // Glyph 50 has no sequence: the array is one short of the coverage.
    uint16_t covered[] = {5, 6, 7, 50};
    CoverageIndexList coverage{4, covered};
    uint16_t abc[] = {1, 2, 3}, one[] = {9};
    SequenceTable sequences[] = {{3, abc}, {1, one}, {0, nullptr}};
    const struct {
        std::vector<int32_t> glyphs;
        int32_t at;
        int result;
        std::vector<int32_t> after;
        std::vector<int> advances;
    } cases[] = {
        // The old values of the glyph stay under the last of the sequence.
        {{8, 5, 8}, 1, 0, {8, 1, 2, 3, 8}, {100, 0, 0, 101, 102}},
        {{8, 6, 8}, 1, 0, {8, 9, 8}, {100, 101, 102}},
        {{8, 7, 8}, 1, 0, {8, 8}, {100, 102}},
        {{8, 4, 8}, 1, -1, {8, 4, 8}, {100, 101, 102}},
        {{8, 50, 8}, 1, -1, {8, 50, 8}, {100, 101, 102}},
        {{5}, 1, 4, {5}, {100}},
        {{5}, -1, 4, {5}, {100}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.glyphs[c.at < 0 || c.at >= int(c.glyphs.size()) ? 0 : c.at]);
        StringPtr p = make(c.glyphs);
        EXPECT_EQ(LayoutApplyMultipleSubstitution(&coverage, sequences, 3, p.s, c.at), c.result);
        EXPECT_EQ(gids(p.s), c.after);
        EXPECT_EQ(advances(p.s), c.advances);
    }
    StringPtr p = make({5});
    EXPECT_EQ(LayoutApplyMultipleSubstitution(nullptr, sequences, 3, p.s, 0), -1);
    EXPECT_EQ(LayoutApplyMultipleSubstitution(&coverage, nullptr, 0, p.s, 0), -1);
}

// The order of the list decides, not the length of the match: with ff before ffi, {f, f, i}
// becomes {ff, i}. The component count includes the first glyph, so a match of 3 removes two
// entries and writes the ligature into the third, whose advance 102 stays.
TEST(LayoutKernels, LigatureSubstitutionTakesTheFirstMatchInListOrder)
{
    const int32_t f = 10, i = 11, ff = 20, ffi = 21, fi = 22;
    uint16_t cFF[] = {f, f}, cFFI[] = {f, f, i}, cFI[] = {f, i}, cI[] = {i};
    const struct {
        std::vector<GSUBLut4Ligature> list;
        std::vector<int32_t> glyphs;
        int result;
        std::vector<int32_t> after;
        std::vector<int> advances;
    } cases[] = {
        // The last component's entry stays, with its values.
        {{{ff, 2, cFF}, {ffi, 3, cFFI}}, {f, f, i}, 0, {ff, i}, {101, 102}},
        {{{ffi, 3, cFFI}, {ff, 2, cFF}}, {f, f, i}, 0, {ffi}, {102}},
        {{{ffi, 3, cFFI}, {fi, 2, cFI}}, {f, f}, -1, {f, f}, {100, 101}}, // runs past the end
        {{{fi, 2, cFI}}, {f, f}, -1, {f, f}, {100, 101}},
        {{{fi, 1, cI}}, {i, f}, 0, {fi, f}, {100, 101}},                // one component: in place
        {{{fi, 0, cI}, {ff, 2, cFF}}, {f, f}, 0, {ff}, {101}},         // no components never match
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.list.size() << " " << c.glyphs.size() << " " << c.list[0].LigGlyph);
        std::vector<GSUBLut4Ligature> entries = c.list;
        GSUBLut4LigatureList list{uint32_t(entries.size()), entries.data()};
        StringPtr p = make(c.glyphs);
        EXPECT_EQ(LayoutApplyLigatureSubstitution(&list, p.s, 0), c.result);
        EXPECT_EQ(gids(p.s), c.after);
        EXPECT_EQ(advances(p.s), c.advances);
    }
    GSUBLut4Ligature one[] = {{ff, 2, cFF}};
    GSUBLut4LigatureList list{1, one};
    StringPtr p = make({1, f, f});
    EXPECT_EQ(LayoutApplyLigatureSubstitution(&list, p.s, 1), 0);
    EXPECT_EQ(gids(p.s), (std::vector<int32_t>{1, ff}));
    // The call before shortened the string to two entries, so position 2, valid until then, is now
    // outside.
    EXPECT_EQ(LayoutApplyLigatureSubstitution(&list, p.s, 2), 4);
    EXPECT_EQ(LayoutApplyLigatureSubstitution(nullptr, p.s, 0), -1);
}
