/*
 * Checks the HTML that layoutTableReport writes about a font's GSUB and GPOS tables. A test opens
 * a font, takes its main node and wraps it in a Selection, whose report() turns a choice of
 * script, feature, lookup and language into one HTML string. That string is then searched for
 * exact fragments, or its numbered rows are counted and compared with what fontTools finds in the
 * same font. Selections hold references into the node tree, so a node that a test edits or moves
 * to another item is what the next report() reads.
 */
#include "appfixture.h"
#include "pythonrun.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffxnode.h"
#include "qzovlayouttablereport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <sstream>

namespace {

// Several expectations are tied to this font's content, such as the 169 + 45 lookups and the pair
// lookup without rows, so they need rechecking if the font is replaced.
const char *kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

// langSys stays empty unless a test sets it. It has to come from the same script whose index is
// passed to report(), because nothing here links the two.
struct Selection {
    QZOVffXNode font, scripts, features, lookups, langSys;
    explicit Selection(QZOVffNode *fontNode, const char *tag)
    {
        // The font reference has to be set first, since the three lists are found by paths
        // relative to it, for instance "GSUB/LookupList".
        font = fontNode;
        scripts = font.childXNode((QByteArray(tag) + "/ScriptList").constData());
        features = font.childXNode((QByteArray(tag) + "/FeatureList").constData());
        lookups = font.childXNode((QByteArray(tag) + "/LookupList").constData());
    }
    // Script, feature and lookup are list indexes, with -1 for no choice. Language is shifted by
    // one: 0 is the default language system and n is entry n - 1 of langSys.
    QString report(const char *tag, int script, int feature, int lookup, int language)
    {
        QString out;
        layoutTableReport(out, tag, font, scripts, features, lookups, langSys, script, feature, lookup, language);
        return out;
    }
};

int rowsOf(const QString &html)
{
    // Only a row whose first cell is a bold number matches: "<tr><td><b>0</b>" counts, while a
    // header row starting with "#" does not.
    static const QRegularExpression row(QStringLiteral("<tr><td><b>\\d+</b>"));
    return int(html.count(row));
}

// Rows of the tables that follow each title, up to their end.
int rowsAfter(const QString &html, const QString &title)
{
    int rows = 0;
    // Searching again from at + 1 finds the next title, and -1 ends the loop, so an absent title
    // gives 0. Two titles ahead of the same closing tag would count that table twice.
    for (qsizetype at = html.indexOf(title); at >= 0; at = html.indexOf(title, at + 1)) {
        const qsizetype end = html.indexOf(QStringLiteral("</table>"), at);
        rows += rowsOf(html.mid(at, end - at));
    }
    return rows;
}

// A TrueType font of four glyphs whose glyph 1 is named "<img src=x>" in
// 'post', with a single substitution and a chaining rule that applies it.
const char *kSelfReferringFont = R"(
import sys, io
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable
names = ['.notdef', 'glyph1', 'glyph2', 'glyph3']
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({0x61: 'glyph1', 0x62: 'glyph2', 0x63: 'glyph3'})
pen = TTGlyphPen(None); pen.moveTo((0, 0)); pen.lineTo((0, 500)); pen.lineTo((400, 0)); pen.closePath()
g = pen.glyph()
fb.setupGlyf({n: g for n in names})
fb.setupHorizontalMetrics({n: (500, 0) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupOS2(); fb.setupPost(); fb.setupNameTable({'familyName': 'T', 'styleName': 'R'})
fb.addOpenTypeFeatures('''
lookup S { sub glyph1 by glyph2; } S;
lookup C { sub [glyph3 glyph2] glyph1' lookup S [glyph2 glyph3]; } C;
feature test { lookup C; } test;
''')
c = fb.font['GSUB'].table.LookupList.Lookup[1]
buf = io.BytesIO(); fb.font.save(buf); buf.seek(0)
f = TTFont(buf)
post = DefaultTable('post'); post.data = f.reader['post'].replace(b'\x06glyph1', b'\x0b<img src=x>')
f['post'] = post
f.save(sys.argv[1])
print(c.SubTable[0].Format)
)";

} // namespace

struct LayoutReport : WidgetTest {
};

TEST_F(LayoutReport, SelectionItemsAndTitles)
{
    QZOVffOTF file(QString::fromLatin1(kFreeSerif), 1);
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, 0);
    ASSERT_NE(font, nullptr);
    Selection sel(font, "GSUB");
    // Taken from script 1, which is why the language cases below also pass 1 as the script.
    sel.langSys = sel.scripts.childXNode(1, "LangSysList");

