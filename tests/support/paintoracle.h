#pragma once
// One glyph painted by the glyph layer held against FreeType's rendering of
// it at the same size, pixel by pixel. Antialiasing may differ along the
// edges; what counts is ink well inside one rendering that the other leaves
// empty (a hole, or a filled hole), and where the ink's centre lies (a glyph
// placed off the origin). Two rasterizers differ by a few hundredths of a
// pixel in where an edge's ink falls, as much as one font unit at 64 pixels;
// so the centre is held against FreeType's own outline, placed by FreeType
// and filled as ours is filled, where only a difference in the outline or
// its placement moves it.
#include "qzovcoveragefill.h"
#include "qzovffcharacter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

struct PaintComparison {
    bool rendered = false; // FreeType loaded and rendered the glyph
    int ftInk = 0; // pixels FreeType covers at least half
    int ourInk = 0;
    int missing = 0; // pixels well inside FreeType's ink that we leave empty
    int extra = 0; // pixels well inside our ink that FreeType leaves empty
    double shiftX = 0; // our ink's centre less that of FreeType's outline, in font units
    double shiftY = 0;
    double rasterShiftX = 0; // the same against FreeType's rendering
    double rasterShiftY = 0;
    int bitmapX = 0, bitmapY = 0; // where FreeType's bitmap starts on the canvas
};

// FreeType's outline of the glyph in its slot (26.6 pixels, y up) as a
// path in pixels with its origin at (ox, oy), y down.
inline QPainterPath freetypeOutlinePath(const FT_Outline &outline, double ox, double oy)
{
    struct Sink {
        QPainterPath path;
        double ox, oy;
        QPointF at(const FT_Vector *v) const { return QPointF(ox + v->x / 64.0, oy - v->y / 64.0); }
    } sink{QPainterPath(), ox, oy};
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector *to, void *u) {
        auto *k = static_cast<Sink *>(u);
        k->path.closeSubpath();
        k->path.moveTo(k->at(to));
        return 0;
    };
    funcs.line_to = [](const FT_Vector *to, void *u) {
        auto *k = static_cast<Sink *>(u);
        k->path.lineTo(k->at(to));
        return 0;
    };
    funcs.conic_to = [](const FT_Vector *c, const FT_Vector *to, void *u) {
        auto *k = static_cast<Sink *>(u);
        k->path.quadTo(k->at(c), k->at(to));
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *u) {
        auto *k = static_cast<Sink *>(u);
        k->path.cubicTo(k->at(c1), k->at(c2), k->at(to));
        return 0;
    };
    FT_Outline o = outline;
    FT_Outline_Decompose(&o, &funcs, &sink);
    sink.path.closeSubpath();
    sink.path.setFillRule((outline.flags & FT_OUTLINE_EVEN_ODD_FILL) ? Qt::OddEvenFill : Qt::WindingFill);
    return sink.path;
}

// Our coverage is the canvas's alpha; FreeType's bitmap sits kPaintMargin
// pixels in from its top left corner.
constexpr int kPaintMargin = 8;

