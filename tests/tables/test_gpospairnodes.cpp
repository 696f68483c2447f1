/*
 * Checks the tree nodes for GPOS pair adjustment subtables in both formats, glyph pairs and class
 * pairs. A struct node flattens its subtable into one list of entries, a pair list node shows that
 * list one selected item at a time, and storing packs the entries into the subtable's records
 * again. The tests go from bare entry arrays through decoded subtables to whole fonts, where pairs
 * are compared with fontTools and an edit is followed into the saved bytes and the shaped text.
 * Most helpers move a list's selection, so what a node shows depends on the last item selected.
 */
#include "fontcopies.h"
#include "fonttoolsxml.h"
#include "layoutfixture.h"
#include "layoutnodes.h"
#include "nodefixtures.h"
#include "qzovffgpospair.h"
#include "qzovfflayoutlists.h"
#include "qzovfflayoutlookups.h"
#include "qzovffotf.h"
#include "qzovffvalue.h"
#include "realfonts.h"

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const uint32_t tagGPOS = 0x47504F53;

// ---- subtable writers

struct GlyphPair {
    // Each vector must hold one word per bit set in the matching value format, lowest bit first.
    // The writer does not check this, and a wrong count would shift all the records after it.
    uint16_t second;
    std::vector<uint16_t> value1, value2;
};

struct PairSet {
    // The covered glyph that the pairs share. Sets must be given in ascending order of it, since
    // the coverage is written in the order of the sets.
    uint16_t first;
    std::vector<GlyphPair> pairs;
};

void words(LayoutAsm &a, const std::vector<uint16_t> &values)
{
    for (uint16_t v : values)
        a.w({v});
}

SubtableWriter glyphPairs(uint16_t format1, uint16_t format2, std::vector<PairSet> sets)
{
    // Captures by copy because the writer is run later, when the arguments of this function are
    // gone.
    return [=](LayoutAsm &a, const std::string &st) {
        a.w({1}).off(st + "c", st).w({format1, format2, uint16_t(sets.size())});
        for (size_t i = 0; i < sets.size(); ++i)
            a.off(st + "p" + std::to_string(i), st);
        // Coverage of format 1: the glyph at index i selects pair set i, which is why both are
        // written from the same vector in the same order.
        a.label(st + "c").w({1, uint16_t(sets.size())});
        for (const PairSet &s : sets)
            a.w({s.first});
        for (size_t i = 0; i < sets.size(); ++i) {
            a.label(st + "p" + std::to_string(i)).w({uint16_t(sets[i].pairs.size())});
            for (const GlyphPair &p : sets[i].pairs) {
                // A record is the second glyph followed by the words of both values with no
                // padding. An empty value adds nothing, matching a format of 0.
                a.w({p.second});
                words(a, p.value1);
                words(a, p.value2);
            }
        }
    };
}

struct GlyphRange {
    uint16_t start, end, value; // value: the class, unused for coverage ranges
};

struct ClassPairs {
    // The words in values must number class1Count * class2Count times the bits set in both
    // formats. The class counts include class 0, which has no range.
    uint16_t format1, format2;
    std::vector<GlyphRange> coverage, classDef1, classDef2;
    uint16_t class1Count, class2Count;
    std::vector<uint16_t> values; // every pair's words, class 1 major
};

void ranges(LayoutAsm &a, const std::string &name, const std::vector<GlyphRange> &list, bool coverage)
{
    // Coverage and class definitions of format 2 share this layout and differ only in the third
    // word of a range. It is the coverage index of the range's first glyph in one and the class in
    // the other.
    a.label(name).w({2, uint16_t(list.size())});
    uint16_t index = 0;
    for (const GlyphRange &r : list) {
        a.w({r.start, r.end, coverage ? index : r.value});
        // The next range starts where this one ended: after 30 to 31 the index is 2. A range of 0
        // to 65535 has 65536 glyphs and wraps the index to 0, which has no effect when no range
        // follows it.
        index = uint16_t(index + (r.end - r.start + 1));
    }
}

SubtableWriter classPairs(ClassPairs c)
{
    return [=](LayoutAsm &a, const std::string &st) {
        // The class records must follow the two counts directly, as no offset leads to them. The
        // coverage and the class definitions can come later because the header points to them.
        a.w({2}).off(st + "c", st).w({c.format1, c.format2}).off(st + "d1", st).off(st + "d2", st);
        a.w({c.class1Count, c.class2Count});
        words(a, c.values);
        ranges(a, st + "c", c.coverage, true);
        ranges(a, st + "d1", c.classDef1, false);
        ranges(a, st + "d2", c.classDef2, false);
    };
}

LayoutAsm pairTable(std::vector<SubtableWriter> subtables)
{
    // A single lookup of type 2, so the subtables are found at record(0, n) and, in a font, under
    // LookupList#0.
    return layoutTable({{2, 0, std::move(subtables)}});
}

// Subtable 0: two pair sets, XAdvance then YAdvance; subtable 1: one pair
// with XPlacement and XAdvance; subtable 2: 2 x 3 classes of XAdvance.
const ClassPairs kClassPairs{4,
                             0,
                             {{30, 31, 0}},
                             {{30, 30, 1}},
                             {{40, 41, 1}, {42, 42, 2}},
                             2,
                             3,
                             {0, 0, 0, uint16_t(-50), uint16_t(-60), uint16_t(-70)}};

