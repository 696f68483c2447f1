// Feeds any bytes to the font file node the way a user works on a file from
// anywhere: open, browse every node, dump, change everything, save elsewhere.
#include "fontfilefuzz.h"

#include "qzovapplication.h"
#include "qzovfffile.h"
#include "qzovfilefactory.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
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
