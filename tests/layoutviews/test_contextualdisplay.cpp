// The contextual lookup view: its contexts against fontTools on real fonts,
// its rows against hb-shape on small fonts compiled by fontTools' feature
// compiler from DejaVuSans, and the view's edge cases.
#include "appfixture.h"
#include "layoutglyphstring.h"
#include "otfcontextualdisplay.h"
#include "otflayoutdisplay.h"
#include "pythonrun.h"
#include "qzovffcharacteritem.h"
#include "qzovffitemtext.h"
#include "qzovfflist.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovfftextview.h"
#include "qzovidcombobox.h"
#include "qzovmessage.h"

#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The fonts must be installed at these paths. DejaVuSans is the base from which the build script
// makes the fixture fonts, while the other two are opened as they are.
const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
const char *kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
// Compared as a whole line: QStringList::count matches equal strings, so any difference in wording
// or punctuation makes the note counts below drop to 0.
const QString kGlyphBasedNote = QStringLiteral("[NOTE] Glyph based (chaining) contextual lookup not yet supported.");

// Prints "count TAG lookup n" for every contextual lookup, n its contexts:
// the class rules of class-based subtables plus one per coverage-based one.
const char *kCountContexts = R"PY(import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]), lazy=False)
for tag, types in (('GSUB', (5, 6)), ('GPOS', (7, 8))):
    if tag not in f:
        continue
    for i, l in enumerate(f[tag].table.LookupList.Lookup):
        subs = l.SubTable
        if l.LookupType in (7, 9) and tag == 'GSUB' or l.LookupType == 9 and tag == 'GPOS':
            subs = [s.ExtSubTable for s in subs]
        t = subs[0].LookupType if subs and hasattr(subs[0], 'LookupType') else l.LookupType
        if t not in types:
            continue
        n = 0
        for s in subs:
            if s.Format == 3:
                n += 1
            elif s.Format == 2:
                for k, sets in vars(s).items():
                    if k.endswith('ClassSet'):
                        for cs in sets or []:
                            for k2, rules in (vars(cs).items() if cs else ()):
                                if k2.endswith('ClassRule'):
                                    n += len(rules or [])
        print('count', tag, i, n)
print('end')
)PY";

// The GSUB fixture: the chaining lookups of the engine's tests (lookup 4
// coverage-based, 5 class-based), a non-chaining one and one with a
// three-glyph backtrack and a lengthening nested lookup; then "glyph gid
// code" for the letters.
const char *kBuild = R"PY(import sys
from fontTools.ttLib import TTFont
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
FEA = '''
languagesystem DFLT dflt;
languagesystem latn dflt;
@L = [a b c d e];
@R = [m n o];
@S = [p r s];
lookup SINGLE { sub a by b; sub d by f; sub e by g; } SINGLE;
lookup MULTI { sub c by c d e; sub b by h; } MULTI;
lookup LIGA { sub f i by fi; sub f l by fl; } LIGA;
lookup ALT { sub a from [b c]; } ALT;
feature ss03 {
  lookup CHAIN3 {
    sub x a' lookup SINGLE y;
    sub z c' lookup MULTI a' lookup SINGLE z;
    sub k f' lookup LIGA i' k;
    sub j [d e]' lookup SINGLE [d e]' lookup SINGLE j;
    sub q a' lookup ALT q;
    ignore sub w a' w;
  } CHAIN3;
} ss03;
feature ss04 {
  lookup CHAIN2 {
    sub @R @L' lookup SINGLE @R;
    sub @S @L' lookup MULTI @L' lookup SINGLE @S;
    sub @R @S @L' lookup SINGLE @L' lookup MULTI @R;
    sub @S @R @L' lookup SINGLE @R @R;
    sub @L @S' @L' lookup SINGLE @R;
  } CHAIN2;
} ss04;
feature ss01 {
  lookup PLAIN { sub [d e]' lookup SINGLE f' lookup LIGA i'; } PLAIN;
} ss01;
feature ss02 {
  lookup LONGBACK { sub [m n] [p r] [v w] c' lookup MULTI [m o]; } LONGBACK;
} ss02;
'''
f = TTFont(sys.argv[1])
for t in ['GSUB', 'GPOS', 'GDEF', 'kern']:
    if t in f:
        del f[t]
addOpenTypeFeaturesFromString(f, FEA)
f.save(sys.argv[2])
# The same font with a class value past the input classes in every class
# rule of the class-based lookup.
f = TTFont(sys.argv[2])
for cs in f['GSUB'].table.LookupList.Lookup[5].SubTable[0].ChainSubClassSet:
    for rule in (cs.ChainSubClassRule if cs else []):
        rule.Input = [99] + list(rule.Input)
        rule.InputGlyphCount = len(rule.Input) + 1
