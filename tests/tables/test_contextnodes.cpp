/*
 * Checks the nodes that show contextual and chained contextual lookups, from real fonts, from
 * small tables built word by word, and from decoded tables outside a font. Writer functions lay
 * out one subtable, contextTable() joins it with two simple lookups it can apply, and the result
 * is either put into a copy of DejaVu Sans or decoded directly. The reading helpers turn node
 * paths into short strings, so that a tree can be compared with fontTools output or a literal.
 * Tests that edit values then save, and compare table bytes and hb-shape results. The last group
 * works on bare nodes, swapping records, changing decoded structs and making allocations fail.
 */
#include "fontcopies.h"
#include "layoutfixture.h"
#include "layoutnodes.h"
#include "nodefixtures.h"
#include "qzovfflayoutcontextlookups.h"
#include "qzovfflayoutlists.h"
#include "qzovfflayoutlookups.h"
#include "qzovffotf.h"
#include "qzovffvalue.h"
#include "realfonts.h"
#include "zovalloc.h"

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

// Both fonts are read from these absolute paths, so the tests need them installed there. DejaVu
// Sans is also the base of the fixture fonts, which ties the glyph ids and glyph counts below to
// it.
const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
// Tags are the four ASCII letters packed with the first one highest: 0x47 0x53 0x55 0x42 spells
// GSUB.
const uint32_t tagGSUB = 0x47535542;
const uint32_t tagGPOS = 0x47504F53;
// Glyph ids of DejaVu Sans.
const uint16_t gA = 68, gB = 69, gC = 70, gX = 91, gY = 92;

// ---- fixtures

// A format 2 class definition of (first, last, class) ranges.
void classDef2(LayoutAsm &a, const std::string &name, std::initializer_list<std::array<uint16_t, 3>> ranges)
{
    // The range count comes from the list itself, so an empty list writes just the two words 2 and
    // 0, a definition that leaves all glyphs in class 0.
    a.label(name).w({2, uint16_t(ranges.size())});
    // Ranges are written in the order given. The format wants them sorted by first glyph and not
    // overlapping, which is up to the caller.
    for (const auto &r : ranges)
        a.w({r[0], r[1], r[2]});
}

// Single substitution of glyph a by target.
SubtableWriter singleSubst(uint16_t target)
{
    // The target is captured by value because the writer runs later, when the table is put
    // together. Labels are prefixed with the subtable's own name, so two subtables in one table do
    // not share a coverage label.
    return [target](LayoutAsm &a, const std::string &at) {
        a.w({2}).off(at + "c", at).w({1, target});
        coverage1(a, at + "c", {gA});
    };
}

// Single adjustment of glyph a's advance.
SubtableWriter singlePos(int16_t advance)
{
    // The words are format 1, the coverage offset, value format 4 (x advance alone) and the
    // advance. The cast keeps the bit pattern of a negative advance, so -1 would be stored as
    // 0xFFFF.
    return [advance](LayoutAsm &a, const std::string &at) {
        a.w({1}).off(at + "c", at).w({4, uint16_t(advance)});
        coverage1(a, at + "c", {gA});
    };
}

// Class-based chained context at a: input classes a=1, b=2, c=3; set 1 holds
// one rule of the given words, backtrack and lookahead classes of their own
// empty class definition.
void chainClassRulesOf(LayoutAsm &a, const std::string &at, std::initializer_list<uint16_t> rule)
{
    // The offsets must come in this order: coverage, backtrack, input and lookahead class
    // definitions. The last 2 is the number of class sets, which has to match the two set offsets
    // on the next line.
    a.w({2}).off(at + "c", at).off("", at).off(at + "i", at).off(at + "k", at).w({2});
    a.off(at + "s0", at).off(at + "s1", at);
    coverage1(a, at + "c", {gA});
    classDef2(a, at + "i", {{{gA, gA, 1}}, {{gB, gB, 2}}, {{gC, gC, 3}}});
    classDef2(a, at + "k", {});
    // Sets are indexed by the class of the first glyph. Glyph a has class 1, so the rule sits in
    // set 1, and set 0 is present but holds no rules.
    a.label(at + "s0").w({0});
    // A rule's offset counts from the start of its set, not from the subtable, hence the different
    // base label.
    a.label(at + "s1").w({1}).off(at + "r", at + "s1");
    a.label(at + "r").w(rule);
}

// The rule "a b" applying lookup 1 at position 0.
void chainClassRules(LayoutAsm &a, const std::string &at)
{
    // Read as: no backtrack; input length 2 with the single class 2 (b); no lookahead; one record,
    // position 0 and lookup 1. The class of the first glyph is not stored, since the set number
    // already gives it.
    chainClassRulesOf(a, at, {0, 2, 2, 0, 1, 0, 1});
}

// Backtrack 0, input a b, lookahead 0 0, lookup 1 at 0.
void chainClassRulesAround(LayoutAsm &a, const std::string &at)
{
    // Read as: backtrack length 1, class 0; input length 2, class 2; lookahead length 2, classes 0
    // and 0; one record 0, 1. With all three sequences filled, each array of the decoded rule has
    // an element to test.
    chainClassRulesOf(a, at, {1, 0, 2, 2, 2, 0, 0, 1, 0, 1});
}

// Class-based context at a: set 1 holds "a b" applying lookup 1 at 0 and
// "a c c" without lookups.
void contextClassRules(LayoutAsm &a, const std::string &at)
{
    // The plain context form has one class definition where the chained form has three. The word
    // before the set offsets is again the number of sets.
    a.w({2}).off(at + "c", at).off(at + "i", at).w({2}).off(at + "s0", at).off(at + "s1", at);
    coverage1(a, at + "c", {gA});
    classDef2(a, at + "i", {{{gA, gA, 1}}, {{gB, gB, 2}}, {{gC, gC, 3}}});
    a.label(at + "s0").w({0});
    a.label(at + "s1").w({2}).off(at + "r0", at + "s1").off(at + "r1", at + "s1");
    // Here both counts come first: two glyphs and one record, then class 2 for b, then the record
    // 0, 1.
    a.label(at + "r0").w({2, 1, 2, 0, 1});
    // Three glyphs and no records. Two classes are stored for three glyphs, because the first is
    // implied by the set.
    a.label(at + "r1").w({3, 0, 3, 3});
}

