/*
 * Checks that GSUB single, multiple, alternate and ligature substitutions appear as lists in the
 * node tree and that edits made there reach the decoded tables and a saved font. The first tests
 * assemble tiny tables in memory, decode them and hang the lookup list below a test root; the
 * later ones open installed fonts and compare the nodes with fontTools, or shape saved copies with
 * hb-shape. Walking a path with "#n" in it selects items on the way, and the nodes below a list
 * show whatever item is selected, so the order of lookups, edits and stores matters. An edit
 * changes the value node first and reaches the tables when the children are stored.
 */
#include "fontcopies.h"
#include "fonttoolsxml.h"
#include "layoutfixture.h"
#include "layoutnodes.h"
#include "nodefixtures.h"
#include "qzovffgsubsubst.h"
#include "qzovfflayoutlists.h"
#include "qzovfflayoutlookups.h"
#include "qzovffotf.h"
#include "qzovffvalue.h"
#include "realfonts.h"
#include "zovalloc.h"

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// The shaping tests rely on lookup numbers, item numbers and glyph names of this font, so a DejaVu
// Sans with a different GSUB table would need other paths and expected strings there.
const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
// The letters G, S, U, B as ASCII bytes, first letter in the highest byte.
const uint32_t tagGSUB = 0x47535542;

// ---- tiny tables

SubtableWriter single1(std::initializer_list<uint16_t> glyphs, int16_t delta)
{
    // The capture copies the initializer_list but not the numbers it refers to. For a braced
    // argument these live until the end of the full expression, so the writer has to run within
    // it, as in substitutions(), which calls layoutTable() and bytes() in one expression.
    return [=](LayoutAsm &a, const std::string &at) {
        // Format 1 stores one delta for the whole coverage: with delta 5 the glyphs 10, 11, 12
        // become 15, 16, 17. A negative delta is written as its 16-bit two's complement.
        a.w({1}).off(at + "C", at).w({uint16_t(delta)});
        coverage1(a, at + "C", glyphs);
    };
}

// Here the two lists are matched by position, the first covered glyph with the first substitute,
// so they need the same order and length: 20 becomes 30 and 21 becomes 31.
SubtableWriter single2(std::initializer_list<uint16_t> glyphs, std::initializer_list<uint16_t> substitutes)
{
    return [=](LayoutAsm &a, const std::string &at) {
        a.w({2}).off(at + "C", at).w({uint16_t(substitutes.size())}).w(substitutes);
        coverage1(a, at + "C", glyphs);
    };
}

// Multiple and alternate substitutions share their shape.
SubtableWriter glyphSets(std::initializer_list<uint16_t> glyphs, std::vector<std::vector<uint16_t>> sets)
{
    return [=](LayoutAsm &a, const std::string &at) {
        a.w({1}).off(at + "C", at).w({uint16_t(sets.size())});
        // The offsets have to follow the count without a gap, so they are written in a loop of
        // their own before the first set.
        for (size_t i = 0; i < sets.size(); ++i)
            a.off(at + "G" + std::to_string(i), at);
        for (size_t i = 0; i < sets.size(); ++i) {
            a.label(at + "G" + std::to_string(i)).w({uint16_t(sets[i].size())});
            for (uint16_t g : sets[i])
                a.w({g});
        }
        // The position in the coverage picks the set: 41 is the second glyph, so it gets the
        // second set, {51, 52}. Nothing here checks that the lengths agree, which lets a test ask
        // for too few glyphs.
        coverage1(a, at + "C", glyphs);
    };
}

// One ligature as the table stores it: the resulting glyph and the components after the first. The
// first component is not kept here because it is the covered glyph of the set the ligature stands
// in.
struct Lig {
    uint16_t glyph;
    std::vector<uint16_t> further;
};

SubtableWriter ligatures(std::initializer_list<uint16_t> firsts, std::vector<std::vector<Lig>> sets)
{
    return [=](LayoutAsm &a, const std::string &at) {
        a.w({1}).off(at + "C", at).w({uint16_t(sets.size())});
        for (size_t i = 0; i < sets.size(); ++i)
            a.off(at + "S" + std::to_string(i), at);
        for (size_t i = 0; i < sets.size(); ++i) {
            const std::string set = at + "S" + std::to_string(i);
            a.label(set).w({uint16_t(sets[i].size())});
            // Offsets to the ligatures count from their set, not from the subtable, so the base
            // handed to off() is set here and at in the loop above.
            for (size_t j = 0; j < sets[i].size(); ++j)
                a.off(set + "L" + std::to_string(j), set);
            for (size_t j = 0; j < sets[i].size(); ++j) {
                // The stored component count includes the covered first glyph, hence the + 1. For
                // {90, {82, 83}} in the set of glyph 80 the count is 3, followed by just the two
                // ids 82 and 83.
                a.label(set + "L" + std::to_string(j)).w({sets[i][j].glyph, uint16_t(sets[i][j].further.size() + 1)});
                for (uint16_t g : sets[i][j].further)
                    a.w({g});
            }
        }
        coverage1(a, at + "C", firsts);
    };
}

// Lookups 0-3: single (formats 1 and 2), multiple, alternate, ligature;
// lookup 4 a second ligature lookup.
Bytes substitutions()
{
    // No glyph id of one subtable occurs in another, so a value read from the wrong lookup or
    // subtable cannot pass for the expected one.
    return layoutTable({
                           {1, 0, {single1({10, 11, 12}, 5), single2({20, 21}, {30, 31})}},
                           {2, 0, {glyphSets({40, 41, 42}, {{50}, {51, 52}, {53, 54, 55}})}},
                           {3, 0, {glyphSets({60, 61}, {{70, 71}, {72}})}},
                           {4, 0, {ligatures({80, 81}, {{{90, {82, 83}}, {91, {84}}}, {{92, {85}}}})}},
                           {4, 0, {ligatures({100}, {{{110, {101}}}})}},
                       })
        .bytes();
}

