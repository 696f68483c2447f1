#include <benchmark/benchmark.h>

#include "benchfonts.h"
#include "benchpaths.h"
#include "qzovapplication.h"
#include "qzovffotf.h"
#include "sfntfile.h"
#include "ttcfile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

struct FontToolsTimes {
    double wall = 0;
    double cpu = 0;
};

// fontTools' median milliseconds for the same round, measured by the script
// named in bench/README.md; 0 when it cannot run.
FontToolsTimes fontToolsMs(const char *font, const QString &out)
{
    const char *python = getenv("KYV_PYTHON");
    const QByteArray command = QByteArray(python && *python ? python : "/usr/bin/python3") + " " +
                               KYV_BENCH_DIR "/fonttools_open_edit_save.py '" + font + "' '" +
                               QFile::encodeName(out) + "' 5";
    FILE *pipe = popen(command.constData(), "r");
    if (!pipe)
        return {};
    FontToolsTimes ms;
    if (fscanf(pipe, "%lf %lf", &ms.wall, &ms.cpu) != 2)
        ms = {};
    return pclose(pipe) == 0 ? ms : FontToolsTimes{};
}

// What a user does to fix one field: open the file, set head.fontRevision
// of every member font, save. The counters split the round into its three
// steps and give the write of the bytes alone, done again after the save
// from the same handle, so that the share of the save that is the write
// shows; fonttools_ms and ratio put fontTools' lazy path beside it, and the
// _cpu counters do the same in processor time, which other work on the
// machine disturbs less.
void BM_OpenEditSave(benchmark::State &state, const char *font)
{
    if (!QFile::exists(QString::fromLatin1(font))) {
        state.SkipWithError("the font is not installed");
        return;
    }
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.font"));
    const QByteArray outLocal = QFile::encodeName(out);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QuietApp<QZOVApplication> quiet;
    int revision = 0x00020000;
    {
        // One round first, so that the file is in the page cache and the
        // allocator warm for both sides.
        QZOVffOTF warm(QString::fromLatin1(font), 0);
    }
    double open = 0, edit = 0, save = 0, write = 0, cpu = 0;
    for (auto _ : state) {
        const double cpuStart = cpuMs();
        Clock::time_point t = Clock::now();
        QZOVffOTF file(QString::fromLatin1(font), 0);
        const int fonts = file.collection() ? file.fontCount() : 1;
        open += msSince(t);
        t = Clock::now();
        bool edited = fonts > 0;
        for (int n = 1; n <= fonts; ++n) {
            const QByteArray path = file.collection() ? "/TTC/OTF" + QByteArray::number(n) + "/head/Struct/fontRevision"
                                                      : QByteArray("/OTF/head/Struct/fontRevision");
            edited = file.setIntValue(path.constData(), ++revision, true) && edited;
        }
        edit += msSince(t);
        t = Clock::now();
        file.setFilePath(out);
        file.storeChildren();
        save += msSince(t);
        cpu += cpuMs() - cpuStart;
        if (!edited || file.lastSaveStatus() != 0) {
            state.SkipWithError("open, edit or save failed");
            break;
        }
        state.PauseTiming();
        t = Clock::now();
        SfntStatus rc = SFNT_OK;
        if (TTCFont *ttc = file.collection()) {
            rc = TTCShare(ttc);
            const Clock::time_point w = Clock::now();
            if (rc == SFNT_OK)
                rc = TTCWrite(ttc, outLocal.constData());
            write += msSince(w);
            TTCUnShare(ttc);
        } else {
            rc = SfntWrite(file.sfntFont(), outLocal.constData());
            write += msSince(t);
        }
        state.ResumeTiming();
        if (rc != SFNT_OK) {
            state.SkipWithError("the write alone failed");
            break;
        }
    }
    const double rounds = double(state.iterations() ? state.iterations() : 1);
    const double kyv = (open + edit + save) / rounds;
    const FontToolsTimes fontTools = fontToolsMs(font, dir.filePath(QStringLiteral("fonttools.font")));
    state.counters["open_ms"] = open / rounds;
    state.counters["edit_ms"] = edit / rounds;
    state.counters["save_ms"] = save / rounds;
    state.counters["write_ms"] = write / rounds;
    state.counters["write_share"] = save > 0 ? write / save : 0;
    state.counters["fonttools_ms"] = fontTools.wall;
    state.counters["ratio"] = kyv > 0 ? fontTools.wall / kyv : 0;
    state.counters["cpu_ms"] = cpu / rounds;
    state.counters["fonttools_cpu_ms"] = fontTools.cpu;
    state.counters["ratio_cpu"] = cpu > 0 ? fontTools.cpu / (cpu / rounds) : 0;
}

} // namespace

BENCHMARK_CAPTURE(BM_OpenEditSave, DejaVuSans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_OpenEditSave, FreeSerif, "/usr/share/fonts/opentype/freefont/FreeSerif.otf")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_OpenEditSave, NotoSansCJK, "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
