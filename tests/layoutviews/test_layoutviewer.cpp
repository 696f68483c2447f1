/*
 * Drives the layout table viewer and its GSUB view and compares the combos, labels and reports
 * they show with what fontTools reads from the same font. Most expected values are printed by a
 * Python script, come back from runPython() as text and are parsed in the order the script printed
 * them. The tests then choose table, script, language, feature and lookup in that order, because
 * an earlier choice refills the combos of the later ones. In each test the font file is declared
 * before the widget that shows it, so the widget is destroyed first.
 */
#include "appfixture.h"
#include "otfgsubdisplay4.h"
#include "otfgposdisplay4.h"
#include "otflayoutdisplay.h"
#include "otflookupdisplay.h"
#include "pythonrun.h"
#include "qzovlayoutdisplayhelpers.h"
#include "qzovfflist.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include "qzovffcharacteritem.h"
#include "qzovffitemtext.h"
#include "qzovfftextview.h"
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <sstream>

namespace {

// A font collection; both tests that open it work on member 1. The expected member count of 10 and
// the set of lookup types below hold for the installed font, so another build of it may need other
// numbers.
const char *kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char *kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

// Keeps the combo's order, so the result can be compared with a whole expected list in one step.
QStringList itemsOf(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// The text before the first ", " of each item (a tag) or its "(n)" index.
QString tagsOf(const QComboBox *combo, int from)
{
    // An item such as "'latn', Latin" gives latn: section() cuts at the first ", " and remove()
    // drops both quotes. Passing 1 as the start leaves out a leading "<any>" item. Padding blanks
    // of a short tag stay in the result.
    QStringList tags;
    for (int i = from; i < combo->count(); ++i)
        tags << combo->itemText(i).section(QStringLiteral(", "), 0, 0).remove('\'');
    return tags.join(' ');
}

QString indexesOf(const QComboBox *combo)
{
    // "(12) ..." gives 12: the text before the first ')' is "(12" and mid(1) drops the bracket. No
    // item is left out, so a combo with a leading "<any>" would add "any>" to the result.
    QStringList indexes;
    for (int i = 0; i < combo->count(); ++i)
        indexes << combo->itemText(i).section(')', 0, 0).mid(1);
    return indexes.join(' ');
}

} // namespace

struct LayoutViewer : WidgetTest {
};

// Works in three steps: a real lookup shows how the view numbers the tables, a probe then tries
// pairs of table and type without a font for each, and last a GPOS lookup replaces the GSUB one in
// the same view.
TEST_F(LayoutViewer, LookupTitlesByTableAndType)
{
    QZOVffOTF file(QString::fromLatin1(kFreeSerif), 1);
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, 0);
    ASSERT_NE(font, nullptr);
    // dynamic_cast hands a null pointer through, so the assertion after it covers a missing path
    // as well as a node that is not a list.
    auto *lookups = dynamic_cast<QZOVffList *>(font->findNode("GSUB/LookupList"));
    ASSERT_NE(lookups, nullptr);
    // The view is given the list node and not a single lookup, so the item has to be selected
    // beforehand; lookupIndex() reports that selection.
    ASSERT_TRUE(lookups->selectItem(0));
    OTFGSUBDisplay4 view;
    view.setLookup(lookups);
    // Kind 2 is GSUB; further down kind 1 turns up for GPOS, and kind 0 gives the title for
    // neither.
    EXPECT_EQ(view.layoutKind(), 2);
    EXPECT_EQ(view.lookupIndex(), 0);
    EXPECT_TRUE(view.lookupTitle().startsWith(QStringLiteral("(0) ")));
    EXPECT_TRUE(view.acceptsLookup());
    // Both numbers count: type 1 with kind 1 is a single adjustment and is refused, while type 4
    // with kind 2 is the one row this view accepts. With kind 0 the title also loses its "(0) "
    // index.
    const struct {
        int kind, type;
        const char *title;
        bool gsubView;
    } cases[] = {
        {1, 9, "(0) Unknown GPOS Lookup Type 9", false}, {2, 7, "(0) Unknown GSUB Lookup Type 7", false},
        {2, 8, "(0) Unknown GSUB Lookup Type 8", false}, {1, 8, "(0) Chaining Contextual Positioning", false},
        {2, 4, "(0) Ligature Substitution", true},       {1, 1, "(0) Single Adjustment", false},
        {0, 1, "Unknown OTF Layout Table", false},        {2, 0, "(0) Unknown GSUB Lookup Type 0", false},
    };
    // Deriving from the view lets the loop write the two members directly. The checks hold just as
    // long as lookupTitle() and acceptsLookup() work from these members at each call and not from
    // a result kept by setLookup().
    struct Probe : OTFGSUBDisplay4 {
        void set(int kind, int type)
        {
            m_layoutKind = kind;
            m_lookupType = type;
        }
    } probe;
    // Gives the probe lookup index 0, the source of the "(0) " in the expected titles.
    probe.setLookup(lookups);
    for (const auto &c : cases) {
        probe.set(c.kind, c.type);
        EXPECT_EQ(probe.lookupTitle(), QString::fromLatin1(c.title));
        EXPECT_EQ(probe.acceptsLookup(), c.gsubView) << c.title;
    }
    // A lookup the view refuses leaves no subtables behind.
    auto *gpos = dynamic_cast<QZOVffList *>(font->findNode("GPOS/LookupList"));
    ASSERT_TRUE(gpos && gpos->selectItem(0));
    // Uses the view that still holds the GSUB lookup, so a missing reset would show as old
    // subtables, a count above 0 or a scroll bar that is still enabled.
    view.setLookup(gpos);
    EXPECT_EQ(view.layoutKind(), 1);
    EXPECT_TRUE(view.subtableReference().isNull());
    EXPECT_EQ(view.substitutionCount(), 0);
    EXPECT_EQ(view.m_subtitle_label->text(), QStringLiteral("Substitution information not available."));
    EXPECT_FALSE(view.m_text_scroll->isEnabled());
}

