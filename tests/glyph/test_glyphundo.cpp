/*
 * Checks three connected things: a store that keeps undo versions under a glyph key, the writing
 * of an outline into that store and its way back, and the supplementary block a glyph holds for
 * guidelines and markers. A written version carries the outline bytes and the font's current glyph
 * version. On restore, that number is compared with the font's original version: when they are
 * equal the font reverts its own glyph, otherwise the saved points are written into the font. The
 * restore tests work on a glyph loaded from a real font, while the store and block tests need no
 * font.
 */
#include "appfixture.h"
#include "ftglyphfont.h"
#include "qzovffcharacter.h"
#include "qzovffsupdata.h"
#include "qzovglyphundostore.h"
#include "qzovoutline.h"

#include "rwbguidelines.h"
#include "zovalloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A font that counts glyph versions.
class VersionedFont : public FtGlyphFont
{
public:
    using FtGlyphFont::FtGlyphFont;
    // Both getters ignore their arguments and return public fields, so a test picks the restore
    // path by assigning numbers.
    int glyphVersionOriginal(int, int) override { return original; }
    int glyphVersionCurrent(int, int) override { return current; }
    // The defaults differ on purpose: a version written as 5 does not match original 3, so a
    // restore writes points instead of reverting.
    int original = 3;
    int current = 5;
};

// Returns a copy, so the result stays valid as a reference after the outline is moved or replaced.
// A null outline gives an empty vector.
std::vector<float> xs(QZOVOutline *o)
{
    return o ? std::vector<float>(o->xArray(), o->xArray() + o->pointCount()) : std::vector<float>();
}

std::vector<float> ys(QZOVOutline *o)
{
    return o ? std::vector<float>(o->yArray(), o->yArray() + o->pointCount()) : std::vector<float>();
}

struct UndoTest : WidgetTest {
    // Declared before the glyph, which receives its address, so the font is destroyed after the
    // glyph.
    VersionedFont font{kDejaVu};
    QZOVffCharacter glyph;
    // Glyph index of 'A', which is also the key its versions are stored under.
    unsigned a = 0;

    void SetUp() override
    {
        WidgetTest::SetUp();
        ASSERT_TRUE(font.isOpen());
        a = FT_Get_Char_Index(font.face, 'A');
        glyph.setFontInfo(&font, 0);
        glyph.setCharInfo(a);
        // A fatal failure in SetUp skips the test body, so the tests may dereference the outline
        // without checking it.
        ASSERT_TRUE(glyph.outline());
    }
};

} // namespace

TEST(GlyphUndoStore, VersionsPerKey)
{
    QZOVGlyphUndoStore store;
    // A key without versions yields an empty item, not null, so the result can be read directly.
    const QZOVClipboard *none = store.lastVersion(7);
    EXPECT_TRUE(none->isEmpty());
    EXPECT_TRUE(none->text().isEmpty());

    QZOVClipboard *v = store.newVersion(7);
    v->setText(QStringLiteral("first"));
    v->setBlock("ab", 2, "x");
    EXPECT_EQ(store.versionCount(7), 1);
    EXPECT_EQ(store.versionCount(8), 0);
    EXPECT_EQ(store.lastVersion(7)->text(), QStringLiteral("first"));

    // Take-last twice: the version, then an empty item.
    const QZOVClipboard *taken = store.takeLastVersion(7);
    // The item has already left the store here, yet its text and blocks must still be readable.
    EXPECT_EQ(taken->text(), QStringLiteral("first"));
    EXPECT_EQ(taken->blockCount(), 1);
    EXPECT_EQ(store.versionCount(7), 0);
    taken = store.takeLastVersion(7);
    EXPECT_TRUE(taken->isEmpty());
    EXPECT_TRUE(taken->text().isEmpty());
    EXPECT_EQ(store.versionCount(7), 0);

    store.newVersion(1)->setText(QStringLiteral("old"));
    store.newVersion(1)->setText(QStringLiteral("new"));
    // An item counts as a version as soon as it is created, even with no text or block set.
    store.newVersion(2);
    EXPECT_EQ(store.lastVersion(1)->text(), QStringLiteral("new"));
    store.removeGlyph(1);
    EXPECT_EQ(store.versionCount(1), 0);
    EXPECT_EQ(store.versionCount(2), 1);
    store.clear();
    EXPECT_EQ(store.versionCount(2), 0);
}

