/*
 * Tests the mark attachment view and its drag function on a generated font whose anchors are known
 * numbers, and on installed fonts against the positions hb-shape computes. SetUp() runs the build
 * script, which writes the font and prints glyph ids by name; a test then opens a font, selects an
 * item in its GPOS LookupList node and gives that node to the view. Drawn glyphs are addressed by
 * selections: S(row, column) is a base and S(row, column, 0) the mark on it. Redrawing can replace
 * these items, so the tests fetch them again after a change.
 */
#include "appfixture.h"
#include "glyphfixtures.h"
#include "otfgposdisplay4.h"
#include "otfgposdisplay4function.h"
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
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <map>
#include <sstream>

namespace {

using S = QZOVffItemText::Selection;

// FreeSerif (1000 units per em) without its layout tables, given five mark
// attachment lookups: 129 bases with one mark, 16 bases with 8 marks, two
// subtables with a base that lacks the anchor of one mark class, a
// mark-to-ligature lookup with 3 components, a mark-to-mark lookup and a
// lookup whose mark (the degree sign) has an advance.
// Prints the glyph ids of the glyphs used by short names.
const char *kBuild = R"PY(import sys
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
f = TTFont(sys.argv[1])
cmap = f.getBestCmap()
g = lambda cp: cmap[cp]
letters = [cmap[c] for c in list(range(0x41, 0x5B)) + list(range(0x61, 0x7B)) + list(range(0xC0, 0x17F)) if c in cmap and c not in (0xD7, 0xF7)]
many = ' '.join(letters[:129])
square = ' '.join(letters[:16])
FEA = '''
languagesystem DFLT dflt;
languagesystem latn dflt;
markClass [%(m0)s] <anchor 0 500> @ONE;
markClass [%(m1)s %(m2)s %(m3)s %(m4)s %(m5)s %(m6)s %(m7)s %(m8)s] <anchor 10 510> @EIGHT;
markClass [%(ma)s] <anchor 20 520> @TOP;
markClass [%(mb)s] <anchor 30 -40> @BOTTOM;
markClass [%(ml)s] <anchor 40 530> @LIG;
markClass [%(mm)s] <anchor 50 540> @MK;
markClass [%(deg)s] <anchor 100 400> @SP;
lookup MANY { pos base [%(many)s] <anchor 250 700> mark @ONE; } MANY;
lookup SQUARE { pos base [%(square)s] <anchor 260 710> mark @EIGHT; } SQUARE;
lookup TWO { pos base %(a)s <anchor 270 720> mark @TOP <anchor 280 -30> mark @BOTTOM; pos base %(b)s <anchor 290 730> mark @TOP; } TWO;
lookup LIG { pos ligature %(f)s <anchor 100 700> mark @LIG ligComponent <anchor 300 710> mark @LIG ligComponent <anchor 500 720> mark @LIG; pos ligature %(e)s <anchor 110 600> mark @LIG; } LIG;
lookup MKMK { pos mark %(m0)s <anchor 60 900> mark @MK; } MKMK;
lookup SPACING { pos base [%(a)s %(b)s] <anchor 250 700> mark @SP; } SPACING;
feature mark { lookup MANY; lookup SQUARE; lookup TWO; lookup LIG; lookup SPACING; } mark;
feature mkmk { lookup MKMK; } mkmk;
''' % dict(many=many, square=square, m0=g(0x300), m1=g(0x301), m2=g(0x302), m3=g(0x303), m4=g(0x304), m5=g(0x306), m6=g(0x307), m7=g(0x308), m8=g(0x309), ma=g(0x30A), mb=g(0x323), ml=g(0x30B), mm=g(0x30C), a=g(0x61), b=g(0x62), c=g(0x63), f=g(0x66), e=g(0x65), deg=g(0xB0))
for t in ['GSUB', 'GPOS', 'GDEF', 'kern']:
    if t in f:
        del f[t]
addOpenTypeFeaturesFromString(f, FEA)
import copy
two = f['GPOS'].table.LookupList.Lookup[2]
two.SubTable.append(copy.deepcopy(two.SubTable[0]))
two.SubTableCount = 2
f.save(sys.argv[2])
o = TTFont(sys.argv[2])
names = {'grave': 0x300, 'acute': 0x301, 'a': 0x61, 'b': 0x62, 'c': 0x63, 'ring': 0x30A, 'dotbelow': 0x323,
         'dblacute': 0x30B, 'caron': 0x30C, 'f': 0x66, 'e': 0x65, 'A': 0x41, 'degree': 0xB0}
print(' '.join('%s %d' % (k, o.getGlyphID(g(v))) for k, v in names.items()))
)PY";

// Returns standard output and error together. The exit status is not passed on and a command that
// cannot be started gives an empty string, so callers have to judge by the text.
std::string run(const std::string &cmd)
{
    std::string out;
    if (FILE *p = popen((cmd + " 2>&1").c_str(), "r")) {
        char buf[4096];
        // A line longer than the buffer arrives in several pieces, which the appending joins
        // again.
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

struct MarkView : WidgetTest {
    QTemporaryDir dir;
    QString fixture;
    // Reading with [] adds an unknown name with id 0 instead of failing, so names used in the
    // tests must be among those kBuild prints.
    std::map<std::string, int> gid;
    MessageLog messages;
    // Whatever sink was set before the test, kept so that TearDown() can put it back.
    QZOVMessageSink *previousSink = nullptr;

    void SetUp() override
    {
        WidgetTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        fixture = dir.filePath(QStringLiteral("marks.otf"));
        std::istringstream out(runPython(kBuild, {kFreeSerif, fixture.toStdString()}));
        std::string name;
        int id = 0;
        // The script prints "name id" pairs on one line; reading stops at the first thing that is
        // not such a pair.
        while (out >> name >> id)
            gid[name] = id;
        // kBuild prints 13 names. An error text from Python would not yield that many pairs, so
        // this stops the test before it works with a missing font.
        ASSERT_EQ(gid.size(), 13u) << out.str();
        previousSink = messageSink();
        setMessageSink(&messages);
    }
    void TearDown() override
    {
        // Has to happen before the fixture object is destroyed, because the current sink points to
        // its member messages.
        setMessageSink(previousSink);
        WidgetTest::TearDown();
    }
};

// Gives null when the file has no font node 0 as well as when the path leads to no list, so
// callers need one assertion. Select an item on the result before passing it to setLookup().
QZOVffList *gposLookups(QZOVffOTF &file)
{
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, 0);
    return font ? dynamic_cast<QZOVffList *>(font->findNode("GPOS/LookupList")) : nullptr;
}

} // namespace

