/*
 * Checks the view for cursive attachment lookups, in which the exit anchor of one glyph is laid on
 * the entry anchor of the next. Each test builds a small font with known anchors, opens it, hands
 * its lookup list to the view and then works the controls by setting values or emitting their
 * signals. The results are read back from the preview's text items and compared with the anchors,
 * with hb-shape's positions, or with the saved font as fontTools reads it. Messages are caught
 * during each test, since one warning is part of what is checked.
 */
#include "appfixture.h"
#include "glyphfixtures.h"
#include "otfgposdisplay5.h"
#include "otflayoutdisplay.h"
#include "pythonrun.h"
#include "qzovffcharacteritem.h"
#include "qzovffitemtext.h"
#include "qzovfflist.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovfftextview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>

namespace {

using S = QZOVffItemText::Selection;

// FreeSerif without its layout tables, given three cursive lookups: a
// joining a (entry and exit), b (entry only) and c (exit only) with anchors
// at different heights; one of two subtables; one without records. Prints
// the glyph ids of a, b and c.
const char *kBuild = R"PY(import sys, copy
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
f = TTFont(sys.argv[1])
cmap = f.getBestCmap()
a, b, c = cmap[0x61], cmap[0x62], cmap[0x63]
FEA = '''
languagesystem DFLT dflt;
languagesystem latn dflt;
lookup JOIN { pos cursive %s <anchor 0 100> <anchor 500 300>; pos cursive %s <anchor 0 250> <anchor NULL>;
              pos cursive %s <anchor NULL> <anchor 450 50>; } JOIN;
lookup TWO { pos cursive %s <anchor 10 100> <anchor 480 200>; } TWO;
lookup EMPTY { pos cursive %s <anchor 20 100> <anchor 470 200>; } EMPTY;
feature curs { lookup JOIN; } curs;
feature ss01 { lookup TWO; lookup EMPTY; } ss01;
''' % (a, b, c, a, a)
for t in ['GSUB', 'GPOS', 'GDEF', 'kern']:
    if t in f:
        del f[t]
addOpenTypeFeaturesFromString(f, FEA)
lookups = f['GPOS'].table.LookupList.Lookup
lookups[1].SubTable.append(copy.deepcopy(lookups[1].SubTable[0]))
lookups[1].SubTableCount = 2
empty = lookups[2].SubTable[0]
empty.Coverage.glyphs = []
empty.EntryExitRecord = []
empty.EntryExitCount = 0
f.save(sys.argv[2])
o = TTFont(sys.argv[2])
print(' '.join('%s %d' % (n, o.getGlyphID(g)) for n, g in (('a', a), ('b', b), ('c', c))))
)PY";

// Runs the command through the shell and returns its output with the error stream mixed in, so a
// failing assertion can print both. The exit status is dropped and a failed popen gives an empty
// string, so callers must judge by the text. Paths are put in single quotes by the callers.
std::string run(const std::string &cmd)
{
    std::string out;
    if (FILE *p = popen((cmd + " 2>&1").c_str(), "r")) {
        char buf[4096];
        // fgets returns a long line in pieces of at most 4095 characters; appending them restores
        // it.
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

// Builds a new font in its own directory for each test, so a test may save files beside it without
// disturbing the others.
struct CursiveView : WidgetTest {
    QTemporaryDir dir;
    QString fixture;
    // The script's glyph ids by letter, with the reverse map in name. The preview is compared as
    // letters, so the tests don't depend on the numbering of the font.
    std::map<std::string, int> gid;
    std::map<int, std::string> name;
    MessageLog messages;
    QZOVMessageSink *previousSink = nullptr;

    void SetUp() override
    {
        WidgetTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        fixture = dir.filePath(QStringLiteral("curs.otf"));
        std::istringstream out(runPython(kBuild, {kFreeSerif, fixture.toStdString()}));
        std::string n;
        int id = 0;
        // The output is pairs of a letter and an id on one line. Anything else ends the loop
        // early, and the size check after it then prints the whole output.
        while (out >> n >> id) {
            gid[n] = id;
            name[id] = n;
        }
        ASSERT_EQ(gid.size(), 3u) << out.str();
        // The old sink is fetched before the new one is set, so that TearDown can restore it.
        previousSink = messageSink();
        setMessageSink(&messages);
    }
    void TearDown() override
    {
        // Has to happen before the test object goes away, because the sink in use is its member
        // messages.
        setMessageSink(previousSink);
        WidgetTest::TearDown();
    }
    // Spells the preview row in letters. A glyph other than a, b or c adds nothing to the string,
    // and each cell must have an item.
    std::string preview(OTFGPOSDisplay5 &view)
    {
        QZOVffItemText *text = view.m_text_view->itemText();
        std::string out;
        for (int c = 0; c < text->count(S(0)); ++c)
            out += name[int(text->item(S(0, c))->gid())];
        return out;
    }
};

// Gives null when the font node or the list is missing. The list is part of the file's node tree,
// so the file must stay open while the list is in use.
QZOVffList *gposLookups(QZOVffOTF &file)
{
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, 0);
    return font ? dynamic_cast<QZOVffList *>(font->findNode("GPOS/LookupList")) : nullptr;
}

} // namespace

