// Feeds any bytes to the font file node the way a user works on a file from
// anywhere: open, browse every node, dump, change everything, save elsewhere.
#include "fontfilefuzz.h"

#include "qzovapplication.h"
#include "qzovfffile.h"
#include "qzovfilefactory.h"
#include "rwbcharacter.h"
#include "rwbserial.h"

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

bool fuzzOutlineRecords(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    const unsigned total = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : unsigned(size);
    RwbCharacter *rec = rwb_new();
    bool same = rec != nullptr;
    const int count = rwb_serial_count(bytes, total);
    for (int ordinal = 0; same && ordinal < count; ++ordinal) {
        unsigned end = total;
        if (rwb_deserialize_at(rec, 0, ordinal, bytes, &end) != 0)
            continue;
        unsigned length = 0;
        rwb_serialize(rec, 1, nullptr, &length);
        QByteArray again(int(length), '\0');
        same = length <= end && rwb_serialize(rec, 1, again.data(), &length) == 0
            && memcmp(again.constData(), bytes + end - length, length) == 0;
        rwb_serial_number(rwb_get_number(rec), bytes, total);
    }
    rwb_delete(&rec);
    return same;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzFontFile(data, size);
    fuzzOutlineRecords(data, size);
    return 0;
}