LayoutAsm threeSubtables()
{
    // In subtable 2, glyph 31 is covered but has no class range, so it falls into class 0 with its
    // zero advances. Glyph 30 is in class 1 and gets -50, -60 or -70 depending on the class of the
    // second glyph.
    return pairTable({glyphPairs(0x0004, 0x0008,
                                 {{10, {{20, {uint16_t(-80)}, {5}}, {21, {uint16_t(-90)}, {6}}}},
                                  {11, {{22, {uint16_t(-100)}, {7}}}}}),
                      glyphPairs(0x0005, 0, {{12, {{23, {3, uint16_t(-40)}, {}}}}}), classPairs(kClassPairs)});
}

template <class T> T *nodeAt(QZOVffNode &root, const QByteArray &path)
{
    // Gives null both when the path leads nowhere and when the node there is of another class, so
    // a test can also use it to ask for the format.
    return qobject_cast<T *>(root.findNode(path));
}

// The names of the children a node holds, loaded or not.
std::set<std::string> childNames(QZOVffNode *node)
{
    // A set, so comparisons check which children exist and not their order.
    std::set<std::string> out;
    for (QZOVffNode *c : node->childNodes(QZOVffNode::ChildrenAlways))
        out.insert(c->name().toStdString());
    return out;
}

// The current item of a pair list as "value value ...", in column order.
std::string itemLine(QZOVffList *list)
{
    std::string out;
    for (const std::string &column : list->columnNames()) {
        // Shows a missing column as a question mark, so the mismatch appears in the compared text
        // and nothing is read through a null pointer.
        QZOVffValue *v = list->findValueChild(column.c_str());
        out += (out.empty() ? "" : " ") + (v ? std::to_string(v->intValue()) : std::string("?"));
    }
    return out;
}

std::vector<std::string> allItems(QZOVffList *list)
{
    std::vector<std::string> out;
    // Selecting moves the list's current item, and leaving an item writes its values into the
    // entry. Afterwards the last item stays selected.
    for (uint32_t i = 0; i < list->count(); ++i)
        if (list->selectItem(int(i)))
            out.push_back(itemLine(list));
    return out;
}

} // namespace

// ---- pair lists

TEST(GposPairList, ColumnsFollowTheValueFormats)
{
    // Bits 0 to 3 of a format give the columns XPlc, YPlc, XAdv and YAdv, and bits 4 to 7 their
    // device words. 0x0011 sets bits 0 and 4, hence XPlc1 and XPlcDev1. The second glyph stands
    // between the two values.
    const struct {
        uint16_t format1, format2;
        std::vector<std::string> names;
    } cases[] = {
        {0x0004, 0, {"GID1", "XAdv1", "GID2"}},
        {0x0011, 0, {"GID1", "XPlc1", "XPlcDev1", "GID2"}},
        // Bits above the eight fields add nothing.
        {0xFF02, 0x0080, {"GID1", "YPlc1", "GID2", "YAdvDev2"}},
        {0, 0x00FF, {"GID1", "GID2", "XPlc2", "YPlc2", "XAdv2", "YAdv2", "XPlcDev2", "YPlcDev2", "XAdvDev2",
                     "YAdvDev2"}},
    };
    TestRoot root;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.names.size());
        GPOSLut2Pair entry{};
        GPOSLut2PairList pairs{1, c.format1, c.format2, &entry, nullptr};
        auto *list = new QZOVffGPOSLut2Fmt1PairList(&pairs, &root, 0);
        EXPECT_EQ(list->name(), QByteArray("GIDPairValues"));
        EXPECT_EQ(list->columnNames(), c.names);
        // Beside each device word the device table it names.
        std::set<std::string> children(c.names.begin(), c.names.end());
        // A device word gets a second child named after it, so XPlcDev1 is joined by XPlcDev1Tab,
        // which is not a column.
        for (const std::string &name : c.names)
            if (name.find("Dev") != std::string::npos)
                children.insert(name + "Tab");
        EXPECT_EQ(childNames(list), children);
        for (const std::string &name : c.names) {
            QZOVffValue *v = list->findValueChild(name.c_str());
            ASSERT_NE(v, nullptr) << name;
            const bool glyph = name.rfind("GID", 0) == 0;
            const bool device = name.find("Dev") != std::string::npos;
            EXPECT_EQ(v->valueType(), glyph || device ? 10 : 6) << name;
            EXPECT_EQ(v->isHexMode(), device) << name;
            // Only the four plain values can be edited. The glyph ids belong to the structure of
            // the subtable, and a device word merely refers to a table.
            EXPECT_EQ(v->isReadOnly(), glyph || device) << name;
        }
        delete list;
    }
    // Without a record there are no formats, so just the two key columns remain and the list is
    // empty.
    auto *empty = new QZOVffGPOSLut2Fmt2PairList(nullptr, &root, 0);
    EXPECT_EQ(empty->name(), QByteArray("ClassPairValues"));
    EXPECT_EQ(empty->columnNames(), (std::vector<std::string>{"Class1", "Class2"}));
    EXPECT_EQ(empty->count(), 0u);
    // Claims four pairs but has no entries. The list has to report 0, or selecting an item would
    // read through the null pointer.
    GPOSLut2PairList dangling{4, 0x0004, 0, nullptr, nullptr};
    empty->setRecord(&dangling);
    EXPECT_EQ(empty->count(), 0u);
}

