#include "dictfixtures.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "realfonts.h"

#include <QRegularExpression>
#include <iostream>
#include <set>

namespace {

struct Walk {
    explicit Walk(QZOVffOTFNodeDict &d) : dict(d) {}
    QZOVffOTFNodeDict &dict;
    int nodes = 0;
    std::vector<std::string> failures;

    void ask(QZOVffNode *node)
    {
        ++nodes;
        const std::string path = node->nodePath().toStdString();
        const QString texts[] = {dict.nodeLabel(node), dict.valueText(node), dict.nodeComment(node),
                                 dict.typeName(node),
                                 dict.nodeDescription(QString::fromLatin1(node->nodePath()))};
        const char *what[] = {"label", "value text", "comment", "type name", "description"};
        for (int i = 0; i < 5; ++i)
            if (texts[i].isEmpty())
                failures.push_back(path + ": empty " + what[i]);
    }

    void visit(QZOVffNode *node)
    {
        ask(node);
        if (auto *list = qobject_cast<QZOVffList *>(node)) {
            const int count = int(list->count());
            std::set<int> items;
            if (count > 0)
                items = {0, count / 2, count - 1};
            for (int n : items) {
                if (!list->selectItem(n)) {
                    failures.push_back(node->nodePath().toStdString() + ": item " + std::to_string(n));
                    continue;
                }
                ask(list);
                for (QZOVffNode *child : list->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded))
                    visit(child);
            }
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
    WarningRecorder warnings;
    int nodes = 0;
    for (const std::string &path : fonts) {
        Walk walk(*cat.dict);
        // The table notes of the walk go to stdout; they are not what is tested here.
        testing::internal::CaptureStdout();
        {
            QZOVffOTF file(QString::fromStdString(path));
            walk.visit(&file);
        }
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(walk.failures.empty()) << path << ": " << walk.failures.front();
        EXPECT_GT(walk.nodes, 20) << path;
        nodes += walk.nodes;
    }
    std::set<std::string> missing;
    static const QRegularExpression line(QStringLiteral("^MISSING_DESCRIPTION_ENTRY \\{(.*)\\}$"));
    for (const QString &w : warnings.lines) {
        const QRegularExpressionMatch m = line.match(w);
        ASSERT_TRUE(m.hasMatch()) << w.toStdString();
        missing.insert(m.captured(1).toStdString());
    }
    std::string report;
    for (const std::string &key : missing)
        report += " {" + key + "}";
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
        return key.rfind("GSUB/LookupList/SubTable/Substitution/", 0) == 0
            || key.rfind("GPOS/LookupList/SubTable/Positioning/", 0) == 0;
    };
    for (const std::string &key : missing) {
        if (cmapItemValues.count(key) || glyfItemValues.count(key) || kernItemValues.count(key)
            || programItemValues.count(key) || gdefItemValues.count(key) || layoutItemValues.count(key)
            || subtableValue(key))
            continue;
        EXPECT_EQ(key.find('/'), std::string::npos) << key;
        EXPECT_EQ(key.size(), 4u) << key;
    }
    for (const char *required : {"head", "hhea", "maxp", "cmap", "name", "post", "OS2", "hmtx"})
        EXPECT_EQ(missing.count(required), 0u) << required;
}

TEST(RealFonts, FontFileNodesAreLabelled)
{
    CatalogueFixture cat{QStringLiteral("en")};
    QZOVffOTF file(QString::fromLatin1(kLiberationMono));
    QZOVffNode *font = file.findNode("/OTF");
    if (!font)
        GTEST_SKIP() << "font not installed";
    EXPECT_EQ(cat.dict->nodeLabel(&file), QStringLiteral("Root"));
    EXPECT_EQ(cat.dict->nodeLabel(font), QStringLiteral("OpenType Font Format"));
    EXPECT_EQ(cat.dict->nodeLabel(file.findNode("/OTF/head")), QStringLiteral("'head' table"));
    EXPECT_EQ(cat.dict->nodeLabel(file.findNode("/OTF/cvt ")), QStringLiteral("'cvt ' table"));
    EXPECT_EQ(cat.dict->nodeLabel(file.findNode("/OTF/TDEntry")), QStringLiteral("Table Directory"));
    EXPECT_EQ(cat.dict->valueText(file.findNode("/OTF/head/Struct/macStyle")), QStringLiteral("Regular"));
    EXPECT_EQ(cat.dict->typeName(file.findNode("/OTF/head/Struct/created")), QStringLiteral("LONGDATETIME"));
    EXPECT_EQ(cat.dict->typeName(file.findNode("/OTF/head/Struct/version")), QStringLiteral("Fixed"));

    // A font node named like the second font of a collection counts as the second.
    auto *second = new QZOVffOTFMainNode(nullptr, &file, "OTF2");
    EXPECT_EQ(cat.dict->nodeLabel(second), QStringLiteral("TTFont 2"));
}

} // namespace