// The script prints four lines per table: script tags, feature tags, the feature indexes of the
// first script's default language system, and the lookup indexes of the first of those features.
// GPOS comes before GSUB, as in the layout combo.
TEST_F(LayoutViewer, CombosListWhatFontToolsReadsInACollection)
{
    const std::string expected = runPython(R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], fontNumber=1, lazy=True)
for tag in ('GPOS', 'GSUB'):
    t = f[tag].table
    print(' '.join(s.ScriptTag for s in t.ScriptList.ScriptRecord))
    print(' '.join(r.FeatureTag for r in t.FeatureList.FeatureRecord))
    d = t.ScriptList.ScriptRecord[0].Script.DefaultLangSys
    print(' '.join(str(i) for i in d.FeatureIndex))
    print(' '.join(str(i) for i in t.FeatureList.FeatureRecord[d.FeatureIndex[0]].Feature.LookupListIndex))
)",
                                           {kNotoCjk});
    // Read once from front to back; the loop over the tables has to keep the order in which the
    // script printed them.
    std::istringstream lines(expected);
    QZOVffOTF file(QString::fromLatin1(kNotoCjk), 1);
    OTFLayoutDisplay viewer(nullptr, Qt::Window);
    // Member 1 here and fontNumber=1 in the script must stay the same number, or two different
    // fonts are compared.
    viewer.setOTF(&file, 1);
    EXPECT_EQ(viewer.m_ttc_combo->count(), 10);
    EXPECT_EQ(viewer.m_ttc_combo->currentIndex(), 1);
    EXPECT_TRUE(viewer.windowTitle().contains(QStringLiteral("GPOS/GSUB Viewer")));
    EXPECT_EQ(itemsOf(viewer.m_direction_combo),
              (QStringList{"left to right", "right to left", "top to bottom"}));
    ASSERT_EQ(viewer.m_layout_combo->count(), 2);
    for (int table = 0; table < 2; ++table) {
        SCOPED_TRACE(table);
        viewer.selectLayout(table);
        EXPECT_EQ(viewer.tableTag(), table == 0 ? QStringLiteral("GPOS") : QStringLiteral("GSUB"));
        // getline leaves a string empty when the script printed too little, so a failed run shows
        // up as differences in the comparisons below.
        std::string scripts, features, defaults, lookups;
        std::getline(lines, scripts);
        std::getline(lines, features);
        std::getline(lines, defaults);
        std::getline(lines, lookups);
        // The first script and its default language system come first; the
        // second table keeps the choices of the first where it can.
        if (table == 1) {
            viewer.selectScript(1);
            viewer.selectLanguage(1);
            viewer.selectFeature(1);
        }
        EXPECT_EQ(viewer.m_script_combo->itemText(0), QStringLiteral("<any>"));
        EXPECT_EQ(tagsOf(viewer.m_script_combo, 1).toStdString(), scripts);
        // The select methods take combo items, while scriptIndex() counts script records: item 0
        // is "<any>", so item 1 is record 0.
        EXPECT_EQ(viewer.scriptIndex(), 0);
        EXPECT_EQ(viewer.m_language_combo->currentText(), QStringLiteral("<default>"));
        EXPECT_EQ(viewer.languageIndex(), 0);
        // Starts at item 1 because this combo, unlike the lookup combo, begins with "<any>";
        // indexesOf() would not leave that item out.
        QStringList mapped;
        for (int i = 1; i < viewer.m_feature_combo->count(); ++i)
            mapped << viewer.m_feature_combo->itemText(i).section(')', 0, 0).mid(1);
        EXPECT_EQ(mapped.join(' ').toStdString(), defaults);
        EXPECT_EQ(viewer.m_feature_combo->currentIndex(), 1);
        // Depends on feature item 1 being current: the fourth line of the script lists the lookups
        // of exactly that feature.
        EXPECT_EQ(indexesOf(viewer.m_lookup_combo).toStdString(), lookups);
        // "<any>" script: only "<any>" language, every feature.
        viewer.selectScript(0);
        EXPECT_EQ(itemsOf(viewer.m_language_combo), QStringList{"<any>"});
        EXPECT_EQ(viewer.languageIndex(), -1);
        // An item "(3) 'kern', Kerning" becomes kern: the part after the first ") ", then up to ",
        // ", then without quotes. A tag that several feature records share appears as often here
        // as in the script's line.
        QStringList all;
        for (int i = 1; i < viewer.m_feature_combo->count(); ++i)
            all << viewer.m_feature_combo->itemText(i).section(QStringLiteral(") "), 1).section(QStringLiteral(", "), 0, 0).remove('\'');
        EXPECT_EQ(all.join(' ').toStdString(), features);
    }
}

