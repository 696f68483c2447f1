/*
 * Asks the node dictionary about real font files and checks that its texts are complete and agree
 * with an independent reading. One test walks node trees and sorts the warnings about missing
 * descriptions into expected and unexpected keys; others check fixed labels, a table with an
 * unprintable tag, and one dictionary that serves two files in turn. The layout and variation
 * sequence tests compare the dictionary's comments with what fontTools reads from the same font.
 * Comments and values of a list are those of its current item, so each comparison selects the item
 * first.
 */
#include "dictfixtures.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "fonttoolsxml.h"
#include "realfonts.h"
#include "testpaths.h"

#include <QRegularExpression>
#include <iostream>
#include <set>

namespace {

// Collects failures as text instead of asserting on the spot, so one walk can report on a whole
// font. The count in nodes is one of questions and not of distinct nodes, as a list is asked
// several times.
struct Walk {
    explicit Walk(QZOVffOTFNodeDict &d) : dict(d) {}
    QZOVffOTFNodeDict &dict;
    int nodes = 0;
    std::vector<std::string> failures;

    // Asks for five texts about the node in its present state, so for a list they belong to the
    // selection of the moment. The description is looked up by path, the other four by node.
    void ask(QZOVffNode *node)
    {
        ++nodes;
        const std::string path = node->nodePath().toStdString();
        const QString texts[] = {dict.nodeLabel(node), dict.valueText(node), dict.nodeComment(node),
                                 dict.typeName(node),
                                 dict.nodeDescription(QString::fromLatin1(node->nodePath()))};
        // Must keep the order of texts above, since the loop pairs the two arrays by index.
        const char *what[] = {"label", "value text", "comment", "type name", "description"};
        for (int i = 0; i < 5; ++i)
            if (texts[i].isEmpty())
                failures.push_back(path + ": empty " + what[i]);
    }

    // Goes depth first. A plain node is asked once before its children. A list is asked as it
    // comes, then with sampled items, and its children are fetched again after each selection
    // because they are the children of the current item.
    void visit(QZOVffNode *node)
    {
        ask(node);
        if (auto *list = qobject_cast<QZOVffList *>(node)) {
            const int count = int(list->count());
            std::set<int> items;
            // The first, middle and last item stand for the whole list, and the set drops repeats:
            // a count of 1 gives {0}, 2 gives {0, 1} and 5 gives {0, 2, 4}. An empty list has no
            // samples and is asked without an item.
            if (count > 0)
                items = {0, count / 2, count - 1};
            for (int n : items) {
                // A refused selection is recorded as a failure, and the item is passed over, since
                // the questions below would not be about it.
                if (!list->selectItem(n)) {
                    failures.push_back(node->nodePath().toStdString() + ": item " + std::to_string(n));
                    continue;
                }
                ask(list);
                for (QZOVffNode *child : list->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded))
                    visit(child);
            }
            // Asks once more after the selection is cleared, which also leaves the list without a
            // current item when the walk moves on.
            list->unselectItem();
            ask(list);
            return;
        }
        for (QZOVffNode *child : node->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded))
            visit(child);
    }
};

