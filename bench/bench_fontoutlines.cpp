#include <benchmark/benchmark.h>

#include "qzovffotf.h"
#include "qzovoutline.h"

#include <QFile>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <vector>
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

const char *kDejaVuFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kFreeSerifFont = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
const char *kCjkCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// The thread's processor time: on a machine shared with other builds, wall
// time also counts the time the thread waits for a processor.
struct Clock {
    using time_point = double;
    static double now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
    }
};

double secondsSince(Clock::time_point start)
{
    return Clock::now() - start;
}

// What a pass hands on per glyph, summed so that nothing is optimised away
// and the two sides can be seen to read the same glyphs.
struct Tally {
    int64_t glyphs = 0;
    int64_t points = 0;
    double sum = 0;
};

// The file's messages would swamp the figures.
class QuietStdout
{
public:
    QuietStdout()
    {
        std::fflush(stdout);
        m_saved = dup(1);
        m_null = open("/dev/null", O_WRONLY);
        dup2(m_null, 1);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(m_saved, 1);
        close(m_saved);
        close(m_null);
    }

private:
    int m_saved = -1;
    int m_null = -1;
};

// Per glyph of an open face, unscaled: its outline points, advance and box.
void freetypeGlyphs(FT_Face face, Tally *t)
{
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
        if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP))
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Outline &o = slot->outline;
        double s = 0;
        for (int i = 0; i < o.n_points; ++i)
            s += double(o.points[i].x) + double(o.points[i].y) + o.tags[i];
        s += double(slot->metrics.horiAdvance) + double(slot->metrics.horiBearingX)
            + double(slot->metrics.horiBearingY) + double(slot->metrics.width) + double(slot->metrics.height);
        t->sum += s;
        t->points += o.n_points;
        ++t->glyphs;
    }
}

// FreeType's whole-font unscaled loading: the face opened once, then every
// glyph.
bool freetypePass(FT_Library library, const char *path, int fontIndex, Tally *t)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, fontIndex, &face))
        return false;
    freetypeGlyphs(face, t);
    FT_Done_Face(face);
    return true;
}

// The same through the font interface on a file just opened: per glyph its
// metrics and outline as the glyph grid and editor take them, with the
// outline's points, advance and box.
bool interfacePass(QZOVffOTF *file, int fontIndex, Tally *t)
{
    const int glyphs = file->glyphCount(fontIndex);
    if (glyphs <= 0)
        return false;
    const int em = int(file->unitsPerEm(fontIndex));
    for (int g = 0; g < glyphs; ++g) {
        double m[8];
        file->glyphMetrics(fontIndex, g, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7]);
        std::unique_ptr<QZOVOutline> o(file->outline(fontIndex, g, em, em, 1.0, 1.0, 0));
        if (!o)
            continue;
        const int n = o->pointCount();
        const float *x = o->xArray(), *y = o->yArray();
        const int16_t *types = o->pointTypes();
        double s = 0;
        for (int i = 0; i < n; ++i)
            s += double(x[i]) + double(y[i]) + types[i];
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        o->bounds(&x0, &x1, &y0, &y1);
        s += o->advanceWidth() + o->leftSideBearing() + x0 + x1 + y0 + y1 + m[1];
        t->sum += s;
        t->points += n;
        ++t->glyphs;
    }
    return true;
}

// The counters of a side-by-side run, in seconds summed over its rounds;
// false, with the run marked failed, when a font could not be read.
bool report(benchmark::State &state, bool ok, double ours, double theirs, const Tally &a, const Tally &b)
{
    if (!ok) {
        state.SkipWithError("font cannot be read");
        return false;
    }
    const double rounds = double(state.iterations());
    state.counters["freetype_ms"] = 1000.0 * theirs / rounds;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["glyphs"] = double(a.glyphs) / rounds;
    state.counters["ft_glyphs"] = double(b.glyphs) / rounds;
    state.counters["points"] = double(a.points) / rounds;
    return true;
}

// Both loadings of one font side by side in every round. FreeType's time
// runs from opening the face to the last glyph; ours from the first glyph
// asked of the opened file to the last one, as reading the whole file (all
// members of a collection, every table) has no counterpart in FreeType and
// is shown apart as "open_ms". The reported time is ours, "freetype_ms"
// FreeType's and "ratio" ours over FreeType's.
void beside(benchmark::State &state, const char *path, int fontIndex)
{
    if (!QFile::exists(QString::fromLatin1(path))) {
        state.SkipWithError("font missing");
        return;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library)) {
        state.SkipWithError("FreeType cannot start");
        return;
    }
    double ours = 0, theirs = 0, opening = 0;
    Tally a, b;
    bool ok = true;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        ok = freetypePass(library, path, fontIndex, &b) && ok;
        const double ft = secondsSince(start);
        double us = 0;
        {
            QuietStdout quiet;
            start = Clock::now();
            auto file = std::make_unique<QZOVffOTF>(QString::fromLatin1(path));
            opening += secondsSince(start);
            start = Clock::now();
            ok = interfacePass(file.get(), fontIndex, &a) && ok;
            us = secondsSince(start);
        }
        state.SetIterationTime(us);
        ours += us;
        theirs += ft;
    }
    FT_Done_FreeType(library);
    if (report(state, ok, ours, theirs, a, b))
        state.counters["open_ms"] = 1000.0 * opening / double(state.iterations());
}