// One view goes through all lookups in turn, so lists, titles or a spin box left over from the
// previous lookup would show as a difference.
TEST_F(MarkView, LookupsOfEachTypeListTheirGlyphsAndLimitTheMode)
{
    QZOVffOTF file(fixture, 1);
    QZOVffList *lookups = gposLookups(file);
    ASSERT_NE(lookups, nullptr);
    // savedMode is what is asked for before the lookup is set, mode what the view makes of it: 0
    // lies below the range and becomes 1, and 4 stays 4 as long as marks times bases is at most
    // 128. Glyphs are listed in coverage order, so "e" with 1 component comes before "f", although
    // the feature text names "f" first.
    const struct {
        int lookup, savedMode, mode, marks, bases;
        const char *markTitle, *mark, *baseTitle, *base;
        int components; // of the first base, -1 when the spin box is hidden
        bool warned;
    } cases[] = {
        // 129 x 1 > 128 gives 3, 129 bases give 2, 1 mark keeps 2.
        {0, 4, 2, 1, 129, "Mark Glyph (#0,GID=%1,Class=0)", "grave", "Base Glyph (#0,GID=%1)", "A", -1, false},
        // Exactly 128 pairs keep mode 4.
        {1, 4, 4, 8, 16, nullptr, nullptr, "Base Glyph (#0,GID=%1)", "A", -1, false},
        {1, 0, 1, 8, 16, nullptr, nullptr, "Base Glyph (#0,GID=%1)", "A", -1, false},
        {2, 3, 3, 2, 2, "Mark Glyph (#0,GID=%1,Class=0)", "ring", "Base Glyph (#0,GID=%1)", "a", -1, true},
        {3, 4, 4, 1, 2, "Mark Glyph (#0,GID=%1,Class=0)", "dblacute", "Ligature Glyph (#0,GID=%1)", "e", 1, false},
        {4, 2, 2, 1, 1, "Mark1 Glyph (#0,GID=%1,Class=0)", "caron", "Mark2 Glyph (#0,GID=%1)", "grave", -1, false},
    };
    OTFGPOSDisplay4 view;
    for (const auto &k : cases) {
        // Lookup and saved mode in one number: 14 is lookup 1 with mode 4.
        SCOPED_TRACE(k.lookup * 10 + k.savedMode);
        // Emptied per case, so the warning count at the end belongs to this lookup alone.
        messages.lines.clear();
        view.setGlyphMode(k.savedMode);
        ASSERT_TRUE(lookups->selectItem(k.lookup));
        view.setLookup(lookups);
        ASSERT_TRUE(view.acceptsLookup());
        EXPECT_EQ(view.glyphMode(), k.mode);
        EXPECT_EQ(int(view.markList().size()), k.marks);
        EXPECT_EQ(view.m_mark_combo->count(), k.marks);
        EXPECT_EQ(view.m_base_combo->count(), k.bases);
        // With a single mark there is nothing to choose, so the combo is disabled.
        EXPECT_EQ(view.m_mark_combo->isEnabled(), k.marks > 1);
        // The rows without a mark title have a null name too, and a null pointer must not reach
        // gid[], which would build a string from it.
        if (k.markTitle)
            EXPECT_EQ(view.m_mark_group->title(), QString::fromLatin1(k.markTitle).arg(gid[k.mark]));
        EXPECT_EQ(view.m_base_group->title(), QString::fromLatin1(k.baseTitle).arg(gid[k.base]));
        // Asks isHidden() because the view is not shown in this test, and isVisible() would then
        // be false in every case.
        EXPECT_EQ(view.m_component_spin->isHidden(), k.components < 0);
        // The spin box counts from 0, so 1 component gives a maximum of 0.
        if (k.components >= 0)
            EXPECT_EQ(view.m_component_spin->maximum(), k.components - 1);
        // The fields show the font's anchors of the current pair.
        EXPECT_EQ(view.m_xmark_edit->text().toInt(), view.markList().front().x);
        // "none" is the text for a pair without an anchor; the first mark and first base of these
        // lookups do have one.
        EXPECT_NE(view.m_xbase_edit->text(), QStringLiteral("none")) << view.m_xbase_edit->text().toStdString();
        // Lookup 2 is the one with a second subtable, which the build script adds as a copy of the
        // first.
        EXPECT_EQ(messages.lines.filter(QStringLiteral("[WARNING] More than 1 subtables per attachment lookup not supported."))
                      .size(),
                  k.warned ? 1 : 0);
    }
    // The ligature with 3 components: the spin box offers 0 to 2, each
    // component has its own anchor and mode 3 shows the ligature once per
    // component.
    ASSERT_TRUE(lookups->selectItem(3));
    view.setGlyphMode(3);
    view.setLookup(lookups);
    // Qt emits activated() for a choice made by the user and not for setCurrentIndex(), so the
    // test sends the signal itself. Item 1 is "f", the ligature with 3 components.
    emit view.m_base_combo->activated(1);
    EXPECT_EQ(view.m_base_group->title(), QStringLiteral("Ligature Glyph (#1,GID=%1)").arg(gid["f"]));
    EXPECT_EQ(view.m_component_spin->maximum(), 2);
    // The x values of the three ligature anchors in the feature text.
    const int xs[] = {100, 300, 500};
    for (int j = 0; j < 3; ++j) {
        view.m_component_spin->setValue(j);
        EXPECT_EQ(view.m_xbase_edit->text().toInt(), xs[j]) << j;
    }
    const auto &bases = view.basesForClass(0);
    ASSERT_EQ(bases.size(), 4u);
    EXPECT_EQ(view.m_text_view->itemText()->count(S(0)), 4);
    // Entry 0 is "e" with its single component 0. Entries 1 to 3 are "f" with components 0, 1 and
    // 2, which is c - 1.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(bases[size_t(c)].component, c == 0 ? 0 : c - 1);

    // Another table's lookup binds nothing: empty lists and plain titles.
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, 0);
    view.setLookup(font->findNode("GPOS/FeatureList"));
    EXPECT_FALSE(view.acceptsLookup());
    EXPECT_TRUE(view.markList().empty());
    EXPECT_EQ(view.m_mark_combo->count(), 0);
    EXPECT_EQ(view.m_base_combo->count(), 0);
    EXPECT_EQ(view.m_mark_group->title(), QStringLiteral("Mark Glyph"));
    EXPECT_EQ(view.m_base_group->title(), QStringLiteral("Base Glyph"));
    EXPECT_EQ(view.m_text_view->itemText()->count(S()), 0);
}

