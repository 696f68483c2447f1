// Feature, feature parameter, lookup and subtable list nodes over decoded
// GSUB and GPOS tables of real fonts and over tiny models built here.
#include "fontcopies.h"
#include "fonttoolsxml.h"
#include "nodefixtures.h"
#include "qzovclipboard.h"
#include "realfonts.h"

#include "layoutdecode.h"
#include "layoutencode.h"
#include "layoutrelease.h"
#include "qzovfflayoutfeatures.h"
#include "qzovfflayoutlists.h"
#include "qzovfflayoutlookups.h"
#include "qzovffvalue.h"

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The tests hand this path both to our decoder and to fontTools, so the machine running them needs
// the font installed there.
const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Packs four characters with the first in the top byte, so "size" gives 0x73697A65. The casts to
// uint8_t keep a character of 0x80 or more from sign-extending over the bytes above it. It reads
// exactly four characters, whatever the string's length.
uint32_t tagOf(const char *t)
{
    return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8)
           | uint8_t(t[3]);
}

// A decoded GSUB or GPOS, released with the test.
struct Decoded {
    bool gpos = false;
    LayoutTable *table = nullptr;
    // The third letter tells the tables apart: 'O' in "GPOS", 'U' in "GSUB". The flag then picks
    // the decoder, the encoder and the release function, which have to belong to the same table
    // kind.
    Decoded(const char *path, const char *tag) : gpos(tag[2] == 'O')
    {
        // These bytes are gone when the constructor returns, while the table is used for the rest
        // of the test, so the table must not point into them.
        const QByteArray bytes = tableOf(QString::fromLatin1(path), tagOf(tag));
        const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
        // An ASSERT macro returns from its function and does not compile in a constructor, so a
        // failed decode is just recorded here. Tests therefore check table for null before they
        // use it.
        EXPECT_EQ(gpos ? SfntExtIntGpos(data, size_t(bytes.size()), &table)
                       : SfntExtIntGsub(data, size_t(bytes.size()), &table),
                  0)
            << path << " " << tag;
    }
    ~Decoded()
    {
        if (gpos)
            freeGposTable(&table);
        else
            freeGsubTable(&table);
    }
    QByteArray encode() const
    {
        // Starting from null lets the free below run even when the encoder fails without having
        // set a buffer.
        uint8_t *out = nullptr;
        uint32_t length = 65536;
        const SfntStatus s = gpos ? SfntIntExtGposExtended(0, table, &out, &length)
                                  : SfntIntExtGsubExtended(0, table, &out, &length);
        EXPECT_EQ(s, 0);
        // QByteArray copies the bytes here, which is why the encoder's buffer can be freed on the
        // next line. A failed encode gives an empty array, and EditsReachTheEncodedTable stops on
        // that.
        QByteArray bytes = s ? QByteArray() : QByteArray(reinterpret_cast<const char *>(out), qsizetype(length));
        std::free(out);
        return bytes;
    }
};

std::string runPython(const std::string &script, const std::string &args)
{
    // The script sits between double quotes in a shell command, so it may hold no double quote,
    // dollar sign or backtick. The arguments go in as they are, and the callers put single quotes
    // around paths. Error output is dropped, so a failing script shows up as missing text.
    const std::string cmd = "/usr/bin/python3 -c \"" + script + "\" " + args + " 2>/dev/null";
    std::string out;
    FILE *pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[65536];
    size_t n;
    // A pipe hands over its data in pieces, so this reads until fread returns 0. Closing the pipe
    // earlier could cut off a script that is still printing.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// fontTools' features (tag, lookup indices, ss parameters) and lookups
// (type of the wrapped subtables, flag, subtable count), one per line.
const char kFontToolsFeatures[] = R"PY(
import sys
from fontTools.ttLib import TTFont
t = TTFont(sys.argv[1])[sys.argv[2]].table
for r in t.FeatureList.FeatureRecord:
    p = r.Feature.FeatureParams
    extra = ''
    if p is not None and hasattr(p, 'UINameID'):
        extra = ' ss %d %d' % (p.Version, p.UINameID)
    if p is not None and hasattr(p, 'DesignSize'):
        extra = ' size %d %d %d %d %d' % (p.DesignSize, p.SubfamilyID, p.SubfamilyNameID, p.RangeStart, p.RangeEnd)
    print('F', repr(r.FeatureTag), ','.join(str(i) for i in r.Feature.LookupListIndex) + extra)
for l in t.LookupList.Lookup:
    ty = l.LookupType
    if ty == (9 if sys.argv[2] == 'GPOS' else 7):
        ty = l.SubTable[0].ExtensionLookupType
    print('L', ty, l.LookupFlag, l.SubTableCount)
)PY";

