// Every stem of FreeSerif's 52 Latin letters made 30 font units wider with
// the engine runs the Stem Adjust back-end makes (diagonal stems, stroke
// scaling, straight stems in x and y, round stems in x and y, each after a
// fresh set-up), against fontforge's changeWeight(30) on the same letters
// (python3-fontforge, timed inside its own process, so start-up and loading
// are left out on both sides). The letters run in a body of 15000 units, as
// the stem code's fixed lengths are stated for it: 30 font units are 450
// there. Counters: kyv_s and fontforge_s, their ratio, and the letters each
// side changed.
#include "stemruns.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

const char *kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
const char *kLatin = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

const char *kFontForgeScript = R"PY(
import sys, time, fontforge
f = fontforge.open(sys.argv[1])
glyphs = [f[ord(c)] for c in sys.argv[2]]
t = time.perf_counter()
done = 0
for g in glyphs:
    try:
        g.changeWeight(30)
        done += 1
    except Exception:
        pass
print("%.4f %d" % (time.perf_counter() - t, done))
)PY";

void widenLetters(benchmark::State &state)
{
    const std::string ff = runPython(kFontForgeScript, {kFreeSerif, kLatin});
    const std::string last = ff.substr(ff.rfind('\n') == std::string::npos ? 0 : ff.rfind('\n') + 1);
    double ffSeconds = 0;
    int ffDone = 0;
    if (std::sscanf(last.c_str(), "%lf %d", &ffSeconds, &ffDone) != 2) {
        state.SkipWithError(("fontforge: " + last).c_str());
        return;
    }
    const auto glyphs = stemGlyphs(kFreeSerif, kLatin, 15);
    if (glyphs.size() != 52) {
        state.SkipWithError("letters missing");
        return;
    }
    std::vector<StemRunStep> runs = widenRuns(450);
    runs.insert(runs.begin(), StemRunStep{-42, 450, 0});
    double seconds = 0;
    int done = 0;
    for (auto _ : state) {
        seconds = 0;
        done = 0;
        for (const auto &[ch, g] : glyphs) {
            StemGlyph work = g;
            const auto t0 = std::chrono::steady_clock::now();
            done += stemRuns(work, runs, 15000) == 0;
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            benchmark::DoNotOptimize(work.x.data());
        }
    }
    state.counters["kyv_s"] = seconds;
    state.counters["fontforge_s"] = ffSeconds;
    state.counters["faster"] = seconds > 0 ? ffSeconds / seconds : 0;
    state.counters["letters"] = done;
    state.counters["fontforge_letters"] = ffDone;
}

} // namespace

BENCHMARK(widenLetters)->Unit(benchmark::kSecond)->Iterations(1);