// For each GSUB lookup of type 1 to 4, with extension subtables unwrapped, the script prints
// index, type, number of substitutions over all subtables, and the input and output glyph ids of
// the first one. The view starts at that first substitution, so its two glyph lists can be
// compared directly.
TEST_F(LayoutViewer, SubstitutionPagesShowFontToolsGlyphs)
{
    const std::string expected = runPython(R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], fontNumber=1)
order = f.getGlyphOrder()
gid = {n: i for i, n in enumerate(order)}
for i, l in enumerate(f['GSUB'].table.LookupList.Lookup):
    subs = [s.ExtSubTable if l.LookupType == 7 else s for s in l.SubTable]
    t = subs[0].LookupType if l.LookupType == 7 else l.LookupType
    if t not in (1, 2, 3, 4):
        continue
    n = 0
    first = None
    for s in subs:
        if t == 1: items = [([gid[a]], [gid[b]]) for a, b in s.mapping.items()]
        elif t == 2: items = [([gid[a]], [gid[x] for x in b]) for a, b in s.mapping.items()]
        elif t == 3: items = [([gid[a]], [gid[x] for x in b]) for a, b in s.alternates.items()]
        else: items = [([gid[a]] + [gid[c] for c in lig.Component], [gid[lig.LigGlyph]]) for a, ls in s.ligatures.items() for lig in ls]
        if first is None and items: first = items[0]
        n += len(items)
    print(i, t, n, ','.join(map(str, first[0])), ','.join(map(str, first[1])))
)",
                                           {kNotoCjk});
    QZOVffOTF file(QString::fromLatin1(kNotoCjk), 1);
    OTFLayoutDisplay viewer(nullptr, Qt::Window);
    viewer.setOTF(&file, 1);
    viewer.selectSubTableView(2);
    viewer.selectLayout(1);
    // With "<any>" for script and feature the lookup combo lists the whole LookupList, so a combo
    // item and the lookup index printed by the script are the same number.
    viewer.selectScript(0);
    viewer.selectFeature(0);
    ASSERT_EQ(viewer.tableTag(), QStringLiteral("GSUB"));
    std::istringstream lines(expected);
    int index = 0, type = 0, count = 0, checked = 0;
    std::string input, output;
    std::set<int> types;
    // The glyph lists contain commas but no blanks, so each is read as one word. An error text
    // from Python stops the loop at once, and the count after the loop then fails.
    while (lines >> index >> type >> count >> input >> output) {
        SCOPED_TRACE(index);
        ASSERT_LT(index, viewer.m_lookup_combo->count());
        viewer.selectLookup(index);
        ASSERT_EQ(viewer.lookupIndex(), index);
        // Asked for again in each round, since the class of the widget depends on the chosen
        // lookup; the cast gives null if another view was put in place.
        auto *view = qobject_cast<OTFGSUBDisplay4 *>(viewer.imageWidget());
        ASSERT_NE(view, nullptr) << viewer.m_lookup_combo->currentText().toStdString();
        EXPECT_EQ(view->lookupType(), type);
        EXPECT_EQ(view->substitutionCount(), count);
        // Writes the ids in the script's form: 12 and 40 become "12,40", with no comma before the
        // first.
        const auto join = [](const std::vector<int> &v) {
            std::string s;
            for (int g : v)
                s += (s.empty() ? "" : ",") + std::to_string(g);
            return s;
        };
        EXPECT_EQ(join(view->inputGlyphs()), input);
        EXPECT_EQ(join(view->outputGlyphs()), output);
        // The pair in brackets is the subtable and the substitution's place inside it.
        EXPECT_TRUE(view->m_subtitle_label->text().startsWith(QStringLiteral("(0,0) ")));
        // The view's font is the collection's member 1, its scale that font's.
        EXPECT_EQ(view->xnode().node(), static_cast<QZOVffNode *>(QZOVffOTF::fontNodeOf(&file, 1)));
        // Compared without a tolerance, so the view has to arrive at exactly the helper's numbers.
        double height = 0, width = 0;
        glyphBoxScale(&file, 1, &height, &width);
        EXPECT_EQ(view->heightFactor(), height);
        EXPECT_EQ(view->widthFactor(), width);
        types.insert(type);
        ++checked;
    }
    // Without this a loop that ran zero times would pass. The script can also report type 2, but
    // this font has no such lookup, hence the set of three types.
    EXPECT_GT(checked, 20) << expected;
    EXPECT_EQ(types, (std::set<int>{1, 3, 4})) << expected;

    // A mark-to-base lookup gets the mark attachment view; the report follows the selection.
    viewer.selectLayout(0);
    // A change of table keeps the earlier choices where it can, so script and feature are set to
    // "<any>" again before lookup 0 is picked.
    viewer.selectScript(0);
    viewer.selectFeature(0);
    viewer.selectLookup(0);
    auto *marks = qobject_cast<OTFGPOSDisplay4 *>(viewer.imageWidget());
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->lookupType(), 4);
    EXPECT_FALSE(marks->markList().empty());
    viewer.selectSubTableView(1);
    EXPECT_TRUE(viewer.m_subtable_browser->toPlainText().startsWith(QStringLiteral("'GPOS' Table Report")));
}

