/*
 * Checks the tree nodes that show and edit the GPOS single adjustment and cursive attachment
 * lookups. Some tests decode a small built table in memory and hang a node on a test root. Others
 * put the table into a copy of a font, open that as a file node and address values by path. An
 * edit goes from a value node into the selected item of its list, and storeChildren() carries it
 * on into the model or the font file. The file tests then compare saved bytes, reread values or
 * shaped text, so they close the edited file before looking at the result.
 */
#include "fontcopies.h"
#include "layoutfixture.h"
#include "layoutnodes.h"
#include "nodefixtures.h"
#include "qzovffgposanchors.h"
#include "qzovffgpossingle.h"
#include "qzovffvalue.h"
#include "zovalloc.h"

#include <QByteArray>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

namespace {

const char *kDejaVuSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
// The base font for the tests that bring their own GPOS. Its glyphs share one advance, 1229 units,
// which is the starting point of the shaping strings expected below.
const char *kLiberationMonoFont = "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf";
// The letters G, P, O, S in ASCII, first letter in the high byte, as sfnt table tags are stored.
const uint32_t tagGPOS = 0x47504F53;
const QByteArray kGpos = "/OTF/GPOS";

// LiberationMono's glyphs of "A", "B", "C".
const uint16_t gA = 36, gB = 37, gC = 38;

// fontTools' reading of every single adjustment: a line per subtable
// "lookup subtable format valueFormat count", then "gid values..." per
// covered glyph, placements and advances in bit order.
const char *kFontToolsSingles = R"(import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
names = ['XPlacement', 'YPlacement', 'XAdvance', 'YAdvance']
for i, l in enumerate(f['GPOS'].table.LookupList.Lookup):
    if l.LookupType != 1:
        continue
    for j, s in enumerate(l.SubTable):
        glyphs = s.Coverage.glyphs
        print(i, j, s.Format, s.ValueFormat, len(glyphs))
        for k, g in enumerate(glyphs):
            v = s.Value if s.Format == 1 else s.Value[k]
            print(' '.join([str(f.getGlyphID(g))] + [str(getattr(v, n, 0) or 0)
                  for b, n in enumerate(names) if s.ValueFormat & (1 << b)]))
)";

// Single adjustment over A, B, C: format 1 with one value record, or
// format 2 with one per glyph.
SubtableWriter singlePos(uint16_t format, uint16_t valueFormat, std::vector<std::vector<uint16_t>> records)
{
    // Captures by value, because the writer runs after singlePos() has returned. Labels start with
    // the subtable's own name, so several subtables in one table do not clash.
    return [=](LayoutAsm &a, const std::string &st) {
        a.w({format}).off(st + "c", st).w({valueFormat});
        // Format 1 has no count field, as its one record serves the whole coverage. For format 2
        // the count must equal the number of covered glyphs, so callers pass exactly three
        // records.
        if (format == 2)
            a.w({uint16_t(records.size())});
        // The words go out as given, so a record needs one word per bit set in valueFormat, lowest
        // bit first. With 0x0005 that is XPlacement, then XAdvance: {-20, 100}.
        for (const auto &r : records)
            for (uint16_t v : r)
                a.w({v});
        coverage1(a, st + "c", {gA, gB, gC});
    };
}

// One glyph's cursive record. The flags say whether the record refers to an entry or exit anchor;
// ex and ey are the entry anchor's coordinates, xx and xy those of the exit anchor.
struct CursiveRecord {
    uint16_t glyph;
    bool entry, exit;
    int16_t ex, ey, xx, xy;
};

