/*
 * Checks the accessors that let the generic dynamic array code work on bitmap strikes: a table
 * owns strikes, a strike owns glyph entries and a glyph entry owns its image bytes. An accessor
 * fills a descriptor from its owner on a read and stores count and pointer back on a write; the
 * descriptor names the accessor for the next level down. Creating, sorting, copying, freeing and
 * the clipboard format all work through that chain. The tests build small tables on the C heap and
 * check values as well as who owns the memory.
 */
#include "rwbstrikelist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A table record on the C heap, freed through the accessors as the nodes
// free theirs.
struct Table {
    // Starts zeroed, so a table that never gets a strike has a count of 0 and a null pointer when
    // the destructor reads it.
    EblcRecord r{};
    // Frees the strikes along with their glyphs and image bytes. Nothing is written back, since
    // the record goes away with the Table. A Table owns what its record points to, so pass it by
    // reference; a plain copy would free the same memory twice.
    ~Table()
    {
        dynArray d;
        tteblcBitmapSizeTableAccessor(&r, 0, &d, DYNARRAY_READ);
        dynArrayFree(&d, DYNARRAY_WHOLE);
    }
};

// Gives each entry 3 image bytes holding the low byte of its glyph id, so id 2 carries 2, 2, 2 and
// a test can tell whose bytes it sees. The fields not set here stay zero, including the data
// pointer. The caller takes over the array and the images.
EblcGlyphEntry *newGlyphs(const std::vector<uint16_t> &ids)
{
    auto *g = static_cast<EblcGlyphEntry *>(calloc(ids.size(), sizeof(EblcGlyphEntry)));
    for (size_t i = 0; i < ids.size(); ++i) {
        g[i].glyph = ids[i];
        g[i].bitmapSize = 3;
        g[i].bitmap = static_cast<uint8_t *>(malloc(3));
        memset(g[i].bitmap, int(ids[i] & 0xFF), 3);
    }
    return g;
}

// The glyph array passes to the table along with the strike, so it is not freed here. Without ids
// the strike gets a null pointer and a count of 0.
void addStrike(Table &t, uint8_t ppemX, uint8_t ppemY, uint8_t depth, int8_t flags,
               const std::vector<uint16_t> &ids = {})
{
    EblcStrike s{};
    s.ppemX = ppemX;
    s.ppemY = ppemY;
    s.bitDepth = depth;
    s.flags = flags;
    s.glyphCount = uint32_t(ids.size());
    s.glyphs = ids.empty() ? nullptr : newGlyphs(ids);
    ASSERT_EQ(dynArrayMemberAppend(&t.r, 0, tteblcBitmapSizeTableAccessor, &s), 0);
}

// Unlike Table, a list has no destructor in these tests, so each one that fills a list has to call
// this. The descriptor is written back after the free, so the list ends with the count and pointer
// that the free left there.
void freeList(EblcStrikeList *l)
{
    dynArray d;
    tteblcStrikeListAccessor(l, 0, &d, DYNARRAY_READ);
    dynArrayFree(&d, DYNARRAY_WHOLE);
    tteblcStrikeListAccessor(l, 0, &d, DYNARRAY_WRITE);
}

} // namespace

