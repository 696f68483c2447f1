// fearoundtrip_dump export FONT MEMBER OUT.fea NAMES.txt: font MEMBER of FONT
// exported whole as a feature file through the font node (as the export
// command does), and the glyph names the file uses, one a line.
// fearoundtrip_dump import FONT FEA: FEA imported into FONT (GDEF, GPOS and
// GSUB, no dialog) and FONT saved; prints the import's error text, if any,
// and exits 1 then. tests/exchange/fea/fealocales.py drives both.
#include "benchlayouttables.h"
#include "featureexport.h"
#include "fontexchange.h"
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

#include <QApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

int exportFont(const char *path, int member, const char *fea, const char *names)
{
    QZOVffOTF file(QString::fromLocal8Bit(path), 1);
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, member);
    if (!font) {
        std::fprintf(stderr, "cannot open font %d of %s\n", member, path);
        return 1;
    }
    Tables t(font);
    const QString error = exportFeatureFile(QZOVffXNode(font), t.base, t.gdef, t.gpos, t.gsub, t.name,
                                            QString::fromLocal8Bit(fea));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    int count = 0;
    char **list = font->allocGlyphNames(&count);
    std::ofstream out(names);
    for (int g = 0; g < count; ++g)
        out << list[g] << "\n";
    QZOVffOTFMainNode::freeGlyphNames(list, count);
    return out ? 0 : 1;
}

int importInto(const char *path, const char *fea)
{
    QZOVffOTF file(QString::fromLocal8Bit(path));
    if (!file.fontNode(0)) {
        std::fprintf(stderr, "cannot open %s\n", path);
        return 1;
    }
    const QString error = importFeatureFile(QZOVffXNode(file.fontNode(0)), 0, QString::fromLocal8Bit(fea), 2 | 4 | 8);
    if (!error.isEmpty()) {
        std::printf("import failed: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    file.storeChildren();
    if (file.lastSaveStatus() != 0) {
        std::printf("save failed with status %d\n", file.lastSaveStatus());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 6 && std::strcmp(argv[1], "export") == 0)
        return exportFont(argv[2], std::atoi(argv[3]), argv[4], argv[5]);
    if (argc == 4 && std::strcmp(argv[1], "import") == 0)
        return importInto(argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s export FONT MEMBER OUT.fea NAMES.txt | import FONT FEA\n", argv[0]);
    return 2;
}
