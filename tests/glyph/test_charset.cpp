/*
 * Drives a charset object that numbers a font's entries, in char index order or through an
 * encoding, and then narrows, searches and marks them. A fake font serves code lists written by
 * each test, and a fake stroke data source registers itself as the shared instance for as long as
 * it lives. The tests that use a font set it first, then an encoding where needed, then
 * selections, and read the outcome back through entryInfo. Marks and indices are positions in the
 * current entry list, not codes or glyph ids, so a changed list gives them a new meaning.
 */
#include "qzovffcharset.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "uclist.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct CodeEntry {
    uint32_t code;
    uint32_t selector; // 0: a plain number code
    uint32_t gid;
};

// Fills a list as the font interface hands one over: numeric glyph ids,
// number or pair codes, marked valid.
void fillList(ZOVCodeGidList *list, const std::vector<CodeEntry> &entries, bool pairs)
{
    // The raw list is only touched between lock and unlock. Code type, glyph id type and entry
    // count are set before the loop, which uses each item from uclNextEntry unchecked and so
    // relies on the count covering all entries.
    uclList *l = list->lock();
    uclClear(l);
    if (pairs)
        uclSetVarCodeType(l, 4, 4);
    else
        uclSetCodeType(l, UCLNumType, 4);
    uclSetGidType(l, UCLNumType, 4);
    uclSetCountRewind(l, uint32_t(entries.size()));
    for (const CodeEntry &e : entries) {
        uclItem *item = uclNextEntry(l);
        // A zero selector stores a plain number even in a list set up for pairs, so one list can
        // hold 0x41 alone next to 0x41 with 0xFE00.
        if (e.selector)
            uclValueSetVar(&item->code, e.code, e.selector);
        else
            uclValueSetNumber(&item->code, e.code);
        uclGidSetNumber(&item->gid, e.gid);
    }
    uclSetFlags(l, UCL_SORTED, 1);
    list->unlock();
}

// A font file node of `glyphs` glyphs whose char index i carries glyph id
// base + i, with code lists as keys; a key without entries cannot be filled.
class ListFont : public QZOVffFile, public QZOVffFont
{
public:
    explicit ListFont(int glyphs, uint32_t base = 0)
        : QZOVffFile(QStringLiteral("/fonts/list.otf")), count(glyphs), base(base)
    {
        setFileKind(11);
    }
    int fontCount() override { return 1; }
    int glyphCount(int fontIndex) override { return fontIndex == 0 ? count : 0; }
    ZOVGid gid(int charIndex, int fontIndex) override
    {
        // An index or font outside the range yields a default, invalid id. With base 100, char
        // index 2 gives glyph id 102.
        return fontIndex == 0 && charIndex >= 0 && charIndex < count ? ZOVGid(base + uint32_t(charIndex)) : ZOVGid();
    }
    int charIndex(ZOVGid g, int fontIndex) override
    {
        // The signed 64-bit difference lets an id below the base go negative instead of wrapping:
        // 99 with base 100 gives -1 and is refused.
        const int64_t n = g.number() - int64_t(base);
        return fontIndex == 0 && n >= 0 && n < count ? int(n) : -1;
    }
    int keyCount(int) override { return int(keys.size()); }
    bool fillCodeGidList(int, int key, ZOVCodeGidList *list) override
    {
        // Clearing comes before the key check, so a refused key leaves an empty list rather than
        // the codes of an earlier call.
        list->clear();
        if (key < 0 || size_t(key) >= keys.size() || keys[size_t(key)].first.empty())
            return false;
        fillList(list, keys[size_t(key)].first, keys[size_t(key)].second);
        return true;
    }

    int count;
    uint32_t base;
    // The position here is the number given to setFontEncoding. The bool tells fillList to set the
    // list up for number and selector pairs.
    std::vector<std::pair<std::vector<CodeEntry>, bool>> keys;
};