// The same lines read through the nodes.
std::string nodeSummary(QZOVffLayoutFeatureList *features, QZOVffLayoutLookupList *lookups)
{
    // Builds the text that kFontToolsFeatures prints, character for character, because the tests
    // compare whole strings. A change to the script's line format has to be made here too.
    std::ostringstream out;
    for (uint32_t i = 0; i < features->count(); ++i) {
        // The list shows one record at a time. Selecting the item brings that record's values and
        // its FeatureParams child under the list, where the lines below look them up.
        EXPECT_TRUE(features->selectItem(int(i)));
        // The script prints the tag with repr, so its line has 'liga' in quotes. The node's text
        // has to carry the same quotes for the lines to match.
        out << "F " << features->findValueChild("FeatureTag")->text().toStdString() << " ";
        auto *indices = QZOVff::find<QZOVffLayoutIndexList>(features, "LookupIndex");
        // If the child were missing, the default of -1 would become 4294967295 as an unsigned
        // number and could not pass for a real count.
        EXPECT_EQ(uint32_t(features->childIntValue("LookupCount", -1)), indices->count());
        for (uint32_t k = 0; k < indices->count(); ++k)
            out << (k ? "," : "") << indices->selectListItem(int(k), "Index").toStdString();
        if (QZOVffNode *p = features->child("FeatureParams")) {
            // The class of the child decides the line: two numbers after " ss " for the stylistic
            // set form, five after " size " for the other.
            if (dynamic_cast<QZOVffLayoutFeatureParams_ssNN *>(p))
                out << " ss " << p->intValue("Version") << " " << p->intValue("UINameID");
            else
                out << " size " << p->intValue("DesignSize") << " " << p->intValue("SubFamilyID") << " "
                    << p->intValue("SubFamilyNameID") << " " << p->intValue("MinSize") << " "
                    << p->intValue("MaxSize");
        }
        out << "\n";
    }
    for (uint32_t i = 0; i < lookups->count(); ++i) {
        EXPECT_TRUE(lookups->selectItem(int(i)));
        // For an extension lookup the script prints the type of the wrapped subtables, so the
        // nodes have to show that type as well to match.
        out << "L " << lookups->childIntValue("LookupType", -1) << " " << lookups->childIntValue("LookupFlag", -1)
            << " " << lookups->childIntValue("SubTableCount", -1) << "\n";
        EXPECT_EQ(lookups->subtables()->count(), uint32_t(lookups->childIntValue("SubTableCount", -1)));
    }
    return out.str();
}

// A table node stand-in whose children are the lists the test puts there;
// its name puts "GPOS" or "GSUB" into the paths.
class TableStub : public QZOVffNode
{
public:
    TableStub(QZOVffNode *parent, const char *tag) : QZOVffNode(parent, tag, 0) { setLoaded(true); }
    // Touches no children, so loading this node keeps the lists a test has attached to it.
    void loadChildren() override { setLoaded(true); }
};

// The root is declared before the table because the table's constructor takes its address, and
// members are built in the order of their declaration. The access value goes to the root: tests
// that edit use the default of 3, and the read-only case passes 1.
struct Tree {
    TestRoot root;
    TableStub *table;
    explicit Tree(const char *tag, int access = 3) : root(access), table(new TableStub(&root, tag)) {}
};

// Makes a record whose parameter values are filled in even when paramsOffset is 0, so a test can
// tell a missing offset from missing values. The lookup array is borrowed and must outlive the
// record.
FeatureRecord feature(const char *tag, uint16_t paramsOffset, uint16_t *lookups = nullptr, uint16_t count = 0)
{
    FeatureRecord r{};
    r.featureTag = tagOf(tag);
    r.featureParamsOffset = paramsOffset;
    // Values for both parameter forms are set side by side in one struct, whatever the tag. That
    // lets a test notice when an edit through one form disturbs a field of the other.
    r.featureParams.designSize = 100;
    r.featureParams.rangeStart = 80;
    r.featureParams.rangeEnd = 120;
    r.featureParams.version = 0;
    r.featureParams.uiNameId = 256;
    r.lookupIndexCount = count;
    r.lookupListIndices = lookups;
    return r;
}

} // namespace