// Every node of every installed font gets all five texts; the paths without
// a description are the tables that have no key.
TEST(RealFonts, EveryNodeGetsAllFiveTexts)
{
    const std::vector<std::string> fonts = realFonts();
    if (fonts.empty())
        GTEST_SKIP() << "no real fonts installed";
    CatalogueFixture cat{QStringLiteral("en")};
    ASSERT_TRUE(cat.loaded);
    // Gathers the warnings from the walks of all fonts. Missing descriptions are recognised by
    // these and not by empty texts: the walk demands a non-empty description even where the key is
    // missing.
    WarningRecorder warnings;
    int nodes = 0;
    for (const std::string &path : fonts) {
        Walk walk(*cat.dict);
        // The table notes of the walk go to stdout; they are not what is tested here.
        testing::internal::CaptureStdout();
        {
            // The inner block destroys the file before the capture ends, so anything its
            // destructor prints is caught as well.
            QZOVffOTF file(QString::fromStdString(path));
            walk.visit(&file);
        }
        testing::internal::GetCapturedStdout();
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty vector.
        EXPECT_TRUE(walk.failures.empty()) << path << ": " << walk.failures.front();
        // A font that yields hardly any nodes would pass the check above without having shown
        // anything.
        EXPECT_GT(walk.nodes, 20) << path;
        nodes += walk.nodes;
    }
    // A set, because several fonts can miss the same key.
    std::set<std::string> missing;
    // Captures what stands between the braces: "MISSING_DESCRIPTION_ENTRY {GDEF/AttachList/GID}"
    // gives GDEF/AttachList/GID. A warning of any other form does not match, and the assertion in
    // the loop then ends the test.
    static const QRegularExpression line(QStringLiteral("^MISSING_DESCRIPTION_ENTRY \\{(.*)\\}$"));
    for (const QString &w : warnings.lines) {
        const QRegularExpressionMatch m = line.match(w);
        ASSERT_TRUE(m.hasMatch()) << w.toStdString();
        missing.insert(m.captured(1).toStdString());
    }
    std::string report;
    for (const std::string &key : missing)
        report += " {" + key + "}";
    // Printed on success too, so the keys without a description can be seen even when they are all
    // expected.
    std::cout << "[ INFO     ] " << fonts.size() << " fonts, " << nodes << " nodes; without description:" << report
              << std::endl;
    // Only table tags outside the built-in keys miss: every path below a
    // table node, and the tables a font must have, are described. The
    // built-in keys leave out the glyph name field of the CFF glyph list.
    missing.erase("CFF /GlyphInfo/id");
    // The dictionary's keys for 'cmap' stop at its lists: the values of a
    // subtable and of a mapping have none.
    const std::set<std::string> cmapItemValues = {
        "cmap/List/platformID", "cmap/List/encodingID", "cmap/List/format",
        "cmap/List/length", "cmap/List/languageID", "cmap/List/GlyphMapping/Code",
        "cmap/List/GlyphMapping/varSelector", "cmap/List/GlyphMapping/GID"};
    // Those for 'glyf' stop at the lists of a glyph's data.
    const std::set<std::string> glyfItemValues = {
        "glyf/List/glyphData/Components/argument1", "glyf/List/glyphData/Components/argument2",
        "glyf/List/glyphData/Components/flags", "glyf/List/glyphData/Components/glyphindex",
        "glyf/List/glyphData/Components/scale01", "glyf/List/glyphData/Components/scale10",
        "glyf/List/glyphData/Components/xscale", "glyf/List/glyphData/Components/yscale",
        "glyf/List/glyphData/Contours/first", "glyf/List/glyphData/Contours/last",
        "glyf/List/glyphData/Instructions/opcode", "glyf/List/glyphData/Points/flags",
        "glyf/List/glyphData/Points/xoff", "glyf/List/glyphData/Points/yoff"};
    // Those for 'kern' stop at its lists as well.
    const std::set<std::string> kernItemValues = {
        "kern/List/version", "kern/List/length", "kern/List/format", "kern/List/coverage",
        "kern/List/tupleIndex", "kern/List/KerningPairs/left", "kern/List/KerningPairs/right",
        "kern/List/KerningPairs/value"};
    // So do those for the control values and the programs.
    const std::set<std::string> programItemValues = {"cvt /List/Value", "fpgm/Instructions/opcode",
                                                     "prep/Instructions/opcode"};
    // And those for 'GDEF'.
    const std::set<std::string> gdefItemValues = {
        "GDEF/GlyphClassDef/GID", "GDEF/GlyphClassDef/ClassValue", "GDEF/MarkAttachClassDef/GID",
        "GDEF/MarkAttachClassDef/ClassValue", "GDEF/AttachList/GID", "GDEF/AttachList/AttachPoint/PointIndex",
        "GDEF/LigCaretList/GID", "GDEF/LigCaretList/LigGlyph/CaretValueFormat",
        "GDEF/LigCaretList/LigGlyph/CaretCoordinate", "GDEF/LigCaretList/LigGlyph/CaretValuePoint",
        "GDEF/LigCaretList/LigGlyph/DeviceTable/Size", "GDEF/LigCaretList/LigGlyph/DeviceTable/DeltaValue",
        "GDEF/MarkGlyphSetsDef/MarkGlyphSet/GID"};
    // And those of the script, feature and lookup lists of 'GSUB' and 'GPOS'.
    std::set<std::string> layoutItemValues;
    // Combines both tags with every value, which also makes pairs such as GPOS with SubstFormat. A
    // key that does not turn up does no harm, as the sets serve only to skip keys that were found
    // missing.
    for (const char *tag : {"GSUB", "GPOS"})
        for (const char *value : {"ScriptList/ScriptTag", "ScriptList/LangSysCount",
                                  "ScriptList/DefaultLangSys/FeatureIndex/Index", "ScriptList/LangSysList/LangSysTag",
                                  "ScriptList/LangSysList/ReqFeatureIndex", "ScriptList/LangSysList/FeatureCount",
                                  "ScriptList/LangSysList/FeatureIndex/Index", "FeatureList/FeatureTag",
                                  "FeatureList/LookupCount", "FeatureList/LookupIndex/Index", "LookupList/LookupType",
                                  "LookupList/LookupFlag", "LookupList/SubTableCount", "LookupList/MarkFilteringSet",
                                  "LookupList/SubTable/PosFormat", "LookupList/SubTable/SubstFormat"})
            layoutItemValues.insert(std::string(tag) + "/" + value);
    // And those below the subtable nodes of the lookup lists.
    auto subtableValue = [](const std::string &key) {
        // With a start position of 0, rfind can match only at the front of the key, which makes
        // this a prefix test.
        return key.rfind("GSUB/LookupList/SubTable/Substitution/", 0) == 0
            || key.rfind("GPOS/LookupList/SubTable/Positioning/", 0) == 0;
    };
    // And those of the CFF glyph and encoding lists, the elements of the
    // DICT arrays and the values of an FDArray item.
    const std::set<std::string> cffItemValues = {
        "CFF /GlyphInfo/iFD", "CFF /GlyphInfo/hAdv", "CFF /GlyphInfo/left", "CFF /GlyphInfo/bottom",
        "CFF /GlyphInfo/right", "CFF /GlyphInfo/top", "CFF /Encoding/id", "CFF /FontInfo/FDArray/FontName",
        "CFF /FontInfo/FDArray/PaintType", "CFF /FontInfo/FDArray/FontMatrix"};
    auto cffArrayValue = [](const std::string &key) {
        // Accepts keys with this prefix that end in "/Value", six characters, whatever stands
        // between. The size is tested before the subtraction, which would wrap round for a shorter
        // key.
        return key.rfind("CFF /FontInfo/", 0) == 0 && key.size() > 6 && key.compare(key.size() - 6, 6, "/Value") == 0;
    };
    // A missing key that is in none of the sets must be a bare table tag, four characters without
    // a slash. A field that gains a node but no description therefore fails here until it is
    // described or listed above.
    for (const std::string &key : missing) {
        if (cmapItemValues.count(key) || glyfItemValues.count(key) || kernItemValues.count(key)
            || programItemValues.count(key) || gdefItemValues.count(key) || layoutItemValues.count(key)
            || subtableValue(key) || cffItemValues.count(key) || cffArrayValue(key))
            continue;
        EXPECT_EQ(key.find('/'), std::string::npos) << key;
        EXPECT_EQ(key.size(), 4u) << key;
    }
    // A bare tag such as "head" would get through the loop above, so the tables that must be
    // described are checked by name.
    for (const char *required : {"head", "hhea", "maxp", "cmap", "name", "post", "OS2", "hmtx"})
        EXPECT_EQ(missing.count(required), 0u) << required;
}

