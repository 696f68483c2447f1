/*
 * Times stemrecog in two modes over a font's simple glyphs, with FreeType's auto-hinter on the
 * same glyph list for comparison. Each benchmark opens its own Font, gets the list from
 * stemSimpleGlyphs before the timed loop and walks all of it once an iteration, so the reported
 * time is per font, not per glyph. Totals gathered across iterations become the counters after the
 * loop. A font that cannot be opened skips its benchmark with an error.
 */
#include <benchmark/benchmark.h>

#include "stemrecog.h"

#include "stemglyphs.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
const char *kNotoCJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

struct Font {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    explicit Font(const char *path = kDejaVuSans, long index = 0)
    {
        // The || stops at the first non-zero FreeType error, so no face is opened on a library
        // that failed to start. A null face is the one sign of failure the benchmarks test.
        if (FT_Init_FreeType(&lib) || FT_New_Face(lib, path, index, &face))
            face = nullptr;
    }
    ~Font()
    {
        // The face goes before its library: FT_Done_FreeType also destroys faces still open, so
        // the other order would release a dangling face.
        if (face)
            FT_Done_Face(face);
        if (lib)
            FT_Done_FreeType(lib);
    }
};

// The stem display's front over every simple glyph of a font in mode 1
// (curve stems on), with the room the display gives it.
void BM_StemFront(benchmark::State &state, const char *path, long index)
{
    Font font(path, index);
    if (!font.face) {
        state.SkipWithError("the font cannot be read");
        return;
    }
    const std::vector<StemGlyph> glyphs = stemSimpleGlyphs(font.face);
    const int16_t limit = 500;
    const int room = 500;
    // Allocated once outside the timed loop and reused for each glyph. With limit 500 that is
    // 32000 coords, 4000 each of widths and kinds, and 16000 points; each pairs array holds 1000
    // ints, passed as 500 rows of two. The sizes must stay tied to the limit and room handed to
    // stemrecog.
    std::vector<float> coords(8 * 8 * limit), widths(8 * limit);
    std::vector<int> kinds(8 * limit), points(4 * 8 * limit), pairs1(2 * room), pairs2(2 * room);
    const float unit = float(font.face->units_per_EM);
    int64_t stems = 0, runs = 0;
    for (auto _ : state) {
        for (const StemGlyph &g : glyphs) {
            int16_t mode = 1, count = 0, status = 0;
            const int n = int(g.types.size()), words = int(g.first.size());
            int c1 = 0, c2 = 0;
            stemrecog(&mode, &n, g.first.data(), g.second.data(), &words, g.types.data(), g.x.data(), g.y.data(),
                      &count, coords.data(), widths.data(), kinds.data(), points.data(), &limit, &status, &unit,
                      &c1, reinterpret_cast<int (*)[2]>(pairs1.data()), &c2,
                      reinterpret_cast<int (*)[2]>(pairs2.data()), &room);
            stems += count;
        }
        runs += int64_t(glyphs.size());
    }
    state.counters["glyphs"] = benchmark::Counter(double(runs), benchmark::Counter::kIsRate);
    // Both sums cover all iterations, so their quotient does not depend on how many ran: 2 passes
    // over 100 glyphs with 300 stems a pass give 600 / 200 = 3.
    state.counters["stems/glyph"] = runs ? double(stems) / double(runs) : 0;
}

// The straight stems alone (mode 0: no curve stems) of the same glyphs.
void BM_StraightStemsDejaVuSans(benchmark::State &state)
{
    Font font;
    if (!font.face) {
        state.SkipWithError("DejaVuSans.ttf cannot be read");
        return;
    }
    const std::vector<StemGlyph> glyphs = stemSimpleGlyphs(font.face);
    const int16_t limit = 500;
    const int room = 500;
    std::vector<float> coords(8 * 8 * limit), widths(8 * limit);
    std::vector<int> kinds(8 * limit), points(4 * 8 * limit), pairs1(2 * room), pairs2(2 * room);
    const float unit = float(font.face->units_per_EM);
    int64_t straight = 0, runs = 0, withStems = 0;
    for (auto _ : state) {
        for (const StemGlyph &g : glyphs) {
            int16_t mode = 0, count = 0, status = 0;
            const int n = int(g.types.size()), words = int(g.first.size());
            int c1 = 0, c2 = 0;
            stemrecog(&mode, &n, g.first.data(), g.second.data(), &words, g.types.data(), g.x.data(), g.y.data(),
                      &count, coords.data(), widths.data(), kinds.data(), points.data(), &limit, &status, &unit,
                      &c1, reinterpret_cast<int (*)[2]>(pairs1.data()), &c2,
                      reinterpret_cast<int (*)[2]>(pairs2.data()), &room);
            int found = 0;
            // Only entries of kind 1 or 2 with a non-zero width count: kinds 1, 2, 3 with widths
            // 50, 0, 40 give found = 1.
            for (int i = 0; i < count; ++i)
                found += (kinds[size_t(i)] == 1 || kinds[size_t(i)] == 2) && widths[size_t(i)] != 0;
            straight += found;
            withStems += found > 0;
        }
        runs += int64_t(glyphs.size());
    }
    state.counters["glyphs"] = benchmark::Counter(double(runs), benchmark::Counter::kIsRate);
    state.counters["straight/glyph"] = runs ? double(straight) / double(runs) : 0;
    state.counters["share with stems"] = runs ? double(withStems) / double(runs) : 0;
}

// FreeType's auto-hinter loading the same glyphs at 16 ppem.
void BM_FreeTypeAutohint(benchmark::State &state, const char *path, long index)
{
    Font font(path, index);
    // The size must be set before the loads, which scale and hint to it; the || keeps a null face
    // from reaching FT_Set_Pixel_Sizes.
    if (!font.face || FT_Set_Pixel_Sizes(font.face, 16, 16)) {
        state.SkipWithError("the font cannot be read");
        return;
    }
    const std::vector<StemGlyph> glyphs = stemSimpleGlyphs(font.face);
    int64_t runs = 0;
    for (auto _ : state) {
        for (const StemGlyph &g : glyphs)
            benchmark::DoNotOptimize(FT_Load_Glyph(font.face, g.gid, FT_LOAD_FORCE_AUTOHINT));
        runs += int64_t(glyphs.size());
    }
    state.counters["glyphs"] = benchmark::Counter(double(runs), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK_CAPTURE(BM_StemFront, DejaVuSans, kDejaVuSans, 0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StraightStemsDejaVuSans)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreeTypeAutohint, DejaVuSans, kDejaVuSans, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StemFront, FreeSerif, kFreeSerif, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreeTypeAutohint, FreeSerif, kFreeSerif, 0)->Unit(benchmark::kMillisecond);
// Iterations(1) fixes a single pass over the font instead of letting the library choose the
// number; index 0 picks the first face of the collection.
BENCHMARK_CAPTURE(BM_StemFront, NotoSansCJK0, kNotoCJK, 0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_FreeTypeAutohint, NotoSansCJK0, kNotoCJK, 0)->Unit(benchmark::kMillisecond)->Iterations(1);
