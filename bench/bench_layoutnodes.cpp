#include <benchmark/benchmark.h>

#include "benchfonts.h"
#include "qzovapplication.h"
#include "qzovfffile.h"
#include "qzovfflist.h"
#include "qzovffnode.h"
#include "qzovfilefactory.h"

#include <QString>
#include <memory>

namespace {

// Every node below `node`, every item of every list selected in turn: what
// a user sees who opens each element of a layout table once.
int64_t loadEverything(QZOVffNode *node)
{
    int64_t nodes = 1;
    if (auto *list = qobject_cast<QZOVffList *>(node)) {
        for (uint32_t i = 0; i < list->count(); ++i) {
            list->selectItem(int(i));
            for (QZOVffNode *c : list->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded))
                nodes += loadEverything(c);
        }
        return nodes;
    }
    for (QZOVffNode *c : node->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded))
        nodes += loadEverything(c);
    return nodes;
}

void loadLayoutTable(benchmark::State &state, const char *path, const char *table)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QuietApp<QZOVApplication> quiet;
    std::unique_ptr<QZOVffFile> file(createFileNode(QString::fromLatin1(path)));
    QZOVffNode *node = file ? file->findNode(table) : nullptr;
    if (!node) {
        state.SkipWithError("the table is not there");
        return;
    }
    int64_t nodes = 0;
    for (auto _ : state) {
        // Unloading frees the model, so every round decodes the table again.
        node->unloadChildren();
        nodes = loadEverything(node);
    }
    state.counters["nodes"] = double(nodes);
}

void BM_LoadEveryGposNodeDejaVuSans(benchmark::State &state)
{
    loadLayoutTable(state, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/OTF/GPOS");
}

// Member 1 of the collection (counted from 0) is the node "OTF2".
void BM_LoadEveryGposNodeNotoSansCjkMember1(benchmark::State &state)
{
    loadLayoutTable(state, "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "/TTC/OTF2/GPOS");
}

// Tens of thousands of nodes once every lookup's subtables are shown.
void BM_LoadEveryGposNodeFreeSerif(benchmark::State &state)
{
    loadLayoutTable(state, "/usr/share/fonts/opentype/freefont/FreeSerif.otf", "/OTF/GPOS");
}

void BM_LoadEveryGsubNodeFreeSerif(benchmark::State &state)
{
    loadLayoutTable(state, "/usr/share/fonts/opentype/freefont/FreeSerif.otf", "/OTF/GSUB");
}

} // namespace

BENCHMARK(BM_LoadEveryGposNodeDejaVuSans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadEveryGposNodeNotoSansCjkMember1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadEveryGposNodeFreeSerif)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadEveryGsubNodeFreeSerif)->Unit(benchmark::kMillisecond);