f.save(sys.argv[3])
GPOS_FEA = '''
languagesystem DFLT dflt;
languagesystem latn dflt;
@A = [a b c];
@V = [v w];
lookup PSINGLE { pos a <10 20 30 0>; pos v -40; pos [b c] <0 -15 0 0>; } PSINGLE;
lookup PPAIR { pos a v -80; pos a <5 0 -20 0> w <3 4 0 0>; pos b v <0 0 0 0>; } PPAIR;
lookup PCLASS { pos @A @V -60; } PCLASS;
feature kern {
  lookup GCHAIN3 {
    pos [x X] a' lookup PSINGLE v' lookup PSINGLE y;
    pos z a' lookup PPAIR v' z;
    pos k a' lookup PPAIR w' k;
    pos j b' lookup PCLASS w' lookup PSINGLE j;
    pos m [a b c]' lookup PCLASS [v w]' m;
  } GCHAIN3;
} kern;
'''
f = TTFont(sys.argv[1])
for t in ['GSUB', 'GPOS', 'GDEF', 'kern']:
    if t in f:
        del f[t]
addOpenTypeFeaturesFromString(f, GPOS_FEA)
f.save(sys.argv[4])
f = TTFont(sys.argv[2])
for i, l in enumerate(f['GSUB'].table.LookupList.Lookup):
    print('lookup', i, l.LookupType, ' '.join(str(getattr(s, 'Format', 0)) for s in l.SubTable))
for code, name in f.getBestCmap().items():
    if code < 128:
        print('glyph', f.getGlyphID(name), code, f['hmtx'][name][0])
)PY";

// Builds three fonts in a temporary directory with one run of the script and keeps what it
// printed. The path members call dir.filePath in their initialisers, so dir has to stay declared
// before them. The directory and the fonts go away with this object.
struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("context.ttf"));
    QString damaged = dir.filePath(QStringLiteral("damaged.ttf"));
    QString positioned = dir.filePath(QStringLiteral("positioned.ttf"));
    // Filled from codes below 128 only. A glyph without an entry is shown as '?' by the tests,
    // which then leave its text out of the comparison with the shaper.
    std::map<int, char> letters; // by glyph id
    // Advance widths in font units by glyph id, read from the substitution font. They serve for
    // the positioned font as well, since both are made from the same base font and keep its
    // glyphs.
    std::map<int, int> advances;
    std::map<int, std::pair<int, std::string>> lookups; // type and subtable formats
    // The raw script output, printed by the assertions when the maps stayed empty, so that a
    // failed build shows its cause.
    std::string output;
    Fixture()
    {
        // The order of the arguments is fixed by the script: the base font is argv[1], then come
        // the substitution font, the damaged one and the positioning one, each written by the
        // script.
        output = runPython(kBuild, {kDejaVuSans, path.toStdString(), damaged.toStdString(), positioned.toStdString()});
        std::istringstream lines(output);
        std::string word;
        // Words other than the two tags are passed over one at a time. Output without such lines
        // leaves the maps empty, and the tests assert on that before they use them.
        while (lines >> word) {
            if (word == "glyph") {
                int gid = 0, code = 0, advance = 0;
                lines >> gid >> code >> advance;
                letters[gid] = char(code);
                advances[gid] = advance;
            } else if (word == "lookup") {
                int index = 0, type = 0;
                lines >> index >> type;
                std::string formats;
                // A lookup may have several subtables, so the rest of the line is taken whole. The
                // line "lookup 7 6 3" gives index 7, type 6 and the formats " 3", with the leading
                // space kept.
                std::getline(lines, formats);
                lookups[index] = {type, formats};
            }
        }
    }
};

// The fonts are built on the first call and shared by the tests of this program, so the Python
// script runs once. The tests must not change the files, because later ones read them again.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Gathers the messages sent while it lives and puts the earlier sink back at its end. Declare it
// before the view under test: the view is then destroyed first, while this sink is still in place.
struct Collected : QZOVMessageSink {
    QStringList lines;
    // This initialiser runs before the constructor body, so it picks up the old sink before
    // setMessageSink(this) replaces it.
    QZOVMessageSink *previous = messageSink();
    Collected() { setMessageSink(this); }
    ~Collected() override { setMessageSink(previous); }
    void message(const QString &text, bool) override { lines << text; }
    void setMessageLevel(int) override {}
    void reopenLogs() override {}
};

// Reads the glyph ids of one row as the view has laid it out: row 0 is the context, row 1 the
// result. A cell without an item, or with an id too large for int, gives -1, so the vector has one
// entry per cell and its indexes are column numbers.
std::vector<int> rowGids(const OTFContextualDisplay &view, int row)
{
    std::vector<int> gids;
    const QZOVffItemText *text = view.m_text_view->itemText();
    for (int c = 0, n = text->count(QZOVffItemText::Selection(row)); c < n; ++c) {
        const QZOVffCharacterItem *item = text->item(QZOVffItemText::Selection(row, c));
        gids.push_back(item && item->gid() <= uint32_t(INT32_MAX) ? int(item->gid()) : -1);
    }
    return gids;
}