// Mode 3's row is read from the list's flat entries, not item by item through
// the nodes: each class gets the anchors the feature file gave (a base without
// one is drawn alone), and an anchor just typed into the base field shows in
// the row.
TEST_F(MarkView, EachBaseOfTheRowHasItsAnchorForTheMarkClassAndTypedValuesStay)
{
    QZOVffOTF file(fixture, 1);
    QZOVffList *lookups = gposLookups(file);
    ASSERT_TRUE(lookups && lookups->selectItem(2));
    OTFGPOSDisplay4 view;
    view.setGlyphMode(3);
    view.setLookup(lookups);
    ASSERT_EQ(view.markList().size(), 2u);
    // The class numbers are read from the view and not assumed, as the feature compiler assigns
    // them. The lookup has two marks, so one that is not the ring must be the dot below.
    std::map<std::string, int> classOf;
    for (const OTFGPOSDisplay4::GlyphEntry &m : view.markList())
        classOf[m.gid == gid["ring"] ? "ring" : "dotbelow"] = m.cls;
    ASSERT_EQ(classOf.size(), 2u);
    const struct {
        const char *mark, *base;
        int x, y;
        bool anchored;
    } cases[] = {
        {"ring", "a", 270, 720, true}, {"ring", "b", 290, 730, true},
        {"dotbelow", "a", 280, -30, true}, {"dotbelow", "b", 0, 0, false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.mark) + " on " + k.base);
        const int cls = classOf[k.mark];
        const auto &bases = view.basesForClass(cls);
        ASSERT_EQ(bases.size(), 2u);
        // Compared as std::string, because == on two char pointers would compare addresses.
        const size_t c = k.base == std::string("a") ? 0 : 1;
        EXPECT_EQ(bases[c].gid, gid[k.base]);
        EXPECT_EQ(bases[c].index, int(c));
        EXPECT_EQ(bases[c].x, k.x);
        EXPECT_EQ(bases[c].y, k.y);
        // A base without an anchor for the class keeps its entry, with class -1 and coordinates 0,
        // so index and column still agree with the base's place in the list.
        EXPECT_EQ(bases[c].cls, k.anchored ? cls : -1);
    }
    // Mark "ring" on base "b" in mode 1: its X typed, then mode 3 reads the
    // row of that class for the first time, with the typed value not yet
    // stored into the list.
    view.setGlyphMode(1);
    // This range keeps both bases, so base 1 is still "b".
    view.setBaseSelection(QStringLiteral("0-1"));
    // The ring stands at position 0 if the first mark has its class, otherwise at 1.
    view.selectMarkGlyph(classOf["ring"] == view.markList()[0].cls ? 0 : 1);
    view.selectBaseGlyph(1);
    view.m_xbase_edit->setText(QStringLiteral("333"));
    // setText() does not emit editingFinished(), so the test does it in place of the Enter key.
    emit view.m_xbase_edit->editingFinished();
    view.setGlyphMode(3);
    view.selectGlyphMode(true);
    EXPECT_EQ(view.basesForClass(classOf["ring"])[1].x, 333);
    // The neighbour in the same row keeps the font's 270, so the typed value went to base "b"
    // alone.
    EXPECT_EQ(view.basesForClass(classOf["ring"])[0].x, 270);
    QZOVffItemText *text = view.m_text_view->itemText();
    ASSERT_NE(text->item(S(0, 1)), nullptr);
    EXPECT_EQ(text->item(S(0, 1))->anchorPoints().front().x, 333);
    EXPECT_EQ(view.m_xbase_edit->text(), QStringLiteral("333"));
}

namespace {

// The scene position of an item's first anchor point.
QPointF anchorOnScene(const QZOVffCharacterItem *item)
{
    // The anchor is in font units: toDevice() turns it into the item's own coordinates and
    // mapToScene() adds where the item stands. The item must have at least one anchor point, as
    // front() on an empty list is undefined.
    const QZOVffCharacter::AnchorPoint a = item->anchorPoints().front();
    return item->mapToScene(item->paintMapping().toDevice(QPointF(a.x, a.y)));
}

// Per row, per item: base glyph, "+" and mark glyph when the mark is drawn
// on it, "-" when it is left blank, nothing when there is none.
std::string previewText(QZOVffItemText *text, std::map<int, std::string> &names)
{
    std::string out;
    // count() works by level: S() gives the number of rows, S(r) the items in row r, and S(r, c)
    // the marks attached to one item.
    for (int r = 0; r < text->count(S()); ++r) {
        if (r)
            out += " / ";
        for (int c = 0; c < text->count(S(r)); ++c) {
            const QZOVffCharacterItem *base = text->item(S(r, c));
            out += (c ? " " : "") + names[int(base->gid())];
            // No child at all, so just the base's name is written, as for "b" in "a+dotbelow b".
            if (text->count(S(r, c)) == 0)
                continue;
            const QZOVffCharacterItem *mark = text->item(S(r, c, 0));
            // A mark can be present but blank: its flags are then 0 and it is written as "-".
            out += mark->showFlags() ? "+" + names[int(mark->gid())] : "-";
        }
    }
    return out;
}

} // namespace

TEST_F(MarkView, EveryModeDrawsEachMarkOnItsBaseAnchor)
{
    QZOVffOTF file(fixture, 1);
    QZOVffList *lookups = gposLookups(file);
    ASSERT_NE(lookups, nullptr);
    // gid turned round, so that previewText() can write names for the glyph ids it finds.
    std::map<int, std::string> names;
    for (const auto &[name, id] : gid)
        names[id] = name;
    // Lookup 2: a has anchors for ring (class 0) and dotbelow (class 1), b only for ring.
    const struct {
        // Mode 1 shows one pair, mode 2 one base with each mark, mode 3 one mark on each base, and
        // mode 4 a row per mark with a column per base. For a pair without an anchor, modes 1 and
        // 2 keep a blank mark ("b-"), while modes 3 and 4 draw the base alone ("b").
        int mode, mark, base;
        const char *preview;
    } cases[] = {
        {1, 0, 0, "a+ring"},
        {1, 1, 1, "b-"},
        {2, 0, 0, "a+ring a+dotbelow"},
        {2, 0, 1, "b+ring b-"},
        {3, 0, 0, "a+ring b+ring"},
        {3, 1, 0, "a+dotbelow b"},
        {4, 0, 0, "a+ring b+ring / a+dotbelow b"},
    };
    ASSERT_TRUE(lookups->selectItem(2));
    OTFGPOSDisplay4 view;
    view.m_ppem_spin->setValue(100);
    view.setDirection(QZOV::WritingDirection(1));
    view.setLookup(lookups);
    QZOVffItemText *text = view.m_text_view->itemText();
    for (const auto &k : cases) {
        SCOPED_TRACE(std::to_string(k.mode) + k.preview);
        view.setGlyphMode(k.mode);
        view.selectMarkGlyph(k.mark);
        view.selectBaseGlyph(k.base);
        view.updatePreview();
        EXPECT_EQ(previewText(text, names), k.preview);
        // Visits bases and marks alike; isComponent() tells a mark's position from a base's, and
        // itemOf() leads from the mark to its base.
        for (QZOVffItemText::Iterator i(text); !i.atEnd(); i.next()) {
            const S p = i.position();
            QZOVffCharacterItem *base = text->item(p.itemOf());
            // Only a base drawn with its mark shows its anchor point.
            if (!p.isComponent()) {
                // Flag 0x10000 is what makes the anchor point visible. The count is tested first,
                // so child(0) is not asked for on a base that stands alone.
                EXPECT_EQ(bool(base->showFlags() & 0x10000),
                          text->count(p) == 1 && text->item(p.child(0))->showFlags() != 0);
                continue;
            }
            const QZOVffCharacterItem *mark = text->item(p);
            if (!mark->showFlags())
                continue;
            // The rule of mark attachment: the mark is moved until its anchor lies on the base's.
            // Both points are compared in the scene because each item has its own position and
            // mapping.
            const QPointF b = anchorOnScene(base), m = anchorOnScene(mark);
            EXPECT_NEAR(b.x(), m.x(), 1e-6);
            EXPECT_NEAR(b.y(), m.y(), 1e-6);
            // The anchors are the font's.
            EXPECT_EQ(mark->anchorPoints().front().label, base->anchorPoints().front().label);
        }
    }
    // Mode 4 rows stand one glyph box plus the spacing apart.
    const double h = view.heightFactor() / 1.05, s = 0.05;
    // Works on the rows of the last case, which is mode 4. The view's height factor contains 5
    // percent extra, which h takes out again; with h = 1.2 the second row would start 125 pixels
    // below the first at 100 pixels per em.
    EXPECT_NEAR(text->item(S(1, 0))->pos().y(), (h + s) * 100, 1e-6);
    // The base anchors are those of the fea source.
    view.setGlyphMode(3);
    // Draws the row for the mode just set, so S(0, 1) is now base "b" with the ring.
    view.selectMarkGlyph(0);
    const QZOVffCharacter::AnchorPoint a = text->item(S(0, 1))->anchorPoints().front();
    // After the coordinates come the mark class and the ligature component, both 0 here.
    EXPECT_EQ(std::vector<int>({a.x, a.y, a.label, a.data}), std::vector<int>({290, 730, 0, 0}));
}