// The substitutions decoded and shown below a root as the table node does.
struct Shown {
    // The order of the members matters: lookups is built from decoded and root, and the nodes
    // point into the decoded tables. With decoded declared first, it is also destroyed after root.
    LayoutDecoded decoded{substitutions(), false};
    TestRoot root;
    QZOVffLayoutLookupList *lookups = new QZOVffLayoutLookupList(&decoded.table->lookupList, &root, 0);

    LookupTable &lookup(int i) { return decoded.table->lookupList.lookups[i]; }
    // The cast is unchecked, so T must fit both the lookup type and the format of that subtable.
    // In lookup 0, subtable 0 starts in format 1 and subtable 1 is in format 2.
    template <class T> T *record(int i, int j = 0) { return static_cast<T *>(lookup(i).subTables[j].subtable); }
    // Gives null when the path leads to a node of another class. Finding the node also moves the
    // selection of the lists along the path.
    template <class T> T *node(const char *path) { return qobject_cast<T *>(root.findNode(path)); }
};

// Collects the first column of the named child list by selecting its items in turn, since one
// value child serves them all. A missing child, or one of another class, gives an empty vector.
// The last item stays selected afterwards.
std::vector<int> indices(QZOVffNode *node, const char *list)
{
    std::vector<int> out;
    auto *l = qobject_cast<QZOVffLayoutIndexList *>(node->child(list));
    for (uint32_t i = 0; l && i < l->count() && l->selectItem(int(i)); ++i)
        out.push_back(l->findValueChild(l->columnNames()[0].c_str())->intValue());
    return out;
}

// ---- real fonts

std::vector<std::string> lines(const QString &text)
{
    std::vector<std::string> out;
    for (const QString &l : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out.push_back(l.toStdString());
    // The script prints in the order of fontTools' dictionaries and the nodes list in table order,
    // so both sides are sorted before they are compared. Duplicates are kept, so a mapping shown
    // twice still counts as a difference.
    std::sort(out.begin(), out.end());
    return out;
}

// fontTools' reading of the GSUB lookups of types 1 to 4, one line per
// mapping: "lookup subtable glyph>substitutes", "... glyph:alternates",
// "... components=ligature", all as glyph ids.
const char *kFontToolsSubstitutions = R"(import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
gid = f.getGlyphID
ids = lambda gs: ' '.join(str(gid(g)) for g in gs)
for i, l in enumerate(f['GSUB'].table.LookupList.Lookup):
    t, subs = l.LookupType, l.SubTable
    if t == 7:
        t, subs = subs[0].ExtensionLookupType, [s.ExtSubTable for s in subs]
    for j, s in enumerate(subs):
        p = '%d %d ' % (i, j)
        if t == 1:
            for g, v in s.mapping.items():
                print(p + '%d>%d' % (gid(g), gid(v)))
        elif t == 2:
            for g, v in s.mapping.items():
                print(p + '%d>%s' % (gid(g), ids(v)))
        elif t == 3:
            for g, v in s.alternates.items():
                print(p + '%d:%s' % (gid(g), ids(v)))
        elif t == 4:
            for g, ls in s.ligatures.items():
                for lig in ls:
                    print(p + ids([g] + lig.Component) + '=%d' % gid(lig.LigGlyph))
)";

// Runs the script above with the font path as sys.argv[1]. If Python cannot start or fontTools is
// missing, the result is an empty list rather than an error, so callers must check that they got
// enough lines. The script replaces extension lookups (type 7) by the type inside; the node side
// has no such step and takes LookupType as shown.
std::vector<std::string> fontToolsSubstitutions(const char *path)
{
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QString::fromLatin1(kFontToolsSubstitutions), QString::fromLatin1(path)});
    py.waitForFinished(60000);
    return lines(QString::fromUtf8(py.readAllStandardOutput()));
}

// Puts one blank between the numbers and none at the ends, like the script's ' '.join: {82, 83}
// gives "82 83" and an empty vector gives "".
std::string joined(const std::vector<int> &values)
{
    std::string out;
    for (int v : values)
        out += (out.empty() ? "" : " ") + std::to_string(v);
    return out;
}

// The same lines read through the subtable nodes.
std::vector<std::string> nodeSubstitutions(QZOVffOTF &file)
{
    QString out;
    QZOVffLayoutTableNode *table = layoutNode(file, "/OTF/GSUB");
    auto *lookups = table ? qobject_cast<QZOVffLayoutLookupList *>(table->child("LookupList")) : nullptr;
    // Selecting a lookup refills the nodes below it, so its type and subtables are read after
    // selectItem(). Without a GSUB node or a lookup list the loop does not start and the result is
    // empty.
    for (uint32_t i = 0; lookups && i < lookups->count() && lookups->selectItem(int(i)); ++i) {
        const int type = lookups->findValueChild("LookupType")->intValue();
        QZOVffLayoutSubtableList *subs = lookups->subtables();
        // The test on type sits in the loop condition, so lookups above type 4 add no lines, just
        // as the script prints none for them.
        for (uint32_t j = 0; type <= 4 && j < subs->count() && subs->selectItem(int(j)); ++j) {
            auto *list = qobject_cast<QZOVffList *>(subs->subtableNode());
            const QString p = QStringLiteral("%1 %2 ").arg(i).arg(j);
            for (uint32_t k = 0; list && k < list->count() && list->selectItem(int(k)); ++k) {
                std::string line;
                // These strings must match the script's output character by character. A ligature
                // of 80 82 83 giving 90 in lookup 3, subtable 0 reads "3 0 80 82 83=90"; the
                // Component list already begins with the covered glyph, which the script has to
                // put in front itself.
                if (type == 1)
                    line = std::to_string(list->intValue("GID")) + ">" + std::to_string(list->intValue("SUB"));
                else if (type == 2)
                    line = std::to_string(list->intValue("GID")) + ">" + joined(indices(list, "Sequence"));
                else if (type == 3)
                    line = std::to_string(list->intValue("GID")) + ":" + joined(indices(list, "Alternate"));
                else
                    line = joined(indices(list, "Component")) + "=" + std::to_string(list->intValue("LigGlyph"));
                out += p + QString::fromStdString(line) + QLatin1Char('\n');
            }
        }
    }
    return lines(out);
}

