// The consistency checker window built offscreen with its seven pages:
// build_ms is the construction alone (every form's setupUi), shown_ms adds
// showing it at its first size and laying it out, both means over the
// rounds; first_ms is the first shown window of the process, which pays
// for the style and fonts once. The goal is a build under 50 ms.
// BM_FormBuild measures each page and bitmap window alone the same way,
// against a goal of 20 ms each.
#include <benchmark/benchmark.h>

#include "otfbitmapdisplay.h"
#include "otfbitmapdisplay2.h"
#include "otfbitmapfunction.h"
#include "otfchecker.h"
#include "otfcheckercharacterranges.h"
#include "otfcheckerlanguage.h"
#include "otfcheckerstatistics.h"
#include "qzovffotf.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// The program's FreeType library (the font file's renderer).
extern FT_Library freeTypeLibrary;

namespace {

QApplication *offscreenApplication()
{
    static int argc = 1;
    static char name[] = "kyv_bench_checker";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(argc, argv);
    return app;
}

void BM_CheckerWindowBuild(benchmark::State &state)
{
    offscreenApplication();
    double build = 0, shown = 0, first = -1;
    int64_t rounds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto *window = new OTFChecker;
        const double built = double(timer.nsecsElapsed()) / 1e6;
        window->show();
        QCoreApplication::processEvents();
        const double all = double(timer.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(window->m_checker_tab->count());
        delete window;
        if (first < 0)
            first = all;
        build += built;
        shown += all;
        ++rounds;
    }
    state.counters["build_ms"] = build / double(rounds);
    state.counters["shown_ms"] = shown / double(rounds);
    state.counters["first_ms"] = first;
}
BENCHMARK(BM_CheckerWindowBuild)->Unit(benchmark::kMillisecond)->Iterations(20);

template <class Form> void BM_FormBuild(benchmark::State &state)
{
    offscreenApplication();
    double build = 0, shown = 0, first = -1;
    int64_t rounds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto *form = new Form;
        const double built = double(timer.nsecsElapsed()) / 1e6;
        form->show();
        QCoreApplication::processEvents();
        const double all = double(timer.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(form->layout());
        delete form;
        if (first < 0)
            first = all;
        build += built;
        shown += all;
        ++rounds;
    }
    state.counters["build_ms"] = build / double(rounds);
    state.counters["shown_ms"] = shown / double(rounds);
    state.counters["first_ms"] = first;
}
BENCHMARK_TEMPLATE(BM_FormBuild, OTFCheckerStatistics)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_TEMPLATE(BM_FormBuild, OTFCheckerCharacterRanges)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_TEMPLATE(BM_FormBuild, OTFCheckerLanguage)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_TEMPLATE(BM_FormBuild, OTFBitmapDisplay)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_TEMPLATE(BM_FormBuild, OTFBitmapDisplay2)->Unit(benchmark::kMillisecond)->Iterations(20);


// The Statistics page's Check on a whole font against fontTools'
// recomputation of the same values (bench/fonttools_statistics.py), both
// sides in the same run: check_ms is the mean of the rounds, each of which
// drops the kept statistics first so the glyphs are scanned again;
// first_ms is the first Check after opening, which also reads the glyph
// data; ratio is fontTools' time over first_ms.
struct StatisticsFont {
    const char *path;
    int face;
};

const StatisticsFont kStatisticsFonts[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},
    {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 0},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0},
};

double fontToolsStatisticsMs(const StatisticsFont &font)
{
    const std::string cmd = "/usr/bin/python3 '" KYV_BENCH_SOURCE_DIR "/fonttools_statistics.py' '" +
                            std::string(font.path) + "' " + std::to_string(font.face) + " 2>/dev/null";
    FILE *pipe = popen(cmd.c_str(), "r");
    double ms = 0;
    if (pipe) {
        if (std::fscanf(pipe, "%lf", &ms) != 1)
            ms = 0;
        pclose(pipe);
    }
    return ms;
}