TEST(LayoutFeatureNodes, RealFontsShowWhatFontToolsReads)
{
    const struct {
        const char *path;
        const char *tag;
        // Says whether fontTools must report stylistic set parameters for this table. It is
        // checked against the expected text, so the test fails if the installed font no longer has
        // any.
        bool expectParams;
    } cases[] = {
        {kDejaVuSans, "GSUB", false},
        {kDejaVuSans, "GPOS", false},
        {kFreeSerif, "GSUB", true},
        {kFreeSerif, "GPOS", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.tag);
        const std::string expected = runPython(kFontToolsFeatures, std::string("'") + c.path + "' " + c.tag);
        // Empty output means that Python, fontTools or the font could not be used, and comparing
        // against it would say nothing about the nodes.
        ASSERT_FALSE(expected.empty());
        Decoded d(c.path, c.tag);
        ASSERT_NE(d.table, nullptr);
        // Declared after the decoded table and so destroyed before it. The nodes point into the
        // table's feature and lookup lists, which must still exist while the tree goes away.
        Tree tree(c.tag);
        auto *features = new QZOVffLayoutFeatureList(&d.table->featureList, tree.table);
        auto *lookups = new QZOVffLayoutLookupList(&d.table->lookupList, tree.table);
        std::string got;
        {
            // Collects what the nodes print while items are selected. The inner block ends the
            // capture before the comparison reports anything.
            StdoutCapture capture;
            got = nodeSummary(features, lookups);
        }
        EXPECT_EQ(got, expected);
        EXPECT_EQ(expected.find(" ss ") != std::string::npos, c.expectParams);
    }
}

TEST(LayoutFeatureNodes, ParamsChildFollowsTheTag)
{
    const struct {
        const char *tag;
        uint16_t offset;
        const char *firstValue; // null: no FeatureParams child
        // True where the offset is set but the tag has no parameter form. The forms are 'size' and
        // 'ss01' to 'ss20', so 'ss21' is the first number past the range, and a zero offset never
        // warns.
        bool warns;
    } cases[] = {
        {"size", 10, "DesignSize", false}, {"ss03", 10, "Version", false}, {"ss20", 10, "Version", false},
        {"ss21", 10, nullptr, true},       {"cv01", 10, nullptr, true},    {"size", 0, nullptr, false},
        {"liga", 0, nullptr, false},
    };
    for (const char *table : {"GSUB", "GPOS"}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(table) + " " + c.tag);
            Tree tree(table);
            // The item before leaves a parameters child of the other class behind.
            FeatureRecord records[] = {feature("ss01", 4), feature("size", 4), feature(c.tag, c.offset)};
            FeatureListTable list{3, records};
            auto *features = new QZOVffLayoutFeatureList(&list, tree.table);
            StdoutCapture capture;
            // The first two selections turn the child from the stylistic set class into the size
            // class. An 'ss03' item must then replace that child, and a 'liga' item must drop it.
            ASSERT_TRUE(features->selectItem(0));
            ASSERT_TRUE(features->selectItem(1));
            ASSERT_TRUE(features->selectItem(2));
            const std::string out = capture.take();
            QZOVffNode *params = features->child("FeatureParams");
            if (!c.firstValue) {
                EXPECT_EQ(params, nullptr);
            } else {
                ASSERT_NE(params, nullptr);
                EXPECT_NE(params->findNode(c.firstValue), nullptr);
                // The first letter of the expected value tells the forms apart: 'D' for DesignSize
                // means five children, and 'V' for Version means two.
                EXPECT_EQ(params->childCount(), c.firstValue[0] == 'D' ? 5 : 2);
            }
            // The text has the offset 10 written out, which fits because both warning cases use
            // 10. A warning case with another offset would need the number taken from the case.
            const std::string warning = std::string("[WARNING] '") + c.tag + "' feature in '" + table
                                        + "' table, FeatureParams offset 10 != NULL, not supported.";
            EXPECT_EQ(out.find(warning) != std::string::npos, c.warns) << out;
            // The record is left as it was.
            EXPECT_EQ(records[2].featureParamsOffset, c.offset);
        }
    }
}