// Coverage-based chained context: a followed by b, lookup 1 at position 0.
void chainCoverages(LayoutAsm &a, const std::string &at)
{
    // Format 3 has no sets or classes. After the format come backtrack count 0, input count 1 with
    // its coverage offset, lookahead count 1 with its coverage offset, and one record 0, 1.
    a.w({3, 0, 1}).off(at + "i", at).w({1}).off(at + "k", at).w({1, 0, 1});
    coverage1(a, at + "i", {gA});
    coverage1(a, at + "k", {gB});
}

// Lookup 0 the context kind, 1 and 2 two alternatives it can apply.
Bytes contextTable(uint16_t type, SubtableWriter context, bool gpos)
{
    // The order fixes the lookup indices. The rules name lookup 1, and the edits in the tests
    // below switch to lookup 2, so the two alternatives must give visibly different results: glyph
    // x against y, or advance +100 against +300.
    std::vector<LookupSpec> lookups{{type, 0, {std::move(context)}}};
    // Type 1 is the single lookup in both GSUB and GPOS, so the flag selects just the subtable
    // writer.
    lookups.push_back({1, 0, {gpos ? singlePos(100) : singleSubst(gX)}});
    lookups.push_back({1, 0, {gpos ? singlePos(300) : singleSubst(gY)}});
    return layoutTable(lookups).bytes();
}