// The search is strict and the starting key need not exist: from 5 forward the answer is 9, never
// 5 itself.
TEST(GlyphUndoStore, NextKey)
{
    // Versions at 2, 5 and 9; key 7 was used and emptied again.
    QZOVGlyphUndoStore store;
    for (uint32_t k : {2u, 5u, 9u, 7u})
        store.newVersion(k);
    // An emptied key must be skipped: 6 forward gives 9 and 8 backward gives 5, although 7 lies
    // between.
    store.takeLastVersion(7);
    struct Case {
        uint32_t key;
        bool backward;
        // Wider than the key, so that -1 for no neighbour cannot be confused with key UINT32_MAX.
        int64_t expected;
    } cases[] = {
        {5, false, 9},  {5, true, 2},   {6, false, 9}, {6, true, 5},  {8, true, 5},
        {0, true, -1},  {2, true, -1},  {9, false, -1}, {10, true, 9}, {1, false, 2},
        {UINT32_MAX, true, 9},          {0, false, 2},  {UINT32_MAX, false, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(store.nextKey(c.key, c.backward), c.expected) << c.key << (c.backward ? " backward" : " forward");
}

TEST_F(UndoTest, WriteAndRestoreIntoTheFont)
{
    QZOVGlyphUndoStore store;
    QZOVOutline *o = glyph.outline();
    // Storing sets x by the side bearing again: the edits move heights.
    o->translate(0, 100);
    const std::vector<float> snapshot = ys(o);
    ASSERT_TRUE(glyph.writeVersion(&store, QStringLiteral("revert to saved")));
    const QZOVClipboard *item = store.lastVersion(a);
    EXPECT_EQ(item->text(), QStringLiteral("revert to saved"));
    ASSERT_EQ(item->blockCount(), 2);
    EXPECT_STREQ(item->name(0), "QuadraticSplineOutline");
    EXPECT_STREQ(item->name(1), "version");
    const char *bytes;
    int n;
    item->block(1, &bytes, &n);
    ASSERT_EQ(n, 4);
    int32_t version;
    // Copied out because the block is a plain char pointer with no promise of int32_t alignment.
    memcpy(&version, bytes, 4);
    EXPECT_EQ(version, 5);

    // The outline now sits 200 below its font position and 300 below the snapshot, so neither
    // leaving it alone nor reloading it from the font would pass the comparison.
    o->translate(0, -300);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(glyph.restoreVersion(&store));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "undo_version = 5, glyphVersionOriginal() = 3\n");
    EXPECT_EQ(ys(glyph.outline()), snapshot);
    ASSERT_EQ(font.stored.size(), snapshot.size()); // written into the font
    for (size_t i = 0; i < snapshot.size(); ++i)
        EXPECT_EQ(font.stored[i].second, snapshot[i]) << i;
    // The tests expect -2 wherever no revert has taken place.
    EXPECT_EQ(font.revertedChar, -2);
    EXPECT_EQ(store.versionCount(a), 1); // restoring leaves the store as it was
}

TEST_F(UndoTest, TheOriginalVersionRevertsTheFontsGlyph)
{
    QZOVGlyphUndoStore store;
    const std::vector<float> fromFont = xs(glyph.outline());
    QZOVOutlineSelection sel(2, 4, QZOVOutlineSelection::Contours);
    sel.setCurrent(3);
    glyph.outline()->setSelection(sel);
    // With both numbers at 3, the version written next records 3 and matches the original on
    // restore.
    font.current = font.original = 3;
    ASSERT_TRUE(glyph.writeVersion(&store, QStringLiteral("v")));
    glyph.outline()->translate(40, 40);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(glyph.restoreVersion(&store));
    const std::string out = testing::internal::GetCapturedStdout();
    // Only searched for, since the revert path may print more than this line.
    EXPECT_NE(out.find("undo_version = 3, glyphVersionOriginal() = 3\n"), std::string::npos) << out;
    EXPECT_EQ(font.revertedChar, int(a));
    EXPECT_TRUE(font.stored.empty());
    EXPECT_EQ(xs(glyph.outline()), fromFont);
    // The selection has to survive the revert, although the points are replaced by the font's.
    EXPECT_EQ(glyph.outline()->selection(), sel);

    // A snapshot without a version block counts as version 1.
    QZOVClipboard *bare = store.newVersion(a);
    unsigned size = 0;
    // The first call, with a null buffer, only reports the size needed; the second fills the
    // buffer.
    glyph.outline()->writeData(nullptr, &size);
    std::vector<char> block(size);
    glyph.outline()->writeData(block.data(), &size);
    bare->setBlock(block.data(), int(size), "QuadraticSplineOutline");
    font.original = 1;
    // Reset so that the check below sees the second revert and not the one left over from the
    // first.
    font.revertedChar = -2;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(glyph.restoreVersion(&store));
    // The expected text is 44 characters long, so whatever is printed after it is ignored.
    EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 44), "undo_version = 1, glyphVersionOriginal() = 1");
    EXPECT_EQ(font.revertedChar, int(a));
}

