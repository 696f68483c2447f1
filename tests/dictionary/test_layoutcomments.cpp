/*
 * Builds small font tables in memory and checks the comment text that the node dictionary gives
 * for their tags, indices, types and formats. Fixture nodes are hung below a root, a list is found
 * by its path, an item is made current, and the dictionary is then asked about the list, so the
 * answer depends on that selection. Expected texts stand in tables of rows, where an item of -1
 * means that no selection is made. LayoutFixture supplies script, feature and lookup lists that
 * refer to one another by index; the BASE and GDEF tables and the single tag lists are built
 * inside their tests.
 */
#include "dictfixtures.h"

namespace {

// Packs the bytes with the first one highest, so "liga" becomes 0x6C696761. Short text is padded
// with zeros and not with spaces: "lao" gives 0x6C616F00 and "lao " gives 0x6C616F20, which are
// two different keys.
int tag(const char *text)
{
    // Shorter texts end in zero bytes, as a tag read from a damaged font may.
    char four[4] = {0, 0, 0, 0};
    // Stops at the terminator as well as after four bytes, so a short text is not read past its
    // end and a longer one is cut.
    for (int i = 0; i < 4 && text[i]; ++i)
        four[i] = text[i];
    // The cast to uint8_t comes first because a char of 0x80 or more may be negative and would
    // spread its sign bits over the other bytes. The cast to uint32_t comes before the shift
    // because a byte moved up by 24 bits can exceed the range of int.
    return int(uint32_t(uint8_t(four[0])) << 24 | uint32_t(uint8_t(four[1])) << 16 | uint32_t(uint8_t(four[2])) << 8
               | uint8_t(four[3]));
}

// A GSUB or GPOS table with a script list (one script whose default language
// system and one language system list the feature indices), a feature list
// whose features list lookup indices, and a lookup list of the given types
// whose subtables have the given format.
struct LayoutFixture {
    // The features are tag values, and their positions are what featureIndices refers to. There is
    // one lookup per element of lookupTypes, and the same lookupIndices are repeated under every
    // feature. Empty vectors are allowed and give lists without items.
    LayoutFixture(const char *table, std::vector<int> features, std::vector<int> featureIndices,
                  std::vector<int> lookupTypes, std::vector<int> lookupIndices, int format = 1)
    {
        auto *otf = new FixtureNode(&root, "OTF");
        auto *t = new FixtureTable(otf, table, table);
        // Compares the text; == between two char pointers would compare addresses.
        const bool gpos = std::string(table) == "GPOS";
        // The callback fills in the item whose number it is given. It captures a copy, so it does
        // not depend on the constructor's parameter still existing when it runs.
        scripts = new FixtureList(t, "ScriptList", 1, [featureIndices](FixtureList *l, uint32_t) {
            intValue(l, "ScriptTag", 14, tag("latn"));
            new FixtureList(l, "DefaultLangSys", 1, [featureIndices](FixtureList *d, uint32_t) {
                valueList(d, "FeatureIndex", "Index", featureIndices);
            });
            // One registered tag, one in lower case and one of zero: a hit and two different
            // misses for the language names.
            tagList(l, "LangSysList", "LangSysTag", {tag("DEU "), tag("eng "), 0});
        });
        // The parameter of the same name hides the member, so this-> is needed to assign it, while
        // the plain name in the size and the capture is the vector of tags.
        this->features = new FixtureList(t, "FeatureList", uint32_t(features.size()),
                                         [features, lookupIndices](FixtureList *l, uint32_t n) {
                                             intValue(l, "FeatureTag", 14, features[n]);
                                             valueList(l, "LookupIndex", "Index", lookupIndices);
                                         });
        lookups = new FixtureList(t, "LookupList", uint32_t(lookupTypes.size()),
                                  [lookupTypes, format, gpos](FixtureList *l, uint32_t n) {
                                      intValue(l, "LookupType", 10, lookupTypes[n]);
                                      // Two subtables of one format let a row ask about item 1 as
                                      // well as item 0. The name of the format field depends on
                                      // the table, PosFormat in GPOS and SubstFormat in GSUB.
                                      valueList(l, "SubTable", gpos ? "PosFormat" : "SubstFormat", {format, format});
                                  });
    }
    FixtureFile root;
    FixtureList *scripts;
    FixtureList *features;
    FixtureList *lookups;
};

// Null when the path leads nowhere and also when it leads to a node that is not a list, since
// qobject_cast passes null through. Callers need to test just the one pointer.
QZOVffList *listAt(QZOVffNode *root, const char *path)
{
    return qobject_cast<QZOVffList *>(root->findNode(path));
}

// Selects and asks in one step, because nodeComment describes the list's current item. A negative
// item leaves the list as findNode returned it; nothing here clears an earlier selection.
QString commentAt(CatalogueFixture &cat, QZOVffNode *root, const char *path, int item)
{
    QZOVffList *list = listAt(root, path);
    // No row expects this text, so a wrong path appears as a failed comparison and not as a null
    // pointer access.
    if (!list)
        return QStringLiteral("(no list)");
    if (item >= 0)
        list->selectItem(item);
    return cat.dict->nodeComment(list);
}

// One question to a new LayoutFixture. In a path, #n goes through item n of the list before it, so
// "ScriptList#0/LangSysList" is the list below the first script.
struct ListCase {
    const char *table;
    const char *path;
    int item;
    const char *expected;
};

// Features: liga, ssty (a later edition's tag), cv07, ss20, 0, kern; lookups
// of types 4, 6 and 12; the features' lookup indices 1, 3 (past the end), 2, 65535.
const ListCase kListCases[] = {
    {"GSUB", "/OTF/GSUB/FeatureList", 0, "Standard Ligatures"},
    {"GSUB", "/OTF/GSUB/FeatureList", 1, "unknown (not registered)"},
    {"GSUB", "/OTF/GSUB/FeatureList", 2, "Character Variants 7"},
    {"GSUB", "/OTF/GSUB/FeatureList", 3, "Stylistic Set 20"},
    {"GSUB", "/OTF/GSUB/FeatureList", 4, "unknown (not registered)"},
    {"GPOS", "/OTF/GPOS/FeatureList", 5, "Kerning"},
    {"GSUB", "/OTF/GSUB/FeatureList", -1, "no further information"},
    {"GSUB", "/OTF/GSUB/ScriptList", 0, "Latin"},
    {"GSUB", "/OTF/GSUB/ScriptList#0/DefaultLangSys", -1, "default language"},
    {"GSUB", "/OTF/GSUB/ScriptList#0/LangSysList", 0, "German"},
    {"GSUB", "/OTF/GSUB/ScriptList#0/LangSysList", 1, "unknown (not registered)"},
    {"GSUB", "/OTF/GSUB/ScriptList#0/LangSysList", 2, "unknown (not registered)"},
    // Feature indices 0, 5, 6 (past the six features) and 65535.
    {"GSUB", "/OTF/GSUB/ScriptList#0/DefaultLangSys#0/FeatureIndex", 0, "'liga', Standard Ligatures"},
    {"GSUB", "/OTF/GSUB/ScriptList#0/DefaultLangSys#0/FeatureIndex", 1, "'kern', Kerning"},
    {"GSUB", "/OTF/GSUB/ScriptList#0/DefaultLangSys#0/FeatureIndex", 2, "invalid feature index"},
    {"GSUB", "/OTF/GSUB/ScriptList#0/DefaultLangSys#0/FeatureIndex", 3, "invalid feature index"},
    {"GSUB", "/OTF/GSUB/ScriptList#0/DefaultLangSys#0/FeatureIndex", -1, "no further information"},
    {"GPOS", "/OTF/GPOS/LookupList", 0, "mark to base attachment"},
    {"GPOS", "/OTF/GPOS/LookupList", 2, "unknown positioning lookup type 12"},
    {"GSUB", "/OTF/GSUB/LookupList", 1, "chaining contextual substitution"},
    {"GSUB", "/OTF/GSUB/LookupList", 2, "unknown substitution lookup type 12"},
    {"GSUB", "/OTF/GSUB/FeatureList#0/LookupIndex", 0, "lookup type 6, chaining contextual substitution"},
    {"GPOS", "/OTF/GPOS/FeatureList#0/LookupIndex", 2, "lookup type 12, unknown positioning lookup type 12"},
    {"GSUB", "/OTF/GSUB/FeatureList#0/LookupIndex", 1, "invalid lookup index"},
    {"GSUB", "/OTF/GSUB/FeatureList#0/LookupIndex", 3, "invalid lookup index"},
    // No current item: no lookup is described, not lookup 0.
    {"GSUB", "/OTF/GSUB/FeatureList#0/LookupIndex", -1, "no lookup index selected"},
    {"GPOS", "/OTF/GPOS/LookupList#0/SubTable", 0, "lookup type 4, mark to base attachment"},
    {"GSUB", "/OTF/GSUB/LookupList#1/SubTable", 1, "lookup type 6, chaining contextual substitution, glyph index based"},
    {"GSUB", "/OTF/GSUB/LookupList#2/SubTable", 0, "lookup type 12, unknown substitution format"},
    {"GSUB", "/OTF/GSUB/LookupList#0/SubTable", -1, "no subtable selected"},
};

// Index rows are followed to their target. LookupIndex item 0 holds 1, and lookup 1 has type 6,
// hence "lookup type 6, chaining contextual substitution". Item 1 holds 3, one past the last of
// the three lookups, hence "invalid lookup index".
TEST(LayoutComments, ListsNameTheirTagsIndicesAndTypes)
{
    CatalogueFixture cat{QStringLiteral("en")};
    // The order counts: the FeatureList rows name an item by its position, and feature indices 0
    // and 5 have to land on 'liga' and 'kern'.
    const std::vector<int> features = {tag("liga"), tag("ssty"), tag("cv07"), tag("ss20"), 0, tag("kern")};
    for (const ListCase &c : kListCases) {
        // A new fixture for each row carries no selection over from the row before, which the rows
        // with item -1 depend on. The dictionary is shared by the rows.
        LayoutFixture f(c.table, features, {0, 5, 6, 65535}, {4, 6, 12}, {1, 3, 2, 65535});
        EXPECT_EQ(commentAt(cat, &f.root, c.path, c.item), QString::fromUtf8(c.expected)) << c.path << " #" << c.item;
    }
}

// A format has a meaning only together with its lookup type: format 2 is "glyph class based" for
// GPOS type 2 but unknown for GPOS type 3.
TEST(LayoutComments, SubtableFormatsOfTheLookupType)
{
    CatalogueFixture cat{QStringLiteral("en")};
    const struct {
        const char *table;
        int type;
        int format;
        const char *expected;
    } rows[] = {
        {"GPOS", 2, 2, "lookup type 2, pair adjustment, glyph class based"},
        {"GPOS", 2, 3, "lookup type 2, unknown positioning format"},
        {"GPOS", 3, 2, "lookup type 3, unknown positioning format"},
        {"GSUB", 7, 1, "lookup type 7, extension lookup for 32 bit offset subtables"},
        {"GSUB", 8, 1, "lookup type 8, reversed chaining contextual substitution"},
        {"GSUB", 1, 2, "lookup type 1, single substitution by specified glyph index"},
    };
    for (const auto &r : rows) {
        // The feature and index lists stay empty, as the path goes straight to the single lookup.
        LayoutFixture f(r.table, {}, {}, {r.type}, {}, r.format);
        // The named array keeps alive the bytes that constData points to in the call below.
        const QByteArray path = QByteArray("/OTF/") + r.table + "/LookupList#0/SubTable";
        EXPECT_EQ(commentAt(cat, &f.root, path.constData(), 0), QString::fromLatin1(r.expected)) << r.type;
    }
}

// A BASE table whose axis, baseline and min/max lists hold the tags given.
TEST(LayoutComments, BaseNamesScriptsBaselinesLanguagesAndFeatures)
{
    CatalogueFixture cat{QStringLiteral("en")};
    FixtureFile root;
    auto *base = new FixtureTable(new FixtureNode(&root, "OTF"), "BASE", "BASE");
    // Script and baseline are looked up apart from each other. 'math' stands in both places and
    // gets a different text in each, and 'ideo' is still named although the script beside it,
    // 'xxxx', is unknown.
    const std::vector<std::pair<int, int>> axes = {{tag("latn"), tag("romn")}, {tag("xxxx"), tag("ideo")},
                                                   {tag("math"), tag("math")}, {0, 0}};
    new FixtureList(base, "HorizAxis", uint32_t(axes.size()), [axes](FixtureList *l, uint32_t n) {
        intValue(l, "BaseScriptTag", 14, axes[n].first);
        intValue(l, "DefaultBaselineTag", 14, axes[n].second);
    });
    // The two tags differ in case alone, so the second one must miss.
    tagList(base, "BaseValues", "BaselineTag", {tag("hang"), tag("HANG")});
    // Zero has a meaning of its own in this list: as a language it reads "default min/max" and as
    // a feature "no feature". Unregistered tags such as 'QQQ ' and 'zzzz' read as unknown, which
    // in HorizAxis is also the answer for zero.
    const std::vector<std::pair<int, int>> minMax = {
        {0, 0}, {tag("DEU "), 0}, {tag("QQQ "), 0}, {tag("ENG "), tag("kern")}, {tag("HO  "), tag("zzzz")}};
    new FixtureList(base, "MinMax", uint32_t(minMax.size()), [minMax](FixtureList *l, uint32_t n) {
        intValue(l, "BaseLangSysTag", 14, minMax[n].first);
        intValue(l, "FeatureTableTag", 14, minMax[n].second);
    });
    const struct {
        const char *path;
        int item;
        const char *expected;
    } rows[] = {
        {"/OTF/BASE/HorizAxis", 0, "Latin, simple alphabetic script baseline"},
        {"/OTF/BASE/HorizAxis", 1, "unknown script, ideographic em-box bottom edge"},
        {"/OTF/BASE/HorizAxis", 2, "Mathematical Alphanumeric Symbols, mathematical character center line"},
        {"/OTF/BASE/HorizAxis", 3, "unknown script, unknown baseline"},
        {"/OTF/BASE/HorizAxis", -1, "no further information"},
        {"/OTF/BASE/BaseValues", 0, "hanging baseline"},
        {"/OTF/BASE/BaseValues", 1, "unknown baseline"},
        {"/OTF/BASE/MinMax", 0, "default min/max, no feature"},
        {"/OTF/BASE/MinMax", 1, "German, no feature"},
        {"/OTF/BASE/MinMax", 2, "unknown language, no feature"},
        {"/OTF/BASE/MinMax", 3, "English, Kerning"},
        {"/OTF/BASE/MinMax", 4, "Ho, unknown feature"},
    };
    // The rows share one tree, and commentAt does not undo a selection. The HorizAxis row with -1
    // comes after four selections in the same list, so it needs findNode to hand the list back
    // without a current item.
    for (const auto &r : rows)
        EXPECT_EQ(commentAt(cat, &root, r.path, r.item), QString::fromLatin1(r.expected)) << r.path << " #" << r.item;
}

// Items of the inner lists are described with the glyph of the item above them: AttachPoint item 1
// has point index 9 and takes GID 7 from its AttachList item. A LigGlyph item's component number
// is its position, so item 2, which has format 3, reads "component 2".
TEST(LayoutComments, GdefNamesClassesPointsAndCarets)
{
    CatalogueFixture cat{QStringLiteral("en")};
    FixtureFile root;
    // The table hangs directly below the root, without an OTF node, so the paths start at /GDEF.
    auto *gdef = new FixtureTable(&root, "GDEF", "GDEF");
    // Class values equal item numbers, and glyph ids are ten higher: item 3 is GID13 with class 3,
    // a mark glyph. Class 5 has to read as unknown.
    const std::vector<int> classes = {0, 1, 2, 3, 4, 5};
    new FixtureList(gdef, "GlyphClassDef", uint32_t(classes.size()), [classes](FixtureList *l, uint32_t n) {
        intValue(l, "GID", 10, int(n) + 10);
        intValue(l, "ClassValue", 10, classes[n]);
    });
    new FixtureList(gdef, "AttachList", 1, [](FixtureList *l, uint32_t) {
        intValue(l, "GID", 10, 7);
        valueList(l, "AttachPoint", "PointIndex", {3, 9});
    });
    new FixtureList(gdef, "LigCaretList", 1, [](FixtureList *l, uint32_t) {
        intValue(l, "GID", 10, 20);
        // Item 3 holds the invalid format 9, and the expected text repeats that number.
        valueList(l, "LigGlyph", "CaretValueFormat", {1, 2, 3, 9});
    });
    // An item of the outer list names the glyphs of its set together, "GID4, GID5", while an item
    // of the inner list names just its own.
    new FixtureList(gdef, "MarkGlyphSetsDef", 1,
                    [](FixtureList *l, uint32_t) { valueList(l, "MarkGlyphSet", "GID", {4, 5}); });
    const struct {
        const char *path;
        int item;
        const char *expected;
    } rows[] = {
        {"/GDEF/GlyphClassDef", 0, "GID10, not assigned to a class"},
        {"/GDEF/GlyphClassDef", 1, "GID11, base glyph"},
        {"/GDEF/GlyphClassDef", 3, "GID13, mark glyph"},
        {"/GDEF/GlyphClassDef", 4, "GID14, component glyph"},
        {"/GDEF/GlyphClassDef", 5, "GID15, unknown glyph class"},
        {"/GDEF/AttachList", 0, "GID7 : 3, 9"},
        {"/GDEF/AttachList#0/AttachPoint", 1, "GID7, GID 7, contour point index 9"},
        {"/GDEF/LigCaretList", 0, "GID20"},
        {"/GDEF/LigCaretList#0/LigGlyph", 1, "GID20, component 1, contour point index, no device table"},
        {"/GDEF/LigCaretList#0/LigGlyph", 2, "GID20, component 2, caret coordinate and device table"},
        {"/GDEF/LigCaretList#0/LigGlyph", 3, "GID20, component 3, invalid caret value format 9"},
        {"/GDEF/MarkGlyphSetsDef", 0, "GID4, GID5"},
        {"/GDEF/MarkGlyphSetsDef#0/MarkGlyphSet", 1, "GID5"},
        // Every GDEF pattern needs an item.
        {"/GDEF/GlyphClassDef", -1, "no further information"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(commentAt(cat, &root, r.path, r.item), QString::fromLatin1(r.expected)) << r.path << " #" << r.item;
}

// Items of one list share a path shape, and with it the kind of comment;
// the class of a class definition item is its own index, and a class rule
// sequence is named by its own list. Each list is asked twice, so the second
// item reads a kind remembered from the first.
TEST(LayoutComments, ItemsOfOneShapeKeepTheirOwnIndicesAndNames)
{
    CatalogueFixture cat{QStringLiteral("en")};
    FixtureFile root;
    auto *gsub = new FixtureTable(new FixtureNode(&root, "OTF"), "GSUB", "GSUB");
    new FixtureList(gsub, "LookupList", 1, [](FixtureList *lookup, uint32_t) {
        intValue(lookup, "LookupType", 10, 6);
        new FixtureList(lookup, "SubTable", 1, [](FixtureList *subtable, uint32_t) {
            auto *rules = new FixtureStruct(subtable, "Substitution");
            // Twelve classes reach a two-digit index: item 11 holds glyph 31 and must read "class
            // 11 : GID31".
            new FixtureList(rules, "InputClassDef", 12,
                            [](FixtureList *c, uint32_t n) { valueList(c, "ClassGIDList", "GID", {int(n) + 20}); });
            new FixtureList(rules, "ClassRules", 1, [](FixtureList *r, uint32_t) {
                auto *rule = new FixtureStruct(r, "ChainContextRule");
                // The stored values run one ahead of the item numbers, so a mix-up of the two
                // would show: Backtrack item 0 must read class 1. InputClassDef differs, as its
                // class is the position.
                for (const char *name : {"Backtrack", "Input", "Lookahead"})
                    valueList(rule, name, "Class", {1, 2, 3});
            });
        });
    });
    // Item 0 of InputClassDef is asked first, and its special wording "no class" must not stick to
    // items 11 and 2, whose paths have the same shape.
    const struct {
        const char *path;
        int item;
        const char *expected;
    } rows[] = {
        {"InputClassDef", 0, "no class : GID20"},
        {"InputClassDef", 11, "class 11 : GID31"},
        {"InputClassDef", 2, "class 2 : GID22"},
        {"ClassRules#0/ChainContextRule/Backtrack", 0, "any Backtrack class 1 glyph"},
        {"ClassRules#0/ChainContextRule/Backtrack", 2, "any Backtrack class 3 glyph"},
        {"ClassRules#0/ChainContextRule/Input", 1, "any Input class 2 glyph"},
        {"ClassRules#0/ChainContextRule/Lookahead", 2, "any Lookahead class 3 glyph"},
    };
    for (const auto &r : rows) {
        const QByteArray path = QByteArray("/OTF/GSUB/LookupList#0/SubTable#0/Substitution/") + r.path;
        EXPECT_EQ(commentAt(cat, &root, path.constData(), r.item), QString::fromLatin1(r.expected))
            << r.path << " #" << r.item;
    }
}

// Tables read in every language as their English registry names.
TEST(LayoutComments, RegistryNamesAreNotTranslated)
{
    CatalogueFixture cat{QStringLiteral("jp")};
    // If the catalogue had not been loaded, English answers would say nothing about whether these
    // names are kept out of translation.
    ASSERT_TRUE(cat.loaded);
    LayoutFixture f("GSUB", {tag("aalt"), tag("ccmp")}, {}, {3}, {});
    EXPECT_EQ(commentAt(cat, &f.root, "/OTF/GSUB/FeatureList", 0), QStringLiteral("Access All Alternates"));
    EXPECT_EQ(commentAt(cat, &f.root, "/OTF/GSUB/FeatureList", 1), QStringLiteral("Glyph Composition / Decomposition"));
    EXPECT_EQ(commentAt(cat, &f.root, "/OTF/GSUB/LookupList", 0), QStringLiteral("alternate substitution"));
    // LayoutFixture has 'latn' built in as its script, so another script needs a table of its own.
    FixtureFile root;
    auto *gsub = new FixtureTable(new FixtureNode(&root, "OTF"), "GSUB", "GSUB");
    tagList(gsub, "ScriptList", "ScriptTag", {tag("grek")});
    EXPECT_EQ(commentAt(cat, &root, "/OTF/GSUB/ScriptList", 0), QStringLiteral("Greek"));
}

// A tag together with the registry it is looked up in. The registry matters: 'DFLT' has a name as
// a script but none as a language.
struct TagCase {
    const char *table; // "script", "language", "feature"
    const char *tag;
    const char *expected; // "" for no row
};

// Looked up through the list whose items carry the tag.
const TagCase kTagCases[] = {
    {"script", "kana", "Katakana"},
    {"script", "lao ", "Lao"},
    {"script", "lao", ""},
    {"script", "LAO ", ""},
    {"script", "DFLT", "Default"},
    {"script", "dflt", ""},
    {"script", "hang", "Hangul"},
    {"script", "yi  ", "Yi"},
    {"script", "ory2", "Oriya v.2"},
    {"language", "ENG ", "English"},
    {"language", "HO  ", "Ho"},
    {"language", "HO ", ""},
    {"language", "ENG", ""},
    {"language", "APPH", "Phonetic transcription\u2014Americanist conventions"},
    {"language", "DHV ", "Dhivehi (deprecated, use 'DIV ' instead)"},
    {"language", "DIV ", "Dhivehi"},
    {"language", "KOH ", "Korean Old Hangul"},
    {"language", "ORI ", "Oriya"},
    {"language", "ELL ", "Greek"},
    {"language", "DFLT", ""},
    {"feature", "liga", "Standard Ligatures"},
    {"feature", "LIGA", ""},
    {"feature", "lig ", ""},
    {"feature", "cv01", "Character Variants 1"},
    {"feature", "cv99", "Character Variants 99"},
    {"feature", "cv00", ""},
    {"feature", "ss21", ""},
    {"feature", "opbd", "Optical Bounds"},
    {"feature", "hojo", "Hojo Kanji Forms (JIS X 0212-1990 Kanji Forms)"},
    {"feature", "rclt", ""},
    {"feature", "vrtr", ""},
};

// Near misses surround the hits: wrong case, a missing space, and numbers just outside a range,
// such as cv00 and ss21. "HO " packs to 0x484F2000 and "HO  " to 0x484F2020, so the second is
// found and the first is not.
TEST(LayoutComments, TagTablesKeyByTheExactFourBytes)
{
    CatalogueFixture cat{QStringLiteral("en")};
    for (const TagCase &c : kTagCases) {
        FixtureFile root;
        auto *gsub = new FixtureTable(new FixtureNode(&root, "OTF"), "GSUB", "GSUB");
        // A std::string makes the comparisons below look at the text and not at pointers.
        const std::string which = c.table;
        const char *path = "/OTF/GSUB/FeatureList";
        if (which == "script") {
            tagList(gsub, "ScriptList", "ScriptTag", {tag(c.tag)});
            path = "/OTF/GSUB/ScriptList";
        } else if (which == "language") {
            // Language tags sit one level deeper, in a list below a script item. The captured
            // reference is to an element of kTagCases, which outlives the list.
            new FixtureList(gsub, "ScriptList", 1,
                            [&c](FixtureList *l, uint32_t) { tagList(l, "LangSysList", "LangSysTag", {tag(c.tag)}); });
            listAt(&root, "/OTF/GSUB/ScriptList")->selectItem(0);
            path = "/OTF/GSUB/ScriptList#0/LangSysList";
        } else {
            tagList(gsub, "FeatureList", "FeatureTag", {tag(c.tag)});
        }
        // Decoding as UTF-8 matters for the 'APPH' row, whose text contains a dash that Latin-1
        // does not have.
        const QString expected = *c.expected ? QString::fromUtf8(c.expected) : QStringLiteral("unknown (not registered)");
        EXPECT_EQ(commentAt(cat, &root, path, 0), expected) << c.table << " '" << c.tag << "'";
    }
}

} // namespace