// Glyph g holds its font and display settings; it is set to gid and drawn
// with its origin on FreeType's origin, one em ppem pixels wide, into
// canvas (resized as needed). The face is set to ppem pixels already.
inline PaintComparison comparePainting(FT_Face face, QZOVffCharacter &g, unsigned gid, int ppem, QImage *canvas,
                                       QImage *reference)
{
    PaintComparison r;
    if (FT_Load_Glyph(face, FT_UInt(gid), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0
        || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return r;
    const int m = kPaintMargin;
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    // The bitmap's box, as FreeType's renderer takes it.
    const int left = int(std::floor(box.xMin / 64.0)), top = int(std::ceil(box.yMax / 64.0));
    const double ox = m - left, oy = m + top;
    const QPainterPath outline = freetypeOutlinePath(face->glyph->outline, ox, oy);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return r;
    r.rendered = true;
    const FT_Bitmap &b = face->glyph->bitmap;
    const int w = int(b.width) + 2 * m + 2, h = int(b.rows) + 2 * m + 2;
    // The bitmap starts where the box does; the two may differ by a pixel
    // when the box ends on a pixel's edge.
    const int bx0 = m + face->glyph->bitmap_left - left, by0 = m + top - face->glyph->bitmap_top;
    r.bitmapX = bx0;
    r.bitmapY = by0;
    for (QImage *image : {canvas, reference}) {
        if (image->width() != w || image->height() != h)
            *image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        image->fill(Qt::transparent);
    }
    g.setCharInfo(gid);
    g.updateMapping(ox, oy, ppem, ppem, 0);
    {
        QPainter painter(canvas);
        g.draw(&painter, QPalette());
    }
    {
        QPainter painter(reference);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!fillGlyphPath(&painter, outline, QBrush(Qt::black)))
            painter.fillPath(outline, Qt::black);
    }
    const auto theirs = [&](int x, int y) {
        const int bx = x - bx0, by = y - by0;
        return bx >= 0 && by >= 0 && bx < int(b.width) && by < int(b.rows) ? int(b.buffer[by * b.pitch + bx]) : 0;
    };
    const auto ours = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h ? qAlpha(reinterpret_cast<const QRgb *>(canvas->constScanLine(y))[x])
                                                  : 0;
    };
    // Well inside: the pixel and its eight neighbours at least half covered.
    const auto inside = [](const auto &cover, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (cover(x + dx, y + dy) < 128)
                    return false;
        return true;
    };
    const auto outlined = [&](int x, int y) {
        return qAlpha(reinterpret_cast<const QRgb *>(reference->constScanLine(y))[x]);
    };
    double sum[3] = {0, 0, 0}, sx[3] = {0, 0, 0}, sy[3] = {0, 0, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = ours(x, y), t = theirs(x, y), o = outlined(x, y);
            r.ourInk += a >= 128;
            r.ftInk += t >= 128;
            if (t >= 128 && a < 64 && inside(theirs, x, y))
                ++r.missing;
            if (a >= 128 && t < 64 && inside(ours, x, y))
                ++r.extra;
            const int cover[3] = {a, t, o};
            for (int k = 0; k < 3; ++k) {
                sum[k] += cover[k];
                sx[k] += cover[k] * (x + 0.5);
                sy[k] += cover[k] * (y + 0.5);
            }
        }
    if (sum[0] > 0 && sum[1] > 0 && sum[2] > 0) {
        const double units = double(face->units_per_EM) / ppem;
        // Glyph units grow upwards, pixels downwards.
        r.shiftX = (sx[0] / sum[0] - sx[2] / sum[2]) * units;
        r.shiftY = -(sy[0] / sum[0] - sy[2] / sum[2]) * units;
        r.rasterShiftX = (sx[0] / sum[0] - sx[1] / sum[1]) * units;
        r.rasterShiftY = -(sy[0] / sum[0] - sy[1] / sum[1]) * units;
    }
    return r;
}

// How far two coverages agree, pixel by pixel: the pixels at least half
// covered in both over those in either, a pair within tie of each other
// taking the larger value for both. With soft, each pixel's smaller value
// over its larger instead.
inline double coverageAgreement(const QImage &ours, const FT_Bitmap &b, int bx0, int by0, int tie, bool soft = false)
{
    double inter = 0, uni = 0;
    for (int y = 0; y < ours.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(ours.constScanLine(y));
        for (int x = 0; x < ours.width(); ++x) {
            const int bx = x - bx0, by = y - by0;
            const int t = bx >= 0 && by >= 0 && bx < int(b.width) && by < int(b.rows)
                              ? int(b.buffer[by * b.pitch + bx])
                              : 0;
            const int a = qAlpha(row[x]);
            if (soft) {
                const int hi = std::max(a, t);
                inter += std::abs(a - t) <= tie ? hi : std::min(a, t);
                uni += hi;
                continue;
            }
            bool p = a >= 128, q = t >= 128;
            if (std::abs(a - t) <= tie)
                p = q = std::max(a, t) >= 128;
            inter += p && q;
            uni += p || q;
        }
    }
    return uni > 0 ? inter / uni : 1;
}

// FreeType's rendering beside ours and the difference (red: FreeType's ink
// that we miss, blue: ours that FreeType lacks), from the last comparison.
inline QImage paintingPicture(FT_Face face, const QImage &canvas, const PaintComparison &c, int scale = 4)
{
    const FT_Bitmap &b = face->glyph->bitmap;
    const int w = canvas.width(), h = canvas.height(), bx0 = c.bitmapX, by0 = c.bitmapY;
    QImage out(3 * w * scale, h * scale, QImage::Format_RGB32);
    out.fill(Qt::white);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int bx = x - bx0, by = y - by0;
            const int t = bx >= 0 && by >= 0 && bx < int(b.width) && by < int(b.rows)
                ? int(b.buffer[by * b.pitch + bx])
                : 0;
            const int a = qAlpha(reinterpret_cast<const QRgb *>(canvas.constScanLine(y))[x]);
            const QRgb colors[3] = {qRgb(255 - t, 255 - t, 255 - t), qRgb(255 - a, 255 - a, 255 - a),
                                    qRgb(255 - std::max(0, a - t), 255 - std::abs(a - t), 255 - std::max(0, t - a))};
            for (int k = 0; k < 3; ++k)
                for (int yy = 0; yy < scale; ++yy)
                    for (int xx = 0; xx < scale; ++xx)
                        out.setPixel((k * w + x) * scale + xx, y * scale + yy, colors[k]);
        }
    return out;
}