TEST(RealFonts, FontFileNodesAreLabelled)
{
    CatalogueFixture cat{QStringLiteral("en")};
    QZOVffOTF file(QString::fromLatin1(kLiberationMono));
    // Tested before the nodes below the font are looked up, because those results are passed on
    // without a check of their own.
    QZOVffNode *font = file.findNode("/OTF");
    if (!font)
        GTEST_SKIP() << "font not installed";
    EXPECT_EQ(cat.dict->nodeLabel(&file), QStringLiteral("Root"));
    EXPECT_EQ(cat.dict->nodeLabel(font), QStringLiteral("OpenType Font Format"));
    EXPECT_EQ(cat.dict->nodeLabel(file.findNode("/OTF/head")), QStringLiteral("'head' table"));
    // The trailing space is part of the tag, in the path as well as in the label.
    EXPECT_EQ(cat.dict->nodeLabel(file.findNode("/OTF/cvt ")), QStringLiteral("'cvt ' table"));
    // A slash separates the names in a path, so the node is called OS2, while the label shows the
    // tag in its own spelling.
    EXPECT_EQ(cat.dict->nodeLabel(file.findNode("/OTF/OS2")), QStringLiteral("'OS/2' table"));
    EXPECT_EQ(cat.dict->nodeLabel(file.findNode("/OTF/TDEntry")), QStringLiteral("Table Directory"));
    EXPECT_EQ(cat.dict->valueText(file.findNode("/OTF/head/Struct/macStyle")), QStringLiteral("Regular"));
    EXPECT_EQ(cat.dict->typeName(file.findNode("/OTF/head/Struct/created")), QStringLiteral("LONGDATETIME"));
    EXPECT_EQ(cat.dict->typeName(file.findNode("/OTF/head/Struct/version")), QStringLiteral("Fixed"));

    // A font node named like the second font of a collection counts as the second.
    auto *second = new QZOVffOTFMainNode(nullptr, &file, "OTF2");
    EXPECT_EQ(cat.dict->nodeLabel(second), QStringLiteral("TTFont 2"));
}

