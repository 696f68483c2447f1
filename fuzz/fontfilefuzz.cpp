// Feeds any bytes to the font file node the way a user works on a file from
// anywhere: open, browse every node, dump, change everything, save elsewhere.
#include "fontfilefuzz.h"

#include "layoutdecode.h"
#include "layoutencode.h"
#include "layoutrelease.h"
#include "qzovapplication.h"
#include "qzovfffile.h"
#include "qzovfilefactory.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "ttcfile.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdlib>
#include <cstring>

namespace {

int fuzzArgc = 1;
char fuzzArg0[] = "pivra";
char *fuzzArgv[] = {fuzzArg0, nullptr};

struct FuzzPlace {
    QTemporaryDir dir;
    QString input(bool collection) const
    {
        return dir.filePath(collection ? QStringLiteral("input.ttc") : QStringLiteral("input.ttf"));
    }
    QString output(bool collection) const
    {
        return dir.filePath(collection ? QStringLiteral("output.ttc") : QStringLiteral("output.ttf"));
    }
};

// Both live as long as the process: libFuzzer never returns from its loop.
FuzzPlace *fuzzPlace()
{
    static FuzzPlace *place = nullptr;
    if (!place) {
        if (!QCoreApplication::instance()) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            new QZOVApplication(fuzzArgc, fuzzArgv);
        }
        place = new FuzzPlace;
        // Never the settings of whoever runs the fuzzer.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, place->dir.filePath(QStringLiteral("config")));
    }
    return place;
}

void markLoadedChanged(QZOVffNode *node)
{
    node->setChanged(node->nodePath());
    for (QZOVffNode *c : node->childNodes(QZOVffNode::ChildrenIfLoaded))
        markLoadedChanged(c);
}

// The layout tables have no node of their own yet, so the model's decoders
// and encoders are driven here directly: decode, encode as saving does
// (again with extension lookups on overflow), decode what was written.
void fuzzLayoutTables(SfntFont *font)
{
    for (const char *tag : {"GSUB", "GPOS"}) {
        SfntTableEntry *e = nullptr;
        if (!font || !SfntFindTable(font, SfntStringToTag(tag), &e) || !e->data)
            continue;
        const bool gpos = tag[1] == 'P';
        auto decode = [gpos](const uint8_t *bytes, size_t length, LayoutTable **table) {
            return gpos ? SfntExtIntGpos(bytes, length, table) : SfntExtIntGsub(bytes, length, table);
        };
        auto release = [gpos](LayoutTable **table) { gpos ? freeGposTable(table) : freeGsubTable(table); };
        LayoutTable *table = nullptr;
        if (decode(e->data, e->length, &table) == SFNT_OK && table) {
            for (int mode = 0; mode < 2; ++mode) {
                uint8_t *out = nullptr;
                uint32_t length = e->length;
                const SfntStatus rc = gpos ? SfntIntExtGposExtended(mode, table, &out, &length)
                                           : SfntIntExtGsubExtended(mode, table, &out, &length);
                if (rc == SFNT_OK && out) {
                    LayoutTable *again = nullptr;
                    decode(out, length, &again);
                    release(&again);
                }
                free(out);
                if (rc != SFNT_OFFSET_OVERFLOW)
                    break;
            }
        }
        release(&table);
    }
}

void fuzzLayoutTablesOf(const QString &path, bool collection)
{
    const QByteArray name = QFile::encodeName(path);
    if (collection) {
        TTCFont *ttc = nullptr;
        TTCRead(&ttc, name.constData());
        if (ttc && ttc->header)
            for (uint32_t i = 0; i < ttc->header->numFonts && i < TTC_MAX_FONTS; ++i)
                fuzzLayoutTables(ttc->header->fonts[i]);
        TTCClose(&ttc);
    } else {
        SfntFont *font = nullptr;
        // A warning leaves a usable font.
        SfntRead(&font, name.constData());
        fuzzLayoutTables(font);
        SfntClose(&font);
    }
}

} // namespace

FuzzOutcome fuzzFontFile(const uint8_t *data, size_t size)
{
    FuzzOutcome outcome = FuzzNotOpened;
    FuzzPlace *place = fuzzPlace();
    int level = 0;
    QZOVApplication *app = QZOVApplication::instance();
    if (app) {
        level = app->messageLevel();
        app->setMessageLevel(0);
    }
    const bool collection = size >= 4 && memcmp(data, "ttcf", 4) == 0;
    const QString input = place->input(collection), output = place->output(collection);
    {
        QFile f(input);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QFile::remove(output);
    fuzzLayoutTablesOf(input, collection);
    if (QZOVffFile *file = createFileNode(input)) {
        QString xml;
        QTextStream out(&xml);
        file->dumpXml(out, -1);
        out.flush();
        markLoadedChanged(file);
        file->setFilePath(output);
        file->storeChildren();
        outcome = file->storeFailed() || !QFile::exists(output) ? FuzzSaveFailed : FuzzSaved;
        delete file;
    }
    if (app)
        app->setMessageLevel(level);
    return outcome;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzFontFile(data, size);
    return 0;
}
