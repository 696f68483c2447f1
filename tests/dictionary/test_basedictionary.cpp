/*
 * Checks the base dictionary, which answers from node names, paths and class names, on small
 * hand-built trees. The first suite runs under three catalogues, installed in SetUp before the
 * dictionary is built and removed in TearDown, because a translator belongs to the application
 * object that the tests share. The others cover valueText with an overridden description and
 * appendValueTextList, which adds one field of the list items to an existing string until a length
 * budget is used up, then counts what is left.
 */
#include "dictfixtures.h"
#include "qzovffnodedictionary.h"

#include <QTranslator>

namespace {

// A dictionary with its own descriptions, to show which one the base value text asks.
class UpperCaseDictionary : public QZOVffNodeDictionary
{
public:
    // Overriding one overload hides the other in C++, so the using line below brings back the one
    // that takes a node.
    QString nodeDescription(const QString &path) override { return path.toUpper(); }
    using QZOVffNodeDictionary::nodeDescription;
};

struct BaseTexts {
    const char *catalogue;
    QString voidLabel;
    QString noInformation;
};

class BaseDictionaryTest : public ::testing::TestWithParam<BaseTexts>
{
protected:
    // A failed load ends SetUp and skips the test body, so the texts are not compared without
    // their catalogue.
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(translator.load(QStringLiteral(":/pivra_%1.qm").arg(QLatin1String(GetParam().catalogue))));
        QCoreApplication::installTranslator(&translator);
    }
    void TearDown() override { QCoreApplication::removeTranslator(&translator); }
    QTranslator translator;
};

TEST_P(BaseDictionaryTest, DefaultsWorkFromNamesPathsAndClasses)
{
    QZOVffNodeDictionary dict;
    FixtureFile root;
    auto *font = new FixtureNode(&root, "OTF");
    // The variable head is the node /OTF/head/Struct; the node /OTF/head between it and font is
    // looked up by name further down.
    auto *head = new FixtureStruct(new FixtureNode(font, "head"), "Struct");

    // The label of null comes from the catalogue, while the type name and the two texts below are
    // the same fixed words under all three.
    EXPECT_EQ(dict.nodeLabel(nullptr), GetParam().voidLabel);
    EXPECT_EQ(dict.typeName(nullptr), QStringLiteral("void"));
    EXPECT_EQ(dict.nodeComment(nullptr), QStringLiteral("node is empty"));
    EXPECT_EQ(dict.valueText(nullptr), QStringLiteral("node is empty"));

    EXPECT_EQ(dict.nodeLabel(head), QStringLiteral("Struct"));
    EXPECT_EQ(dict.typeName(head), QStringLiteral("QZOVffStruct"));
    EXPECT_EQ(dict.nodeComment(head), GetParam().noInformation);
    EXPECT_EQ(dict.nodeDescription(QStringLiteral("/OTF/head/Struct")), QStringLiteral("/OTF/head/Struct"));
    EXPECT_EQ(dict.valueText(font->findNode("head")), QStringLiteral("/OTF/head"));
}

INSTANTIATE_TEST_SUITE_P(Catalogues, BaseDictionaryTest,
                         ::testing::Values(BaseTexts{"en", "void", "no further information"},
                                           BaseTexts{"de", "void", "no further information"},
                                           BaseTexts{"jp", QString::fromUtf8("データがありません"),
                                                     QString::fromUtf8("情報がありません")}),
                         [](const auto &info) { return std::string(info.param.catalogue); });

TEST(BaseDictionary, ValueTextAsksTheMostDerivedDescription)
{
    UpperCaseDictionary dict;
    FixtureFile root;
    auto *head = new FixtureNode(new FixtureNode(&root, "OTF"), "head");
    // valueText is inherited, so upper case in its result means that it reached the override by a
    // virtual call.
    EXPECT_EQ(dict.valueText(head), QStringLiteral("/OTF/HEAD"));
    EXPECT_EQ(dict.nodeDescription(head), QStringLiteral("/OTF/HEAD"));
}

struct ValueListCase {
    const char *name;
    QString before;
    std::vector<int> values;
    int limit;
    QString expected;
    // The item the list is left on: the first one not written, or -1 when the list was written
    // whole or had no items.
    int currentAfter;
};

class AppendValueTextList : public ::testing::TestWithParam<ValueListCase>
{
};

TEST_P(AppendValueTextList, CutsAtTheBudgetAndCountsTheRest)
{
    ensureApplication();
    const ValueListCase &c = GetParam();
    FixtureFile root;
    FixtureList *list = valueList(&root, "List", "PointIndex", c.values);
    QString text = c.before;
    QZOVffNodeDictionary::appendValueTextList(text, list, "PointIndex", c.limit);
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(list->currentIndex(), c.currentAfter);
}

// In Cut the two values with separators take 8 characters and the count 12, which fills the budget
// of 20 exactly. With a limit of 64, 51 characters beforehand stop the list at item 0, while 50
// let one value through and end at 50 + 3 + 12 = 65.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppendValueTextList,
    ::testing::Values(ValueListCase{"Cut", "", {10, 20, 30, 40}, 20, "10, 20, ... (2 more)", 2},
                      ValueListCase{"Whole", "", {10, 20, 30, 40}, 64, "10, 20, 30, 40", -1},
                      ValueListCase{"NoItems", "x", {}, 64, "x", -1},
                      // Text already at the budget: the count alone, no separator before it.
                      ValueListCase{"FullBefore", QString(51, QLatin1Char('x')), {1, 2, 3, 4, 5}, 64,
                                    QString(51, QLatin1Char('x')) + "... (5 more)", 0},
                      // One value past the budget, its separator kept before the count.
                      ValueListCase{"PassesByOne", QString(50, QLatin1Char('x')), {1, 2, 3}, 64,
                                    QString(50, QLatin1Char('x')) + "1, ... (2 more)", 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BaseDictionary, AppendValueTextListOfNoListLeavesTheText)
{
    QString text = QStringLiteral("x");
    QZOVffNodeDictionary::appendValueTextList(text, nullptr, "PointIndex", 64);
    EXPECT_EQ(text, QStringLiteral("x"));
}

TEST(BaseDictionary, AppendValueTextListMarksMissingAndNonValueChildren)
{
    ensureApplication();
    FixtureFile root;
    // Item 0 holds a plain node under the wanted name, which reads as noval; item 1 stays empty
    // and reads as none. Both keep their place in the text.
    auto *list = new FixtureList(&root, "List", 2, [](FixtureList *l, uint32_t n) {
        if (n == 0)
            new FixtureNode(l, "PointIndex");
    });
    QString text;
    QZOVffNodeDictionary::appendValueTextList(text, list, "PointIndex", 64);
    EXPECT_EQ(text, QStringLiteral("noval, none"));
}

} // namespace