// The strike and the free-standing list both hold glyph entries, so they share element size, child
// accessor and comparison. Only strikes have a hook that sets up new elements.
TEST(StrikeList, DescriptorsOfTheThreeOwners)
{
    Table t;
    addStrike(t, 9, 9, 1, 1, {7});
    EblcStrikeList list{EBLC_STATE_REBUILD, 0, nullptr};
    struct Case {
        DynArrayAccessor accessor;
        void *owner;
        uint32_t elementSize;
        DynArrayAccessor child;
        DynArrayCompare compare;
        DynArrayElementHook hook;
    } cases[] = {
        {tteblcBitmapSizeTableAccessor, &t.r, sizeof(EblcStrike), tteblcBitmapSizeChildAccessor,
         tteblcCompareStrikeSize, tteblcBitmapSizeInit},
        {tteblcBitmapSizeChildAccessor, t.r.strikes, sizeof(EblcGlyphEntry), tteblcGlyphBitmapAccessor,
         tteblcCompareGlyphIndex, nullptr},
        {tteblcStrikeListAccessor, &list, sizeof(EblcGlyphEntry), tteblcGlyphBitmapAccessor,
         tteblcCompareGlyphIndex, nullptr},
    };
    for (const Case &c : cases) {
        dynArray d;
        ASSERT_EQ(c.accessor(c.owner, 0, &d, DYNARRAY_READ), &d);
        EXPECT_EQ(d.elementSize, c.elementSize);
        EXPECT_EQ(d.accessor, c.child);
        EXPECT_EQ(d.compare, c.compare);
        EXPECT_EQ(d.hook, c.hook);
        // Any other member index is the end of the walk and touches nothing.
        dynArray before;
        // A fixed byte pattern makes a store into any byte of the descriptor show up in the
        // comparison below.
        memset(&before, 0x3C, sizeof before);
        dynArray probe = before;
        EXPECT_EQ(c.accessor(c.owner, 1, &probe, DYNARRAY_WRITE), nullptr);
        EXPECT_EQ(memcmp(&probe, &before, sizeof probe), 0);
        EXPECT_EQ(c.accessor(nullptr, 0, &probe, DYNARRAY_READ), nullptr);
    }
    // The loop also asked for writes at member 1 with a descriptor full of pattern bytes. The
    // counts still being 1 shows that none of it reached the owners.
    EXPECT_EQ(t.r.strikeCount, 1u);
    EXPECT_EQ(t.r.strikes[0].glyphCount, 1u);

    // A write-back stores count and pointer; the list's flags stay.
    dynArray three;
    dynArrayInit(3, newGlyphs({1, 2, 3}), sizeof(EblcGlyphEntry), tteblcGlyphBitmapAccessor, nullptr, nullptr, &three);
    ASSERT_EQ(tteblcStrikeListAccessor(&list, 0, &three, DYNARRAY_WRITE), &three);
    EXPECT_EQ(list.glyphCount, 3u);
    // The array is taken over by pointer and not copied, so from here on the list owns it.
    EXPECT_EQ(list.glyphs, three.data);
    EXPECT_EQ(list.flags, uint32_t(EBLC_STATE_REBUILD));
    freeList(&list);
}

// A new strike is set up by its hook: depth 1, flags 1 and the rebuild state, with the rest zero.
// New glyph entries have no hook and must come out as all zero bytes.
TEST(StrikeList, NewStrikesAndNewGlyphs)
{
    Table t;
    ASSERT_EQ(dynArrayMemberCreateFirst(&t.r, 0, tteblcBitmapSizeTableAccessor), 0);
    ASSERT_EQ(t.r.strikeCount, 1u);
    const EblcStrike &s = t.r.strikes[0];
    EXPECT_EQ(s.colorRef, 0u);
    const SbitLineMetrics zeroMetrics{};
    EXPECT_EQ(memcmp(&s.hori, &zeroMetrics, sizeof s.hori), 0);
    EXPECT_EQ(memcmp(&s.vert, &zeroMetrics, sizeof s.vert), 0);
    EXPECT_EQ(s.ppemX, 0);
    EXPECT_EQ(s.ppemY, 0);
    EXPECT_EQ(s.bitDepth, 1);
    EXPECT_EQ(s.flags, 1);
    EXPECT_EQ(s.state, uint32_t(EBLC_STATE_REBUILD));
    EXPECT_EQ(s.glyphCount, 0u);
    EXPECT_EQ(s.glyphs, nullptr);

    ASSERT_EQ(dynArrayMemberResize(t.r.strikes, 0, tteblcBitmapSizeChildAccessor, 2), 0);
    ASSERT_EQ(t.r.strikes[0].glyphCount, 2u);
    const EblcGlyphEntry zero{};
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(memcmp(&t.r.strikes[0].glyphs[i], &zero, sizeof zero), 0) << i;
    // The hook has to accept a null element; returning is all that is checked.
    tteblcBitmapSizeInit(nullptr, DYNARRAY_INIT);
}

