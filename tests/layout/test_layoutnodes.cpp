/*
 * Drives list and table nodes over small hand-built records and checks what they show, what they
 * store back and what they refuse. In the list tests a node gets a pointer to a record on the
 * test's stack. Selecting an item, directly or through a path on the root, loads its values into
 * child nodes, and storing writes edited values into the same arrays. The table node test instead
 * assembles a binary table, decodes it and reads the captured log. Since nodes work on the test's
 * own memory, several checks look at the arrays themselves after a store.
 */
#include "layoutfixture.h"
#include "nodefixtures.h"
#include "qzovfflayouttablenode.h"
#include "qzovfflayoutlists.h"
#include "qzovfflayoutscripts.h"
#include "qzovffvalue.h"

#include <QByteArray>
#include <string>
#include <vector>

namespace {

// An index record over a vector, as parents hand them to the lists.
struct Indices {
    // Storage behind list. Growing it after construction could move the buffer and leave list
    // pointing at freed memory, so tests overwrite elements only.
    std::vector<uint16_t> values;
    CoverageIndexList list;
    // Members are initialised in declaration order, so values already owns the data when list
    // takes its size and pointer. It must read the member and not v, which has been moved from.
    // With the two declarations swapped, list would read a vector not yet constructed.
    explicit Indices(std::vector<uint16_t> v) : values(std::move(v)), list{uint16_t(values.size()), values.data()} {}
};

} // namespace

// The single column is named from the list's own name, and for some names from the parent as well:
// "Input" gives "GID" under the root but "Class" under "ClassRules". The lists have no record
// here, yet the value child must exist and read 0.
TEST(LayoutIndexList, ItemNamesFollowTheListName)
{
    TestRoot root;
    auto *rules = new TestBranch(&root, "ClassRules", nullptr);
    const struct {
        QZOVffNode *parent;
        const char *name;
        const char *item;
    } cases[] = {
        {&root, "Component", "GID"},       {&root, "MarkGlyphSet", "GID"},  {&root, "FeatureIndex", "Index"},
        {&root, "AttachPoint", "PointIndex"}, {&root, "Input", "GID"},     {rules, "Input", "Class"},
        {rules, "Lookahead", "Class"},     {&root, "LookupIndex", "Index"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *list = new QZOVffLayoutIndexList(nullptr, c.parent, c.name, 0);
        ASSERT_EQ(list->columnNames().size(), 1u);
        EXPECT_EQ(list->columnNames()[0], c.item);
        QZOVffValue *v = list->findValueChild(c.item);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->intValue(), 0);
        EXPECT_TRUE(v->isReadOnly());
        delete list;
    }
}

TEST(LayoutIndexList, ShowsTheRecordAndRefusesNullArrays)
{
    TestRoot root;
    // 65535 is the largest value of a uint16_t; it must be shown as such and not as -1.
    Indices points({5, 9, 65535});
    auto *list = new QZOVffLayoutIndexList(&points.list, &root, "AttachPoint", 0);
    ASSERT_EQ(list->count(), 3u);
    EXPECT_EQ(list->selectListItem(2, "PointIndex"), QStringLiteral("65535"));
    EXPECT_EQ(list->selectListItem(0, "PointIndex"), QStringLiteral("5"));
    EXPECT_EQ(list->editFlags(), 0);
    EXPECT_FALSE(list->removeRange(0, 0));
    // The count claims three items but there is no array, so the list has to show none. The
    // selection left on item 0 by the calls above must also be dropped to -1.
    CoverageIndexList dangling{3, nullptr};
    list->setRecord(&dangling);
    EXPECT_EQ(list->count(), 0u);
    EXPECT_EQ(list->currentIndex(), -1);
    list->setRecord(nullptr);
    EXPECT_EQ(list->count(), 0u);
}

