#include <benchmark/benchmark.h>

#include "benchfonts.h"
#include "qzovapplication.h"
#include "qzovffnode.h"
#include "qzovffotf.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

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
    const QString path = benchFontCopy(dir);
    if (path.isEmpty()) {
        state.SkipWithError("cannot copy the font");
        return;
    }
    QuietApp<QZOVApplication> quiet;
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