    // A null tag wins over the valid indexes beside it, and the page is fixed, so it is compared
    // whole.
    const QString none = sel.report(nullptr, 0, 0, 0, 0);
    EXPECT_EQ(none, QStringLiteral("<html>\n<head>\n<title>no layout table selected</title>\n</head>\n<body>\n"
                                   "<h1>no layout table selected</h1>\n</body>\n</html>\n"));

    // One "not specified" is expected for each of the four choices, and without a lookup no
    // subtable text may follow.
    const QString unspecified = sel.report("GSUB", -1, -1, -1, -1);
    EXPECT_TRUE(unspecified.startsWith(QStringLiteral("<html>\n<head>\n<title>'GSUB' Table Report</title>")));
    EXPECT_EQ(unspecified.count(QStringLiteral("<i>not specified</i>")), 4);
    EXPECT_FALSE(unspecified.contains(QStringLiteral("table:")));

    // Language 2 must be reported as index 1, the second entry of langSys, because 0 is taken by
    // the default.
    const struct {
        int language;
        QString item;
    } languages[] = {
        {0, QStringLiteral("<li><b>language system:</b> <i>default</i></li>")},
        {2, QStringLiteral("<li><b>language system:</b> (index=1) ") + sel.langSys.itemValueText(1, "LangSysTag")},
    };
    for (const auto &c : languages)
        EXPECT_TRUE(sel.report("GSUB", 1, -1, -1, c.language).contains(c.item)) << c.item.toStdString();
    EXPECT_TRUE(sel.report("GSUB", 1, -1, -1, -1).contains(
        QStringLiteral("<li><b>script:</b> (index=1) ") + sel.scripts.itemValueText(1, "ScriptTag") + ", "));

    // Which lookups the features name, by the table itself.
    std::map<int, QStringList> users;
    // Collects, for each lookup, the features that name it as "(index) tag". The features are
    // walked in list order, and the joined text is compared literally, so the report has to list
    // them in that order too.
    for (int f = 0; f < sel.features.itemCount(); ++f) {
        const QZOVffXNode indexes = sel.features.childXNode(f, "LookupIndex");
        for (int i = 0; i < indexes.itemCount(); ++i)
            users[indexes.itemIntValue(i, "Index")]
                << QStringLiteral("(%1) %2").arg(f).arg(sel.features.itemValueText(f, "FeatureTag"));
    }
    int unused = -1, used = -1;
    // Finds the first used and the first unused lookup in one pass: the left conditional picks the
    // variable, the right one keeps a value already found. If lookups 0 and 1 are used and 2 is
    // not, used stays 0, unused becomes 2 and the loop ends. count() is needed here because
    // users[l] would insert an entry and make the lookup look used.
    for (int l = 0; l < sel.lookups.itemCount() && (unused < 0 || used < 0); ++l)
        (users.count(l) ? used : unused) = users.count(l) ? (used < 0 ? l : used) : (unused < 0 ? l : unused);
    // A used lookup is required, while the check of an unused one runs only if the font has one.
    ASSERT_GE(used, 0);
    EXPECT_TRUE(sel.report("GSUB", -1, -1, used, -1)
                    .contains(QStringLiteral(",<br />refered to by features: ") + users[used].join(", ") + "."));
    if (unused >= 0)
        EXPECT_TRUE(sel.report("GSUB", -1, -1, unused, -1)
                        .contains(QStringLiteral(",<br />not directly refered to by any feature.</li>")));

    // Types without a table: GSUB 2 and 5, GPOS 3 and class pairs.
    bool multiple = false, contextual = false;
    for (int l = 0; l < sel.lookups.itemCount(); ++l) {
        const int type = sel.lookups.itemIntValue(l, "LookupType");
        if (type != 2 && type != 5)
            continue;
        const QString html = sel.report("GSUB", -1, -1, l, -1);
        EXPECT_TRUE(html.contains(
            QStringLiteral("<li><i>Sorry, no report available for GSUB lookup type %1.</i></li>").arg(type)));
        (type == 2 ? multiple : contextual) = true;
    }
    // Without this the loop would also pass on a font that has neither type.
    EXPECT_TRUE(multiple && contextual);
    Selection gpos(font, "GPOS");
    for (int l = 0; l < gpos.lookups.itemCount(); ++l) {
        if (gpos.lookups.itemIntValue(l, "LookupType") != 2)
            continue;
        // FreeSerif kerns by classes only: a header and no rows.
        const QString html = gpos.report("GPOS", -1, -1, l, -1);
        // The closing tag directly after the header row shows that no row stands between them.
        // Only the first lookup of type 2 is examined.
        EXPECT_TRUE(html.contains(QStringLiteral("<td><b>glyph 2</b></td><td><b>positioning</b></td></tr>\n</table>")));
        break;
    }
}