// A tag of four zero bytes gives no readable name, so the node goes by its hexadecimal value and
// the label repeats it. The GSUB table of the same file shows that its neighbours keep their usual
// names.
TEST(RealFonts, ATableWhoseTagCannotNameItShowsItsNumber)
{
    CatalogueFixture cat{QStringLiteral("en")};
    QZOVffOTF file(QStringLiteral(KYV_FUZZ_INPUTS "/regressions/nul-tag.ttf"));
    QZOVffNode *table = file.findNode("/OTF/0x00000000");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(cat.dict->nodeLabel(table), QStringLiteral("'0x00000000' table"));
    EXPECT_EQ(cat.dict->nodeLabel(file.findNode("/OTF/GSUB")), QStringLiteral("'GSUB' table"));
}

// One dictionary asked in turn about two files names each file's glyphs as
// a dictionary that only sees that file does; the files name some differently.
TEST(RealFonts, GlyphNamesFollowTheFontOfEachNode)
{
    CatalogueFixture cat{QStringLiteral("en")};
    QZOVffOTF serif(QString::fromLatin1(kFreeSerif));
    QZOVffOTF mono(QString::fromLatin1(kLiberationMono));
    auto *serifGlyphs = qobject_cast<QZOVffList *>(serif.findNode("/OTF/hmtx/List"));
    auto *monoGlyphs = qobject_cast<QZOVffList *>(mono.findNode("/OTF/hmtx/List"));
    if (!serifGlyphs || !monoGlyphs)
        GTEST_SKIP() << "fonts not installed";
    // Selecting and asking go together, since the comment is that of the current item.
    auto commentOf = [](QZOVffOTFNodeDict &dict, QZOVffList *list, int item) {
        list->selectItem(item);
        return dict.nodeComment(list);
    };
    // These two serve as references: each is asked about one file throughout, so nothing
    // remembered from the other font can enter its answers.
    QZOVffOTFNodeDict serifOnly;
    QZOVffOTFNodeDict monoOnly;
    int differ = 0;
    // The shared dictionary changes files twice per item, so glyph names kept from the font asked
    // before would differ from the reference. Starting at 1 leaves out the first glyph.
    for (int item = 1; item < 40; ++item) {
        const QString serifName = commentOf(serifOnly, serifGlyphs, item);
        const QString monoName = commentOf(monoOnly, monoGlyphs, item);
        EXPECT_EQ(commentOf(*cat.dict, serifGlyphs, item), serifName) << item;
        EXPECT_EQ(commentOf(*cat.dict, monoGlyphs, item), monoName) << item;
        differ += serifName != monoName;
    }
    // If both fonts gave the same comments for these items, the comparisons above could not reveal
    // a mix-up.
    EXPECT_GT(differ, 0);
}

} // namespace