// A missing cell gives an invalid QColor, which equals none of the expected colours, so the
// comparison fails instead of reading a null item.
QColor cellColor(const OTFContextualDisplay &view, int row, int column)
{
    const QZOVffCharacterItem *item = view.m_text_view->itemText()->item(QZOVffItemText::Selection(row, column));
    return item ? item->glyphColor() : QColor();
}

// Writes the ids separated by single spaces, the same form that harfBuzz() returns, so that the
// two strings can be compared directly.
std::string joined(const std::vector<int> &gids)
{
    std::string out;
    for (int g : gids)
        out += (out.empty() ? "" : " ") + std::to_string(g);
    return out;
}

// hb-shape's glyph ids for the text with the feature on (the fixture has
// no feature that is on by default).
std::string harfBuzz(const QString &font, const std::string &text, const char *features)
{
    // If the program can't be started or prints nothing, the returned string is empty and the
    // comparison with a non-empty row fails.
    QProcess hb;
    hb.start(QStringLiteral("/usr/bin/hb-shape"),
             {QStringLiteral("--no-clusters"), QStringLiteral("--no-glyph-names"), QStringLiteral("--no-positions"),
              QStringLiteral("--features=") + QString::fromLatin1(features), font, QString::fromStdString(text)});
    hb.waitForFinished(30000);
    std::string out = hb.readAllStandardOutput().trimmed().toStdString();
    // The brackets and bars become spaces and the words are joined again with single spaces:
    // "[80|69|80]" turns into "80 69 80".
    for (char &c : out)
        if (c == '[' || c == ']' || c == '|')
            c = ' ';
    std::istringstream words(out);
    std::string w, result;
    while (words >> w)
        result += (result.empty() ? "" : " ") + w;
    return result;
}

// hb-shape's "gid@x,y+advance" entries for the text, with default features.
std::vector<std::string> harfBuzzPositions(const QString &font, const std::string &text)
{
    // No feature option is passed: the positioned font has its rules under kern, which the shaper
    // applies by default to horizontal text.
    QProcess hb;
    hb.start(QStringLiteral("/usr/bin/hb-shape"), {QStringLiteral("--no-clusters"),
                                                   QStringLiteral("--no-glyph-names"), font,
                                                   QString::fromStdString(text)});
    hb.waitForFinished(30000);
    // Each entry keeps its own text. The "@x,y" part is printed only for a glyph with a non-zero
    // offset, and the test below builds its entries by the same rule.
    const QString out = QString::fromLatin1(hb.readAllStandardOutput().trimmed()).remove('[').remove(']');
    std::vector<std::string> entries;
    for (const QString &e : out.split('|', Qt::SkipEmptyParts))
        entries.push_back(e.toStdString());
    return entries;
}

// Opens a font together with the lookup list of one layout table. The list belongs to the node
// tree of the file, so this object must outlive a view that was given the list; the tests declare
// it before the view for that reason.
struct Opened {
    QZOVffOTF file;
    QZOVffList *lookups = nullptr;
    Opened(const QString &path, int fontIndex, const char *table) : file(path, 1)
    {
        // The pointer stays null when the font node is missing, or when the path, such as
        // "GSUB/LookupList", doesn't lead to a list.
        if (QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, fontIndex))
            lookups = dynamic_cast<QZOVffList *>(font->findNode((QByteArray(table) + "/LookupList").constData()));
    }
    // Moves the current item of the list. The views receive the list and not a single lookup, so
    // each select is followed by a setLookup call to make the view take the new item. A missing
    // list gives false, which the assertions catch.
    bool select(int lookup) { return lookups && lookups->selectItem(lookup); }
};

} // namespace

// Adds nothing to WidgetTest but the suite name. The fonts come from fixture(), which is shared
// and not built again for each test.
struct ContextualDisplay : WidgetTest {
};