TEST(GposPairList, NewFormatsDropColumnsAndKeepTheOthers)
{
    TestRoot root;
    GPOSLut2Pair entries[2] = {};
    // Both lists use the same entries and differ in count and formats: 0x0005 is XPlc and XAdv,
    // while the second has XAdv for the first value and XPlc for the second.
    GPOSLut2PairList before{2, 0x0005, 0, entries, nullptr};
    GPOSLut2PairList after{1, 0x0004, 0x0001, entries, nullptr};
    auto *list = new QZOVffGPOSLut2Fmt1PairList(&before, &root, 0);
    ASSERT_TRUE(list->selectItem(1));
    QZOVffValue *advance = list->findValueChild("XAdv1");
    ASSERT_NE(advance, nullptr);
    ASSERT_NE(list->findValueChild("XPlc1"), nullptr);
    list->setRecord(&after);
    // Item 1 does not exist in the shorter list, so the selection is dropped and not carried over.
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(list->count(), 1u);
    EXPECT_EQ(list->findValueChild("XPlc1"), nullptr);
    // The same object as before: a column that both formats have keeps its node, and pointers to
    // it stay good.
    EXPECT_EQ(list->findValueChild("XAdv1"), advance);
    EXPECT_NE(list->findValueChild("XPlc2"), nullptr);
    EXPECT_EQ(list->columnNames(), (std::vector<std::string>{"GID1", "XAdv1", "GID2", "XPlc2"}));
}

TEST(GposPairList, ItemsReadAndWriteTheirEntry)
{
    TestRoot root;
    // An entry is the first glyph, eight value fields in bit order, the second glyph and eight
    // more. Format 0x0015 picks fields 0, 2 and 4, so item 0 reads 10, -5, -80, 26 (that is
    // 0x001A), then 20 and YAdv2 7.
    GPOSLut2Pair entries[2] = {
        {10, {-5, 0, -80, 0, 0x001A, 0, 0, 0}, 20, {0, 0, 0, 7, 0, 0, 0, 0}},
        {11, {1, 0, 2, 0, 0, 0, 0, 0}, 21, {0, 0, 0, -3, 0, 0, 0, 0}},
    };
    GPOSLut2PairList pairs{2, 0x0015, 0x0008, entries, nullptr};
    auto *list = new QZOVffGPOSLut2Fmt1PairList(&pairs, &root, 0);
    ASSERT_TRUE(list->selectItem(0));
    EXPECT_EQ(itemLine(list), "10 -5 -80 26 20 7");
    EXPECT_EQ(list->findValueChild("XPlcDev1")->text(), QStringLiteral("0x001a"));
    list->findValueChild("XAdv1")->changeInt(-60);
    list->findValueChild("YAdv2")->changeInt(9);
    // Selecting another item writes the current one into its entry.
    ASSERT_TRUE(list->selectItem(1));
    EXPECT_EQ(entries[0].values1.xAdvance, -60);
    EXPECT_EQ(entries[0].values2.yAdvance, 9);
    EXPECT_EQ(entries[0].values1.xPlaDevice, 0x001A);
    EXPECT_EQ(itemLine(list), "11 1 2 0 21 -3");
    {
        StdoutCapture out;
        // 40000 exceeds 32767, the most a signed 16-bit field can hold. The change is refused with
        // a message, and the store below writes the old 2.
        list->findValueChild("XAdv1")->changeInt(40000);
        EXPECT_NE(out.take().find("out of range"), std::string::npos);
    }
    list->storeChildren();
    EXPECT_EQ(entries[1].values1.xAdvance, 2);
    // The pairs of a subtable are fixed.
    EXPECT_EQ(list->editFlags(), 0);
    StdoutCapture refused;
    // Requests to remove or add a pair fail, and the count stays 2.
    EXPECT_FALSE(list->removeRange(0, 0));
    EXPECT_FALSE(list->createItem());
    EXPECT_EQ(pairs.count, 2u);
}

// ---- structs over decoded subtables

TEST(GposPairStruct, GlyphPairsAreShownAndPackedIntoTheirRecords)
{
    LayoutDecoded d(threeSubtables().bytes(), true);
    ASSERT_EQ(d.rc, 0) << d.printed;
    auto *record = const_cast<PairPosFormat1Subtable *>(d.record<PairPosFormat1Subtable>(0, 0));
    TestRoot root;
    auto *node = new QZOVffGPOSLut2Fmt1Struct(record, &root, 0);
    EXPECT_EQ(node->name(), QByteArray("Positioning"));
    // The children are made on first access, so there are none until the path lookup on the next
    // line.
    EXPECT_EQ(childNames(node), (std::set<std::string>{}));
    EXPECT_EQ(root.intValue("Positioning/CoverageFormat"), 1);
    EXPECT_EQ(root.intValue("Positioning/ValueFormat1"), 4);
    EXPECT_EQ(root.intValue("Positioning/ValueFormat2"), 8);
    // Counts the pairs of both sets together, 2 + 1, because the list runs on from one set to the
    // next.
    EXPECT_EQ(root.intValue("Positioning/GIDPairCount"), 3);
    EXPECT_EQ(childNames(node), (std::set<std::string>{"CoverageFormat", "ValueFormat1", "ValueFormat2",
                                                       "GIDPairCount", "GIDPairValues"}));
    auto *pairs = nodeAt<QZOVffGPOSLut2Fmt1PairList>(root, "Positioning/GIDPairValues");
    ASSERT_NE(pairs, nullptr);
    // The list node works on the struct's own flattened list, so a value stored by the list is
    // what the struct packs later.
    EXPECT_EQ(pairs->record(), node->pairs());
    EXPECT_EQ(allItems(pairs), (std::vector<std::string>{"10 -80 20 5", "10 -90 21 6", "11 -100 22 7"}));
    for (const char *path :
         {"Positioning/ValueFormat1", "Positioning/GIDPairCount", "Positioning/GIDPairValues#0/GID1"})
        EXPECT_TRUE(root.findNode(path)->isReadOnly()) << path;
    EXPECT_FALSE(root.findNode("Positioning/GIDPairValues#0/XAdv1")->isReadOnly());

    ASSERT_TRUE(root.setIntValue("Positioning/GIDPairValues#0/YAdv2", -33, true));
    ASSERT_TRUE(root.setIntValue("Positioning/GIDPairValues#2/XAdv1", 44, true));
    // Moves away from the edited item 2, which puts its values into the entry before the struct
    // packs the entries.
    ASSERT_TRUE(pairs->selectItem(1));
    node->storeChildren();
    // A record keeps only the words its format names. Value format 2 is 8, YAdvance alone, so that
    // value is word 0 here although it is field 3 of an entry.
    EXPECT_EQ(record->pairSets[0].pairValueRecords[0].value2->values[0], -33);
    EXPECT_EQ(record->pairSets[0].pairValueRecords[0].value1->values[0], -80);
    EXPECT_EQ(record->pairSets[0].pairValueRecords[1].value2->values[0], 6);
    EXPECT_EQ(record->pairSets[1].pairValueRecords[0].value1->values[0], 44);
    EXPECT_EQ(record->valueFormat1, 4);

    // A struct without a subtable loads no children, and storing it does nothing.
    auto *none = new QZOVffGPOSLut2Fmt1Struct(nullptr, &root, 0);
    none->loadChildren();
    EXPECT_EQ(none->childCount(), 0);
    none->storeChildren();
    EXPECT_EQ(none->pairs(), nullptr);
}