// What a viewer asks for each glyph it shows (outline, box, advance), with
// both sides open and every glyph taken once before: FreeType's face and
// our file stay open, so that neither opening nor the first reading of a
// table is counted. The reported time is ours, "freetype_ms" FreeType's and
// "ratio" ours over FreeType's. The rounds are many: a round is short, and
// the ratio of a few of them moves with whatever else the machine runs.
void perGlyph(benchmark::State &state, const char *path, int fontIndex)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (!QFile::exists(QString::fromLatin1(path)) || FT_Init_FreeType(&library)
        || FT_New_Face(library, path, fontIndex, &face)) {
        state.SkipWithError("font missing or FreeType cannot start");
        FT_Done_FreeType(library);
        return;
    }
    std::unique_ptr<QZOVffOTF> file;
    Tally a, b;
    bool ok = true;
    {
        QuietStdout quiet;
        file = std::make_unique<QZOVffOTF>(QString::fromLatin1(path));
        ok = interfacePass(file.get(), fontIndex, &a);
    }
    freetypeGlyphs(face, &b);
    a = b = Tally{};
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        freetypeGlyphs(face, &b);
        theirs += secondsSince(start);
        QuietStdout quiet;
        start = Clock::now();
        ok = interfacePass(file.get(), fontIndex, &a) && ok;
        const double us = secondsSince(start);
        state.SetIterationTime(us);
        ours += us;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    report(state, ok, ours, theirs, a, b);
}

// The cubic painting copy of every quadratic glyph, built when a viewer
// first asks for it, against taking the outline itself: every round takes
// each glyph's outline and drops it again, once with its copy and once
// without, and the copies' time is what the first pass takes more. The
// reported time is the copies', "outline_ms" the outlines' and "ratio"
// copies over outlines. One outline at a time, as the glyph list and the
// editor take them: with many alive, both passes would mostly measure the
// heap handing out fresh blocks.
void BM_FontOutlinesPaintingCopyDejaVuSans(benchmark::State &state)
{
    if (!QFile::exists(QString::fromLatin1(kDejaVuFont))) {
        state.SkipWithError("font missing");
        return;
    }
    QuietStdout quiet;
    auto file = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuFont));
    const int glyphs = file->glyphCount(0);
    const int em = int(file->unitsPerEm(0));
    double outlines = 0, copies = 0;
    int64_t points = 0;
    const auto pass = [&](bool copy) {
        const Clock::time_point start = Clock::now();
        for (int g = 0; g < glyphs; ++g) {
            std::unique_ptr<QZOVOutline> o(file->outline(0, g, em, em, 1.0, 1.0, 0));
            if (o && copy)
                points += o->bezierPointCount();
        }
        return secondsSince(start);
    };
    // Both passes once before the rounds, so that neither reads a table
    // first.
    pass(true);
    points = 0;
    for (auto _ : state) {
        const double both = pass(true), alone = pass(false);
        state.SetIterationTime(std::max(both - alone, 0.0));
        copies += both - alone;
        outlines += alone;
    }
    state.counters["outline_ms"] = 1000.0 * outlines / double(state.iterations());
    state.counters["ratio"] = outlines > 0 ? copies / outlines : 0;
    state.counters["points"] = double(points) / double(state.iterations());
}

void BM_FontOutlinesBesideFreeTypeDejaVuSans(benchmark::State &state)
{
    beside(state, kDejaVuFont, 0);
}

void BM_FontOutlinesBesideFreeTypeFreeSerif(benchmark::State &state)
{
    beside(state, kFreeSerifFont, 0);
}

// The collection's first member, 65535 glyphs.
void BM_FontOutlinesBesideFreeTypeNotoSansCjk0(benchmark::State &state)
{
    beside(state, kCjkCollection, 0);
}

void BM_FontOutlinesPerGlyphBesideFreeTypeDejaVuSans(benchmark::State &state)
{
    perGlyph(state, kDejaVuFont, 0);
}

void BM_FontOutlinesPerGlyphBesideFreeTypeFreeSerif(benchmark::State &state)
{
    perGlyph(state, kFreeSerifFont, 0);
}

void BM_FontOutlinesPerGlyphBesideFreeTypeNotoSansCjk0(benchmark::State &state)
{
    perGlyph(state, kCjkCollection, 0);
}

} // namespace

BENCHMARK(BM_FontOutlinesBesideFreeTypeDejaVuSans)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_FontOutlinesBesideFreeTypeFreeSerif)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_FontOutlinesBesideFreeTypeNotoSansCjk0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_FontOutlinesPaintingCopyDejaVuSans)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_FontOutlinesPerGlyphBesideFreeTypeDejaVuSans)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_FontOutlinesPerGlyphBesideFreeTypeFreeSerif)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_FontOutlinesPerGlyphBesideFreeTypeNotoSansCjk0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