// Uses mode 2 on a lookup with 8 marks, which gives 8 copies of one base and so a single advance
// width for the whole row.
TEST_F(MarkView, SpacingMovesEachFurtherCopyOfTheBaseByAPartOfTheEm)
{
    QZOVffOTF file(fixture, 1);
    QZOVffList *lookups = gposLookups(file);
    ASSERT_TRUE(lookups && lookups->selectItem(1));
    OTFGPOSDisplay4 view;
    view.m_ppem_spin->setValue(100);
    view.setGlyphMode(2);
    view.setLookup(lookups);
    QZOVffItemText *text = view.m_text_view->itemText();
    // The spin box counts hundredths of an em: 100 adds 1 em, which is 100 pixels at this size,
    // and 5 adds 5 pixels. In direction 2 both the advance and the extra are negative.
    const struct {
        int direction, spacing;
        double extra; // beyond the advance, in ems
    } cases[] = {{1, 0, 0}, {1, 100, 1}, {2, 0, 0}, {2, 100, -1}, {1, 5, 0.05}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.direction * 1000 + k.spacing);
        view.setDirection(QZOV::WritingDirection(k.direction));
        view.m_spacing_spin->setValue(k.spacing);
        ASSERT_EQ(text->count(S(0)), 8);
        const QZOVffCharacterItem *first = text->item(S(0, 0));
        // The same offset is expected for copies 1 to 7, so pos() counts from the copy before and
        // not from the start of the row.
        const double advance = first->cellWidthOnDevice() * (k.direction == 2 ? -1 : 1);
        for (int c = 1; c < 8; ++c)
            EXPECT_NEAR(text->item(S(0, c))->pos().x(), advance + k.extra * 100, 1e-6) << c;
    }
}

namespace {

// hb-shape's place of every mark of a mark-to-base or mark-to-mark lookup
// on each of its first bases, as "row column dx dy" in font units relative to
// the base's origin: rows follow the mark coverage, columns the base
// coverage. The font is shaped with that lookup alone and every glyph on a
// private-use code, so that nothing else moves or composes the pairs.
const char *kHarfBuzzMarks = R"PY(import sys, subprocess, re
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables as ot
src, index, limit, fixture = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
f = TTFont(src)
gpos = f['GPOS'].table
st = gpos.LookupList.Lookup[index].SubTable[0]
mark2 = gpos.LookupList.Lookup[index].LookupType == 6
marks = (st.Mark1Coverage if mark2 else st.MarkCoverage).glyphs
bases = (st.Mark2Coverage if mark2 else st.BaseCoverage).glyphs[:limit]
# Only this lookup, in one feature of the default script; every glyph on a
# private-use code so that nothing is composed or decomposed.
fr = ot.FeatureRecord(); fr.FeatureTag = 'mark'; fr.Feature = ot.Feature(); fr.Feature.LookupListIndex = [index]
fr.Feature.LookupCount = 1; fr.Feature.FeatureParams = None
gpos.FeatureList.FeatureRecord = [fr]; gpos.FeatureList.FeatureCount = 1
ls = ot.LangSys(); ls.ReqFeatureIndex = 0xFFFF; ls.FeatureIndex = [0]; ls.FeatureCount = 1; ls.LookupOrder = None
sr = ot.ScriptRecord(); sr.ScriptTag = 'DFLT'; sr.Script = ot.Script(); sr.Script.DefaultLangSys = ls
sr.Script.LangSysRecord = []; sr.Script.LangSysCount = 0
gpos.ScriptList.ScriptRecord = [sr]; gpos.ScriptList.ScriptCount = 1
for t in ['GSUB', 'kern', 'morx']:
    if t in f:
        del f[t]
order = f.getGlyphOrder()
from fontTools.ttLib.tables._c_m_a_p import cmap_format_12
c = cmap_format_12(12); c.platformID = 3; c.platEncID = 10; c.format = 12; c.reserved = 0; c.length = 0; c.language = 0
c.cmap = {0xF0000 + i: n for i, n in enumerate(order)}
f['cmap'].tables = [c]
f.save(fixture)
gid = {n: i for i, n in enumerate(order)}
sep = next(i for i, n in enumerate(order) if n not in marks and n not in bases and i > 0)
cls = {n: r.Class for n, r in zip(marks, (st.Mark1Array if mark2 else st.MarkArray).MarkRecord)}
item = re.compile(r'(\d+)(?:@(-?\d+),(-?\d+))?\+(-?\d+)')
for r, m in enumerate(marks):
    seq = []
    for b in bases:
        seq += [gid[b], gid[m], sep]
    out = subprocess.run(['hb-shape', '--no-glyph-names', '--no-clusters', '--direction=ltr',
                          '--unicodes=' + ','.join('U+%X' % (0xF0000 + g) for g in seq), fixture],
                         capture_output=True, text=True).stdout.strip().strip('[]')
    glyphs = [item.match(s).groups() for s in out.split('|')]
    pen = 0
    at = []
    for g, x, y, adv in glyphs:
        at.append((pen + int(x or 0), int(y or 0)))
        pen += int(adv)
    for c in range(len(bases)):
        b, k = at[3 * c], at[3 * c + 1]
        print(r, c, k[0] - b[0], k[1] - b[1])
)PY";

} // namespace

