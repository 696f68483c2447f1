// Fonts that fontTools builds (resavefonts.py: variable fonts from feaLib's
// variable syntax and from varLib's masters, and a font of empty coverages
// and class definitions), opened as the node tree with every node loaded
// and every table marked changed, so that each table with a codec is
// encoded again from what its decoder made of it, and saved: fontTools
// reads every table of the saved font as in the source, ots accepts both
// and HarfBuzz shapes both alike at several weights.
#include "fontcopies.h"
#include "nodefixtures.h"
#include "pythonrun.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffuglnode.h"
#include "testpaths.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

const std::string kResaveFonts = std::string(KYV_SOURCE_DIR) + "/tests/tables/resavefonts.py";

void markTreeChanged(QZOVffNode *node)
{
    node->setChanged(node->nodePath());
    for (QZOVffNode *c : node->childNodes(QZOVffNode::ChildrenIfLoaded))
        markTreeChanged(c);
}

// Every table with a codec of the font marked changed, so that the save
// encodes it again: not 'loca', which the encoder of 'glyf' writes, nor a
// table without a codec, which no edit reaches.
std::vector<std::string> markTablesChanged(QZOVffOTF *file)
{
    std::vector<std::string> marked;
    QZOVffOTFMainNode *font = file->fontNode(0);
    if (!font)
        return marked;
    for (QZOVffNode *c : font->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded)) {
        auto *table = qobject_cast<QZOVffOTFTabNode *>(c);
        if (!table || qobject_cast<QZOVffUGLLocaNode *>(table)
            || table->metaObject() == &QZOVffOTFExtTable::staticMetaObject)
            continue;
        table->ensureLoaded();
        markTreeChanged(table);
        marked.push_back(table->name().toStdString());
    }
    return marked;
}

// The font at path with its whole tree loaded, every table marked changed
// and saved as saved; the messages of the open and the save, the tables
// marked and the save's status. Each of the formats paths names a device
// table's DeltaFormat that shows a variation index.
std::string savedWhole(const QString &path, const QString &saved, const std::vector<QByteArray> &formats,
                       std::vector<int> *shown, std::vector<std::string> *marked, int *status)
{
    StdoutCapture out;
    QZOVffOTF file(path);
    QString xml;
    QTextStream stream(&xml);
    file.dumpXml(stream, -1);
    for (const QByteArray &at : formats)
        shown->push_back(file.intValue(at.constData()));
    *marked = markTablesChanged(&file);
    *status = file.saveAs(saved) == 1 ? int(file.lastSaveStatus()) : -1;
    return out.take();
}

} // namespace

// The fonts of the script, built once into a folder of their own.
class ResaveFonts : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_built = runPythonFile(kResaveFonts, {"build", QFile::encodeName(s_dir->path()).toStdString()});
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // Saves the font whole and compares it with its source; tables lists
    // those that must have gone through their encoders.
    static void resaved(const char *name, std::initializer_list<const char *> tables,
                        const std::vector<QByteArray> &formats = {})
    {
        SCOPED_TRACE(name);
        ASSERT_EQ(s_built, "feavar.ttf varlib.ttf emptyparts.ttf\n");
        const QString path = s_dir->filePath(QFileInfo(QString::fromLatin1(name)).fileName());
        if (!QFile::exists(path))
            ASSERT_TRUE(QFile::copy(QString::fromLatin1(name), path)) << name;
        const QString saved = s_dir->filePath(QStringLiteral("saved-") + QFileInfo(path).fileName());
        int status = -1;
        std::vector<std::string> marked;
        std::vector<int> shown;
        const std::string log = savedWhole(path, saved, formats, &shown, &marked, &status);
        EXPECT_EQ(status, 0) << log;
        for (size_t i = 0; i < formats.size(); ++i)
            EXPECT_EQ(shown[i], 0x8000) << formats[i].constData();
        EXPECT_EQ(log.find("[ERROR]"), std::string::npos) << log;
        EXPECT_EQ(log.find("unexpected DeltaFormat"), std::string::npos) << log;
        for (const char *tag : tables) {
            EXPECT_NE(std::find(marked.begin(), marked.end(), tag), marked.end()) << tag;
            EXPECT_NE(log.find(std::string("Intern to extern conversion of '") + tag + "'"), std::string::npos)
                << tag << log;
        }
        EXPECT_EQ(runPythonFile(kResaveFonts, {"compare", QFile::encodeName(path).toStdString(),
                                               QFile::encodeName(saved).toStdString()}),
                  "same\n");
    }

    static QTemporaryDir *s_dir;
    static std::string s_built;
};

QTemporaryDir *ResaveFonts::s_dir = nullptr;
std::string ResaveFonts::s_built;

// Variation indices on value records of every kind of adjustment and on
// every kind of anchor, ligature carets and BASE coordinates of format 3,
// and GDEF's item variation store, in fonts that fontTools builds and in a
// variable font that set-up installs.
TEST_F(ResaveFonts, VariableFontsReadAsBuilt)
{
    const QByteArray lookups = "/OTF/GPOS/LookupList";
    // The tree shows them as fields: value records of single and pair
    // adjustments, anchors and ligature carets.
    resaved("feavar.ttf", {"GPOS", "GSUB", "cmap"},
            {lookups + "#2/SubTable#1/Positioning/GIDValues#0/XPlcDevTab#0/DeltaFormat",
             lookups + "#5/SubTable#0/Positioning/BaseArray#0/BaseAnchor#0/XDevTab#0/DeltaFormat"});
    resaved("varlib.ttf", {"GPOS", "GSUB", "BASE", "cmap"},
            {lookups + "#0/SubTable#0/Positioning/GIDPairValues#1/XAdvDev1Tab#0/DeltaFormat",
             lookups + "#0/SubTable#1/Positioning/ClassPairValues#1/XAdvDev1Tab#0/DeltaFormat",
             "/OTF/GDEF/LigCaretList#0/LigGlyph#0/DeviceTable#0/DeltaFormat"});
    // Set-up's Inter: 16,700 kerning pairs with variation indices in one
    // subtable.
    resaved("/usr/share/fonts/truetype/inter-vf/Inter.var.ttf", {"GPOS", "GSUB", "cmap"});
}

// Coverages and class definitions without a glyph in every subtable type.
TEST_F(ResaveFonts, EmptyCoveragesAndClassesReadAsBuilt)
{
    resaved("emptyparts.ttf", {"GPOS", "GSUB"});
}