SubtableWriter cursivePos(std::vector<CursiveRecord> records)
{
    // Writes the header, then the offset pairs, the anchors and the coverage. The offsets come
    // before the anchors they point to, so both loops must build the same label names from the
    // index.
    return [=](LayoutAsm &a, const std::string &st) {
        a.w({1}).off(st + "c", st).w({uint16_t(records.size())});
        for (size_t i = 0; i < records.size(); ++i) {
            const std::string r = st + "r" + std::to_string(i);
            a.off(records[i].entry ? r + "n" : "", st).off(records[i].exit ? r + "x" : "", st);
        }
        // Anchors are written for absent ones too. No offset refers to such an anchor's label, so
        // it is merely six unused bytes in the source table.
        for (size_t i = 0; i < records.size(); ++i) {
            const std::string r = st + "r" + std::to_string(i);
            a.label(r + "n").w({1, uint16_t(records[i].ex), uint16_t(records[i].ey)});
            a.label(r + "x").w({1, uint16_t(records[i].xx), uint16_t(records[i].xy)});
        }
        // The coverage index selects the record, so glyphs are listed in record order. Coverage
        // tables are sorted by glyph id, which means callers must pass the records in ascending
        // glyph order.
        a.label(st + "c").w({1, uint16_t(records.size())});
        for (const CursiveRecord &r : records)
            a.w({r.glyph});
    };
}

// The table as our encoder writes it, so that a save that changes one value
// changes only that value's bytes.
QByteArray gposBytes(const std::vector<LookupSpec> &lookups)
{
    LayoutDecoded d(layoutTable(lookups).bytes(), true);
    SfntStatus rc = d.rc;
    // A failed decode skips the encoder and returns an empty array. The check is an EXPECT because
    // googletest's ASSERT macros cannot be used in a function that returns a value.
    const Bytes b = rc ? Bytes() : d.encode(0, &rc);
    EXPECT_EQ(rc, 0);
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

} // namespace

// Walks the node tree and prints it in the line format of the script, so that both readings can be
// compared as plain lists of text. A change to the script's output needs the same change here.
TEST(GposSingleNodes, RealFontShowsTheValuesFontToolsReads)
{
    const std::vector<std::string> expected = pythonLines(kFontToolsSingles, {QString::fromLatin1(kDejaVuSansMono)});
    ASSERT_FALSE(expected.empty());
    StdoutCapture out;
    QZOVffOTF file(QString::fromLatin1(kDejaVuSansMono), 1);
    ASSERT_NE(layoutNode(file, kGpos), nullptr);
    std::vector<std::string> shown;
    const int lookups = intAt(file, kGpos + "/Header/LookupCount");
    for (int i = 0; i < lookups; ++i) {
        const QByteArray lookup = itemAt(kGpos, "LookupList", i);
        // Skipped lookups still advance i, as they do in the script's enumerate(), so the printed
        // lookup numbers stay comparable.
        if (intAt(file, lookup + "/LookupType") != 1)
            continue;
        for (int j = 0; j < intAt(file, lookup + "/SubTableCount"); ++j) {
            const QByteArray sub = itemAt(lookup, "SubTable", j);
            const QByteArray pos = sub + "/Positioning";
            // Both subtable formats are expected to use this one struct class; the format itself
            // is read from the subtable node above it.
            ASSERT_NE(qobject_cast<QZOVffGPOSLut1Struct *>(file.findNode(pos)), nullptr);
            const int count = intAt(file, pos + "/GIDValueCount");
            shown.push_back(std::to_string(i) + " " + std::to_string(j) + " " +
                            std::to_string(intAt(file, sub + "/PosFormat")) + " " +
                            std::to_string(intAt(file, pos + "/ValueFormat")) + " " + std::to_string(count));
            auto *values = qobject_cast<QZOVffGPOSLut1GIDValueList *>(file.findNode(pos + "/GIDValues"));
            ASSERT_NE(values, nullptr);
            ASSERT_EQ(int(values->count()), count);
            for (int k = 0; k < count; ++k) {
                const QByteArray item = itemAt(pos, "GIDValues", k);
                std::string line = std::to_string(intAt(file, item + "/GID"));
                // Starts at 1 because column 0 is the GID printed just before. The other column
                // names double as child node names. The script prints just the four placement and
                // advance bits, so the lines would differ for a subtable that also has device
                // columns.
                for (size_t c = 1; c < values->columnNames().size(); ++c)
                    line += " " + std::to_string(intAt(file, item + "/" + values->columnNames()[c].c_str()));
                shown.push_back(line);
            }
        }
    }
    EXPECT_EQ(shown, expected) << out.take();
}

