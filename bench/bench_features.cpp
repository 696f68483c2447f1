// The feature compile beside fontTools' feaLib addOpenTypeFeatures, both
// timed in the same run, on the feature file that the tests' oracle script
// writes from DejaVu Sans's own GSUB and GPOS (made in the run).
#include <benchmark/benchmark.h>

#include "benchpaths.h"
#include "featurecompile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const char *python()
{
    const char *p = getenv("KYV_PYTHON");
    return p && *p ? p : "/usr/bin/python3";
}

const char *kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A folder with font.fea and name2gid.txt, written once per run; empty when it fails.
const std::string &folder()
{
    static std::string path;
    if (path.empty()) {
        const std::string out = "/tmp/kyv-features-bench-" + std::to_string(getpid());
        std::filesystem::create_directories(out);
        const std::string command = std::string(python()) + " '" KYV_BENCH_DIR
                                    "/../tests/exchange/features/feacompare.py' write " + kFont + " '" + out
                                    + "' >/dev/null 2>&1";
        if (system(command.c_str()) == 0) {
            path = out;
            std::atexit([] { std::filesystem::remove_all(path); });
        }
    }
    return path;
}

// Median milliseconds of feaLib's addOpenTypeFeatures into a loaded copy of the font.
double feaLibMs(const std::string &dir)
{
    const std::string command = std::string(python()) +
        " -c 'import sys, time, statistics\n"
        "from fontTools.ttLib import TTFont\n"
        "from fontTools.feaLib.builder import addOpenTypeFeatures\n"
        "t = []\n"
        "for i in range(4):\n"
        "    f = TTFont(sys.argv[1]); f.getGlyphOrder()\n"
        "    s = time.perf_counter(); addOpenTypeFeatures(f, sys.argv[2], tables=[\"GSUB\", \"GPOS\"])\n"
        "    t.append(time.perf_counter() - s)\n"
        "print(statistics.median(t[1:]) * 1000)' " + kFont + " '" + dir + "/font.fea' 2>/dev/null";
    double ms = 0;
    if (FILE *p = popen(command.c_str(), "r")) {
        if (fscanf(p, "%lf", &ms) != 1)
            ms = 0;
        pclose(p);
    }
    return ms;
}

void ignore(int, const char *) {}

void BM_FeatureCompileDejaVuSans(benchmark::State &state)
{
    const std::string &dir = folder();
    if (dir.empty()) {
        state.SkipWithError("the feature file could not be written");
        return;
    }
    const std::string fea = dir + "/font.fea", names = dir + "/name2gid.txt", out = dir + "/";
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int r = compileFeatureFont(nullptr, out.c_str(), fea.c_str(), nullptr, names.c_str(), ignore);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (r != 0) {
            state.SkipWithError("the compile failed");
            return;
        }
    }
    const double ours = state.iterations() ? total / double(state.iterations()) : 0;
    const double theirs = feaLibMs(dir);
    state.counters["ours_ms"] = ours;
    state.counters["fealib_ms"] = theirs;
    state.counters["speedup"] = ours > 0 ? theirs / ours : 0;
}
BENCHMARK(BM_FeatureCompileDejaVuSans)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
