/*
 * Checks the tree nodes that show the anchors of GPOS mark attachment subtables, lookup types 4, 5
 * and 6. The writers here assemble small subtables, LayoutDecoded turns the bytes into a model,
 * and nodes built over that model copy its anchors into flattened lists. An edit stays in such a
 * list until storeChildren puts it into the model, which can then be encoded and decoded again.
 * Other tests take the same route through a font opened as QZOVffOTF, and compare the outcome with
 * fontTools, with the table's bytes or with shaped text.
 */
#include "fontcopies.h"
#include "layoutalloc.h"
#include "layoutfixture.h"
#include "layoutnodes.h"
#include "nodefixtures.h"
#include "qzovffgposanchors.h"
#include "qzovfflayoutlists.h"
#include "qzovffvalue.h"
#include "zovalloc.h"
#include "realfonts.h"

#include <QByteArray>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

namespace {

const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The tag as a big-endian number: 0x47 is G, 0x50 is P, 0x4F is O and 0x53 is S.
const uint32_t tagGPOS = 0x47504F53;
const QByteArray kGpos = "/OTF/GPOS";
// Shared by both readings: the script gets it as its second argument and itemsAt applies it to the
// node lists. Components and the anchors within one record are not capped on either side.
const int kItemCap = 25;

// fontTools' reading of the mark attachment lookups, the first kItemCap
// entries of each array: "M gid class x y" per mark, "B gid class x y" per
// base or mark2 anchor (an absent one as 0 0), "L gid component class x y"
// per present ligature anchor.
const char *kFontToolsAnchors = R"(import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
cap = int(sys.argv[2])
g = f.getGlyphID
def xy(a): return '0 0' if a is None else '%d %d' % (a.XCoordinate, a.YCoordinate)
for i, l in enumerate(f['GPOS'].table.LookupList.Lookup):
    t = l.LookupType
    if t not in (4, 5, 6):
        continue
    for j, s in enumerate(l.SubTable):
        p = '%d %d ' % (i, j)
        mc, ma = (s.Mark1Coverage, s.Mark1Array) if t == 6 else (s.MarkCoverage, s.MarkArray)
        for gl, r in list(zip(mc.glyphs, ma.MarkRecord))[:cap]:
            print(p + 'M %d %d %s' % (g(gl), r.Class, xy(r.MarkAnchor)))
        if t == 5:
            for gl, a in list(zip(s.LigatureCoverage.glyphs, s.LigatureArray.LigatureAttach))[:cap]:
                for c, comp in enumerate(a.ComponentRecord):
                    for k, an in enumerate(comp.LigatureAnchor):
                        if an is not None:
                            print(p + 'L %d %d %d %s' % (g(gl), c, k, xy(an)))
            continue
        bc, recs = (s.Mark2Coverage, [r.Mark2Anchor for r in s.Mark2Array.Mark2Record]) if t == 6 else \
                   (s.BaseCoverage, [r.BaseAnchor for r in s.BaseArray.BaseRecord])
        for gl, anchors in list(zip(bc.glyphs, recs))[:cap]:
            for k, an in enumerate(anchors):
                print(p + 'B %d %d %s' % (g(gl), k, xy(an)))
)";

std::vector<std::string> fontToolsAnchors(const char *path)
{
    // The order of the arguments is fixed by the script, which reads the font path from
    // sys.argv[1] and the cap from sys.argv[2].
    return pythonLines(kFontToolsAnchors, {QString::fromLatin1(path), QString::number(kItemCap)});
}

std::string num(QZOVffNode &root, const QByteArray &path)
{
    return std::to_string(intAt(root, path));
}

// Items of the list at path, at most kItemCap.
int itemsAt(QZOVffNode &root, const QByteArray &path)
{
    auto *list = qobject_cast<QZOVffList *>(root.findNode(path));
    // EXPECT instead of ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. A missing list therefore records a failure and counts as 0, which ends the
    // caller's loop.
    EXPECT_NE(list, nullptr) << path.constData();
    return list ? std::min<int>(int(list->count()), kItemCap) : 0;
}

std::string xy(QZOVffNode &root, const QByteArray &item)
{
    // The separator has to match the script's own xy, since whole lines are compared as strings.
    return num(root, item + "/XCoord") + " " + num(root, item + "/YCoord");
}

