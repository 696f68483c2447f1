#include <benchmark/benchmark.h>

#include "benchfonts.h"
#include "ftoutlinepath.h"
#include "rwbserial.h"

#include <vector>

namespace {

// Every glyph of a large CFF font loaded unscaled by FreeType, drawn into a
// record through the path builder (header and contour table at its end),
// serialised and read back: the work of taking a font's outlines into the
// outline library and through its undo and clipboard form.
void BM_FillSerialiseEveryGlyphFreeSerif(benchmark::State &state)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, kBenchFont, 0, &face)) {
        state.SkipWithError("FreeSerif.otf cannot be opened");
        if (library)
            FT_Done_FreeType(library);
        return;
    }
    RwbCharacter *rec = rwb_new(), *back = rwb_new();
    std::vector<char> block;
    int64_t glyphs = 0;
    for (auto _ : state) {
        for (FT_UInt g = 0; g < FT_UInt(face->num_glyphs); ++g) {
            if (!ftFillRecord(face, g, rec))
                continue;
            unsigned size = 0;
            rwb_serialize(rec, 1, nullptr, &size);
            block.resize(size);
            rwb_serialize(rec, 1, block.data(), &size);
            rwb_deserialize(back, block.data(), &size);
            benchmark::DoNotOptimize(rwb_get_point_count(back));
            ++glyphs;
        }
    }
    state.counters["glyphs"] = benchmark::Counter(double(glyphs), benchmark::Counter::kIsRate);
    rwb_delete(&back);
    rwb_delete(&rec);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

} // namespace

BENCHMARK(BM_FillSerialiseEveryGlyphFreeSerif)->Unit(benchmark::kMillisecond);