// The outer list has one item per array and keeps a single inner list, which is pointed at
// whichever array is selected.
TEST(LayoutIndexListList, InnerListReadsTheSelectedArray)
{
    TestRoot root;
    Indices a({60, 62}), b({70, 71, 72});
    // These are copies of the records, but their data pointers still lead into the vectors of a
    // and b. That is why a store through the outer list can be checked in b.values.
    CoverageIndexList arrays[] = {a.list, b.list};
    CoverageIndexListList sets{2, arrays};
    auto *list = new QZOVffLayoutIndexListList(&sets, &root, "MarkGlyphSetsDef", 0);
    ASSERT_EQ(list->count(), 2u);
    EXPECT_EQ(list->columnNames()[0], "MarkGlyphSet");
    ASSERT_TRUE(list->selectItem(1));
    QZOVffLayoutIndexList *inner = list->inner();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->name(), QByteArray("MarkGlyphSet"));
    ASSERT_EQ(inner->count(), 3u);
    // This also makes item 2 the current one, so the 99 set next lands in b.values[2] and leaves
    // 70 and 71 alone.
    EXPECT_EQ(inner->selectListItem(2, "GID"), QStringLiteral("72"));
    // Storing writes back exactly the shown value of the current item.
    inner->findValueChild("GID")->setInt(99);
    list->storeChildren();
    EXPECT_EQ(b.values, (std::vector<uint16_t>{70, 71, 99}));
    EXPECT_EQ(a.values, (std::vector<uint16_t>{60, 62}));
    // Changing the outer item reuses the same inner node, so a pointer to it stays good while its
    // contents change from b to a.
    ASSERT_TRUE(list->selectItem(0));
    EXPECT_EQ(list->inner(), inner);
    EXPECT_EQ(inner->selectListItem(1, "GID"), QStringLiteral("62"));

    // The item name again follows from the list's name. Even without a record the inner list is
    // there, so callers may reach for it before a record is set.
    const struct {
        const char *name;
        const char *item;
    } names[] = {{"ClassDef1", "ClassGIDList"}, {"LookaheadClassDef", "ClassGIDList"}, {"Backtrack", "Coverage"}};
    for (const auto &n : names) {
        auto *other = new QZOVffLayoutIndexListList(nullptr, &root, n.name, 0);
        EXPECT_EQ(other->columnNames()[0], n.item) << n.name;
        ASSERT_NE(other->inner(), nullptr);
        EXPECT_EQ(other->count(), 0u);
        delete other;
    }
}

// The table has two shapes: ordinary deltas as Size and DeltaValue rows, and a variation index as
// one row of three other columns. setRecord switches between them and must replace the value
// children too, so names of the former shape are no longer found.
TEST(LayoutDeviceTable, DeltasAreShownSigned)
{
    TestRoot root;
    DeviceDelta entries[] = {{11, -128}, {12, -1}, {13, 1}};
    // The fields are count, entries, format, outer index and inner index. The last two are shown
    // only for a variation index.
    DeviceDeltaList deltas{3, entries, 1, 0, 0};
    auto *table = new QZOVffLayoutDeviceTable(&deltas, &root, "DeviceTable", 0);
    ASSERT_EQ(table->count(), 3u);
    EXPECT_EQ(table->columnNames(), (std::vector<std::string>{"Size", "DeltaValue"}));
    const struct {
        int item, size, delta;
    } cases[] = {{0, 11, -128}, {1, 12, -1}, {2, 13, 1}};
    for (const auto &c : cases) {
        EXPECT_EQ(table->selectListItem(c.item, "Size").toInt(), c.size);
        EXPECT_EQ(table->selectListItem(c.item, "DeltaValue").toInt(), c.delta);
        EXPECT_TRUE(table->findValueChild("DeltaValue")->isReadOnly());
    }
    // Another list drops the current item; the next one comes from it.
    DeviceDelta other[] = {{20, 7}};
    DeviceDeltaList next{1, other, 1, 0, 0};
    table->setRecord(&next);
    EXPECT_EQ(table->currentIndex(), -1);
    EXPECT_EQ(table->selectListItem(0, "Size").toInt(), 20);
    // A variation index shows its format and indices as one item.
    DeviceDeltaList variation{0, nullptr, 0x8000, 3, 17};
    table->setRecord(&variation);
    // The record's count is 0 and its entries are null, yet one item is shown, because format
    // 0x8000 makes the record itself the item.
    ASSERT_EQ(table->count(), 1u);
    EXPECT_EQ(table->columnNames(),
              (std::vector<std::string>{"DeltaFormat", "DeltaSetOuterIndex", "DeltaSetInnerIndex"}));
    EXPECT_EQ(table->selectListItem(0, "DeltaFormat").toInt(), 0x8000);
    EXPECT_EQ(table->selectListItem(0, "DeltaSetOuterIndex").toInt(), 3);
    EXPECT_EQ(table->selectListItem(0, "DeltaSetInnerIndex").toInt(), 17);
    EXPECT_TRUE(table->findValueChild("DeltaSetInnerIndex")->isReadOnly());
    EXPECT_EQ(table->findValueChild("Size"), nullptr);
    // With the variation index current there is no entry array to write to, so the store must cope
    // with the null pointer. The 20 read afterwards comes from next, selected anew.
    table->storeChildren();
    table->setRecord(&next);
    EXPECT_EQ(table->selectListItem(0, "Size").toInt(), 20);
    EXPECT_EQ(table->findValueChild("DeltaSetOuterIndex"), nullptr);
    // Null entries with an ordinary format mean an empty list, whatever the count says, unlike the
    // variation index above.
    DeviceDeltaList dangling{5, nullptr, 1, 0, 0};
    table->setRecord(&dangling);
    EXPECT_EQ(table->count(), 0u);
    table->setRecord(nullptr);
    EXPECT_EQ(table->count(), 0u);
    EXPECT_EQ(table->record(), nullptr);
}