// hb-shape's glyph names, or with ids true its glyph ids, without positions.
std::string glyphs(const QString &path, const char *text, const char *features = "", bool ids = false)
{
    QProcess hb;
    // An empty features string leaves "--features=" without a value, which asks for no change to
    // the default features.
    QStringList args{QStringLiteral("--no-clusters"), QStringLiteral("--no-positions"),
                     QStringLiteral("--features=") + QString::fromLatin1(features)};
    if (ids)
        args << QStringLiteral("--no-glyph-names");
    hb.start(QStringLiteral("/usr/bin/hb-shape"), args << path << QString::fromUtf8(text));
    hb.waitForFinished(30000);
    // Trimming removes the line end, so results compare directly with strings such as "[f|j]". If
    // hb-shape could not be run the result is empty.
    return hb.readAllStandardOutput().trimmed().toStdString();
}

// Glyph id of the first glyph the text shapes to, with standard ligatures off. The output looks
// like "[77]": substr(1) skips the bracket and stoi stops at the first character that is no digit.
// Output of two characters or fewer, such as "[]", gives -1.
int glyphId(const char *path, const char *text)
{
    const std::string s = glyphs(QString::fromLatin1(path), text, "-liga", true);
    return s.size() > 2 ? std::stoi(s.substr(1)) : -1;
}

// Every <Lookup> block of fontTools' GSUB XML by its index.
std::vector<std::string> lookupBlocks(const QString &path)
{
    const std::string xml = fontToolsTableXml(path.toStdString(), "GSUB");
    std::vector<std::string> out;
    // The blank after "<Lookup" keeps "<LookupList" and "<LookupType" from matching. A block ends
    // before its closing tag, and since the blocks are collected in document order, the position
    // in the vector serves as the lookup index.
    for (size_t at = xml.find("<Lookup index="); at != std::string::npos; at = xml.find("<Lookup index=", at + 1))
        out.push_back(xml.substr(at, xml.find("</Lookup>", at) - at));
    return out;
}

} // namespace

TEST(GsubSubstNodes, EachKindShowsItsItemsThroughTheSubtableList)
{
    Shown s;
    // The ligature list runs through the sets one after another: glyph 80 has two ligatures, items
    // 0 and 1, so item 2 is the first ligature of glyph 81. SUB in subtable 0 is worked out from
    // the delta, 12 + 5 = 17.
    const struct {
        const char *path;
        int value;
    } cases[] = {
        {"LookupList#0/SubTable#0/SubstFormat", 1},
        {"LookupList#0/SubTable#0/Substitution#2/GID", 12},
        {"LookupList#0/SubTable#0/Substitution#2/SUB", 17},
        {"LookupList#0/SubTable#1/SubstFormat", 2},
        {"LookupList#0/SubTable#1/Substitution#1/GID", 21},
        {"LookupList#0/SubTable#1/Substitution#1/SUB", 31},
        {"LookupList#1/SubTable#0/Substitution#2/GID", 42},
        {"LookupList#1/SubTable#0/Substitution#2/Sequence#2/GID", 55},
        {"LookupList#2/SubTable#0/Substitution#0/GID", 60},
        {"LookupList#2/SubTable#0/Substitution#0/Alternate#1/GID", 71},
        {"LookupList#3/SubTable#0/Substitution#1/LigGlyph", 91},
        {"LookupList#3/SubTable#0/Substitution#1/Component#0/GID", 80},
        {"LookupList#3/SubTable#0/Substitution#1/Component#1/GID", 84},
        {"LookupList#3/SubTable#0/Substitution#2/Component#0/GID", 81},
        {"LookupList#3/SubTable#0/Substitution#2/LigGlyph", 92},
    };
    for (const auto &c : cases) {
        // Starts as false, so a call that leaves it alone fails the test even if the returned
        // number happens to fit.
        bool ok = false;
        EXPECT_EQ(s.root.intValue(c.path, &ok), c.value) << c.path;
        EXPECT_TRUE(ok) << c.path;
    }
    // Both formats of single substitution are shown by the same class. The ligature count goes
    // over the sets, 2 + 1 = 3, and the Component count includes the covered glyph: 80, 82, 83.
    const struct {
        const char *path;
        const char *className;
        uint32_t count;
        std::vector<std::string> names;
    } lists[] = {
        {"LookupList#0/SubTable#0/Substitution", "QZOVffGSUBLut1GIDSUBList", 3, {"GID", "SUB"}},
        {"LookupList#0/SubTable#1/Substitution", "QZOVffGSUBLut1GIDSUBList", 2, {"GID", "SUB"}},
        {"LookupList#1/SubTable#0/Substitution", "QZOVffGSUBLut2GIDMULList", 3, {"GID", "Sequence"}},
        {"LookupList#2/SubTable#0/Substitution", "QZOVffGSUBLut3GIDALTList", 2, {"GID", "Alternate"}},
        {"LookupList#3/SubTable#0/Substitution", "QZOVffGSUBLut4LigatureList", 3, {"LigGlyph", "Component"}},
        {"LookupList#3/SubTable#0/Substitution#0/Component", "QZOVffLayoutIndexList", 3, {"GID"}},
    };
    for (const auto &l : lists) {
        SCOPED_TRACE(l.path);
        auto *list = s.node<QZOVffList>(l.path);
        ASSERT_NE(list, nullptr);
        EXPECT_STREQ(list->metaObject()->className(), l.className);
        EXPECT_EQ(list->count(), l.count);
        EXPECT_EQ(list->columnNames(), l.names);
        EXPECT_EQ(list->editFlags(), 0);
        // Only the first name (and "SUB") is a value child; all read-only.
        for (const std::string &name : l.names)
            if (QZOVffValue *v = list->findValueChild(name.c_str()))
                EXPECT_TRUE(v->isReadOnly()) << name;
        EXPECT_NE(list->findValueChild(l.names[0].c_str()), nullptr);
    }
    auto *multiple = s.node<QZOVffGSUBLut2GIDMULList>("LookupList#1/SubTable#0/Substitution");
    ASSERT_NE(multiple, nullptr);
    // Sequence is a column name but stands for a child list, so it cannot be found as a value.
    EXPECT_EQ(multiple->findValueChild("Sequence"), nullptr);
    EXPECT_EQ(multiple->record(), s.record<MultipleSubstSubtable>(1));
    EXPECT_EQ(multiple->list()->count, 3);
    auto *single = s.node<QZOVffGSUBLut1GIDSUBList>("LookupList#0/SubTable#0/Substitution");
    ASSERT_NE(single, nullptr);
    // The single list holds on to the enclosing SubTableStruct, not the format's own record as the
    // multiple list does: turning a delta into a list of substitutes changes both SubstFormat and
    // the subtable pointer in there.
    EXPECT_EQ(single->record(), &s.lookup(0).subTables[0]);
    ASSERT_NE(single->list(), nullptr);
    EXPECT_EQ(single->list()->count, 3u);
}