void BM_StatisticsCheck(benchmark::State &state)
{
    offscreenApplication();
    const StatisticsFont &font = kStatisticsFonts[state.range(0)];
    QZOVffOTF file(QString::fromLatin1(font.path), 1);
    OTFCheckerStatistics page;
    page.setOTF(&file, uint(font.face));
    double total = 0, first = -1;
    int64_t rounds = 0;
    for (auto _ : state) {
        page.watchFormat();
        QElapsedTimer timer;
        timer.start();
        page.checkStatistics();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(page.isComputed());
        page.uncheckStatistics();
        if (first < 0)
            first = ms;
        total += ms;
        ++rounds;
    }
    const double fontTools = fontToolsStatisticsMs(font);
    state.counters["check_ms"] = total / double(rounds);
    state.counters["first_ms"] = first;
    state.counters["fonttools_ms"] = fontTools;
    state.counters["ratio"] = first > 0 ? fontTools / first : 0;
}
BENCHMARK(BM_StatisticsCheck)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// New Strike with every glyph at 16 ppem (17 for uming) in Bitmap Viewer 2 (rendering,
// conversion, the one replacement of the entry list and the rebuild of its
// nodes) against a python3-freetype loop rendering the same glyphs hinted at
// one bit per pixel (bench/freetype_mono_render.py), both in the same run:
// new_ms is the mean of the rounds, each on the font opened afresh;
// freetype_ms the loop; ratio new_ms over freetype_ms, the goal at most 1.5.
struct StrikeFont {
    const char *path;
    int face;
    int ppem; // uming has a strike of 16 ppem already: 17 there, on both sides
};

const StrikeFont kStrikeFonts[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, 16},
    {"/usr/share/fonts/truetype/arphic/uming.ttc", 0, 17},
};

double freeTypeMonoMs(const StrikeFont &font)
{
    const std::string cmd = "/usr/bin/python3 '" KYV_BENCH_SOURCE_DIR "/freetype_mono_render.py' '" +
                            std::string(font.path) + "' " + std::to_string(font.face) + " " +
                            std::to_string(font.ppem) + " 2>/dev/null";
    FILE *pipe = popen(cmd.c_str(), "r");
    double ms = 0;
    if (pipe) {
        if (std::fscanf(pipe, "%lf", &ms) != 1)
            ms = 0;
        pclose(pipe);
    }
    return ms;
}

void BM_NewStrike(benchmark::State &state)
{
    offscreenApplication();
    // The program makes FreeType's library at start-up; the renderer needs it.
    if (!freeTypeLibrary)
        FT_Init_FreeType(&freeTypeLibrary);
    const StrikeFont &font = kStrikeFonts[state.range(0)];
    OTFBitmapFunction::setDialogRunner([&font](QDialog *d) {
        d->findChild<QCheckBox *>(QStringLiteral("m_checkbox"))->setChecked(true);
        d->findChild<QLineEdit *>(QStringLiteral("m_edit"))->setText(QString::number(font.ppem));
        return int(QDialog::Accepted);
    });
    double total = 0;
    int64_t rounds = 0, entries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto file = std::make_unique<QZOVffOTF>(QString::fromLatin1(font.path));
        auto window = std::make_unique<OTFBitmapDisplay2>();
        window->setOTF(file.get(), uint(font.face));
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        window->bitmapFunction()->newStrike();
        total += double(timer.nsecsElapsed()) / 1e6;
        entries = window->bitmapFunction()->strike().itemCount();
        ++rounds;
        state.PauseTiming();
        window.reset();
        file.reset();
        state.ResumeTiming();
    }
    OTFBitmapFunction::setDialogRunner({});
    const double freeType = freeTypeMonoMs(font);
    state.counters["new_ms"] = total / double(rounds);
    state.counters["entries"] = double(entries);
    state.counters["freetype_ms"] = freeType;
    state.counters["ratio"] = freeType > 0 ? total / double(rounds) / freeType : 0;
}
BENCHMARK(BM_NewStrike)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