TEST_F(LayoutReport, EveryFreeSerifLookupParsesAndCountsAsFontTools)
{
    // Prints "tag index type count" for each lookup. What is counted depends on the type: mapped
    // glyphs, glyphs with alternates, ligatures or covered marks. Other types print 0 and are
    // checked only for their type and for well-formed HTML.
    const std::string counts = runPython(R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
for tag in ('GSUB', 'GPOS'):
    for i, l in enumerate(f[tag].table.LookupList.Lookup):
        t, n = l.LookupType, 0
        for s in l.SubTable:
            if tag == 'GSUB' and t == 1: n += len(s.mapping)
            elif tag == 'GSUB' and t == 3: n += len(s.alternates)
            elif tag == 'GSUB' and t == 4: n += sum(len(v) for v in s.ligatures.values())
            elif tag == 'GPOS' and t == 4: n += len(s.MarkCoverage.glyphs)
            elif tag == 'GPOS' and t == 6: n += len(s.Mark1Coverage.glyphs)
        print(tag, i, t, n)
)",
                                         {kFreeSerif});
    QZOVffOTF file(QString::fromLatin1(kFreeSerif), 1);
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, 0);
    ASSERT_NE(font, nullptr);
    QTemporaryDir dir;
    std::istringstream lines(counts);
    std::string tag;
    int index = 0, type = 0, expected = 0, lookups = 0, checked = 0;
    std::string files;
    // Selection has no default constructor, so the map holds pointers. A new tag yields a null
    // entry that is filled once and reused for the table's later lookups.
    std::map<std::string, std::unique_ptr<Selection>> tables;
    while (lines >> tag >> index >> type >> expected) {
        auto &sel = tables[tag];
        if (!sel)
            sel = std::make_unique<Selection>(font, tag.c_str());
        // The type decides how rows are counted, so a mismatch stops the test before any count is
        // compared.
        ASSERT_EQ(sel->lookups.itemIntValue(index, "LookupType"), type) << tag << index;
        const QString html = sel->report(tag.c_str(), -1, -1, index, -1);
        const QString path = dir.filePath(QStringLiteral("%1-%2.html").arg(QString::fromStdString(tag)).arg(index));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(html.toUtf8());
        // Each path is quoted and preceded by a space, because the whole string is later appended
        // to a shell command. The QFile closes at the end of each pass, so the content is on disk
        // before xmllint reads it.
        files += " '" + path.toStdString() + "'";
        ++lookups;
        // -1 marks a type whose rows are not counted, which keeps it apart from a counted type
        // that yields 0 rows.
        int rows = -1;
        // Pages for these substitution types are counted whole. Mark attachment pages also hold
        // numbered base or mark 2 rows, so there only the tables after the mark title count.
        if (tag == "GSUB" && (type == 1 || type == 3 || type == 4))
            rows = rowsOf(html);
        else if (tag == "GPOS" && type == 4)
            rows = rowsAfter(html, QStringLiteral("<b>mark array:</b>"));
        else if (tag == "GPOS" && type == 6)
            rows = rowsAfter(html, QStringLiteral("<b>mark 1 array:</b>"));
        if (rows < 0)
            continue;
        EXPECT_EQ(rows, expected) << tag << " lookup " << index << " type " << type;
        // Equality alone would also accept 0 rows against 0 expected.
        EXPECT_GT(rows, 0) << tag << index;
        ++checked;
    }
    // Extraction stops at the first line that does not parse, so this total shows that the list
    // was read to its end.
    EXPECT_EQ(lookups, 169 + 45) << counts;
    EXPECT_GT(checked, 150);
    const std::string lint = runPython("import subprocess, sys\n"
                                       "r = subprocess.run('xmllint --html --noout' + sys.argv[1], shell=True,"
                                       " capture_output=True, text=True)\n"
                                       "print(r.returncode, r.stdout + r.stderr)",
                                       {files});
    // The script prints the return code followed by whatever xmllint wrote, so a message makes the
    // text differ from "0" even when the return code is zero.
    EXPECT_EQ(lint, "0");
}

