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

// Pairs of conflicting rules ("sub gN by A.sc;" then "sub gN by B.sc;"), each
// pair warned of once, perLookup pairs (on as many glyphs) to a lookup of the
// smcp feature: the time the warnings take with their lines, against the size
// of the file.
void BM_FeatureCompileConflictingPairs(benchmark::State &state)
{
    const long pairs = long(state.range(0)), perLookup = long(state.range(1));
    const std::string dir = "/tmp/kyv-features-pairs-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(dir);
    std::string names = "0;.notdef\n1;A.sc\n2;B.sc\n";
    for (long g = 0; g < perLookup; ++g)
        names += std::to_string(g + 3) + ";g" + std::to_string(g) + "\n";
    std::string fea = "languagesystem DFLT dflt;\nfeature smcp {\n";
    for (long p = 0; p < pairs; p += perLookup) {
        const std::string label = "L" + std::to_string(p / perLookup);
        fea += "  lookup " + label + " {\n";
        for (long g = 0; g < perLookup && p + g < pairs; ++g) {
            const std::string glyph = "g" + std::to_string(g);
            fea += "    sub " + glyph + " by A.sc;\n    sub " + glyph + " by B.sc;\n";
        }
        fea += "  } " + label + ";\n";
    }
    fea += "} smcp;\n";
    const std::string feaPath = dir + "pairs.fea", namesPath = dir + "name2gid.txt";
    if (FILE *f = fopen(feaPath.c_str(), "wb")) {
        fwrite(fea.data(), 1, fea.size(), f);
        fclose(f);
    }
    if (FILE *f = fopen(namesPath.c_str(), "wb")) {
        fwrite(names.data(), 1, names.size(), f);
        fclose(f);
    }
    static long lines = 0;
    lines = 0;
    int result = 0;
    for (auto _ : state) {
        lines = 0;
        result = compileFeatureFont(nullptr, dir.c_str(), feaPath.c_str(), nullptr, namesPath.c_str(),
                                    [](int kind, const char *) { lines += kind == 0; });
    }
    std::filesystem::remove_all(dir);
    state.counters["pairs"] = double(pairs);
    state.counters["mb"] = double(fea.size()) / 1e6;
    state.counters["messages"] = double(lines);
    state.counters["failed"] = result;
}
// One pair to a lookup, as users met it (past about 3,400 such lookups the
// GSUB cannot be written, which the compile ends with); then 150 pairs on as
// many glyphs to a lookup, from 2.4 MB to 19 MB, which compile.
BENCHMARK(BM_FeatureCompileConflictingPairs)
    ->Args({5000, 1})
    ->Args({10000, 1})
    ->Args({20000, 1})
    ->Args({40000, 1})
    ->Args({56250, 150})
    ->Args({112500, 150})
    ->Args({225000, 150})
    ->Args({450000, 150})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