// Lets fontTools list the contextual lookups of each font with their number of contexts, then
// opens the same lookups in the view and compares. The glyph-based subtables add nothing to the
// script's count, and the view has to report them with a note instead.
TEST_F(ContextualDisplay, ContextCountsEqualFontTools)
{
    ASSERT_FALSE(fixture().lookups.empty()) << fixture().output;
    const struct {
        QString path;
        int fontIndex;
        // How many times the note is expected over all contextual lookups of the font, both tables
        // together; -1 leaves the number unchecked.
        int notes;
    } fonts[] = {
        {QString::fromLatin1(kFreeSerif), 0, 3},
        {QString::fromLatin1(kNotoCjk), 0, 0},
        {fixture().path, 0, -1},
    };
    for (const auto &font : fonts) {
        const std::string counted =
            runPython(kCountContexts, {font.path.toStdString(), std::to_string(font.fontIndex)});
        std::istringstream lines(counted);
        std::string word, tag;
        int lookup = 0, expected = 0, checked = 0, notes = 0;
        // Reads one "count TAG lookup n" line per turn. The loop ends at the first other word, or
        // at a count line that can't be read to its end.
        while (lines >> word && word == "count" && lines >> tag >> lookup >> expected) {
            Opened opened(font.path, font.fontIndex, tag.c_str());
            ASSERT_TRUE(opened.select(lookup)) << tag << " " << lookup;
            // A new sink and a new view for each lookup, so that no message or state carries over
            // from the one before; the notes are added up outside.
            Collected messages;
            OTFContextualDisplay view;
            view.setLookup(opened.lookups);
            ASSERT_TRUE(view.acceptsLookup()) << tag << " " << lookup;
            EXPECT_EQ(int(view.contexts().size()), expected) << font.path.toStdString() << " " << tag << lookup;
            // The scroll bar holds the index of the context: five contexts give the range 0 to 4.
            // With none the maximum is 0 and not -1, and the bar is disabled for one context as
            // well as for none.
            EXPECT_EQ(view.m_text_scroll->maximum(), std::max(expected - 1, 0));
            EXPECT_EQ(view.m_text_scroll->isEnabled(), expected > 1);
            // With no contexts the current index is -1, so 0 can be relied on to mean a real first
            // context.
            EXPECT_EQ(view.currentContext(), expected ? 0 : -1);
            notes += int(messages.lines.count(kGlyphBasedNote));
            ++checked;
        }
        // "end" is the last thing the script prints. Another word here means that it broke off or
        // that a line was malformed, and the lookups checked so far would not be the full set.
        EXPECT_EQ(word, "end") << counted;
        EXPECT_GT(checked, 0) << counted;
        if (font.notes >= 0)
            EXPECT_EQ(notes, font.notes) << font.path.toStdString();
    }
}

// Turns each context row into text, has it shaped with the feature that holds the lookup, and
// expects the same glyph ids in the result row. The size and the colour of the result row are
// checked for each context, including those that are not sent to the shaper.
TEST_F(ContextualDisplay, ResultRowEqualsHarfBuzz)
{
    const Fixture &fx = fixture();
    ASSERT_FALSE(fx.letters.empty()) << fx.output;
    // Each contextual lookup is the one lookup of its feature.
    const struct {
        // Lookups are numbered in the order of the feature file: SINGLE, MULTI, LIGA and ALT take
        // 0 to 3, so CHAIN3 is 4, CHAIN2 5, PLAIN 6 and LONGBACK 7. A lookup inserted earlier in
        // the script shifts these numbers and the literal ones in EdgeCases.
        int lookup;
        const char *feature;
    } cases[] = {{4, "ss03"}, {5, "ss04"}, {6, "ss01"}, {7, "ss02"}};
    Opened opened(fx.path, 0, "GSUB");
    int compared = 0;
    for (const auto &c : cases) {
        ASSERT_TRUE(opened.select(c.lookup));
        OTFContextualDisplay view;
        view.setLookup(opened.lookups);
        ASSERT_GT(view.contexts().size(), 0u) << c.lookup;
        for (int k = 0; k < int(view.contexts().size()); ++k) {
            // Rebuilds both rows for context k, so the rows, the choices and the glyph string must
            // be read after this call.
            view.setCurrentContext(k);
            const std::vector<int> context = rowGids(view, 0);
            std::string text;
            for (int g : context)
                text += fx.letters.count(g) ? fx.letters.at(g) : '?';
            const std::string where = "lookup " + std::to_string(c.lookup) + " context " + std::to_string(k) +
                                      " text " + text;
            const std::vector<int> result = rowGids(view, 1);
            // The glyph string holds just the input part after substitution; the result row puts
            // the backtrack and lookahead glyphs around it. For lookup 7 that is 3 backtrack
            // glyphs, 3 from the string (c became c d e) and 1 lookahead glyph, 7 cells in all.
            const int nb = int(view.backtrackChoices().size()), nl = int(view.lookaheadChoices().size());
            ASSERT_EQ(int(result.size()), nb + int(LayoutGlyphStringLength(view.glyphString())) + nl) << where;
            // Green marks an input part whose nested lookups applied, red one where they did not.
            // Column nb is the first cell after the backtrack, so it is the one looked at.
            const QColor expectedColor = view.lastApplied() ? QColor(0, 128, 32, 192) : QColor(255, 0, 0, 192);
            if (int(result.size()) > nb)
                EXPECT_EQ(cellColor(view, 1, nb), expectedColor) << where;
            // The engine stops at a record that does not apply, where the
            // shaper goes on: only applied contexts are compared.
            if (!view.lastApplied() || text.empty() || text.find('?') != std::string::npos)
                continue;
            // An empty text doesn't get this far. Lookup 6 gives one: its single context has no
            // glyphs to show, as EdgeCases checks.
            const std::string shaped = harfBuzz(fx.path, text, c.feature);
            EXPECT_EQ(joined(result), shaped) << where;
            ++compared;
        }
    }
    // Guards against the skips above: if many contexts stopped applying, the loop alone would
    // still pass while comparing next to nothing.
    EXPECT_GE(compared, 10);
}