TEST_F(LayoutReport, SelfReferringChainIsReportedOnceAndNamesAreEscaped)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("self.ttf")).toStdString();
    // The script prints the format of the chaining subtable, and 3 is the layout that the path
    // "Substitution/Lookup" below relies on. When it swaps the name in 'post' it also swaps the
    // length byte in front: 6 for "glyph1", 11 for "<img src=x>".
    ASSERT_EQ(runPython(kSelfReferringFont, {path}), "3");
    QZOVffOTF file(QString::fromStdString(path), 1);
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, 0);
    ASSERT_NE(font, nullptr);
    Selection sel(font, "GSUB");
    // Lookup 0 is the single substitution and lookup 1 the chaining rule that applies it.
    ASSERT_EQ(sel.lookups.itemCount(), 2);
    const QString plain = sel.report("GSUB", -1, -1, 1, -1);
    EXPECT_TRUE(plain.contains(QStringLiteral("<td>(1) &lt;img src=x&gt;</td><td>(2) glyph2</td>"))) << plain.toStdString();
    // The file cannot hold a rule that applies its own lookup, an edit can:
    // the report names it and goes on.
    QZOVffXNode records = sel.lookups.childXNode(1, "SubTable").childXNode(0, "Substitution/Lookup");
    ASSERT_EQ(records.itemCount(), 1);
    // Changes the record's target from lookup 0 to lookup 1, the lookup that contains the record.
    ASSERT_TRUE(records.setChildInt(0, "LookupListIndex", 1, false));
    ASSERT_EQ(records.itemIntValue(0, "LookupListIndex"), 1);
    const QString chain = sel.report("GSUB", -1, -1, 1, -1);
    // Following the record into its own lookup would print context 0 again, so a count of exactly
    // one shows that the recursion stopped.
    EXPECT_EQ(chain.count(QStringLiteral("<b>context 0:</b>")), 1) << chain.toStdString();
    EXPECT_EQ(chain.count(QStringLiteral("at input position 0 apply lookup:")), 1);
    // The feature source writes the class as [glyph3 glyph2], but a coverage is ordered by glyph
    // index, so glyph 2 comes first.
    EXPECT_TRUE(chain.contains(QStringLiteral("<li><i>backtrack sequence:</i><br />\n<table><tr><td><b>position 0</b>"
                                              "</td></tr>\n<tr><td>(2) glyph2<br />(3) glyph3</td></tr>\n</table></li>")))
        << chain.toStdString();
    EXPECT_TRUE(chain.contains(QStringLiteral("<td>(1) &lt;img src=x&gt;</td>")));
    // The escaped form above proves only one place; this rules out a raw tag anywhere on the page.
    EXPECT_FALSE(chain.contains(QStringLiteral("<img")));

    const QString single = sel.report("GSUB", -1, -1, 0, -1);
    EXPECT_TRUE(single.contains(QStringLiteral("<table><tr><td><b>#</b></td><td><b>replace glyph</b></td><td><b>with "
                                               "glyph</b></td></tr>\n<tr><td><b>0</b></td><td>(1) &lt;img src=x&gt;"
                                               "</td><td>(2) glyph2</td></tr>\n</table>")))
        << single.toStdString();
}