// QFile::copy() does not overwrite, so a name may be used once per directory; a second copy under
// the same name would leave the first file in place.
QString copyAs(const QTemporaryDir &dir, const char *source, const char *name)
{
    const QString target = dir.filePath(QString::fromLatin1(name));
    QFile::copy(QString::fromLatin1(source), target);
    // QFile::copy() carries over the permissions of the source, and an installed font is often
    // read-only. Without this the later save could not write the copy.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// This QByteArray constructor makes a deep copy, so the result stays valid when the argument is a
// temporary, as it is in the calls below.
QByteArray qbytes(const Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

// ---- reading nodes

int countOf(QZOVffOTF &file, const QByteArray &path)
{
    // A path that leads nowhere, or to a node that is not a list, gives -1. That keeps a missing
    // list apart from an empty one, which gives 0.
    auto *list = qobject_cast<QZOVffList *>(file.findNode(path));
    return list ? int(list->count()) : -1;
}

int valueAt(QZOVffOTF &file, const QByteArray &path)
{
    // The flag tells a failed lookup from a stored 0. A failure comes out as -1, which shows up in
    // the compared strings.
    bool ok = false;
    const int v = file.intValue(path.constData(), &ok);
    return ok ? v : -1;
}

// The value of every item of a list, selected in turn.
std::vector<int> itemValues(QZOVffOTF &file, const QByteArray &path, const char *value)
{
    std::vector<int> out;
    auto *list = qobject_cast<QZOVffList *>(file.findNode(path));
    // The items share the list's child nodes, so each one has to be selected before its value is
    // read. This moves the list's current item, and the loop ends early if a selection fails. A
    // missing list gives an empty vector.
    for (uint32_t i = 0; list && i < list->count() && list->selectItem(int(i)); ++i) {
        QZOVffValue *v = list->findValueChild(value);
        // A missing child adds -1 instead of being skipped, so positions in the result still match
        // item numbers.
        out.push_back(v ? v->intValue() : -1);
    }
    return out;
}

// The separator goes before all elements but the first, so {1, 3, 3} gives "1,3,3" and an empty
// vector gives an empty string.
std::string joined(const std::vector<int> &values)
{
    std::string out;
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + std::to_string(values[i]);
    return out;
}

// "v,v,v": the value of every item of a list.
std::string items(QZOVffOTF &file, const QByteArray &list, const char *value)
{
    return joined(itemValues(file, list, value));
}

// Records are written as position:lookup, so one record applying lookup 1 at position 0 reads
// "0:1". A missing list has count -1 and gives the same empty string as an empty one; tests that
// must tell them apart use countOf().
std::string lookupRecords(QZOVffOTF &file, const QByteArray &list)
{
    std::string out;
    const int n = countOf(file, list);
    for (int i = 0; i < n; ++i) {
        const QByteArray at = list + "#" + QByteArray::number(i) + "/";
        out += (i ? "," : "") + std::to_string(valueAt(file, at + "SequenceIndex")) + ":" +
               std::to_string(valueAt(file, at + "LookupListIndex"));
    }
    return out;
}

// "c:g,g c:g,g" for classes 1 and above with glyphs, sorted, then " c0=n".
std::string classLists(QZOVffOTF &file, const QByteArray &list)
{
    std::string out;
    const int n = countOf(file, list);
    // The list index is the class number. Class 0 is left out of this loop because it holds all
    // glyphs without a class, and just its size is added at the end.
    for (int c = 1; c < n; ++c) {
        // Classes without glyphs are skipped, as the fontTools script has no entry for them
        // either.
        std::vector<int> glyphs = itemValues(file, list + "#" + QByteArray::number(c) + "/ClassGIDList", "GID");
        if (glyphs.empty())
            continue;
        // The script sorts its glyph ids as well, so the comparison does not depend on the order
        // in which the node lists them.
        std::sort(glyphs.begin(), glyphs.end());
        out += (out.empty() ? "" : " ") + std::to_string(c) + ":" + joined(glyphs);
    }
    // For the fixture classes in DejaVu Sans the result is "1:68 2:69 3:70 c0=6250". Without any
    // class above 0 the string starts with the blank, as in " c0=6253".
    const int zero = n > 0 ? countOf(file, list + "#0/ClassGIDList") : 0;
    return out + " c0=" + std::to_string(zero);
}

// Here "/" separates the positions of a sequence and "," the glyphs within one position, so
// "68,69/70" means a or b followed by c.
std::string coverages(QZOVffOTF &file, const QByteArray &list)
{
    std::string out;
    const int n = countOf(file, list);
    for (int i = 0; i < n; ++i)
        out += (i ? "/" : "") + items(file, list + "#" + QByteArray::number(i) + "/Coverage", "GID");
    return out;
}

// One subtable as the fontTools script below prints it.
std::vector<std::string> shownSubtable(QZOVffOTF &file, const QByteArray &table, int lookup, int sub, int type,
                                       int format)
{
    // The last step is named Substitution, so this helper works for GSUB paths; under GPOS the
    // node is called Positioning.
    const QByteArray node = table + "/LookupList#" + QByteArray::number(lookup) + "/SubTable#" +
                            QByteArray::number(sub) + "/Substitution";
    std::vector<std::string> out;
    const std::string head = "L" + std::to_string(lookup) + " S" + std::to_string(sub) + " T" +
                             std::to_string(type) + " F" + std::to_string(format);
    // Format 3 has no rule list: its sequences and records hang directly on the subtable node, and
    // one line shows them all.
    if (format == 3) {
        out.push_back(head + " b=" + coverages(file, node + "/Backtrack") + " in=" + coverages(file, node + "/Input") +
                      " a=" + coverages(file, node + "/Lookahead") + " lk=" + lookupRecords(file, node + "/Lookup"));
        return out;
    }
    out.push_back(head + " cov=" + items(file, node + "/Coverage", "GID"));
    // If the list is missing the count is -1 and the loops below add no rule lines, so the
    // comparison with fontTools fails if that font has rules there.
    const int rules = countOf(file, node + "/ClassRules");
    // The prefixes and blanks of these lines must match the print calls in the script exactly,
    // since whole lines are compared.
    if (type == 5) {
        out.push_back(" ic " + classLists(file, node + "/InputClassDef"));
        for (int r = 0; r < rules; ++r) {
            const QByteArray rule = node + "/ClassRules#" + QByteArray::number(r) + "/ContextRule";
            out.push_back(" r in=" + items(file, rule + "/Input", "Class") +
                          " lk=" + lookupRecords(file, rule + "/Lookup"));
        }
        return out;
    }
    out.push_back(" bc " + classLists(file, node + "/BacktrackClassDef"));
    out.push_back(" ic " + classLists(file, node + "/InputClassDef"));
    out.push_back(" ac " + classLists(file, node + "/LookaheadClassDef"));
    for (int r = 0; r < rules; ++r) {
        const QByteArray rule = node + "/ClassRules#" + QByteArray::number(r) + "/ChainContextRule";
        out.push_back(" r b=" + items(file, rule + "/Backtrack", "Class") +
                      " in=" + items(file, rule + "/Input", "Class") +
                      " a=" + items(file, rule + "/Lookahead", "Class") +
                      " lk=" + lookupRecords(file, rule + "/Lookup"));
    }
    return out;
}

// fontTools' reading of the first `limit` context subtables of a GSUB.
const char *kFontToolsContexts = R"(import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]), lazy=True)
limit = int(sys.argv[3])
t = f['GSUB'].table
gid = f.getGlyphID
n = f['maxp'].numGlyphs
def ids(names): return ','.join(str(gid(x)) for x in names)
def cls(seq): return ','.join(str(c) for c in seq)
def lk(recs): return ','.join('%d:%d' % (r.SequenceIndex, r.LookupListIndex) for r in recs)
def classes(cd):
    m = {}
    named = set()
    for g, c in (cd.classDefs.items() if cd else []):
        if c:
            m.setdefault(c, []).append(gid(g))
            if gid(g) < n: named.add(gid(g))
    s = ' '.join('%d:%s' % (c, ','.join(str(x) for x in sorted(m[c]))) for c in sorted(m))
    return s + ' c0=%d' % (n - len(named))
shown = 0
for i, l in enumerate(t.LookupList.Lookup):
    for j, s in enumerate(l.SubTable):
        typ = l.LookupType
        if typ == 7:
            s = s.ExtSubTable
            typ = s.LookupType
        if typ not in (5, 6) or s.Format not in (2, 3) or (typ == 5 and s.Format == 3) or shown >= limit:
            continue
        shown += 1
        head = 'L%d S%d T%d F%d' % (i, j, typ, s.Format)
        if s.Format == 3:
            cov = lambda cs: '/'.join(ids(c.glyphs) for c in cs)
            print(head, 'b=' + cov(s.BacktrackCoverage), 'in=' + cov(s.InputCoverage),
                  'a=' + cov(s.LookAheadCoverage), 'lk=' + lk(s.SubstLookupRecord))
            continue
        print(head, 'cov=' + ids(s.Coverage.glyphs))
        if typ == 5:
            print(' ic', classes(s.ClassDef))
            for k, cs in enumerate(s.SubClassSet or []):
                for r in (cs.SubClassRule if cs else []):
                    print(' r in=%s lk=%s' % (cls([k] + list(r.Class)), lk(r.SubstLookupRecord)))
            continue
        print(' bc', classes(s.BacktrackClassDef))
        print(' ic', classes(s.InputClassDef))
        print(' ac', classes(s.LookAheadClassDef))
        for k, cs in enumerate(s.ChainSubClassSet or []):
            for r in (cs.ChainSubClassRule if cs else []):
                print(' r b=%s in=%s a=%s lk=%s' % (cls(r.Backtrack), cls([k] + list(r.Input)), cls(r.LookAhead),
                                                    lk(r.SubstLookupRecord)))
)";

// The three arguments become sys.argv[1] to [3]. The script unwraps extension lookups (type 7) and
// puts the set number in front of the stored classes, because the rule nodes show the first
// glyph's class too. The limit counts matching subtables, not lookups.
std::vector<std::string> fontToolsContexts(const char *path, int index, int limit)
{
    return pythonLines(kFontToolsContexts, {QString::fromLatin1(path), QString::number(index), QString::number(limit)});
}

// The glyph names hb-shape gives, without positions.
std::string glyphNames(const std::string &shapedText)
{
    std::string out;
    // A name starts after "[" or "|" and ends before a cluster, offset, advance or the next glyph,
    // so "[x=0+1212|b=1+1300]" gives "x b".
    static const QRegularExpression name(QStringLiteral("[\\[|]([^+=@|\\]]+)"));
    auto it = name.globalMatch(QString::fromStdString(shapedText));
    while (it.hasNext())
        out += (out.empty() ? "" : " ") + it.next().captured(1).toStdString();
    return out;
}

// The x advance of the first glyph hb-shape gives.
int firstAdvance(const std::string &shapedText)
{
    // Skips from the opening bracket to the first plus sign and takes the signed number after it:
    // "[a=0+1255|b=1+1300]" gives 1255. The fallback is far from a real advance, so output that
    // cannot be parsed fails the comparison.
    static const QRegularExpression advance(QStringLiteral("^\\[[^+]+\\+(-?\\d+)"));
    const auto m = advance.match(QString::fromStdString(shapedText));
    return m.hasMatch() ? m.captured(1).toInt() : -100000;
}

} // namespace

