// A first screen of the glyph grid: 300 glyphs of a CJK font painted as
// filled outlines into 48-pixel cells, against FreeType rendering the same
// cells.
#include <benchmark/benchmark.h>

#include "ftglyphfont.h"
#include "qzovffcharacter.h"
#include "qzovffotf.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

const char *kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr int kGlyphs = 300, kCell = 48, kColumns = 20;
// Past the Latin and symbol glyphs: ideographs.
constexpr int kFirstGlyph = 20000;

QGuiApplication *application()
{
    static int argc = 1;
    static char name[] = "kyv_bench";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app =
        QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    return app;
}

QRectF cellOf(int i)
{
    return QRectF((i % kColumns) * kCell, (i / kColumns) * kCell, kCell, kCell);
}

void BM_GlyphGridFilledOutlines(benchmark::State &state)
{
    application();
    if (!QFile::exists(QString::fromLatin1(kCjk))) {
        state.SkipWithError("font missing");
        return;
    }
    FtGlyphFont font(kCjk);
    QImage screen(kColumns * kCell, (kGlyphs / kColumns + 1) * kCell, QImage::Format_ARGB32_Premultiplied);
    // The grid's cells, as it keeps them; each screen gives them their
    // glyphs anew.
    std::vector<std::unique_ptr<QZOVffCharacter>> cells;
    for (int i = 0; i < kGlyphs; ++i) {
        cells.push_back(std::make_unique<QZOVffCharacter>());
        cells.back()->setShowFlags(0x20000 | 0x40000 | 0x01);
        cells.back()->setFontInfo(&font, 0);
    }
    for (auto _ : state) {
        screen.fill(Qt::white);
        QPainter painter(&screen);
        // Every glyph loaded through the font interface, its path built
        // and filled.
        for (int i = 0; i < kGlyphs; ++i) {
            QZOVffCharacter &g = *cells[size_t(i)];
            g.setCharInfo(unsigned(kFirstGlyph + i));
            g.fitToRect(cellOf(i), 5);
            g.draw(&painter, QPalette());
        }
        painter.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
    state.counters["glyphs"] = benchmark::Counter(double(kGlyphs), benchmark::Counter::kIsIterationInvariantRate);
}

// The same screen repainted with the outlines already loaded: what the
// paint itself costs (painter paths rebuilt and filled).
void BM_GlyphGridFilledOutlinesLoaded(benchmark::State &state)
{
    application();
    if (!QFile::exists(QString::fromLatin1(kCjk))) {
        state.SkipWithError("font missing");
        return;
    }
    FtGlyphFont font(kCjk);
    QImage screen(kColumns * kCell, (kGlyphs / kColumns + 1) * kCell, QImage::Format_ARGB32_Premultiplied);
    std::vector<std::unique_ptr<QZOVffCharacter>> cells;
    for (int i = 0; i < kGlyphs; ++i) {
        cells.push_back(std::make_unique<QZOVffCharacter>());
        QZOVffCharacter &g = *cells.back();
        g.setShowFlags(0x20000 | 0x40000 | 0x01);
        g.setFontInfo(&font, 0);
        g.setCharInfo(unsigned(kFirstGlyph + i));
        g.fitToRect(cellOf(i), 5);
        g.loadOutline();
    }
    for (auto _ : state) {
        screen.fill(Qt::white);
        QPainter painter(&screen);
        for (auto &g : cells) {
            g->setPathStale();
            g->draw(&painter, QPalette());
        }
        painter.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
    state.counters["glyphs"] = benchmark::Counter(double(kGlyphs), benchmark::Counter::kIsIterationInvariantRate);
}

// The same screen with the glyphs read by the program's own font file, as
// the glyph grid reads them (the file opened once, before the rounds).
void BM_GlyphGridFilledOutlinesFontFile(benchmark::State &state)
{
    application();
    if (!QFile::exists(QString::fromLatin1(kCjk))) {
        state.SkipWithError("font missing");
        return;
    }
    QZOVffOTF font(QString::fromLatin1(kCjk), 1);
    if (font.glyphCount(0) < kFirstGlyph + kGlyphs) {
        state.SkipWithError("font cannot be read");
        return;
    }
    QImage screen(kColumns * kCell, (kGlyphs / kColumns + 1) * kCell, QImage::Format_ARGB32_Premultiplied);
    std::vector<std::unique_ptr<QZOVffCharacter>> cells;
    for (int i = 0; i < kGlyphs; ++i) {
        cells.push_back(std::make_unique<QZOVffCharacter>());
        cells.back()->setShowFlags(0x20000 | 0x40000 | 0x01);
        cells.back()->setFontInfo(&font, 0);
    }
    int64_t points = 0;
    for (auto _ : state) {
        screen.fill(Qt::white);
        QPainter painter(&screen);
        for (int i = 0; i < kGlyphs; ++i) {
            QZOVffCharacter &g = *cells[size_t(i)];
            g.setCharInfo(unsigned(kFirstGlyph + i));
            g.fitToRect(cellOf(i), 5);
            g.draw(&painter, QPalette());
            if (const QZOVOutline *o = g.outline())
                points += o->pointCount();
        }
        painter.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
    state.counters["glyphs"] = benchmark::Counter(double(kGlyphs), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["points"] = double(points) / double(state.iterations());
}

void BM_GlyphGridFreeTypeRender(benchmark::State &state)
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, kCjk, 0, &face) != 0) {
        state.SkipWithError("font missing");
        if (lib)
            FT_Done_FreeType(lib);
        return;
    }
    // The em that fitToRect gives a 48-pixel cell less 5 percent.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(kCell * 95 / 100));
    std::vector<unsigned char> screen(size_t(kColumns * kCell) * size_t((kGlyphs / kColumns + 1) * kCell));
    for (auto _ : state) {
        std::fill(screen.begin(), screen.end(), 0);
        for (int i = 0; i < kGlyphs; ++i) {
            if (FT_Load_Glyph(face, FT_UInt(kFirstGlyph + i), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0
                || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
                continue;
            // Into its cell, as the grid would show it.
            const FT_Bitmap &b = face->glyph->bitmap;
            const QRectF cell = cellOf(i);
            for (unsigned r = 0; r < b.rows && r < unsigned(kCell); ++r)
                for (unsigned c = 0; c < b.width && c < unsigned(kCell); ++c)
                    screen[size_t(cell.top() + r) * size_t(kColumns * kCell) + size_t(cell.left() + c)] =
                        b.buffer[r * unsigned(b.pitch) + c];
        }
        benchmark::DoNotOptimize(screen.data());
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    state.counters["glyphs"] = benchmark::Counter(double(kGlyphs), benchmark::Counter::kIsIterationInvariantRate);
}

// The thread's processor time, so that waiting for a processor on a shared
// machine counts for neither side.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// FreeType's screen and both of ours, one after the other in every round:
// the reported time is the font file's screen, "freetype_ms" FreeType's,
// "ftfont_ms" the screen read through FreeType's outlines, and the ratios
// each over FreeType's.
void BM_GlyphGridBesideFreeType(benchmark::State &state)
{
    application();
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (!QFile::exists(QString::fromLatin1(kCjk)) || FT_Init_FreeType(&lib) != 0
        || FT_New_Face(lib, kCjk, 0, &face) != 0) {
        state.SkipWithError("font missing");
        if (lib)
            FT_Done_FreeType(lib);
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(kCell * 95 / 100));
    FtGlyphFont ftFont(kCjk);
    QZOVffOTF file(QString::fromLatin1(kCjk), 1);
    file.glyphCount(0);
    QImage screen(kColumns * kCell, (kGlyphs / kColumns + 1) * kCell, QImage::Format_ARGB32_Premultiplied);
    std::vector<unsigned char> gray(size_t(kColumns * kCell) * size_t((kGlyphs / kColumns + 1) * kCell));
    std::vector<std::unique_ptr<QZOVffCharacter>> cells[2];
    QZOVffNode *fonts[2] = {&ftFont, &file};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < kGlyphs; ++i) {
            cells[k].push_back(std::make_unique<QZOVffCharacter>());
            cells[k].back()->setShowFlags(0x20000 | 0x40000 | 0x01);
            cells[k].back()->setFontInfo(fonts[k], 0);
        }
    double spent[3] = {0, 0, 0};
    for (auto _ : state) {
        double start = threadSeconds();
        std::fill(gray.begin(), gray.end(), 0);
        for (int i = 0; i < kGlyphs; ++i) {
            if (FT_Load_Glyph(face, FT_UInt(kFirstGlyph + i), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0
                || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
                continue;
            const FT_Bitmap &b = face->glyph->bitmap;
            const QRectF cell = cellOf(i);
            for (unsigned r = 0; r < b.rows && r < unsigned(kCell); ++r)
                for (unsigned c = 0; c < b.width && c < unsigned(kCell); ++c)
                    gray[size_t(cell.top() + r) * size_t(kColumns * kCell) + size_t(cell.left() + c)] =
                        b.buffer[r * unsigned(b.pitch) + c];
        }
        benchmark::DoNotOptimize(gray.data());
        spent[0] += threadSeconds() - start;
        for (int k = 0; k < 2; ++k) {
            start = threadSeconds();
            screen.fill(Qt::white);
            QPainter painter(&screen);
            for (int i = 0; i < kGlyphs; ++i) {
                QZOVffCharacter &g = *cells[k][size_t(i)];
                g.setCharInfo(unsigned(kFirstGlyph + i));
                g.fitToRect(cellOf(i), 5);
                g.draw(&painter, QPalette());
            }
            painter.end();
            benchmark::DoNotOptimize(screen.constBits());
            const double t = threadSeconds() - start;
            spent[k + 1] += t;
            if (k == 1)
                state.SetIterationTime(t);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    const double rounds = double(state.iterations());
    state.counters["freetype_ms"] = 1000.0 * spent[0] / rounds;
    state.counters["ftfont_ms"] = 1000.0 * spent[1] / rounds;
    state.counters["ratio"] = spent[0] > 0 ? spent[2] / spent[0] : 0;
    state.counters["ftfont_ratio"] = spent[0] > 0 ? spent[1] / spent[0] : 0;
}

} // namespace

BENCHMARK(BM_GlyphGridBesideFreeType)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_GlyphGridFilledOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlyphGridFilledOutlinesLoaded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlyphGridFilledOutlinesFontFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlyphGridFreeTypeRender)->Unit(benchmark::kMillisecond);
