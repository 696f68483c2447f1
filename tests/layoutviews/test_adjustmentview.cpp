/*
 * Tests the view of 'GPOS' single and pair adjustments against fonts built on the fly and against
 * fontTools, hb-shape and ots-sanitize. A Python script writes two small fonts into a temporary
 * directory, and each test opens one of them, or the stock font, and takes its GPOS/LookupList
 * node. The list's selected item decides which lookup the view loads, so selectItem() has to come
 * before setLookup(). From there the scroll bar steps through the adjustments, while the combo
 * boxes and edits are driven by emitting their signals by hand. Results are read from the widgets,
 * the view's getters and the item positions in its text view.
 */
#include "appfixture.h"
#include "glyphfixtures.h"
#include "otfgposdisplay3.h"
#include "otflayoutdisplay.h"
#include "pythonrun.h"
#include "qzovffcharacteritem.h"
#include "qzovffitemtext.h"
#include "qzovfflist.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovfftextview.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <sstream>

namespace {

// DejaVuSans without its layout tables, given six adjustment lookups: single
// of PosFormat 1 and 2 (value format 0x0005), a vertical pair, a pair lookup
// of two subtables, a class pair and, in the first font only, a pair subtable
// turned into PosFormat 3. Prints the glyph ids of the names used.
const char *kBuild = R"PY(import struct, sys
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
FEA = '''
languagesystem DFLT dflt;
@A = [a b c];
@V = [v w];
@X = [x y];
lookup SINGLE1 { pos [a b c] <0 0 -50 0>; } SINGLE1;
lookup SINGLE2 { pos a <10 0 20 0>; pos b <5 0 30 0>; } SINGLE2;
lookup VPAIR { pos a b <0 0 0 -70>; } VPAIR;
lookup HPAIR { pos a v -80; pos a <0 0 -40 0> w <7 0 0 0>; } HPAIR;
lookup CPAIR { pos @A @V -60; pos @A @X -30; } CPAIR;
lookup ODD { pos x y -30; } ODD;
feature kern { lookup SINGLE1; lookup SINGLE2; lookup VPAIR; lookup HPAIR; lookup CPAIR; lookup ODD; } kern;
'''
f = TTFont(sys.argv[1])
for t in ['GSUB', 'GPOS', 'GDEF', 'kern']:
    if t in f:
        del f[t]
addOpenTypeFeaturesFromString(f, FEA)
f.save(sys.argv[3])
f.save(sys.argv[2])
data = bytearray(open(sys.argv[2], 'rb').read())
num = struct.unpack('>H', data[4:6])[0]
for i in range(num):
    tag, _, off, _ = struct.unpack('>4sIII', data[12 + 16 * i:28 + 16 * i])
    if tag == b'GPOS':
        gpos = off
lookups = gpos + struct.unpack('>H', data[gpos + 8:gpos + 10])[0]
count = struct.unpack('>H', data[lookups:lookups + 2])[0]
at = lookups + 2 + 2 * (count - 1)
lookup = lookups + struct.unpack('>H', data[at:at + 2])[0]
sub = lookup + struct.unpack('>H', data[lookup + 6:lookup + 8])[0]
data[sub:sub + 2] = struct.pack('>H', 3)
open(sys.argv[2], 'wb').write(data)
g = TTFont(sys.argv[1])
print(' '.join('%s %d' % (n, g.getGlyphID(n)) for n in 'abcvwxy'))
)PY";