// The script cuts the font down to one lookup, has hb-shape place each pair and prints the mark's
// offset from its base. The view draws the same pairs in mode 4, whose rows and columns follow the
// same coverage order.
TEST_F(MarkView, MarksSitWhereHarfBuzzPutsThem)
{
    // bases limits the script and baseFilter the view, so they must describe the same glyphs: 20
    // goes with "0-19", and the empty filter fits a lookup that has just 20 bases. pairs is the
    // number of lines the script has to print.
    const struct {
        const char *font;
        int lookup, bases;
        const char *baseFilter;
        size_t pairs;
    } cases[] = {
        // FreeSerif's largest mark-to-base lookup: 61 marks on its first 20 of 434 bases.
        {kFreeSerif, 26, 20, "0-19", 61 * 20},
        // DejaVuSans's mark-to-mark lookup of 20 by 20 marks.
        {kDejaVuSans, 1, 20, "", 20 * 20},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.font);
        const std::string hbFont = dir.filePath(QStringLiteral("hb.font")).toStdString();
        std::istringstream expected(
            runPython(kHarfBuzzMarks, {k.font, std::to_string(k.lookup), std::to_string(k.bases), hbFont}));
        QZOVffOTF file(QString::fromLatin1(k.font), 1);
        QZOVffList *lookups = gposLookups(file);
        ASSERT_TRUE(lookups && lookups->selectItem(k.lookup));
        // The two fonts need not have the same units per em, so the value is read from the head
        // table.
        const int upem = QZOVffOTF::fontNodeOf(&file, 0)->intValue("head/Struct/unitsPerEm");
        OTFGPOSDisplay4 view;
        view.m_ppem_spin->setValue(100);
        view.setDirection(QZOV::WritingDirection(1));
        view.setLookup(lookups);
        view.setBaseSelection(QString::fromLatin1(k.baseFilter));
        view.setGlyphMode(4);
        view.updatePreview();
        QZOVffItemText *text = view.m_text_view->itemText();
        size_t pairs = 0, compared = 0;
        int r = 0, c = 0, dx = 0, dy = 0;
        // Font units to pixels at the 100 pixels per em set above; with 1000 units per em an
        // offset of 250 becomes 25 pixels.
        const double scale = 100.0 / upem;
        while (expected >> r >> c >> dx >> dy) {
            // Counted before the skip below, so the total shows that hb-shape answered for every
            // pair, with or without an anchor.
            ++pairs;
            if (text->count(S(r, c)) == 0)
                continue; // the base has no anchor for this mark's class
            const QZOVffCharacterItem *mark = text->item(S(r, c, 0));
            ASSERT_NE(mark, nullptr);
            // pos() of a mark counts from its base, as the printed offsets do. A difference of one
            // pixel is allowed.
            EXPECT_NEAR(mark->pos().x(), dx * scale, 1.0) << r << "," << c;
            // Negated because y grows upwards in the font and downwards in the scene.
            EXPECT_NEAR(mark->pos().y(), -dy * scale, 1.0) << r << "," << c;
            ++compared;
        }
        // Guards against a script that printed nothing, in which case the loop would not have
        // compared a single mark.
        EXPECT_EQ(pairs, k.pairs) << expected.str().substr(0, 400);
        // Skipped pairs must not hide a broken view: more than half of them have to be compared.
        EXPECT_GT(compared, k.pairs / 2);
        EXPECT_EQ(text->count(S()), int(view.markList().size()));
    }
}

namespace {

// Sends mouse events to the text view at scene positions. Distances are in pixels and count from
// the point passed in, not from the previous event. It holds a reference, so the view must outlive
// it.
struct Drag {
    OTFGPOSDisplay4 &view;
    QPoint toView(const QPointF &scene) const { return view.m_text_view->mapFromScene(scene); }
    // A scroll area gets its mouse events through the viewport, so sending them to the view itself
    // would miss the handlers.
    QWidget *port() const { return view.m_text_view->viewport(); }
    void press(const QPointF &scene, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(port(), button, Qt::NoModifier, toView(scene));
    }
    // The offset is added after the start point has been rounded to whole pixels, so the distance
    // between press and move is exact even if the anchor lies between two pixels.
    void move(const QPointF &scene, int dx, int dy) { QTest::mouseMove(port(), toView(scene) + QPoint(dx, dy)); }
    void release(const QPointF &scene, int dx, int dy)
    {
        QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, toView(scene) + QPoint(dx, dy));
    }
};

// A point of the mark's body: the middle of its advance cell.
QPointF bodyOnScene(const QZOVffCharacterItem *mark)
{
    // Takes two opposite corners of the advance cell and returns their middle. This needs a mark
    // with an advance: at width 0 the point would fall on the origin line, off the body.
    const QZOVPaintMapping &m = mark->paintMapping();
    const QPointF a = m.toDevice(QPointF(mark->originX(), mark->topY()));
    const QPointF b = m.toDevice(QPointF(mark->advanceX(), mark->bottomY()));
    return mark->mapToScene((a + b) / 2);
}

} // namespace

TEST_F(MarkView, DragDistancesBecomeFontUnitsRoundedHalfAwayFromZero)
{
    QZOVffOTF file(fixture, 1);
    QZOVffList *lookups = gposLookups(file);
    ASSERT_TRUE(lookups && lookups->selectItem(2));
    OTFGPOSDisplay4 view;
    view.m_ppem_spin->setValue(100);
    view.setGlyphMode(1);
    view.setLookup(lookups);
    // The mark's own mapping: 100 ppem in a font of 1000 units per em.
    const QZOVPaintMapping &mapping = view.m_text_view->itemText()->item(S(0, 0, 0))->paintMapping();
    // One pixel is 10 units here, so 10 pixels are 100 units. 0.05 pixels are 0.5 units and round
    // to 1, -0.05 to -1, and 0.049 gives 0.49 and so 0. Downward movement lowers y, hence -1 for
    // dy = 0.05. A drag on the body changes the sign, because the mark moves right when its own
    // anchor moves left.
    const struct {
        double dx, dy;
        bool body;
        int x, y;
    } cases[] = {
        {10, 0, false, 100, 0}, {10, 0, true, -100, 0}, {0, -10, false, 0, 100}, {0, -10, true, 0, -100},
        {0.05, 0, false, 1, 0}, {-0.05, 0, false, -1, 0}, {0.049, 0, false, 0, 0}, {0, 0.05, false, 0, -1},
    };
    // Class and component are set to values other than 0, so that a result which loses them is
    // noticed.
    const QZOVffCharacter::AnchorPoint start{20, 520, 3, 1};
    for (const auto &k : cases) {
        SCOPED_TRACE(std::to_string(k.dx) + "," + std::to_string(k.dy) + (k.body ? " body" : ""));
        const QZOVffCharacter::AnchorPoint a = OTFGPOSDisplay4Function::movedAnchor(start, mapping, k.dx, k.dy, k.body);
        EXPECT_EQ(a.x - start.x, k.x);
        EXPECT_EQ(a.y - start.y, k.y);
        EXPECT_EQ(a.label, 3) << "class and component stay";
        EXPECT_EQ(a.data, 1);
    }
}