// ---- real fonts

namespace {

// The first `limit` context subtables of a font's GSUB, node by node, as
// fontTools reads them.
void expectFontToolsContexts(const char *path, int index, const QByteArray &root, int limit)
{
    const std::vector<std::string> expected = fontToolsContexts(path, index, limit);
    // Without this, a script that printed nothing and a tree that showed nothing would compare as
    // equal.
    ASSERT_FALSE(expected.empty());
    // Capturing starts before the font is opened, so errors printed while loading are checked as
    // well.
    StdoutCapture out;
    QZOVffOTF file(QString::fromLatin1(path), 1);
    const QByteArray table = root + "/GSUB";
    QZOVffLayoutTableNode *node = layoutNode(file, table);
    auto *model = node ? static_cast<LayoutTable *>(node->record()) : nullptr;
    std::vector<std::string> shown;
    int count = 0;
    // The limit is tested in both loops, so counting stops in the middle of a lookup just as it
    // does in the script.
    for (int i = 0; model && i < model->lookupList.lookupCount && count < limit; ++i) {
        const LookupTable &l = model->lookupList.lookups[i];
        for (int j = 0; j < l.subTableCount && count < limit; ++j) {
            const int format = l.subTables[j].SubstFormat;
            // This must select the same subtables as the script: types 5 and 6 in formats 2 and 3,
            // without type 5 in format 3. If the two filters differ, the lists drift apart from
            // that subtable on.
            if ((l.lookupType != 5 && l.lookupType != 6) || format < 2 || format > 3 ||
                (l.lookupType == 5 && format == 3))
                continue;
            ++count;
            for (const std::string &line : shownSubtable(file, table, i, j, l.lookupType, format))
                shown.push_back(line);
        }
    }
    const std::string log = out.take();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
    EXPECT_EQ(shown, expected);
}

} // namespace

// Class-based chained rules (DejaVu Sans, FreeSerif) and class-based
// context rules (FreeSerif).
TEST(ContextNodes, RealFontsShowWhatFontToolsReads)
{
    // The limit keeps the run short: 40 subtables per font are compared, not the whole table.
    for (const char *path : {kDejaVuSans, kFreeSerif}) {
        SCOPED_TRACE(path);
        expectFontToolsContexts(path, 0, "/OTF", 40);
    }
}

// Coverage-based chained rules.
TEST(ContextNodes, CollectionMemberShowsWhatFontToolsReads)
{
    // The node path counts collection members from 1 and fontTools from 0, so OTF1 and index 0 are
    // the same font.
    expectFontToolsContexts(kNotoCjk, 0, "/TTC/OTF1", 12);
}

// The rule nodes are views of private copies: a value set on them never
// reaches the table.
TEST(ContextNodes, RealChainRuleViewNeverWritesIntoTheTable)
{
    QTemporaryDir dir;
    const QByteArray value = "/OTF/GSUB/LookupList#1/SubTable#0/Substitution/ClassRules#0/ChainContextRule/Lookup#0/"
                             "LookupListIndex";
    QByteArray plain, edited;
    int old = -1;
    // Both rounds save the font, one with an edit and one without. Comparing two saved tables
    // leaves out differences that come from saving itself.
    for (bool edit : {false, true}) {
        const QString saved = copyAs(dir, kDejaVuSans, edit ? "edited.ttf" : "plain.ttf");
        {
            QZOVffOTF file(saved);
            QZOVffLayoutTableNode *node = layoutNode(file, "/OTF/GSUB");
            ASSERT_NE(node, nullptr);
            auto *v = qobject_cast<QZOVffValue *>(file.findNode(value));
            ASSERT_NE(v, nullptr);
            // The node is marked read-only, yet the test sets a value from code anyway, to show
            // that such a change does not get through to the table.
            EXPECT_TRUE(v->isReadOnly());
            old = v->intValue();
            if (edit)
                v->setInt(old + 1);
            const std::string log = saveChanged(file, node);
            ASSERT_EQ(file.lastSaveStatus(), 0) << log;
            // After the save the node must show the old value again, not the one just set.
            EXPECT_EQ(valueAt(file, value), old);
        }
        (edit ? edited : plain) = tableOf(saved, tagGSUB);
        if (edit) {
            QZOVffOTF reread(saved, 1);
            EXPECT_EQ(valueAt(reread, value), old);
        }
    }
    // Two empty results would compare as equal, so one of them is checked first.
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_EQ(plain, edited);
}

// ---- fixtures in a font: every kind, edits that shape differently