namespace {

// Gives the glyph ids for the characters in text order. A character without a glyph in the fixture
// adds nothing, so the result can be shorter than the text, and at(0) on it throws when a single
// letter is unknown.
std::vector<int> gidsOf(const std::string &text)
{
    std::vector<int> gids;
    for (char ch : text)
        for (const auto &[gid, letter] : fixture().letters)
            if (letter == ch)
                gids.push_back(gid);
    return gids;
}

// Gives one character per cell, with '?' for an empty cell (-1) or a glyph without a known letter,
// so positions in the string are still column numbers.
std::string textOf(const std::vector<int> &gids)
{
    std::string text;
    for (int g : gids)
        text += fixture().letters.count(g) ? fixture().letters.at(g) : '?';
    return text;
}

// Joins the texts of label0, label1 and so on, up to the first that is missing or hidden. The test
// is on isHidden because isVisible is false for every child of a window that has not been shown.
QString labelsOf(const QGroupBox *group)
{
    QStringList labels;
    for (int i = 0;; ++i) {
        const auto *label = group->findChild<QLabel *>(QStringLiteral("label%1").arg(i));
        if (!label || label->isHidden())
            break;
        labels << label->text();
    }
    return labels.join(' ');
}

} // namespace

// Each block sets up one unusual lookup and checks what the view shows for it. The outer view is
// handed several lookups in turn, so it is also checked that setLookup leaves nothing behind from
// the previous one.
TEST_F(ContextualDisplay, EdgeCases)
{
    ASSERT_FALSE(fixture().letters.empty()) << fixture().output;
    const QColor green(0, 128, 32, 192), red(255, 0, 0, 192);
    {
        // Only a glyph-based subtable: nothing to show, one note.
        Opened serif(QString::fromLatin1(kFreeSerif), 0, "GSUB");
        ASSERT_TRUE(serif.select(8));
        Collected messages;
        OTFContextualDisplay view;
        view.setLookup(serif.lookups);
        EXPECT_TRUE(view.contexts().empty());
        EXPECT_FALSE(view.m_text_scroll->isEnabled());
        // With no contexts there is no subtable to name, so the subtitle falls back to a fixed
        // text.
        EXPECT_EQ(view.m_subtitle_label->text(), QStringLiteral("Subtable information not available."));
        EXPECT_EQ(messages.lines.count(kGlyphBasedNote), 1);
        EXPECT_TRUE(rowGids(view, 0).empty());
        EXPECT_TRUE(rowGids(view, 1).empty());
        EXPECT_TRUE(view.m_input_groupbox->isHidden());

        // A non-chaining class-based rule: input only.
        ASSERT_TRUE(serif.select(132));
        // The same view goes from a lookup without contexts to one with them, so the input group
        // hidden above has to come back.
        view.setLookup(serif.lookups);
        ASSERT_FALSE(view.contexts().empty());
        EXPECT_EQ(view.m_subtitle_label->text(),
                  QStringLiteral("SubTable#0, SubstFormat 2 (glyph class based), ClassRules#0."));
        EXPECT_TRUE(view.m_backtrack_groupbox->isHidden());
        EXPECT_TRUE(view.m_lookahead_groupbox->isHidden());
        EXPECT_FALSE(view.m_input_groupbox->isHidden());
        EXPECT_TRUE(view.backtrackChoices().empty());
        // Without backtrack and lookahead, the context row is the input glyphs alone and the
        // result row is the glyph string alone.
        EXPECT_EQ(rowGids(view, 0).size(), view.inputChoices().size());
        EXPECT_EQ(rowGids(view, 1).size(), size_t(LayoutGlyphStringLength(view.glyphString())));
    }
    Opened opened(fixture().path, 0, "GSUB");
    OTFContextualDisplay view;
    {
        // A subtable the table reader cannot expand still counts as a
        // context, with nothing to choose or show.
        ASSERT_TRUE(opened.select(6));
        view.setLookup(opened.lookups);
        // The context is still counted, so the number of contexts can't be used to tell whether
        // the input choices hold anything.
        ASSERT_EQ(view.contexts().size(), 1u);
        EXPECT_TRUE(view.inputChoices().empty());
        EXPECT_TRUE(view.m_input_groupbox->isHidden());
        EXPECT_TRUE(rowGids(view, 0).empty());
        EXPECT_TRUE(rowGids(view, 1).empty());
    }
    {
        // An empty lookahead of a chaining rule hides its group too.
        Opened serif(QString::fromLatin1(kFreeSerif), 0, "GSUB");
        ASSERT_TRUE(serif.select(16));
        OTFContextualDisplay chained;
        chained.setLookup(serif.lookups);
        ASSERT_FALSE(chained.contexts().empty());
        EXPECT_TRUE(chained.lookaheadChoices().empty());
        EXPECT_TRUE(chained.m_lookahead_groupbox->isHidden());
        EXPECT_FALSE(chained.m_backtrack_groupbox->isHidden());
    }
    {
        // A class value past the class definition empties its position and
        // every later one: no glyph in their cells, empty disabled combos.
        Opened damaged(fixture().damaged, 0, "GSUB");
        ASSERT_TRUE(damaged.select(5));
        OTFContextualDisplay broken;
        // The build script put class 99 at the front of each rule's Input array. That array starts
        // at the second input glyph, since the first is given by the class set, so 99 lands in
        // position 1.
        broken.setLookup(damaged.lookups);
        ASSERT_EQ(broken.contexts().size(), 5u);
        for (int k = 0; k < int(broken.contexts().size()); ++k) {
            broken.setCurrentContext(k);
            const GlyphChoiceTable &inputs = broken.inputChoices();
            ASSERT_GE(inputs.size(), 2u) << k;
            // Position 0 doesn't depend on the Input array and keeps its glyphs; the emptying
            // starts at position 1.
            EXPECT_FALSE(inputs[0].empty()) << k;
            for (size_t i = 1; i < inputs.size(); ++i)
                EXPECT_TRUE(inputs[i].empty()) << k << " " << i;
            const std::vector<int> context = rowGids(broken, 0);
            const int nb = int(broken.backtrackChoices().size());
            ASSERT_GE(int(context.size()), nb + 2);
            // Column nb is the first input cell and still has a glyph. The next cell exists but
            // has no item, which rowGids reports as -1, so the row keeps its width.
            EXPECT_GE(context[size_t(nb)], 0);
            EXPECT_EQ(context[size_t(nb + 1)], -1);
            auto *combo = broken.m_input_groupbox->findChild<QZOVIDComboBox *>(QStringLiteral("combo1"));
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->count(), 0);
            EXPECT_FALSE(combo->isEnabled());
            // Choosing entry 0 of an empty list, then re-applying with a good first position. No
            // check follows: the calls pass by returning normally.
            broken.selectInputGlyph(1, 0);
            broken.selectInputGlyph(0, 0);
        }
    }
    {
        // Three backtrack glyphs numbered from the farthest; the nested
        // multiple substitution pushes the lookahead right.
        ASSERT_TRUE(opened.select(7));
        // The rule is [m n] [p r] [v w] c' [m o]. The view starts with the first glyph of each
        // set, which gives "mpvcm", and MULTI turns c into c d e, so the result is "mpvcdem".
        view.setLookup(opened.lookups);
        ASSERT_EQ(view.contexts().size(), 1u);
        EXPECT_EQ(view.m_subtitle_label->text(), QStringLiteral("SubTable#0, SubstFormat 3 (glyph coverage based)."));
        // OpenType counts backtrack glyphs outwards from the input, so the leftmost cell, which is
        // the farthest, has the number 2.
        EXPECT_EQ(labelsOf(view.m_backtrack_groupbox), QStringLiteral("2 1 0"));
        EXPECT_EQ(labelsOf(view.m_input_groupbox), QStringLiteral("0"));
        EXPECT_EQ(textOf(rowGids(view, 0)), "mpvcm");
        EXPECT_EQ(textOf(rowGids(view, 1)), "mpvcdem");
        EXPECT_TRUE(view.lastApplied());
        EXPECT_EQ(cellColor(view, 1, 3), green);
        // The result of MULTI fills columns 3 to 5. Column 6 is the lookahead m, which keeps the
        // neutral colour although it has moved two cells to the right.
        EXPECT_EQ(cellColor(view, 1, 6), QColor(0, 0, 0, 192));
        // A chosen backtrack or lookahead glyph lands in both rows.
        view.selectBacktrackGlyph(0, 1);
        view.selectLookaheadGlyph(0, 1);
        // The first argument is the column within its group and not the number on the label:
        // backtrack 0 is the leftmost glyph, labelled 2, so m becomes n there. Entry 1 of the
        // lookahead set [m o] is o.
        EXPECT_EQ(textOf(rowGids(view, 0)), "npvco");
        EXPECT_EQ(textOf(rowGids(view, 1)), "npvcdeo");
        // Out-of-range choices change nothing.
        view.selectBacktrackGlyph(3, 0);
        view.selectInputGlyph(-1, 0);
        view.selectLookaheadGlyph(0, 9);
        // The backtrack position 3 and the input position -1 don't exist, and their cells stay as
        // they were. The lookahead position 0 does exist, but entry 9 is past its two glyphs, and
        // its cell reads '?'.
        EXPECT_EQ(textOf(rowGids(view, 1)), "npvcde?");
    }
    {
        // A rule without lookup records copies its context, in green.
        ASSERT_TRUE(opened.select(4));
        view.setLookup(opened.lookups);
        int found = 0;
        // The context is looked up by its text and not by a fixed index, so the test doesn't
        // depend on the order of the subtables. The count after the loop makes sure that exactly
        // one context matched.
        for (int k = 0; k < int(view.contexts().size()); ++k) {
            view.setCurrentContext(k);
            if (textOf(rowGids(view, 0)) != "waw")
                continue;
            ++found;
            EXPECT_EQ(rowGids(view, 1), rowGids(view, 0));
            EXPECT_TRUE(view.lastApplied());
            // Column 0 is the backtrack w, so column 1 is the input glyph. In the context row the
            // input is red even though the rule applied; there the colour just marks the input.
            EXPECT_EQ(cellColor(view, 1, 1), green);
            EXPECT_EQ(cellColor(view, 0, 1), red);
        }
        EXPECT_EQ(found, 1);
        // A nested alternate substitution cannot be applied: the result row
        // keeps the input, in red.
        found = 0;
        for (int k = 0; k < int(view.contexts().size()); ++k) {
            view.setCurrentContext(k);
            if (textOf(rowGids(view, 0)) != "qaq")
                continue;
            ++found;
            EXPECT_FALSE(view.lastApplied());
            EXPECT_EQ(textOf(rowGids(view, 1)), "qaq");
            EXPECT_EQ(cellColor(view, 1, 1), red);
            // A failed nested lookup colours the input part alone; the lookahead q in column 2
            // stays neutral.
            EXPECT_EQ(cellColor(view, 1, 2), QColor(0, 0, 0, 192));
        }
        EXPECT_EQ(found, 1);
    }
    {
        // Choosing input glyphs re-applies: d becomes f; c is not covered by
        // the nested lookup and the row turns red.
        ASSERT_TRUE(opened.select(5));
        view.setLookup(opened.lookups);
        ASSERT_FALSE(view.contexts().empty());
        view.setCurrentContext(0);
        // Context 0 is the rule @R @L' @R. Its first choices are m, a and m, and SINGLE turns a
        // into b.
        EXPECT_EQ(textOf(rowGids(view, 0)), "mam");
        EXPECT_EQ(textOf(rowGids(view, 1)), "mbm");
        const GlyphList &inputs = view.inputChoices().at(0);
        // The select functions take a place in the choice list and not a glyph id, so the id is
        // searched for here. A letter outside the list would give the list's size, one past its
        // last entry.
        const auto entryOf = [&](char letter) {
            const int gid = gidsOf(std::string(1, letter)).at(0);
            return int(std::find(inputs.begin(), inputs.end(), gid) - inputs.begin());
        };
        view.selectInputGlyph(0, entryOf('d'));
        EXPECT_EQ(textOf(rowGids(view, 1)), "mfm");
        EXPECT_EQ(cellColor(view, 1, 1), green);
        // A glyph the nested single substitution does not cover stays, and
        // the rule still counts as applied.
        view.selectInputGlyph(0, entryOf('c'));
        EXPECT_EQ(textOf(rowGids(view, 0)), "mcm");
        EXPECT_EQ(textOf(rowGids(view, 1)), "mcm");
        EXPECT_TRUE(view.lastApplied());
        EXPECT_EQ(cellColor(view, 1, 1), green);
        // Top to bottom: the result row stands to the right of the context.
        view.setDirection(QZOV::WritingDirection(3));
        const double ppem = view.m_ppem_spinbox->value();
        // The first cell of the result row. Its x is one row's width, ppem times the width factor,
        // and its y is 0: the rows are now columns that start at the same height.
        const QZOVffCharacterItem *first = view.m_text_view->itemText()->item(QZOVffItemText::Selection(1, 0));
        ASSERT_NE(first, nullptr);
        EXPECT_NEAR(first->pos().x(), ppem * view.widthFactor(), 0.01);
        EXPECT_NEAR(first->pos().y(), 0, 0.01);
        EXPECT_EQ(textOf(rowGids(view, 1)), "mcm");
    }
}