// The same lines as fontToolsAnchors, read through the node tree.
std::vector<std::string> nodeAnchors(QZOVffOTF &file)
{
    // The two vectors are compared element by element, so the nesting here follows the script:
    // lookup, subtable, marks, then ligatures or bases. Changing the order on one side alone
    // breaks the comparison even when the anchors agree.
    std::vector<std::string> out;
    for (int i = 0; i < intAt(file, kGpos + "/Header/LookupCount"); ++i) {
        const QByteArray lookup = itemAt(kGpos, "LookupList", i);
        const int type = intAt(file, lookup + "/LookupType");
        // The script applies the same filter, and neither side renumbers what is left, so i and j
        // in the prefix remain indices into the full lists.
        if (type < 4 || type > 6)
            continue;
        for (int j = 0; j < intAt(file, lookup + "/SubTableCount"); ++j) {
            const std::string p = std::to_string(i) + " " + std::to_string(j) + " ";
            const QByteArray pos = itemAt(lookup, "SubTable", j) + "/Positioning";
            // Type 6 attaches marks to marks, so its arrays are numbered: Mark1Array holds the
            // attaching marks and Mark2Array takes the place of the bases.
            const char *marks = type == 6 ? "Mark1Array" : "MarkArray";
            for (int k = 0; k < itemsAt(file, pos + "/" + marks); ++k) {
                const QByteArray m = itemAt(pos, marks, k);
                out.push_back(p + "M " + num(file, m + "/GID") + " " + num(file, m + "/Class") + " " + xy(file, m));
            }
            if (type == 5) {
                for (int k = 0; k < itemsAt(file, pos + "/LigatureArray"); ++k) {
                    const QByteArray lig = itemAt(pos, "LigatureArray", k);
                    const std::string gid = num(file, lig + "/GID");
                    auto *comps = qobject_cast<QZOVffList *>(file.findNode(lig + "/Component"));
                    // A null list ends the loop at once and yields no lines, which then shows up
                    // as a mismatch with fontTools.
                    for (int c = 0; comps && c < int(comps->count()); ++c) {
                        const QByteArray comp = itemAt(lig, "Component", c);
                        auto *anchors = qobject_cast<QZOVffList *>(file.findNode(comp + "/LigatureAnchor"));
                        for (int a = 0; anchors && a < int(anchors->count()); ++a) {
                            const QByteArray an = itemAt(comp, "LigatureAnchor", a);
                            // The class is read from the node and not taken from a, because the
                            // list holds present anchors only. With anchors for classes 0 and 2,
                            // item 1 has class 2, and the script prints its k of 2 for it.
                            out.push_back(p + "L " + gid + " " + std::to_string(c) + " " + num(file, an + "/Class") +
                                          " " + xy(file, an));
                        }
                    }
                }
                continue;
            }
            const char *bases = type == 6 ? "Mark2Array" : "BaseArray";
            const char *anchorName = type == 6 ? "Mark2Anchor" : "BaseAnchor";
            for (int k = 0; k < itemsAt(file, pos + "/" + bases); ++k) {
                const QByteArray base = itemAt(pos, bases, k);
                const std::string gid = num(file, base + "/GID");
                auto *anchors = qobject_cast<QZOVffList *>(file.findNode(base + "/" + anchorName));
                // Unlike ligature anchors, an absent base anchor keeps its place in this list, so
                // the script prints a line with 0 0 for it too.
                for (int a = 0; anchors && a < int(anchors->count()); ++a) {
                    const QByteArray an = itemAt(base, anchorName, a);
                    out.push_back(p + "B " + gid + " " + num(file, an + "/Class") + " " + xy(file, an));
                }
            }
        }
    }
    return out;
}

// ---- fixtures

struct Anchor {
    uint16_t format;
    int16_t x, y;
    // Reaches the table for format 2 only; anchors of formats 1 and 3 can leave it out.
    uint16_t point = 0;
};

void anchorAt(LayoutAsm &a, const std::string &name, const Anchor &anchor)
{
    // The three words common to the anchor formats. Negative coordinates go through uint16_t,
    // which keeps their two's complement bits: -120 is written as 0xFF88.
    a.label(name).w({anchor.format, uint16_t(anchor.x), uint16_t(anchor.y)});
    if (anchor.format == 2)
        a.w({anchor.point});
    if (anchor.format == 3) {
        // X deltas for sizes 11..13 (+1, -1, 0 in two-bit fields); no Y device.
        a.off(name + "d", name).w({0});
        // The label follows the anchor directly and the offset above is measured from the anchor's
        // own start. 0x7000 begins with the bits 01 11 00, which read as signed two-bit numbers
        // are +1, -1 and 0 for sizes 11, 12 and 13.
        a.label(name + "d").w({11, 13, 1, 0x7000});
    }
}