TEST_F(UndoTest, ForeignAndDamagedSnapshotsRestoreNothing)
{
    QZOVGlyphUndoStore good;
    ASSERT_TRUE(glyph.writeVersion(&good, QStringLiteral("good")));
    const QZOVClipboard reference = *good.lastVersion(a);
    const char *data;
    int n;
    reference.block(0, &data, &n);
    const std::vector<char> block(data, data + n);

    // Each row spoils one aspect of a valid item. A missing version block counts as version 1, but
    // one with the wrong size or name makes the whole restore fail.
    struct Case {
        const char *what;
        std::vector<char> outline;
        const char *name;
        std::vector<char> versionBytes;
        const char *versionName;
    } cases[] = {
        {"another format", block, "BezierOutline", {0, 0, 0, 0}, "version"},
        {"an unknown name", block, "UnknownOutline", {0, 0, 0, 0}, "version"},
        {"a short version block", block, "QuadraticSplineOutline", {5, 0}, "version"},
        {"a long version block", block, "QuadraticSplineOutline", {5, 0, 0, 0, 0}, "version"},
        {"a renamed version block", block, "QuadraticSplineOutline", {5, 0, 0, 0}, "revision"},
        {"an outline one byte short", std::vector<char>(block.begin(), block.end() - 1), "QuadraticSplineOutline",
         {5, 0, 0, 0}, "version"},
        {"an outline of 3 bytes", std::vector<char>(block.begin(), block.begin() + 3), "QuadraticSplineOutline",
         {5, 0, 0, 0}, "version"},
        {"an empty outline", {}, "QuadraticSplineOutline", {5, 0, 0, 0}, "version"},
        {"a cubic outline", {}, "QuadraticSplineOutline", {5, 0, 0, 0}, "version"},
    };
    // The last case carries a cubic block under the quadratic name.
    {
        QZOVBezierOutline cubic(glyph.outline()->pointCount(), glyph.outline()->xArray(), glyph.outline()->yArray(),
                                glyph.outline()->pointTypes(), nullptr, 600, 0, 1000, 0, 2048);
        unsigned size = 0;
        cubic.writeData(nullptr, &size);
        // Index 8 is the cubic row, so a row added to the table must go after it or this index
        // must change.
        cases[8].outline.resize(size);
        cubic.writeData(cases[8].outline.data(), &size);
    }
    // Moves the glyph away from both the saved block and the font's own shape, so an accidental
    // restore or revert would show in the x values.
    glyph.outline()->translate(7, 7);
    const std::vector<float> before = xs(glyph.outline());
    for (const Case &c : cases) {
        QZOVGlyphUndoStore store;
        QZOVClipboard *item = store.newVersion(a);
        item->setBlock(c.outline.data(), int(c.outline.size()), c.name);
        item->setBlock(c.versionBytes.data(), int(c.versionBytes.size()), c.versionName);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(glyph.restoreVersion(&store)) << c.what;
        // No output means the item was rejected before the version line was printed.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
        EXPECT_EQ(xs(glyph.outline()), before) << c.what;
        EXPECT_TRUE(font.stored.empty()) << c.what;
        EXPECT_EQ(font.revertedChar, -2) << c.what;
    }
    QZOVGlyphUndoStore empty;
    EXPECT_FALSE(glyph.restoreVersion(&empty));
    EXPECT_FALSE(glyph.restoreVersion(nullptr));
    EXPECT_FALSE(glyph.writeVersion(nullptr, QString()));

    // A glyph the font lacks writes no version.
    QZOVffCharacter missing;
    missing.setFontInfo(&font, 0);
    // Valid indices end at num_glyphs - 1, so this one is out of range for whatever font is
    // loaded.
    missing.setCharInfo(unsigned(font.face->num_glyphs) + 10);
    ASSERT_EQ(missing.glyphState(), QZOVffCharacter::NotInFont);
    EXPECT_FALSE(missing.writeVersion(&empty, QStringLiteral("x")));
    EXPECT_EQ(empty.versionCount(missing.gid()), 0);
}