TEST(GposPairStruct, ClassPairsShowTheirClassesAndCoverage)
{
    LayoutDecoded d(threeSubtables().bytes(), true);
    ASSERT_EQ(d.rc, 0) << d.printed;
    auto *record = const_cast<PairPosFormat2Subtable *>(d.record<PairPosFormat2Subtable>(0, 2));
    TestRoot root;
    auto *node = new QZOVffGPOSLut2Fmt2Struct(record, &root, 0);
    // Ranges are expanded into single glyphs: coverage 30 to 31 gives glyph 31 at index 1, and
    // class 1 of ClassDef2 gives glyph 41 at index 1. The pair count is 2 x 3 = 6.
    const struct {
        const char *path;
        int value;
    } values[] = {
        {"Positioning/CoverageFormat", 2}, {"Positioning/ValueFormat1", 4}, {"Positioning/ValueFormat2", 0},
        {"Positioning/ClassFormat1", 2},   {"Positioning/ClassFormat2", 2}, {"Positioning/Class1Count", 2},
        {"Positioning/Class2Count", 3},    {"Positioning/ClassPairCount", 6},
        {"Positioning/Coverage#1/GID", 31}, {"Positioning/ClassDef1#1/ClassGIDList#0/GID", 30},
        {"Positioning/ClassDef2#1/ClassGIDList#1/GID", 41}, {"Positioning/ClassDef2#2/ClassGIDList#0/GID", 42},
    };
    for (const auto &v : values)
        EXPECT_EQ(root.intValue(v.path), v.value) << v.path;
    // Outside a font there are no glyphs for class 0.
    EXPECT_EQ(nodeAt<QZOVffList>(root, "Positioning/ClassDef1#0/ClassGIDList")->count(), 0u);
    auto *pairs = nodeAt<QZOVffGPOSLut2Fmt2PairList>(root, "Positioning/ClassPairValues");
    ASSERT_NE(pairs, nullptr);
    // Columns are Class1, XAdv1, Class2, so the advance stands between the two classes.
    EXPECT_EQ(allItems(pairs),
              (std::vector<std::string>{"0 0 0", "0 0 1", "0 0 2", "1 -50 0", "1 -60 1", "1 -70 2"}));
    // Item 4 is 1 * 3 + 1, class 1 against class 1, which is why the value arrives at [1][1]
    // below.
    ASSERT_TRUE(root.setIntValue("Positioning/ClassPairValues#4/XAdv1", -65, true));
    node->storeChildren();
    EXPECT_EQ(record->class1Records[1][1].value1[0], -65);
    EXPECT_EQ(record->class1Records[1][2].value1[0], -70);
    EXPECT_EQ(record->class1Records[0][1].value1[0], 0);
}

namespace {

// Class pairs held in plain vectors: one XAdvance per pair, no class
// definitions or coverage.
struct ClassPairModel {
    std::vector<int16_t> advances;
    std::vector<std::vector<Class2Record>> rows;
    std::vector<Class2Record *> rowPointers;
    // Points into the vectors above, so the model must outlive the nodes over it, and a copy of it
    // would still refer to the vectors of the original.
    PairPosFormat2Subtable sub{};
    ClassPairModel(uint16_t class1Count, uint16_t class2Count)
        : advances(size_t(class1Count) * class2Count), rows(class1Count)
    {
        for (size_t i = 0; i < advances.size(); ++i)
            advances[i] = int16_t(i % 20000);
        for (uint16_t c1 = 0; c1 < class1Count; ++c1) {
            // The addresses of advances stay valid because that vector has its full size from the
            // start. A row grows by push_back and may move, so its data pointer is taken only once
            // the row is complete.
            for (uint16_t c2 = 0; c2 < class2Count; ++c2)
                rows[c1].push_back({&advances[size_t(c1) * class2Count + c2], nullptr});
            rowPointers.push_back(rows[c1].data());
        }
        sub.format = 2;
        // XAdvance alone, so every pair has one word for the first value. The second format stays
        // 0, matching the null second pointer in each record.
        sub.valueFormat1 = 0x0004;
        sub.class1Count = class1Count;
        sub.class2Count = class2Count;
        sub.class1Records = rowPointers.data();
        sub.classDef1Format = sub.classDef2Format = 1;
    }
};

} // namespace