TEST(LayoutFeatureNodes, ParamsEditsReachOnlyTheirFields)
{
    Tree tree("GPOS");
    FeatureRecord records[] = {feature("size", 10), feature("ss02", 10)};
    FeatureListTable list{2, records};
    auto *features = new QZOVffLayoutFeatureList(&list, tree.table);
    ASSERT_TRUE(features->selectItem(0));
    QZOVffNode *size = features->child("FeatureParams");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->intValue("MinSize"), 80);
    EXPECT_TRUE(size->setIntValue("MinSize", 72, false));
    // Taken after the edit but before the stores, so the comparisons below show that storing
    // MinSize writes rangeStart and leaves the other checked fields alone.
    const FeatureParams before = records[0].featureParams;
    tree.root.storeChildren();
    features->storeChildren();
    EXPECT_EQ(records[0].featureParams.rangeStart, 72);
    EXPECT_EQ(records[0].featureParams.designSize, before.designSize);
    EXPECT_EQ(records[0].featureParams.rangeEnd, before.rangeEnd);
    // The size node has no child for this field. It belongs to the stylistic set form and must
    // survive a store of the size form.
    EXPECT_EQ(records[0].featureParams.uiNameId, before.uiNameId);

    ASSERT_TRUE(features->selectItem(1));
    QZOVffNode *ss = features->child("FeatureParams");
    ASSERT_NE(ss, nullptr);
    EXPECT_TRUE(ss->findNode("Version")->isReadOnly());
    EXPECT_FALSE(ss->findNode("UINameID")->isReadOnly());
    EXPECT_TRUE(ss->setIntValue("UINameID", 300, false));
    features->storeChildren();
    EXPECT_EQ(records[1].featureParams.uiNameId, 300);

    // Copying makes no clipboard item and says nothing.
    QZOVClipboard clip;
    StdoutCapture capture;
    EXPECT_FALSE(ss->copySelection(&clip, QZOVffSelection(ss->basePath())));
    EXPECT_TRUE(clip.isEmpty());
    EXPECT_EQ(capture.take(), "");

    // Without a parameters record the node must still be constructible, and it then has no
    // children to read or store.
    auto *orphan = new QZOVffLayoutFeatureParams_size(nullptr, &tree.root);
    EXPECT_EQ(orphan->childCount(), 0);
}