TEST(GlyphSupData, BlocksPerGlyph)
{
    QZOVffCharacter one, two;
    QZOVffCharacter::SupData *a = one.supGuidelines();
    QZOVffCharacter::SupData *b = two.supGuidelines();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // The first request creates the block and later ones return the same pointer.
    EXPECT_EQ(one.supGuidelines(), a);
    EXPECT_EQ(static_cast<void *>(a), static_cast<void *>(&a->guidelines)); // the record comes first
    EXPECT_EQ(a->guidelines.emFramePercent, 90);
    QZOVMarkerPoints *p = one.pointBuffer();
    EXPECT_EQ(p->capacity, 1000);
    EXPECT_EQ(p->count, 0);
    // The point buffer owns no arrays here; it points into the glyph's block.
    EXPECT_EQ(p->x, a->markerX);
    EXPECT_EQ(p->values, a->markerValues);
    EXPECT_TRUE(one.highlightList()->empty());
    EXPECT_EQ(one.charset(), &a->charset);

    guidelines_add_vertical(&a->guidelines, 12);
    const int32_t lines[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(one.setHorizontalLines(lines));
    // Changes made through the first glyph must not show in the second one's block.
    EXPECT_EQ(guidelines_count(&b->guidelines), 0u);
    EXPECT_EQ(b->guidelines.horizontalLines[0], GUIDELINE_UNSET);
}

TEST(GlyphSupData, SettersReportChanges)
{
    QZOVffCharacter glyph;
    QZOVffCharacter::SupData *d = glyph.supGuidelines();
    int32_t lines[8];
    // Starting from the values already held proves that an identical set is reported as no change.
    memcpy(lines, d->guidelines.horizontalLines, sizeof lines);
    EXPECT_FALSE(glyph.setHorizontalLines(lines));
    lines[7] = 640;
    EXPECT_TRUE(glyph.setHorizontalLines(lines));
    EXPECT_EQ(d->guidelines.horizontalLines[7], 640);

    int32_t flags[20];
    // Reads 20 consecutive int32_t fields beginning at showLsb, so the test depends on their order
    // in the record; index 14 lands on showEmSquare.
    memcpy(flags, &d->guidelines.showLsb, sizeof flags);
    EXPECT_FALSE(glyph.setGuidelines(flags));
    flags[14] = 1; // em square shown
    EXPECT_TRUE(glyph.setGuidelines(flags));
    EXPECT_EQ(d->guidelines.showEmSquare, 1);

    const int32_t grid[7] = {1, 50, 60, 3, 4, 2, 1};
    glyph.setGridData(grid);
    EXPECT_EQ(d->guidelines.gridDistanceY, 60);
    EXPECT_EQ(d->guidelines.gridInsideEmOnly, 1);

    // A null list is reported as no change whatever the count says.
    EXPECT_FALSE(glyph.setGuideLineList(0, nullptr));
    EXPECT_FALSE(glyph.setGuideLineList(3, nullptr));
    // A tool's own record hands its list over; the glyph keeps a copy of its
    // own, so freeing either side leaves the other readable.
    ZovGuidelines tool;
    guidelines_defaults(&tool);
    guidelines_add_horizontal(&tool, 10);
    guidelines_add_diagonal(&tool, 0, 0, 5, 5);
    EXPECT_TRUE(glyph.setGuideLineList(tool.list.count, tool.list.entries));
    EXPECT_NE(d->guidelines.list.entries, tool.list.entries);
    // Lists are compared by content: the pointers differ, but equal entries count as unchanged.
    EXPECT_FALSE(glyph.setGuideLineList(tool.list.count, tool.list.entries));
    // Its own entries, one fewer: the copy is made before the old list goes.
    EXPECT_TRUE(glyph.setGuideLineList(1, d->guidelines.list.entries));
    EXPECT_EQ(guidelines_count(&d->guidelines), 1u);
    EXPECT_TRUE(glyph.setGuideLineList(tool.list.count, tool.list.entries));
    // Frees the tool's list; the two entries read afterwards must come from the glyph's own copy.
    guidelines_reset(&tool);
    ASSERT_EQ(guidelines_count(&d->guidelines), 2u);
    EXPECT_EQ(guidelines_entry(&d->guidelines, 1)->kind, GUIDELINE_DIAGONAL);
}

TEST(GlyphSupData, NoMemoryFallsBackToTheSharedBlock)
{
    QZOVffCharacter one, two;
    testing::internal::CaptureStdout();
    // From here allocations fail at once, until -1 switches the failure off again.
    zovSetAllocFailAfter(0);
    QZOVffCharacter::SupData *a = one.supGuidelines();
    QZOVffCharacter::SupData *b = two.supGuidelines();
    zovSetAllocFailAfter(-1);
    const std::string out = testing::internal::GetCapturedStdout();
    // Both glyphs get the same block, so while memory is short they share their settings.
    EXPECT_EQ(a, b);
    // Allocation works again, yet the glyph still sits on the shared block and the call reports
    // false; after supGuidelines has given it a block, the result is true.
    EXPECT_FALSE(one.acquireSupData(true));
    const std::string line = "[ERROR] Not enought memory for QZOVffCharacter::SupData, using global object instead.\n";
    // One message per glyph that fell back, compared letter for letter.
    EXPECT_EQ(out, line + line);
    // Once memory is there again the glyph gets a block of its own.
    EXPECT_NE(one.supGuidelines(), a);
    EXPECT_TRUE(one.acquireSupData(false));
}
