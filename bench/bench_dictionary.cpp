#include <benchmark/benchmark.h>

#include "benchfonts.h"
#include "qzovapplication.h"
#include "qzovfffile.h"
#include "qzovfflist.h"
#include "qzovffnode.h"
#include "qzovffotfnodedict.h"
#include "qzovfilefactory.h"

#include <QString>
#include <memory>

namespace {

// The comment of every node of the tree, each list at every one of its
// items and without one: what the browser asks while a user opens every
// element once. The first walk loads the tree before the clock runs.
int64_t commentTree(QZOVffOTFNodeDict &dict, QZOVffNode *node, int64_t &chars, bool comment)
{
    int64_t nodes = 1;
    if (comment)
        chars += dict.nodeComment(node).size();
    if (auto *list = qobject_cast<QZOVffList *>(node)) {
        for (uint32_t n = 0; n < list->count(); ++n) {
            list->selectItem(int(n));
            if (comment)
                chars += dict.nodeComment(list).size();
            for (QZOVffNode *c : list->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded))
                nodes += commentTree(dict, c, chars, comment);
        }
        list->unselectItem();
        return nodes;
    }
    for (QZOVffNode *c : node->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded))
        nodes += commentTree(dict, c, chars, comment);
    return nodes;
}

void walkFreeSerif(benchmark::State &state, bool comment)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QuietApp<QZOVApplication> quiet;
    std::unique_ptr<QZOVffFile> file(createFileNode(QStringLiteral("/usr/share/fonts/opentype/freefont/FreeSerif.otf")));
    if (!file || !file->findNode("/OTF")) {
        state.SkipWithError("FreeSerif is not installed");
        return;
    }
    QZOVffOTFNodeDict dict;
    int64_t chars = 0;
    int64_t nodes = commentTree(dict, file.get(), chars, comment);
    for (auto _ : state)
        nodes = commentTree(dict, file.get(), chars, comment);
    state.counters["nodes"] = double(nodes);
    benchmark::DoNotOptimize(chars);
}

void BM_CommentEveryNodeFreeSerif(benchmark::State &state)
{
    walkFreeSerif(state, true);
}

// The same walk without comments: what selecting the items costs alone.
void BM_WalkEveryNodeFreeSerif(benchmark::State &state)
{
    walkFreeSerif(state, false);
}

} // namespace

BENCHMARK(BM_CommentEveryNodeFreeSerif)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkEveryNodeFreeSerif)->Unit(benchmark::kMillisecond);