TEST(GposPairStruct, ClassPairsStandClassOneMajor)
{
    TestRoot root;
    ClassPairModel small(3, 4);
    new QZOVffGPOSLut2Fmt2Struct(&small.sub, &root, 0);
    auto *pairs = nodeAt<QZOVffGPOSLut2Fmt2PairList>(root, "Positioning/ClassPairValues");
    ASSERT_NE(pairs, nullptr);
    EXPECT_EQ(pairs->count(), 12u);
    // Item 7 is 1 * 4 + 3, and the model's advances equal their index, so the line reads class 1,
    // advance 7, class 3.
    ASSERT_TRUE(pairs->selectItem(7));
    EXPECT_EQ(itemLine(pairs), "1 7 3");
}

TEST(GposPairStruct, EveryOneOfNinetyThousandClassPairsIsPackedIntoItsRecord)
{
    TestRoot root;
    // 300 * 300 is 90000, more than 16 bits can count, so a 16-bit count or index on the way would
    // lose pairs.
    ClassPairModel big(300, 300);
    auto *node = new QZOVffGPOSLut2Fmt2Struct(&big.sub, &root, 0);
    GPOSLut2PairList *pairs = node->pairs();
    ASSERT_NE(pairs, nullptr);
    ASSERT_EQ(pairs->count, 90000u);
    // Writes straight into the flattened entries, without nodes, so this tests only the packing.
    // The remainder keeps each value within int16_t.
    for (uint32_t i = 0; i < pairs->count; ++i)
        pairs->entries[i].values1.xAdvance = int16_t(-int(i % 30000));
    node->storeChildren();
    uint32_t wrong = 0;
    for (uint32_t i = 0; i < 90000; ++i)
        wrong += big.advances[i] != int16_t(-int(i % 30000));
    EXPECT_EQ(wrong, 0u);
}

TEST(GposPairStruct, FailedListsArePostedAndLeaveTheOthers)
{
    // A class of all 65536 glyph ids has more glyphs than a list holds.
    ClassPairs crowdedClass = kClassPairs;
    crowdedClass.classDef1 = {{0, 65535, 1}};
    ClassPairs wideCoverage = kClassPairs;
    wideCoverage.coverage = {{0, 65535, 0}};
    // When the classes of ClassDef1 cannot be listed, ClassDef2 stays empty too, while the
    // coverage keeps its 2 glyphs. When the coverage fails, both class lists are still built, with
    // 2 and 3 classes.
    const struct {
        ClassPairs pairs;
        const char *message;
        uint32_t coverage, classes1, classes2;
    } cases[] = {
        {crowdedClass,
         "[ERROR] GlyphClassDefinitionLayoutIndexListListAlloc() failed with error code 7006 .\n", 2, 0, 0},
        {wideCoverage, "[ERROR] CoverageIndexListAlloc() failed with error code 7006 .\n", 0, 2, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        LayoutDecoded d(pairTable({classPairs(c.pairs)}).bytes(), true);
        ASSERT_EQ(d.rc, 0) << d.printed;
        TestRoot root;
        StdoutCapture out;
        new QZOVffGPOSLut2Fmt2Struct(
            const_cast<PairPosFormat2Subtable *>(d.record<PairPosFormat2Subtable>(0, 0)), &root, 0);
        // Taken before any path is read: the lists are built, and failures reported, during
        // construction. Comparing the whole output also shows that nothing else was printed.
        EXPECT_EQ(out.take(), c.message);
        EXPECT_EQ(nodeAt<QZOVffList>(root, "Positioning/Coverage")->count(), c.coverage);
        EXPECT_EQ(nodeAt<QZOVffList>(root, "Positioning/ClassDef1")->count(), c.classes1);
        EXPECT_EQ(nodeAt<QZOVffList>(root, "Positioning/ClassDef2")->count(), c.classes2);
        EXPECT_EQ(nodeAt<QZOVffList>(root, "Positioning/ClassPairValues")->count(), 6u);
        EXPECT_EQ(root.intValue("Positioning/ClassPairCount"), 6);
    }
}

// A struct handed another subtable frees the lists its children showed:
// none of them may read those lists afterwards, and a store that comes
// before the next load must not carry the old subtable's fields over.
TEST(GposPairStruct, NewRecordLeavesNoChildOnTheFreedLists)
{
    LayoutDecoded d(threeSubtables().bytes(), true);
    ASSERT_EQ(d.rc, 0) << d.printed;
    auto *first = const_cast<PairPosFormat1Subtable *>(d.record<PairPosFormat1Subtable>(0, 0));
    auto *second = const_cast<PairPosFormat1Subtable *>(d.record<PairPosFormat1Subtable>(0, 1));
    TestRoot root;
    auto *node = new QZOVffGPOSLut2Fmt1Struct(first, &root, 0);
    // The path also selects item 2, which the second subtable, with a single pair, does not have.
    auto *pairs = nodeAt<QZOVffGPOSLut2Fmt1PairList>(root, "Positioning/GIDPairValues#2");
    ASSERT_NE(pairs, nullptr);
    node->setRecord(second);
    // Stores on purpose before anything has loaded the new subtable. If the children still held
    // the first one's fields, format 4 and its pairs would end up in the second.
    node->storeChildren();
    EXPECT_EQ(second->valueFormat1, 5);
    EXPECT_EQ(second->pairSets[0].pairValueRecords[0].value1->values[0], 3);
    EXPECT_EQ(second->pairSets[0].pairValueRecords[0].value1->values[1], -40);
    EXPECT_EQ(pairs->record(), node->pairs());
    EXPECT_EQ(pairs->count(), 1u);
    ASSERT_TRUE(pairs->selectItem(0));
    EXPECT_EQ(itemLine(pairs), "12 3 -40 23");
    node->setRecord(nullptr);
    EXPECT_EQ(node->childCount(), 0);

    auto *classRecord = const_cast<PairPosFormat2Subtable *>(d.record<PairPosFormat2Subtable>(0, 2));
    // Declared before classRoot so that it is destroyed after the nodes that are about to use its
    // vectors.
    ClassPairModel plain(2, 2);
    TestRoot classRoot;
    auto *classes = new QZOVffGPOSLut2Fmt2Struct(classRecord, &classRoot, 0);
    // Selects class 2, while the plain model offers only class 0, so both the outer selection and
    // the inner list have to be let go.
    auto *def2 = nodeAt<QZOVffLayoutIndexListList>(*classes, "ClassDef2#2");
    ASSERT_NE(def2, nullptr);
    QZOVffLayoutIndexList *inner = def2->inner();
    ASSERT_NE(inner, nullptr);
    ASSERT_TRUE(inner->selectItem(0));
    auto *coverage = nodeAt<QZOVffLayoutIndexList>(*classes, "Coverage");
    classes->setRecord(&plain.sub);
    // No class definition: class 0 alone, without glyphs outside a font.
    EXPECT_EQ(def2->count(), 1u);
    EXPECT_EQ(inner->count(), 0u);
    EXPECT_FALSE(inner->selectItem(0));
    EXPECT_EQ(coverage->count(), 0u);
    auto *classPairs = nodeAt<QZOVffGPOSLut2Fmt2PairList>(*classes, "ClassPairValues");
    ASSERT_NE(classPairs, nullptr);
    // Item 3 is 1 * 2 + 1 in a 2 x 2 model, so the advance between the two classes is 3.
    ASSERT_TRUE(classPairs->selectItem(3));
    EXPECT_EQ(itemLine(classPairs), "1 3 1");
}

// ---- in a font

namespace {

struct FixtureFont {
    // Removes its directory when destroyed, so the font exists only as long as this object, and
    // path must not be used after it.
    QTemporaryDir dir;
    QString path;
    explicit FixtureFont(const LayoutAsm &gpos)
    {
        const Bytes b = gpos.bytes();
        path = fontWithTable(dir, kLiberationMono, "pairs.ttf", tagGPOS,
                             QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size())));
    }
};

