// The lookup application engine against hb-shape on small fonts compiled by
// fontTools' feature compiler from DejaVuSans, its warnings, and damaged
// tables.
#include "layoutglyphstring.h"
#include "nodefixtures.h"
#include "qzovffotf.h"
#include "qzovffxnode.h"
#include "qzovlookupengine.h"

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Builds the GSUB font, the GPOS font and a font whose GSUB and GPOS are cut
// short from DejaVuSans without its own layout tables (hb-shape would apply
// them, or its 'kern'), then prints "name gid advance" of the glyphs used.
const char *kBuild = R"PY(import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
GSUB_FEA = '''
languagesystem DFLT dflt;
languagesystem latn dflt;
@L = [a b c d e];
@R = [m n o];
@S = [p r s];
lookup SINGLE { sub a by b; sub d by f; sub e by g; } SINGLE;
lookup MULTI { sub c by c d e; sub b by h; } MULTI;
lookup LIGA { sub f i by fi; sub f l by fl; } LIGA;
lookup ALT { sub a from [b c]; } ALT;
feature calt {
  lookup CHAIN3 {
    sub x a' lookup SINGLE y;
    sub z c' lookup MULTI a' lookup SINGLE z;
    sub k f' lookup LIGA i' k;
    sub j [d e]' lookup SINGLE [d e]' lookup SINGLE j;
    sub q a' lookup ALT q;
    ignore sub w a' w;
  } CHAIN3;
  lookup CHAIN2 {
    sub @R @L' lookup SINGLE @R;
    sub @S @L' lookup MULTI @L' lookup SINGLE @S;
    sub @R @S @L' lookup SINGLE @L' lookup MULTI @R;
    sub @S @R @L' lookup SINGLE @R @R;
    sub @L @S' @L' lookup SINGLE @R;
  } CHAIN2;
} calt;
'''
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
    pos q b' lookup PPAIR v' q;
    pos m [a b c]' lookup PCLASS [v w]' m;
  } GCHAIN3;
} kern;
'''
def fresh():
    f = TTFont(sys.argv[1])
    for t in ['GSUB', 'GPOS', 'GDEF', 'kern']:
        if t in f:
            del f[t]
    return f
for fea, out in ((GSUB_FEA, sys.argv[2]), (GPOS_FEA, sys.argv[3])):
    f = fresh()
    addOpenTypeFeaturesFromString(f, fea)
    f.save(out)
f = TTFont(sys.argv[2])
gpos = TTFont(sys.argv[3])
for tag, source in (('GSUB', f), ('GPOS', gpos)):
    data = source.getTableData(tag)
    t = DefaultTable(tag)
    t.data = data[:len(data) // 2]
    f[tag] = t
f.save(sys.argv[4])
for name in 'a b c d e f g h i j k l m n o p q r s v w x y z fi'.split():
    print(name, f.getGlyphID(name), f['hmtx'][name][0])
)PY";

// Index and horizontal advance of a glyph, as printed by the build script.
struct Glyph {
    int id;
    int advance;
};

struct Fonts {
    // Declared first because the three paths below are initialised from it. Its destruction
    // removes the directory together with the fonts.
    QTemporaryDir dir;
    QString gsub = dir.filePath(QStringLiteral("gsub.ttf"));
    QString gpos = dir.filePath(QStringLiteral("gpos.ttf"));
    QString damaged = dir.filePath(QStringLiteral("damaged.ttf"));
    std::map<char, Glyph> glyphs; // by letter; '1' is the "fi" ligature
    // What the script wrote to standard error, shown by the tests when glyphs is empty.
    std::string buildOutput;

    Fonts()
    {
        QProcess python;
        // The arguments after the script become sys.argv[1] to [4]: the source font, then the
        // GSUB, GPOS and damaged outputs, so their order has to match the script.
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromLatin1(kBuild), QString::fromLatin1(kDejaVuSans), gsub, gpos,
                      damaged});
        // The exit status is not looked at here. The script prints its glyph list only after
        // saving all three fonts, so a non-empty glyphs map also means that the fonts were
        // written, and the tests assert that first.
        python.waitForFinished(120000);
        buildOutput = python.readAllStandardError().toStdString();
        for (const QString &line : QString::fromLatin1(python.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QStringList f = line.split(QLatin1Char(' '));
            // The text after the last newline splits into a single empty field and is skipped. The
            // two-letter name "fi" has no single letter of its own, so it is stored under '1'.
            if (f.size() == 3)
                glyphs[f[0] == QLatin1String("fi") ? '1' : f[0].at(0).toLatin1()] = {f[1].toInt(), f[2].toInt()};
        }
    }
};

Fonts &fonts()
{
    // Built on first use and then shared by the tests, so the Python script runs once per process
    // and the directory lives until exit.
    static Fonts f;
    return f;
}

// Owns one glyph string. Copying is deleted because two owners would both free the same string.
struct StringPtr {
    LayoutGlyphString *s = LayoutGlyphStringNew();
    StringPtr() = default;
    StringPtr(const StringPtr &) = delete;
    StringPtr &operator=(const StringPtr &) = delete;
    ~StringPtr() { LayoutGlyphStringFree(&s); }
};

// The letters' glyphs with their advances, as the shaper starts.
void fill(LayoutGlyphString *s, const std::string &letters)
{
    // The length is set first so that the entries 0 to n - 1 exist when the loop writes to them.
    LayoutGlyphStringSetLength(s, int32_t(letters.size()));
    for (size_t i = 0; i < letters.size(); ++i) {
        // A letter the script did not print would be inserted here as glyph 0 with advance 0, so
        // texts have to keep to the listed names, which leave out t and u.
        const Glyph g = fonts().glyphs[letters[i]];
        LayoutGlyphStringSetGid(s, int32_t(i), g.id);
        LayoutGlyphStringSetPos(s, int32_t(i), 0, 0, int16_t(g.advance), 0);
    }
}

int advanceOf(int glyph)
{
    // A glyph outside the script's list gives -1, which would then show up as a wrong advance in
    // the comparison with hb-shape. Substitutes produced by the cases therefore have to be in that
    // list, as "fi" is.
    for (const auto &g : fonts().glyphs)
        if (g.second.id == glyph)
            return g.second.advance;
    return -1;
}

// In hb-shape's form without clusters: "[gid@x,y+advance|...]".
std::string shown(const LayoutGlyphString *s)
{
    // Offsets are left out when both are zero, as hb-shape does. Glyph 5 with advance 600 becomes
    // "[5+600]", and with an offset of 10,20 it becomes "[5@10,20+600]".
    std::string out = "[";
    for (uint32_t i = 0; i < LayoutGlyphStringLength(s); ++i) {
        int16_t x = 0, y = 0, advance = 0;
        LayoutGlyphStringGetPos(s, int32_t(i), &x, &y, &advance, nullptr);
        out += (i ? "|" : "") + std::to_string(LayoutGlyphStringGetGid(s, int32_t(i)));
        if (x || y)
            out += "@" + std::to_string(x) + "," + std::to_string(y);
        out += "+" + std::to_string(advance);
    }
    return out + "]";
}

std::string harfBuzz(const QString &font, const std::string &text)
{
    QProcess hb;
    // Glyph names and clusters are switched off so that the output has the form shown() builds. If
    // the program gives no output, the result is an empty string, which cannot equal shown(),
    // whose shortest result is "[]".
    hb.start(QStringLiteral("/usr/bin/hb-shape"), {QStringLiteral("--no-clusters"), QStringLiteral("--no-glyph-names"),
                                                   font, QString::fromStdString(text)});
    hb.waitForFinished(30000);
    return hb.readAllStandardOutput().trimmed().toStdString();
}

// "seq:lookup,..." of a record list.
std::string recordsText(const QZOVffXNode &records)
{
    std::string out;
    // Records keep their list order, which is the order of application: "0:1,1:0" means lookup 1
    // at sequence index 0, then lookup 0 at sequence index 1. An empty list gives an empty string.
    for (int i = 0; i < records.itemCount(); ++i)
        out += (i ? "," : "") + std::to_string(records.itemIntValue(i, "SequenceIndex")) + ":" +
               std::to_string(records.itemIntValue(i, "LookupListIndex"));
    return out;
}

// The record list of the rule of a chaining lookup with these backtrack,
// input and lookahead lengths and records, in a coverage-based subtable or a
// class-based subtable's rule list; an empty reference when none.
QZOVffXNode ruleRecords(const QZOVffXNode &lookupList, int lookup, int backtrack, int input, int lookahead,
                        const std::string &records)
{
    // The name of the subtable's body differs between the two tables, so it is chosen from the
    // path that the reference was opened with.
    const char *part = std::strstr(lookupList.path(), "GPOS") ? "Positioning" : "Substitution";
    const QZOVffXNode subTables = lookupList.childXNode(lookup, "SubTable");
    for (int s = 0; s < subTables.itemCount(); ++s) {
        const QZOVffXNode body = subTables.childXNode(s, part);
        // Rules are compared by the lengths of their sequences and by their records, not by their
        // glyphs. Where several agree, the first one is returned: the GPOS rules around z, k and q
        // all have lengths 1, 2, 1 and records "0:1", so each of them gets the list of the z rule,
        // which holds the same values.
        const auto matches = [&](const QZOVffXNode &rule, const char *recordsName) {
            return rule.childXNode("Backtrack").itemCount() == backtrack &&
                   rule.childXNode("Input").itemCount() == input &&
                   rule.childXNode("Lookahead").itemCount() == lookahead &&
                   recordsText(rule.childXNode(recordsName)) == records;
        };
        // A coverage-based subtable is itself the rule, so its body is tried before the rules
        // grouped by class.
        if (matches(body, "Lookup"))
            return body.childXNode("Lookup");
        const QZOVffXNode rules = body.childXNode("ClassRules");
        for (int r = 0; r < rules.itemCount(); ++r) {
            const QZOVffXNode rule = rules.childXNode(r, "ChainContextRule");
            if (matches(rule, "Lookup"))
                return rule.childXNode("Lookup");
        }
    }
    // Callers assert hasListNode() on the result, so a rule that is not found stops the test
    // there.
    return QZOVffXNode();
}

// The file is declared before the reference into it, so it is constructed first and destroyed
// last.
struct Opened {
    QZOVffOTF file;
    QZOVffXNode lookupList;
    explicit Opened(const QString &path, const char *table)
        : file(path)
    {
        // By path, so that a table that does not load leaves a reference that
        // resolves to nothing, as a viewer holds it.
        lookupList.setPath(&file, (QByteArray("/OTF/") + table + "/LookupList").constData());
    }
};

} // namespace

TEST(LookupEngine, NestedLookupsGiveHarfBuzzGlyphsAndPositions)
{
    ASSERT_FALSE(fonts().glyphs.empty()) << fonts().buildOutput;
    // Lookup 4 of the GSUB font is coverage-based, 5 class-based; lookup 3 of
    // the GPOS font coverage-based. Each text matches one rule, at start.
    const struct {
        // Lookup indexes follow the order of definition in the feature source. In GSUB these are
        // SINGLE 0, MULTI 1, LIGA 2, ALT 3, CHAIN3 4 and CHAIN2 5; in GPOS PSINGLE 0, PPAIR 1,
        // PCLASS 2 and GCHAIN3 3. Inserting a lookup shifts the numbers in these cases and in the
        // expected messages further down.
        const char *table;
        const char *text;
        int lookup, backtrack, input, lookahead;
        const char *records;
    } cases[] = {
        {"GSUB", "xay", 4, 1, 1, 1, "0:0"},
        {"GSUB", "zcaz", 4, 1, 2, 1, "0:1,1:0"},  // multiple, then single on the inserted d
        {"GSUB", "kfik", 4, 1, 2, 1, "0:2"},      // ligature
        {"GSUB", "jdej", 4, 1, 2, 1, "0:0,1:0"},
        {"GSUB", "man", 5, 1, 1, 1, "0:0"},
        {"GSUB", "scas", 5, 1, 2, 1, "0:1,1:0"},  // class-based lengthening
        {"GSUB", "mpabm", 5, 2, 2, 1, "0:0,1:1"},
        {"GSUB", "pmdno", 5, 2, 1, 2, "0:0"},
        {"GPOS", "xavy", 3, 1, 2, 1, "0:0,1:0"},  // single adjustments
        {"GPOS", "zavz", 3, 1, 2, 1, "0:1"},      // glyph pair, first value
        {"GPOS", "kawk", 3, 1, 2, 1, "0:1"},      // glyph pair, both values
        {"GPOS", "jbwj", 3, 1, 2, 1, "0:2,1:0"},  // class pair
        {"GPOS", "qbvq", 3, 1, 2, 1, "0:1"},      // a pair of empty records
        {"GPOS", "mcvm", 3, 1, 2, 1, "0:2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString &path = std::strcmp(c.table, "GSUB") == 0 ? fonts().gsub : fonts().gpos;
        Opened font(path, c.table);
        ASSERT_TRUE(font.lookupList.hasListNode());
        const char *format = std::strcmp(c.table, "GSUB") == 0 ? "SubstFormat" : "PosFormat";
        // Confirms that the feature compiler chose the subtable format each case is meant to
        // exercise: 2 is class-based, 3 coverage-based.
        EXPECT_EQ(font.lookupList.childXNode(c.lookup, "SubTable").itemIntValue(0, format), c.lookup == 5 ? 2 : 3);
        const QZOVffXNode records =
            ruleRecords(font.lookupList, c.lookup, c.backtrack, c.input, c.lookahead, c.records);
        ASSERT_TRUE(records.hasListNode());
        StringPtr s;
        fill(s.s, c.text);
        StdoutCapture messages;
        // The backtrack length doubles as the start, because the input begins right after the
        // backtrack glyphs. For "zcaz" the start is 1: MULTI turns c into c d e, giving z c d e a
        // z, and the second record then addresses 1 + 1 = 2, the new d, which SINGLE makes f. The
        // result is z c f e a z.
        EXPECT_TRUE(ApplyLookupRecordArray(font.lookupList, records, s.s, c.backtrack));
        EXPECT_EQ(messages.take().find("[WARNING]"), std::string::npos);
        // The shaper takes a substitute's advance from the font; the string
        // keeps the values of the entry that stood there.
        if (std::strcmp(c.table, "GSUB") == 0)
            for (uint32_t i = 0; i < LayoutGlyphStringLength(s.s); ++i)
                LayoutGlyphStringSetPos(s.s, int32_t(i), 0, 0, int16_t(advanceOf(LayoutGlyphStringGetGid(s.s, int32_t(i)))), 0);
        // GPOS strings arrive here just as the engine left them, since resetting their positions
        // would wipe out the adjustments under test.
        EXPECT_EQ(shown(s.s), harfBuzz(path, c.text));
    }
}

namespace {

std::string letters(const LayoutGlyphString *s)
{
    // The inverse of fill(): '1' stands for the ligature and '?' for a glyph outside the script's
    // list.
    std::string out;
    for (uint32_t i = 0; i < LayoutGlyphStringLength(s); ++i) {
        char letter = '?';
        for (const auto &g : fonts().glyphs)
            if (g.second.id == LayoutGlyphStringGetGid(s, int32_t(i)))
                letter = g.first;
        out += letter;
    }
    return out;
}

// The warning and error lines among what was posted.
std::string warnings(const std::string &posted)
{
    std::string out;
    size_t at = 0;
    // Handles a last line without a newline too: end becomes the size, so at passes it and the
    // loop stops.
    while (at < posted.size()) {
        size_t end = posted.find('\n', at);
        if (end == std::string::npos)
            end = posted.size();
        const std::string line = posted.substr(at, end - at);
        // rfind() with position 0 can match only at the start of the line, so a tag in the middle
        // of a message does not count. Kept lines are joined without a trailing newline, the way
        // the expected texts are written.
        if (line.rfind("[WARNING]", 0) == 0 || line.rfind("[ERROR]", 0) == 0)
            out += (out.empty() ? "" : "\n") + line;
        at = end + 1;
    }
    return out;
}

} // namespace

TEST(LookupEngine, RecordArraysReportWhatFailsAndStop)
{
    ASSERT_FALSE(fonts().glyphs.empty()) << fonts().buildOutput;
    // The texts are deliberately not all ones the rule would match, since only the records are
    // applied. In "xky" SINGLE does not cover k, which still counts as success, while a pair
    // lookup that finds no pair, as for c v in "zcvz", fails. With "x" the first record changes
    // nothing, and the second addresses position 0 + 1 in a string of length 1 and fails. Empty
    // records come from the "ignore" rule and succeed without doing anything.
    const struct {
        const char *table;
        int lookup, backtrack, input, lookahead;
        const char *records;
        const char *text;
        // Given apart from the backtrack length, because the one-letter text starts at 0 although
        // its rule has a backtrack glyph.
        int start;
        bool result;
        const char *after; // the letters after; positions unchanged unless lengthened
        const char *messages;
    } cases[] = {
        {"GSUB", 4, 1, 1, 1, "", "wav", 1, true, "wav", ""},
        {"GSUB", 4, 1, 2, 1, "0:1,1:0", "x", 0, false, "x",
         "[WARNING] Failed to apply single substitution lookup #0.\n"
         "[WARNING] Failed to apply rule #1 in (chaining) contextual substitution lookup #4, subtable #1."},
        {"GSUB", 4, 1, 1, 1, "0:0", "xky", 1, true, "xky", ""},
        {"GPOS", 3, 1, 2, 1, "0:1", "zcvz", 1, false, "zcvz",
         "[WARNING] Failed to apply pair adjustment lookup #1.\n"
         "[WARNING] Failed to apply rule #0 in (chaining) contextual positioning lookup #3, subtable #1."},
        // The first record fails, so the second (-40 on v) is not applied.
        {"GPOS", 3, 1, 2, 1, "0:2,1:0", "jxvj", 1, false, "jxvj",
         "[WARNING] Failed to apply pair adjustment lookup #2.\n"
         "[WARNING] Failed to apply rule #0 in (chaining) contextual positioning lookup #3, subtable #3."},
        {"GPOS", 3, 1, 2, 1, "0:1", "qbvq", 1, true, "qbvq", ""},
        {"GSUB", 4, 1, 1, 1, "0:3", "qaq", 1, false, "qaq",
         "[WARNING] Don't know how to apply a substitution lookup of type 3.\n"
         "[WARNING] Failed to apply rule #0 in (chaining) contextual substitution lookup #4, subtable #4."},
        // The second record addresses the lengthened string: the inserted d.
        {"GSUB", 4, 1, 2, 1, "0:1,1:0", "zcaz", 1, true, "zcfeaz", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " " << c.records);
        const QString &path = std::strcmp(c.table, "GSUB") == 0 ? fonts().gsub : fonts().gpos;
        Opened font(path, c.table);
        const QZOVffXNode records =
            ruleRecords(font.lookupList, c.lookup, c.backtrack, c.input, c.lookahead, c.records);
        ASSERT_TRUE(records.hasListNode());
        StringPtr s, before;
        fill(s.s, c.text);
        fill(before.s, c.text);
        StdoutCapture posted;
        EXPECT_EQ(ApplyLookupRecordArray(font.lookupList, records, s.s, c.start), c.result);
        EXPECT_EQ(warnings(posted.take()), c.messages);
        EXPECT_EQ(letters(s.s), c.after);
        // Each case that keeps its length also expects the same letters, so an untouched copy
        // serves as the expected glyphs and positions. A case that replaced a glyph one for one
        // would need another comparison.
        if (std::strlen(c.after) == std::strlen(c.text))
            EXPECT_EQ(shown(s.s), shown(before.s));
    }
}

TEST(LookupEngine, LookupsOutsideTheListOrTheTablesFail)
{
    ASSERT_FALSE(fonts().glyphs.empty()) << fonts().buildOutput;
    Opened gsub(fonts().gsub, "GSUB");
    Opened gpos(fonts().gpos, "GPOS");
    QZOVffXNode head;
    // A table without a lookup list, used as an argument of the wrong kind.
    head = gsub.file.findNode("/OTF/head");
    ASSERT_TRUE(head.isValid());
    // The GSUB font has lookups 0 to 5, so 6 is the first index outside. The messages are compared
    // in full, including the different wording for GSUB and GPOS. For 'head' the call fails
    // without a message.
    const struct {
        const QZOVffXNode *lookupList;
        int index;
        const char *messages;
    } cases[] = {
        {&gsub.lookupList, 6, "[ERROR] Access to GSUB lookup list failed at index 6."},
        {&gsub.lookupList, -1, "[ERROR] Access to GSUB lookup list failed at index -1."},
        {&gpos.lookupList, 99, "[ERROR] Access to GPOS lookup list index failed at index 99."},
        {&head, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        StringPtr s;
        fill(s.s, "aaa");
        StdoutCapture posted;
        EXPECT_FALSE(ApplyLookup(*c.lookupList, c.index, s.s, 0));
        EXPECT_EQ(warnings(posted.take()), c.messages);
        EXPECT_EQ(letters(s.s), "aaa");
    }
    // A rule's records applied with a lookup list that is no layout table's.
    const QZOVffXNode records = ruleRecords(gsub.lookupList, 4, 1, 1, 1, "0:0");
    StringPtr s;
    fill(s.s, "xay");
    StdoutCapture posted;
    // The records and the text are valid here, so the list passed first is the only reason to
    // fail. Unlike ApplyLookup() above, this call does post an error for 'head'.
    EXPECT_FALSE(ApplyLookupRecordArray(head, records, s.s, 1));
    EXPECT_EQ(warnings(posted.take()), "[ERROR] ApplyLookupRecordArray() called with unknown layout table tag.");
    EXPECT_EQ(letters(s.s), "xay");
}

// A subtable without a readable list does not end the run, but a lookup
// that no later subtable applies still fails because of it.
TEST(LookupEngine, ASubtableWithoutItsListFailsALookupNoOtherSubtableApplies)
{
    // The script puts an empty multiple substitution in front of the one that maps b to b b, so
    // the subtable that cannot apply is met first.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("multiple.ttf"));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"PY(import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables import otTables as ot
names = ['.notdef', 'a', 'b']
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({0x61: 'a', 0x62: 'b'})
pen = TTGlyphPen(None); pen.moveTo((0, 0)); pen.lineTo((0, 500)); pen.lineTo((400, 0)); pen.closePath()
g = pen.glyph()
fb.setupGlyf({n: g for n in names})
fb.setupHorizontalMetrics({n: (500, 0) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupOS2(); fb.setupPost(); fb.setupNameTable({'familyName': 'T', 'styleName': 'R'})
fb.addOpenTypeFeatures('feature ccmp { sub b by b b; } ccmp;')
lookup = fb.font['GSUB'].table.LookupList.Lookup[0]
empty = ot.MultipleSubst(); empty.Format = 1; empty.mapping = {}
lookup.SubTable.insert(0, empty); lookup.SubTableCount = 2
fb.font.save(sys.argv[1])
)PY"),
                                                      path});
    python.waitForFinished(60000);
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    Opened font(path, "GSUB");
    // Makes sure that saving kept the empty subtable, without which the cases below would prove
    // nothing.
    ASSERT_EQ(font.lookupList.childXNode(0, "SubTable").itemCount(), 2);
    // Glyph 1 is a, which neither subtable maps, so the lookup fails with a warning. Glyph 2 is b:
    // subtable 1 applies, the string grows to two entries, and nothing is reported about the empty
    // subtable.
    const struct {
        int glyph;
        bool applied;
        std::string after;
    } cases[] = {{1, false, "1"}, {2, true, "2 2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.glyph);
        StringPtr s;
        // Filled by hand because fill() would use glyph indexes of the DejaVu fonts, not of this
        // three-glyph font.
        LayoutGlyphStringSetLength(s.s, 1);
        LayoutGlyphStringSetGid(s.s, 0, c.glyph);
        LayoutGlyphStringSetPos(s.s, 0, 0, 0, 500, 0);
        StdoutCapture posted;
        EXPECT_EQ(ApplyLookup(font.lookupList, 0, s.s, 0), c.applied);
        EXPECT_EQ(warnings(posted.take()),
                  c.applied ? "" : "[WARNING] Failed to apply multiple substitution lookup #0.");
        std::string gids;
        for (uint32_t i = 0; i < LayoutGlyphStringLength(s.s); ++i)
            gids += (i ? " " : "") + std::to_string(LayoutGlyphStringGetGid(s.s, int32_t(i)));
        EXPECT_EQ(gids, c.after);
    }
}

TEST(LookupEngine, DamagedTablesGiveTheAccessError)
{
    ASSERT_FALSE(fonts().glyphs.empty()) << fonts().buildOutput;
    for (const char *table : {"GSUB", "GPOS"}) {
        SCOPED_TRACE(table);
        // Messages posted while the damaged font loads are collected apart, so they cannot satisfy
        // the check on what ApplyLookup() posts.
        StdoutCapture loading;
        Opened font(fonts().damaged, table);
        loading.take();
        // Covers the six lookups the GSUB table had before it was cut to half its length; the GPOS
        // table had four, so 4 and 5 lie outside its original list as well.
        for (int index = 0; index < 6; ++index) {
            StringPtr s;
            fill(s.s, "xavy");
            StdoutCapture posted;
            EXPECT_FALSE(ApplyLookup(font.lookupList, index, s.s, 1));
            // Only the common beginning of the message is checked, since the text after the table
            // name differs between GSUB and GPOS.
            EXPECT_NE(posted.take().find("[ERROR] Access to " + std::string(table)), std::string::npos);
            // A failed access has to leave the string as it was.
            EXPECT_EQ(letters(s.s), "xavy");
        }
    }
}
