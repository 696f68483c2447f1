// The Language page's Check on NotoSansCJK member 0 (44,810 mapped codes)
// beside fc-query, which computes fontconfig's language coverage of the same
// member, both in the same run. check_ms is the model's setUnicodes (the
// language table built, marked with the font's codes, and its rows), the
// mean of the rounds; build_ms and mark_ms are the table's own two steps;
// fcquery_ms is the median wall time of whole fc-query runs (process start
// included); ratio is check_ms over fcquery_ms, whose goal is at most 2.
#include <benchmark/benchmark.h>

#include "languagetable.h"
#include "qzovffotf.h"
#include "qzovunicodelanguagemodel.h"
#include "uclist.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const char *const kNoto = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

std::vector<int32_t> fontCodes()
{
    QZOVffOTF file(QString::fromLatin1(kNoto), 1);
    ZOVCodeGidList list;
    std::vector<int32_t> codes;
    if (file.fillUnicodeCodeGidList(0, &list) == 1) {
        list.sort(1);
        for (uint32_t i = 0; i < list.count(); ++i)
            codes.push_back(int32_t(list.codeAt(i).number));
    }
    return codes;
}

double fcQueryMs(int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (FILE *pipe = popen("fc-query -i 0 /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "r")) {
            char buffer[4096];
            while (std::fread(buffer, 1, sizeof buffer, pipe) > 0) {
            }
            pclose(pipe);
        }
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

void BM_LanguageCheck(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "kyv_bench_language";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    benchmark::DoNotOptimize(app);
    const std::vector<int32_t> codes = fontCodes();
    QZOVUnicodeLanguageModel model;
    double check = 0, build = 0, mark = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        model.setUnicodes(codes.data(), int(codes.size()));
        check += double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        LanguageTable *table = LanguageTableBuild();
        build += double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        LanguageTableMark(table, codes.data(), int32_t(codes.size()));
        mark += double(timer.nsecsElapsed()) / 1e6;
        LanguageTableFree(&table);
        ++rounds;
    }
    const double fc = fcQueryMs(9);
    state.counters["codes"] = double(codes.size());
    state.counters["check_ms"] = check / double(rounds);
    state.counters["build_ms"] = build / double(rounds);
    state.counters["mark_ms"] = mark / double(rounds);
    state.counters["fcquery_ms"] = fc;
    state.counters["ratio"] = fc > 0 ? check / double(rounds) / fc : 0;
}
BENCHMARK(BM_LanguageCheck)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