// find answers null both for a missing name and for a child of another class. create returns a
// given node untouched if it already has the wanted class, and otherwise replaces it.
TEST(LayoutFactories, FindAndCreateKeepOrReplaceByClass)
{
    TestRoot root;
    auto *index = new QZOVffLayoutIndexList(nullptr, &root, "Coverage", 0);
    EXPECT_EQ(QZOVff::find<QZOVffLayoutIndexListList>(&root, "Coverage"), nullptr);
    EXPECT_EQ(QZOVff::find<QZOVffLayoutIndexListList>(&root, "Missing"), nullptr);
    EXPECT_EQ(QZOVff::find<QZOVffLayoutIndexList>(&root, "Coverage"), index);
    // Kept as it is, not renamed.
    EXPECT_EQ(QZOVff::create<QZOVffLayoutIndexList>(index, &root, "Other"), index);
    EXPECT_EQ(index->name(), QByteArray("Coverage"));
    // Another class: the old child goes before the new one takes the name.
    QZOVffLayoutDeviceTable *device = QZOVff::create<QZOVffLayoutDeviceTable>(index, &root, "Coverage");
    ASSERT_NE(device, nullptr);
    // The child is looked up by name from here on, since index refers to the node that was
    // replaced.
    EXPECT_EQ(root.child("Coverage"), device);
    EXPECT_EQ(QZOVff::find<QZOVffLayoutIndexList>(&root, "Coverage"), nullptr);
    EXPECT_EQ(device->count(), 0u);
}

// ---- script and language-system lists

namespace {

// Two scripts: the first with a default language system and two others,
// the second with neither a default nor feature indices.
struct Scripts {
    // The arrays come before the records that point into them, as members are initialised in
    // declaration order: dflt and tur, then langs, then records, then list. A copy of the struct
    // would still point into the original.
    std::vector<uint16_t> dflt{4, 7};
    std::vector<uint16_t> tur{1, 2, 3};
    // Tags are four characters packed with the first in the high byte: 0x54524B20 is 54 'T', 52
    // 'R', 4B 'K', 20 space, shown as 'TRK '. A required feature index of 0xFFFF means none in
    // OpenType.
    LangSysRecord langs[2] = {
        {0x54524B20, 10, {0, 0xFFFF, 3, tur.data()}},
        {0x41524120, 20, {0, 5, 0, nullptr}},
    };
    ScriptRecord records[2] = {
        {0x6C61746E, 8, {4, 2, langs, {0, 3, 2, dflt.data()}}},
        {0x61726162, 40, {0, 0, nullptr, {}}},
    };
    ScriptListTable list{2, records};
};

} // namespace

