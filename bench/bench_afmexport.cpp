// The AFM export of DejaVuSans (2048 units, 'kern' pairs) and FreeSerif
// (1000 units, five 'kern' subtables) from the open font, beside fontforge
// generating its AFM from the same font opened in its own process (its
// generate writes the Type 1 font as well: the AFM comes only with one).
// Opening stays outside the timing on both sides. Counters: kyv_s and
// fontforge_s per export, and how many times faster the export is.
#include <benchmark/benchmark.h>

#include "benchquiet.h"
#include "fontexports.h"
#include "pythonrun.h"
#include "qzovffotf.h"
#include "qzovffxnode.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

const char *kFontForge = R"PY(
import os, sys, time, tempfile, fontforge
f = fontforge.open(sys.argv[1])
d = tempfile.mkdtemp()
best = None
for _ in range(3):
    t = time.perf_counter()
    f.generate(os.path.join(d, 'font.pfb'), flags=('afm',))
    s = time.perf_counter() - t
    best = s if best is None else min(best, s)
ok = os.path.getsize(os.path.join(d, 'font.afm')) > 0
for n in os.listdir(d):
    os.unlink(os.path.join(d, n))
os.rmdir(d)
print('%.4f %d' % (best, ok))
)PY";

QApplication *application()
{
    static int argc = 1;
    static char name[] = "kyv_bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(argc, argv);
    return app;
}

void afmExport(benchmark::State &state, const char *font)
{
    application();
    QTemporaryDir dir;
    // The file node prints what it converts; that is not the export's time.
    std::unique_ptr<QZOVffOTF> file;
    {
        QuietStdout quiet;
        file = std::make_unique<QZOVffOTF>(QString::fromLatin1(font));
    }
    const QZOVffXNode ref(file.get());
    const QString afm = dir.filePath(QStringLiteral("font.afm"));
    double best = 1e9;
    {
        // One export first, so that every table it reads is decoded.
        QuietStdout quiet;
        exportAfmFile(ref, 0, afm, false);
    }
    for (auto _ : state) {
        QuietStdout quiet;
        const auto t0 = std::chrono::steady_clock::now();
        const QString error = exportAfmFile(ref, 0, afm, false);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, s);
        if (!error.isEmpty())
            state.SkipWithError(error.toStdString().c_str());
    }
    std::string ff = runPython(kFontForge, {font});
    if (const size_t nl = ff.rfind('\n'); nl != std::string::npos)
        ff = ff.substr(nl + 1);
    double ffSeconds = 0;
    int ok = 0;
    if (std::sscanf(ff.c_str(), "%lf %d", &ffSeconds, &ok) != 2 || !ok)
        state.SkipWithError(("fontforge: " + ff).c_str());
    state.counters["kyv_s"] = best;
    state.counters["fontforge_s"] = ffSeconds;
    state.counters["faster"] = best > 0 ? ffSeconds / best : 0;
    state.counters["afm_bytes"] = double(QFile(afm).size());
}

BENCHMARK_CAPTURE(afmExport, DejaVuSans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(afmExport, FreeSerif, "/usr/share/fonts/opentype/freefont/FreeSerif.otf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