// A sequence or alternate set without its coverage glyph is not shown.
TEST(GsubSubstNodes, CoverageShorterThanTheSetsIsWarnedAbout)
{
    // The list shows as many items as have both a glyph and a set: 3 glyphs for 5 sets give 3
    // items and a warning. Spare glyphs, 5 for 3 sets, also give 3 items but without a warning.
    const struct {
        uint16_t type;
        std::initializer_list<uint16_t> coverage;
        int sets;
        uint32_t items;
        bool warned;
    } cases[] = {
        {2, {1, 2, 3}, 5, 3, true},
        {2, {1, 2, 3, 4, 5}, 3, 3, false},
        {3, {1, 2}, 4, 2, true},
        {3, {1, 2, 3}, 3, 3, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.sets));
        // The sets are equal, with the single glyph 7 in them, because just their number matters
        // here.
        LayoutDecoded decoded(
            layoutTable({{c.type, 0, {glyphSets(c.coverage, std::vector<std::vector<uint16_t>>(c.sets, {7}))}}})
                .bytes(),
            false);
        // A coverage that is too short does not make decoding fail; the shortage is reported when
        // the node is built.
        ASSERT_EQ(decoded.rc, 0);
        TestRoot root;
        auto *lookups = new QZOVffLayoutLookupList(&decoded.table->lookupList, &root, 0);
        // Capturing begins before findNode(), since walking the path is what loads the subtable
        // and prints the warning.
        StdoutCapture out;
        auto *list = qobject_cast<QZOVffList *>(root.findNode("LookupList#0/SubTable#0/Substitution"));
        const std::string said = out.take();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), c.items);
        // Named while the subtable item is being loaded.
        const std::string warning = "[WARNING] Node /LookupList#0/SubTable/Substitution : coverage table too short"
                                    " (only " + std::to_string(c.coverage.size()) + " of " + std::to_string(c.sets) +
                                    " required GIDs).";
        EXPECT_EQ(said.find(warning) != std::string::npos, c.warned) << said;
        if (!c.warned)
            EXPECT_EQ(said.find("[WARNING]"), std::string::npos) << said;
        (void)lookups;
    }
}

TEST(GsubSubstNodes, MissingArraysGiveEmptyListsWithoutMessages)
{
    TestRoot root;
    uint16_t covered[] = {5};
    CoverageFormat1 cov{1, covered};
    // Two sequences are announced but the array is missing. The coverage is also one glyph short
    // of that count, and still no warning may appear. The records below lack the coverage, or both
    // coverage and sets, and the single list gets no record at all.
    MultipleSubstSubtable multiple{1, 0, {1, &cov}, 2, nullptr, nullptr};
    AlternateSetTable set{1, covered};
    AlternateSubstSubtable noCoverage{0, nullptr, 1, nullptr, &set};
    LigatureSubstSubtable noSets{0, nullptr, 1, nullptr, nullptr};
    StdoutCapture out;
    // One at a time: they all take the name "Substitution".
    const std::function<QZOVffList *()> makes[] = {
        [&] { return new QZOVffGSUBLut2GIDMULList(&multiple, &root); },
        [&] { return new QZOVffGSUBLut3GIDALTList(&noCoverage, &root); },
        [&] { return new QZOVffGSUBLut4LigatureList(&noSets, &root); },
        [&] { return new QZOVffGSUBLut1GIDSUBList(nullptr, &root); },
    };
    for (const auto &make : makes) {
        QZOVffList *list = make();
        EXPECT_EQ(list->count(), 0u) << list->metaObject()->className();
        // The value child exists even when the list has no items, and then reads 0.
        EXPECT_EQ(list->findValueChild(list->columnNames()[0].c_str())->intValue(), 0);
        delete list;
    }
    // Taken after the last delete, so a message printed while a list is built, read or destroyed
    // fails the test.
    EXPECT_EQ(out.take(), "");
}