TEST(LayoutFeatureNodes, ParamsAreAddedAndRemoved)
{
    const struct {
        const char *tag;
        // Whether the tag has a parameter form. Growing must fail for the others, because a set
        // offset there would bring up the "not supported" warning.
        bool grows;
        const char *value;
    } cases[] = {
        {"size", true, "DesignSize"},
        {"ss05", true, "UINameID"},
        {"liga", false, nullptr},
        {"cv01", false, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        Tree tree("GSUB");
        FeatureRecord records[] = {feature("kern", 0), feature(c.tag, 0)};
        FeatureListTable list{2, records};
        auto *features = new QZOVffLayoutFeatureList(&list, tree.table);
        // The path names item 1 of the list and the child to create. Item 0 is a bystander whose
        // offset has to stay 0.
        const QByteArray path = features->basePath() + "#1/FeatureParams";
        ASSERT_TRUE(features->selectItem(1));
        EXPECT_EQ(features->child("FeatureParams"), nullptr);
        EXPECT_EQ(tree.root.growSelection(QZOVffSelection(path), 1, true), c.grows);
        // Adding parameters sets the offset to 1. The nodes take a nonzero offset as the sign that
        // parameters are present, so the value need not be a real position in a table.
        EXPECT_EQ(records[1].featureParamsOffset, c.grows ? 1 : 0);
        EXPECT_EQ(records[0].featureParamsOffset, 0);
        QZOVffNode *params = tree.root.findNode(path);
        if (!c.grows) {
            EXPECT_EQ(params, nullptr);
            continue;
        }
        ASSERT_NE(params, nullptr);
        EXPECT_NE(params->findNode(c.value), nullptr);
        // Asserted because back() on an empty container is undefined.
        ASSERT_FALSE(tree.root.changes.empty());
        EXPECT_EQ(tree.root.changes.back(), path);
        // Removing drops the child and the offset, not the values.
        records[1].featureParams.uiNameId = 999;
        EXPECT_TRUE(tree.root.removeSelection(QZOVffSelection(path), 1, true));
        EXPECT_EQ(records[1].featureParamsOffset, 0);
        EXPECT_EQ(tree.root.findNode(path), nullptr);
        // For 'ss05' the node's own 256 is written back over 999 on the way out. The size node has
        // no UINameID, so for 'size' the 999 stays.
        EXPECT_EQ(records[1].featureParams.uiNameId, c.value[0] == 'U' ? 256 : 999);
        EXPECT_EQ(tree.root.changes.back(), path);
    }
}

TEST(LayoutFeatureNodes, MisdirectedGrowsAndPastesChangeNothing)
{
    Tree tree("GSUB");
    FeatureRecord records[] = {feature("size", 0)};
    FeatureListTable list{1, records};
    auto *features = new QZOVffLayoutFeatureList(&list, tree.table);
    const QByteArray base = features->basePath();
    // Four near misses: an item past the end of a one-record list, a misspelled child name, a path
    // without an item number, and the right name below the wrong child. The index must be -1 for
    // them, and grow must refuse.
    for (const QByteArray &path : {base + "#1/FeatureParams", base + "#0/FeatureParam", base + "/FeatureParams",
                                   base + "#0/LookupIndex/FeatureParams"}) {
        SCOPED_TRACE(path.constData());
        EXPECT_EQ(features->paramsFeatureIndex(QZOVffSelection(path)), -1);
        EXPECT_FALSE(features->grow(QZOVffSelection(path)));
    }
    // The offset is still 0 here, so the path is recognised by its shape and item number, not by
    // whether parameters exist. Growing depends on that.
    EXPECT_EQ(features->paramsFeatureIndex(QZOVffSelection(base + "#0/FeatureParams")), 0);
    QZOVClipboard clip;
    StdoutCapture capture;
    EXPECT_FALSE(features->pasteFromClipboard(&clip, QZOVffSelection(base, 0, 0)));
    EXPECT_EQ(capture.take(), "");
    EXPECT_EQ(records[0].featureParamsOffset, 0);

    // A read-only font gets no parameters.
    Tree locked("GSUB", 1);
    // A second tree over the same list. The record's offset is still 0 from above, so a change
    // made through the locked tree would show.
    auto *lockedFeatures = new QZOVffLayoutFeatureList(&list, locked.table);
    const QByteArray lockedPath = lockedFeatures->basePath() + "#0/FeatureParams";
    EXPECT_FALSE(locked.root.growSelection(QZOVffSelection(lockedPath), 1, true));
    EXPECT_EQ(records[0].featureParamsOffset, 0);
}

TEST(LayoutLookupNodes, SubtableItemsWarnAboutUnknownKinds)
{
    // The second member is the subtable's format. The subtable pointers are null, so these cases
    // turn on type and format alone.
    SubTableStruct one[] = {{0, 1, nullptr}};
    SubTableStruct two[] = {{0, 1, nullptr}, {0, 2, nullptr}};
    const struct {
        const char *table;
        uint16_t type;
        SubTableStruct *subs;
        uint16_t count;
        // The two-entry models select item 1, which has format 2. Reading the first entry's format
        // by mistake would give 1 and fail.
        uint32_t item;
        // There are two kinds of warning: one for a lookup type that is not supported at all, and
        // one for a supported type with a format that is not.
        const char *warning; // null: none
    } cases[] = {
        {"GPOS", 7, one, 1, 0, "[WARNING] 'GPOS' positioning format 1 not supported for lookup type 7."},
        {"GPOS", 9, one, 1, 0, "[WARNING] 'GPOS' lookup type 9 not supported."},
        {"GPOS", 0, one, 1, 0, "[WARNING] 'GPOS' lookup type 0 not supported."},
        {"GPOS", 2, two, 2, 1, nullptr},
        {"GSUB", 8, one, 1, 0, "[WARNING] 'GSUB' lookup type 8 not supported."},
        {"GSUB", 5, one, 1, 0, "[WARNING] 'GSUB' substitution format 1 not supported for lookup type 5."},
        {"GSUB", 6, two, 2, 1, nullptr},
        {"GSUB", 1, two, 2, 1, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.type));
        Tree tree(c.table);
        // Lookup 1 has neither subtables nor an array. It is selected last, after a lookup that
        // has them, to show that the old rows go away.
        LookupTable lookups[] = {{c.type, 0x0012, 7, c.count, c.subs}, {1, 0, 0, 0, nullptr}};
        LookupListTable list{2, nullptr, lookups};
        auto *lookupList = new QZOVffLayoutLookupList(&list, tree.table);
        StdoutCapture capture;
        ASSERT_TRUE(lookupList->selectItem(0));
        QZOVffLayoutSubtableList *subs = lookupList->subtables();
        ASSERT_NE(subs, nullptr);
        EXPECT_EQ(subs->isGpos(), c.table[2] == 'O');
        ASSERT_TRUE(subs->selectItem(int(c.item)));
        const std::string out = capture.take();
        // The record's field is called SubstFormat for both tables, but the node names the value
        // after the table it shows.
        const char *formatName = subs->isGpos() ? "PosFormat" : "SubstFormat";
        EXPECT_EQ(subs->columnNames()[0], formatName);
        EXPECT_EQ(subs->childIntValue(formatName, -1), c.subs[c.item].SubstFormat);
        // A warned kind has no node; a supported one has its node class's.
        if (c.warning)
            EXPECT_EQ(subs->subtableNode(), nullptr);
        if (c.warning)
            EXPECT_NE(out.find(c.warning), std::string::npos) << out;
        else
            EXPECT_EQ(out.find("[WARNING]"), std::string::npos) << out;
        // Flags in hexadecimal, the filtering set whatever the flag says.
        QZOVffValue *flag = lookupList->findValueChild("LookupFlag");
        EXPECT_TRUE(flag->isHexMode());
        EXPECT_TRUE(flag->isReadOnly());
        // Hexadecimal mode changes how the flag is shown, not its value, which is still 18.
        EXPECT_EQ(flag->intValue(), 0x12);
        EXPECT_EQ(lookupList->childIntValue("MarkFilteringSet", -1), 7);
        // A lookup without subtables has an empty list.
        ASSERT_TRUE(lookupList->selectItem(1));
        EXPECT_EQ(lookupList->subtables()->count(), 0u);
    }
}