// Marks 10, 11, 12 of classes 0, 1, 2 (anchors of formats 1, 3 and 2) over
// bases 20, 21 with three classes each, class 1 of base 20 absent.
SubtableWriter markToBase()
{
    // Every label starts with st, so the same writer can be used for two subtables of one table
    // without their names colliding. Header offsets are measured from st, while anchor offsets are
    // measured from the array that holds them.
    return [](LayoutAsm &a, const std::string &st) {
        a.w({1}).off(st + "mc", st).off(st + "bc", st).w({3}).off(st + "ma", st).off(st + "ba", st);
        coverage1(a, st + "mc", {10, 11, 12});
        coverage1(a, st + "bc", {20, 21});
        // Entry i belongs to the glyph at index i of the mark coverage, so glyph 11 gets the
        // format 3 anchor with a device, and glyph 12 gets anchor point 7.
        const Anchor marks[] = {{1, 1, 2}, {3, 3, 4}, {2, 5, 6, 7}};
        a.label(st + "ma").w({3});
        for (int i = 0; i < 3; ++i)
            a.w({uint16_t(i)}).off(st + "m" + std::to_string(i), st + "ma");
        for (int i = 0; i < 3; ++i)
            anchorAt(a, st + "m" + std::to_string(i), marks[i]);
        // The array states only its number of bases. How many offsets each base has comes from the
        // class count 3 in the header, so the two loops must write exactly three per base.
        a.label(st + "ba").w({2});
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < 3; ++c) {
                const std::string n = st + "b" + std::to_string(b) + std::to_string(c);
                a.off(b == 0 && c == 1 ? "" : n, st + "ba");
            }
        // All six anchors are written, also the one for base 0 and class 1, whose label no offset
        // names. The coordinates encode the position: base 1 with class 2 has x 120 and y -120, so
        // a mixed-up index shows in the value.
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < 3; ++c)
                anchorAt(a, st + "b" + std::to_string(b) + std::to_string(c),
                         {1, int16_t(100 * b + 10 * c), int16_t(-(100 * b + 10 * c))});
    };
}

// Mark 10 of class 0 over ligature 30 of two components with three classes:
// component 0 has anchors for classes 0 and 2, component 1 for class 1.
SubtableWriter markToLigature()
{
    return [](LayoutAsm &a, const std::string &st) {
        a.w({1}).off(st + "mc", st).off(st + "lc", st).w({3}).off(st + "ma", st).off(st + "la", st);
        coverage1(a, st + "mc", {10});
        coverage1(a, st + "lc", {30});
        // One mark record: count 1, class 0, then an offset from the start of the mark array.
        a.label(st + "ma").w({1, 0}).off(st + "m0", st + "ma");
        anchorAt(a, st + "m0", {1, 7, 8});
        a.label(st + "la").w({1}).off(st + "at", st + "la");
        // The attachment states its two components and then holds 2 x 3 offsets measured from its
        // own start, component by component.
        a.label(st + "at").w({2});
        const bool present[2][3] = {{true, false, true}, {false, true, false}};
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 3; ++k)
                a.off(present[c][k] ? st + "l" + std::to_string(c) + std::to_string(k) : "", st + "at");
        // x is 10 * component + class, so the present anchors have x 0, 2 and 11. Those without an
        // offset are written as well but stay unreferenced.
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 3; ++k)
                anchorAt(a, st + "l" + std::to_string(c) + std::to_string(k), {1, int16_t(10 * c + k), 50});
    };
}

} // namespace

TEST(GposAttachNodes, RealFontsShowTheAnchorsFontToolsReads)
{
    for (const char *font : {kDejaVuSans, kFreeSerif}) {
        SCOPED_TRACE(font);
        const std::vector<std::string> expected = fontToolsAnchors(font);
        // Without this a script that printed next to nothing could agree with a tree that shows
        // next to nothing, and the test would pass.
        ASSERT_GT(expected.size(), 100u);
        StdoutCapture out;
        QZOVffOTF file(QString::fromLatin1(font), 1);
        ASSERT_NE(layoutNode(file, kGpos), nullptr);
        const std::vector<std::string> shown = nodeAnchors(file);
        const std::string log = out.take();
        EXPECT_EQ(shown, expected) << log;
    }
}

