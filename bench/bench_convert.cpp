/*
 * Times outline format conversion over whole fonts, with glyph loading kept off the clock.
 * FreeType opens the font and its outlines pass through one reused record into plain vectors. Each
 * timed round then refills that record from the vectors and converts it in place, so the figure
 * includes the refill as well as the conversion.
 */
#include <benchmark/benchmark.h>

#include "ftoutlinepath.h"
#include "rwbconvert.h"
#include "rwbheader.h"

#include <vector>

namespace {

// Every glyph of a font read once; each round puts each glyph into a record
// and converts it through the given formats, as the glyph data builder does.
void convertEveryGlyph(benchmark::State &state, const char *path, std::vector<int> formats)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Nonzero means failure, and the || skips opening the face when the library did not start.
    if (FT_Init_FreeType(&library) || FT_New_Face(library, path, 0, &face)) {
        state.SkipWithError("the font cannot be opened");
        if (library)
            FT_Done_FreeType(library);
        return;
    }
    const int unit = face->units_per_EM;
    // Points are kept, not records, as each record holds its full capacity.
    struct Glyph {
        std::vector<int16_t> types;
        std::vector<float> x, y;
        double width, lsb;
        // Kept because skipped glyphs make the vector index differ from the glyph index.
        int number;
    };
    std::vector<Glyph> glyphs;
    RwbCharacter *work = rwb_new();
    for (FT_UInt g = 0; g < FT_UInt(face->num_glyphs); ++g) {
        if (!ftFillRecord(face, g, work))
            continue;
        const int n = rwb_get_point_count(work);
        glyphs.push_back({{work->types, work->types + n}, {work->x, work->x + n}, {work->y, work->y + n},
                          rwb_get_width(work), rwb_get_lsb(work), int(g)});
    }
    // Read before any conversion changes it; this one value serves for all glyphs.
    const int format = rwb_kxytype(work);
    int64_t failed = 0;
    for (auto _ : state) {
        for (const Glyph &glyph : glyphs) {
            // The previous glyph's conversion left its target format here, so the source format
            // must be restored.
            rwb_set_format(work, format);
            rwb_set_unit(work, unit);
            rwb_set_number_and_widths(work, glyph.number, glyph.width, glyph.lsb);
            rwb_set_points(work, int(glyph.types.size()), glyph.types.data(), glyph.x.data(), glyph.y.data());
            // Formats chain, each starting from the last result; stopping at the first error
            // counts a glyph once.
            for (int f : formats)
                if (rwb_convert(work, unit, f)) {
                    ++failed;
                    break;
                }
            benchmark::DoNotOptimize(rwb_get_point_count(work));
        }
    }
    state.counters["glyphs"] = double(glyphs.size());
    // Per round: 3 failing glyphs over 10 rounds give 30 / 10 = 3.
    state.counters["failed"] = double(failed) / double(state.iterations());
    rwb_delete(&work);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void BM_ConvertFreeSerifCubicToQuadraticAndBack(benchmark::State &state)
{
    convertEveryGlyph(state, "/usr/share/fonts/opentype/freefont/FreeSerif.otf",
                      {RWB_FORMAT_QQ, RWB_FORMAT_BE});
}

void BM_ConvertDejaVuSansQuadraticToCubic(benchmark::State &state)
{
    convertEveryGlyph(state, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", {RWB_FORMAT_BE});
}

} // namespace

BENCHMARK(BM_ConvertFreeSerifCubicToQuadraticAndBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertDejaVuSansQuadraticToCubic)->Unit(benchmark::kMillisecond);
