/*
 * Checks the short texts that the dictionary gives for a node: nodeLabel and typeName. Some labels
 * are fixed by node name, table tag or class; other nodes fall back to their value text, and an
 * empty result becomes question marks. Type names come from the value type for value nodes and
 * from the kind of node, list or struct, for the others. The small classes declared here carry
 * Q_OBJECT so that their names are known at run time, which is why the moc output is included at
 * the end of this source file.
 */
#include "dictfixtures.h"

#include <QMetaObject>

namespace {

// Stand-ins for node classes of the glyph and layout tables, which the
// dictionary knows by class name.
class QZOVffGlyfCompositeStruct : public FixtureStruct
{
    Q_OBJECT
public:
    using FixtureStruct::FixtureStruct;
};

// This and the next two list classes all name their node Substitution and have two items without
// content, so nothing but the class sets their labels apart.
class QZOVffGSUBLut1GIDSUBList : public FixtureList
{
    Q_OBJECT
public:
    QZOVffGSUBLut1GIDSUBList(QZOVffNode *parent) : FixtureList(parent, "Substitution", 2) {}
};

class QZOVffGSUBLut3GIDALTList : public FixtureList
{
    Q_OBJECT
public:
    QZOVffGSUBLut3GIDALTList(QZOVffNode *parent) : FixtureList(parent, "Substitution", 2) {}
};

class QZOVffGSUBLut4LigatureList : public FixtureList
{
    Q_OBJECT
public:
    QZOVffGSUBLut4LigatureList(QZOVffNode *parent) : FixtureList(parent, "Substitution", 2) {}
};

// A subclass counts as its base.
class DerivedLigatureList : public QZOVffGSUBLut4LigatureList
{
    Q_OBJECT
public:
    using QZOVffGSUBLut4LigatureList::QZOVffGSUBLut4LigatureList;
};

// A struct with the same node name as the lists above, so the name cannot decide its label.
class QZOVffGSUBLut6Fmt3Struct : public FixtureStruct
{
    Q_OBJECT
public:
    QZOVffGSUBLut6Fmt3Struct(QZOVffNode *parent) : FixtureStruct(parent, "Substitution") {}
};

struct LabelTexts {
    const char *catalogue;
    QString voidText;
    QString tableSuffix; // the words after the quoted tag
    // Differs between the catalogues, unlike Contour List and Components in the test below, which
    // read the same in all three.
    QString pointList;
};

class Labels : public ::testing::TestWithParam<LabelTexts>
{
};

TEST_P(Labels, FixedNodesHaveFixedLabels)
{
    const LabelTexts &t = GetParam();
    CatalogueFixture cat{QLatin1String(t.catalogue)};
    ASSERT_TRUE(cat.loaded);
    QZOVffOTFNodeDict &d = *cat.dict;
    FixtureFile root;
    auto *otf = new FixtureNode(&root, "OTF");
    auto *head = new FixtureTable(otf, "head", "head");
    // The node name has no slash but the tag has one; the expected label shows that the tag is
    // what gets quoted.
    auto *os2 = new FixtureTable(otf, "OS2", "OS/2");
    auto *cff = new FixtureTable(otf, "CFF ", "CFF ");
    auto *tdHeader = new FixtureStruct(otf, "TDHeader");
    auto *tdEntry = new FixtureList(otf, "TDEntry", 3);
    auto *glyphData = new FixtureStruct(new FixtureNode(otf, "glyf"), "glyphData");
    auto *points = new FixtureList(glyphData, "Points", 4);
    auto *contours = new FixtureList(glyphData, "Contours", 1);
    auto *components = new FixtureList(glyphData, "Components", 2);
    auto *ttc = new FixtureNode(&root, "TTC");
    auto *ttcHeader = new FixtureStruct(ttc, "TTCHeader");

    const struct {
        QZOVffNode *node;
        QString label;
    } cases[] = {
        {nullptr, t.voidText},
        {&root, QStringLiteral("Root")},
        {head, QStringLiteral("'head'") + t.tableSuffix},
        {os2, QStringLiteral("'OS/2'") + t.tableSuffix},
        {cff, QStringLiteral("'CFF '") + t.tableSuffix},
        {otf, QStringLiteral("OpenType Font Format")},
        {tdHeader, QStringLiteral("Offset Table")},
        {tdEntry, QStringLiteral("Table Directory")},
        {points, t.pointList},
        {contours, QStringLiteral("Contour List")},
        {components, QStringLiteral("Components")},
        {ttc, QStringLiteral("TrueType Collection Format")},
        {ttcHeader, QStringLiteral("TTC Header")},
    };
    // A null node has no path to print, so the first row is reported as null.
    for (const auto &c : cases)
        EXPECT_EQ(d.nodeLabel(c.node), c.label) << (c.node ? c.node->nodePath().constData() : "null");
}

INSTANTIATE_TEST_SUITE_P(Catalogues, Labels,
                         ::testing::Values(LabelTexts{"en", "void", " table", "Point List"},
                                           LabelTexts{"de", "void", " table", "Point List"},
                                           LabelTexts{"jp", QString::fromUtf8("データがありません"),
                                                      QString::fromUtf8(" テーブル"),
                                                      QString::fromUtf8("ポイントリスト")}),
                         [](const auto &info) { return std::string(info.param.catalogue); });

TEST(Labels, OtherNodesAreLabelledByTheirValueText)
{
    CatalogueFixture cat{QStringLiteral("en")};
    FixtureFile root;
    auto *otf = new FixtureNode(&root, "OTF");
    auto *head = new FixtureStruct(new FixtureTable(otf, "head", "head"), "Struct");
    // The label is the description of the field; the number 2048 does not appear in it.
    QZOVffValue *units = intValue(head, "unitsPerEm", 10, 2048);
    // The value 3 sets the two lowest bits, which stand for bold and italic in this field, and
    // both words must appear.
    QZOVffValue *style = intValue(head, "macStyle", 10, 3);
    auto *cff = new FixtureTable(otf, "CFF ", "CFF ");
    auto *glyphInfo = new FixtureList(cff, "GlyphInfo", 2);
    auto *encoding = new FixtureList(cff, "Encoding", 256);

    EXPECT_EQ(cat.dict->nodeLabel(units), QStringLiteral("A power of 2 for TrueType outlines, 16 - 16384."));
    EXPECT_EQ(cat.dict->nodeLabel(style), QStringLiteral("Bold Italic"));
    EXPECT_EQ(cat.dict->nodeLabel(head), QStringLiteral("'head' entries"));
    // Compared with the description of the normalised key instead of a literal, so the check does
    // not depend on the wording in the catalogue.
    EXPECT_EQ(cat.dict->nodeLabel(glyphInfo), cat.dict->nodeDescription(QStringLiteral("CFF /GlyphInfo")));
    EXPECT_EQ(cat.dict->nodeLabel(encoding), cat.dict->nodeDescription(QStringLiteral("CFF /Encoding")));
}

TEST(Labels, AnEmptyLabelBecomesQuestionMarks)
{
    CatalogueFixture cat{QStringLiteral("en")};
    FixtureFile root;
    QZOVffNode *otf = new FixtureNode(&root, "OTF");
    // A nameless node is no child of its parent: its path "/OTF/" describes as "".
    std::unique_ptr<QZOVffNode> nameless(new FixtureNode(otf, ""));
    // Looking up the empty key is a miss that warns; the recorder catches that line, so it does
    // not reach the test output.
    WarningRecorder warnings;
    EXPECT_EQ(cat.dict->nodeLabel(nameless.get()), QStringLiteral("???"));
}

TEST(Labels, CollectionFontsAreCountedFromOne)
{
    CatalogueFixture cat{QStringLiteral("en")};
    FixtureFile root;
    auto *ttc = new FixtureNode(&root, "TTC");
    // Outside a font file every font counts as the first.
    EXPECT_EQ(cat.dict->nodeLabel(new FixtureNode(ttc, "OTF2")), QStringLiteral("TTFont 1"));
    // A name that only begins with the letters is no font.
    auto *other = new FixtureNode(&root, "OTFx");
    // The label falls through to the value text, as for other nodes without a fixed one.
    EXPECT_EQ(cat.dict->nodeLabel(other), cat.dict->valueText(other));
}

TEST(Labels, CompositeGlyphCountsItsParts)
{
    CatalogueFixture cat{QStringLiteral("en")};
    FixtureFile root;
    auto *glyf = new FixtureNode(new FixtureNode(&root, "OTF"), "glyf");
    auto *composite = new QZOVffGlyfCompositeStruct(glyf, "glyphData");
    // The count is read from this field and not from the children: no part hangs below the
    // composite, yet the label says 3. The second struct lacks the field and reads as 0.
    intValue(composite, "numberOfParts", 10, 3);
    EXPECT_EQ(cat.dict->nodeLabel(composite), QStringLiteral("3 Components"));
    auto *empty = new QZOVffGlyfCompositeStruct(glyf, "other");
    EXPECT_EQ(cat.dict->nodeLabel(empty), QStringLiteral("0 Components"));
}

struct TypeCase {
    int type;
    // Length to set on the value; 0 leaves the length of the new node as it is.
    unsigned length;
    const char *name;
};

TEST(Labels, LayoutRecordClassesHaveFixedLabels)
{
    CatalogueFixture cat{QStringLiteral("en")};
    FixtureFile root;
    // The five nodes below are all called Substitution, so each gets a parent of its own, a to e,
    // which keeps the paths in failure messages apart.
    auto *sub = new FixtureNode(new FixtureNode(&root, "OTF"), "GSUB");
    const struct {
        QZOVffNode *node;
        const char *label;
    } cases[] = {
        {new QZOVffGSUBLut1GIDSUBList(new FixtureNode(sub, "a")), "GID to SUB list"},
        {new QZOVffGSUBLut3GIDALTList(new FixtureNode(sub, "b")), "GID alternate list"},
        {new QZOVffGSUBLut4LigatureList(new FixtureNode(sub, "c")), "ligature component list"},
        {new DerivedLigatureList(new FixtureNode(sub, "d")), "ligature component list"},
        {new QZOVffGSUBLut6Fmt3Struct(new FixtureNode(sub, "e")), "chaining context"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cat.dict->nodeLabel(c.node), QLatin1String(c.label)) << c.node->nodePath().constData();
}

TEST(TypeNames, ValueNodesAreTypedByTheirValidator)
{
    CatalogueFixture cat{QStringLiteral("en")};
    FixtureFile root;
    // Types 1 to 18 each have a name, while 0 and 19 on either side of them read as void. Type 2
    // appears twice because its name carries the length: 4 gives CHAR[4] and 16 gives CHAR[16].
    const TypeCase cases[] = {
        {2, 4, "CHAR[4]"},  {2, 16, "CHAR[16]"}, {1, 0, "CHAR*"},         {3, 0, "CHAR"},   {4, 0, "CHAR(1)"},
        {5, 0, "BYTE"},     {6, 0, "SHORT"},     {7, 0, "CHAR(2)"},       {8, 0, "FWORD"},  {9, 0, "F2DOT14"},
        {10, 0, "USHORT"},  {11, 0, "UFWORD"},   {12, 0, "UINT24"},       {13, 0, "LONG"},  {14, 0, "CHAR(4)"},
        {15, 0, "Fixed"},   {16, 0, "LONGDATETIME"}, {17, 0, "ULONG"},    {18, 0, "float"}, {0, 0, "void"},
        {19, 0, "void"},
    };
    for (const TypeCase &c : cases) {
        auto *v = new QZOVffValue(&root, 10, 0, false, "v");
        // The node is made as type 10 and then switched, so the name must follow the type it has
        // now.
        v->setValueType(c.type);
        if (c.length)
            v->setValueLength(c.length);
        EXPECT_EQ(cat.dict->typeName(v), QLatin1String(c.name)) << c.type;
    }
}

// Pairs a catalogue with the type name expected for null, the one answer in this suite that
// depends on the language.
class OtherTypeNames : public ::testing::TestWithParam<std::pair<const char *, QString>>
{
};

TEST_P(OtherTypeNames, ListsStructsAndNothing)
{
    CatalogueFixture cat{QLatin1String(GetParam().first)};
    FixtureFile root;
    auto *otf = new FixtureNode(&root, "OTF");
    auto *table = new FixtureTable(otf, "head", "head");
    EXPECT_EQ(cat.dict->typeName(new FixtureList(otf, "TDEntry", 2)), QStringLiteral("list"));
    EXPECT_EQ(cat.dict->typeName(new FixtureStruct(table, "Struct")), QStringLiteral("struct"));
    // A table and the file root are neither lists nor values, and they read as struct too.
    EXPECT_EQ(cat.dict->typeName(table), QStringLiteral("struct"));
    EXPECT_EQ(cat.dict->typeName(&root), QStringLiteral("struct"));
    // Null takes the catalogue's text here, whereas the base dictionary answers void under the
    // Japanese catalogue as well.
    EXPECT_EQ(cat.dict->typeName(nullptr), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Catalogues, OtherTypeNames,
                         ::testing::Values(std::make_pair("en", QStringLiteral("void")),
                                           std::make_pair("jp", QString::fromUtf8("データがありません"))));

} // namespace

#include "test_labels.moc"