// Moving the acute's mark anchor in the mark-to-base subtable that places
// it on q moves the shaped mark by as much; nothing else in the table changes.
TEST(GposAttachNodes, MarkAnchorEditIsSavedAndShapes)
{
    // Two separate copies: one takes the edit, the other is saved without one. The encoder may lay
    // the table out differently from the font, so bytes are compared between two tables that it
    // wrote itself.
    QTemporaryDir dir, baseDir;
    const QString path = copyInto(dir, kDejaVuSans);
    // The table as our encoder writes it unedited.
    const QString baseline = copyInto(baseDir, kDejaVuSans);
    {
        StdoutCapture open;
        QZOVffOTF file(baseline);
        QZOVffLayoutTableNode *node = layoutNode(file, kGpos);
        open.take();
        ASSERT_NE(node, nullptr);
        const std::string log = saveChanged(file, node);
        ASSERT_EQ(file.lastSaveStatus(), 0) << log;
        StdoutCapture reload;
        node->ensureLoaded();
    }
    const QByteArray original = tableOf(baseline, tagGPOS);
    // q followed by U+0301 in UTF-8. Unicode has no single character for this pair, so the shaper
    // keeps two glyphs and places the acute by its anchor.
    const char *text = "q\xcc\x81";
    const std::string before = shaped(path, text);
    ASSERT_EQ(before, "[q+1300|acutecomb@-165,0+0]");
    // DejaVu Sans: lookup 13 (mark-to-base), subtable 4 holds q and the acute.
    const QByteArray marks = kGpos + "/LookupList#13/SubTable#4/Positioning/MarkArray";
    const uint16_t acute = 690;
    StdoutCapture out;
    // Stays -1 unless the acute is found, which the assertion after the search catches. itemsAt
    // limits the search to the first kItemCap marks.
    int item = -1;
    {
        // The scope destroys the font object before the saved file is read back and shaped.
        QZOVffOTF file(path);
        ASSERT_NE(layoutNode(file, kGpos), nullptr);
        ASSERT_EQ(intAt(file, kGpos + "/LookupList#13/LookupType"), 4);
        for (int k = 0; k < itemsAt(file, marks) && item < 0; ++k)
            if (intAt(file, marks + "#" + QByteArray::number(k) + "/GID") == acute)
                item = k;
        ASSERT_GE(item, 0);
        const QByteArray x = marks + "#" + QByteArray::number(item) + "/XCoord";
        ASSERT_EQ(intAt(file, x), -512);
        ASSERT_FALSE(file.findNode(x)->isReadOnly());
        // A mark is placed so that its anchor meets the base's, so raising the mark's x by 100
        // moves the glyph 100 to the left. The shaped offset accordingly goes from -165 to -265.
        ASSERT_TRUE(file.setIntValue(x.constData(), -412, true));
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    out.take();
    const QByteArray written = tableOf(path, tagGPOS);
    // The edit replaces a number in place, so the size must not change. The loop below also relies
    // on this when it indexes both arrays with one i.
    ASSERT_EQ(written.size(), original.size());
    std::vector<int> differing;
    for (int i = 0; i < original.size(); ++i)
        if (written[i] != original[i])
            differing.push_back(i);
    // One word changed: -512 to -412 keeps its high byte.
    ASSERT_FALSE(differing.empty());
    ASSERT_LE(differing.back() - differing.front(), 1);
    // -512 is 0xFE00 and -412 is 0xFE64, so only the low byte differs. The last differing byte is
    // therefore the second of its word, and the word starts one before it.
    const int word = differing.back() - 1;
    EXPECT_EQ(int16_t((uint8_t(written[word]) << 8) | uint8_t(written[word + 1])), -412);
    EXPECT_TRUE(otsAccepts(path));
    EXPECT_EQ(shaped(path, text), "[q+1300|acutecomb@-265,0+0]");
    // The installed font has to shape as before, which shows that the edit went to the copy.
    EXPECT_EQ(shaped(QString::fromLatin1(kDejaVuSans), text), before);
}

TEST(GposAttachNodes, MarkAndBaseArraysShowEveryAnchor)
{
    // Subtables of types 4 and 6 have the same binary layout, so one writer and one model type
    // serve both. Only the node class and the names in the paths differ.
    for (uint16_t type : {4, 6}) {
        SCOPED_TRACE(type);
        LayoutDecoded d(layoutTable({{type, 0, {markToBase()}}}).bytes(), true);
        ASSERT_EQ(d.rc, 0) << d.printed;
        // Declared after d and so destroyed before it, which keeps the model alive for as long as
        // root and the nodes under it.
        TestRoot root;
        auto *model = const_cast<MarkBasePosSubtable *>(d.record<MarkBasePosSubtable>(0));
        // The cast gives both branches one common type; pointers to two unrelated sibling classes
        // would not compile in a conditional expression.
        QZOVffNode *node = type == 4 ? static_cast<QZOVffNode *>(new QZOVffGPOSLut4Struct(model, &root, 0))
                                     : new QZOVffGPOSLut6Struct(model, &root, 0);
        const QByteArray marks = type == 4 ? "Positioning/MarkArray" : "Positioning/Mark1Array";
        const QByteArray bases = type == 4 ? "Positioning/BaseArray" : "Positioning/Mark2Array";
        const char *anchor = type == 4 ? "BaseAnchor" : "Mark2Anchor";
        ASSERT_EQ(node->childCount(), 2);
        // Item 1 comes first and returns after item 0, so the device children must appear, vanish
        // and appear again as the selection changes. 65535 is what an anchor without a point
        // shows. A format 3 anchor shows both device children even when, as here, only X has a
        // table.
        const struct {
            int item, gid, cls, x, y, point;
            bool devices;
        } cases[] = {{1, 11, 1, 3, 4, 65535, true}, {0, 10, 0, 1, 2, 65535, false},
                     {1, 11, 1, 3, 4, 65535, true}, {2, 12, 2, 5, 6, 7, false}};
        for (const auto &c : cases) {
            const QByteArray m = marks + "#" + QByteArray::number(c.item);
            EXPECT_EQ(intAt(root, m + "/GID"), c.gid);
            EXPECT_EQ(intAt(root, m + "/Class"), c.cls);
            EXPECT_EQ(intAt(root, m + "/XCoord"), c.x);
            EXPECT_EQ(intAt(root, m + "/YCoord"), c.y);
            EXPECT_EQ(intAt(root, m + "/AnchPnt"), c.point);
            EXPECT_EQ(root.findNode(m + "/XDevTab") != nullptr, c.devices) << c.item;
            EXPECT_EQ(root.findNode(m + "/YDevTab") != nullptr, c.devices) << c.item;
        }
        ASSERT_NE(root.findNode(marks + "#1/XDevTab"), nullptr);
        // Rows run from the start size, so row 2 is size 11 + 2 = 13, and row 1 is size 12 with
        // delta -1.
        EXPECT_EQ(intAt(root, marks + "#1/XDevTab#2/Size"), 13);
        EXPECT_EQ(intAt(root, marks + "#1/XDevTab#1/DeltaValue"), -1);
        EXPECT_EQ(qobject_cast<QZOVffList *>(root.findNode(marks + "#1/YDevTab"))->count(), 0u);
        // Three anchors per base, the absent one of class 1 too.
        auto *list = qobject_cast<QZOVffList *>(root.findNode(bases + "#0/" + anchor));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 3u);
        EXPECT_EQ(intAt(root, bases + "#0/" + anchor + "#1/Class"), 1);
        // The absent anchor still shows its class, next to coordinate 0 and the value that stands
        // for no point.
        EXPECT_EQ(intAt(root, bases + "#0/" + anchor + "#1/AnchPnt"), 65535);
        EXPECT_EQ(intAt(root, bases + "#0/" + anchor + "#1/XCoord"), 0);
        EXPECT_EQ(intAt(root, bases + "#1/" + anchor + "#2/YCoord"), -120);
        EXPECT_EQ(intAt(root, bases + "#1/GID"), 21);
        EXPECT_TRUE(root.findNode(bases + "#1/GID")->isReadOnly());
        ASSERT_TRUE(root.setIntValue((marks + "#2/XCoord").constData(), -9, false));
        ASSERT_TRUE(root.setIntValue((bases + "#1/" + anchor + "#2/YCoord").constData(), 77, false));
        // The edit is so far only in the flattened list; the model changes when the node stores
        // its children.
        EXPECT_EQ(model->baseArray.baseRecords[1][2].anchor.yCoordinate, -120);
        node->storeChildren();
        EXPECT_EQ(model->markArray.markRecords[2].markAnchor.xCoordinate, -9);
        EXPECT_EQ(model->baseArray.baseRecords[1][2].anchor.yCoordinate, 77);
        // Class 2 of the other base keeps its -(100 * 0 + 10 * 2), so the store hit the right row.
        EXPECT_EQ(model->baseArray.baseRecords[0][2].anchor.yCoordinate, -20);
        // Starts as a failure code, so an encode that left it untouched would not pass for a
        // success.
        SfntStatus rc = 1;
        const Bytes encoded = d.encode(0, &rc);
        ASSERT_EQ(rc, 0);
        LayoutDecoded again(encoded, true);
        ASSERT_EQ(again.rc, 0);
        const auto *written = again.record<MarkBasePosSubtable>(0);
        EXPECT_EQ(written->markArray.markRecords[2].markAnchor.xCoordinate, -9);
        EXPECT_EQ(written->baseArray.baseRecords[1][2].anchor.yCoordinate, 77);
        EXPECT_EQ(written->markArray.markRecords[2].markAnchor.anchorPoint, 7);
    }
}