TEST_F(CursiveView, EachRecordShowsItsAnchorsAndTheNeighboursItCanJoin)
{
    QZOVffOTF file(fixture, 1);
    QZOVffList *lookups = gposLookups(file);
    ASSERT_TRUE(lookups && lookups->selectItem(0));
    OTFGPOSDisplay5 view;
    view.setLookup(lookups);
    ASSERT_TRUE(view.acceptsLookup());
    ASSERT_EQ(view.recordCount(), 3);
    // A previous glyph needs an exit anchor and a next glyph an entry anchor. The records are a, b
    // and c in this order; b has no exit and c no entry, so the previous glyph can be a or c and
    // the next one a or b.
    EXPECT_EQ(view.exitRecords(), (std::vector<int>{0, 2}));
    EXPECT_EQ(view.entryRecords(), (std::vector<int>{0, 1}));
    EXPECT_EQ(view.m_previous_combo->count(), 2);
    EXPECT_EQ(view.m_next_combo->count(), 2);
    EXPECT_TRUE(messages.lines.filter(QStringLiteral("[WARNING]")).isEmpty());
    // The neighbours start as the first glyph that fits, which is a on both sides. Record 0
    // therefore shows "aaa", while b has nothing after it and c nothing before it.
    const struct {
        int record;
        const char *name;
        bool previous, next;
        const char *fields[4];
        const char *preview;
        int anchors;
    } cases[] = {
        {0, "a", true, true, {"0", "100", "500", "300"}, "aaa", 2},
        // Entry only: no next glyph; the current glyph hangs on the previous one.
        {1, "b", true, false, {"0", "250", "none", "none"}, "ab", 1},
        // Exit only: no previous glyph; the next one hangs on the current one.
        {2, "c", false, true, {"none", "none", "450", "50"}, "ca", 1},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.record);
        view.m_scrollBar->setValue(k.record);
        EXPECT_EQ(view.currentRecord(), k.record);
        EXPECT_EQ(view.m_attachment_group->title(), QStringLiteral("Positioning#%1").arg(k.record));
        EXPECT_EQ(view.m_glyph_label->text(), QString::fromLatin1(k.name));
        EXPECT_EQ(view.m_previous_group->isEnabled(), k.previous);
        EXPECT_EQ(view.m_next_group->isEnabled(), k.next);
        QLineEdit *edits[] = {view.m_xentry_edit, view.m_yentry_edit, view.m_xexit_edit, view.m_yexit_edit};
        for (int e = 0; e < 4; ++e) {
            EXPECT_EQ(edits[e]->text(), QString::fromLatin1(k.fields[e])) << e;
            if (!std::strcmp(k.fields[e], "none"))
                EXPECT_FALSE(edits[e]->isEnabled());
        }
        EXPECT_EQ(preview(view), k.preview);
        // Only the current glyph shows its anchors, entry as 0 and exit as 1.
        const int current = k.previous ? 1 : 0;
        EXPECT_EQ(int(view.m_text_view->itemText()->item(S(0, current))->anchorPoints().size()), k.anchors);
    }
    // Choosing the current record's own glyph as the previous one draws it twice,
    // the entry of the second on the exit of the first.
    view.m_scrollBar->setValue(0);
    // QComboBox sends activated for a user's choice and not when the index is set in code, so the
    // signal is emitted by hand.
    emit view.m_previous_combo->activated(0);
    QZOVffItemText *text = view.m_text_view->itemText();
    const QZOVffCharacterItem *first = text->item(S(0, 0)), *second = text->item(S(0, 1));
    EXPECT_EQ(first->gid(), second->gid());
    // The exit of a is at 500, 300 and its entry at 0, 100, so the second a stands 500 units to
    // the right and 200 higher. At 0.16 pixels per unit that is 80 and 32 pixels, with y negative
    // because it grows downwards.
    EXPECT_NEAR(second->pos().x(), 500 * 0.16, 1e-6);
    EXPECT_NEAR(second->pos().y(), -(300 - 100) * 0.16, 1e-6);
}