namespace {

// What fontTools reads of a GSUB or GPOS table: tags in record order, the
// feature indices of each language system, lookup types and each feature's
// lookup indices.
struct LayoutTags {
    // The position in langSys counts the default system too, so it is not the item number in
    // LangSysList.
    struct LangSys {
        std::string tag; // empty for the default one
        std::vector<int> features;
    };
    struct Script {
        std::string tag;
        std::vector<LangSys> langSys;
    };
    std::vector<Script> scripts;
    // The position here is the feature index that the language systems refer to.
    std::vector<std::string> features;
    // Runs parallel to features: entry f holds the lookup indices of features[f].
    std::vector<std::vector<int>> featureLookups;
    // The position here is the lookup index that featureLookups refers to.
    std::vector<int> lookupTypes;
};

// Reads the XML line by line without tracking the nesting: a value goes to the script, language
// system or feature added last. This works because a record's opening element comes before its
// contents; calling back() on a tag without its record would hit an empty vector.
LayoutTags fontToolsLayoutTags(const std::string &font, const char *table)
{
    LayoutTags t;
    // Group 1 is the element name, group 3 the index and group 5 the value, so a FeatureIndex
    // element with index 0 and value 5 gives "FeatureIndex", "0" and "5". Closing elements do not
    // match, as a slash is no word character. Spaces inside the value are kept, which tags such as
    // 'DEU ' need.
    static const QRegularExpression element(QStringLiteral("^\\s*<(\\w+)( index=\"(\\d+)\")?( value=\"([^\"]*)\")?"));
    const QStringList lines = QString::fromStdString(fontToolsTableXml(font, table)).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = element.match(line);
        if (!m.hasMatch())
            continue;
        const QString name = m.captured(1);
        const std::string value = m.captured(5).toStdString();
        // Names are compared whole, so ReqFeatureIndex is not mistaken for FeatureIndex.
        if (name == QLatin1String("ScriptRecord"))
            t.scripts.push_back({});
        else if (name == QLatin1String("ScriptTag"))
            t.scripts.back().tag = value;
        else if (name == QLatin1String("DefaultLangSys") || name == QLatin1String("LangSysRecord"))
            t.scripts.back().langSys.push_back({});
        else if (name == QLatin1String("LangSysTag"))
            t.scripts.back().langSys.back().tag = value;
        else if (name == QLatin1String("FeatureIndex"))
            t.scripts.back().langSys.back().features.push_back(std::stoi(value));
        else if (name == QLatin1String("FeatureRecord"))
            t.featureLookups.emplace_back();
        else if (name == QLatin1String("FeatureTag"))
            t.features.push_back(value);
        // Contextual rules name lookups too, without an index of their own.
        else if (name == QLatin1String("LookupListIndex") && m.hasCaptured(3) && !t.featureLookups.empty())
            t.featureLookups.back().push_back(std::stoi(value));
        else if (name == QLatin1String("LookupType"))
            t.lookupTypes.push_back(std::stoi(value));
    }
    return t;
}

// A missing list and a refused item both give a text that holds the item and the path, so a failed
// comparison says where it happened.
QString itemComment(QZOVffOTFNodeDict &dict, QZOVffNode *root, const std::string &path, int item)
{
    auto *list = qobject_cast<QZOVffList *>(root->findNode(path.c_str()));
    if (!list || !list->selectItem(item))
        return QStringLiteral("(no item %1 of %2)").arg(item).arg(QString::fromStdString(path));
    return dict.nodeComment(list);
}

// The comment that a one-item list of the same name gives the tag or type,
// in a table built by hand.
QString commentOfValue(QZOVffOTFNodeDict &dict, const char *table, const char *listName, const char *field,
                       int value)
{
    // The expected text comes from the dictionary itself, given the value that fontTools read.
    // Comparing it with the comment on the font's own item tests that the right value was taken
    // from the font, and not how the name is worded.
    FixtureFile root;
    auto *t = new FixtureTable(new FixtureNode(&root, "OTF"), table, table);
    FixtureList *list = tagList(t, listName, field, {value});
    list->selectItem(0);
    return dict.nodeComment(list);
}