// Registered stroke data: one element per glyph id in `codes`.
class FakeStrokeData : public QZOVSmfCodeSource
{
public:
    FakeStrokeData() { setInstance(this); }
    // Unregistering keeps the shared instance from pointing at a destroyed object once the test is
    // over.
    ~FakeStrokeData() override { setInstance(nullptr); }
    bool isEnabled() override { return enabled; }
    void fillCodeList(ZOVCodeGidList *list, const ZOVIndexSelection &selection, int sortMode) override
    {
        // Notes whether the caller asked for the whole 32-bit code range in one piece, not a
        // narrowed one.
        fullRange = selection.rangeCount() == 1 && selection.rangeFirst(0) == 0 && selection.rangeLast(0) == UINT32_MAX;
        lastSortMode = sortMode;
        list->clear();
        if (!entries.empty())
            fillList(list, entries, false);
        list->sort(sortMode);
    }
    void setCode(uint32_t number) override { code = int64_t(number); }

    bool enabled = true;
    std::vector<CodeEntry> entries;
    bool fullRange = false;
    int lastSortMode = -1;
    // 64 bits wide so that -1 can mean "no code received" without clashing with any uint32_t code.
    int64_t code = -1;
};

// Codes come in entry order, unsorted, so comparisons also check the order. Only the number of a
// pair is kept: 0x50 with selector 0xFE00 comes out as 0x50.
std::vector<uint32_t> codesOf(const QZOVffCharset &set)
{
    std::vector<uint32_t> out;
    for (unsigned n = 0; n < set.entryCount(); ++n) {
        ZOVCode c;
        EXPECT_TRUE(set.entryInfo(int(n), &c, nullptr));
        out.push_back(c.number());
    }
    return out;
}

// Writes ranges as "3-4,6-7,9": a range of one index is a single number, and an empty selection
// gives an empty string.
std::string text(const ZOVIndexSelection &s)
{
    std::string out;
    for (int r = 0; r < s.rangeCount(); ++r) {
        out += (r ? "," : "") + std::to_string(s.rangeFirst(r));
        if (s.rangeLast(r) != s.rangeFirst(r))
            out += "-" + std::to_string(s.rangeLast(r));
    }
    return out;
}