TEST(LayoutLookupNodes, NullRecordsGiveEmptyLists)
{
    Tree tree("GSUB");
    auto *lookups = new QZOVffLayoutLookupList(nullptr, tree.table);
    auto *features = new QZOVffLayoutFeatureList(nullptr, tree.table);
    EXPECT_EQ(lookups->count(), 0u);
    EXPECT_EQ(features->count(), 0u);
    // The 0 in place of the default -1 shows that the value children exist even without a record,
    // so code that looks them up finds a node.
    EXPECT_EQ(lookups->childIntValue("LookupType", -1), 0);
    EXPECT_EQ(features->childIntValue("LookupCount", -1), 0);
    EXPECT_FALSE(lookups->selectItem(0));
    // A count of 4 without an array must count as empty, since trusting the count would lead to
    // reading through null.
    LookupListTable dangling{4, nullptr, nullptr};
    lookups->setRecord(&dangling);
    EXPECT_EQ(lookups->count(), 0u);
    FeatureListTable noFeatures{3, nullptr};
    features->setRecord(&noFeatures);
    EXPECT_EQ(features->count(), 0u);
}

// Edits of a lookup index and a lookup flag are written by the encoder.
TEST(LayoutFeatureNodes, EditsReachTheEncodedTable)
{
    for (const char *tag : {"GSUB", "GPOS"}) {
        SCOPED_TRACE(tag);
        Decoded d(kDejaVuSans, tag);
        ASSERT_NE(d.table, nullptr);
        Tree tree(tag);
        auto *features = new QZOVffLayoutFeatureList(&d.table->featureList, tree.table);
        auto *lookups = new QZOVffLayoutLookupList(&d.table->lookupList, tree.table);
        ASSERT_TRUE(features->selectItem(1));
        auto *indices = QZOVff::find<QZOVffLayoutIndexList>(features, "LookupIndex");
        ASSERT_GT(indices->count(), 0u);
        ASSERT_TRUE(indices->selectItem(0));
        // The last lookup's index is valid in whatever table the font holds. The assertion below
        // makes sure that it differs from the index already there, or the edit would prove
        // nothing.
        const int newIndex = int(d.table->lookupList.lookupCount) - 1;
        ASSERT_NE(indices->childIntValue("Index", -1), newIndex);
        indices->findValueChild("Index")->setInt(newIndex);
        ASSERT_TRUE(lookups->selectItem(0));
        lookups->findValueChild("LookupFlag")->setInt(0x0008);
        // Selecting another feature stores the edited one.
        ASSERT_TRUE(features->selectItem(0));
        tree.table->storeChildren();
        // Feature 1 was stored when the selection moved on, but lookup 0 is still selected, so its
        // flag is stored by request.
        lookups->storeChildren();
        EXPECT_EQ(d.table->featureList.featureRecords[1].lookupListIndices[0], newIndex);
        EXPECT_EQ(d.table->lookupList.lookups[0].lookupFlag, 0x0008);

        const QByteArray bytes = d.encode();
        ASSERT_FALSE(bytes.isEmpty());
        QTemporaryDir dir;
        const QString path = fontWithTable(dir, kDejaVuSans, "edited.ttf", tagOf(tag), bytes);
        const std::string xml = fontToolsTableXml(path.toStdString(), tag);
        ASSERT_FALSE(xml.empty());
        const size_t feature1 = xml.find("<FeatureRecord index=\"1\">");
        ASSERT_NE(feature1, std::string::npos);
        // Both searches start at feature 1 and must stop at the same place. So the first entry
        // with index 0 after that point carries the new value, and a match in some later feature
        // does not count.
        EXPECT_EQ(xml.find("<LookupListIndex index=\"0\" value=\"" + std::to_string(newIndex) + "\"/>", feature1),
                  xml.find("<LookupListIndex index=\"0\"", feature1));
        const size_t lookup0 = xml.find("<Lookup index=\"0\">");
        ASSERT_NE(lookup0, std::string::npos);
        EXPECT_EQ(xml.find("<LookupFlag value=\"8\"/>", lookup0), xml.find("<LookupFlag", lookup0));
    }
}

