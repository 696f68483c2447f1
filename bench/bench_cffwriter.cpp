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

namespace {

// fontTools' specializer over every charstring of the font's flattened
// 'CFF ' table, then compreffor (Debian's python3-compreffor, its C++ core
// where built) subroutinizing it: the milliseconds of the two together, 0
// without compreffor.
const char *const kCompreffor = R"PY(
import sys, time
from fontTools.ttLib import TTFont
from fontTools.cffLib import specializer
import compreffor
f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]))
cff = f['CFF '].cff
cff.desubroutinize()
top = cff.topDictIndex[0]
t = time.perf_counter()
for name in top.CharStrings.keys():
    cs = top.CharStrings[name]
    cs.decompile()
    cs.program = specializer.commandsToProgram(specializer.specializeCommands(specializer.programToCommands(cs.program)))
compreffor.compress(f)
print((time.perf_counter() - t) * 1000)
)PY";

double compressorMs(const BenchFont &font)
{
    setenv("KYV_COMPREFFOR", kCompreffor, 1);
    const std::string cmd = "/usr/bin/python3 -c \"$KYV_COMPREFFOR\" '" + std::string(font.path) + "' "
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

// A rebuild with one glyph renamed, every charstring flattened and the
// font's subroutines found anew ("cff_subrize"); plain_ms is the same
// rebuild without, so subrize_ms - plain_ms is what subroutinizing costs.
// Beside it, for FreeSerif, the specializer and compreffor in the same run
// (compreffor_ms; too slow for the CJK font to be worth the wait).
void BM_CffSubroutinize(benchmark::State &state)
{
    const BenchFont &font = kFonts[state.range(0)];
    const Bytes cff = cffTableOf(readFileBytes(font.path), uint32_t(font.face));
    UGLRepository *r = nullptr;
    if (cff.empty() || uglExtIntCff(cff.data(), uint32_t(cff.size()), &r) != 0) {
        state.SkipWithError("the font's 'CFF ' table cannot be read");
        return;
    }
    const int glyph = int(uglGetGlyphCount(r) / 2);
    if (uglGetTargetType(r) == UGL_TARGET_CID)
        uglSetGlyphNameAndFD(r, glyph, nullptr, 0);
    else
        uglSetGlyphNameAndFD(r, glyph, "renamed", -1);
    auto write = [&](uint32_t flags, uint32_t *length) {
        uint8_t *bytes = nullptr;
        const auto t = std::chrono::steady_clock::now();
        const bool ok = uglIntExtCff(r, flags, &bytes, length) == 0;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
        std::free(bytes);
        return ok ? ms : -1.0;
    };
    uint32_t written = 0, plain = 0;
    double subrMs = 0, plainMs = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        const double ms = write(UGL_OP_SUBROUTINIZE, &written);
        if (ms < 0) {
            state.SkipWithError("the font cannot be written");
            break;
        }
        subrMs += ms;
        ++rounds;
    }
    plainMs = write(0, &plain);
    state.counters["subrize_ms"] = rounds ? subrMs / double(rounds) : 0;
    state.counters["plain_ms"] = plainMs;
    state.counters["bytes_in"] = double(cff.size());
    state.counters["bytes_out"] = double(written);
    state.counters["bytes_kept"] = double(plain);
    state.counters["compreffor_ms"] = state.range(0) == 0 ? compressorMs(font) : 0;
    uglDelete(&r);
}

} // namespace

// Argument 0: FreeSerif.otf, 1: NotoSansCJK-Regular.ttc member 0.
BENCHMARK(BM_CffSubroutinize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