TEST(ContextNodes, FixtureKindsGetTheirNodes)
{
    // The number of expected children also chooses the checks further down: five for chained class
    // rules, three for plain class rules, and four, starting with Backtrack, for coverage-based
    // rules.
    const struct {
        const char *table;
        uint16_t type;
        SubtableWriter writer;
        // The exact class is compared. Coverage-based chains use one class for GSUB and GPOS,
        // while the class-based kinds have one for each table.
        const char *nodeClass;
        std::vector<const char *> children;
    } cases[] = {
        {"GPOS", 7, contextClassRules, "QZOVffGPOSLut7Fmt2Struct", {"Coverage", "InputClassDef", "ClassRules"}},
        {"GSUB", 5, contextClassRules, "QZOVffGSUBLut5Fmt2Struct", {"Coverage", "InputClassDef", "ClassRules"}},
        {"GPOS", 8, chainClassRules, "QZOVffGPOSLut8Fmt2Struct",
         {"Coverage", "BacktrackClassDef", "InputClassDef", "LookaheadClassDef", "ClassRules"}},
        {"GSUB", 6, chainClassRules, "QZOVffGSUBLut6Fmt2Struct",
         {"Coverage", "BacktrackClassDef", "InputClassDef", "LookaheadClassDef", "ClassRules"}},
        {"GPOS", 8, chainCoverages, "QZOVffLayoutChainContextFmt3Struct",
         {"Backtrack", "Input", "Lookahead", "Lookup"}},
        {"GSUB", 6, chainCoverages, "QZOVffLayoutChainContextFmt3Struct",
         {"Backtrack", "Input", "Lookahead", "Lookup"}},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        const bool gpos = std::string(c.table) == "GPOS";
        SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.type) + " " + c.nodeClass);
        const QString path = fontWithTable(dir, kDejaVuSans, "kind.ttf", gpos ? tagGPOS : tagGSUB,
                                           qbytes(contextTable(c.type, c.writer, gpos)));
        QZOVffOTF file(path, 1);
        const QByteArray at = QByteArray("/OTF/") + c.table + "/LookupList#0/SubTable#0/" +
                              (gpos ? "Positioning" : "Substitution");
        StdoutCapture out;
        QZOVffNode *node = file.findNode(at);
        std::vector<std::string> names;
        // The null check here lets the log be examined before the assertion on the node, so the
        // printed error is reported when the node could not be made.
        if (node)
            for (QZOVffNode *child : node->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded))
                names.push_back(child->name().toStdString());
        const std::string log = out.take();
        EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->metaObject()->className(), c.nodeClass);
        // Vectors compare in order, so the sequence of the children counts, not just their
        // presence.
        EXPECT_EQ(names, std::vector<std::string>(c.children.begin(), c.children.end()));
        if (c.children[0] == std::string("Backtrack")) {
            EXPECT_EQ(countOf(file, at + "/Backtrack"), 0);
            EXPECT_EQ(coverages(file, at + "/Input"), "68");
            EXPECT_EQ(coverages(file, at + "/Lookahead"), "69");
            EXPECT_EQ(lookupRecords(file, at + "/Lookup"), "0:1");
        } else {
            EXPECT_EQ(items(file, at + "/Coverage", "GID"), "68");
            // Three of the font's 6253 glyphs have a class of their own, which leaves 6250 in
            // class 0.
            EXPECT_EQ(classLists(file, at + "/InputClassDef"), "1:68 2:69 3:70 c0=6250");
        }
        if (c.children.size() == 5) {
            // No backtrack class definition: every glyph of the font is of class 0.
            EXPECT_EQ(classLists(file, at + "/BacktrackClassDef"), " c0=6253");
            EXPECT_EQ(classLists(file, at + "/LookaheadClassDef"), " c0=6253");
            const QByteArray rule = at + "/ClassRules#0/ChainContextRule";
            // The table stores just class 2 for this rule; the leading 1 is the number of the set
            // it was found in.
            EXPECT_EQ(items(file, rule + "/Input", "Class"), "1,2");
            EXPECT_EQ(countOf(file, rule + "/Backtrack"), 0);
            EXPECT_EQ(lookupRecords(file, rule + "/Lookup"), "0:1");
        } else if (c.children.size() == 3) {
            EXPECT_EQ(countOf(file, at + "/ClassRules"), 2);
            // The second rule of set 1: the 1 comes from the set, the two 3s are stored.
            EXPECT_EQ(items(file, at + "/ClassRules#1/ContextRule/Input", "Class"), "1,3,3");
            EXPECT_EQ(countOf(file, at + "/ClassRules#1/ContextRule/Lookup"), 0);
            EXPECT_EQ(items(file, at + "/ClassRules#0/ContextRule/Input", "Class"), "1,2");
            EXPECT_EQ(lookupRecords(file, at + "/ClassRules#0/ContextRule/Lookup"), "0:1");
        }
    }
}

