// A first screen of the glyph grid: 300 glyphs of a CJK font painted as
// filled outlines into 48-pixel cells, against FreeType rendering the same
// cells; every glyph of whole fonts painted at 64 pixels against FreeType's
// loading and rendering, and held against FreeType's rendering.
#include <benchmark/benchmark.h>

#include "ftglyphfont.h"
#include "paintoracle.h"
#include "qzovffcharacter.h"
#include "qzovffotf.h"

#include <ft2build.h>
#include FT_TRUETYPE_TAGS_H

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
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
            g.insetRect(cellOf(i), 5);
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
        g.insetRect(cellOf(i), 5);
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
            g.insetRect(cellOf(i), 5);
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

// FreeType's face of the font, or false with the bench skipped.
bool openFace(benchmark::State &state, const char *path, FT_Library *lib, FT_Face *face)
{
    *lib = nullptr;
    *face = nullptr;
    if (QFile::exists(QString::fromLatin1(path)) && FT_Init_FreeType(lib) == 0 && FT_New_Face(*lib, path, 0, face) == 0)
        return true;
    state.SkipWithError("font missing");
    if (*lib)
        FT_Done_FreeType(*lib);
    return false;
}

void BM_GlyphGridFreeTypeRender(benchmark::State &state)
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (!openFace(state, kCjk, &lib, &face))
        return;
    // The em that insetRect gives a 48-pixel cell less 5 percent.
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
    if (!openFace(state, kCjk, &lib, &face))
        return;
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
                g.insetRect(cellOf(i), 5);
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

const char *const kWholeFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/opentype/freefont/FreeSerif.otf",
    // Arabic in TrueType, whose letters are drawn as overlapping contours.
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    // CJK in CFF, the first member of the collection.
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
};
constexpr int kPpem = 64, kPageCell = 80;

// Filled outline, antialiased, in the default fill rule.
int filledFlags()
{
    return (QZOVCharSettings(0).showFlags() & QZOVCharSettings::ShowWindingFill) | 0x20000 | 0x40000 | 0x01;
}