// Walks the scripts, features and lookups of the viewer as a user would and checks that this view
// is shown for the lookup types 5 and 6 and for no other type met on the way.
TEST_F(ContextualDisplay, ViewerShowsItForContextualLookups)
{
    QZOVffOTF file(QString::fromLatin1(kFreeSerif), 1);
    OTFLayoutDisplay viewer(nullptr, Qt::Window);
    viewer.setOTF(&file, 0);
    viewer.selectSubTableView(2);
    viewer.selectLayout(1);
    ASSERT_EQ(viewer.tableTag(), QStringLiteral("GSUB"));
    // Counts chaining lookups (type 6) in contextual and plain ones (type 5) in others. A lookup
    // reached through several features is counted each time.
    int contextual = 0, others = 0;
    int shown[3] = {-1, -1, -1}; // script, feature and lookup of a chaining lookup
    // The limit of three is tested between scripts, so a script once begun is walked to its end.
    // It keeps the test short on a font with many scripts.
    for (int s = 0; s < viewer.m_script_combo->count() && contextual < 3; ++s) {
        viewer.selectScript(s);
        for (int f = 0; f < viewer.m_feature_combo->count(); ++f) {
            viewer.selectFeature(f);
            for (int l = 0; l < viewer.m_lookup_combo->count(); ++l) {
                viewer.selectLookup(l);
                // Filled in by the call below through the pointer. It is reset for each lookup, so
                // a type from the previous turn can't be taken for this one.
                int type = 0;
                viewer.subTableListNode(&type);
                // Asked for again after each selection; the cast gives null when the viewer shows
                // another kind of widget.
                auto *view = qobject_cast<OTFContextualDisplay *>(viewer.imageWidget());
                EXPECT_EQ(view != nullptr, type == 5 || type == 6) << type;
                if (!view)
                    continue;
                ++(type == 6 ? contextual : others);
                // Remembers the first chaining lookup with more than one context, so that the
                // picture shows a scroll bar in use. The test on shown[0] keeps later matches from
                // replacing it.
                if (type == 6 && shown[0] < 0 && view->contexts().size() > 1)
                    shown[0] = s, shown[1] = f, shown[2] = l;
                EXPECT_EQ(view->lookupIndex(), viewer.lookupIndex());
                EXPECT_EQ(view->lookupType(), type);
            }
        }
    }
    EXPECT_GE(contextual, 3);

    // With KYV_SHOT_DIR set (a run under an X server), the viewer on the
    // last contextual lookup and the view of the long backtrack are kept.
    const QString shots = qEnvironmentVariable("KYV_SHOT_DIR");
    if (!shots.isEmpty()) {
        viewer.selectScript(shown[0]);
        viewer.selectFeature(shown[1]);
        viewer.selectLookup(shown[2]);
        Opened opened(fixture().path, 0, "GSUB");
        ASSERT_TRUE(opened.select(7));
        OTFContextualDisplay view;
        view.m_ppem_spinbox->setValue(96);
        view.setLookup(opened.lookups);
        view.selectInputGlyph(0, 0);
        const struct {
            QWidget *window;
            const char *name;
        } windows[] = {{&viewer, "layoutviewer-context.png"}, {&view, "contextual-view.png"}};
        // The windows are taken one after the other at the same place. Events are processed after
        // show so that the window is laid out and painted before the whole screen is captured, and
        // hide clears the place for the next one. The exit code of the capture is not checked.
        for (const auto &w : windows) {
            w.window->resize(1000, 640);
            w.window->move(0, 0);
            w.window->show();
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents();
            QProcess::execute(QStringLiteral("import"), {"-window", "root", shots + "/" + w.name});
            w.window->hide();
        }
    }
}