namespace {

// Three small fonts with a damaged GSUB: a language system naming feature 9
// of two and a feature naming lookup 9 of two; the LookupList offset past
// the table's end; and the FeatureList offset past it.
const char *kDamagedFonts = R"(
import sys, io, struct
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable
names = ['.notdef', 'a', 'b', 'c']
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({0x61: 'a', 0x62: 'b', 0x63: 'c'})
pen = TTGlyphPen(None); pen.moveTo((0, 0)); pen.lineTo((0, 500)); pen.lineTo((400, 0)); pen.closePath()
g = pen.glyph()
fb.setupGlyf({n: g for n in names})
fb.setupHorizontalMetrics({n: (500, 0) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupOS2(); fb.setupPost(); fb.setupNameTable({'familyName': 'T', 'styleName': 'R'})
fb.addOpenTypeFeatures('''
languagesystem DFLT dflt;
languagesystem latn dflt;
feature liga { sub a b by c; } liga;
feature salt { sub a by b; } salt;
''')
gsub = fb.font['GSUB'].table
gsub.ScriptList.ScriptRecord[0].Script.DefaultLangSys.FeatureIndex.append(9)
gsub.FeatureList.FeatureRecord[0].Feature.LookupListIndex.append(9)
fb.font.save(sys.argv[1] + '/indexes.ttf')
buf = io.BytesIO(); fb.font.save(buf)
for name, at in (('lookups', 8), ('features', 6)):
    buf.seek(0)
    f = TTFont(buf)
    raw = bytearray(f.reader['GSUB'])
    raw[at:at + 2] = struct.pack('>H', 0xFFF0)
    t = DefaultTable('GSUB'); t.data = bytes(raw)
    f['GSUB'] = t
    f.save(sys.argv[1] + '/' + name + '.ttf')
print('ok')
)";

} // namespace

// A script with a default language system and two languages whose features
// differ: each choice shows the features of its own language system.
TEST_F(LayoutViewer, EachLanguageShowsItsOwnFeatures)
{
    // Declared first and so destroyed last: the directory and the font in it are removed after the
    // viewer and the file are gone.
    QTemporaryDir dir;
    // liga is declared for all three language systems, while salt goes to DEU and smcp to TRK
    // alone. The script prints one line of feature tags for the default system and then one per
    // language record.
    const std::string made = runPython(R"(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
names = ['.notdef', 'a', 'b', 'c']
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({0x61: 'a', 0x62: 'b', 0x63: 'c'})
pen = TTGlyphPen(None); pen.moveTo((0, 0)); pen.lineTo((0, 500)); pen.lineTo((400, 0)); pen.closePath()
g = pen.glyph()
fb.setupGlyf({n: g for n in names})
fb.setupHorizontalMetrics({n: (500, 0) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupOS2(); fb.setupPost(); fb.setupNameTable({'familyName': 'T', 'styleName': 'R'})
fb.addOpenTypeFeatures('''
languagesystem latn dflt;
languagesystem latn DEU;
languagesystem latn TRK;
feature liga { sub a b by c; } liga;
feature salt { script latn; language DEU exclude_dflt; sub a by b; } salt;
feature smcp { script latn; language TRK exclude_dflt; sub b by c; } smcp;
''')
s = fb.font['GSUB'].table.ScriptList.ScriptRecord[0].Script
f = fb.font['GSUB'].table.FeatureList.FeatureRecord
for l in [s.DefaultLangSys] + [r.LangSys for r in s.LangSysRecord]:
    print(' '.join(f[i].FeatureTag for i in l.FeatureIndex))
fb.font.save(sys.argv[1] + '/languages.ttf')
)",
                                       {dir.path().toStdString()});
    std::istringstream lines(made);
    std::string dflt, deu, trk;
    std::getline(lines, dflt);
    std::getline(lines, deu);
    std::getline(lines, trk);
    // These two are conditions of the test itself: if two language systems had the same features,
    // the viewer could show the wrong one unnoticed.
    ASSERT_EQ(dflt, "liga") << made;
    ASSERT_NE(deu, trk);
    QZOVffOTF file(dir.filePath(QStringLiteral("languages.ttf")), 1);
    OTFLayoutDisplay viewer(nullptr, Qt::Window);
    viewer.setOTF(&file, 0);
    ASSERT_EQ(viewer.tableTag(), QStringLiteral("GSUB"));
    viewer.selectScript(1);
    // OpenType tags have four characters, so DEU and TRK carry a trailing blank; together with the
    // blank from join() that makes two between them.
    ASSERT_EQ(tagsOf(viewer.m_language_combo, 0), QStringLiteral("<any> <default> DEU  TRK "));
    const auto shownFeatures = [&] {
        QStringList tags;
        for (int i = 1; i < viewer.m_feature_combo->count(); ++i)
            tags << viewer.m_feature_combo->itemText(i).section(QStringLiteral(") "), 1).section(QStringLiteral(", "), 0, 0).remove('\'');
        return tags.join(' ').toStdString();
    };
    // The combo item is one more than the index expected from languageIndex(), because "<any>"
    // stands first and gives -1. The strings are held by reference and must have been read before
    // this table is built.
    const struct {
        int item, language;
        const std::string &features;
    } choices[] = {{1, 0, dflt}, {2, 1, deu}, {3, 2, trk}};
    for (const auto &c : choices) {
        SCOPED_TRACE(c.item);
        viewer.selectLanguage(c.item);
        EXPECT_EQ(viewer.languageIndex(), c.language);
        EXPECT_EQ(shownFeatures(), c.features);
    }
}

// First checks exact counts for the font with bad indexes, then walks through the choices of all
// three damaged fonts, where the viewer has to come through with a report text and an image
// widget.
TEST_F(LayoutViewer, DamagedTablesGiveShortCombosAndAFinishedReport)
{
    QTemporaryDir dir;
    // The script prints this word as its last step, so it also shows that all three fonts were
    // written.
    ASSERT_EQ(runPython(kDamagedFonts, {dir.path().toStdString()}), "ok");
    // A features value of -1 skips the exact counts, and the lookups value with them.
    const struct {
        const char *name;
        int features, lookups;
    } cases[] = {{"indexes.ttf", 2, 2}, {"lookups.ttf", -1, 0}, {"features.ttf", -1, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QZOVffOTF file(dir.filePath(QString::fromLatin1(c.name)), 1);
        OTFLayoutDisplay viewer(nullptr, Qt::Window);
        viewer.setOTF(&file, 0);
        if (c.features >= 0 && viewer.tableTag() == QStringLiteral("GSUB")) {
            // The default language system of DFLT lists features 0, 1 and 9.
            viewer.selectScript(1);
            viewer.selectLanguage(1);
            // Three items: "<any>" and features 0 and 1. Index 9 has no feature record and gets no
            // item.
            EXPECT_EQ(viewer.m_feature_combo->count(), 1 + c.features);
            viewer.selectFeature(1);
            // Item 1 is feature 0, which names its own lookup and lookup 9; the one that does not
            // exist is left out.
            EXPECT_EQ(viewer.m_lookup_combo->count(), 1);
            viewer.selectScript(0);
            viewer.selectFeature(0);
            // With "<any>" chosen twice the combo lists the table's own two lookups, so the bad
            // index plays no part.
            EXPECT_EQ(viewer.m_lookup_combo->count(), c.lookups);
        }
        // Every choice of every combo on every page, as a user would click.
        for (int page = 0; page < 3; ++page) {
            viewer.selectSubTableView(page);
            for (int t = 0; t < viewer.m_layout_combo->count(); ++t) {
                viewer.selectLayout(t);
                // The loops ask for count() again in each round, because a choice on an outer
                // level refills the inner combos and a count kept from before could be too large.
                for (int s = 0; s < viewer.m_script_combo->count(); ++s) {
                    viewer.selectScript(s);
                    for (int f = 0; f < viewer.m_feature_combo->count(); ++f) {
                        viewer.selectFeature(f);
                        for (int l = 0; l < viewer.m_lookup_combo->count(); ++l)
                            viewer.selectLookup(l);
                    }
                }
            }
        }
        // Two texts are accepted, since damage can leave the viewer without a table to select.
        EXPECT_TRUE(viewer.m_subtable_browser->toPlainText().contains(QStringLiteral("Table Report")) ||
                    viewer.m_subtable_browser->toPlainText().contains(QStringLiteral("no layout table selected")));
        EXPECT_NE(viewer.imageWidget(), nullptr);
    }
}

// Searches the font for a lookup whose substitutions are spread over several subtables, then
// checks the running number across them, followed by the distance between the rows for two
// directions and two sizes.
TEST_F(LayoutViewer, SubstitutionsRunAcrossSubtablesAndRowsFollowDirectionAndSize)
{
    QZOVffOTF file(QString::fromLatin1(kFreeSerif), 1);
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, 0);
    ASSERT_NE(font, nullptr);
    const QZOVffXNode lookups = QZOVffXNode(font).childXNode("GSUB/LookupList");
    // A substitution lookup of two or more subtables that all hold some.
    int chosen = -1, first = 0, total = 0;
    // Ends with the first lookup that fits. The condition on chosen matters for more than speed:
    // another round would overwrite first and total, which must stay those of the chosen lookup.
    for (int l = 0; l < lookups.itemCount() && chosen < 0; ++l) {
        const int type = lookups.itemIntValue(l, "LookupType");
        const QZOVffXNode subtables = lookups.childXNode(l, "SubTable");
        // Extension lookups, type 7, are left out as well, because their subtables are wrappers
        // and hold no substitutions directly.
        if (type < 1 || type > 4 || subtables.itemCount() < 2)
            continue;
        first = subtables.childXNode(0, "Substitution").itemCount();
        total = 0;
        for (int s = 0; s < subtables.itemCount(); ++s)
            total += subtables.childXNode(s, "Substitution").itemCount();
        if (first > 0 && total > first)
            chosen = l;
    }
    ASSERT_GE(chosen, 0);
    OTFGSUBDisplay4 view;
    view.m_ppem_spinbox->setValue(160);
    // Connected before the lookup is set, so the count of 1 checked later also rules out a signal
    // from setLookup().
    QSignalSpy directions(&view, &QZOVDisplay::directionChanged);
    view.setLookup(lookups.listItem(chosen));
    EXPECT_EQ(view.substitutionCount(), total);
    EXPECT_EQ(view.m_text_scroll->maximum(), total - 1);
    EXPECT_TRUE(view.m_text_scroll->isEnabled());
    // The scroll bar numbers the substitutions through all subtables. If subtable 0 holds 3, the
    // positions 0 to 2 are its own and position 3 is the first of subtable 1, shown as "(1,0) ".
    view.m_text_scroll->setValue(first);
    EXPECT_EQ(view.currentSubstitution(), first);
    EXPECT_TRUE(view.m_subtitle_label->text().startsWith(QStringLiteral("(1,0) ")));
    ASSERT_FALSE(view.inputGlyphs().empty());

    QZOVffItemText *text = view.m_text_view->itemText();
    // Looks the item up at each call and keeps no pointer, so it stays right when a change of
    // direction or size builds the rows anew.
    const auto rowStart = [text](int row) { return text->item(QZOVffItemText::Selection(row, 0))->pos(); };
    const QPointF below = rowStart(1);
    EXPECT_NEAR(below.y(), 160 * view.heightFactor(), 0.5);
    view.setDirection(QZOV::WritingDirection(3));
    // Repeats the current direction; the signal count of 1 shows that this second call reports
    // nothing.
    view.setDirection(QZOV::WritingDirection(3));
    ASSERT_EQ(directions.size(), 1);
    EXPECT_EQ(view.direction(), QZOV::WritingDirection(3));
    // In this direction the second row stands beside the first and not below it, so the width
    // factor sets the distance.
    EXPECT_NEAR(rowStart(1).x(), 160 * view.widthFactor(), 0.5);
    view.setDirection(QZOV::WritingDirection(1));
    view.m_ppem_spinbox->setValue(168);
    EXPECT_EQ(view.currentSubstitution(), first);
    EXPECT_NEAR(rowStart(1).y(), 168 * view.heightFactor(), 0.5);
}

// The report names the script, language system and feature that are
// selected, also when a change of script keeps the lookup: DejaVu Serif's
// scripts share their features, so its mark lookup stays chosen.
TEST_F(LayoutViewer, ReportHeaderFollowsTheScriptWhenTheLookupStays)
{
    QZOVffOTF file(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"), 1);
    OTFLayoutDisplay viewer(nullptr, Qt::Window);
    viewer.resize(900, 640);
    viewer.setOTF(&file, 0);
    viewer.selectSubTableView(1);
    viewer.selectLayout(0);
    ASSERT_EQ(viewer.tableTag(), QStringLiteral("GPOS"));
    // Finds the first item that contains the text, or -1. Matching a part is enough, as the tags
    // stand in quotes inside longer item texts.
    const auto item = [](const QComboBox *combo, const char *text) {
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemText(i).contains(QLatin1String(text)))
                return i;
        return -1;
    };
    // The script's tag as its combo item shows it, and the feature's index.
    const auto says = [&](const QString &text) {
        // The quotes stay on the tag because the report prints them too: for 'latn' the report
        // must contain "(index=N) 'latn', " with N taken from scriptIndex().
        const QString tag = viewer.m_script_combo->currentText().section(QStringLiteral(", "), 0, 0);
        return text.contains(QStringLiteral("script: (index=%1) %2, ").arg(viewer.scriptIndex()).arg(tag)) &&
               text.contains(QStringLiteral("language system: default\nfeature: (index=%1) 'mkmk', ")
                                 .arg(viewer.featureIndex()));
    };
    viewer.selectScript(item(viewer.m_script_combo, "latn"));
    viewer.selectFeature(item(viewer.m_feature_combo, "mkmk"));
    const QString lookup = viewer.m_lookup_combo->currentText();
    ASSERT_EQ(viewer.lookupIndex(), 0);
    EXPECT_TRUE(says(viewer.m_subtable_browser->toPlainText()));
    for (const char *script : {"cyrl", "DFLT"}) {
        SCOPED_TRACE(script);
        viewer.selectScript(item(viewer.m_script_combo, script));
        // Makes sure that the case of interest occurs: if the lookup changed with the script, the
        // report would be written anew anyway and the check would show nothing.
        ASSERT_EQ(viewer.m_lookup_combo->currentText(), lookup);
        const QString text = viewer.m_subtable_browser->toPlainText();
        EXPECT_TRUE(says(text)) << text.left(300).toStdString();
        // Compares with the name from the loop, because says() takes its tag from the combo and
        // would accept a combo that stands on the wrong script.
        EXPECT_TRUE(text.contains(QStringLiteral(") '%1', ").arg(QLatin1String(script))));
    }
    // What the window shows, kept for whoever checks the run.
    const QString shots = QDir::temp().filePath(QStringLiteral("kyv-layoutreport"));
    QDir().mkpath(shots);
    viewer.show();
    QCoreApplication::processEvents();
    viewer.grab().save(shots + QStringLiteral("/report-after-script-change.png"));
}