// Parameters removed and added again through the tree are what the encoder
// writes, as fontTools reads the table back.
TEST(LayoutFeatureNodes, RemovedAndRestoredParamsAreEncoded)
{
    const std::string original = runPython(kFontToolsFeatures, std::string("'") + kFreeSerif + "' GSUB");
    const size_t ss = original.find("F 'ss01' ");
    ASSERT_NE(ss, std::string::npos);
    const size_t params = original.find(" ss ", ss);
    const size_t end = original.find('\n', ss);
    // The end of the line bounds the search. If 'ss01' had no parameters, the search would hit a
    // later line or return npos, and both are past the end.
    ASSERT_LT(params, end);
    // Cuts from " ss " up to the line break and keeps the break, so "F 'ss01' 3 ss 0 256" would
    // become "F 'ss01' 3" with the other lines unchanged.
    const std::string withoutParams = original.substr(0, params) + original.substr(end);

    Decoded d(kFreeSerif, "GSUB");
    ASSERT_NE(d.table, nullptr);
    Tree tree("GSUB");
    auto *features = new QZOVffLayoutFeatureList(&d.table->featureList, tree.table);
    int item = -1;
    // Keeps the last match, while the text search above takes the first, so the test counts on the
    // font having one 'ss01' record.
    for (uint16_t i = 0; i < d.table->featureList.featureCount; ++i)
        if (d.table->featureList.featureRecords[i].featureTag == tagOf("ss01"))
            item = i;
    ASSERT_GE(item, 0);
    const QByteArray path = features->basePath() + "#" + QByteArray::number(item) + "/FeatureParams";
    QTemporaryDir dir;
    // Encodes the model as it stands at the time of the call, puts the table into a copy of the
    // font and runs the script on that copy. Each call needs a file name of its own.
    const auto readBack = [&](const char *name) {
        const QString font = fontWithTable(dir, kFreeSerif, name, tagOf("GSUB"), d.encode());
        return runPython(kFontToolsFeatures, "'" + font.toStdString() + "' GSUB");
    };

    ASSERT_NE(tree.root.findNode(path), nullptr);
    EXPECT_TRUE(tree.root.removeSelection(QZOVffSelection(path), 1, true));
    EXPECT_EQ(tree.root.findNode(path), nullptr);
    EXPECT_EQ(readBack("removed.otf"), withoutParams);

    // Removing cleared the offset and kept the values, so growing brings the same version and name
    // id back, and the output must equal the original again.
    EXPECT_TRUE(tree.root.growSelection(QZOVffSelection(path), 1, true));
    EXPECT_NE(tree.root.findNode(path), nullptr);
    EXPECT_EQ(readBack("restored.otf"), original);
}