// Stderr is merged into the returned text, so a tool's error message ends up in the failure output
// of the test that called it. The exit status is dropped, which leaves callers to judge success by
// the text alone.
std::string run(const std::string &cmd)
{
    std::string out;
    // If the pipe can't be opened the result is an empty string, which callers see as missing
    // output.
    if (FILE *p = popen((cmd + " 2>&1").c_str(), "r")) {
        char buf[4096];
        // A line longer than the buffer arrives in several pieces, and appending them joins it
        // again.
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

// Bit k set when the k-th widget is shown.
int shownMask(std::initializer_list<const QWidget *> widgets)
{
    // The first widget gets bit 0, so for edits passed as XPlc, YPlc, XAdv, YAdv the mask 0x5
    // means that XPlc and XAdv are shown. isHidden() is asked instead of isVisible() because the
    // latter is also false for a child whose window has not been shown.
    int mask = 0, bit = 1;
    for (const QWidget *w : widgets) {
        if (!w->isHidden())
            mask |= bit;
        bit <<= 1;
    }
    return mask;
}

// Keeps the order of the entries, so comparisons with the result check the sorting of a chooser as
// well as its contents.
QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Builds both fonts anew for each test and collects the application's messages while the test
// runs.
struct AdjustmentView : WidgetTest {
    QTemporaryDir dir;
    QString odd, clean;
    std::map<std::string, int> gid;
    MessageLog messages;
    QZOVMessageSink *previousSink = nullptr;

    void SetUp() override
    {
        WidgetTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        odd = dir.filePath(QStringLiteral("odd.ttf"));
        clean = dir.filePath(QStringLiteral("clean.ttf"));
        // The arguments after the script are the source font, the font with the PosFormat 3
        // subtable and the unpatched one, in the order the script reads them from sys.argv. It
        // prints name and id pairs on one line, which the loop below reads until the text ends.
        std::istringstream names(runPython(kBuild, {kDejaVuSans, odd.toStdString(), clean.toStdString()}));
        std::string name;
        int id = 0;
        while (names >> name >> id)
            gid[name] = id;
        // Seven names are printed, so any other number means that the script failed; its output is
        // then shown as the reason.
        ASSERT_EQ(gid.size(), 7u) << names.str();
        previousSink = messageSink();
        setMessageSink(&messages);
    }
    void TearDown() override
    {
        // The sink points to a member of this fixture, so it has to be taken out before the
        // fixture is destroyed.
        setMessageSink(previousSink);
        WidgetTest::TearDown();
    }
};

// The cell advance of a row's first item, in font units at the view's ppem.
double firstAdvance(OTFGPOSDisplay3 &view, int row, int upem)
{
    // The second item of a row is a child of the first, so its x position is the distance from the
    // first glyph, which is that glyph's advance in pixels. Multiplying by upem / ppem gives font
    // units: at 1024 ppem and 2048 units per em, 700 pixels are 1400 units. A row without a second
    // item gives -1.
    QZOVffItemText *text = view.m_text_view->itemText();
    const QZOVffCharacterItem *second = text->item(QZOVffItemText::Selection(row, 1));
    return second ? second->pos().x() * upem / view.m_ppem_spinbox->value() : -1;
}

} // namespace

// One view goes through all the cases, so each case also checks that nothing is left over from the
// lookup before it, such as the vertical direction of lookup 2 when lookup 3 follows.
TEST_F(AdjustmentView, LookupsOfEachFormatShowTheirAdjustmentsFieldsAndDirection)
{
    QZOVffOTF file(odd, 1);
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, 0);
    ASSERT_NE(font, nullptr);
    auto *lookups = dynamic_cast<QZOVffList *>(font->findNode("GPOS/LookupList"));
    ASSERT_NE(lookups, nullptr);
    const int a = gid["a"], b = gid["b"], c = gid["c"], w = gid["w"];
    // The step is the scroll bar position to inspect. It counts through all subtables, while the
    // number in the subtitle starts again in each: step 1 of lookup 3 is GIDPairValues#0 of
    // SubTable#1. Value records are ordered XPlc, YPlc, XAdv, YAdv. In the last case the shown
    // masks, the group flag and the label are placeholders, since the loop leaves that case before
    // it reads them.
    const struct {
        int lookup, count, step;
        const char *subtitle;
        int glyph1, glyph2;
        OTFGPOSDisplay3::ValueRecord value1, value2;
        int shown1, shown2; // XPlc, YPlc, XAdv, YAdv edits shown, bit by bit
        bool secondGroup;
        int direction;
        const char *glyphLabel;
    } cases[] = {
        {0, 3, 2, "SubTable#0, PosFormat 1 (one value for all glyphs), GIDValues#2.", c, -1, {0, 0, -50, 0}, {}, 0x4, 0,
         false, 1, "Glyph Index"},
        {1, 2, 1, "SubTable#0, PosFormat 2 (one value for each glyph), GIDValues#1.", b, -1, {5, 0, 30, 0}, {}, 0x5, 0,
         false, 1, "Glyph Index"},
        {2, 1, 0, "SubTable#0, PosFormat 1 (glyph index based), GIDPairValues#0.", a, b, {0, 0, 0, -70}, {}, 0x8, 0,
         true, 3, "Glyph Index"},
        {3, 2, 1, "SubTable#1, PosFormat 1 (glyph index based), GIDPairValues#0.", a, w, {0, 0, -40, 0}, {7, 0, 0, 0},
         0x4, 0x1, true, 1, "Glyph Index"},
        {5, 0, 0, "SubTable information not available.", -1, -1, {}, {}, -1, -1, true, 1, nullptr},
    };
    OTFGPOSDisplay3 view;
    // With 160 pixels per em, the distance between the two rows is expected to be 160 times the
    // view's width or height factor.
    view.m_ppem_spinbox->setValue(160);
    // As the viewer does before it hands over a lookup.
    view.setDirection(QZOV::WritingDirection(1));
    for (const auto &k : cases) {
        SCOPED_TRACE(k.lookup);
        // Without this, the note of an earlier lookup could be mistaken for one about the current
        // lookup.
        messages.lines.clear();
        // The same list pointer is passed each time; only its selection tells the view which
        // lookup is meant.
        ASSERT_TRUE(lookups->selectItem(k.lookup));
        view.setLookup(lookups);
        ASSERT_TRUE(view.acceptsLookup());
        EXPECT_EQ(view.adjustmentCount(), k.count);
        EXPECT_EQ(view.m_scrollBar->isEnabled(), k.count > 1);
        // Positions start at 0, so three adjustments give a maximum of 2. The std::max keeps the
        // empty lookup at 0 instead of -1.
        EXPECT_EQ(view.m_scrollBar->maximum(), std::max(k.count - 1, 0));
        // The direction follows the first adjustment of the lookup.
        EXPECT_EQ(int(view.direction()), k.direction);
        view.m_scrollBar->setValue(k.step);
        EXPECT_EQ(view.m_subtitle_label->text(), QString::fromLatin1(k.subtitle));
        EXPECT_EQ(view.glyph1(), k.glyph1);
        EXPECT_EQ(view.glyph2(), k.glyph2);
        EXPECT_EQ(view.value1(), k.value1);
        EXPECT_EQ(view.value2(), k.value2);
        if (k.count == 0) {
            // Joining the matching lines with '|' makes the comparison fail if the note is issued
            // twice.
            EXPECT_EQ(messages.lines.filter(QStringLiteral("[NOTE] 'GPOS' positioning")).join('|'),
                      QStringLiteral("[NOTE] 'GPOS' positioning format 3 not supported for lookup type 2."));
            EXPECT_FALSE(view.m_glyph1_combo->isEnabled());
            EXPECT_EQ(view.m_glyph1_combo->count(), 0);
            EXPECT_EQ(view.m_glyph2_combo->count(), 0);
            // A lookup without adjustments has no values or rows to check.
            continue;
        }
        EXPECT_TRUE(messages.lines.filter(QStringLiteral("[NOTE] 'GPOS' positioning")).isEmpty());
        EXPECT_EQ(view.m_glyph1_label->text(), QString::fromLatin1(k.glyphLabel));
        EXPECT_EQ(view.m_glyph1_edit->text().toInt(), k.glyph1);
        EXPECT_EQ(view.m_xadv1_edit->text().toInt(), k.value1[2]);
        EXPECT_EQ(shownMask({view.m_xplc1_edit, view.m_yplc1_edit, view.m_xadv1_edit, view.m_yadv1_edit}), k.shown1);
        EXPECT_EQ(shownMask({view.m_xplc1_label, view.m_yplc1_label, view.m_xadv1_label, view.m_yadv1_label}),
                  k.shown1);
        // The second group stays visible for every pair lookup, even if the second glyph has no
        // value of its own: lookup 2 shows the group but none of its four value edits, hence its
        // mask 0.
        EXPECT_EQ(view.m_glyph2_group->isHidden(), !k.secondGroup);
        if (k.secondGroup)
            EXPECT_EQ(shownMask({view.m_xplc2_edit, view.m_yplc2_edit, view.m_xadv2_edit, view.m_yadv2_edit}),
                      k.shown2);
        // Row 1 carries the values; row 0 is plain; vertical rows sit side by side.
        QZOVffItemText *text = view.m_text_view->itemText();
        const QZOVffCharacterItem *plain = text->item(QZOVffItemText::Selection(0, 0));
        const QZOVffCharacterItem *moved = text->item(QZOVffItemText::Selection(1, 0));
        ASSERT_TRUE(plain && moved);
        if (k.direction == 3)
            EXPECT_NEAR(moved->pos().x(), 160 * view.widthFactor(), 0.5);
        else
            EXPECT_NEAR(moved->pos().y(), 160 * view.heightFactor(), 0.5);
        // Each row holds one glyph for a single adjustment and two for a pair, so a second item
        // may exist only for lookup type 2.
        EXPECT_EQ(text->item(QZOVffItemText::Selection(1, 1)) != nullptr, view.lookupType() == 2);
    }
    EXPECT_EQ(comboItems(view.m_glyph1_combo), QStringList{}) << "format 3 leaves the choosers empty";
}