TEST_F(CursiveView, JoinedGlyphsStandWhereHarfBuzzPutsThem)
{
    QZOVffOTF file(fixture, 1);
    QZOVffList *lookups = gposLookups(file);
    ASSERT_TRUE(lookups && lookups->selectItem(0));
    OTFGPOSDisplay5 view;
    // 100 pixels per em on an em of 1000 units makes one unit 0.1 pixel, the factor used in the
    // comparisons below.
    view.m_ppem_spin->setValue(100);
    view.setDirection(QZOV::WritingDirection(1));
    view.setLookup(lookups);
    view.m_scrollBar->setValue(0);
    // The argument is a place in the combo box and not a record number: entry 1 of the exit
    // records 0 and 2 is record 2.
    emit view.m_previous_combo->activated(1); // c, exit only
    emit view.m_next_combo->activated(1);     // b, entry only
    ASSERT_EQ(preview(view), "cab");
    QZOVffItemText *text = view.m_text_view->itemText();
    // Shapes "cab" with the given feature setting and turns the output into absolute places, one
    // per glyph.
    const auto hb = [&](const char *features) {
        // Pen position plus offset of each glyph, in font units.
        const std::string out =
            run(std::string("hb-shape --no-glyph-names --no-clusters --features=") + features + " '" +
                fixture.toStdString() + "' cab");
        std::vector<std::pair<int, int>> at;
        // Matches entries such as "68@0,-50+500": the id, an optional offset and the advance. The
        // offset is left out of the output when it is zero, hence the matched tests below.
        const std::regex item(R"((\d+)(?:@(-?\d+),(-?\d+))?\+(-?\d+))");
        int pen = 0;
        for (std::sregex_iterator i(out.begin(), out.end(), item), end; i != end; ++i) {
            const std::smatch &m = *i;
            at.emplace_back(pen + (m[2].matched ? std::stoi(m[2]) : 0), m[3].matched ? std::stoi(m[3]) : 0);
            // The pen moves on by the advance alone; an offset shifts its own glyph and not the
            // ones after it.
            pen += std::stoi(m[4]);
        }
        return at;
    };
    const struct {
        bool apply;
        const char *features;
        // The cursive feature is on by default, so "-curs" is needed to get the plain row. The
        // neighbours are green when joined and red when not.
        QColor neighbour;
    } cases[] = {{true, "curs", QColor(0, 128, 32, 192)}, {false, "-curs", QColor(255, 0, 0, 192)}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.features);
        view.m_apply_checkbox->setChecked(k.apply);
        const auto at = hb(k.features);
        ASSERT_EQ(at.size(), 3u);
        for (int c = 1; c < 3; ++c) {
            // Each item stands relative to the one before it, y down.
            const QPointF p = text->item(S(0, c))->pos();
            // The exit of c is at 450, 50 and the entry of a at 0, 100, so joined a stands 450
            // units right of c and 50 lower: 45 pixels across and 5 down. The tolerance is one
            // pixel.
            EXPECT_NEAR(p.x(), (at[size_t(c)].first - at[size_t(c - 1)].first) * 0.1, 1.0) << c;
            EXPECT_NEAR(p.y(), -(at[size_t(c)].second - at[size_t(c - 1)].second) * 0.1, 1.0) << c;
        }
        EXPECT_EQ(text->item(S(0, 0))->glyphColor(), k.neighbour);
        EXPECT_EQ(text->item(S(0, 1))->glyphColor(), QColor(0, 0, 0, 192));
        EXPECT_EQ(text->item(S(0, 2))->glyphColor(), k.neighbour);
    }
}