// The builders' failures name the builder, the status and, for no memory,
// say so; the list then shows nothing.
TEST(GsubSubstNodes, FailingBuildersAreReported)
{
    Shown s;
    SubTableStruct &single = s.lookup(0).subTables[0];
    // Ranges over all glyph ids and more: more glyphs than a coverage list holds.
    RangeRecord ranges[] = {{0, 65535, 0}, {0, 10, 0}};
    // The two ranges add up to 65536 + 11 = 65547 glyphs, beyond the 65535 a 16-bit count can
    // reach.
    CoverageFormat2 wide{2, ranges};
    SequenceTable seq{0, nullptr};
    // The one sequence is really there, so the list is not empty merely for want of an array and
    // the coverage has to be read.
    MultipleSubstSubtable tooWide{1, 0, {2, &wide}, 1, nullptr, &seq};
    // Each made (without a record) only when its case runs: they all take
    // the name "Substitution".
    auto handed = [&](auto *list, auto *record) {
        // The list is made empty and builds its items here, in setRecord(). The auto parameters
        // let one lambda serve list classes whose record types differ.
        list->setRecord(record);
        return static_cast<QZOVffList *>(list);
    };
    // Multiple and alternate lists both fail in CoverageIndexListAlloc(), so that name appears in
    // the message instead of one of their own. Status 7006 has no text in brackets, which leaves
    // the blank before the full stop.
    const struct {
        const char *what;
        std::function<QZOVffList *()> make;
        // Allocations that succeed before the failing one; -1 for none.
        int failAfter;
        std::string message;
    } cases[] = {
        {"single", [&] { return handed(new QZOVffGSUBLut1GIDSUBList(nullptr, &s.root), &single); }, 0,
         "[ERROR] GSUBLut1GIDSUBListAlloc() failed with error code 7002 (out of memory)."},
        // The list record and its entries, then the first component array.
        {"ligature",
         [&] { return handed(new QZOVffGSUBLut4LigatureList(nullptr, &s.root), s.record<LigatureSubstSubtable>(3)); },
         2, "[ERROR] GSUBLut4LigatureListAlloc() failed with error code 7002 (out of memory)."},
        {"alternate",
         [&] { return handed(new QZOVffGSUBLut3GIDALTList(nullptr, &s.root), s.record<AlternateSubstSubtable>(2)); },
         0, "[ERROR] CoverageIndexListAlloc() failed with error code 7002 (out of memory)."},
        {"coverage", [&] { return handed(new QZOVffGSUBLut2GIDMULList(nullptr, &s.root), &tooWide); }, -1,
         "[ERROR] CoverageIndexListAlloc() failed with error code 7006 ."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        StdoutCapture out;
        // The setting stays in force until it is changed, so it is taken back with -1 directly
        // after the list is made; otherwise later allocations in this program would fail too.
        zovSetAllocFailAfter(c.failAfter);
        QZOVffList *list = c.make();
        zovSetAllocFailAfter(-1);
        const std::string said = out.take();
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_EQ(list->count(), 0u);
        EXPECT_FALSE(list->selectItem(0));
        delete list;
    }
}

// What the tree stores into a substitute, a ligature glyph or a further
// component reaches the model; a covered glyph stays and the store says why.
TEST(GsubSubstNodes, StoredEditsReachTheModel)
{
    Shown s;
    // The edits pile up in one set of tables, and the checks after the loop look at the sum of
    // them. No two edits go to the same place, so their results do not hide one another.
    const struct {
        const char *path;
        int value;
        bool refused;
    } edits[] = {
        {"LookupList#0/SubTable#1/Substitution#1/SUB", 44, false},
        {"LookupList#1/SubTable#0/Substitution#1/Sequence#0/GID", 66, false},
        {"LookupList#3/SubTable#0/Substitution#0/Component#2/GID", 99, false},
        {"LookupList#3/SubTable#0/Substitution#2/LigGlyph", 98, false},
        {"LookupList#0/SubTable#1/Substitution#0/GID", 3, true},
        {"LookupList#2/SubTable#0/Substitution#1/GID", 3, true},
        {"LookupList#3/SubTable#0/Substitution#1/Component#0/GID", 3, true},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.path);
        auto *value = qobject_cast<QZOVffValue *>(s.root.findNode(e.path));
        ASSERT_NE(value, nullptr);
        const int before = value->intValue();
        // This changes the node alone; the table is written by storeChildren() below, which is
        // also where a covered glyph is refused.
        value->setInt(e.value);
        StdoutCapture out;
        s.lookups->storeChildren();
        const std::string said = out.take();
        EXPECT_EQ(said.find("[ERROR] Node ") != std::string::npos, e.refused) << said;
        if (e.refused) {
            // The cases to be refused try the value 3, which is why the number can stand in the
            // text.
            EXPECT_NE(said.find("covered glyph " + std::to_string(before) + " cannot be changed to 3."),
                      std::string::npos)
                << said;
            // After a refusal the node goes back to the glyph it showed before, so tree and table
            // agree again.
            EXPECT_EQ(value->intValue(), before);
        }
        // The next lookup and back: the item is read from the model again.
        s.lookups->selectItem(4);
        EXPECT_EQ(s.root.intValue(e.path), e.refused ? before : e.value);
    }
    EXPECT_EQ(s.record<SingleSubstFormat2Subtable>(0, 1)->substituteGlyphIds[1], 44);
    EXPECT_EQ(s.record<MultipleSubstSubtable>(1)->sequences[1].substituteGlyphIds[0], 66);
    const LigatureSetTable &first = s.record<LigatureSubstSubtable>(3)->ligatureSets[0];
    // Component#2 in the tree is entry 1 in the table, because Component#0 is the covered glyph
    // and is not stored with the ligature. The neighbouring ligature must keep its 84.
    EXPECT_EQ(first.ligatures[0].componentGlyphIds[1], 99);
    EXPECT_EQ(first.ligatures[1].componentGlyphIds[0], 84);
    EXPECT_EQ(s.record<LigatureSubstSubtable>(3)->ligatureSets[1].ligatures[0].ligatureGlyph, 98);
    // The covered glyph is still 20 after the refused attempt to store 3.
    const auto *coverage = static_cast<CoverageFormat1 *>(s.record<SingleSubstFormat2Subtable>(0, 1)->coverage.format);
    EXPECT_EQ(coverage->glyphArray[0], 20);
}