TEST(GposAttachNodes, LigatureComponentsShowTheirPresentAnchors)
{
    LayoutDecoded d(layoutTable({{5, 0, {markToLigature()}}}).bytes(), true);
    ASSERT_EQ(d.rc, 0) << d.printed;
    TestRoot root;
    auto *model = const_cast<MarkLigPosSubtable *>(d.record<MarkLigPosSubtable>(0));
    auto *node = new QZOVffGPOSLut5Struct(model, &root, 0);
    ASSERT_EQ(node->childCount(), 2);
    const QByteArray lig = "Positioning/LigatureArray#0";
    EXPECT_EQ(intAt(root, lig + "/GID"), 30);
    // Component 0 has no anchor for class 1, so its item 1 is class 2 with x 10 * 0 + 2. Component
    // 1 has a single item, class 1 with x 10 * 1 + 1.
    const struct {
        int component, item, cls, x;
    } cases[] = {{0, 0, 0, 0}, {0, 1, 2, 2}, {1, 0, 1, 11}};
    for (const auto &c : cases) {
        const QByteArray an = lig + "/Component#" + QByteArray::number(c.component) + "/LigatureAnchor#" +
                              QByteArray::number(c.item);
        EXPECT_EQ(intAt(root, an + "/Class"), c.cls) << an.constData();
        EXPECT_EQ(intAt(root, an + "/XCoord"), c.x) << an.constData();
    }
    EXPECT_EQ(qobject_cast<QZOVffList *>(root.findNode(lig + "/Component#0/LigatureAnchor"))->count(), 2u);
    ASSERT_TRUE(root.setIntValue((lig + "/Component#0/LigatureAnchor#1/XCoord").constData(), 222, false));
    ASSERT_TRUE(root.setIntValue("Positioning/MarkArray#0/YCoord", -8, false));
    node->storeChildren();
    const ComponentRecord &first = model->ligatureArray.ligatureAttaches[0].componentRecords[0];
    // The model's array is indexed by class, with a place for the absent one, so list item 1 has
    // to be stored at index 2. Using the item number as the index would write to the empty slot.
    EXPECT_EQ(first.ligatureAnchors[2].xCoordinate, 222);
    EXPECT_EQ(first.ligatureAnchors[0].xCoordinate, 0);
    EXPECT_EQ(model->ligatureArray.ligatureAttaches[0].componentRecords[1].ligatureAnchors[1].xCoordinate, 11);
    // The mark array of a mark-to-ligature subtable writes the model's marks.
    EXPECT_EQ(model->markArray.markRecords[0].markAnchor.yCoordinate, -8);
}