TEST(Charset, WithoutFontEverythingIsEmpty)
{
    QZOVffCharset set;
    EXPECT_EQ(set.fontIndex(), -1);
    EXPECT_EQ(set.entryCount(), 0u);
    EXPECT_EQ(set.nextIndex(false, true), -1);
    EXPECT_EQ(set.nextIndex(true, true), -1);
    // The outputs start with values that differ from the expected ones, so a failing call that
    // leaves them untouched is noticed.
    ZOVCode code(7u);
    ZOVGid gid(7u);
    int raw = 5;
    bool hilited = true;
    EXPECT_FALSE(set.entryInfo(0, &code, &gid, nullptr, &hilited, &raw));
    EXPECT_FALSE(code.isValid());
    EXPECT_FALSE(gid.isValid());
    EXPECT_FALSE(hilited);
    EXPECT_EQ(raw, -1);
    EXPECT_EQ(set.unitsPerEm(), 1000);
    bool ok = true;
    EXPECT_EQ(set.italicAngle(&ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(set.charIndex(ZOVGid(0u)), -1);
    EXPECT_FALSE(set.charIndexExists(ZOVGid(0u)));
    EXPECT_EQ(set.setCurrentIndex(0), -1);
    EXPECT_TRUE(set.selectedGlyphText().isEmpty());
    EXPECT_TRUE(set.selectionDescription().isEmpty());
    set.setFontEncoding(0);
    EXPECT_EQ(set.fontEncoding(), -1);
}

TEST(Charset, NextIndexSteps)
{
    ListFont font(5);
    QZOVffCharset set;
    set.setFontInfo(&font, 0);
    ASSERT_EQ(set.entryCount(), 5u);
    struct Case {
        int current;
        bool backwards, wrap;
        int next;
    } cases[] = {
        {4, false, false, -1}, {4, false, true, 0}, {2, false, false, 3}, {0, true, false, -1},
        {0, true, true, 4},    {3, true, false, 2}, {-1, false, false, -1}, {-1, false, true, 0},
        {-1, true, false, -1}, {-1, true, true, 4},
    };
    // With 5 entries, a step forward from 4 ends at -1, or at 0 when wrapping. From -1, no current
    // entry, only wrapping finds one: 0 forwards, 4 backwards.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << (c.backwards ? " back" : " forward") << c.wrap);
        EXPECT_EQ(set.setCurrentIndex(c.current), c.current);
        EXPECT_EQ(set.nextIndex(c.backwards, c.wrap), c.next);
    }
    // An index past the end is no current index.
    EXPECT_EQ(set.setCurrentIndex(5), -1);
    EXPECT_EQ(set.nextIndex(false, true), 0);
}

TEST(Charset, CharIndexOrderAndLookups)
{
    // Base 100 keeps glyph ids and char indices apart, so a mix-up of the two shows.
    ListFont font(6, 100);
    QZOVffCharset set;
    EXPECT_TRUE(set.setFontInfo(&font, 0));
    // The return value tells whether anything changed; the same font and index again is no change.
    EXPECT_FALSE(set.setFontInfo(&font, 0));
    ZOVCode code;
    ZOVGid gid;
    bool fromEncoding = true;
    int raw = -2;
    ASSERT_TRUE(set.entryInfo(2, &code, &gid, &fromEncoding, nullptr, &raw));
    // Without an encoding the code is the glyph id's number, 102, not the char index 2, which
    // comes back as the raw index.
    EXPECT_EQ(code, ZOVCode(102u));
    EXPECT_EQ(gid, ZOVGid(102u));
    EXPECT_FALSE(fromEncoding);
    EXPECT_EQ(raw, 2);
    for (int bad : {-1, 6, 1 << 30}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(set.entryInfo(bad, &code, &gid, nullptr, nullptr, &raw));
        EXPECT_EQ(raw, -1);
    }
    // The second argument is where the search starts. Glyph 104 sits at 4, so a start at 5 misses
    // it without wrapping round, and a negative start finds nothing instead of counting as 0.
    EXPECT_EQ(set.indexOfGid(ZOVGid(104u), 0), 4);
    EXPECT_EQ(set.indexOfGid(ZOVGid(104u), 5), -1);
    EXPECT_EQ(set.indexOfGid(ZOVGid(104u), -3), -1);
    EXPECT_EQ(set.indexOfCode(ZOVCode(101u), 0), 1);
    EXPECT_EQ(set.indexOfCode(ZOVCode(), 0), -1);
    EXPECT_EQ(set.cachedIndexOfGid(ZOVGid(103u)), 3);
    // The lookup that found entry 3 also made it the current one.
    EXPECT_EQ(set.currentIndex(), 3);
    EXPECT_EQ(set.cachedIndexOfGid(ZOVGid(999u)), -1);
    EXPECT_EQ(set.charIndex(ZOVGid(105u)), 5);

    // The match holds entry indices, not codes: 102, 103 and 104 sit at 2, 3 and 4.
    const IndexMatch m = set.codeNeighbours(ZOVCode(103u));
    EXPECT_EQ(m.lower, std::vector<unsigned>{2});
    EXPECT_EQ(m.equal, std::vector<unsigned>{3});
    EXPECT_EQ(m.upper, std::vector<unsigned>{4});
    const IndexMatch none = set.codeNeighbours(ZOVCode());
    EXPECT_TRUE(none.lower.empty() && none.equal.empty() && none.upper.empty());

    // A code selection in char index order selects by glyph number.
    set.setCodeSelection(ZOVIndexSelection(101, 103));
    EXPECT_EQ(codesOf(set), (std::vector<uint32_t>{101, 102, 103}));
    ASSERT_TRUE(set.entryInfo(0, nullptr, nullptr, nullptr, nullptr, &raw));
    // Entry 0 of the narrowed list is glyph 101, whose raw index stays its char index in the font,
    // 1.
    EXPECT_EQ(raw, 1);
}

TEST(Charset, CodeSelectionOverAnEncoding)
{
    ListFont font(40);
    std::vector<CodeEntry> unicode;
    // Glyph ids are the code less 0x20, so 0x5A gets 58 and 0x60 gets 64. Both lie past the font's
    // 40 glyphs, yet the count of 6 expects them to stay as entries.
    for (uint32_t c : {0x5Au, 0x20u, 0x41u, 0x42u, 0x60u, 0x43u})
        unicode.push_back({c, 0, c - 0x20});
    font.keys.push_back({unicode, false});
    QZOVffCharset set;
    set.setFontInfo(&font, 0);
    set.setFontEncoding(0);
    ASSERT_EQ(set.fontEncoding(), 0);
    EXPECT_TRUE(set.hasEncoding());
    EXPECT_EQ(set.entryCount(), 6u);
    set.setHiliteSelection(ZOVIndexSelection(0, 5));
    set.setCodeSelection(ZOVIndexSelection(0x41, 0x5A));
    EXPECT_TRUE(set.hasIndexList());
    // Encoding order, not code order.
    EXPECT_EQ(codesOf(set), (std::vector<uint32_t>{0x5A, 0x41, 0x42, 0x43}));
    // The marks 0-5 were positions in the unfiltered list and would point at other entries now, so
    // a new code selection drops them. Lifting the selection below does the same.
    EXPECT_FALSE(set.hiliteSelection().hasItems());
    set.setHiliteSelection(ZOVIndexSelection(2));
    set.setCodeSelection(ZOVIndexSelection());
    EXPECT_FALSE(set.hasIndexList());
    EXPECT_EQ(set.entryCount(), 6u);
    EXPECT_FALSE(set.hiliteSelection().hasItems());
}

TEST(Charset, VariationSelectorFilter)
{
    ListFont font(10);
    font.keys.push_back({{{0x41, 0, 1}, {0x41, 0xFE00, 2}, {0x42, 0xFE01, 3}, {0x43, 0xFE00, 4}, {0x44, 0, 5}}, true});
    font.keys.push_back({{{0x30, 0, 6}, {0x31, 0, 7}}, false});
    QZOVffCharset set;
    set.setFontInfo(&font, 0);
    set.setFontEncoding(0);
    // The filter keeps plain codes and pairs whose selector is listed. Only 0x42 with 0xFE01,
    // glyph 3, falls out, which leaves 1, 2, 4 and 5.
    set.setVarselSelection(ZOVIndexSelection(0xFE00));
    std::vector<uint32_t> gids;
    for (unsigned n = 0; n < set.entryCount(); ++n) {
        ZOVGid g;
        ASSERT_TRUE(set.entryInfo(int(n), nullptr, &g));
        gids.push_back(uint32_t(g.number()));
    }
    EXPECT_EQ(gids, (std::vector<uint32_t>{1, 2, 4, 5}));
    // Only the selector counts here: 0x99 passes although the encoding lacks it, and so does a
    // glyph name.
    EXPECT_TRUE(set.isCodeSelected(ZOVCode(0x99u)));
    EXPECT_FALSE(set.isCodeSelected(ZOVCode(0x41u, 0xFE01u)));
    EXPECT_TRUE(set.isCodeSelected(ZOVCode("name")));

    // The filter stays over a new encoding and never holds positions of the
    // encoding it replaced.
    set.setFontEncoding(1);
    // The first encoding kept positions 0, 1, 3 and 4; carried over, 3 and 4 would reach past
    // these two entries.
    EXPECT_EQ(codesOf(set), (std::vector<uint32_t>{0x30, 0x31}));
    ZOVCodeGidList longer;
    fillList(&longer, {{0x50, 0xFE00, 1}, {0x51, 0xFE01, 2}}, true);
    set.setEncoding(longer);
    // A list handed in directly belongs to none of the font's keys, hence -1, but the selector
    // filter still applies to it.
    EXPECT_EQ(set.fontEncoding(), -1);
    EXPECT_EQ(codesOf(set), (std::vector<uint32_t>{0x50}));
    ZOVCodeGidList shorter;
    fillList(&shorter, {{0x60, 0, 9}}, false);
    set.setEncoding(shorter);
    EXPECT_EQ(codesOf(set), (std::vector<uint32_t>{0x60}));
}

TEST(Charset, EncodingsThatCannotBeBuiltFallBackToCharIndexOrder)
{
    ListFont font(3);
    font.keys.push_back({{}, false}); // a key that fails
    font.keys.push_back({{{0x41, 0, 1}}, false});
    QZOVffCharset set;
    set.setFontInfo(&font, 0);
    // Key 0 exists but cannot be filled, 2 and 3 come right after the font's two keys, and the
    // others are far outside.
    for (int key : {0, 2, 3, 99, -7}) {
        SCOPED_TRACE(key);
        // Going back to the working encoding each time proves that the -1 below comes from the bad
        // key and is not left over. The count tells them apart as well: 1 entry there, 3 in char
        // index order.
        set.setFontEncoding(1);
        ASSERT_EQ(set.fontEncoding(), 1);
        set.setFontEncoding(key);
        EXPECT_EQ(set.fontEncoding(), -1);
        EXPECT_FALSE(set.hasEncoding());
        EXPECT_EQ(set.entryCount(), 3u);
    }
    // Changing the font index resets the encoding through the hook.
    set.setFontEncoding(1);
    EXPECT_TRUE(set.setFontIndex(1));
    EXPECT_EQ(set.fontEncoding(), -1);
    // The fake font reports no glyphs for any font index but 0.
    EXPECT_EQ(set.entryCount(), 0u);
    EXPECT_FALSE(set.setFontIndex(1));
}

TEST(Charset, HiliteClicks)
{
    ListFont font(20);
    QZOVffCharset set;
    set.setFontInfo(&font, 0);
    const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
    const auto shift = Qt::KeyboardModifiers(Qt::ShiftModifier);
    const auto both = Qt::ControlModifier | Qt::ShiftModifier;
    // The rows form one sequence: each starts from the marks the row before left, so moving or
    // inserting a row changes what later ones expect.
    struct Case {
        // In mode 0 clicks change no marks. In mode 1 a plain click replaces them and Ctrl can
        // only take one away. In mode 2 Ctrl toggles an entry and Shift fills the span of marks
        // and click, so 11 on "3-4,6-7,9" gives "3-11".
        int mode;
        int index;
        Qt::KeyboardModifiers modifiers;
        const char *after;
        bool changed;
    } cases[] = {
        {2, 7, Qt::NoModifier, "7", true},
        {2, 7, Qt::NoModifier, "7", false},
        {2, 3, shift, "3-7", true},
        {2, 5, ctrl, "3-4,6-7", true},
        {2, 9, ctrl, "3-4,6-7,9", true},
        {2, 4, Qt::NoModifier, "3-4,6-7,9", false}, // a click on a marked entry keeps the marks
        {2, 12, both, "3-4,6-7,9", false},
        {2, 1, Qt::AltModifier, "3-4,6-7,9", false},
        {2, 11, shift, "3-11", true},
        {1, 15, ctrl, "3-11", false}, // single mode never adds
        {1, 15, shift, "3-11", false},
        {1, 4, ctrl, "3,5-11", true},
        {1, 15, Qt::NoModifier, "15", true},
        {0, 2, Qt::NoModifier, "15", false},
        {0, 15, ctrl, "15", false},
        {2, 15, ctrl, "", true},
        {2, 6, shift, "6", true}, // Shift on an empty selection is a plain click
        {2, -1, Qt::NoModifier, "6", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " index " << c.index << " modifiers "
                                        << int(c.modifiers));
        // Switching the mode keeps the marks: "3-11" made in mode 2 is still there for the first
        // row in mode 1.
        set.setHiliteMode(c.mode);
        EXPECT_EQ(set.updateHiliteSelection(c.index, c.modifiers), c.changed);
        EXPECT_EQ(text(set.hiliteSelection()), c.after);
    }
    EXPECT_FALSE(set.setHiliteMode(2));
    EXPECT_TRUE(set.setHiliteMode(1));
}

TEST(Charset, SelectedGlyphs)
{
    // With base 0, entry number, char index and glyph id coincide, so the expected texts don't
    // tell which of them is written.
    ListFont font(20);
    QZOVffCharset set;
    set.setFontInfo(&font, 0);
    EXPECT_TRUE(set.selectedGlyphText().isEmpty());
    ZOVIndexSelection marks(3);
    marks.add(17);
    marks.add(25); // past the end: not an entry
    EXPECT_TRUE(set.setHiliteSelection(marks));
    EXPECT_FALSE(set.setHiliteSelection(marks));
    EXPECT_EQ(set.selectedGlyphText(), QStringLiteral("3 17"));
    const QList<ZOVGid> gids = set.selectedGlyphs();
    EXPECT_EQ(gids, (QList<ZOVGid>{ZOVGid(3u), ZOVGid(17u)}));
    bool hilited = false;
    EXPECT_TRUE(set.entryInfo(17, nullptr, nullptr, nullptr, &hilited));
    EXPECT_TRUE(hilited);
    EXPECT_EQ(set.selectionDescription().toString(), QStringLiteral("file:///fonts/list.otf#0,3,17"));
}

TEST(Charset, StrokeDataEncodings)
{
    ListFont font(10);
    font.keys.push_back({{{0x41, 0, 1}}, false});
    FakeStrokeData smf;
    // Element 12 is no glyph of the font and is dropped.
    smf.entries = {{0x5000, 0, 7}, {0x4E00, 0, 3}, {0x4E01, 0, 12}, {0x4E00, 0, 3}};
    QZOVffCharset set;
    set.setFontInfo(&font, 0);
    // The font has one key, 0, so 1 and 2 select the stroke data, asked for with sort modes 1 and
    // 3. Key 3 is past the end, and key 1 with the source disabled falls back to the 10 glyphs in
    // char index order.
    struct Case {
        int key;
        bool enabled;
        int encoding;
        int sortMode;
        std::vector<uint32_t> codes;
    } cases[] = {
        {1, true, 1, 1, {0x4E00, 0x5000}},
        {2, true, 2, 3, {0x4E00, 0x5000}},
        {1, false, -1, -1, {}},
        {3, true, -1, -1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        smf.enabled = c.enabled;
        // Reset before each row, so that a -1 afterwards shows the source was not asked for its
        // codes.
        smf.lastSortMode = -1;
        set.setFontEncoding(c.key);
        EXPECT_EQ(set.fontEncoding(), c.encoding);
        EXPECT_EQ(smf.lastSortMode, c.sortMode);
        if (c.encoding != -1) {
            EXPECT_TRUE(smf.fullRange);
            EXPECT_EQ(codesOf(set), c.codes);
        } else {
            EXPECT_EQ(set.entryCount(), 10u);
        }
    }
    // Clicks follow the stroke data's current code only in its encodings.
    smf.enabled = true;
    set.setFontEncoding(1);
    // Mode 0 marks nothing, yet the click still passes the entry's code on.
    set.setHiliteMode(0);
    set.updateHiliteSelection(1, Qt::NoModifier);
    EXPECT_EQ(smf.code, 0x5000);
    set.updateHiliteSelection(7, Qt::NoModifier); // past the encoding
    EXPECT_EQ(smf.code, 0x5000);
    // Entry 0 is 0x41 in the font's own encoding; were it passed on, it would replace 0x5000.
    set.setFontEncoding(0);
    set.updateHiliteSelection(0, Qt::NoModifier);
    EXPECT_EQ(smf.code, 0x5000);
}

} // namespace