// One delta cannot give one glyph another target: the subtable becomes a
// list of substitutes, and is written and read back so.
TEST(GsubSubstNodes, NewTargetInADeltaSubtableListsTheSubstitutes)
{
    Shown s;
    auto *value = qobject_cast<QZOVffValue *>(s.root.findNode("LookupList#0/SubTable#0/Substitution#1/SUB"));
    ASSERT_NE(value, nullptr);
    // The delta applied to the second covered glyph: 11 + 5 = 16.
    EXPECT_EQ(value->intValue(), 16);
    // The same target as the delta gives changes nothing.
    s.lookups->storeChildren();
    EXPECT_EQ(s.lookup(0).subTables[0].SubstFormat, 1);
    value->setInt(200);
    // A reference to the slot in the lookup, so the change of format and the new record become
    // visible through it.
    const SubTableStruct &sub = s.lookup(0).subTables[0];
    {
        StdoutCapture out;
        // The first allocation of the conversion fails. The subtable must then stay whole in
        // format 1, in the table as well as in the tree.
        zovSetAllocFailAfter(0);
        s.lookups->storeChildren();
        zovSetAllocFailAfter(-1);
        EXPECT_NE(out.take().find("[ERROR] QZOVffGSUBLut1GIDSUBList::toFormat2() failed with error code 7002 "
                                  "(out of memory)."),
                  std::string::npos);
        EXPECT_EQ(sub.SubstFormat, 1);
        EXPECT_EQ(s.root.intValue("LookupList#0/SubTable#0/SubstFormat"), 1);
    }
    // The node still holds 200 after the failed store, so storing once more with memory available
    // completes the conversion.
    s.lookups->storeChildren();
    ASSERT_EQ(sub.SubstFormat, 2);
    EXPECT_EQ(s.root.intValue("LookupList#0/SubTable#0/SubstFormat"), 2);
    const auto *f2 = static_cast<const SingleSubstFormat2Subtable *>(sub.subtable);
    ASSERT_EQ(f2->glyphCount, 3);
    // The glyphs that were not edited keep the targets the delta gave them, 10 + 5 = 15 and 12 + 5
    // = 17.
    EXPECT_EQ(std::vector<uint16_t>(f2->substituteGlyphIds, f2->substituteGlyphIds + 3),
              (std::vector<uint16_t>{15, 200, 17}));
    // A second store writes the format value back unchanged.
    s.lookups->storeChildren();
    EXPECT_EQ(sub.SubstFormat, 2);
    // Starts as a failure, so encode() has to set it to 0 for the next check to pass.
    SfntStatus rc = 1;
    const Bytes written = s.decoded.encode(0, &rc);
    ASSERT_EQ(rc, 0);
    LayoutDecoded again(written, false);
    ASSERT_EQ(again.rc, 0);
    ASSERT_EQ(again.sub(0).SubstFormat, 2);
    const auto *read = again.record<SingleSubstFormat2Subtable>(0);
    EXPECT_EQ(std::vector<uint16_t>(read->substituteGlyphIds, read->substituteGlyphIds + read->glyphCount),
              (std::vector<uint16_t>{15, 200, 17}));
    EXPECT_EQ(s.root.intValue("LookupList#0/SubTable#0/Substitution#1/SUB"), 200);
}

// A ligature stored with a component count of 0 still shows its first
// glyph; storing it writes nothing into its empty component array.
TEST(GsubSubstNodes, LigatureWithoutComponentsIsStoredInPlace)
{
    TestRoot root;
    uint16_t first[] = {5};
    CoverageFormat1 glyphs{1, first};
    CoverageTable coverage{1, &glyphs};
    // One element with the marker 7 behind a component count of 0. A store that took the glyph
    // shown as Component#0 for the first array entry would overwrite it.
    std::vector<uint16_t> none(1, 7);
    LigatureTable lig{50, 0, none.data()};
    LigatureSetTable set{1, nullptr, &lig};
    LigatureSubstSubtable sub{0, &coverage, 1, nullptr, &set};
    auto *list = new QZOVffGSUBLut4LigatureList(&sub, &root);
    ASSERT_EQ(list->count(), 1u);
    // The 5 comes from the coverage, since the ligature itself has no components.
    EXPECT_EQ(list->selectListItem(0, "Component#0/GID").toInt(), 5);
    list->findValueChild("LigGlyph")->setInt(51);
    list->storeChildren();
    EXPECT_EQ(lig.ligatureGlyph, 51);
    EXPECT_EQ(lig.componentCount, 0);
    EXPECT_EQ(none[0], 7);
}

