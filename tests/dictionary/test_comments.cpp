/*
 * Checks how the dictionary picks a comment for a node and how it writes glyph names. commentCase
 * maps a path to the number of the first matching case, and the path table fixes both the matches
 * and their order. nodeComment is then asked, on built trees, about nodes that have nothing to
 * say. The remaining tests cover glyph names, singly and as lists cut to a length limit; their
 * nodes have no font file above them, so the names are plain indexes such as GID42.
 */
#include "dictfixtures.h"

#include <QRegularExpressionMatch>

namespace {

struct CaseRow {
    const char *path;
    // The number of the matching case; 0 means that none applies.
    int step;
};

// Each path meets the first case whose test it passes.
const CaseRow kCaseRows[] = {
    {"/OTF/glyf/List#3", 1},
    {"/TTC/OTF2/CFF /GlyphInfo#0", 1},
    {"/OTF/hmtx/List#12", 1},
    {"/OTF/cmap/List#0/GlyphMapping#5", 2},
    {"/OTF/glyf/List#7/glyphData/Components#1", 3},
    {"/OTF/kern/List#0/KerningPairs#9", 4},
    {"/OTF/VORG/vertOriginYMetrics#2", 5},
    {"/OTF/EBLC/bitmapSizeTable#0/strike#4", 6},
    {"/OTF/bloc/bitmapSizeTable#1/strike#0", 6},
    {"/OTF/GDEF/Header", 7},
    {"/OTF/GDEF/GlyphClassDef#3", 7},
    {"/OTF/post/List", 8},
    {"/OTF/post/List#4", 8},
    {"/OTF/TDEntry", 9},
    {"/OTF/TDEntry#11", 9},
    {"/OTF/gasp/List#1", 10},
    {"/OTF/cmap/List#2", 11},
    {"/OTF/name/List", 11},
    {"/OTF/glyf/List#7/glyphData/Points#0", 12},
    {"/OTF/fpgm/Instructions#3", 13},
    {"/OTF/glyf/List#7/glyphData/Instructions", 13},
    {"/OTF/CFF /Encoding#65", 14},
    {"/OTF/cvt /List#2", 15},
    {"/OTF/EBDT/Data#0", 16},
    {"/OTF/bdat/Data#3", 16},
    {"/OTF/EBLC/bitmapSizeTable#0", 17},
    {"/OTF/BASE/HorizAxis#0", 18},
    {"/OTF/COLR/BaseGlyphRecords#1/layers#0", 19},
    {"/OTF/CPAL/Struct/palettes#0", 20},
    {"/OTF/GPOS/LookupList#3/SubTable#0", 21},
    {"/OTF/GSUB/FeatureList", 21},
    // Not a case: no index where one is needed, or no table that has cases.
    {"/OTF/glyf/List", 0},
    {"/OTF/head/Struct", 0},
    {"/OTF/cvt /List", 0},
    {"/", 0},
    {"", 0},
    // The GDEF test comes before the GPOS one.
    {"/OTF/GDEF/GPOS", 7},
    // A glyph list item of a glyf-named list below GSUB still is a glyph.
    {"/OTF/GSUB/glyf/List#1", 1},
};

TEST(Comments, CasesAreTriedInOrder)
{
    for (const CaseRow &r : kCaseRows)
        EXPECT_EQ(QZOVffOTFNodeDict::commentCase(QLatin1String(r.path)), r.step) << r.path;
    // The match object hands back the numbers found in the path, here list item 12 and mapping
    // 345, so a caller need not parse the path again.
    QRegularExpressionMatch m;
    EXPECT_EQ(QZOVffOTFNodeDict::commentCase(QStringLiteral("/OTF/cmap/List#12/GlyphMapping#345"), &m), 2);
    EXPECT_EQ(m.captured(1), QStringLiteral("12"));
    EXPECT_EQ(m.captured(2), QStringLiteral("345"));
}

// Pairs a catalogue with the fallback text expected under it.
class CommentFallbacks : public ::testing::TestWithParam<std::pair<const char *, QString>>
{
};

TEST_P(CommentFallbacks, NodesWithoutACommentHaveNoFurtherInformation)
{
    CatalogueFixture cat{QLatin1String(GetParam().first)};
    FixtureFile root;
    auto *otf = new FixtureNode(&root, "OTF");
    auto *headStruct = new FixtureStruct(new FixtureTable(otf, "head", "head"), "Struct");
    auto *gdefHeader = new FixtureStruct(new FixtureTable(otf, "GDEF", "GDEF"), "Header");
    // GDEF/Header and post/List match cases 7 and 8 in the table above, yet end in the fallback
    // text: a matching path alone does not make a comment.
    FixtureList *post = valueList(new FixtureTable(otf, "post", "post"), "List", "glyphNameIndex", {0, 258});
    for (QZOVffNode *node : std::initializer_list<QZOVffNode *>{headStruct, gdefHeader, post, &root})
        EXPECT_EQ(cat.dict->nodeComment(node), GetParam().second) << node->nodePath().constData();
    // Null gets its own fixed text, which is the same under each of the catalogues.
    EXPECT_EQ(cat.dict->nodeComment(nullptr), QStringLiteral("node is empty"));
}

INSTANTIATE_TEST_SUITE_P(Catalogues, CommentFallbacks,
                         ::testing::Values(std::make_pair("en", QStringLiteral("no further information")),
                                           std::make_pair("de", QStringLiteral("no further information")),
                                           std::make_pair("jp", QString::fromUtf8("情報がありません"))));

// Outside a font file glyphs are named by their unsigned index.
QString gid(int n)
{
    return QStringLiteral("GID%1").arg(n);
}

struct NameListCase {
    const char *name;
    QString before;
    int items;
    // Bound on the whole text, counting what is in the string beforehand. The last name may still
    // pass it.
    int limit;
    QString expected;
    // Index of the first item left out, or -1 if the list was written to its end or was empty.
    int currentAfter;
};

class GlyphNameList : public ::testing::TestWithParam<NameListCase>
{
};

TEST_P(GlyphNameList, CutsBeforeAPieceThatWouldPassTheLimit)
{
    const NameListCase &c = GetParam();
    CatalogueFixture cat{QStringLiteral("en")};
    FixtureFile root;
    std::vector<int> glyphs;
    // Item i holds glyph i, so the names in the result show directly which items were written.
    for (int i = 0; i < c.items; ++i)
        glyphs.push_back(i);
    FixtureList *list = valueList(&root, "Coverage", "GID", glyphs);
    QString text = c.before;
    cat.dict->appendGlyphNameList(text, list, "GID", c.limit);
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(list->currentIndex(), c.currentAfter);
}

QString xs(int n)
{
    return QString(n, QLatin1Char('x'));
}

// Joins the names from first to last, both included: names(0, 1, false) gives "GID0, GID1". The
// trailing separator is for cut lists, where it stands before the count.
QString names(int first, int last, bool trailingSeparator)
{
    QStringList out;
    for (int i = first; i <= last; ++i)
        out << gid(i);
    return out.join(QStringLiteral(", ")) + (trailingSeparator ? QStringLiteral(", ") : QString());
}

// In Cut, eight pieces of 6 characters make 48, and the 13 characters of "... (22 more)" bring the
// text to 61. AllButLastFit has just GID0 to measure, as GID1 is the last name. FirstDoesNotFit
// starts so near the limit that all 3 items are left to the count.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlyphNameList,
    ::testing::Values(
        // 6 characters a piece up to GID9: the ninth would reach 67 with the continuation.
        NameListCase{"Cut", "", 30, 64, names(0, 7, true) + "... (22 more)", 8},
        NameListCase{"Single", "", 1, 64, gid(0), -1},
        NameListCase{"Empty", "x", 0, 64, "x", -1},
        // The last name is never measured.
        NameListCase{"LastUnmeasured", xs(70), 1, 64, xs(70) + gid(0), -1},
        NameListCase{"AllButLastFit", xs(40), 2, 64, xs(40) + names(0, 1, false), -1},
        NameListCase{"FirstDoesNotFit", xs(50), 3, 64, xs(50) + "... (3 more)", 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(GlyphNames, ListOfNoListAppendsNothing)
{
    CatalogueFixture cat{QStringLiteral("en")};
    QString text = QStringLiteral("x");
    cat.dict->appendGlyphNameList(text, nullptr, "GID", 64);
    EXPECT_EQ(text, QStringLiteral("x"));
}

TEST(GlyphNames, AMissingFieldIsIndexMinusOne)
{
    CatalogueFixture cat{QStringLiteral("en")};
    FixtureFile root;
    QZOVffValue *gidField = intValue(&root, "GID", 10, 42);
    QString text;
    cat.dict->appendChildGlyphName(text, &root, "GID");
    EXPECT_EQ(text, QStringLiteral("GID42"));
    // The call appends, so the string is emptied before the next check.
    text.clear();
    cat.dict->appendChildGlyphName(text, &root, "glyphindex");
    // An index of -1 read as an unsigned 32-bit number is 4294967295.
    EXPECT_EQ(text, QStringLiteral("GID4294967295"));
    text.clear();
    // A null parent gives the same result as a parent without the field.
    cat.dict->appendChildGlyphName(text, nullptr, "GID");
    EXPECT_EQ(text, QStringLiteral("GID4294967295"));
    // A field that is no integer is no glyph index either.
    new QZOVffValue(&root, QStringLiteral("a"), "name");
    text.clear();
    cat.dict->appendChildGlyphName(text, &root, "name");
    EXPECT_EQ(text, QStringLiteral("GID4294967295"));
    (void)gidField;
}

} // namespace
