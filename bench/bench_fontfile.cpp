#include <benchmark/benchmark.h>

#include "qzovapplication.h"
#include "qzovffnode.h"
#include "qzovffotf.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

const char *kFont = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

void loadAll(QZOVffNode *n)
{
    for (QZOVffNode *c : n->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded))
        loadAll(c);
}

// Open a large font, build its whole node tree and save it: what a user's
// open, browse and save costs.
void BM_OpenBrowseSaveFreeSerif(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("FreeSerif.otf"));
    if (!QFile::copy(QString::fromLatin1(kFont), path)) {
        state.SkipWithError("cannot copy the font");
        return;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // The per-table notes would dominate the measurement: an application at
    // message level 0 swallows them.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char arg0[] = "bench";
    char *argv[] = {arg0, nullptr};
    QZOVApplication app(argc, argv);
    app.setMessageLevel(0);
    for (auto _ : state) {
        QZOVffOTF file(path);
        loadAll(&file);
        file.storeChildren();
        if (file.lastSaveStatus() != 0) {
            state.SkipWithError("save failed");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_OpenBrowseSaveFreeSerif)->Unit(benchmark::kMillisecond);