// A list handed another record lets go of the flattened list it built
// before: nothing below it reads the freed entries (checked by ASan).
TEST(GsubSubstNodes, NoChildReadsAReplacedList)
{
    Shown s;
    auto *ligs = s.node<QZOVffGSUBLut4LigatureList>("LookupList#3/SubTable#0/Substitution");
    ASSERT_NE(ligs, nullptr);
    // Component#1 of the first ligature, which is 82 in the table; the 77 set below is not stored
    // by hand but by moving to another lookup.
    auto *component =
        qobject_cast<QZOVffValue *>(s.root.findNode("LookupList#3/SubTable#0/Substitution#0/Component#1/GID"));
    ASSERT_NE(component, nullptr);
    auto *components = qobject_cast<QZOVffLayoutIndexList *>(ligs->child("Component"));
    ASSERT_NE(components, nullptr);
    component->setInt(77);
    // Another lookup of the same kind: the node stays and rebuilds; its
    // component list is handed the new ligature only when one is selected.
    s.lookups->selectItem(4);
    ASSERT_TRUE(s.lookups->subtables()->selectItem(0));
    // The pointers taken above are used on purpose after the move: the same nodes now serve lookup
    // 4, and what they pointed to for lookup 3 is gone.
    EXPECT_EQ(s.lookups->subtables()->subtableNode(), ligs);
    EXPECT_EQ(ligs->child("Component"), components);
    EXPECT_EQ(components->count(), 0u);
    // With no ligature selected, storing has no entry to write to and must not reach for the
    // former ones.
    components->storeChildren();
    ligs->storeChildren();
    EXPECT_EQ(s.root.intValue("LookupList#4/SubTable#0/Substitution#0/Component#1/GID"), 101);
    // The edit made before the move was stored into its own ligature.
    EXPECT_EQ(s.record<LigatureSubstSubtable>(3)->ligatureSets[0].ligatures[0].componentGlyphIds[0], 77);
    ligs->setRecord(nullptr);
    EXPECT_EQ(components->count(), 0u);
    components->storeChildren();
    // Dumping goes through the lookups again and reads them from the tables, so the 77 stored into
    // lookup 3 has to turn up even though ligs was just left without a record.
    QString xml;
    QTextStream dump(&xml);
    s.lookups->dumpXml(dump, -1);
    dump.flush();
    EXPECT_NE(xml.indexOf(QStringLiteral("77")), -1);

    // The same for the sets of a multiple substitution handed a record
    // whose arrays go before the list.
    auto *multiple = new QZOVffGSUBLut2GIDMULList(s.record<MultipleSubstSubtable>(1), &s.root);
    // The third set is {53, 54, 55}, so its second glyph is 54. Selecting it leaves the child list
    // pointing into that set.
    ASSERT_EQ(multiple->selectListItem(2, "Sequence#1/GID").toInt(), 54);
    auto *sequence = qobject_cast<QZOVffLayoutIndexList *>(multiple->child("Sequence"));
    {
        // These arrays live on the heap and end with this block, which makes a later read through
        // an old pointer show up under ASan.
        std::vector<SequenceTable> sets{{2, new uint16_t[2]{1, 2}}};
        std::vector<uint16_t> glyphs{9};
        CoverageFormat1 cov{1, glyphs.data()};
        MultipleSubstSubtable other{1, 0, {1, &cov}, 1, nullptr, sets.data()};
        multiple->setRecord(&other);
        EXPECT_EQ(sequence->count(), 0u);
        // The child list is empty right after setRecord() and gets the new set once an item is
        // selected: the second glyph of {1, 2} is 2.
        EXPECT_EQ(multiple->selectListItem(0, "Sequence#1/GID").toInt(), 2);
        // The list has to let go of the record before the delete below and before the vectors
        // leave scope.
        multiple->setRecord(nullptr);
        delete[] sets[0].substituteGlyphIds;
    }
    EXPECT_EQ(sequence->count(), 0u);
    sequence->storeChildren();
    multiple->storeChildren();
}

TEST(GsubSubstNodes, RealFontsShowWhatFontToolsReads)
{
    for (const char *path : {kDejaVuSans, kDejaVuSerif, kFreeSerif}) {
        SCOPED_TRACE(path);
        const std::vector<std::string> expected = fontToolsSubstitutions(path);
        // Without this, a failed run of the script and an unreadable GSUB would compare equal as
        // two empty lists.
        ASSERT_GT(expected.size(), 20u);
        StdoutCapture out;
        QZOVffOTF file(QString::fromLatin1(path), 1);
        const std::vector<std::string> shown = nodeSubstitutions(file);
        EXPECT_EQ(out.take().find("[WARNING]"), std::string::npos);
        EXPECT_EQ(shown, expected);
    }
}