// Follows one drag from the mouse press through the fields and the redrawn glyphs to the saved
// file, which fontTools and ots-sanitize then read.
TEST_F(MarkView, DraggedAnchorIsSavedAndOtherAnchorsStay)
{
    const QString saved = dir.filePath(QStringLiteral("dragged.otf"));
    {
        // The inner block ends before the saved font is examined, so view and file are destroyed
        // by then.
        QZOVffOTF file(fixture);
        QZOVffList *lookups = gposLookups(file);
        ASSERT_TRUE(lookups && lookups->selectItem(2));
        OTFGPOSDisplay4 view;
        view.m_ppem_spin->setValue(100);
        view.setGlyphMode(1);
        view.resize(900, 700);
        view.show();
        // The presses below need a window that is laid out and shown, since scene points are
        // turned into viewport pixels.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setLookup(lookups);
        QZOVffItemText *text = view.m_text_view->itemText();
        // These pointers are good until the next redraw and are fetched again after the drag.
        QZOVffCharacterItem *base = text->item(S(0, 0)), *mark = text->item(S(0, 0, 0));
        ASSERT_TRUE(base && mark);
        QSignalSpy grabbed(view.dragFunction(), &OTFGPOSDisplay4Function::selectionChanged);
        QSignalSpy moved(view.dragFunction(), &OTFGPOSDisplay4Function::parameterMoved);
        Drag drag{view};
        // The right button grabs nothing and reports nothing.
        drag.press(anchorOnScene(base), Qt::RightButton);
        QTest::mouseRelease(drag.port(), Qt::RightButton, Qt::NoModifier, drag.toView(anchorOnScene(base)));
        EXPECT_EQ(grabbed.size(), 0);
        // Empty space grabs nothing.
        drag.press(anchorOnScene(base) + QPointF(-400, -400));
        ASSERT_EQ(grabbed.size(), 1);
        // An empty press is still reported, with an empty list, so the listener can drop its
        // selection; the first argument of the first signal holds that list.
        EXPECT_TRUE(grabbed[0][0].value<QList<S>>().isEmpty());
        QTest::mouseRelease(drag.port(), Qt::LeftButton, Qt::NoModifier, drag.toView(anchorOnScene(base)) + QPoint(-400, -400));

        // The common anchor point: the base anchor moves, the mark follows.
        const QPointF at = anchorOnScene(base);
        drag.press(at);
        ASSERT_EQ(grabbed.size(), 2);
        // The first position is the glyph whose anchor is being moved, the second its partner. For
        // a drag on the mark's body the order is the other way round.
        EXPECT_EQ(view.grabbedPositions(), (QList<S>{S(0, 0), S(0, 0, 0)}));
        drag.move(at, 5, 0);
        ASSERT_FALSE(moved.isEmpty());
        // 5 pixels are 50 units at this size, so 270 becomes 320. The value is red while the drag
        // lasts and black once it has been released.
        EXPECT_EQ(view.m_xbase_edit->text(), QStringLiteral("320")) << "the moving value is shown";
        EXPECT_EQ(view.m_xbase_edit->palette().color(QPalette::Text), QColor(Qt::red));
        // The release counts from the press and not from the last move: 10 pixels right and 5 up
        // make 270 + 100 = 370 and 720 + 50 = 770.
        drag.release(at, 10, -5);
        EXPECT_EQ(view.m_xbase_edit->text(), QStringLiteral("370"));
        EXPECT_EQ(view.m_ybase_edit->text(), QStringLiteral("770"));
        EXPECT_EQ(view.m_xbase_edit->palette().color(QPalette::Text), QColor(Qt::black));
        EXPECT_EQ(view.m_xmark_edit->text(), QStringLiteral("20")) << "the mark's own anchor stays";
        // Redrawn from the font: the anchors still coincide.
        base = text->item(S(0, 0));
        mark = text->item(S(0, 0, 0));
        EXPECT_EQ(base->anchorPoints().front().x, 370);
        EXPECT_NEAR(anchorOnScene(base).x(), anchorOnScene(mark).x(), 1e-6);
        EXPECT_NEAR(anchorOnScene(base).y(), anchorOnScene(mark).y(), 1e-6);
        // A mark anchor typed into its field is drawn at once.
        view.m_ymark_edit->setText(QStringLiteral("540"));
        emit view.m_ymark_edit->editingFinished();
        mark = text->item(S(0, 0, 0));
        EXPECT_EQ(mark->anchorPoints().front().y, 540);
        EXPECT_NEAR(anchorOnScene(base).y(), anchorOnScene(mark).y(), 1e-6);
        ASSERT_EQ(file.saveAs(saved), 1);
    }
    // Prints for each subtable the bases with one x/y per mark class, "-" where the anchor is
    // missing, followed by the anchors of the marks.
    const std::string anchors = runPython(R"PY(import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
out = []
for s in f['GPOS'].table.LookupList.Lookup[2].SubTable:
    for g, r in zip(s.BaseCoverage.glyphs, s.BaseArray.BaseRecord):
        out.append(g + ':' + ','.join('%d/%d' % (a.XCoordinate, a.YCoordinate) if a else '-' for a in r.BaseAnchor))
    out.append(';'.join('%d/%d' % (m.MarkAnchor.XCoordinate, m.MarkAnchor.YCoordinate) for m in s.MarkArray.MarkRecord))
print(' '.join(out))
)PY",
                                          {saved.toStdString()});
    // In the first subtable base "a" has the dragged 370/770 and the ring the typed y of 540. The
    // second subtable began as an equal copy and still has 270/720 and 20/520, so the change went
    // into one subtable only.
    EXPECT_EQ(anchors, "a:370/770,280/-30 b:290/730,- 20/540;30/-40 a:270/720,280/-30 b:290/730,- 20/520;30/-40");
    // The verdict is taken from the tool's output, because run() does not return the exit status.
    const std::string ots = run("ots-sanitize '" + saved.toStdString() + "'");
    EXPECT_NE(ots.find("File sanitized successfully"), std::string::npos) << ots;
}