TEST_F(LayoutReport, RowsReadTheSameWhateverItemTheListsShow)
{
    QZOVffOTF file(QString::fromLatin1(kFreeSerif), 1);
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, 0);
    ASSERT_NE(font, nullptr);
    // A ligature, a single substitution and a mark-to-base lookup: each list
    // shown at its middle item, whose row then comes from the item's nodes.
    const struct {
        const char *tag;
        int type;
        const char *list;
    } cases[] = {{"GSUB", 4, "Substitution"}, {"GSUB", 1, "Substitution"}, {"GPOS", 4, "Positioning/MarkArray"},
                 {"GPOS", 4, "Positioning/BaseArray"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        Selection sel(font, c.tag);
        int lookup = -1;
        // Takes the first lookup of the type whose first subtable lists more than two items, so
        // the middle one is neither first nor last: 3 items give index 1.
        for (int l = 0; l < sel.lookups.itemCount() && lookup < 0; ++l)
            if (sel.lookups.itemIntValue(l, "LookupType") == c.type &&
                sel.lookups.childXNode(l, "SubTable").childXNode(0, c.list).itemCount() > 2)
                lookup = l;
        ASSERT_GE(lookup, 0);
        // Has to be taken before listItem() below, which moves the list's current item.
        const QString before = sel.report(c.tag, -1, -1, lookup, -1);
        const QZOVffXNode list = sel.lookups.childXNode(lookup, "SubTable").childXNode(0, c.list);
        const int middle = list.itemCount() / 2;
        ASSERT_NE(list.listItem(middle), nullptr);
        EXPECT_EQ(list.listNode()->currentIndex(), middle);
        const QString after = sel.report(c.tag, -1, -1, lookup, -1);
        EXPECT_EQ(after, before);
        // Makes sure the row of the item now shown is on the page, so that the equality is not met
        // by two pages lacking it.
        EXPECT_TRUE(after.contains(QStringLiteral("<tr><td><b>%1</b></td>").arg(middle)));
    }
}

namespace {

// Rows of every base (or mark 2) array table: one per anchor, the first
// of a glyph numbered, the others not.
int anchorRowsOf(const QString &html, const QString &title)
{
    // With \d* an empty bold cell matches as well, so a glyph's second and later anchors count;
    // rowsOf() would count each glyph once.
    static const QRegularExpression row(QStringLiteral("<tr><td><b>\\d*</b></td>"));
    int rows = 0;
    for (qsizetype at = html.indexOf(title); at >= 0; at = html.indexOf(title, at + 1)) {
        const qsizetype end = html.indexOf(QStringLiteral("</table>"), at);
        rows += int(html.mid(at, end - at).count(row));
    }
    return rows;
}

} // namespace

// A base with no anchor for a class (offset 0) has no row for it: one row
// per anchor fontTools finds, in every mark-to-base and mark-to-mark lookup
// (DejaVu Serif's lookup 1: 71 marks and 944 base anchors in 1,046 slots,
// 1,015 rows in all).
TEST_F(LayoutReport, EmptyAnchorSlotsHaveNoRow)
{
    for (const char *path : {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", kFreeSerif}) {
        SCOPED_TRACE(path);
        // Skipped anchors are None in fontTools and are left out of the sum. Lookups of other
        // types print nothing, so the indexes read below may have gaps.
        const std::string counts = runPython(R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
for i, l in enumerate(f['GPOS'].table.LookupList.Lookup):
    if l.LookupType in (4, 6):
        n = 0
        for s in l.SubTable:
            records = s.BaseArray.BaseRecord if l.LookupType == 4 else s.Mark2Array.Mark2Record
            for r in records:
                n += sum(a is not None for a in (r.BaseAnchor if l.LookupType == 4 else r.Mark2Anchor))
        print(i, l.LookupType, n)
)",
                                             {path});
        QZOVffOTF file(QString::fromLatin1(path), 1);
        QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, 0);
        ASSERT_NE(font, nullptr);
        Selection sel(font, "GPOS");
        std::istringstream lines(counts);
        int index = 0, type = 0, expected = 0, checked = 0;
        std::map<int, int> rows;
        while (lines >> index >> type >> expected) {
            const QString html = sel.report("GPOS", -1, -1, index, -1);
            const int anchors = anchorRowsOf(html, type == 4 ? QStringLiteral("<b>base array:</b>")
                                                             : QStringLiteral("<b>mark 2 array:</b>"));
            EXPECT_EQ(anchors, expected) << "lookup " << index;
            // Adds the mark rows to the base rows: 71 + 944 = 1,015 for DejaVu Serif's lookup 1,
            // whose other 102 slots are empty.
            rows[index] = anchors + anchorRowsOf(html, type == 4 ? QStringLiteral("<b>mark array:</b>")
                                                                 : QStringLiteral("<b>mark 1 array:</b>"));
            ++checked;
        }
        // If the script printed nothing, the loop would not run and no comparison would be made.
        EXPECT_GT(checked, 0) << counts;
        if (QByteArray(path).contains("DejaVuSerif"))
            EXPECT_EQ(rows[1], 1015);
    }
}