// A format-1 record serves every glyph: only the first item edits it, and
// an edit shows at once on every item and shapes every covered glyph.
TEST(GposSingleNodes, FormatOneEditChangesTheSharedRecordAndShapes)
{
    QTemporaryDir dir;
    const QByteArray gpos = gposBytes({{1, 0, {singlePos(1, 0x0005, {{uint16_t(-20), 100}})}}});
    const QString path = fontWithTable(dir, kLiberationMonoFont, "single1.ttf", tagGPOS, gpos);
    const std::string before = shaped(path, "ABC");
    // The common advance 1229 plus XAdvance 100 gives 1329, and XPlacement -20 shows as the x
    // offset.
    EXPECT_EQ(before, "[A@-20,0+1329|B@-20,0+1329|C@-20,0+1329]");
    StdoutCapture out;
    const QByteArray pos = itemAt(itemAt(kGpos, "LookupList", 0), "SubTable", 0) + "/Positioning";
    {
        // The inner block destroys the file node before the font is checked and shaped from disk.
        QZOVffOTF file(path);
        ASSERT_NE(layoutNode(file, kGpos), nullptr);
        auto *values = qobject_cast<QZOVffGPOSLut1GIDValueList *>(file.findNode(pos + "/GIDValues"));
        ASSERT_NE(values, nullptr);
        EXPECT_EQ(values->columnNames(), (std::vector<std::string>{"GID", "XPlc", "XAdv"}));
        EXPECT_EQ(intAt(file, pos + "/GIDValueCount"), 3);
        for (int k = 0; k < 3; ++k) {
            const QByteArray item = itemAt(pos, "GIDValues", k);
            EXPECT_EQ(intAt(file, item + "/XAdv"), 100);
            EXPECT_EQ(intAt(file, item + "/XPlc"), -20);
            // Three items are listed, but there is one record behind them, so the value is
            // writable in item 0 and read-only in items 1 and 2. The glyph id belongs to the
            // coverage and cannot be edited here.
            EXPECT_EQ(file.findNode(item + "/XAdv")->isReadOnly(), k != 0) << k;
            EXPECT_EQ(file.findNode(item + "/GID")->isReadOnly(), true);
        }
        ASSERT_TRUE(file.setIntValue((itemAt(pos, "GIDValues", 0) + "/XAdv").constData(), 250, true));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(intAt(file, itemAt(pos, "GIDValues", k) + "/XAdv"), 250) << k;
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    out.take();
    EXPECT_TRUE(otsAccepts(path));
    // 1229 + 250 = 1479 for the three glyphs, while the placement of -20 is the one from before
    // the edit.
    EXPECT_EQ(shaped(path, "ABC"), "[A@-20,0+1479|B@-20,0+1479|C@-20,0+1479]");
}

// Format 2: every item edits its own record; the untouched lookup keeps its
// bytes, the edited one changes in that one word.
TEST(GposSingleNodes, FormatTwoStoresEachItemIntoItsRecord)
{
    QTemporaryDir dir;
    // The second lookup is there to be left alone: its value 7 must come back from the save with
    // the same bytes.
    const QByteArray gpos = gposBytes({{1, 0, {singlePos(2, 0x0004, {{10}, {20}, {30}})}},
                                       {1, 0, {singlePos(1, 0x0004, {{7}})}}});
    const QString path = fontWithTable(dir, kLiberationMonoFont, "single2.ttf", tagGPOS, gpos);
    StdoutCapture out;
    const QByteArray pos = itemAt(itemAt(kGpos, "LookupList", 0), "SubTable", 0) + "/Positioning";
    {
        QZOVffOTF file(path);
        ASSERT_NE(layoutNode(file, kGpos), nullptr);
        out.take();
        auto *values = qobject_cast<QZOVffGPOSLut1GIDValueList *>(file.findNode(pos + "/GIDValues"));
        ASSERT_NE(values, nullptr);
        EXPECT_EQ(values->columnNames(), (std::vector<std::string>{"GID", "XAdv"}));
        const struct {
            int item, gid, advance;
        } cases[] = {{0, gA, 10}, {1, gB, 20}, {2, gC, 30}};
        for (const auto &c : cases) {
            const QByteArray item = itemAt(pos, "GIDValues", c.item);
            EXPECT_EQ(intAt(file, item + "/GID"), c.gid);
            EXPECT_EQ(intAt(file, item + "/XAdv"), c.advance);
            EXPECT_FALSE(file.findNode(item + "/XAdv")->isReadOnly());
        }
        StdoutCapture edit;
        ASSERT_TRUE(file.setIntValue((itemAt(pos, "GIDValues", 2) + "/XAdv").constData(), -300, true));
        // Another item first: the edit is kept in the list until stored.
        EXPECT_EQ(intAt(file, itemAt(pos, "GIDValues", 1) + "/XAdv"), 20);
        edit.take();
        StdoutCapture save;
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << save.take();
    }
    const QByteArray written = tableOf(path, tagGPOS);
    // Equal sizes are required first, since the loop below indexes both arrays with the same
    // position.
    ASSERT_EQ(written.size(), gpos.size());
    std::vector<int> differing;
    for (int i = 0; i < gpos.size(); ++i)
        if (written[i] != gpos[i])
            differing.push_back(i);
    // The edit turns 30 (0x001E) into -300 (0xFED4), so both bytes of the word differ. A new value
    // sharing a byte with the old one would give a single difference and fail here.
    ASSERT_EQ(differing.size(), 2u);
    EXPECT_EQ(differing[1], differing[0] + 1);
    // Font tables are big-endian, so the lower position holds the high byte. The cast to int16_t
    // brings the sign back.
    EXPECT_EQ(int16_t((uint8_t(written[differing[0]]) << 8) | uint8_t(written[differing[1]])), -300);
    // 1229 + 10, 1229 + 20 and 1229 - 300.
    EXPECT_EQ(shaped(path, "ABC"), "[A+1239|B+1249|C+929]");
}

// Uses hand-made list records without a font. Both share the same entry and differ in the value
// format, so a change in the children can come from the format alone.
TEST(GposSingleNodes, ValueFormatDecidesTheItemChildren)
{
    TestRoot root;
    // Glyph 5 with its eight values in bit order. The -1 sits in the fifth place, which bit 0x0010
    // selects as XPlcDev.
    GPOSLut1GIDValue entries[] = {{5, {1, 2, 3, 4, -1, 6, 7, 8}}};
    GPOSLut1GIDValueList wide{1, 0x00FF, 2, entries, nullptr};
    GPOSLut1GIDValueList narrow{1, 0x0011, 2, entries, nullptr};
    auto *list = new QZOVffGPOSLut1GIDValueList(&wide, &root, 0);
    // Eight bits set in 0x00FF give eight value columns, plus the GID.
    EXPECT_EQ(list->columnNames().size(), 9u);
    ASSERT_TRUE(list->selectItem(0));
    // A device reference is shown as the unsigned word it is, in hex, read-only.
    QZOVffValue *device = list->findValueChild("XPlcDev");
    // The entry holds a signed -1; without the conversion to an unsigned word this would read -1
    // instead of 65535.
    EXPECT_EQ(device->intValue(), 0xFFFF);
    EXPECT_TRUE(device->isHexMode());
    EXPECT_TRUE(device->isReadOnly());
    EXPECT_FALSE(list->findValueChild("YAdv")->isReadOnly());
    // 0x0011 keeps bits 0 and 4, so XPlc and XPlcDev stay and the children of the other six bits
    // must go.
    list->setRecord(&narrow);
    EXPECT_EQ(list->columnNames(), (std::vector<std::string>{"GID", "XPlc", "XPlcDev"}));
    for (const char *gone : {"YPlc", "XAdv", "YAdv", "YPlcDev", "XAdvDev", "YAdvDev"})
        EXPECT_EQ(list->child(gone), nullptr) << gone;
    ASSERT_TRUE(list->selectItem(0));
    EXPECT_EQ(list->findValueChild("XPlc")->intValue(), 1);
    // A null record is a valid state: no items remain, and GID is left as the one column that does
    // not depend on a value format.
    list->setRecord(nullptr);
    EXPECT_EQ(list->count(), 0u);
    EXPECT_EQ(list->columnNames(), (std::vector<std::string>{"GID"}));
}

// The list of a changed record is rebuilt before anything reads it, also
// when a kept node is handed another subtable.
TEST(GposSingleNodes, AnotherSubtableRebuildsTheKeptNode)
{
    // Two subtables with the same format, glyphs and count but different values, so whichever
    // record a value came from can be told by the number.
    LayoutDecoded d(layoutTable({{1, 0, {singlePos(2, 0x0004, {{1}, {2}, {3}}), singlePos(2, 0x0004, {{9}, {8}, {7}})}}})
                        .bytes(),
                    true);
    ASSERT_EQ(d.rc, 0);
    TestRoot root;
    SubTableStruct *subs = d.table->lookupList.lookups[0].subTables;
    auto *node = new QZOVffGPOSLut1Struct(&subs[0], &root, 0);
    // Reading this path loads the node and leaves item 2 selected, so an edited child exists that
    // could be stored into the wrong record after the switch.
    ASSERT_EQ(root.intValue("Positioning/GIDValues#2/XAdv"), 3);
    // A QPointer turns null when its object is destroyed, which lets the test ask later whether
    // the list still lives without touching freed memory.
    QPointer<QZOVffGPOSLut1GIDValueList> values =
        qobject_cast<QZOVffGPOSLut1GIDValueList *>(node->child("GIDValues"));
    ASSERT_TRUE(values);
    EXPECT_EQ(gposNodeWithRecord<QZOVffGPOSLut1Struct>(node, &root, &subs[1]), node);
    // Stored before its reload, the node writes nothing into the new record.
    node->storeChildren();
    EXPECT_EQ(root.intValue("Positioning/GIDValues#2/XAdv"), 7);
    EXPECT_EQ(node->child("GIDValues"), values.data());
    // Item 2 is still the selected one from the read above, so the 70 belongs to the third record
    // of the second subtable.
    values->findValueChild("XAdv")->setInt(70);
    node->storeChildren();
    EXPECT_EQ(root.intValue("Positioning/GIDValues#0/XAdv"), 9);
    node->setRecord(nullptr);
    EXPECT_EQ(node->childCount(), 0);
    EXPECT_FALSE(values);
    const SinglePosSubtable *first = d.record<SinglePosSubtable>(0, 0);
    const SinglePosSubtable *second = d.record<SinglePosSubtable>(0, 1);
    // The first subtable keeps its 3: neither the switch of records nor the later edit wrote back
    // into it.
    EXPECT_EQ(first->valueRecords[2][0], 3);
    EXPECT_EQ(second->valueRecords[2][0], 70);
}

// ---- cursive attachment

TEST(GposCursiveNodes, AnchorsAreShownWherePresent)
{
    LayoutDecoded d(layoutTable({{3, 0,
                                  {cursivePos({{gA, true, false, 1, 2, 0, 0},
                                               {gB, true, true, 3, 4, 5, 6},
                                               {gC, false, true, 0, 0, 7, 8}})}}})
                        .bytes(),
                    true);
    ASSERT_EQ(d.rc, 0);
    TestRoot root;
    auto *list = new QZOVffGPOSLut3List(const_cast<CursivePosSubtable *>(d.record<CursivePosSubtable>(0)), &root, 0);
    ASSERT_EQ(list->count(), 3u);
    const struct {
        int item, gid;
        // Item 0 comes twice. After item 2, which has no entry anchor, the EntryAnchor child must
        // be created again and ExitAnchor removed.
        bool entry, exit;
    } cases[] = {{0, gA, true, false}, {1, gB, true, true}, {2, gC, false, true}, {0, gA, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(list->selectItem(c.item));
        EXPECT_EQ(list->findValueChild("GID")->intValue(), c.gid);
        EXPECT_EQ(list->child("EntryAnchor") != nullptr, c.entry);
        EXPECT_EQ(list->child("ExitAnchor") != nullptr, c.exit);
    }
    // A format-1 anchor: no device children, no anchor point.
    EXPECT_EQ(root.intValue("Positioning#0/EntryAnchor/AnchorFormat"), 1);
    EXPECT_EQ(root.intValue("Positioning#0/EntryAnchor/YCoord"), 2);
    EXPECT_EQ(root.intValue("Positioning#0/EntryAnchor/AnchPnt"), 65535);
    EXPECT_EQ(root.findNode("Positioning#0/EntryAnchor/XDevTab"), nullptr);
    EXPECT_TRUE(root.findNode("Positioning#0/EntryAnchor/AnchorFormat")->isReadOnly());
    // The columns name both anchors although the selected item 0 has no exit anchor; they describe
    // the list, not the current item.
    EXPECT_EQ(list->columnNames(), (std::vector<std::string>{"GID", "EntryAnchor", "ExitAnchor"}));
}

// Editing the exit anchor of A moves B, which attaches to it, by as much;
// the other record is written back unchanged.
TEST(GposCursiveNodes, ExitAnchorEditIsSavedAndShapes)
{
    QTemporaryDir dir;
    // B's entry anchor at (0, 0) is laid on A's exit anchor at (600, 0). B's own exit anchor has
    // no following glyph to act on.
    const QByteArray gpos =
        gposBytes({{3, 0, {cursivePos({{gA, false, true, 0, 0, 600, 0}, {gB, true, true, 0, 0, 600, 0}})}}});
    const QString path = fontWithTable(dir, kLiberationMonoFont, "cursive.ttf", tagGPOS, gpos);
    const std::string before = shaped(path, "AB");
    StdoutCapture out;
    const QByteArray exitY = kGpos + "/LookupList#0/SubTable#0/Positioning#0/ExitAnchor/YCoord";
    {
        QZOVffOTF file(path);
        ASSERT_NE(layoutNode(file, kGpos), nullptr);
        ASSERT_EQ(intAt(file, exitY), 0);
        ASSERT_FALSE(file.findNode(exitY)->isReadOnly());
        ASSERT_TRUE(file.setIntValue(exitY.constData(), 150, true));
        // Moving to the next record stores the edit into the list.
        ASSERT_EQ(intAt(file, kGpos + "/LookupList#0/SubTable#0/Positioning#1/GID"), gB);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    {
        // A fresh file node reads the font from disk, so the 150 cannot come from the state of the
        // node that was edited.
        QZOVffOTF reread(path, 1);
        EXPECT_EQ(intAt(reread, exitY), 150);
        EXPECT_EQ(intAt(reread, kGpos + "/LookupList#0/SubTable#0/Positioning#1/ExitAnchor/XCoord"), 600);
    }
    out.take();
    EXPECT_TRUE(otsAccepts(path));
    const std::string after = shaped(path, "AB");
    // The join sets A's advance to the x of its exit anchor, 600, and B keeps its 1229. Raising
    // the exit anchor to y = 150 lifts B by 150 and leaves both advances alone.
    EXPECT_EQ(before, "[A+600|B+1229]");
    EXPECT_EQ(after, "[A+600|B@0,150+1229]");
}

// The coordinates are derived from the index, so a value stored into the wrong record or anchor
// would show. Record 4, for example, has entry (4, 14) and exit (24, 34).
TEST(GposCursiveNodes, StoringWritesEveryRecordsCoordinates)
{
    std::vector<CursiveRecord> records;
    for (uint16_t g = 0; g < 6; ++g)
        records.push_back({uint16_t(gA + g), true, true, int16_t(g), int16_t(10 + g), int16_t(20 + g),
                           int16_t(30 + g)});
    LayoutDecoded d(layoutTable({{3, 0, {cursivePos(records)}}}).bytes(), true);
    ASSERT_EQ(d.rc, 0);
    TestRoot root;
    auto *model = const_cast<CursivePosSubtable *>(d.record<CursivePosSubtable>(0));
    auto *list = new QZOVffGPOSLut3List(model, &root, 0);
    ASSERT_EQ(list->count(), 6u);
    ASSERT_EQ(root.intValue("Positioning#4/ExitAnchor/YCoord"), 34);
    QPointer<QZOVffGPOSAnchorStruct> exitAnchor = qobject_cast<QZOVffGPOSAnchorStruct *>(list->child("ExitAnchor"));
    ASSERT_TRUE(exitAnchor);
    // Item 4 is still selected by the read of its YCoord, so this changes 34 to -44 in that
    // record's exit anchor.
    exitAnchor->findValueChild("YCoord")->setInt(-44);
    list->storeChildren();
    for (uint16_t i = 0; i < 6; ++i) {
        const EntryExitRecord &r = model->entryExitRecords[i];
        // Checks the whole model after the store: the edited record has its new value, and the
        // other five still have 30 + i.
        EXPECT_EQ(r.exitAnchor.yCoordinate, i == 4 ? -44 : 30 + i) << i;
        EXPECT_EQ(r.entryAnchor.xCoordinate, i) << i;
    }
    // A new record: the kept anchor child no longer points into the old list.
    list->setRecord(model);
    ASSERT_TRUE(exitAnchor);
    EXPECT_EQ(exitAnchor->record(), nullptr);
    // Storing with a null record must be harmless; the -44 read at the end shows that the model
    // was not touched.
    exitAnchor->storeChildren();
    EXPECT_EQ(exitAnchor->childCount(), 0);
    EXPECT_EQ(root.intValue("Positioning#4/ExitAnchor/YCoord"), -44);
}

// The subtable list keeps the node for a subtable of the same format and
// makes a new one when the format changes.
TEST(GposSingleNodes, FormatChangeReplacesTheSubtableNode)
{
    QTemporaryDir dir;
    // Subtables 0 and 1 share format 1 and subtable 2 has format 2, so stepping through them
    // covers both the kept and the replaced node.
    const QByteArray gpos = gposBytes({{1, 0,
                                        {singlePos(1, 0x0004, {{5}}), singlePos(1, 0x0004, {{6}}),
                                         singlePos(2, 0x0004, {{7}, {8}, {9}})}}});
    const QString path = fontWithTable(dir, kLiberationMonoFont, "formats.ttf", tagGPOS, gpos);
    StdoutCapture out;
    QZOVffOTF file(path);
    ASSERT_NE(layoutNode(file, kGpos), nullptr) << out.take();
    out.take();
    const QByteArray lookup = itemAt(kGpos, "LookupList", 0);
    ASSERT_EQ(intAt(file, itemAt(lookup, "SubTable", 0) + "/Positioning/GIDValues#1/XAdv"), 5);
    QPointer<QZOVffGPOSLut1Struct> first =
        qobject_cast<QZOVffGPOSLut1Struct *>(file.findNode(itemAt(lookup, "SubTable", 0) + "/Positioning"));
    ASSERT_TRUE(first);
    ASSERT_EQ(intAt(file, itemAt(lookup, "SubTable", 1) + "/Positioning/GIDValues#2/XAdv"), 6);
    // Still set, because subtable 1 has the same format and the node was handed the new record
    // instead of being destroyed.
    EXPECT_TRUE(first);
    ASSERT_EQ(intAt(file, itemAt(lookup, "SubTable", 2) + "/Positioning/GIDValues#2/XAdv"), 9);
    EXPECT_FALSE(first);
    auto *third = qobject_cast<QZOVffGPOSLut1Struct *>(file.findNode(itemAt(lookup, "SubTable", 2) + "/Positioning"));
    ASSERT_NE(third, nullptr);
    auto *model = static_cast<LayoutTable *>(layoutNode(file, kGpos)->record());
    // The node must point at the subtable inside the file's own model. With a pointer to a copy,
    // edits would not reach the table that is saved.
    EXPECT_EQ(third->record(), &model->lookupList.lookups[0].subTables[2]);
}

// Every item of both formats and of the cursive list, dumped and stored
// back, leaves the table as it was.
TEST(GposSingleNodes, WholeTreeIsDumpedAndStoredUnchanged)
{
    const QByteArray gpos = gposBytes({{1, 0, {singlePos(1, 0x0005, {{3, 4}}), singlePos(2, 0x0004, {{7}, {8}, {9}})}},
                                       {3, 0, {cursivePos({{gA, true, false, 1, 2, 0, 0}, {gB, true, true, 3, 4, 5, 6}})}}});
    QTemporaryDir dir;
    const QString path = fontWithTable(dir, kLiberationMonoFont, "tree.ttf", tagGPOS, gpos);
    StdoutCapture out;
    {
        QZOVffOTF file(path);
        const QString xml = dumpedXml(&file);
        for (const char *name : {"GIDValues", "EntryAnchor", "ExitAnchor"})
            EXPECT_TRUE(xml.contains(QLatin1String(name))) << name;
        // A format-1 struct stores and reloads itself when told of a change.
        std::function<void(QZOVffNode *)> changeAll = [&](QZOVffNode *n) {
            // The node is told first and its children are fetched afterwards, because a reload may
            // replace them and a list taken earlier could hold deleted nodes.
            n->setChanged(n->nodePath());
            for (QZOVffNode *c : n->childNodes(QZOVffNode::ChildrenIfLoaded))
                changeAll(c);
        };
        changeAll(&file);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    out.take();
    EXPECT_EQ(tableOf(path, tagGPOS), gpos);
}

// Makes the allocation of each list fail and checks that the error is logged, the list is empty
// and a later store leaves the decoded records as they were.
TEST(GposSingleNodes, ListsWithoutMemoryAreEmptyAndReported)
{
    LayoutDecoded d(layoutTable({{1, 0, {singlePos(2, 0x0004, {{1}, {2}, {3}})}},
                                 {3, 0, {cursivePos({{gA, true, true, 1, 2, 3, 4}})}}})
                        .bytes(),
                    true);
    ASSERT_EQ(d.rc, 0);
    TestRoot root;
    {
        auto *single = new QZOVffGPOSLut1Struct(&d.table->lookupList.lookups[0].subTables[0], &root, 0);
        StdoutCapture out;
        // Set after the constructor, because this struct allocates its list when it is loaded.
        // Failing is switched off again right after the load, so that the checks below can
        // allocate.
        zovSetAllocFailAfter(0);
        single->ensureLoaded();
        zovSetAllocFailAfter(-1);
        const std::string log = out.take();
        EXPECT_NE(log.find("[ERROR] GPOSLut1GIDValueListAlloc() failed with error code 7002 (out of memory)."),
                  std::string::npos)
            << log;
        EXPECT_EQ(root.intValue("Positioning/GIDValueCount"), 0);
        single->storeChildren();
        // Storing the empty list must not clear or shorten the real records: the third value is
        // still 3.
        EXPECT_EQ(d.record<SinglePosSubtable>(0)->valueRecords[2][0], 3);
        delete single;
    }
    auto *model = const_cast<CursivePosSubtable *>(d.record<CursivePosSubtable>(1));
    StdoutCapture out;
    // Here the failure is set before the constructor, since the cursive list allocates its entries
    // while it is being constructed.
    zovSetAllocFailAfter(0);
    auto *cursive = new QZOVffGPOSLut3List(model, &root, 0);
    zovSetAllocFailAfter(-1);
    const std::string log = out.take();
    EXPECT_NE(log.find("[ERROR] GPOSLut3ListAlloc() failed with error code 7002 (out of memory)."), std::string::npos)
        << log;
    EXPECT_EQ(cursive->count(), 0u);
    cursive->storeChildren();
    // The record was built with exit anchor (3, 4), so an x of 3 shows that storing the empty list
    // wrote nothing over it.
    EXPECT_EQ(model->entryExitRecords[0].exitAnchor.xCoordinate, 3);
}