// Every kind of rule node: a value set on a view leaves the saved font
// shaping as before, the table byte for byte.
TEST(ContextNodes, RuleViewsLeaveEveryKindAsItShapes)
{
    const struct {
        const char *table;
        uint16_t type;
        SubtableWriter writer;
        const char *value;
        // Chosen so that it would change the shaping of the text if it reached the table. Lookup 2
        // would give y or +300, and class 3 in the rule "a b" would make it match "ac".
        int edit;
        const char *text;
        const char *before; // glyph names; advances "+n" for GPOS
    } cases[] = {
        {"GSUB", 6, chainClassRules, "ClassRules#0/ChainContextRule/Lookup#0/LookupListIndex", 2, "ab", "x b"},
        {"GSUB", 6, chainClassRules, "ClassRules#0/ChainContextRule/Input#1/Class", 3, "ac", "a c"},
        {"GSUB", 5, contextClassRules, "ClassRules#0/ContextRule/Lookup#0/LookupListIndex", 2, "ab", "x b"},
        {"GSUB", 6, chainCoverages, "Lookup#0/LookupListIndex", 2, "ab", "x b"},
        {"GPOS", 8, chainClassRules, "ClassRules#0/ChainContextRule/Lookup#0/LookupListIndex", 2, "ab", "+100"},
        {"GPOS", 7, contextClassRules, "ClassRules#0/ContextRule/Input#1/Class", 3, "ac", "+0"},
        {"GPOS", 8, chainCoverages, "Lookup#0/LookupListIndex", 2, "ab", "+100"},
    };
    QTemporaryDir dir;
    // GPOS results are shown relative to the untouched font's advance for a, so the expected
    // values are the adjustments themselves, such as +100.
    const int plainAdvance = firstAdvance(shaped(QString::fromLatin1(kDejaVuSans), "a"));
    for (const auto &c : cases) {
        const bool gpos = std::string(c.table) == "GPOS";
        const uint32_t tag = gpos ? tagGPOS : tagGSUB;
        SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.type) + " " + c.value);
        const QByteArray fixture = qbytes(contextTable(c.type, c.writer, gpos));
        const QString path = fontWithTable(dir, kDejaVuSans, "edited.ttf", tag, fixture);
        const QString plain = fontWithTable(dir, kDejaVuSans, "plain.ttf", tag, fixture);
        auto shows = [&](const QString &font) {
            const std::string s = shaped(font, c.text);
            return gpos ? "+" + std::to_string(firstAdvance(s) - plainAdvance) : glyphNames(s);
        };
        // Confirms that the fixture shapes as intended before any save; otherwise an unchanged
        // result at the end would prove nothing.
        ASSERT_EQ(shows(plain), c.before);
        // Both fonts go through the same load and save, and just the second is edited, so a
        // difference between them can come from the edit alone.
        for (const QString &saved : {plain, path}) {
            QZOVffOTF file(saved);
            QZOVffLayoutTableNode *node = layoutNode(file, QByteArray("/OTF/") + c.table);
            ASSERT_NE(node, nullptr);
            const QByteArray at = QByteArray("/OTF/") + c.table + "/LookupList#0/SubTable#0/" +
                                  (gpos ? "Positioning/" : "Substitution/") + c.value;
            auto *v = qobject_cast<QZOVffValue *>(file.findNode(at));
            ASSERT_NE(v, nullptr) << at.constData();
            if (saved == path)
                v->setInt(c.edit);
            const std::string log = saveChanged(file, node);
            ASSERT_EQ(file.lastSaveStatus(), 0) << log;
            EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
        }
        EXPECT_TRUE(otsAccepts(path));
        EXPECT_EQ(shows(path), c.before);
        // Shaping one short text would miss a change elsewhere in the table, so the bytes are
        // compared too.
        EXPECT_EQ(tableOf(plain, tag), tableOf(path, tag));
    }
}

// ---- replacing records: no child is left with a freed list

TEST(ContextNodes, ChildrenLetGoOfFreedListsAtOnce)
{
    // Two lookups of the same kind, so the subtable node is kept and handed
    // the second subtable, freeing the copies of the first.
    const struct {
        uint16_t type;
        SubtableWriter writer;
        // Paths below the subtable node of lists that show arrays belonging to the first
        // subtable's copies.
        const char *held[3];
    } cases[] = {
        {6, chainClassRules,
         {"ClassRules#0/ChainContextRule/Input", "InputClassDef#1/ClassGIDList",
          "ClassRules#0/ChainContextRule/Lookup"}},
        {5, contextClassRules, {"ClassRules#0/ContextRule/Input", "InputClassDef#2/ClassGIDList", "Coverage"}},
        {6, chainCoverages, {"Input#0/Coverage", "Lookahead#0/Coverage", "Lookup"}},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // Lookups 0 and 2 are the same kind with the same content. Lookup 1 lies between them
        // because the rules refer to it by index.
        std::vector<LookupSpec> lookups{{c.type, 0, {c.writer}}, {1, 0, {singleSubst(gX)}}, {c.type, 0, {c.writer}}};
        const QString path =
            fontWithTable(dir, kDejaVuSans, "twice.ttf", tagGSUB, qbytes(layoutTable(lookups).bytes()));
        QZOVffOTF file(path, 1);
        const QByteArray sub = "/OTF/GSUB/LookupList#0/SubTable#0/Substitution";
        QZOVffNode *node = file.findNode(sub);
        ASSERT_NE(node, nullptr);
        std::vector<QZOVffList *> held;
        for (const char *h : c.held) {
            // Selecting an item loads the list over the first subtable's copy.
            auto *list = qobject_cast<QZOVffList *>(file.findNode(sub + "/" + h));
            ASSERT_NE(list, nullptr) << h;
            // An empty list would have no array to lose, and the check would pass without testing
            // anything.
            ASSERT_GT(list->count(), 0u) << h;
            list->selectItem(0);
            held.push_back(list);
        }
        // Another lookup, another subtable record, then none.
        EXPECT_EQ(file.findNode("/OTF/GSUB/LookupList#2/SubTable#0/Substitution"), node);
        for (QZOVffList *list : held) {
            // Reading through a held node finds no freed array (the sanitizer
            // would stop here) and shows the new subtable once reached again.
            list->selectItem(0);
            // Storing goes through the children's record pointers as well, so both reading and
            // writing are tried on the held lists.
            list->storeChildren();
            list->childNodes(QZOVffNode::ChildrenLoad);
        }
        // The cast is unchecked and relies on the Substitution node being a table struct node.
        // With a null record the held list objects still exist but must be empty, which the loop
        // below checks.
        static_cast<QZOVffOTFTabStruct *>(node)->setRecord(nullptr);
        for (QZOVffList *list : held) {
            EXPECT_FALSE(list->selectItem(0));
            EXPECT_EQ(list->count(), 0u);
        }
        EXPECT_EQ(node->childCount(), 0);
        // A store from the top must also get past the node that has lost its record.
        file.storeChildren();
    }
}

// ---- nodes without a font

namespace {

// GPOS nodes over a decoded fixture, outside any font.
struct Decoded {
    // The subtable comes out as an untyped pointer, so each test casts it to the struct for the
    // type it asked for: 7 with contextClassRules is ContextFormat2Subtable, 8 with a class-based
    // chain is ChainContextFormat2Subtable.
    LayoutDecoded table;
    explicit Decoded(uint16_t type, SubtableWriter writer) : table(contextTable(type, writer, true), true) {}
    void *record() const { return table.sub(0).subtable; }
};

} // namespace