TEST_F(AdjustmentView, ClassPairsOfferTheGlyphsOfTheirClassesAndKeepAChosenGlyph)
{
    // fontTools works out the expected class pairs independently of the view. The first line is
    // the number of pairs; each further line has both classes, the glyphs of each and the
    // XAdvance. An empty first class is written as '-' so that the line still has five fields to
    // read. For class 0 of the second glyph, '#' and a count stand in for the long list of names.
    const std::string expected = runPython(R"PY(import sys
from fontTools.ttLib import TTFont
st = TTFont(sys.argv[1])['GPOS'].table.LookupList.Lookup[4].SubTable[0]
cov = set(st.Coverage.glyphs)
c1 = st.ClassDef1.classDefs
print(st.Class1Count * st.Class2Count)
for i in range(st.Class1Count):
    for j in range(st.Class2Count):
        g1 = sorted(g for g in cov if c1.get(g, 0) == i)
        listed = st.ClassDef2.classDefs
        g2 = ','.join(sorted(g for g, k in listed.items() if k == j)) if j else '#%d' % (
            len(TTFont(sys.argv[1]).getGlyphOrder()) - len(listed))
        r = st.Class1Record[i].Class2Record[j].Value1
        print(i, j, ','.join(g1) or '-', g2, getattr(r, 'XAdvance', 0))
)PY",
                                           {clean.toStdString()});
    QZOVffOTF file(clean, 1);
    auto *lookups = dynamic_cast<QZOVffList *>(QZOVffOTF::fontNodeOf(&file, 0)->findNode("GPOS/LookupList"));
    ASSERT_NE(lookups, nullptr);
    ASSERT_TRUE(lookups->selectItem(4));
    OTFGPOSDisplay3 view;
    view.setLookup(lookups);
    std::istringstream lines(expected);
    int count = 0;
    lines >> count;
    // If the script fails, no count can be read and this stops the test, with the script's output
    // as the message.
    ASSERT_EQ(view.adjustmentCount(), count) << expected;
    int c1 = 0, c2 = 0, xadv = 0;
    std::string g1, g2;
    int checked = 0;
    while (lines >> c1 >> c2 >> g1 >> g2 >> xadv) {
        // Both classes are packed into one trace number: classes 1 and 2 appear as 102.
        SCOPED_TRACE(c1 * 100 + c2);
        // The script runs through the second class in its inner loop, so the line number is also
        // the adjustment number. With three second classes, the pair (1, 0) would be adjustment 3.
        view.m_scrollBar->setValue(checked);
        ASSERT_EQ(view.currentAdjustment(), checked);
        EXPECT_TRUE(view.m_subtitle_label->text().endsWith(
            QStringLiteral("PosFormat 2 (glyph class based), ClassPairValues#%1.").arg(checked)));
        EXPECT_EQ(view.m_glyph1_label->text(), QStringLiteral("Class Value"));
        EXPECT_EQ(view.class1(), c1);
        EXPECT_EQ(view.class2(), c2);
        EXPECT_EQ(view.m_glyph1_edit->text().toInt(), c1);
        EXPECT_EQ(view.value1()[2], xadv);
        EXPECT_EQ(comboItems(view.m_glyph1_combo).join(',').toStdString(), g1 == "-" ? "" : g1);
        // Class 0 of the second class definition is every glyph it does not list.
        if (g2[0] == '#')
            EXPECT_EQ(std::to_string(view.glyphList2().size()), g2.substr(1));
        else
            EXPECT_EQ(comboItems(view.m_glyph2_combo).join(',').toStdString(), g2);
        ++checked;
    }
    // Reading stops at the first line that doesn't parse, so this makes sure that no class pair
    // was skipped.
    EXPECT_EQ(checked, count);

    // Choosing the second glyph of class 1 redraws it; a step to another
    // class pair keeps the glyph while the class still offers it.
    int withTwo = -1;
    // Takes the first class pair that offers another first glyph to choose and has a second glyph
    // to draw next to it.
    for (int i = 0; i < count && withTwo < 0; ++i) {
        view.m_scrollBar->setValue(i);
        if (view.glyphList1().size() > 1 && view.glyphList2().size() > 0)
            withTwo = i;
    }
    ASSERT_GE(withTwo, 0);
    EXPECT_TRUE(view.m_glyph1_combo->isEnabled());
    // The id is kept rather than the index, because the lists belong to the current class pair and
    // the check after the step needs the glyph itself.
    const int chosen = view.glyphList1()[1];
    view.m_glyph1_combo->setCurrentIndex(1);
    // QComboBox emits activated() only for a user's choice, not for setCurrentIndex(), so the
    // signal is sent by hand.
    emit view.m_glyph1_combo->activated(1);
    EXPECT_EQ(view.glyph1(), chosen);
    emit view.m_glyph1_combo->highlighted(99);
    EXPECT_EQ(view.glyph1(), -1) << "an entry outside the list shows no glyph";
    // The empty cell keeps its place, painting neither glyph nor placeholder,
    // while the glyph after it, its child item, stays painted.
    for (int row = 0; row < 2; ++row) {
        QZOVffItemText *text = view.m_text_view->itemText();
        const QZOVffCharacterItem *empty = text->item(QZOVffItemText::Selection(row, 0));
        const QZOVffCharacterItem *next = text->item(QZOVffItemText::Selection(row, 1));
        ASSERT_TRUE(empty && next);
        // The empty cell can't simply be hidden, as Qt hides the children of an invisible graphics
        // item and the next glyph would vanish with it.
        EXPECT_TRUE(empty->flags() & QGraphicsItem::ItemHasNoContents);
        EXPECT_FALSE(next->flags() & QGraphicsItem::ItemHasNoContents);
        EXPECT_TRUE(next->isVisible());
    }
    // Brings back the chosen glyph, which the highlighted entry had replaced with -1, before the
    // step is tested.
    emit view.m_glyph1_combo->activated(1);
    // Steps forward, or back if the pair found is the last one.
    const int other = withTwo + 1 < count ? withTwo + 1 : withTwo - 1;
    view.m_scrollBar->setValue(other);
    if (std::find(view.glyphList1().begin(), view.glyphList1().end(), chosen) != view.glyphList1().end())
        EXPECT_EQ(view.glyph1(), chosen);
}