// A device table the flattened list cannot expand leaves the array empty
// and says which builder failed.
TEST(GposAttachNodes, ArrayThatCannotBeBuiltIsEmptyAndReported)
{
    LayoutDecoded d(layoutTable({{4, 0, {markToBase()}}}).bytes(), true);
    ASSERT_EQ(d.rc, 0);
    auto *model = const_cast<MarkBasePosSubtable *>(d.record<MarkBasePosSubtable>(0));
    // Packed deltas exist in formats 1 to 3, so neither 9 here nor 4 below can be expanded. The
    // marks and the bases each get a broken device because each array has a builder of its own.
    model->markArray.markRecords[1].markAnchor.xDevice->deltaFormat = 9;
    // A device of the model's own, released with it.
    AnchorTable &base = model->baseArray.baseRecords[1][0].anchor;
    // The fixture gave this anchor format 1 and thus no devices. Format 3 makes the builder look
    // at them, and the size range 8 to 8 covers a single size.
    base.anchorFormat = 3;
    base.xDevice = layoutArray<DeviceTable>(1);
    base.yDevice = layoutArray<DeviceTable>(1);
    ASSERT_TRUE(base.xDevice && base.yDevice);
    base.xDevice->startSize = 8;
    base.xDevice->endSize = 8;
    base.xDevice->deltaFormat = 4;
    base.xDevice->deltaValues = layoutArray<uint16_t>(1);
    TestRoot root;
    // The builders run inside the constructors, so the capture has to be in place before the two
    // nodes are made.
    StdoutCapture out;
    auto *marks = new QZOVffGPOSMarkArray(model, &root, "MarkArray", 0);
    auto *bases = new QZOVffGPOSBaseOrMark2Array(model, &root, "BaseArray", 0);
    const std::string log = out.take();
    EXPECT_NE(log.find("[ERROR] GPOSMarkArrayListAlloc() failed with error code 7006 ."), std::string::npos) << log;
    EXPECT_NE(log.find("[ERROR] GPOSBaseArrayListAlloc() failed with error code 7006 ."), std::string::npos) << log;
    EXPECT_EQ(marks->count(), 0u);
    EXPECT_EQ(bases->count(), 0u);
    // Storing an empty array must leave the model as it was. The first mark keeps x 1, and the
    // first base keeps 0 for class 0.
    marks->storeChildren();
    bases->storeChildren();
    EXPECT_EQ(model->markArray.markRecords[0].markAnchor.xCoordinate, 1);
    EXPECT_EQ(model->baseArray.baseRecords[0][0].anchor.xCoordinate, 0);
}