const QByteArray kSubtables = "/OTF/GPOS/LookupList#0/SubTable";

} // namespace

TEST(GposPairNodes, SubtableListKeepsOrReplacesTheStructByFormat)
{
    FixtureFont font(threeSubtables());
    StdoutCapture out;
    QZOVffOTF file(font.path, 1);
    auto *first = nodeAt<QZOVffGPOSLut2Fmt1Struct>(file, kSubtables + "#0/Positioning");
    ASSERT_NE(first, nullptr) << out.take();
    auto *pairs = nodeAt<QZOVffGPOSLut2Fmt1PairList>(file, kSubtables + "#0/Positioning/GIDPairValues#1");
    ASSERT_NE(pairs, nullptr);
    // Both subtables have format 1, so choosing the other one hands the same struct a new record
    // and does not replace it.
    EXPECT_EQ(nodeAt<QZOVffGPOSLut2Fmt1Struct>(file, kSubtables + "#1/Positioning"), first);
    // The kept struct's list shows the new subtable before anything reloads it.
    EXPECT_EQ(pairs->count(), 1u);
    ASSERT_TRUE(pairs->selectItem(0));
    EXPECT_EQ(itemLine(pairs), "12 3 -40 23");
    // Format 2 needs another class of struct. The pointers to the previous struct and its list are
    // not used from here on.
    auto *classes = nodeAt<QZOVffGPOSLut2Fmt2Struct>(file, kSubtables + "#2/Positioning");
    ASSERT_NE(classes, nullptr);
    auto *list = qobject_cast<QZOVffLayoutSubtableList *>(file.findNode(kSubtables));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->subtableNode(), classes);
    // In a font, class 0 holds every glyph no class names.
    const int glyphs = QZOVffOTF::numGlyphsOf(classes, nullptr, 0);
    // Makes sure that glyph 43, checked below, exists in the font.
    ASSERT_GT(glyphs, 43);
    EXPECT_EQ(nodeAt<QZOVffList>(file, kSubtables + "#2/Positioning/ClassDef2#0/ClassGIDList")->count(),
              uint32_t(glyphs - 3));
    // ClassDef2 names glyphs 40, 41 and 42, so class 0 has three fewer than the font. Its items 0
    // to 39 are glyphs 0 to 39, and item 40 is therefore glyph 43.
    EXPECT_EQ(file.intValue((kSubtables + "#2/Positioning/ClassDef2#0/ClassGIDList#40/GID").constData()), 43);
    const std::string log = out.take();
    EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
    EXPECT_EQ(log.find("[WARNING]"), std::string::npos) << log;
}