TEST_F(AdjustmentView, AdjustedRowAdvanceMatchesHarfBuzzKerning)
{
    // hb-shape with and without 'kern' gives the adjusted and the plain advance of "A" before "V".
    const auto advanceOfA = [](const char *features) {
        // hb-shape prints glyphs in the form [36+1300|57+1400] with these options, so the scan
        // picks up the id and the advance of the first glyph. Any other output, such as an error
        // message, gives -1.
        const std::string out = run(std::string("hb-shape --no-glyph-names --no-clusters ") + features + " " +
                                    kDejaVuSans + " AV");
        int g = 0, adv = 0;
        return std::sscanf(out.c_str(), "[%d+%d", &g, &adv) == 2 ? adv : -1;
    };
    const int kerned = advanceOfA(""), plain = advanceOfA("--features=-kern");
    ASSERT_GT(kerned, 0);
    // If both advances were equal, the comparison below could not tell an adjusted row from a
    // plain one.
    ASSERT_NE(kerned, plain);
    QZOVffOTF file(QString::fromLatin1(kDejaVuSans), 1);
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, 0);
    auto *lookups = dynamic_cast<QZOVffList *>(font->findNode("GPOS/LookupList"));
    ASSERT_NE(lookups, nullptr);
    const int upem = font->intValue("head/Struct/unitsPerEm");
    ASSERT_GT(upem, 0);
    // These are the ids of "A" and "V" in kDejaVuSans; another font would need its own.
    const int gidA = 36, gidV = 57;
    OTFGPOSDisplay3 view;
    // A large size keeps rounding to pixels small: with 2048 units per em one pixel is two units,
    // which is the tolerance used below.
    view.m_ppem_spinbox->setValue(1024);
    bool found = false;
    for (int l = 0; l < int(lookups->count()) && !found; ++l) {
        ASSERT_TRUE(lookups->selectItem(l));
        // The type is read through the list's selected lookup, so the selection has to be made
        // first. Only pair lookups can hold "A" before "V".
        if (lookups->intValue("LookupType") != 2)
            continue;
        view.setLookup(lookups);
        for (int n = 0; n < view.adjustmentCount() && !found; ++n) {
            view.m_scrollBar->setValue(n);
            const auto &l1 = view.glyphList1(), &l2 = view.glyphList2();
            const auto i1 = std::find(l1.begin(), l1.end(), gidA), i2 = std::find(l2.begin(), l2.end(), gidV);
            // The pair may also be covered by an adjustment that leaves the advance alone, so
            // those with an XAdvance of 0 are passed over.
            if (i1 == l1.end() || i2 == l2.end() || view.value1()[2] == 0)
                continue;
            found = true;
            // A class pair can offer many glyphs on each side, so both have to be chosen by their
            // place in the lists before the advances are compared.
            emit view.m_glyph1_combo->activated(int(i1 - l1.begin()));
            emit view.m_glyph2_combo->activated(int(i2 - l2.begin()));
            ASSERT_EQ(view.glyph1(), gidA);
            ASSERT_EQ(view.glyph2(), gidV);
            // Row 0 has to match the shaping without 'kern' and row 1 the shaping with it.
            EXPECT_NEAR(firstAdvance(view, 0, upem), plain, 2.0);
            EXPECT_NEAR(firstAdvance(view, 1, upem), kerned, 2.0);
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(AdjustmentView, EditedValueIsSavedAndOtherRecordsStay)
{
    {
        // Opened without the second argument that the other tests pass, as this test needs values
        // that can be edited.
        QZOVffOTF file(clean);
        auto *lookups = dynamic_cast<QZOVffList *>(QZOVffOTF::fontNodeOf(&file, 0)->findNode("GPOS/LookupList"));
        ASSERT_NE(lookups, nullptr);
        ASSERT_TRUE(lookups->selectItem(3));
        OTFGPOSDisplay3 view;
        view.setLookup(lookups);
        ASSERT_EQ(view.value1()[2], -80);
        ASSERT_TRUE(view.m_xadv1_edit->isEnabled()) << "a writable file's values are editable";
        const double before = firstAdvance(view, 1, 2048);
        // QLineEdit doesn't emit editingFinished() when its text is set from code, so it is sent
        // by hand to commit the value.
        view.m_xadv1_edit->setText(QStringLiteral("-120"));
        emit view.m_xadv1_edit->editingFinished();
        // The edit went into the node; the view read it back and redrew.
        EXPECT_EQ(view.value1()[2], -120);
        // Going from -80 to -120 shortens the advance by 40 units.
        EXPECT_NEAR(firstAdvance(view, 1, 2048), before - 40, 1.0);
        EXPECT_EQ(view.currentAdjustment(), 0);
        ASSERT_EQ(file.saveAs(dir.filePath(QStringLiteral("saved.ttf"))), 1);
    }
    const QString saved = dir.filePath(QStringLiteral("saved.ttf"));
    // Prints one entry for each pair in lookup 3, as second glyph, XAdvance of the first value and
    // XPlacement of the second, with 0 for a missing value.
    const std::string values = runPython(R"PY(import sys
from fontTools.ttLib import TTFont
out = []
for s in TTFont(sys.argv[1])['GPOS'].table.LookupList.Lookup[3].SubTable:
    for ps in s.PairSet:
        for r in ps.PairValueRecord:
            v1, v2 = r.Value1, getattr(r, 'Value2', None)
            out.append('%s:%d:%d' % (r.SecondGlyph, getattr(v1, 'XAdvance', 0), getattr(v2, 'XPlacement', 0) if v2 else 0))
print(' '.join(out))
)PY",
                                         {saved.toStdString()});
    // Only the edited pair may change; the pair with "w", which lies in the other subtable, keeps
    // both of its values.
    EXPECT_EQ(values, "v:-120:0 w:-40:7");
    // ots-sanitize reads the whole saved file, which also shows whether the tables around the
    // edited value are still well formed.
    const std::string ots = run("ots-sanitize '" + saved.toStdString() + "'");
    EXPECT_NE(ots.find("File sanitized successfully"), std::string::npos) << ots;
}

TEST_F(AdjustmentView, ViewerShowsTheAdjustmentViewForSingleAndPairLookups)
{
    QZOVffOTF file(clean, 1);
    OTFLayoutDisplay viewer(nullptr, Qt::Window);
    viewer.setOTF(&file, 0);
    // The build script removes GSUB and adds only positioning rules, which is why layout 0 is
    // expected to be GPOS.
    viewer.selectSubTableView(2);
    viewer.selectLayout(0);
    ASSERT_EQ(viewer.tableTag(), QStringLiteral("GPOS"));
    viewer.selectScript(0);
    viewer.selectFeature(0);
    // Lookups 0 and 1 are single adjustments, 2 to 4 are pairs, and all of them belong to the one
    // feature selected above.
    for (int l = 0; l < 5; ++l) {
        SCOPED_TRACE(l);
        viewer.selectLookup(l);
        // The widget is fetched again after each selection, and the cast gives null if the viewer
        // shows a different kind of view for the lookup.
        auto *view = qobject_cast<OTFGPOSDisplay3 *>(viewer.imageWidget());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->lookupIndex(), viewer.lookupIndex());
        EXPECT_FALSE(view->isHidden());
        EXPECT_GT(view->adjustmentCount(), 0);
    }
}