// Replacing records under kept nodes (another subtable of the same kind,
// another kind, a save that decodes the table again) never leaves a child
// reading a freed list.
TEST(GposAttachNodes, KeptNodesLetGoOfReplacedLists)
{
    QTemporaryDir dir;
    LayoutDecoded fixture(layoutTable({{4, 0, {markToBase(), markToBase()}}, {5, 0, {markToLigature()}}}).bytes(),
                          true);
    ASSERT_EQ(fixture.rc, 0);
    auto *second = const_cast<MarkBasePosSubtable *>(fixture.record<MarkBasePosSubtable>(0, 1));
    // Both subtables come from the same writer and would read alike. 555 in place of 20 makes it
    // visible which of them a node shows.
    second->baseArray.baseRecords[0][2].anchor.xCoordinate = 555;
    SfntStatus rc = 1;
    const Bytes b = fixture.encode(0, &rc);
    ASSERT_EQ(rc, 0);
    const QString path = fontWithTable(dir, "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf",
                                       "attach.ttf", tagGPOS,
                                       QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size())));
    StdoutCapture out;
    QZOVffOTF file(path);
    ASSERT_NE(layoutNode(file, kGpos), nullptr) << out.take();
    out.take();
    const QByteArray sub0 = kGpos + "/LookupList#0/SubTable#0/Positioning";
    const QByteArray sub1 = kGpos + "/LookupList#0/SubTable#1/Positioning";
    // These reads also select base 0 and mark 1, which brings the anchor list and the device node
    // below into being. Mark 1 is the one with a device.
    ASSERT_EQ(intAt(file, sub0 + "/BaseArray#0/BaseAnchor#2/XCoord"), 20);
    ASSERT_EQ(intAt(file, sub0 + "/MarkArray#1/XDevTab#0/Size"), 11);
    // QPointer turns null when its object is destroyed, so the test can tell a kept node from a
    // deleted one without touching freed memory.
    QPointer<QZOVffGPOSAnchorList> anchors =
        qobject_cast<QZOVffGPOSAnchorList *>(file.findNode(sub0 + "/BaseArray#0/BaseAnchor"));
    QPointer<QZOVffLayoutDeviceTable> device =
        qobject_cast<QZOVffLayoutDeviceTable *>(file.findNode(sub0 + "/MarkArray#1/XDevTab"));
    ASSERT_TRUE(anchors && device);
    // The same kind: the nodes stay, and let go of the old lists as soon as
    // the struct reloads for the other subtable.
    ASSERT_EQ(intAt(file, kGpos + "/LookupList#0/SubTable#1/PosFormat"), 1);
    QZOVffNode *kept = file.findNode(sub1);
    ASSERT_NE(kept, nullptr);
    kept->ensureLoaded();
    ASSERT_TRUE(anchors && device);
    EXPECT_EQ(device->count(), 0u);
    // A kept node may still be asked to store while it has no list; that has to do nothing.
    device->storeChildren();
    anchors->storeChildren();
    EXPECT_EQ(anchors->count(), 0u);
    EXPECT_EQ(intAt(file, sub1 + "/BaseArray#0/BaseAnchor#2/XCoord"), 555);
    // Another kind replaces the struct with its arrays.
    EXPECT_EQ(intAt(file, kGpos + "/LookupList#1/SubTable#0/Positioning/LigatureArray#0/GID"), 30);
    EXPECT_FALSE(anchors);
    EXPECT_FALSE(device);
    StdoutCapture save;
    // The first listed anchor of component 1 is the one of class 1, whose y was 50.
    ASSERT_TRUE(file.setIntValue(
        (kGpos + "/LookupList#1/SubTable#0/Positioning/LigatureArray#0/Component#1/LigatureAnchor#0/YCoord")
            .constData(),
        -60, true));
    file.storeChildren();
    ASSERT_EQ(file.lastSaveStatus(), 0) << save.take();
    save.take();
    // After the save the table is decoded again: every path reads the new model.
    EXPECT_EQ(intAt(file, kGpos + "/LookupList#1/SubTable#0/Positioning/LigatureArray#0/Component#1/"
                                  "LigatureAnchor#0/YCoord"),
              -60);
    EXPECT_EQ(intAt(file, sub0 + "/BaseArray#1/BaseAnchor#2/YCoord"), -120);
}