// Strikes sort by ppemX, then ppemY, bit depth and flags. Flags compare as signed bytes: 0x81 is
// -127 and so comes before 1.
TEST(StrikeList, SortingStrikesAndGlyphs)
{
    Table t;
    addStrike(t, 9, 9, 1, 1);
    addStrike(t, 8, 10, 1, 1);
    addStrike(t, 8, 9, 2, 1);
    addStrike(t, 8, 9, 1, 1);
    addStrike(t, 8, 9, 1, int8_t(0x81));
    ASSERT_TRUE(dynArrayMemberSort(&t.r, 0, tteblcBitmapSizeTableAccessor, nullptr));
    const int expected[][4] = {{8, 9, 1, int8_t(0x81)}, {8, 9, 1, 1}, {8, 9, 2, 1}, {8, 10, 1, 1}, {9, 9, 1, 1}};
    for (int i = 0; i < 5; ++i) {
        const EblcStrike &s = t.r.strikes[i];
        EXPECT_EQ((std::vector<int>{s.ppemX, s.ppemY, s.bitDepth, s.flags}),
                  (std::vector<int>(expected[i], expected[i] + 4)))
            << i;
    }

    // Repeated glyph ids go, with their image bytes (the leak checker
    // watches); 40000 sorts as unsigned.
    EblcStrike &s = t.r.strikes[0];
    // The strikes were added without glyphs, so this assignment drops no earlier array.
    s.glyphs = newGlyphs({5, 40000, 3, 300, 5});
    s.glyphCount = 5;
    ASSERT_TRUE(dynArrayMemberSortUnique(&s, 0, tteblcBitmapSizeChildAccessor, nullptr));
    ASSERT_EQ(s.glyphCount, 4u);
    const uint16_t ids[] = {3, 5, 300, 40000};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.glyphs[i].glyph, ids[i]);
}

// Each level needs its own memory. Both tables free everything they point to, so a shared strike,
// glyph or image pointer would be freed twice.
TEST(StrikeList, DeepCopyOfATable)
{
    Table t;
    addStrike(t, 12, 12, 1, 1, {1, 2});
    addStrike(t, 16, 16, 1, 1, {4});
    Table copy;
    dynArray from, to;
    tteblcBitmapSizeTableAccessor(&t.r, 0, &from, DYNARRAY_READ);
    ASSERT_EQ(dynArrayCopy(&to, &from, DYNARRAY_WHOLE), 0);
    tteblcBitmapSizeTableAccessor(&copy.r, 0, &to, DYNARRAY_WRITE);
    ASSERT_EQ(copy.r.strikeCount, 2u);
    EXPECT_NE(copy.r.strikes, t.r.strikes);
    for (uint32_t i = 0; i < 2; ++i) {
        const EblcStrike &a = t.r.strikes[i], &b = copy.r.strikes[i];
        ASSERT_EQ(a.glyphCount, b.glyphCount);
        EXPECT_NE(a.glyphs, b.glyphs);
        for (uint32_t g = 0; g < a.glyphCount; ++g) {
            EXPECT_NE(a.glyphs[g].bitmap, b.glyphs[g].bitmap);
            EXPECT_EQ(memcmp(a.glyphs[g].bitmap, b.glyphs[g].bitmap, 3), 0);
        }
    }
}

