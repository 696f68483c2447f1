// The font grid of the CJK collection's first member (65,535 glyphs): the
// first screen painted after the grid is given the font, a page scroll
// repainted, and the memory of scrolling through every row. The cells hold
// the glyph images of one screen, whatever the font's size.
#include <benchmark/benchmark.h>

#include "qzovffcharwidget.h"
#include "qzovfffontwidget.h"
#include "qzovffotf.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <memory>

extern FT_Library freeTypeLibrary;

namespace {

const char *kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

QApplication *widgetApplication()
{
    static int argc = 1;
    static char name[] = "kyv_bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    static FT_Library library = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    freeTypeLibrary = library;
    return app;
}

QZOVffOTF *cjkFont()
{
    static std::unique_ptr<QZOVffOTF> font;
    if (!font && QFile::exists(QString::fromLatin1(kCjk))) {
        font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kCjk), 1);
        // The tables the grid reads load once, as they do when the file opens.
        static_cast<QZOVffFont &>(*font).glyphCount(0);
    }
    return font.get();
}

// Resident memory in kilobytes.
long residentKb()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

// A font viewer's grid: 10 columns in 900 by 700 pixels.
std::unique_ptr<QZOVffFontWidget> makeGrid()
{
    auto grid = std::make_unique<QZOVffFontWidget>();
    grid->resize(900, 700);
    grid->show();
    QCoreApplication::processEvents();
    return grid;
}

void BM_FontGridFirstScreen(benchmark::State &state)
{
    widgetApplication();
    QZOVffOTF *font = cjkFont();
    if (!font) {
        state.SkipWithError("font missing");
        return;
    }
    auto grid = makeGrid();
    QImage screen(grid->size(), QImage::Format_ARGB32_Premultiplied);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        grid->forgetFileNode();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        grid->setFontInfo(font, 0);
        grid->render(&screen);
        total += double(t.nsecsElapsed()) / 1e6;
    }
    state.counters["first_screen_ms"] = total / double(state.iterations());
    state.counters["cells"] = grid->columnCount() * grid->rowCount();
    state.counters["glyphs"] = double(grid->entryCount());
}
BENCHMARK(BM_FontGridFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FontGridPageScroll(benchmark::State &state)
{
    widgetApplication();
    QZOVffOTF *font = cjkFont();
    if (!font) {
        state.SkipWithError("font missing");
        return;
    }
    auto grid = makeGrid();
    grid->setFontInfo(font, 0);
    QImage screen(grid->size(), QImage::Format_ARGB32_Premultiplied);
    grid->render(&screen);
    QScrollBar *bar = grid->scrollBar();
    double total = 0, worst = 0;
    int pages = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        grid->render(&screen);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        total += ms;
        worst = std::max(worst, ms);
        ++pages;
        // The hidden and shown cells post events that the event loop would
        // take between two scrolls; left in the queue they pile up.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["page_ms"] = total / pages;
    state.counters["worst_page_ms"] = worst;
}
BENCHMARK(BM_FontGridPageScroll)->Unit(benchmark::kMillisecond)->Iterations(200);

// Every row, a page at a time, twice: the resident memory after the first
// screen, half-way, after the first pass and after the second. The first
// pass also loads what the font keeps of each glyph; the second shows what
// the grid itself keeps.
void BM_FontGridScrollAllRows(benchmark::State &state)
{
    widgetApplication();
    QZOVffOTF *font = cjkFont();
    if (!font) {
        state.SkipWithError("font missing");
        return;
    }
    auto grid = makeGrid();
    grid->setFontInfo(font, 0);
    QImage screen(grid->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = grid->scrollBar();
    long before = 0, middle = 0, first = 0, second = 0;
    int pages = 0;
    for (auto _ : state) {
        bar->setValue(0);
        grid->render(&screen);
        QCoreApplication::processEvents();
        before = residentKb();
        for (int pass = 0; pass < 2; ++pass) {
            for (int v = 0; v <= bar->maximum(); v += bar->pageStep()) {
                bar->setValue(v);
                grid->render(&screen);
                QCoreApplication::processEvents();
                ++pages;
                if (pass == 0 && v >= bar->maximum() / 2 && !middle)
                    middle = residentKb();
            }
            (pass == 0 ? first : second) = residentKb();
        }
    }
    state.counters["pages"] = pages;
    state.counters["rss_start_kb"] = double(before);
    state.counters["rss_half_kb"] = double(middle);
    state.counters["rss_pass1_kb"] = double(first);
    state.counters["rss_pass2_kb"] = double(second);
    state.counters["rss_pass2_growth_kb"] = double(second - first);
}
BENCHMARK(BM_FontGridScrollAllRows)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