// The cast serves the fixture lists, which take their values as int.
int tagValue(const std::string &text)
{
    return int(SfntStringToTag(text.c_str()));
}

// The layout comments of real fonts name the scripts, languages, features and
// lookups that fontTools reads at the same places.
TEST(RealFonts, LayoutCommentsAgreeWithFontTools)
{
    CatalogueFixture cat{QStringLiteral("en")};
    // Counts the feature and lookup index comparisons, so a run that found no font or no layout
    // table ends as skipped and not as passed.
    int checked = 0;
    for (const char *font : {kFreeSerif, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
        QZOVffOTF file(QString::fromLatin1(font));
        for (const char *table : {"GSUB", "GPOS"}) {
            const std::string base = std::string("/OTF/") + table + "/";
            // Null when the font has no such table, or when the file is not there at all.
            if (!file.findNode(base.c_str()))
                continue;
            const LayoutTags t = fontToolsLayoutTags(font, table);
            // The table node exists, so an empty result means that the XML gave nothing. Without
            // this check the loops below would have nothing to compare.
            ASSERT_FALSE(t.scripts.empty()) << font << " " << table;
            for (size_t s = 0; s < t.scripts.size(); ++s) {
                const std::string script = base + "ScriptList";
                EXPECT_EQ(itemComment(*cat.dict, &file, script, int(s)),
                          commentOfValue(*cat.dict, table, "ScriptList", "ScriptTag", tagValue(t.scripts[s].tag)));
                // Numbers the tagged systems alone, because the default one lives in a list of its
                // own. For a script with the default, 'DEU ' and 'TRK ', the items are
                // DefaultLangSys 0, LangSysList 0 and LangSysList 1.
                int langIndex = 0;
                for (const LayoutTags::LangSys &l : t.scripts[s].langSys) {
                    const bool isDefault = l.tag.empty();
                    const std::string langList =
                        script + "#" + std::to_string(s) + (isDefault ? "/DefaultLangSys" : "/LangSysList");
                    const int item = isDefault ? 0 : langIndex++;
                    if (!isDefault) {
                        // commentOfValue puts its list right below the table, but LangSysList
                        // belongs below a script item, so the reference for a language is built
                        // here.
                        FixtureFile root;
                        auto *fixture = new FixtureTable(new FixtureNode(&root, "OTF"), table, table);
                        new FixtureList(fixture, "ScriptList", 1, [&l](FixtureList *list, uint32_t) {
                            tagList(list, "LangSysList", "LangSysTag", {tagValue(l.tag)});
                        });
                        const std::string fixturePath = std::string("/OTF/") + table + "/ScriptList#0/LangSysList";
                        EXPECT_EQ(itemComment(*cat.dict, &file, langList, item),
                                  itemComment(*cat.dict, &root, fixturePath, 0));
                    }
                    // Gives, for example, "/OTF/GSUB/ScriptList#0/LangSysList#1/FeatureIndex".
                    const std::string indices = langList + "#" + std::to_string(item) + "/FeatureIndex";
                    for (size_t k = 0; k < l.features.size(); ++k) {
                        const int feature = l.features[k];
                        // Guards the subscripts below. The cast turns a negative index into a huge
                        // number, which fails too.
                        ASSERT_LT(size_t(feature), t.features.size());
                        // For 'liga' this makes "'liga', Standard Ligatures": the quoted tag, then
                        // the text that a feature list item with the same tag gets.
                        const QString expected = QStringLiteral("'%1', ").arg(QString::fromStdString(t.features[size_t(feature)]))
                                                 + commentOfValue(*cat.dict, table, "FeatureList", "FeatureTag",
                                                                  tagValue(t.features[size_t(feature)]));
                        EXPECT_EQ(itemComment(*cat.dict, &file, indices, int(k)), expected) << indices << " #" << k;
                        ++checked;
                    }
                }
            }
            // Follows the second link, from a feature to its lookups. The comment on an index must
            // give the type of the lookup it points to, for example "lookup type 6, chaining
            // contextual substitution" in GSUB.
            for (size_t f = 0; f < t.features.size(); ++f) {
                const std::string lookups = base + "FeatureList#" + std::to_string(f) + "/LookupIndex";
                for (size_t k = 0; k < t.featureLookups[f].size(); ++k) {
                    const int lookup = t.featureLookups[f][k];
                    ASSERT_LT(size_t(lookup), t.lookupTypes.size());
                    const int type = t.lookupTypes[size_t(lookup)];
                    EXPECT_EQ(itemComment(*cat.dict, &file, lookups, int(k)),
                              QStringLiteral("lookup type %1, ").arg(type)
                                  + commentOfValue(*cat.dict, table, "LookupList", "LookupType", type))
                        << lookups << " #" << k;
                    ++checked;
                }
            }
        }
    }
    if (!checked)
        GTEST_SKIP() << "no layout tables in the installed fonts";
}

} // namespace

