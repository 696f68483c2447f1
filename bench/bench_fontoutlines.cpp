#include <benchmark/benchmark.h>

#include "qzovffotf.h"
#include "qzovoutline.h"

#include <QFile>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

const char *kFreeSerifFont = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
const char *kCjkCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Every glyph of one font taken through the font interface with its metrics
// and outline, as the glyph grid and editor take them.
void everyGlyph(benchmark::State &state, const char *path, int fontIndex)
{
    if (!QFile::exists(QString::fromLatin1(path))) {
        state.SkipWithError("font missing");
        return;
    }
    // The font file's messages would swamp the figures.
    std::fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    auto file = std::make_unique<QZOVffOTF>(QString::fromLatin1(path));
    const int glyphs = file->glyphCount(fontIndex);
    const int em = int(file->unitsPerEm(fontIndex));
    int64_t taken = 0, points = 0;
    for (auto _ : state) {
        for (int g = 0; g < glyphs; ++g) {
            double m[8];
            file->glyphMetrics(fontIndex, g, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7]);
            std::unique_ptr<QZOVOutline> o(file->outline(fontIndex, g, em, em, 1.0, 1.0, 0));
            if (o) {
                points += o->pointCount();
                ++taken;
            }
        }
    }
    file.reset();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(null);
    state.counters["glyphs"] = benchmark::Counter(double(taken), benchmark::Counter::kIsRate);
    state.counters["points"] = double(points) / double(state.iterations());
}

void BM_FontInterfaceOutlinesFreeSerif(benchmark::State &state)
{
    everyGlyph(state, kFreeSerifFont, 0);
}

// The collection's first member (font index 0), 65535 glyphs.
void BM_FontInterfaceOutlinesNotoSansCjkMember1(benchmark::State &state)
{
    everyGlyph(state, kCjkCollection, 0);
}

} // namespace

BENCHMARK(BM_FontInterfaceOutlinesFreeSerif)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FontInterfaceOutlinesNotoSansCjkMember1)->Unit(benchmark::kMillisecond)->Iterations(1);