// Several drawn pairs can share one anchor record in the font. A drag on one of them has to move
// the others along while the button is still down, and not only after the redraw.
TEST_F(MarkView, ADragMovesEveryPairOfTheSameGlyphAndClass)
{
    QZOVffOTF file(fixture);
    QZOVffList *lookups = gposLookups(file);
    ASSERT_NE(lookups, nullptr);
    OTFGPOSDisplay4 view;
    view.m_ppem_spin->setValue(100);
    // Half an em, 50 pixels, is added between the copies, which keeps the anchors of neighbouring
    // pairs apart for the mouse.
    view.m_spacing_spin->setValue(50);
    view.setDirection(QZOV::WritingDirection(1));
    view.resize(1200, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QZOVffItemText *text = view.m_text_view->itemText();
    Drag drag{view};
    // Checks that anchors coincide for the marks drawn now and returns how many there were, so the
    // caller can tell a correct picture from an empty one.
    const auto together = [&] {
        int pairs = 0;
        for (QZOVffItemText::Iterator i(text); !i.atEnd(); i.next()) {
            if (!i.position().isComponent())
                continue;
            const QPointF b = anchorOnScene(text->item(i.position().itemOf())), m = anchorOnScene(text->item(i.position()));
            EXPECT_NEAR(b.x(), m.x(), 1e-6);
            EXPECT_NEAR(b.y(), m.y(), 1e-6);
            ++pairs;
        }
        return pairs;
    };

    // Mode 2, lookup 1: eight copies of one base, each with another mark of
    // the same class; dragging the anchor of copy 3 moves the anchors of all.
    ASSERT_TRUE(lookups->selectItem(1));
    view.setGlyphMode(2);
    view.setLookup(lookups);
    const QPointF at = anchorOnScene(text->item(S(0, 3)));
    drag.press(at);
    // In mode 2 the column is the mark's position in the list.
    EXPECT_EQ(view.currentMarkPosition(), 3) << "the grabbed pair becomes current";
    drag.move(at, 10, 0);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(text->item(S(0, c))->anchorPoints().front().x, 360) << c;
    EXPECT_EQ(together(), 8);
    drag.release(at, 10, 0);
    EXPECT_EQ(view.m_xbase_edit->text(), QStringLiteral("360"));
    EXPECT_EQ(together(), 8);

    // Mode 4, lookup 5: the degree sign on a and on b; dragging its body in
    // the second pair moves its own anchor the other way, in both pairs.
    ASSERT_TRUE(lookups->selectItem(5));
    view.setLookup(lookups);
    view.setGlyphMode(4);
    view.updatePreview();
    ASSERT_EQ(text->count(S(0)), 2);
    const QPointF body = bodyOnScene(text->item(S(0, 1, 0)));
    drag.press(body);
    // The mark comes first here, as its own anchor is the one that moves.
    EXPECT_EQ(view.grabbedPositions(), (QList<S>{S(0, 1, 0), S(0, 1)}));
    EXPECT_EQ(view.currentBaseIndex(), 1);
    // The anchor starts at 100/400. Moving the body 10 pixels right and 10 up shifts it by -100 in
    // both directions, to 0/300.
    drag.move(body, 10, -10);
    for (int c = 0; c < 2; ++c) {
        const QZOVffCharacter::AnchorPoint a = text->item(S(0, c, 0))->anchorPoints().front();
        EXPECT_EQ(a.x, 0) << c;
        EXPECT_EQ(a.y, 300) << c;
    }
    EXPECT_EQ(together(), 2);
    drag.release(body, 10, -10);
    EXPECT_EQ(view.m_xmark_edit->text(), QStringLiteral("0"));
    EXPECT_EQ(view.m_ymark_edit->text(), QStringLiteral("300"));
    // After the release the first pair shows the new value too, although the second pair was
    // dragged.
    EXPECT_EQ(text->item(S(0, 0, 0))->anchorPoints().front().x, 0) << "read again from the font";
    EXPECT_EQ(together(), 2);
}

TEST_F(MarkView, PairsWithoutTheirSecondGlyphOrOutsideTheListsAreNeverWorkedOn)
{
    QZOVffOTF file(fixture);
    QZOVffList *lookups = gposLookups(file);
    ASSERT_TRUE(lookups && lookups->selectItem(2));
    OTFGPOSDisplay4 view;
    view.m_ppem_spin->setValue(100);
    view.setDirection(QZOV::WritingDirection(1));
    view.resize(900, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setGlyphMode(3);
    view.setLookup(lookups);
    view.selectMarkGlyph(1); // dotbelow: b has no anchor for it and is drawn alone
    QZOVffItemText *text = view.m_text_view->itemText();
    // A condition for the press below: this base must have no mark attached.
    ASSERT_EQ(text->count(S(0, 1)), 0);
    QSignalSpy grabbed(view.dragFunction(), &OTFGPOSDisplay4Function::selectionChanged);
    QSignalSpy changed(view.dragFunction(), &OTFGPOSDisplay4Function::parameterChanged);
    Drag drag{view};
    // The lone base still carries an anchor point, which gives the mouse a place to aim at.
    const QPointF lone = anchorOnScene(text->item(S(0, 1)));
    drag.press(lone);
    ASSERT_EQ(grabbed.size(), 1);
    EXPECT_TRUE(grabbed[0][0].value<QList<S>>().isEmpty()) << "a base drawn without its mark grabs nothing";
    drag.move(lone, 10, 0);
    drag.release(lone, 10, 0);
    // The move and the release after a press that grabbed nothing must not change a value.
    EXPECT_EQ(changed.size(), 0);
    EXPECT_FALSE(view.dragFunction()->isDragging());

    // Positions grabbed before a filter shortened the lists select nothing.
    const struct {
        int mode;
        const char *classes, *bases;
        S grabbedAt;
    } cases[] = {
        {3, "", "0", S(0, 1)},     // one base left, column 1 is gone
        {4, "0", "", S(1, 0, 0)},  // one mark left, row 1 is gone
        {2, "1", "", S(0, 1, 0)},  // one mark left, column 1 is gone
    };
    // Each round sets both filters, an empty text lifting the one from the round before.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.mode);
        view.setClassSelection(QString::fromLatin1(k.classes));
        view.setBaseSelection(QString::fromLatin1(k.bases));
        view.setGlyphMode(k.mode);
        view.selectMarkGlyph(0);
        view.selectBaseGlyph(0);
        const int mark = view.currentMarkPosition(), base = view.currentBaseIndex();
        // Called directly with an outdated position and its base, as a drag begun before the
        // filter would pass them. Such a position is ignored and not moved to the nearest valid
        // one, so the current pair stays.
        view.selectGlyphs({k.grabbedAt, k.grabbedAt.itemOf()});
        EXPECT_EQ(view.currentMarkPosition(), mark);
        EXPECT_EQ(view.currentBaseIndex(), base);
    }
}

TEST_F(MarkView, FiltersNarrowTheListsAndAnUnreadableOneIsDropped)
{
    QZOVffOTF file(fixture, 1);
    QZOVffList *lookups = gposLookups(file);
    ASSERT_TRUE(lookups && lookups->selectItem(1));
    OTFGPOSDisplay4 view;
    view.setGlyphMode(3);
    view.setLookup(lookups);
    // The numbers are positions in the lists, except in the first filter, which names classes.
    // "3-5,9" keeps 3, 4, 5 and 9, so 4 bases; "0x0a-0x0f" is 10 to 15, so 6. Classes 1 to 3 leave
    // no mark, because the eight marks of this lookup are of class 0.
    const struct {
        const char *classes, *marks, *bases;
        int markCount, baseCount;
    } cases[] = {
        {"", "", "", 8, 16},     {"0", "", "", 8, 16},  {"1-3", "", "", 0, 16}, {"", "2-4", "", 3, 16},
        {"", "1,6", "3-5,9", 2, 4}, {"", "", "0x0a-0x0f", 8, 6},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.classes) + "|" + k.marks + "|" + k.bases);
        view.setClassSelection(QString::fromLatin1(k.classes));
        view.setMarkSelection(QString::fromLatin1(k.marks));
        view.setBaseSelection(QString::fromLatin1(k.bases));
        EXPECT_EQ(int(view.markList().size()), k.markCount);
        EXPECT_EQ(view.m_base_combo->count(), 16) << "the base chooser lists every base";
        // The filter works on the drawn row, while the chooser above keeps its full list. The
        // class filter limits the marks and leaves this count alone.
        EXPECT_EQ(int(view.basesForClass(0).size()), k.baseCount);
        if (k.markCount == 0) {
            // No mark: the title shows -1 for all three, mode 2 an empty row, mode 4 nothing.
            EXPECT_EQ(view.m_mark_group->title(), QStringLiteral("Mark Glyph (#-1,GID=-1,Class=-1)"));
            view.setGlyphMode(2);
            view.updatePreview();
            EXPECT_EQ(view.m_text_view->itemText()->count(S()), 1);
            EXPECT_EQ(view.m_text_view->itemText()->count(S(0)), 0);
            view.setGlyphMode(4);
            view.updatePreview();
            EXPECT_EQ(view.m_text_view->itemText()->count(S()), 0);
            // The remaining cases expect mode 3 again.
            view.setGlyphMode(3);
        }
    }
    // Text from which no range can be read, entered with Enter: the entry
    // goes and every glyph is shown again.
    view.m_mark_filter_combo->addItem(QStringLiteral("2-4"));
    view.setMarkSelection(QStringLiteral("2-4"));
    ASSERT_EQ(view.markList().size(), 3u);
    view.m_mark_filter_combo->addItem(QStringLiteral("abc"));
    // Stands for typing a text and pressing Enter, which leaves it as the chosen entry of the
    // combo.
    view.m_mark_filter_combo->setCurrentIndex(view.m_mark_filter_combo->count() - 1);
    view.setMarkSelection(QStringLiteral("abc"));
    EXPECT_EQ(view.markList().size(), 8u);
    EXPECT_EQ(view.m_mark_filter_combo->findText(QStringLiteral("abc")), -1);
    // For QString's == a null string equals an empty one, so either satisfies this.
    EXPECT_EQ(view.m_mark_filter_combo->currentText(), QString());
    // Clearing the text shows all glyphs too.
    view.setMarkSelection(QStringLiteral("5"));
    ASSERT_EQ(view.markList().size(), 1u);
    view.setEmptyMarkSelection(QStringLiteral(""));
    EXPECT_EQ(view.markList().size(), 8u);
}

