// The font grid of the CJK collection's first member (65,535 glyphs): the
// first screen painted after the grid is given the font, a page scroll
// repainted, and the memory of scrolling through every row. The cells hold
// the glyph images of one screen, whatever the font's size.
#include <benchmark/benchmark.h>

#include "qzovffcharwidget.h"
#include "qzovfffontwidget.h"
#include "qzovffotf.h"
#include "qzovglyphimage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QScrollBar>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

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

// The process's processor time in milliseconds: the toolkit's fills of many
// rows run partly in its own worker threads, which the thread's time would
// leave out, and other work on a shared machine disturbs it less than the
// wall-clock time.
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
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

// FreeType's rendering of the glyphs the grid's cells show, at the cells'
// sizes, as the grid's default display asks for them (grey, unhinted, no
// embedded bitmaps): the yardstick of the grid's own time.
struct FreeTypeCells {
    FT_Face face = nullptr;
    FreeTypeCells()
    {
        FT_Library library = freeTypeLibrary;
        if (library && FT_New_Face(library, kCjk, 0, &face))
            face = nullptr;
    }
    ~FreeTypeCells()
    {
        if (face)
            FT_Done_Face(face);
    }
    struct Cell {
        unsigned gid;
        int pixels;
    };
    static std::vector<Cell> shown(QZOVffFontWidget &grid)
    {
        std::vector<Cell> cells;
        for (int k = 0; k < grid.columnCount() * grid.rowCount(); ++k) {
            QZOVffCharWidget *cell = grid.cell(k);
            QZOVGlyphImage *image = cell && !cell->isHidden() ? cell->image() : nullptr;
            if (image && cell->glyphId() >= 0)
                cells.push_back({unsigned(cell->glyphId()), image->pixelWidth()});
        }
        return cells;
    }
    // Milliseconds for the cells (processor time added to *cpu); the
    // bitmaps' sum keeps the work.
    double render(const std::vector<Cell> &cells, unsigned long *sum, double *cpu)
    {
        const double c0 = processCpuMs();
        QElapsedTimer t;
        t.start();
        for (const Cell &c : cells) {
            if (!face || FT_Set_Pixel_Sizes(face, FT_UInt(c.pixels), FT_UInt(c.pixels)))
                continue;
            if (FT_Load_Glyph(face, c.gid, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT | FT_LOAD_NO_HINTING))
                continue;
            *sum += face->glyph->bitmap.rows * 131 + face->glyph->bitmap.width;
        }
        const double ms = double(t.nsecsElapsed()) / 1e6;
        *cpu += processCpuMs() - c0;
        return ms;
    }
};

// The cells' glyph images alone, as a first screen or a scroll makes them:
// each read from the font (FreeType's rendering and the image wrapper) and
// drawn in its cell (the coloured image and its painting), in milliseconds.
double cellImages(QZOVffFontWidget &grid, QZOVffFont *font, QImage *screen)
{
    QPainter painter(screen);
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < grid.columnCount() * grid.rowCount(); ++k) {
        QZOVffCharWidget *cell = grid.cell(k);
        QZOVGlyphImage *shown = cell && !cell->isHidden() ? cell->image() : nullptr;
        if (!shown)
            continue;
        std::unique_ptr<QZOVGlyphImage> image(
            font->image(0, font->charIndexOfGid(uint32_t(cell->glyphId()), 0), shown->pixelWidth(), shown->pixelHeight(), 0x4));
        if (!image)
            continue;
        painter.save();
        painter.translate(cell->pos());
        image->draw(&painter, cell->paintMapping(), Qt::black);
        painter.restore();
    }
    return double(t.nsecsElapsed()) / 1e6;
}