// Every glyph of a font at 64 pixels per em, each painted into a cell as a
// grid paints its cells (one painter, the cell cleared, the glyph filled), against
// FreeType loading and rendering the same glyphs unhinted into its bitmap,
// in the same run: "freetype_ms" is FreeType's time, the reported time
// ours, "ratio" ours over FreeType's (the thread's processor time of each).
// The cell stays in the cache as FreeType's bitmap does.
void BM_WholeFontBesideFreeType(benchmark::State &state)
{
    application();
    const char *path = kWholeFonts[state.range(0)];
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (!openFace(state, path, &lib, &face))
        return;
    state.SetLabel(QFileInfo(QString::fromLatin1(path)).fileName().toStdString());
    FT_Set_Pixel_Sizes(face, 0, kPpem);
    QZOVffOTF file(QString::fromLatin1(path), 1);
    const int glyphs = file.glyphCount(0);
    QImage cell(kPageCell, kPageCell, QImage::Format_ARGB32_Premultiplied);
    QZOVffCharacter g;
    g.setShowFlags(filledFlags());
    g.setFontInfo(&file, 0);
    double spent[2] = {0, 0};
    for (auto _ : state) {
        double start = threadSeconds();
        for (int gid = 0; gid < glyphs; ++gid)
            if (FT_Load_Glyph(face, FT_UInt(gid), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        spent[0] += threadSeconds() - start;
        start = threadSeconds();
        // One painter for all, as a grid paints its cells.
        QPainter painter(&cell);
        for (int gid = 0; gid < glyphs; ++gid) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(cell.rect(), Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            g.setCharInfo(unsigned(gid));
            g.updateMapping(8, 64, kPpem, kPpem, 0);
            g.draw(&painter, QPalette());
            benchmark::DoNotOptimize(cell.constBits());
        }
        painter.end();
        const double t = threadSeconds() - start;
        spent[1] += t;
        state.SetIterationTime(t);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    const double rounds = double(state.iterations());
    state.counters["glyphs"] = glyphs;
    state.counters["freetype_ms"] = 1000.0 * spent[0] / rounds;
    state.counters["ratio"] = spent[0] > 0 ? spent[1] / spent[0] : 0;
}

// For each glyph of a CFF font, its hmtx lsb less its charstring's xMin in
// units (FreeType's unscaled control box); empty for other fonts.
std::vector<int> cffOriginOffsets(FT_Face face)
{
    std::vector<int> out;
    const char *format = FT_Get_Font_Format(face);
    const auto *hhea = static_cast<const TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    FT_ULong length = 0;
    if (!format || std::string(format) != "CFF" || !hhea
        || FT_Load_Sfnt_Table(face, TTAG_hmtx, 0, nullptr, &length) != 0)
        return out;
    std::vector<unsigned char> hmtx(length);
    if (FT_Load_Sfnt_Table(face, TTAG_hmtx, 0, hmtx.data(), &length) != 0)
        return out;
    const unsigned metrics = hhea->number_Of_HMetrics;
    for (FT_Long gid = 0; gid < face->num_glyphs; ++gid) {
        const size_t at = gid < FT_Long(metrics) ? 4 * size_t(gid) + 2 : 4 * size_t(metrics) + 2 * size_t(gid - metrics);
        int f = 0;
        if (at + 2 <= hmtx.size() && FT_Load_Glyph(face, FT_UInt(gid), FT_LOAD_NO_SCALE) == 0
            && face->glyph->outline.n_points > 0) {
            FT_BBox box;
            FT_Outline_Get_CBox(&face->glyph->outline, &box);
            f = int(int16_t(uint16_t(hmtx[at] << 8 | hmtx[at + 1]))) - int(box.xMin);
        }
        out.push_back(f);
    }
    return out;
}

// Every glyph of a font painted at 64 pixels per em and held against
// FreeType's rendering (paintoracle.h). Counters: glyphs with a hole
// (FreeType's ink well inside missing from ours), with ink FreeType lacks,
// and shifted off FreeType's outline (the ink's centre half a unit or more
// from that of FreeType's outline filled as ours is); of the CFF glyphs whose
// hmtx lsb is not their xMin, those placed at xMin - lsb; the largest shift
// in units, and the largest against FreeType's rendering, which holds the
// two rasterizers' difference too. With KYV_PAINT_PICTURES set to a
// folder, each glyph found is written there as a picture (FreeType, ours,
// the difference); the ids are printed on standard error.
void BM_PaintingAgainstFreeType(benchmark::State &state)
{
    application();
    const char *path = kWholeFonts[state.range(0)];
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (!openFace(state, path, &lib, &face))
        return;
    const QString name = QFileInfo(QString::fromLatin1(path)).completeBaseName();
    state.SetLabel(name.toStdString());
    FT_Set_Pixel_Sizes(face, 0, kPpem);
    QZOVffOTF file(QString::fromLatin1(path), 1);
    const int glyphs = file.glyphCount(0);
    const QString pictures = qEnvironmentVariable("KYV_PAINT_PICTURES");
    // KYV_PAINT_GLYPHS names glyphs (ids, comma separated) whose pictures
    // are written whatever they show.
    QList<int> named;
    for (const QString &id : qEnvironmentVariable("KYV_PAINT_GLYPHS").split(QLatin1Char(','), Qt::SkipEmptyParts))
        named.append(id.toInt());
    // With KYV_PAINT_TABLE set to a folder, every glyph's figures go to a
    // table there (gid, missing, extra, shift x, shift y, FreeType's ink).
    const QString tables = qEnvironmentVariable("KYV_PAINT_TABLE");
    FILE *table = tables.isEmpty() ? nullptr
                                   : std::fopen(qPrintable(QStringLiteral("%1/%2.tsv").arg(tables, name)), "w");
    QZOVffCharacter g;
    g.setShowFlags(filledFlags());
    g.setFontInfo(&file, 0);
    QImage canvas, reference;
    const std::vector<int> offsets = cffOriginOffsets(face);
    int holes = 0, extras = 0, shifted = 0, compared = 0, offset = 0, origin = 0;
    double worstShift = 0, worstRasterShift = 0;
    for (auto _ : state) {
        holes = extras = shifted = compared = offset = origin = 0;
        worstShift = 0;
        for (int gid = 0; gid < glyphs; ++gid) {
            const PaintComparison c = comparePainting(face, g, unsigned(gid), kPpem, &canvas, &reference);
            if (!c.rendered)
                continue;
            ++compared;
            if (table)
                std::fprintf(table, "%d\t%d\t%d\t%.4f\t%.4f\t%d\t%.4f\t%.4f\n", gid, c.missing, c.extra, c.shiftX,
                             c.shiftY, c.ftInk, c.rasterShiftX, c.rasterShiftY);
            const double shift = std::max(std::fabs(c.shiftX), std::fabs(c.shiftY));
            worstShift = std::max(worstShift, shift);
            worstRasterShift = std::max({worstRasterShift, std::fabs(c.rasterShiftX), std::fabs(c.rasterShiftY)});
            const bool hole = c.missing > 0, extra = c.extra > 0, off = shift >= 0.5;
            holes += hole;
            extras += extra;
            shifted += off;
            // Where the hmtx lsb is not the charstring's xMin, a glyph placed
            // at xMin - lsb lies that far off: its shift is nearer to it than
            // to none.
            const int f = size_t(gid) < offsets.size() ? offsets[size_t(gid)] : 0;
            offset += f != 0;
            origin += f != 0 && std::fabs(c.shiftX - f) < std::fabs(c.shiftX);
            if (!pictures.isEmpty() && named.contains(gid))
                paintingPicture(face, canvas, c).save(QStringLiteral("%1/%2-%3.png").arg(pictures, name).arg(gid));
            if (hole || extra || off) {
                std::fprintf(stderr, "%s glyph %d: missing %d extra %d shift %.2f %.2f (ink %d)\n",
                             qPrintable(name), gid, c.missing, c.extra, c.shiftX, c.shiftY, c.ftInk);
                if (!pictures.isEmpty())
                    paintingPicture(face, canvas, c)
                        .save(QStringLiteral("%1/%2-%3.png").arg(pictures, name).arg(gid));
            }
        }
    }
    if (table)
        std::fclose(table);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    state.counters["glyphs"] = compared;
    state.counters["hole_glyphs"] = holes;
    state.counters["extra_glyphs"] = extras;
    state.counters["shifted_glyphs"] = shifted;
    state.counters["lsb_off_glyphs"] = offset;
    state.counters["origin_glyphs"] = origin;
    state.counters["max_shift"] = worstShift;
    state.counters["max_raster_shift"] = worstRasterShift;
}

const char *const kIouFonts[] = {
    "/usr/share/fonts/opentype/freefont/FreeSerif.otf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
};

// Every glyph of a font painted at 64 pixels per em against FreeType's rendering of it, as the
// intersection over union of the pixels at least half covered, a pair within 8/255 counted alike
// (coverageAgreement, paintoracle.h): "share" is the part of the glyphs at 0.99 or more, "worst"
// the least; "soft_share" and "soft_worst" the same for the coverages' own intersection over
// union (each pixel's smaller over its larger); "outline_share" the first for FreeType's outline
// filled by the painting's filler, which leaves out any difference of the outlines.
// KYV_PAINT_IOU_LIST set prints the glyphs below 0.99 on standard error.
void BM_PaintingIouAgainstFreeType(benchmark::State &state)
{
    application();
    const char *path = kIouFonts[state.range(0)];
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (!openFace(state, path, &lib, &face))
        return;
    const QString name = QFileInfo(QString::fromLatin1(path)).completeBaseName();
    state.SetLabel(name.toStdString());
    FT_Set_Pixel_Sizes(face, 0, kPpem);
    QZOVffOTF file(QString::fromLatin1(path), 1);
    const int glyphs = file.glyphCount(0);
    const bool list = qEnvironmentVariableIsSet("KYV_PAINT_IOU_LIST");
    QZOVffCharacter g;
    g.setShowFlags(filledFlags());
    g.setFontInfo(&file, 0);
    QImage canvas, reference;
    int compared = 0, good = 0, softGood = 0, outlineGood = 0;
    double worst = 1, softWorst = 1;
    for (auto _ : state) {
        compared = good = softGood = outlineGood = 0;
        for (int gid = 0; gid < glyphs; ++gid) {
            const PaintComparison c = comparePainting(face, g, unsigned(gid), kPpem, &canvas, &reference);
            if (!c.rendered)
                continue;
            ++compared;
            const FT_Bitmap &b = face->glyph->bitmap;
            const double iou = coverageAgreement(canvas, b, c.bitmapX, c.bitmapY, 8);
            const double soft = coverageAgreement(canvas, b, c.bitmapX, c.bitmapY, 8, true);
            const double outline = coverageAgreement(reference, b, c.bitmapX, c.bitmapY, 8);
            good += iou >= 0.99;
            softGood += soft >= 0.99;
            outlineGood += outline >= 0.99;
            worst = std::min(worst, iou);
            softWorst = std::min(softWorst, soft);
            if (list && iou < 0.99)
                std::fprintf(stderr, "%s glyph %d: IoU %.4f (soft %.4f, FreeType's outline %.4f)\n",
                             qPrintable(name), gid, iou, soft, outline);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    state.counters["glyphs"] = compared;
    state.counters["share"] = compared ? double(good) / compared : 1;
    state.counters["worst"] = worst;
    state.counters["soft_share"] = compared ? double(softGood) / compared : 1;
    state.counters["soft_worst"] = softWorst;
    state.counters["outline_share"] = compared ? double(outlineGood) / compared : 1;
}

} // namespace

BENCHMARK(BM_WholeFontBesideFreeType)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_WholeFontBesideFreeType)->Arg(3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_PaintingAgainstFreeType)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PaintingIouAgainstFreeType)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GlyphGridBesideFreeType)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_GlyphGridFilledOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlyphGridFilledOutlinesLoaded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlyphGridFilledOutlinesFontFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlyphGridFreeTypeRender)->Unit(benchmark::kMillisecond);
