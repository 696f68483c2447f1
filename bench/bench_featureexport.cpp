// The feature-file export of DejaVu Sans and FreeSerif beside FontForge's
// generateFeatureFile of the same open fonts (python3-fontforge), both timed
// in the same run, GSUB included, each writing a new file (KYV's time
// includes decoding the five tables); and NotoSansCJK-Regular.ttc member 0
// exported whole, compiled back by fontTools' feaLib and shaped in vertical
// text by hb-shape beside the font itself (tests/exchange/fea/feashape.py).
#include <benchmark/benchmark.h>

#include "benchlayouttables.h"
#include "benchpaths.h"
#include "benchquiet.h"

#include "featureexport.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffxnode.h"

#include "layoutdecode.h"
#include "layoutrelease.h"
#include "sfntbase.h"
#include "sfntfile.h"
#include "sfntgdef.h"
#include "sfntname.h"
#include "sfntnum.h"

#include <QDir>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const char *python()
{
    const char *p = getenv("KYV_PYTHON");
    return p && *p ? p : "/usr/bin/python3";
}

// Beside the program in its build folder.
std::string scratch(const char *name)
{
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, size_t(n)) : std::string("./x");
    return dir.substr(0, dir.rfind('/') + 1) + name + "-" + std::to_string(getpid());
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Median wall-clock and processor milliseconds of FontForge's
// generateFeatureFile on the open font, after a warm-up; 0 when FontForge
// cannot run.
void fontForgeMs(const char *font, const std::string &out, double *wall, double *cpu)
{
    const std::string command = std::string(python()) +
        " -c 'import os, sys, time, statistics, fontforge\n"
        "f = fontforge.open(sys.argv[1])\n"
        "f.generateFeatureFile(sys.argv[2])\n"
        "t, c = [], []\n"
        "for i in range(3):\n"
        "    os.remove(sys.argv[2])\n"
        "    s, p = time.perf_counter(), time.process_time()\n"
        "    f.generateFeatureFile(sys.argv[2])\n"
        "    t.append(time.perf_counter() - s); c.append(time.process_time() - p)\n"
        "print(statistics.median(t) * 1000, statistics.median(c) * 1000)' '" + std::string(font) + "' '" + out +
        "' 2>/dev/null";
    *wall = *cpu = 0;
    if (FILE *p = popen(command.c_str(), "r")) {
        if (fscanf(p, "%lf %lf", wall, cpu) != 2)
            *wall = *cpu = 0;
        pclose(p);
    }
    std::remove(out.c_str());
}

void BM_FeatureExport(benchmark::State &state, const char *path)
{
    QZOVffOTF file(QString::fromLatin1(path), 1);
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, 0);
    if (!font) {
        state.SkipWithError("the font cannot be opened");
        return;
    }
    const std::string out = scratch("featureexport.fea");
    double total = 0, cpu = 0;
    long bytes = 0;
    for (auto _ : state) {
        QuietStdout quiet;
        // Both sides write a new file: replacing one costs the file system
        // more than the writing.
        std::remove(out.c_str());
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuMs();
        Tables t(font);
        const QString error = exportFeatureFile(QZOVffXNode(font), t.base, t.gdef, t.gpos, t.gsub, t.name,
                                                QString::fromStdString(out));
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        cpu += cpuMs() - cpuStart;
        if (!error.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
    if (FILE *f = fopen(out.c_str(), "rb")) {
        fseek(f, 0, SEEK_END);
        bytes = ftell(f);
        fclose(f);
    }
    std::remove(out.c_str());
    const double ours = state.iterations() ? total / double(state.iterations()) : 0;
    const double oursCpu = state.iterations() ? cpu / double(state.iterations()) : 0;
    double theirs = 0, theirsCpu = 0;
    fontForgeMs(path, scratch("fontforge.fea"), &theirs, &theirsCpu);
    state.counters["kyv_ms"] = ours;
    state.counters["fontforge_ms"] = theirs;
    state.counters["ratio"] = ours > 0 ? theirs / ours : 0;
    state.counters["kyv_cpu_ms"] = oursCpu;
    state.counters["fontforge_cpu_ms"] = theirsCpu;
    state.counters["ratio_cpu"] = oursCpu > 0 ? theirsCpu / oursCpu : 0;
    state.counters["kyv_bytes"] = double(bytes);
}

// Member 0 of the collection exported whole and compiled back: the number of
// vertical sample texts that shape alike in both fonts, and those that do not.
void BM_FeatureExportCjkVerticalShaping(benchmark::State &state)
{
    const char *path = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    QZOVffOTF file(QString::fromLatin1(path), 1);
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, 0);
    if (!font) {
        state.SkipWithError("the font cannot be opened");
        return;
    }
    const std::string dir = scratch("featureexport-cjk");
    QDir().mkpath(QString::fromStdString(dir));
    const std::string fea = dir + "/font.fea", names = dir + "/names.txt";
    std::string result;
    for (auto _ : state) {
        QuietStdout quiet;
        Tables t(font);
        exportFeatureFile(QZOVffXNode(font), t.base, t.gdef, t.gpos, t.gsub, t.name, QString::fromStdString(fea));
        int count = 0;
        char **list = font->allocGlyphNames(&count);
        std::ofstream out(names);
        for (int g = 0; g < count; ++g)
            out << list[g] << "\n";
        out.close();
        QZOVffOTFMainNode::freeGlyphNames(list, count);
        const std::string command = std::string(python()) + " " KYV_BENCH_DIR "/../tests/exchange/fea/feashape.py '" +
                                    path + "' 0 '" + fea + "' '" + names + "' '" + dir +
                                    "' 'ttb:\u3001\u3002\u300c\u6f22\u5b57\u300d\u30fc\u3041' "
                                    "'ttb:\uff08\u4e2d\u6587\uff09\u2014\u2026\uff01' 'ttb:\u30c6\u30b9\u30c8\u3063\u3083' "
                                    "'ttb:\ud55c\uad6d\uc5b4 \u201c\u3008\u3009\u201d' 2>&1";
        result.clear();
        if (FILE *p = popen(command.c_str(), "r")) {
            char line[4096];
            while (fgets(line, sizeof line, p))
                result += line;
            pclose(p);
        }
    }
    QDir(QString::fromStdString(dir)).removeRecursively();
    const bool same = result.rfind("ok ", 0) == 0;
    state.counters["shaped_alike"] = same ? 1 : 0;
    if (!same)
        state.SkipWithError(result.substr(0, 400).c_str());
}

} // namespace

BENCHMARK_CAPTURE(BM_FeatureExport, DejaVuSans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_FeatureExport, FreeSerif, "/usr/share/fonts/opentype/freefont/FreeSerif.otf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_FeatureExportCjkVerticalShaping)->Unit(benchmark::kMillisecond)->Iterations(1);
