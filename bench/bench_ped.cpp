// The feature-file parser beside fontTools' feaLib Parser.parse, both timed
// in the same run, on the 240 KB feature file that FontForge writes for
// DejaVu Sans (made in the run with python3-fontforge).
#include <benchmark/benchmark.h>

#include "pedparse.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const char *python()
{
    // A variable that is set but empty counts as unset, so the command never starts with a blank
    // program name.
    const char *p = getenv("KYV_PYTHON");
    return p && *p ? p : "/usr/bin/python3";
}

// FontForge's feature file, written once per run; empty when it fails.
const std::string &featureFile()
{
    static std::string path;
    // A failed attempt leaves the path empty, so a later call tries again; after a success the
    // same file is handed out.
    if (path.empty()) {
        std::string out = "/tmp/kyv-ped-bench-" + std::to_string(getpid()) + ".fea";
        const std::string command = std::string(python()) +
                                    " -c 'import fontforge, sys; fontforge.open(sys.argv[1]).generateFeatureFile(sys.argv[2])' "
                                    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf '" + out + "' >/dev/null 2>&1";
        // The path is kept only on exit status 0, so a file left half written by a failing script
        // is not benchmarked.
        if (system(command.c_str()) == 0) {
            path = out;
            // Registered after the static string is constructed, so at exit this runs before that
            // string is destroyed.
            std::atexit([] { std::remove(path.c_str()); });
        }
    }
    return path;
}

// Median milliseconds of feaLib's Parser.parse over the file, after a warm-up.
double feaLibMs(const std::string &file)
{
    // The script stands inside the shell's single quotes and so must contain none itself.
    const std::string command = std::string(python()) +
        " -c 'import sys, time, statistics\n"
        "from fontTools.feaLib.parser import Parser\n"
        "Parser(sys.argv[1]).parse()\n"
        "t = []\n"
        "for i in range(5):\n"
        "    s = time.perf_counter(); Parser(sys.argv[1]).parse(); t.append(time.perf_counter() - s)\n"
        "print(statistics.median(t) * 1000)' '" + file + "' 2>/dev/null";
    double ms = 0;
    if (FILE *p = popen(command.c_str(), "r")) {
        // Without a number to read, as when fontTools cannot be imported, the result is 0 and the
        // ratio becomes 0 too.
        if (fscanf(p, "%lf", &ms) != 1)
            ms = 0;
        pclose(p);
    }
    return ms;
}

void ignoreMessage(const char *, int) {}

void BM_PedParseFontForgeFile(benchmark::State &state)
{
    const std::string &file = featureFile();
    if (file.empty()) {
        state.SkipWithError("FontForge wrote no feature file");
        return;
    }
    pedSetMessageSink(ignoreMessage);
    double total = 0;
    PedStatementList list{};
    for (auto _ : state) {
        PedContext *c = pedContextNew();
        // Released at the start of a round, outside the timed span, so the last round's statements
        // survive the loop to be counted.
        pedStatementListRelease(&list);
        const auto start = std::chrono::steady_clock::now();
        pedParseFile(c, file.c_str(), &list, pedAppendStatement);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        pedContextFree(&c);
    }
    // A mean over the rounds, set against feaLib's median of five; 10 ms here and 300 ms there
    // give a ratio of 30.
    const double ours = state.iterations() ? total / double(state.iterations()) : 0;
    const double theirs = feaLibMs(file);
    state.counters["kyv_ms"] = ours;
    state.counters["fealib_ms"] = theirs;
    state.counters["ratio"] = ours > 0 ? theirs / ours : 0;
    state.counters["statements"] = double(list.count);
    pedStatementListRelease(&list);
    pedSetMessageSink(nullptr);
}

} // namespace

BENCHMARK(BM_PedParseFontForgeFile)->Unit(benchmark::kMillisecond)->Iterations(50);