namespace {

// fontTools' reading of one pair adjustment subtable as the lines the pair
// list shows, then the coverage and the glyphs of each class 1 and up.
const char *kFontToolsPairs = R"(import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
s = f['GPOS'].table.LookupList.Lookup[int(sys.argv[2])].SubTable[int(sys.argv[3])]
names = ['XPlacement', 'YPlacement', 'XAdvance', 'YAdvance']
def vals(v, fmt):
    return [str(getattr(v, n, 0) or 0) for b, n in enumerate(names) if fmt & (1 << b)]
gid = f.getGlyphID
def line(first, r, second):
    return ' '.join([str(first)] + vals(getattr(r, 'Value1', None), s.ValueFormat1) + [str(second)]
                    + vals(getattr(r, 'Value2', None), s.ValueFormat2))
if s.Format == 1:
    for g, ps in zip(s.Coverage.glyphs, s.PairSet):
        for r in ps.PairValueRecord:
            print(line(gid(g), r, gid(r.SecondGlyph)))
else:
    for c1, rec in enumerate(s.Class1Record):
        for c2, r in enumerate(rec.Class2Record):
            print(line(c1, r, c2))
    print('Coverage ' + ' '.join(str(gid(g)) for g in s.Coverage.glyphs))
    for name, cd in (('ClassDef1', s.ClassDef1), ('ClassDef2', s.ClassDef2)):
        m = cd.classDefs
        for c in range(1, max(m.values()) + 1):
            print(name + ' ' + str(c) + ' ' + ' '.join(str(x) for x in sorted(gid(g) for g, k in m.items() if k == c)))
)";

std::vector<std::string> fontToolsPairs(const char *path, int lookup, int subtable)
{
    // The script prints the four plain values only, so it can match the node's columns just for
    // subtables whose formats have no device bits.
    return pythonLines(kFontToolsPairs, {QString::fromLatin1(path), QString::number(lookup), QString::number(subtable)});
}

std::string glyphsLine(QZOVffLayoutIndexList *list, bool sorted)
{
    std::vector<int> glyphs;
    for (uint32_t i = 0; i < list->count(); ++i)
        if (list->selectItem(int(i)))
            glyphs.push_back(list->findValueChild("GID")->intValue());
    // Class members are sorted because the script sorts them too. Coverage is left as listed,
    // since its order ties glyphs to pairs and is part of what is compared.
    if (sorted)
        std::sort(glyphs.begin(), glyphs.end());
    std::string out;
    for (int g : glyphs)
        out += " " + std::to_string(g);
    return out;
}

// The same lines read through the nodes of the subtable at base.
std::vector<std::string> nodePairs(QZOVffOTF &file, const QByteArray &base)
{
    std::vector<std::string> out;
    // The struct found at base tells the format. Glyph pairs show their first glyphs in the list
    // itself, so no coverage line follows, and the script prints none either.
    if (nodeAt<QZOVffGPOSLut2Fmt1Struct>(file, base))
        return allItems(nodeAt<QZOVffList>(file, base + "/GIDPairValues"));
    out = allItems(nodeAt<QZOVffList>(file, base + "/ClassPairValues"));
    out.push_back("Coverage" + glyphsLine(nodeAt<QZOVffLayoutIndexList>(file, base + "/Coverage"), false));
    for (const char *name : {"ClassDef1", "ClassDef2"}) {
        auto *classes = nodeAt<QZOVffLayoutIndexListList>(file, base + "/" + name);
        // Starts at 1 like the script: class 0 is whatever the definition does not name, and
        // fontTools does not list it.
        for (uint32_t c = 1; c < classes->count(); ++c) {
            classes->selectItem(int(c));
            out.push_back(std::string(name) + " " + std::to_string(c) + glyphsLine(classes->inner(), true));
        }
    }
    return out;
}

} // namespace

TEST(GposPairNodes, RealFontsShowThePairsFontToolsReads)
{
    // The last column is a lower bound on the lines the script must print, so a failed or
    // shortened reading cannot match by accident.
    const struct {
        const char *path;
        int lookup, subtable;
        size_t lines;
    } cases[] = {
        {kLiberationSans, 0, 0, 907},
        {kDejaVuSans, 14, 0, 4240},
        {kFreeSerif, 44, 2, 286},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const std::vector<std::string> expected = fontToolsPairs(c.path, c.lookup, c.subtable);
        ASSERT_GE(expected.size(), c.lines);
        StdoutCapture out;
        QZOVffOTF file(QString::fromLatin1(c.path), 1);
        const QByteArray base = "/OTF/GPOS/LookupList#" + QByteArray::number(c.lookup) + "/SubTable#" +
                                QByteArray::number(c.subtable) + "/Positioning";
        ASSERT_NE(file.findNode(base), nullptr) << out.take();
        EXPECT_EQ(nodePairs(file, base), expected);
    }
}

namespace {

std::vector<int> advances(const std::string &shapedText)
{
    std::vector<int> out;
    // Picks the number after each plus sign, which is the glyph's advance. In
    // [q+1300|acutecomb@-165,0+0] that gives 1300 and 0, and the offsets after @ are passed over.
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("\\+(-?\\d+)")).globalMatch(QString::fromStdString(shapedText));
    while (it.hasNext())
        out.push_back(it.next().captured(1).toInt());
    return out;
}