namespace {

void markLoadedChanged(QZOVffNode *node)
{
    // Marks the node and then whatever is already loaded beneath it. ChildrenIfLoaded keeps the
    // walk from loading further levels.
    node->setChanged(node->nodePath());
    for (QZOVffNode *c : node->childNodes(QZOVffNode::ChildrenIfLoaded))
        markLoadedChanged(c);
}

} // namespace

// A dump of the whole tree visits every item of every array; storing it all
// back writes the table as it was.
TEST(GposAttachNodes, WholeTreeIsDumpedAndStoredUnchanged)
{
    LayoutDecoded fixture(
        layoutTable({{4, 0, {markToBase()}}, {5, 0, {markToLigature()}}, {6, 0, {markToBase()}}}).bytes(), true);
    ASSERT_EQ(fixture.rc, 0);
    SfntStatus rc = 1;
    const Bytes b = fixture.encode(0, &rc);
    ASSERT_EQ(rc, 0);
    // The reference is the encoder's output and not the assembler's bytes, because only the former
    // can be expected back byte for byte after a save.
    const QByteArray gpos(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
    QTemporaryDir dir;
    const QString path = fontWithTable(dir, "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf",
                                       "tree.ttf", tagGPOS, gpos);
    StdoutCapture out;
    {
        QZOVffOTF file(path);
        const QString xml = dumpedXml(&file);
        for (const char *name : {"Mark2Anchor", "LigatureAnchor", "XDevTab", "BaseAnchor"})
            EXPECT_TRUE(xml.contains(QLatin1String(name))) << name;
        // Flags the loaded nodes as changed so that the store really writes their values back,
        // although none of them was edited.
        markLoadedChanged(&file);
        file.storeChildren();
        ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
    }
    out.take();
    EXPECT_EQ(tableOf(path, tagGPOS), gpos);
}

TEST(GposAttachNodes, ArraysWithoutMemoryAreEmptyAndReported)
{
    LayoutDecoded base(layoutTable({{4, 0, {markToBase()}}}).bytes(), true);
    LayoutDecoded lig(layoutTable({{5, 0, {markToLigature()}}}).bytes(), true);
    ASSERT_EQ(base.rc, 0);
    ASSERT_EQ(lig.rc, 0);
    auto *markBase = const_cast<MarkBasePosSubtable *>(base.record<MarkBasePosSubtable>(0));
    auto *markLig = const_cast<MarkLigPosSubtable *>(lig.record<MarkLigPosSubtable>(0));
    // The nodes are made through functions so that construction, where the allocations happen, can
    // be placed inside the window in which they fail.
    const struct {
        const char *builder;
        std::function<QZOVffList *(QZOVffNode *)> make;
    } cases[] = {
        {"GPOSMarkArrayListAlloc", [&](QZOVffNode *p) { return new QZOVffGPOSMarkArray(markBase, p, "MarkArray"); }},
        {"GPOSBaseArrayListAlloc",
         [&](QZOVffNode *p) { return new QZOVffGPOSBaseOrMark2Array(markBase, p, "Mark2Array"); }},
        {"GPOSLigArrayListAlloc", [&](QZOVffNode *p) { return new QZOVffGPOSLigatureArray(markLig, p); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.builder);
        TestRoot root;
        StdoutCapture out;
        zovSetAllocFailAfter(0);
        QZOVffList *list = c.make(&root);
        // Restored before any check runs. A failure left active would also hit the allocations of
        // the checks and of later tests.
        zovSetAllocFailAfter(-1);
        const std::string log = out.take();
        EXPECT_NE(log.find(std::string("[ERROR] ") + c.builder + "() failed with error code 7002 (out of memory)."),
                  std::string::npos)
            << log;
        EXPECT_EQ(list->count(), 0u);
        // Without records there is nothing to write back, and the assertion after the loop
        // confirms that the model kept its values.
        list->storeChildren();
    }
    EXPECT_EQ(markBase->markArray.markRecords[1].markAnchor.xCoordinate, 3);
}
