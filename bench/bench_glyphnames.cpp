/*
 * Measures glyph name and Unicode queries in two ways. The collection benchmark opens its file
 * inside the timed loop, so each round pays for opening and closing it as well as for the queries.
 * The two FreeSerif benchmarks open the font beforehand and time the queries alone, reporting
 * their rate as items per second.
 */
#include <benchmark/benchmark.h>

#include "benchfonts.h"
#include "qzovapplication.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"

#include <QFile>

namespace {

const char *kCjkCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Opening builds every member's glyph name and Unicode caches (65535 CID
// glyphs and a large 'cmap' each); then every glyph is named and looked up.
void BM_OpenAndNameEveryGlyphNotoSansCJK(benchmark::State &state)
{
    if (!QFile::exists(QString::fromLatin1(kCjkCollection))) {
        state.SkipWithError("NotoSansCJK-Regular.ttc is not installed");
        return;
    }
    // Must come before the application object, because Qt chooses its platform plugin when that is
    // constructed; "offscreen" needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QuietApp<QZOVApplication> quiet;
    for (auto _ : state) {
        QZOVffOTF file(QString::fromLatin1(kCjkCollection), 1);
        for (int n = 0; n < file.fontCount(); ++n) {
            QZOVffOTFMainNode *font = file.fontNode(n);
            // A member without a node counts as having no glyphs, so the loop below never
            // dereferences null.
            const int glyphs = font ? font->numGlyphs() : 0;
            for (int g = 0; g < glyphs; ++g) {
                benchmark::DoNotOptimize(font->glyphName(g));
                benchmark::DoNotOptimize(font->unicodeOfGlyph(g));
            }
        }
    }
}

// Returns null after marking the benchmark as skipped; callers carry on with a glyph count of 0
// and so make no queries.
QZOVffOTFMainNode *openFreeSerif(benchmark::State &state, QZOVffOTF &file)
{
    QZOVffOTFMainNode *font = file.fontNode(0);
    if (!font)
        state.SkipWithError("FreeSerif.otf does not open");
    return font;
}

// Name and Unicode queries once the caches are built: array look-ups.
void BM_NameEveryGlyphFreeSerif(benchmark::State &state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QuietApp<QZOVApplication> quiet;
    QZOVffOTF file(QString::fromLatin1(kBenchFont), 1);
    QZOVffOTFMainNode *font = openFreeSerif(state, file);
    const int glyphs = font ? font->numGlyphs() : 0;
    for (auto _ : state) {
        for (int g = 0; g < glyphs; ++g) {
            benchmark::DoNotOptimize(font->glyphName(g));
            benchmark::DoNotOptimize(font->unicodeOfGlyph(g));
        }
    }
    // One item is one glyph with both its queries: 1000 rounds over 5000 glyphs make 5000000
    // items.
    state.SetItemsProcessed(int64_t(state.iterations()) * glyphs);
}

// The glyph of every glyph's code: a look-up in the 'cmap' subtable.
void BM_GlyphOfEveryCodeFreeSerif(benchmark::State &state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QuietApp<QZOVApplication> quiet;
    QZOVffOTF file(QString::fromLatin1(kBenchFont), 1);
    QZOVffOTFMainNode *font = openFreeSerif(state, file);
    const int glyphs = font ? font->numGlyphs() : 0;
    for (auto _ : state) {
        // Each step goes from glyph to code and back, so the time includes the Unicode query too.
        // The glyph found is not compared with g.
        for (int g = 0; g < glyphs; ++g)
            benchmark::DoNotOptimize(font->glyphOfUnicode(uint32_t(font->unicodeOfGlyph(g))));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * glyphs);
}

} // namespace

BENCHMARK(BM_OpenAndNameEveryGlyphNotoSansCJK)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameEveryGlyphFreeSerif)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlyphOfEveryCodeFreeSerif)->Unit(benchmark::kMillisecond);