// An edited substitute and an edited ligature component shape the saved
// font; the table differs from one saved without edits in those glyph ids
// alone, so no other lookup changed.
TEST(GsubSubstNodes, EditedTargetsShapeTheSavedFont)
{
    const QString original = QString::fromLatin1(kDejaVuSans);
    const int j = glyphId(kDejaVuSans, "j");
    // Rejects -1, for a failed hb-shape run, and 0, the glyph for characters a font lacks.
    ASSERT_GT(j, 0);
    // The two component rows make the same edit and look at it from either side: the ligature of f
    // and i becomes one of f and j, so "fj" now joins into the fi glyph and "fi" stays two glyphs.
    const struct {
        const char *what;
        // From the lookup list; the edit sets value to the glyph id of `to`.
        const char *path;
        const char *to;
        const char *text;
        const char *features;
        std::string before, after;
    } cases[] = {
        {"substitute", "LookupList#0/SubTable#0/Substitution#0/SUB", nullptr, "\u00a1", "+case", "[exclamdown.case]",
         "[questiondown.case]"},
        {"component", "LookupList#18/SubTable#0/Substitution#3/Component#1/GID", "j", "fj", "", "[f|j]", "[fi]"},
        {"component", "LookupList#18/SubTable#0/Substitution#3/Component#1/GID", "j", "fi", "", "[fi]", "[f|i]"},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.text);
        // Confirms first that the installed font shapes as the table assumes, so a different font
        // fails here and not after the edit.
        ASSERT_EQ(glyphs(original, c.text, c.features), c.before);
        const QString plain = copyInto(dir, kDejaVuSans);
        const QString edited = dir.filePath(QStringLiteral("edited.ttf"));
        // QFile::copy() does not overwrite, and the file of the previous round may still be there.
        QFile::remove(edited);
        QFile::copy(plain, edited);
        // QFile::copy() takes the permissions over as well, and saving needs a writable file.
        QFile::setPermissions(edited, QFile::ReadOwner | QFile::WriteOwner);
        // Both copies are opened and saved the same way, and one of them without an edit. Changes
        // that come from rewriting the table are then in both, and the comparison below shows the
        // edit alone.
        for (const QString &path : {plain, edited}) {
            QZOVffOTF file(path);
            StdoutCapture opening;
            QZOVffLayoutTableNode *node = layoutNode(file, "/OTF/GSUB");
            ASSERT_NE(node, nullptr);
            // The case substitute of questiondown, the next item.
            const int target = c.to ? glyphId(kDejaVuSans, c.to)
                                    : file.intValue("/OTF/GSUB/LookupList#0/SubTable#0/Substitution#1/SUB");
            const QByteArray at = "/OTF/GSUB/" + QByteArray(c.path);
            auto *value = qobject_cast<QZOVffValue *>(file.findNode(at));
            ASSERT_NE(value, nullptr);
            // If the value already were the target, the edit would change nothing and the checks
            // after it would prove nothing.
            ASSERT_NE(value->intValue(), target);
            opening.take();
            std::string log;
            if (path == edited) {
                value->setInt(target);
                log = saveChanged(file, value);
                EXPECT_EQ(file.intValue(at.constData()), target);
            } else {
                log = saveChanged(file, node);
            }
            ASSERT_EQ(file.lastSaveStatus(), 0) << log;
            EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
        }
        EXPECT_EQ(glyphs(edited, c.text, c.features), c.after);
        EXPECT_EQ(glyphs(plain, c.text, c.features), c.before);
        EXPECT_TRUE(otsAccepts(edited));
        const QByteArray a = tableOf(plain, tagGSUB), b = tableOf(edited, tagGSUB);
        ASSERT_EQ(a.size(), b.size());
        std::vector<int> differ;
        for (int i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                differ.push_back(i);
        ASSERT_FALSE(differ.empty());
        // A glyph id takes two bytes, of which one may stay the same, so the first and last
        // differing positions are at most one apart. A wider gap means something else changed too.
        EXPECT_LE(differ.back() - differ.front(), 1);
        QFile::remove(plain);
    }
}

// A delta subtable given another target for its one glyph is saved as a
// list of substitutes; fontTools reads every other lookup as before.
TEST(GsubSubstNodes, EditedDeltaSubtableShapesAndLeavesTheOtherLookups)
{
    QTemporaryDir dir;
    const QString path = copyInto(dir, kDejaVuSans);
    const char *text = "\u05bf";
    ASSERT_EQ(glyphs(path, text, "+salt"), "[uniFB1E]");
    const int a = glyphId(kDejaVuSans, "A");
    const QByteArray at = "/OTF/GSUB/LookupList#26/SubTable#0/Substitution#0/SUB";
    {
        QZOVffOTF file(path);
        StdoutCapture opening;
        ASSERT_EQ(file.intValue("/OTF/GSUB/LookupList#26/SubTable#0/SubstFormat"), 1);
        auto *value = qobject_cast<QZOVffValue *>(file.findNode(at));
        ASSERT_NE(value, nullptr);
        opening.take();
        value->setInt(a);
        const std::string log = saveChanged(file, value);
        ASSERT_EQ(file.lastSaveStatus(), 0) << log;
        EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
        EXPECT_EQ(file.intValue("/OTF/GSUB/LookupList#26/SubTable#0/SubstFormat"), 2);
        EXPECT_EQ(file.intValue(at.constData()), a);
    }
    EXPECT_EQ(glyphs(path, text, "+salt"), "[A]");
    EXPECT_TRUE(otsAccepts(path));
    // The bytes cannot be compared as in the test above: for one glyph format 1 takes 6 bytes and
    // format 2 takes 8, which can shift what follows and the offsets to it. The XML shows what the
    // lookups contain, not where they lie.
    const std::vector<std::string> before = lookupBlocks(QString::fromLatin1(kDejaVuSans)), after = lookupBlocks(path);
    ASSERT_EQ(before.size(), after.size());
    // Makes sure that index 26, the edited lookup, exists before it is used below.
    ASSERT_GT(before.size(), 26u);
    for (size_t i = 0; i < before.size(); ++i)
        if (i != 26)
            EXPECT_EQ(before[i], after[i]) << "lookup " << i;
    // The edited lookup must differ, which also shows that the XML comparison notices a changed
    // substitute.
    EXPECT_NE(before[26], after[26]);
}