// Uses three kinds of damage: a lookup without subtables, one with empty coverages and arrays, and
// one with a mark class beyond its classes and a base without anchors.
TEST_F(MarkView, DamagedLookupsGiveEmptyViewsWithoutACrash)
{
    const QString damaged = dir.filePath(QStringLiteral("damaged.otf"));
    const std::string out = runPython(R"PY(import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
lookups = f['GPOS'].table.LookupList.Lookup
lookups[0].SubTable = []
lookups[0].SubTableCount = 0
st = lookups[1].SubTable[0]
st.MarkCoverage.glyphs = []
st.MarkArray.MarkRecord = []
st.MarkArray.MarkCount = 0
st.BaseCoverage.glyphs = []
st.BaseArray.BaseRecord = []
st.BaseArray.BaseCount = 0
# A mark class beyond the lookup's classes, and a base without anchors.
lookups[2].SubTable[0].MarkArray.MarkRecord[0].Class = 7
lookups[2].SubTable[0].BaseArray.BaseRecord[1].BaseAnchor = [None, None]
f.save(sys.argv[2])
print('ok')
)PY",
                                      {fixture.toStdString(), damaged.toStdString()});
    ASSERT_EQ(out, "ok") << out;
    QZOVffOTF file(damaged, 1);
    QZOVffList *lookups = gposLookups(file);
    ASSERT_NE(lookups, nullptr);
    OTFGPOSDisplay4 view;
    view.setDirection(QZOV::WritingDirection(1));
    // The damage in lookup 2 lies in classes and anchors and not in the coverages, so its two
    // marks and two bases are still listed.
    const struct {
        int lookup;
        size_t marks;
        int bases;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 2, 2}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.lookup);
        for (int mode = 1; mode <= 4; ++mode) {
            ASSERT_TRUE(lookups->selectItem(k.lookup));
            view.setGlyphMode(mode);
            view.setLookup(lookups);
            EXPECT_EQ(view.markList().size(), k.marks);
            EXPECT_EQ(view.m_base_combo->count(), k.bases);
            // Runs from one before the list to one past its end; both must be harmless. The cast
            // matters: compared with a size_t, -1 would turn into a huge number and the loop would
            // not start.
            for (int m = -1; m <= int(k.marks); ++m)
                view.selectMarkGlyph(m);
            for (int b = -1; b <= k.bases; ++b)
                view.selectBaseGlyph(b);
            // Row 3 and column 3 lie outside the lists of these lookups in all modes.
            view.selectGlyphs({S(3, 3, 0), S(3, 3)});
            view.updatePreview();
        }
    }
    // The mark of class 7 finds no anchor on any base: it is drawn on none.
    ASSERT_TRUE(lookups->selectItem(2));
    view.setGlyphMode(3);
    view.setLookup(lookups);
    view.selectMarkGlyph(0);
    // The class is reported as the font stores it, although the lookup has just two classes.
    EXPECT_EQ(view.currentMarkClass(), 7);
    QZOVffItemText *text = view.m_text_view->itemText();
    for (int c = 0; c < text->count(S(0)); ++c)
        EXPECT_EQ(text->count(S(0, c)), 0) << c;
    EXPECT_EQ(view.m_xbase_edit->text(), QStringLiteral("none"));
}