// Works on the decoded structs directly. The child nodes of a rule must be the same objects after
// another rule is selected, as callers may hold on to them, and stored values must appear without
// being checked against the table.
TEST(ContextNodes, RulesReuseTheirChildrenAndShowValuesAsStored)
{
    TestRoot root;
    Decoded d(7, contextClassRules);
    ASSERT_EQ(d.table.rc, 0);
    auto *sub = static_cast<ContextFormat2Subtable *>(d.record());
    // A lookup index beyond the lookup list is shown unchanged.
    sub->classSets[1].rules[0].lookupRecords[0].lookupListIndex = 999;
    StdoutCapture out;
    auto *node = new QZOVffGPOSLut7Fmt2Struct(sub, &root, 0);
    // The count is not used here. The call sits inside the capture so that anything printed while
    // the children are made would be noticed.
    node->childCount();
    EXPECT_EQ(out.take(), "");
    EXPECT_EQ(node->name(), QByteArray("Positioning"));
    auto *rules = QZOVff::find<QZOVffLayoutContextRuleList>(node, "ClassRules");
    ASSERT_EQ(node->childCount(), 3);
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->columnNames(), std::vector<std::string>{"ContextRule"});
    ASSERT_TRUE(rules->selectItem(0));
    QZOVffLayoutContextRule *rule = rules->rule();
    ASSERT_NE(rule, nullptr);
    // The table has three lookups, 0 to 2, so 999 names none of them and still has to be shown.
    EXPECT_EQ(root.intValue("Positioning/ClassRules#0/ContextRule/Lookup#0/LookupListIndex"), 999);
    QZOVffNode *input = rule->child("Input");
    QZOVffNode *lookup = rule->child("Lookup");
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(root.findNode("Positioning/ClassRules#0/ContextRule/Lookup#0/SequenceIndex")->isReadOnly());
    // Goes to the second rule, back to the first and to the second again, so reuse is checked in
    // both directions. It ends on rule 1, the one without lookup records, which the count check on
    // the held lookup node below depends on.
    for (int r : {1, 0, 1}) {
        ASSERT_TRUE(rules->selectItem(r));
        EXPECT_EQ(root.findNode(QByteArray("Positioning/ClassRules#") + QByteArray::number(r) + "/ContextRule/Input"),
                  input);
        EXPECT_EQ(rule->child("Lookup"), lookup);
    }
    EXPECT_EQ(root.valueText("Positioning/ClassRules#1/ContextRule/Input#0/Class"), QStringLiteral("1"));
    EXPECT_EQ(qobject_cast<QZOVffList *>(lookup)->count(), 0u);
    // Without a font the class 0 list is empty.
    EXPECT_EQ(qobject_cast<QZOVffList *>(root.findNode("Positioning/InputClassDef#0/ClassGIDList"))->count(), 0u);
    // No record: no children, nothing said.
    StdoutCapture none;
    node->setRecord(nullptr);
    // Kept in a variable so that the captured output is taken after the call but before the first
    // expectation.
    const int children = node->childCount();
    EXPECT_EQ(none.take(), "");
    EXPECT_EQ(children, 0);
}

// Storing writes each value of a rule back to its place in the subtable;
// the class of the first glyph names the rule's class set and stays.
TEST(ContextNodes, StoringRuleViewsChangesNoSubtableField)
{
    TestRoot root;
    Decoded d(8, chainClassRulesAround);
    ASSERT_EQ(d.table.rc, 0);
    auto *sub = static_cast<ChainContextFormat2Subtable *>(d.record());
    // A reference into the decoded table, not a copy. The field pointers in the cases below point
    // into the same rule, so they see any write made through the nodes.
    const ChainContextClassRule &rule = sub->chainClassSets[1].rules[0];
    ASSERT_EQ(rule.lookaheadGlyphCount, 2);
    auto *node = new QZOVffGPOSLut8Fmt2Struct(sub, &root, 0);
    const struct {
        const char *value;
        // Each edit differs from the stored value: 5 against 0, 3 against 2, 7 against 0, 1
        // against 0 and 2 against 1.
        int edit;
        // Input#1 belongs to inputClasses[0], because item 0 of the node list is the set number
        // and has no element in the array. Backtrack, lookahead and lookup items have the same
        // index on both sides.
        const uint16_t *field;
    } cases[] = {
        {"Backtrack#0/Class", 5, &rule.backtrackClasses[0]},
        {"Input#1/Class", 3, &rule.inputClasses[0]},
        {"Lookahead#1/Class", 7, &rule.lookaheadClasses[1]},
        {"Lookup#0/SequenceIndex", 1, &rule.lookupRecords[0].sequenceIndex},
        {"Lookup#0/LookupListIndex", 2, &rule.lookupRecords[0].lookupListIndex},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        const QByteArray at = QByteArray("Positioning/ClassRules#0/ChainContextRule/") + c.value;
        ASSERT_TRUE(root.setIntValue(at.constData(), c.edit, false));
        // Read after the node was edited but before storing. If setting the value wrote straight
        // into the subtable, the field would already equal the edit and the next check would fail.
        const uint16_t before = *c.field;
        EXPECT_NE(before, c.edit);
        node->storeChildren();
        EXPECT_EQ(*c.field, before);
    }
    // The first input class has no field of its own, so the checks after storing look at a
    // neighbouring array and the set count for stray writes.
    ASSERT_TRUE(root.setIntValue("Positioning/ClassRules#0/ChainContextRule/Input#0/Class", 9, false));
    node->storeChildren();
    EXPECT_EQ(rule.lookaheadClasses[0], 0);
    EXPECT_EQ(sub->chainClassSetCount, 2);
    // The rule is shown from the subtable again, unchanged.
    node->setRecord(sub);
    // Setting the record again drops the 9 from the view, and the class is once more the set
    // number, 1.
    EXPECT_EQ(root.intValue("Positioning/ClassRules#0/ChainContextRule/Input#0/Class"), 1);
    EXPECT_EQ(root.intValue("Positioning/ClassRules#0/ChainContextRule/Lookahead#1/Class"), rule.lookaheadClasses[1]);
}