// The item of list whose first and second columns hold the two values.
int itemOf(QZOVffList *list, int first, int second)
{
    const char *a = list->columnNames().front().c_str();
    // The key of the second glyph is not the last column when the second value has any, so it is
    // looked up by name, and the kind of list decides which name.
    const char *b = list->name() == "GIDPairValues" ? "GID2" : "Class2";
    for (uint32_t i = 0; i < list->count(); ++i)
        if (list->selectItem(int(i)) && list->findValueChild(a)->intValue() == first &&
            list->findValueChild(b)->intValue() == second)
            return int(i);
    return -1;
}

int classOf(QZOVffLayoutIndexListList *classes, int glyph)
{
    // Class 0 is searched as well, so in a font a glyph that no range names gives 0, and -1 is
    // left for one found nowhere. The search leaves the found class selected.
    for (uint32_t c = 0; c < classes->count(); ++c) {
        classes->selectItem(int(c));
        QZOVffLayoutIndexList *inner = classes->inner();
        for (uint32_t i = 0; i < inner->count(); ++i)
            if (inner->selectItem(int(i)) && inner->findValueChild("GID")->intValue() == glyph)
                return int(c);
    }
    return -1;
}

} // namespace

// "AV" is kerned by a glyph pair in Liberation Sans and by a class pair in
// DejaVu Sans; an edit of its XAdvance moves V by exactly the edit. Against
// the same table saved without the edit only that value's word differs, and
// that save reads as the original.
TEST(GposPairNodes, EditedPairAdvanceIsSavedAndShapes)
{
    const struct {
        const char *source;
        int lookup;
        bool classes;
        int before;
    } cases[] = {
        {kLiberationSans, 0, false, -152},
        {kDejaVuSans, 14, true, -131},
    };
    // Glyph ids of A and V, used for both fonts. The edit is added to the old value, giving -152 +
    // 77 = -75 in one and -131 + 77 = -54 in the other.
    const int glyphA = 36, glyphV = 57, edit = 77;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        QTemporaryDir editDir, plainDir;
        const QString path = copyInto(editDir, c.source);
        const QString plain = copyInto(plainDir, c.source);
        const std::vector<int> before = advances(shaped(path, "AV"));
        ASSERT_EQ(before.size(), 2u);
        const QByteArray base =
            "/OTF/GPOS/LookupList#" + QByteArray::number(c.lookup) + "/SubTable#0/Positioning";
        const QByteArray listPath = base + (c.classes ? "/ClassPairValues" : "/GIDPairValues");
        {
            StdoutCapture opening;
            QZOVffOTF file(plain);
            QZOVffLayoutTableNode *node = layoutNode(file, "/OTF/GPOS");
            ASSERT_NE(node, nullptr);
            // Without a change flagged, the store would have no reason to write the table; this
            // makes the encoder write it with its values as they are.
            node->setChanged(node->nodePath());
            file.storeChildren();
            ASSERT_EQ(file.lastSaveStatus(), 0) << opening.take();
        }
        StdoutCapture out;
        {
            QZOVffOTF file(path);
            auto *list = nodeAt<QZOVffList>(file, listPath);
            ASSERT_NE(list, nullptr) << out.take();
            int item = -1;
            // The pair list of this format is keyed by classes, so both glyphs are first turned
            // into their classes, each in its own definition.
            if (c.classes)
                item = itemOf(list, classOf(nodeAt<QZOVffLayoutIndexListList>(file, base + "/ClassDef1"), glyphA),
                              classOf(nodeAt<QZOVffLayoutIndexListList>(file, base + "/ClassDef2"), glyphV));
            else
                item = itemOf(list, glyphA, glyphV);
            ASSERT_GE(item, 0);
            const QByteArray value = listPath + "#" + QByteArray::number(item) + "/XAdv1";
            ASSERT_EQ(file.intValue(value.constData()), c.before);
            ASSERT_TRUE(file.setIntValue(value.constData(), c.before + edit, true));
            file.storeChildren();
            ASSERT_EQ(file.lastSaveStatus(), 0) << out.take();
            // The nodes show the table as written.
            EXPECT_EQ(file.intValue(value.constData()), c.before + edit);
        }
        out.take();
        EXPECT_EQ(advances(shaped(QString::fromLatin1(c.source), "AV")), before);
        // The kerning sits in the advance of the first glyph. V moves because A became wider or
        // narrower, and its own advance stays the same.
        EXPECT_EQ(advances(shaped(path, "AV")), (std::vector<int>{before[0] + edit, before[1]}));
        EXPECT_TRUE(otsAccepts(path));
        // The bytes of the re-encoded table need not equal the font's, so the unedited save is
        // compared by what fontTools reads from it.
        EXPECT_EQ(fontToolsTableXml(plain.toStdString(), "GPOS"), fontToolsTableXml(c.source, "GPOS"));
        const QByteArray written = tableOf(path, tagGPOS);
        const QByteArray unedited = tableOf(plain, tagGPOS);
        ASSERT_EQ(written.size(), unedited.size());
        std::vector<int> changed;
        for (int i = 0; i < written.size(); ++i)
            if (written[i] != unedited[i])
                changed.push_back(i);
        ASSERT_FALSE(changed.empty());
        EXPECT_LE(changed.back() - changed.front(), 1);
        // GPOS consists of 16-bit words at even offsets, so clearing the lowest bit gives the
        // start of the word whichever of its bytes changed. From -152 (0xFF68) to -75 (0xFFB5)
        // only the second byte differs.
        const int at = changed.front() & ~1;
        const int16_t word = int16_t((uint8_t(written[at]) << 8) | uint8_t(written[at + 1]));
        EXPECT_EQ(word, c.before + edit);
    }
}