// The timed steps, kept out of line so that a profiler can collect them
// alone (valgrind --toggle-collect='*timedFirstScreen*').
// Each returns its wall-clock milliseconds and adds its processor time to *cpu.
[[gnu::noinline]] double timedFirstScreen(QZOVffFontWidget &grid, QZOVffOTF *font, QImage *screen, double *cpu)
{
    const double c0 = processCpuMs();
    QElapsedTimer t;
    t.start();
    grid.setFontInfo(font, 0);
    grid.render(screen);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    *cpu += processCpuMs() - c0;
    return ms;
}

[[gnu::noinline]] double timedPage(QZOVffFontWidget &grid, QImage *screen, double *cpu)
{
    const double c0 = processCpuMs();
    QElapsedTimer t;
    t.start();
    QScrollBar *bar = grid.scrollBar();
    const int next = bar->value() + bar->pageStep();
    bar->setValue(next > bar->maximum() ? 0 : next);
    grid.render(screen);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    *cpu += processCpuMs() - c0;
    return ms;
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
    FreeTypeCells freeType;
    QImage scratch(grid->size(), QImage::Format_ARGB32_Premultiplied);
    unsigned long sum = 0;
    double total = 0, ft = 0, images = 0, cpu = 0, ftCpu = 0, unused = 0;
    // One screen before the rounds: what a program that has drawn its
    // windows already holds (the toolkit's font database, the font's
    // outline table read, FreeType's face) is not the grid's to pay for in
    // the first round alone.
    timedFirstScreen(*grid, font, &screen, &unused);
    for (auto _ : state) {
        state.PauseTiming();
        grid->forgetFileNode();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        total += timedFirstScreen(*grid, font, &screen, &cpu);
        state.PauseTiming();
        ft += freeType.render(FreeTypeCells::shown(*grid), &sum, &ftCpu);
        images += cellImages(*grid, font, &scratch);
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(sum);
    // The screen itself, to compare what is drawn before and after a change.
    if (const QByteArray out = qgetenv("KYV_BENCH_GRID_PNG"); !out.isEmpty()) {
        screen.save(QString::fromLocal8Bit(out));
        QScrollBar *bar = grid->scrollBar();
        bar->setValue(bar->value() + bar->pageStep());
        grid->render(&screen);
        screen.save(QString::fromLocal8Bit(out) + QStringLiteral(".page.png"));
    }
    state.counters["first_screen_ms"] = total / double(state.iterations());
    state.counters["freetype_ms"] = ft / double(state.iterations());
    state.counters["ratio"] = ft > 0 ? total / ft : 0;
    state.counters["cpu_ratio"] = ftCpu > 0 ? cpu / ftCpu : 0;
    state.counters["images_ms"] = images / double(state.iterations());
    state.counters["images_ratio"] = ft > 0 ? images / ft : 0;
    state.counters["cells"] = grid->columnCount() * grid->rowCount();
    state.counters["glyphs"] = double(grid->entryCount());
}
BENCHMARK(BM_FontGridFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(20);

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
    FreeTypeCells freeType;
    QImage scratch(grid->size(), QImage::Format_ARGB32_Premultiplied);
    unsigned long sum = 0;
    double total = 0, worst = 0, ft = 0, images = 0, cpu = 0, ftCpu = 0;
    int pages = 0;
    for (auto _ : state) {
        const double ms = timedPage(*grid, &screen, &cpu);
        total += ms;
        worst = std::max(worst, ms);
        ++pages;
        // The hidden and shown cells post events that the event loop would
        // take between two scrolls; left in the queue they pile up.
        state.PauseTiming();
        ft += freeType.render(FreeTypeCells::shown(*grid), &sum, &ftCpu);
        images += cellImages(*grid, font, &scratch);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(sum);
    state.counters["page_ms"] = total / pages;
    state.counters["freetype_ms"] = ft / pages;
    state.counters["ratio"] = ft > 0 ? total / ft : 0;
    state.counters["cpu_ratio"] = ftCpu > 0 ? cpu / ftCpu : 0;
    state.counters["images_ms"] = images / pages;
    state.counters["images_ratio"] = ft > 0 ? images / ft : 0;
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
