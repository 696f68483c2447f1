/*
 * Checks the texts that describe field values, by two routes. The static readers of
 * QZOVffOTFNodeDict get a plain number and append its reading to a string, while valueText() gets
 * a node from a hand-built tree and finds out from its place there how to read it. Expected texts
 * are either fixed English or put together from nodeDescription(), so that the catalogue's own
 * wording isn't repeated here. FieldTree and LookupTree build the trees, and the parameterised
 * suites repeat their checks under three catalogues.
 */
#include "dictfixtures.h"

#include <cstring>

namespace {

// Shared by the macStyle and fsSelection tests; the two fields give different meanings to the same
// bits.
struct BitsCase {
    uint32_t flags;
    const char *expected;
};

// The seven low bits have names, listed from the lowest up: 0x0041 is 0x01 + 0x40, Bold and
// Extended. Bits from 0x0080 up add only the reserved note, and without a named bit the style is
// Regular, so 0x0080 gives both.
TEST(ValueTexts, MacStyleNamesTheSetBits)
{
    const BitsCase cases[] = {
        {0, "Regular"},
        {0x0003, "Bold Italic"},
        {0x0041, "Bold Extended"},
        {0x0080, "Regular (reserved not 0)"},
        {0x0081, "Bold (reserved not 0)"},
        {0x8000, "Regular (reserved not 0)"},
        {0x007F, "Bold Italic Underline Outline Shadow Condensed Extended"},
    };
    for (const BitsCase &c : cases) {
        // A new string for each case, since the readers append and don't clear.
        QString text;
        QZOVffOTFNodeDict::macStyleText(text, c.flags);
        EXPECT_EQ(text, QLatin1String(c.expected)) << c.flags;
    }
}

// Here 0 is "not assigned", because REGULAR has a bit of its own, 0x0040. Bits that contradict
// each other are reported as they stand: 0x0060 gives BOLD REGULAR. An undefined bit such as
// 0x0400 adds a note but no name.
TEST(ValueTexts, FsSelectionNamesTheSetBits)
{
    const BitsCase cases[] = {
        {0, "not assigned"},           {0x0021, "ITALIC BOLD"},
        {0x0040, "REGULAR"},           {0x0180, "USE_TYPO_METRICS WWS"},
        {0x0400, "not assigned (undefined not 0)"}, {0x0060, "BOLD REGULAR"},
        {0x0200, "OBLIQUE"},           {0x001E, "UNDERSCORE NEGATIVE OUTLINED STRIKEOUT"},
    };
    for (const BitsCase &c : cases) {
        QString text;
        QZOVffOTFNodeDict::fsSelectionText(text, c.flags);
        EXPECT_EQ(text, QLatin1String(c.expected)) << c.flags;
    }
}

// Exact multiples of 100 from 100 to 900 give the bare class name. Other weights name the nearest
// class, with halves going up: 449 leads to 400, 450 to 500.
TEST(ValueTexts, WeightClassRoundsToTheNearestClass)
{
    // The result is held between 100 and 900, so 950 gives 900 and not 1000. The two ends of the
    // int32_t range guard against overflow in the rounding. The lowest value is written as a
    // subtraction because 2147483648 doesn't fit an int.
    const struct {
        int32_t weight;
        const char *expected;
    } cases[] = {
        {400, "Normal (Regular)"},
        {700, "Bold"},
        {100, "Thin"},
        {900, "Black (Heavy)"},
        {450, "invalid, maybe 500 = Medium"},
        {449, "invalid, maybe 400 = Normal (Regular)"},
        {650, "invalid, maybe 700 = Bold"},
        {0, "invalid, maybe 100 = Thin"},
        {-500, "invalid, maybe 100 = Thin"},
        {950, "invalid, maybe 900 = Black (Heavy)"},
        {1000, "invalid, maybe 900 = Black (Heavy)"},
        {2147483647, "invalid, maybe 900 = Black (Heavy)"},
        {-2147483647 - 1, "invalid, maybe 100 = Thin"},
    };
    for (const auto &c : cases) {
        QString text;
        QZOVffOTFNodeDict::weightClassText(text, c.weight);
        EXPECT_EQ(text, QLatin1String(c.expected)) << c.weight;
    }
}

// Each reader adds its text directly to what is there, without a separator, so a caller that joins
// readings has to supply its own.
TEST(ValueTexts, StaticReadersAppend)
{
    QString text = QStringLiteral("x");
    QZOVffOTFNodeDict::macStyleText(text, 1);
    EXPECT_EQ(text, QStringLiteral("xBold"));
    QZOVffOTFNodeDict::fsSelectionText(text, 1);
    EXPECT_EQ(text, QStringLiteral("xBoldITALIC"));
    QZOVffOTFNodeDict::weightClassText(text, 300);
    EXPECT_EQ(text, QStringLiteral("xBoldITALICLight"));
}

// "/OTF/head/Struct/..." and "/TTC/OTF2/OS2/Struct/..." fields of a hand-built tree.
struct FieldTree {
    FixtureFile root;
    FixtureStruct *head;
    FixtureStruct *os2;
    FieldTree()
    {
        auto *otf = new FixtureNode(&root, "OTF");
        head = new FixtureStruct(new FixtureTable(otf, "head", "head"), "Struct");
        // This second font sits one level deeper, inside a collection, so the OS/2 fields also
        // check that a reading doesn't depend on the path starting with "/OTF".
        auto *font2 = new FixtureNode(new FixtureNode(&root, "TTC"), "OTF2");
        os2 = new FixtureStruct(new FixtureTable(font2, "OS2", "OS/2"), "Struct");
    }
    // Each call adds another node, even if the name is already there. The tests pass the returned
    // pointer on, so several macStyle nodes in one struct don't get mixed up.
    QZOVffValue *headField(const char *name, int v) { return intValue(head, name, 10, v); }
    QZOVffValue *os2Field(const char *name, int v) { return intValue(os2, name, 10, v); }
};

// The parameter is the name of the catalogue to load.
class FieldValueTexts : public ::testing::TestWithParam<const char *>
{
};

// The fixed English readings are expected under every catalogue in the suite; only the plain
// description at the end is taken from the catalogue in use.
TEST_P(FieldValueTexts, FieldsWithAReadingShowIt)
{
    CatalogueFixture cat{QLatin1String(GetParam())};
    ASSERT_TRUE(cat.loaded);
    FieldTree tree;
    QZOVffOTFNodeDict &d = *cat.dict;
    const struct {
        QZOVffValue *node;
        const char *expected;
    } cases[] = {
        {tree.headField("macStyle", 3), "Bold Italic"},
        {tree.os2Field("fsSelection", 0x60), "BOLD REGULAR"},
        {tree.os2Field("usWeightClass", 650), "invalid, maybe 700 = Bold"},
        {tree.os2Field("usLowerPointSize", 190), "9.5 pt, lower value for multiple optical styles (1 twip = 0.05 pt)."},
        {tree.os2Field("usUpperPointSize", 240), "12 pt, upper value for multiple optical styles (1 twip = 0.05 pt)."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(d.valueText(c.node), QString::fromUtf8(c.expected)) << c.node->nodePath().constData();

    // Kept in a variable because its value is changed below: the second text must follow the new
    // value and not repeat the first.
    QZOVffValue *style = tree.headField("macStyle", 0x8000);
    EXPECT_EQ(d.valueText(style), QStringLiteral("Regular (reserved not 0)"));
    style->setInt(0);
    EXPECT_EQ(d.valueText(style), QStringLiteral("Regular"));
    // A style field that holds no integer reads as 0.
    auto *text = new QZOVffValue(tree.head, QStringLiteral("x"), "macStyle");
    EXPECT_EQ(d.valueText(text), QStringLiteral("Regular"));

    EXPECT_EQ(d.valueText(tree.os2Field("fsSelection", 0)), QStringLiteral("not assigned"));
    // Only the low 16 bits of a wider field count.
    EXPECT_EQ(d.valueText(intValue(tree.os2, "fsSelection", 17, 0x10021)), QStringLiteral("ITALIC BOLD"));
    // Bit 16 is cut off before the reserved bits are looked at, so 0x10001 reads as 1 and gets no
    // reserved note.
    EXPECT_EQ(d.valueText(intValue(tree.head, "macStyle", 17, 0x10001)), QStringLiteral("Bold"));

    // A twip is a twentieth of a point: 190 / 20 = 9.5. Whole sizes show no decimals, and 65535
    // has to be taken as unsigned to give 3276.75.
    const struct {
        int twips;
        const char *points;
    } sizes[] = {{190, "9.5"}, {240, "12"}, {1, "0.05"}, {0, "0"}, {65535, "3276.75"}};
    for (const auto &s : sizes)
        EXPECT_EQ(d.valueText(tree.os2Field("usLowerPointSize", s.twips)),
                  QLatin1String(s.points) + " pt, lower value for multiple optical styles (1 twip = 0.05 pt).");

    // A field without a special reading falls back to its description, which is found here by a
    // key without the leading "/OTF/".
    QZOVffValue *units = tree.headField("unitsPerEm", 2048);
    EXPECT_EQ(d.valueText(units), d.nodeDescription(QStringLiteral("head/Struct/unitsPerEm")));
    // A null node is allowed and gets a text of its own.
    EXPECT_EQ(d.valueText(nullptr), QStringLiteral("node is empty"));
}

INSTANTIATE_TEST_SUITE_P(Catalogues, FieldValueTexts, ::testing::Values("en", "de", "jp"));

// "/OTF/<table>/LookupList#0/SubTable#0/<records>" with one lookup of the given type.
struct LookupTree {
    FixtureFile root;
    using Fill = std::function<void(QZOVffNode *)>;
    // A negative lookupType leaves the LookupType field out. The fill function receives the
    // records node and adds whatever the test needs below it.
    LookupTree(const char *table, int lookupType, Fill fill)
    {
        auto *otf = new FixtureNode(&root, "OTF");
        auto *t = new FixtureTable(otf, table, table);
        const char *records = std::strcmp(table, "GPOS") == 0 ? "Positioning" : "Substitution";
        // Both lambdas copy what they use, the fill function included, so they don't depend on the
        // constructor's arguments still existing when an item is filled.
        new FixtureList(t, "LookupList", 1, [=](FixtureList *l, uint32_t) {
            if (lookupType >= 0)
                intValue(l, "LookupType", 10, lookupType);
            new FixtureList(l, "SubTable", 1, [=](FixtureList *s, uint32_t) {
                intValue(s, "PosFormat", 10, 1);
                fill(new FixtureNode(s, records));
            });
        });
    }
    // A "#n" in the path stands for item n of a list, also at the very end.
    QZOVffNode *find(const QString &path) { return root.findNode(path.toLatin1()); }
};

const char *const kPairText = "Indices of first glyphs that may appear in each glyph pair.";
const char *const kInputText = "Indices of first glyphs in any input sequence.";

// The same number means different things in the two tables: type 5 has the input text in GSUB but
// only the path description in GPOS. So both the table and the lookup's type, which is stored two
// levels above the Coverage list, have to be taken into account.
TEST(ValueTexts, CoverageIsExplainedByTheLookupType)
{
    CatalogueFixture cat{QStringLiteral("en")};
    const struct {
        const char *table;
        int type;
        const char *expected; // null: the path description
    } cases[] = {
        {"GPOS", 2, kPairText}, {"GPOS", 7, kInputText}, {"GPOS", 8, kInputText}, {"GPOS", 1, nullptr},
        {"GPOS", 5, nullptr},   {"GSUB", 5, kInputText}, {"GSUB", 6, kInputText}, {"GSUB", 1, nullptr},
        {"GSUB", 2, nullptr},
        // A lookup without a readable type explains nothing.
        {"GPOS", -1, nullptr},
    };
    for (const auto &c : cases) {
        LookupTree tree(c.table, c.type, [](QZOVffNode *records) { valueList(records, "Coverage", "GID", {4, 5}); });
        const QString records = QLatin1String(std::strcmp(c.table, "GPOS") == 0 ? "Positioning" : "Substitution");
        const QString base =
            QStringLiteral("/OTF/%1/LookupList#0/SubTable#0/%2/Coverage").arg(QLatin1String(c.table), records);
        // The explanation must be the same for the list as a whole and for one of its items.
        for (const QString &path : {base, base + QStringLiteral("#1")}) {
            QZOVffNode *coverage = tree.find(path);
            ASSERT_NE(coverage, nullptr) << path.toStdString();
            // Shows that the search left the list in the wanted state, with or without a current
            // item; otherwise both rounds could test the same thing.
            ASSERT_EQ(QString::fromLatin1(coverage->nodePath()), path);
            // The fallback uses the full path, index included, just as the node reports it.
            const QString expected = c.expected ? QLatin1String(c.expected) : cat.dict->nodeDescription(path);
            EXPECT_EQ(cat.dict->valueText(coverage), expected) << path.toStdString() << " type " << c.type;
        }
    }
}

class PositionCounts : public ::testing::TestWithParam<const char *>
{
};

// Covers the three forms of the count with lists of 0, 1 and 3 items. The number appears only in
// the plural form.
TEST_P(PositionCounts, ChainingPositionListsCountTheirItems)
{
    CatalogueFixture cat{QLatin1String(GetParam())};
    // Only the plural has a Japanese text here; "(empty)" and "(a single position)" are expected
    // in English under "jp" too.
    const bool jp = std::strcmp(GetParam(), "jp") == 0;
    const QString many = jp ? QString::fromUtf8(" (3 位置)") : QStringLiteral(" (3 positions)");
    LookupTree tree("GSUB", 6, [](QZOVffNode *records) {
        valueList(records, "Backtrack", "GID", {});
        valueList(records, "Input", "GID", {7});
        valueList(records, "Lookahead", "GID", {1, 2, 3});
    });
    const QString base = QStringLiteral("/OTF/GSUB/LookupList#0/SubTable#0/Substitution/");
    const struct {
        const char *name;
        QString suffix;
    } cases[] = {{"Backtrack", QStringLiteral(" (empty)")},
                 {"Input", QStringLiteral(" (a single position)")},
                 {"Lookahead", many}};
    for (const auto &c : cases) {
        const QString path = base + QLatin1String(c.name);
        QZOVffNode *list = tree.find(path);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(cat.dict->valueText(list), cat.dict->nodeDescription(path) + c.suffix) << c.name;
    }
    // With a current item the path ends in the index, and the count goes.
    QZOVffNode *item = tree.find(base + QStringLiteral("Lookahead#1"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(cat.dict->valueText(item), cat.dict->nodeDescription(base + QStringLiteral("Lookahead")));
}

INSTANTIATE_TEST_SUITE_P(Catalogues, PositionCounts, ::testing::Values("en", "de", "jp"));

// The name Input is enough to get a count, even outside a lookup. A node that is no list counts as
// having no items, and its value 5 isn't taken for a number of positions.
TEST(ValueTexts, APositionNameThatIsNoListCountsNothing)
{
    CatalogueFixture cat{QStringLiteral("en")};
    FixtureFile root;
    QZOVffValue *input = intValue(new FixtureNode(&root, "OTF"), "Input", 10, 5);
    EXPECT_EQ(cat.dict->valueText(input), cat.dict->nodeDescription(QStringLiteral("/OTF/Input")) + " (empty)");
}

// Outside a font file no CFF kind is known: the description stands alone.
TEST(ValueTexts, CffNodesOutsideAFontGetNoSuffix)
{
    CatalogueFixture cat{QStringLiteral("en")};
    FixtureFile root;
    // The space at the end belongs to the tag, since table tags are four characters long.
    auto *cff = new FixtureTable(new FixtureNode(&root, "OTF"), "CFF ", "CFF ");
    // No fill function is needed, as the items aren't looked at; nor does their number, 3, appear
    // in the text.
    auto *glyphs = new FixtureList(cff, "GlyphInfo", 3);
    EXPECT_EQ(cat.dict->valueText(glyphs), QStringLiteral("'CFF ' glyphs, one entry per glyph index"));
}

} // namespace