// Changes one anchor through its edit field, then checks the preview, the record held by the view
// and the font written to disk.
TEST_F(CursiveView, AnEditedAnchorRedrawsAndIsSaved)
{
    const QString saved = dir.filePath(QStringLiteral("edited.otf"));
    {
        QZOVffOTF file(fixture);
        QZOVffList *lookups = gposLookups(file);
        ASSERT_TRUE(lookups && lookups->selectItem(0));
        OTFGPOSDisplay5 view;
        view.m_ppem_spin->setValue(100);
        view.setDirection(QZOV::WritingDirection(1));
        view.setLookup(lookups);
        view.m_scrollBar->setValue(0);
        emit view.m_next_combo->activated(1); // b
        QZOVffItemText *text = view.m_text_view->itemText();
        // Column 2 is the next glyph b, after the previous and the current a.
        const double before = text->item(S(0, 2))->pos().y();
        ASSERT_TRUE(view.m_yexit_edit->isEnabled());
        view.m_yexit_edit->setText(QStringLiteral("350"));
        // setText doesn't send editingFinished, so the signal is emitted here as it would be on
        // leaving the field.
        emit view.m_yexit_edit->editingFinished();
        // The next glyph hangs 50 units (5 pixels) higher on the new exit.
        EXPECT_NEAR(text->item(S(0, 2))->pos().y(), before - 5, 1e-6);
        // The anchors stand in the order entry, exit, so for a glyph that has both the last one is
        // the exit.
        EXPECT_EQ(view.currentGlyph().anchors.back().y, 350);
        ASSERT_EQ(file.saveAs(saved), 1);
    }
    // Reads the saved file with a separate library and prints each glyph with its entry and exit,
    // "-" for a missing anchor.
    const std::string records = runPython(R"PY(import sys
from fontTools.ttLib import TTFont
st = TTFont(sys.argv[1])['GPOS'].table.LookupList.Lookup[0].SubTable[0]
a = lambda x: '%d/%d' % (x.XCoordinate, x.YCoordinate) if x else '-'
print(' '.join('%s:%s:%s' % (g, a(r.EntryAnchor), a(r.ExitAnchor)) for g, r in zip(st.Coverage.glyphs, st.EntryExitRecord)))
)PY",
                                          {saved.toStdString()});
    // One number differs from the fixture: the exit height of a went from 300 to 350. The missing
    // anchors of b and c must still be missing after saving.
    EXPECT_EQ(records, "a:0/100:500/350 b:0/250:- c:-:450/50");
    const std::string ots = run("ots-sanitize '" + saved.toStdString() + "'");
    EXPECT_NE(ots.find("File sanitized successfully"), std::string::npos) << ots;
}

// Gives one view three inputs in turn, two subtables, an empty subtable and a node that is not a
// lookup list, and checks that each call clears what the last one showed.
TEST_F(CursiveView, SubtablesBeyondTheFirstAreReportedAndAnEmptyLookupShowsNothing)
{
    QZOVffOTF file(fixture, 1);
    QZOVffList *lookups = gposLookups(file);
    ASSERT_NE(lookups, nullptr);
    OTFGPOSDisplay5 view;
    ASSERT_TRUE(lookups->selectItem(1));
    view.setLookup(lookups);
    EXPECT_EQ(messages.lines.filter(QStringLiteral("[WARNING] More than 1 subtables per cursive attachment lookup not supported."))
                  .size(),
              1);
    // The second subtable is a copy of the first with one record. A count of 2 would mean that
    // both had been read.
    EXPECT_EQ(view.recordCount(), 1);
    ASSERT_TRUE(lookups->selectItem(2));
    view.setLookup(lookups);
    EXPECT_EQ(view.recordCount(), 0);
    // With no records the index is -1, and the group title shows that same number.
    EXPECT_EQ(view.currentRecord(), -1);
    EXPECT_FALSE(view.m_scrollBar->isEnabled());
    EXPECT_FALSE(view.m_previous_group->isEnabled());
    EXPECT_FALSE(view.m_next_group->isEnabled());
    EXPECT_EQ(view.m_attachment_group->title(), QStringLiteral("Positioning#-1"));
    EXPECT_EQ(view.m_text_view->itemText()->count(S(0)), 0);
    EXPECT_EQ(view.m_xentry_edit->text(), QStringLiteral("none"));
    // A lookup of another type is not taken.
    ASSERT_TRUE(lookups->selectItem(0));
    view.setLookup(QZOVffOTF::fontNodeOf(&file, 0)->findNode("GPOS/FeatureList"));
    EXPECT_FALSE(view.acceptsLookup());
    EXPECT_EQ(view.recordCount(), 0);
}

// Goes through the viewer instead of making the view directly. The choices are made from the
// outside in: table, script, feature, lookup.
TEST_F(CursiveView, ViewerShowsTheAttachmentViewsForTheirLookupTypes)
{
    QZOVffOTF file(fixture, 1);
    OTFLayoutDisplay viewer(nullptr, Qt::Window);
    viewer.setOTF(&file, 0);
    viewer.selectSubTableView(2);
    viewer.selectLayout(0);
    ASSERT_EQ(viewer.tableTag(), QStringLiteral("GPOS"));
    viewer.selectScript(0);
    viewer.selectFeature(0);
    viewer.selectLookup(0);
    auto *view = qobject_cast<OTFGPOSDisplay5 *>(viewer.imageWidget());
    ASSERT_NE(view, nullptr);
    // Three records identify the JOIN lookup, since TWO has one record per subtable and EMPTY has
    // none.
    EXPECT_EQ(view->recordCount(), 3);
    EXPECT_FALSE(view->isHidden());
}