// A path step such as "LangSysList#1" selects that item before going on to its child, so reading a
// path also moves the selection. The checks therefore run in path order, and child nodes fetched
// from a list belong to the item selected last.
TEST(LayoutScriptList, ShowsScriptsAndLanguageSystemsByPath)
{
    TestRoot root;
    Scripts s;
    auto *list = new QZOVffLayoutScriptList(&s.list, &root, 0);
    ASSERT_EQ(list->count(), 2u);
    EXPECT_EQ(root.valueText("ScriptList#0/ScriptTag"), QStringLiteral("'latn'"));
    EXPECT_EQ(root.intValue("ScriptList#0/DefaultLangSys#0/ReqFeatureIndex"), 3);
    // The default language system is a list of at most one item, hence the #0; FeatureIndex#1 then
    // reads dflt[1], which is 7.
    EXPECT_EQ(root.intValue("ScriptList#0/DefaultLangSys#0/FeatureIndex#1/Index"), 7);
    EXPECT_EQ(root.valueText("ScriptList#0/LangSysList#0/LangSysTag"), QStringLiteral("'TRK '"));
    EXPECT_EQ(root.intValue("ScriptList#0/LangSysList#0/FeatureIndex#2/Index"), 3);
    EXPECT_EQ(root.intValue("ScriptList#0/LangSysList#1/ReqFeatureIndex"), 5);
    auto *langs = qobject_cast<QZOVffLayoutLangSysList *>(root.findNode("ScriptList#0/LangSysList#1"));
    ASSERT_NE(langs, nullptr);
    // "LookupOrder" is a field name without a node.
    EXPECT_EQ(langs->columnNames()[1], "LookupOrder");
    EXPECT_EQ(langs->child("LookupOrder"), nullptr);
    auto *indices = qobject_cast<QZOVffList *>(langs->child("FeatureIndex"));
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(indices->count(), 0u);
    // The second script: no default language system, no records.
    EXPECT_EQ(root.valueText("ScriptList#1/ScriptTag"), QStringLiteral("'arab'"));
    // Both lists must exist with no items, rather than be missing, when the script has nothing to
    // put in them.
    auto *def = qobject_cast<QZOVffList *>(root.findNode("ScriptList#1/DefaultLangSys"));
    auto *none = qobject_cast<QZOVffList *>(root.findNode("ScriptList#1/LangSysList"));
    ASSERT_NE(def, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(def->count(), 0u);
    EXPECT_EQ(none->count(), 0u);
    for (const char *value : {"ScriptList#1/ScriptTag", "ScriptList#1/LangSysCount"})
        EXPECT_TRUE(root.findNode(value)->isReadOnly()) << value;
}

// Selecting another script stores the language system of the first; counts
// never grow beyond the arrays behind them.
TEST(LayoutScriptList, StoresEditsAndRefusesGrownCounts)
{
    TestRoot root;
    Scripts s;
    auto *list = new QZOVffLayoutScriptList(&s.list, &root, 0);
    // Each call resolves its path afresh, which selects the items on the way, so the edit goes to
    // the item named in the path.
    auto value = [&](const char *path) { return qobject_cast<QZOVffValue *>(root.findNode(path)); };
    value("ScriptList#0/LangSysList#0/ReqFeatureIndex")->setInt(2);
    value("ScriptList#0/LangSysList#0/FeatureIndex#1/Index")->setInt(9);
    value("ScriptList#0/LangSysList#0/FeatureCount")->setInt(2);
    // Called only for its effect on the selection: leaving script 0 is what stores the three edits
    // above. Shrinking the count from 3 to 2 is accepted, as the array still covers it.
    root.findNode("ScriptList#1/ScriptTag");
    EXPECT_EQ(s.langs[0].langSys.requiredFeatureIndex, 2);
    EXPECT_EQ(s.tur[1], 9);
    EXPECT_EQ(s.langs[0].langSys.featureIndexCount, 2);
    // Both counts are now one above what their arrays hold, 2 feature indices and 2 language
    // systems. Accepting either would let later reads run past the array.
    value("ScriptList#0/DefaultLangSys#0/FeatureCount")->setInt(3);
    value("ScriptList#0/LangSysCount")->setInt(3);
    // Capturing starts after the edits, so the log holds only what the final store prints.
    StdoutCapture out;
    list->storeChildren();
    const std::string log = out.take();
    EXPECT_EQ(s.records[0].script.defaultLangSys.featureIndexCount, 2);
    EXPECT_EQ(s.records[0].script.langSysCount, 2);
    EXPECT_NE(log.find("[ERROR] Node \"/ScriptList#0/LangSysCount\" count 3 is above the 2 items it holds."),
              std::string::npos)
        << log;
    // The offsets are the encoder's; the store never writes them.
    EXPECT_EQ(s.records[0].script.defaultLangSysOffset, 4);
    EXPECT_EQ(s.langs[0].langSys.lookupOrderOffset, 0);
}

// ---- the table node

namespace {

// A single adjustment format 1 of glyph 30 whose one value is an x placement
// device offset: the raw word given, or to a table of one delta, or to the
// last 4 bytes of the subtable, too few for a device table.
SubtableWriter singleDevice(uint16_t word = 0, bool cutOff = false)
{
    // The captures are by value because the writer runs after this function has returned. The
    // prefix s keeps the labels of one subtable apart from those of others, and it is the base the
    // offsets are measured from.
    return [word, cutOff](LayoutAsm &a, const std::string &s) {
        a.w({1}).off(s + "c", s).w({0x0010});
        // Zero stands for "use the real device table below", so a raw word of 0 cannot be asked
        // for here.
        if (word)
            a.w({word});
        else
            a.off(s + "d", s);
        coverage1(a, s + "c", {30});
        // The device table starts with its first and last size, both 11, giving one delta. Next
        // come format 1, which packs signed 2-bit deltas from the top bits down, and 0x4000, whose
        // top bits 01 are +1. The cut-off form ends after the sizes, so it must be the last thing
        // in the table, or following bytes would be read as the rest.
        a.label(s + "d").w({11, 11});
        if (!cutOff)
            a.w({1, 0x4000});
    };
}

// A pair adjustment format 1 of glyph 30 then 31, both values device offsets
// of the words given.
SubtableWriter pairDevices(uint16_t first, uint16_t second)
{
    return [first, second](LayoutAsm &a, const std::string &s) {
        // The two value formats give each glyph of the pair one device offset: 0x0010 for the
        // first, 0x0020 for the second.
        a.w({1}).off(s + "c", s).w({0x0010, 0x0020, 1}).off(s + "p", s);
        coverage1(a, s + "c", {30});
        // One pair record: second glyph 31, then the two offsets as raw words. A word of 0 is a
        // null offset and must not be counted as leading past the end.
        a.label(s + "p").w({1, 31, first, second});
    };
}

} // namespace

// Bad offsets are gathered into one warning for the table, worded for one or for several. In the
// last case lookup 1, subtable 1 adds two (0xFFF0 and 0xFFF2) and the cut-off table in lookup 2
// adds one, so 3 are told, with the first place being lookup 1, subtable 1.
TEST(LayoutTableNode, DeviceOffsetsPastTheTableAreToldWithTheFirstPlace)
{
    const struct {
        const char *name;
        std::vector<LookupSpec> lookups;
        std::string warning; // empty: none
    } cases[] = {
        {"device tables in the table", {{1, 0, {singleDevice(0)}}, {2, 0, {pairDevices(0, 0)}}}, ""},
        {"one single adjustment", {{1, 0, {singleDevice(0xFFF0)}}},
         "[WARNING] A device offset of a value record in the 'GPOS' table leads past its end (in lookup 0, "
         "subtable 0); it is written as 0."},
        {"pairs, and a table cut off by the end",
         {{1, 0, {singleDevice(0)}},
          {2, 0, {pairDevices(0, 0), pairDevices(0xFFF0, 0xFFF2)}},
          {1, 0, {singleDevice(0, true)}}},
         "[WARNING] 3 device offsets of value records in the 'GPOS' table lead past its end (the first in lookup 1, "
         "subtable 1); they are written as 0."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = layoutTable(c.lookups).bytes();
        QZOVffLayoutTableNode node(nullptr, "GPOS", 0);
        StdoutCapture out;
        // The streamed take() is evaluated only if the assertion fails, so on success the output
        // is still there for the next line. Decoding must succeed despite the bad offsets.
        ASSERT_EQ(node.decode(bytes.data(), uint32_t(bytes.size())), 0) << out.take();
        const std::string posted = out.take();
        if (c.warning.empty()) {
            EXPECT_EQ(posted.find("[WARNING] "), std::string::npos) << posted;
            continue;
        }
        const size_t at = posted.find(c.warning + "\n");
        EXPECT_NE(at, std::string::npos) << posted;
        // The last warning in the output has to be the expected one, so no further warning may
        // follow it, such as one for each offset.
        EXPECT_EQ(at, posted.rfind("[WARNING] ")) << posted;
    }
}
