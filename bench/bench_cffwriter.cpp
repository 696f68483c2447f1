#include <benchmark/benchmark.h>

#include "cfffixtures.h"
#include "uglrepository.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

// Every glyph of a CFF font written through the repository's CFF writer,
// as saving an unchanged font does: each charstring replayed from its
// source into the writer, then the whole font laid out. Beside it the
// time fontTools takes to compile the same 'CFF ' table once its
// charstrings are decompiled (fonttools_ms).

namespace {

struct BenchFont {
    const char *path;
    int face;
};

const BenchFont kFonts[] = {
    {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 0},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0},
};

const char *const kFontToolsCompile = R"PY(
import sys, time
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]))
table = f['CFF ']
top = table.cff.topDictIndex[0]
for cs in top.CharStrings.values():
    cs.decompile()
best = None
for _ in range(2):
    t = time.perf_counter()
    table.compile(f)
    d = time.perf_counter() - t
    best = d if best is None else min(best, d)
print(best * 1000)
)PY";

double fontToolsCompileMs(const BenchFont &font)
{
    setenv("KYV_FT_COMPILE", kFontToolsCompile, 1);
    const std::string cmd = "/usr/bin/python3 -c \"$KYV_FT_COMPILE\" '" + std::string(font.path) + "' "
                            + std::to_string(font.face) + " 2>/dev/null";
    FILE *pipe = popen(cmd.c_str(), "r");
    double ms = 0;
    if (pipe) {
        if (std::fscanf(pipe, "%lf", &ms) != 1)
            ms = 0;
        pclose(pipe);
    }
    return ms;
}

void BM_CffWriteEveryGlyph(benchmark::State &state)
{
    const BenchFont &font = kFonts[state.range(0)];
    const Bytes cff = cffTableOf(readFileBytes(font.path), uint32_t(font.face));
    UGLRepository *r = nullptr;
    if (cff.empty() || uglExtIntCff(cff.data(), uint32_t(cff.size()), &r) != 0) {
        state.SkipWithError("the font's 'CFF ' table cannot be read");
        return;
    }
    int64_t glyphs = 0;
    uint32_t written = 0;
    for (auto _ : state) {
        uint8_t *bytes = nullptr;
        uint32_t length = 0;
        if (uglIntExtCff(r, 0, &bytes, &length) != 0) {
            state.SkipWithError("the font cannot be written");
            break;
        }
        written = length;
        std::free(bytes);
        glyphs += uglGetGlyphCount(r);
    }
    state.counters["glyphs"] = benchmark::Counter(double(glyphs), benchmark::Counter::kIsRate);
    state.counters["bytes_in"] = double(cff.size());
    state.counters["bytes_out"] = double(written);
    state.counters["fonttools_ms"] = fontToolsCompileMs(font);
    uglDelete(&r);
}

} // namespace

// Argument 0: FreeSerif.otf, 1: NotoSansCJK-Regular.ttc member 0.
BENCHMARK(BM_CffWriteEveryGlyph)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