// The same comparison for positioning: the glyph ids stay as they are, and it is the offsets and
// advances that must match the shaper's.
TEST_F(ContextualDisplay, PositioningResultEqualsHarfBuzz)
{
    const Fixture &fx = fixture();
    ASSERT_FALSE(fx.advances.empty()) << fx.output;
    Opened opened(fx.positioned, 0, "GPOS");
    // PSINGLE, PPAIR and PCLASS are 0 to 2, so the chaining lookup GCHAIN3 is 3.
    ASSERT_TRUE(opened.select(3));
    OTFContextualDisplay view;
    view.setLookup(opened.lookups);
    EXPECT_EQ(view.lookupType(), 8);
    ASSERT_GE(view.contexts().size(), 5u);
    int compared = 0;
    for (int k = 0; k < int(view.contexts().size()); ++k) {
        view.setCurrentContext(k);
        const std::vector<int> context = rowGids(view, 0);
        const std::string text = textOf(context);
        if (!view.lastApplied() || text.find('?') != std::string::npos)
            continue;
        // The string starts without advances: its values are the changes
        // the nested lookups made, beside the shaper's full advances.
        const int nb = int(view.backtrackChoices().size());
        std::vector<std::string> ours;
        for (int i = 0; i < int(context.size()); ++i) {
            int16_t x = 0, y = 0, dx = 0, dy = 0;
            // Turns a column into an index of the glyph string, which holds the input part alone.
            // Backtrack columns come out negative and lookahead columns reach past the end; for
            // both the values stay 0 and the plain advance is compared.
            const int s = i - nb;
            if (s >= 0 && s < int(LayoutGlyphStringLength(view.glyphString())))
                LayoutGlyphStringGetPos(view.glyphString(), s, &x, &y, &dx, &dy);
            std::string e = std::to_string(context[size_t(i)]);
            if (x || y)
                e += "@" + std::to_string(x) + "," + std::to_string(y);
            // In the rule [x X] a' v' y, PSINGLE gives a the values 10, 20 and 30. Its entry
            // becomes "@10,20" after the id and the advance plus 30, while v gets no "@" part and
            // its advance less 40.
            ours.push_back(e + "+" + std::to_string(fx.advances.at(context[size_t(i)]) + dx));
        }
        // The build script removed the GPOS and kern tables of the base font, so kerning of its
        // own can't add to the shaper's numbers.
        EXPECT_EQ(ours, harfBuzzPositions(fx.positioned, text)) << "context " << k << " " << text;
        EXPECT_EQ(rowGids(view, 1), context);
        ++compared;
    }
    // One for each rule in the feature file. A rule that stopped applying would be skipped above,
    // and this exact count is what reports it.
    EXPECT_EQ(compared, 5);
}
