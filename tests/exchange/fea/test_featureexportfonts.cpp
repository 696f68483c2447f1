// Real fonts exported as feature files through the font node and compiled
// back by fontTools' feaLib: the tables it builds must say what the font's
// own tables say, glyph by glyph.
#include <gtest/gtest.h>

#include "featureexport.h"
#include "pythonrun.h"
#include "testpaths.h"

#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffxnode.h"

#include "layoutdecode.h"
#include "layoutrelease.h"
#include "sfntbase.h"
#include "sfntfile.h"
#include "sfntgdef.h"
#include "sfntname.h"
#include "sfntnum.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

struct ExportedFont {
    std::string fea, names;
};

// The records of the named tables of font n, released together.
struct FontTables {
    BaseTables *base = nullptr;
    GdefTables *gdef = nullptr;
    LayoutTable *gpos = nullptr;
    LayoutTable *gsub = nullptr;
    NameTable *name = nullptr;
    explicit FontTables(QZOVffOTFMainNode *font)
    {
        SfntTableEntry *e = nullptr;
        auto has = [&](const char *tag) { return font->findTable(SfntStringToTag(tag), &e) == 0 && e; };
        if (has("BASE"))
            EXPECT_EQ(SfntExtIntBaseHeader(e->data, e->length, &base), 0);
        if (has("GDEF"))
            EXPECT_EQ(SfntExtIntGdefTables(e->data, e->length, &gdef), 0);
        if (has("GPOS"))
            EXPECT_EQ(SfntExtIntGpos(e->data, e->length, &gpos), 0);
        if (has("GSUB"))
            EXPECT_EQ(SfntExtIntGsub(e->data, e->length, &gsub), 0);
        if (has("name"))
            EXPECT_EQ(SfntExtIntName(e->data, e->length, &name), 0);
    }
    ~FontTables()
    {
        SfntFreeBaseRecord(&base);
        SfntFreeGdefClassDefs(&gdef);
        freeGposTable(&gpos);
        freeGsubTable(&gsub);
        SfntFreeName(&name);
    }
};

// Exports font n of the file (without GSUB unless asked) and writes the
// glyph names the file uses, one a line.
ExportedFont exportFont(const char *path, int n, bool withGsub, const QTemporaryDir &dir)
{
    QZOVffOTF file(QString::fromLatin1(path), 1);
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, n);
    EXPECT_NE(font, nullptr);
    if (!font)
        return {};
    ExportedFont out{dir.filePath(QStringLiteral("font.fea")).toStdString(),
                     dir.filePath(QStringLiteral("names.txt")).toStdString()};
    FontTables t(font);
    const QString error = exportFeatureFile(QZOVffXNode(font), t.base, t.gdef, t.gpos, withGsub ? t.gsub : nullptr,
                                            t.name, QString::fromStdString(out.fea));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    int count = 0;
    char **names = font->allocGlyphNames(&count);
    std::ofstream list(out.names);
    for (int g = 0; g < count; ++g)
        list << names[g] << "\n";
    QZOVffOTFMainNode::freeGlyphNames(names, count);
    return out;
}

std::string script(const char *name)
{
    std::ifstream in(std::string(KYV_SOURCE_DIR) + "/tests/exchange/fea/" + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FeatureExportFonts, FeaLibRebuildsTheFontsPositioningDefinitionsBaselinesAndNames)
{
    const struct {
        const char *font;
        int member;
        const char *tables;
    } cases[] = {
        {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 0, "GPOS,GDEF,name"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, "GPOS,GDEF,name"},
        {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 0, "GPOS,GDEF,name"},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0, "GPOS,GDEF,BASE,name"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.font);
        QTemporaryDir dir;
        const ExportedFont out = exportFont(k.font, k.member, false, dir);
        const std::string result = runPython(script("fearoundtrip.py"),
                                             {k.font, std::to_string(k.member), out.fea, out.names, k.tables});
        EXPECT_EQ(result.substr(0, 2), "ok") << result;
        std::printf("%s\n", result.c_str());
    }
}

} // namespace