// Lowers the rule count in the decoded struct, so both sets are empty while the rule's data stays
// in place. The list and its rule node must still exist then, the latter without a record or
// children.
TEST(ContextNodes, EmptyRuleSetsGiveAnEmptyRuleList)
{
    TestRoot root;
    Decoded d(8, chainClassRules);
    ASSERT_EQ(d.table.rc, 0);
    auto *sub = static_cast<ChainContextFormat2Subtable *>(d.record());
    sub->chainClassSets[1].ruleCount = 0;
    auto *node = new QZOVffGPOSLut8Fmt2Struct(sub, &root, 0);
    auto *rules = qobject_cast<QZOVffLayoutChainContextRuleList *>(root.findNode("Positioning/ClassRules"));
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->count(), 0u);
    EXPECT_FALSE(rules->hasCurrentItem());
    ASSERT_NE(rules->rule(), nullptr);
    EXPECT_EQ(rules->rule()->record(), nullptr);
    EXPECT_EQ(rules->rule()->childCount(), 0);
    // The rule was never removed, so putting the count back and setting the same record again is
    // enough to make it reappear.
    sub->chainClassSets[1].ruleCount = 1;
    node->setRecord(sub);
    EXPECT_EQ(qobject_cast<QZOVffList *>(root.findNode("Positioning/ClassRules"))->count(), 1u);
}

// Each builder's failure is reported in its own words; the lists after a
// failed class list stay empty, the others are still there.
TEST(ContextNodes, BuilderFailuresAreReportedAndLeaveThatListEmpty)
{
    TestRoot root;
    Decoded chain(8, chainClassRules);
    Decoded fmt3(8, chainCoverages);
    ASSERT_EQ(chain.table.rc, 0);
    ASSERT_EQ(fmt3.table.rc, 0);
    // Both nodes start without a record, so nothing is built until the loop below sets one while
    // failures are switched on.
    auto *node = new QZOVffGPOSLut8Fmt2Struct(nullptr, &root, 0);
    auto *coverageNode = new QZOVffLayoutChainContextFmt3Struct(nullptr, &root, "Other", 0);
    // The same class serves GSUB and GPOS. This instance does not count as a substitution, and its
    // builder's message accordingly carries the GPOS name.
    EXPECT_FALSE(coverageNode->isSubstitution());
    std::set<std::string> seen;
    // Moves the failure point forward by one allocation per round, so that each builder gets its
    // turn. If the builders come to need many more allocations, 40 rounds may no longer reach the
    // last one, and the count of seen messages drops below four.
    for (int n = 0; n < 40; ++n) {
        StdoutCapture out;
        zovSetAllocFailAfter(n);
        node->setRecord(chain.record());
        coverageNode->setRecord(fmt3.record());
        // Failures are switched off before the log is taken, so the test's own steps are not
        // affected.
        zovSetAllocFailAfter(-1);
        const std::string log = out.take();
        for (const char *line :
             {"[ERROR] CoverageIndexListAlloc() failed with error code 7002 (out of memory).\n",
              "[ERROR] GlyphClassDefinitionLayoutIndexListListAlloc() failed with error code 7002 out of memory.\n",
              "[ERROR] GPOSLut8Fmt2ChainContextRuleListAlloc() failed with error code 7002 out of memory.\n",
              "[ERROR] GPOSLut8Fmt3ChainContextAlloc() failed with error code 7002 (out of memory).\n"}) {
            const size_t at = log.find(line);
            if (at == std::string::npos)
                continue;
            seen.insert(line);
            // A message may appear once per round at most; a second copy would mean the same
            // failure was reported twice.
            EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
        }
    }
    // Over all rounds each of the four messages must have turned up, though not in the same round.
    EXPECT_EQ(seen.size(), 4u);
    // Another status leaves the note empty: a class of all 65536 glyph ids
    // has more glyphs than a list holds. Failing in the backtrack class
    // definition, it leaves all three class lists empty and the rest built.
    auto *s = static_cast<ChainContextFormat2Subtable *>(chain.record());
    // The cast is valid because the fixture writes its input classes in format 2. Range 2, which
    // held glyph c, now runs from 0 to 65535, one glyph more than a 16-bit count can express.
    static_cast<ClassDefFormat2 *>(s->inputClassDef)->classRangeRecords[2] = {0, 65535, 1};
    // The format says which struct the pointer refers to, so the two fields have to be swapped
    // together.
    std::swap(s->backtrackClassDef, s->inputClassDef);
    std::swap(s->backtrackClassDefFormat, s->inputClassDefFormat);
    StdoutCapture out;
    node->setRecord(s);
    const std::string log = out.take();
    // Swapped back as soon as the nodes have been built, so that the decoded table again has each
    // definition in the field it was decoded into.
    std::swap(s->backtrackClassDef, s->inputClassDef);
    std::swap(s->backtrackClassDefFormat, s->inputClassDefFormat);
    // The whole output is compared, so this also shows that the failure is reported once and not
    // again for the input and lookahead lists.
    EXPECT_EQ(log, "[ERROR] GlyphClassDefinitionLayoutIndexListListAlloc() failed with error code 7006 .\n");
    // The cast result is used without a check, so a list that failed to build must still exist as
    // a node with no items.
    auto count = [&](const char *list) { return qobject_cast<QZOVffList *>(root.findNode(list))->count(); };
    for (const char *list :
         {"Positioning/BacktrackClassDef", "Positioning/InputClassDef", "Positioning/LookaheadClassDef"})
        EXPECT_EQ(count(list), 0u) << list;
    // Coverage holds glyph a and the rule list its single rule, so neither was lost to the failed
    // class lists.
    EXPECT_EQ(count("Positioning/Coverage"), 1u);
    EXPECT_EQ(count("Positioning/ClassRules"), 1u);
}