TEST(StrikeList, ClipboardBlocksCarryBytesNotAddresses)
{
    static const uint8_t ebdt[16] = {1, 2, 3, 4};
    Table t;
    addStrike(t, 12, 12, 1, 1, {1, 2});
    // Points at static bytes that the glyph does not own, unlike its bitmap, which is freed with
    // it.
    t.r.strikes[0].glyphs[0].data = ebdt; // as linking leaves it
    EblcStrike &s = t.r.strikes[0];

    struct Case {
        const char *what;
        void *owner;
        DynArrayAccessor accessor;
        uint32_t first, n;
    } cases[] = {
        {"glyphs of a strike", &s, tteblcBitmapSizeChildAccessor, 0, 2},
        {"strikes of a table", &t.r, tteblcBitmapSizeTableAccessor, 0, 1},
    };
    for (const Case &c : cases) {
        uint32_t size = 0;
        // A call without a buffer only reports the size needed; the second call fills a block of
        // that size.
        ASSERT_EQ(tteblcCopyRange(nullptr, &size, c.owner, c.accessor, c.first, c.n), 0) << c.what;
        std::vector<uint8_t> block(size);
        ASSERT_EQ(tteblcCopyRange(block.data(), &size, c.owner, c.accessor, c.first, c.n), 0) << c.what;
        ASSERT_EQ(size, block.size());
        // No pointer of this process is anywhere in the block.
        for (const void *p : {static_cast<const void *>(ebdt), static_cast<const void *>(s.glyphs),
                              static_cast<const void *>(s.glyphs[0].bitmap),
                              static_cast<const void *>(s.glyphs[1].bitmap)}) {
            // Tries each byte offset, since an address in the block need not be aligned.
            for (size_t at = 0; at + sizeof p <= block.size(); ++at)
                EXPECT_NE(memcmp(&block[at], &p, sizeof p), 0) << c.what << " at " << at;
        }
    }

    uint32_t size = 0;
    tteblcCopyRange(nullptr, &size, &s, tteblcBitmapSizeChildAccessor, 0, 2);
    std::vector<uint8_t> block(size);
    ASSERT_EQ(tteblcCopyRange(block.data(), &size, &s, tteblcBitmapSizeChildAccessor, 0, 2), 0);
    // Pasted into a list of its own, the entries hold their own bytes.
    EblcStrikeList list{0, 0, nullptr};
    // The insert takes the size by pointer, so it gets a copy and size stays usable for the cuts
    // below.
    uint32_t used = size;
    ASSERT_EQ(dynArrayMemberInsertRange(&list, 0, tteblcStrikeListAccessor, block.data(), &used, 0), 0);
    ASSERT_EQ(list.glyphCount, 2u);
    for (uint32_t g = 0; g < 2; ++g) {
        // The source entry pointed into ebdt, an address that means nothing to whoever pastes the
        // block, so the pasted entry has none.
        EXPECT_EQ(list.glyphs[g].data, nullptr);
        ASSERT_EQ(list.glyphs[g].bitmapSize, 3u);
        // The ids were 1 and 2 and fill their own images, so entry g must end in g + 1.
        EXPECT_EQ(list.glyphs[g].bitmap[2], g + 1);
    }
    // A truncated block adds nothing at any cut.
    for (uint32_t cut : {3u, 4u, 40u, size - 1}) {
        uint32_t short_ = cut;
        // Inserting at index 1, between the two entries, would show at once in the count if part
        // of a block were kept.
        EXPECT_NE(dynArrayMemberInsertRange(&list, 0, tteblcStrikeListAccessor, block.data(), &short_, 1), 0)
            << cut;
        EXPECT_EQ(list.glyphCount, 2u) << cut;
    }
    // A buffer one byte short is refused, another accessor too.
    uint32_t small = size - 1;
    EXPECT_NE(tteblcCopyRange(block.data(), &small, &s, tteblcBitmapSizeChildAccessor, 0, 2), 0);
    uint32_t other = size;
    EXPECT_EQ(tteblcCopyRange(block.data(), &other, &s, tteblcGlyphBitmapAccessor, 0, 2), DYNARRAY_NO_ACCESSOR);
    // On this refusal the size is set to 0, so a caller does not take the old value for bytes
    // written.
    EXPECT_EQ(other, 0u);
    freeList(&list);
}