// Variation sequences of a real format 14 subtable: ", default" exactly for
// the sequences fontTools lists without a glyph of their own.
TEST(RealFonts, VariationSequencesSayWhetherTheyAreDefault)
{
    CatalogueFixture cat{QStringLiteral("en")};
    const char *font = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    // fontTools' own reading of the subtable, one "code selector D|N" line per
    // sequence (its XML of a CJK cmap takes seconds).
    const std::string cmd = std::string("/usr/bin/python3 -c \"from fontTools.ttLib import TTFont\n"
                                        "f = TTFont('") + font + "', fontNumber=0, lazy=True)\n"
                            "t = [t for t in f['cmap'].tables if t.format == 14][0]\n"
                            "for s, l in t.uvsDict.items():\n"
                            "    for c, g in l: print(c, s, 'D' if g is None else 'N')\n\"";
    // Both sets hold pairs of code and selector, and defaults is a subset of all.
    std::set<std::pair<uint32_t, uint32_t>> defaults, all;
    // popen succeeds as soon as the shell can be started. If Python fails, there are too few
    // lines, which the size checks after the loop catch.
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    unsigned code = 0, selector = 0;
    char kind = 0;
    // The space before %c skips the blank in front of the letter. The loop ends at the first read
    // that yields fewer than three values, as at the end of the output.
    while (fscanf(p, "%u %u %c", &code, &selector, &kind) == 3) {
        all.insert({code, selector});
        if (kind == 'D')
            defaults.insert({code, selector});
    }
    pclose(p);
    // Together these demand many default sequences and at least one other, so a dictionary that
    // gave the same answer for every item could not pass.
    ASSERT_GT(defaults.size(), 1000u);
    ASSERT_GT(all.size(), defaults.size());

    QZOVffOTF file(QString::fromLatin1(font));
    // OTF1 is the first font of the collection, the one that fontNumber=0 opens. Item 2 of the
    // cmap list has to be the format 14 subtable, and the comparison of the counts guards against
    // reading another.
    const std::string list = "/TTC/OTF1/cmap/List#2/GlyphMapping";
    auto *mappings = qobject_cast<QZOVffList *>(file.findNode(list.c_str()));
    ASSERT_NE(mappings, nullptr);
    ASSERT_EQ(mappings->count(), all.size());
    size_t saidDefault = 0;
    for (uint32_t n = 0; n < mappings->count(); ++n) {
        ASSERT_TRUE(mappings->selectItem(int(n)));
        // Read from the item just selected, with code before selector as in the sets; the other
        // order would find nothing.
        const std::pair<uint32_t, uint32_t> key{uint32_t(mappings->intValue("Code")),
                                                uint32_t(mappings->intValue("varSelector"))};
        const QString comment = cat.dict->nodeComment(mappings);
        // The comma and space are needed to tell the two endings apart: ", non-default" also ends
        // in "default", but not in ", default".
        const bool isDefault = comment.endsWith(QLatin1String(", default"));
        EXPECT_TRUE(isDefault || comment.endsWith(QLatin1String(", non-default"))) << comment.toStdString();
        EXPECT_EQ(isDefault, defaults.count(key) == 1) << std::hex << key.first << " " << key.second;
        saidDefault += isDefault;
    }
    // The total catches a list that repeats a default sequence in place of a non-default one: the
    // count would be right and each item would pass by itself.
    EXPECT_EQ(saidDefault, defaults.size());
}
