// Real fonts exported as feature files by the program's writer and compiled
// back by the program's own import: every file the export writes must import.
#include <gtest/gtest.h>

#include "featureexport.h"
#include "featurefonttables.h"
#include "featureimport.h"
#include "qzovclipboard.h"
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
#include <QTemporaryDir>

#include <string>

namespace {

// Asks only that the compiler accepts the exported text and yields something; the compiled tables
// are not compared with the font's own.
TEST(FeatureImportFonts, EveryExportImportsBack)
{
    const struct {
        const char *font;
        // Index of the font within its file, used both to find the node and for the import; the
        // .ttc collection is tested with its first font.
        int member;
    } cases[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},
        {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 0},
        {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 0},
        {"/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf", 0},
        {"/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf", 0},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", 0},
        {"/usr/share/fonts/truetype/inter-vf/Inter.var.ttf", 0},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0},
        // A glyph named "87", which the export leaves out.
        {"/usr/share/fonts/opentype/freefont/FreeSans.otf", 0},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.font);
        QTemporaryDir dir;
        const QString fea = dir.filePath(QStringLiteral("font.fea"));
        QZOVffOTF file(QString::fromLatin1(k.font), 1);
        QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, k.member);
        ASSERT_NE(font, nullptr);
        {
            // The tables in t serve the export alone, so the block releases them before the import
            // starts.
            FontTables t(font);
            EXPECT_EQ(exportFeatureFile(QZOVffXNode(font), t.base, t.gdef, t.gpos, t.gsub, t.name, fea).toStdString(),
                      "");
        }
        // The temporary directory vanishes with each round, so this variable can name a directory
        // that keeps the results. completeBaseName cuts at the last dot, so Inter.var.ttf gives
        // Inter.var.fea. QFile::copy does not overwrite, so a .fea file from an earlier run stays.
        if (const char *keep = getenv("KYV_KEEP_FEA")) {
            const QString base = QString::fromLocal8Bit(keep) + QLatin1Char('/')
                                 + QFileInfo(QString::fromLatin1(k.font)).completeBaseName();
            QFile::copy(fea, base + QStringLiteral(".fea"));
            font->writeFormat(QFile::encodeName(base + QStringLiteral(".n2g")).constData(), "n2g");
        }
        QList<QZOVClipboard> imported;
        EXPECT_EQ(compileFeatureTables(QZOVffXNode(font), k.member, 31, fea, imported).toStdString(), "");
        // An import that finished without an error but produced no table would otherwise pass.
        EXPECT_FALSE(imported.isEmpty());
    }
}

} // namespace
