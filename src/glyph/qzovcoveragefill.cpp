#include "qzovcoveragefill.h"

#include <QBrush>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A glyph zoomed far in goes to the toolkit, which keeps no buffer of its
// size.
constexpr int kMaxSide = 2048;
constexpr int64_t kMaxArea = int64_t(1) << 20;
// Curves become lines that stay this close to them, in pixels.
constexpr double kFlatness = 0.1;
// A whole pixel's area in the cells.
constexpr double kUnit = 65536;

// Floor and ceiling of a value of the buffer's range (0 and up).
inline int floorOf(double v)
{
    return int(v);
}

inline int ceilOf(double v)
{
    const int i = int(v);
    return i + (double(i) < v);
}

// The premultiplied colour c scaled by k / 255.
inline QRgb scaled(QRgb c, uint k)
{
    uint t = (c & 0xff00ff) * k;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    uint u = ((c >> 8) & 0xff00ff) * k;
    u = (u + ((u >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return u | t;
}

// Painting runs on the GUI thread only: one buffer serves every glyph.
std::vector<int32_t> &cellBuffer()
{
    static std::vector<int32_t> cells;
    return cells;
}

// The first and last cell that edges touched in each row.
std::vector<int> &spanBuffer()
{
    static std::vector<int> spans;
    return spans;
}

std::vector<QRgb> &pixelBuffer()
{
    static std::vector<QRgb> pixels;
    return pixels;
}

} // namespace

bool QZOVCoverageFill::begin(QPainter *painter, const QBrush &brush, const QRectF &box)
{
    m_painter = nullptr;
    m_visible = m_open = false;
    if (!painter || !painter->isActive() || !painter->paintEngine()
        || painter->paintEngine()->type() != QPaintEngine::Raster || !painter->testRenderHint(QPainter::Antialiasing)
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver || brush.style() != Qt::SolidPattern)
        return false;
    const QTransform t = painter->deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return false;
    const QRectF r = box.translated(t.dx(), t.dy());
    if (!(r.width() >= 0 && r.height() >= 0) || !(std::fabs(r.left()) < 1e6 && std::fabs(r.top()) < 1e6)
        || !(std::fabs(r.right()) < 1e6 && std::fabs(r.bottom()) < 1e6))
        return false;
    m_left = int(std::floor(r.left()));
    m_top = int(std::floor(r.top()));
    m_width = int(std::ceil(r.right())) - m_left;
    m_height = int(std::ceil(r.bottom())) - m_top;
    if (m_width > kMaxSide || m_height > kMaxSide || int64_t(m_width) * m_height > kMaxArea)
        return false;
    m_painter = painter;
    // What falls outside the device, or outside a widget's part of its
    // window, the image's drawing clips.
    m_visible = m_width > 0 && m_height > 0;
    if (!m_visible)
        return true;
    m_color = qPremultiply(brush.color().rgba());
    m_dx = t.dx() - m_left;
    m_dy = t.dy() - m_top;
    m_stride = m_width + 2;
    std::vector<int32_t> &cells = cellBuffer();
    cells.assign(size_t(m_stride) * size_t(m_height) + 1, 0);
    m_cells = cells.data();
    std::vector<int> &spans = spanBuffer();
    spans.resize(2 * size_t(m_height));
    for (int y = 0; y < m_height; ++y) {
        spans[2 * size_t(y)] = m_stride;
        spans[2 * size_t(y) + 1] = -1;
    }
    m_spans = spans.data();
    return true;
}

QPointF QZOVCoverageFill::local(const QPointF &p) const
{
    return QPointF(std::clamp(p.x() + m_dx, 0.0, double(m_width)), std::clamp(p.y() + m_dy, 0.0, double(m_height)));
}

// The signed area that an edge covers, spread over the pixels of the rows
// it crosses; summed along a row it gives each pixel's winding coverage
// (the accumulation of font rasterizers such as FreeType's and font-rs).
void QZOVCoverageFill::edge(QPointF p, QPointF q)
{
    if (p.y() == q.y())
        return;
    double dir = kUnit;
    if (p.y() > q.y()) {
        std::swap(p, q);
        dir = -kUnit;
    }
    const double dxdy = (q.x() - p.x()) / (q.y() - p.y());
    double x = p.x();
    const int last = std::min(m_height, ceilOf(q.y()));
    for (int y = floorOf(p.y()); y < last; ++y) {
        int32_t *row = m_cells + size_t(y) * size_t(m_stride);
        const double dy = std::min(double(y + 1), q.y()) - std::max(double(y), p.y());
        const double next = x + dxdy * dy;
        const double d = dy * dir;
        const double x0 = std::min(x, next), x1 = std::max(x, next);
        const int x0i = floorOf(x0), x1i = ceilOf(x1);
        const double x0floor = x0i, x1ceil = x1i;
        int *span = m_spans + 2 * size_t(y);
        span[0] = std::min(span[0], x0i);
        span[1] = std::max(span[1], x1i + 1);
        if (x1i <= x0i + 1) {
            // Within one pixel: its share right of the edge's middle.
            const double xmf = 0.5 * (x + next) - x0floor;
            row[x0i] += int32_t(d - d * xmf);
            row[x0i + 1] += int32_t(d * xmf);
        } else {
            const double s = 1 / (x1 - x0);
            const double x0f = x0 - x0floor;
            const double a0 = 0.5 * s * (1 - x0f) * (1 - x0f);
            const double x1f = x1 - x1ceil + 1;
            const double am = 0.5 * s * x1f * x1f;
            row[x0i] += int32_t(d * a0);
            if (x1i == x0i + 2) {
                row[x0i + 1] += int32_t(d * (1 - a0 - am));
            } else {
                const double a1 = s * (1.5 - x0f);
                row[x0i + 1] += int32_t(d * (a1 - a0));
                const int32_t step = int32_t(d * s);
                for (int xi = x0i + 2; xi < x1i - 1; ++xi)
                    row[xi] += step;
                const double a2 = a1 + (x1i - x0i - 3) * s;
                row[x1i - 1] += int32_t(d * (1 - a2 - am));
            }
            row[x1i] += int32_t(d * am);
        }
        x = next;
    }
}

void QZOVCoverageFill::moveTo(const QPointF &p)
{
    if (!m_visible)
        return;
    closeSubpath();
    m_start = m_current = local(p);
    m_open = true;
}

void QZOVCoverageFill::lineTo(const QPointF &p)
{
    if (!m_visible)
        return;
    const QPointF q = local(p);
    edge(m_current, q);
    m_current = q;
}

void QZOVCoverageFill::cubicTo(const QPointF &c1, const QPointF &c2, const QPointF &to)
{
    if (!m_visible)
        return;
    const QPointF p0 = m_current, p1 = local(c1), p2 = local(c2), p3 = local(to);
    // The chords of n equal parameter steps stay within 3/4 of the largest
    // second difference over n squared of the curve.
    const QPointF d1 = p0 - 2 * p1 + p2, d2 = p1 - 2 * p2 + p3;
    const double dd = std::sqrt(std::max(QPointF::dotProduct(d1, d1), QPointF::dotProduct(d2, d2)));
    const int n = std::clamp(int(std::ceil(std::sqrt(0.75 * dd / kFlatness))), 1, 256);
    QPointF from = p0;
    for (int i = 1; i < n; ++i) {
        const double t = double(i) / n, u = 1 - t;
        const QPointF q = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
        edge(from, q);
        from = q;
    }
    edge(from, p3);
    m_current = p3;
}

void QZOVCoverageFill::closeSubpath()
{
    if (!m_visible || !m_open)
        return;
    edge(m_current, m_start);
    m_current = m_start;
    m_open = false;
}

void QZOVCoverageFill::end(Qt::FillRule rule)
{
    if (!m_painter || !m_visible)
        return;
    closeSubpath();
    // Only the cells that edges touched can be covered: every contour is
    // closed, so each row's running sum comes back to nothing after its
    // last touched cell. The image is the box of the touched spans.
    const int width = m_width;
    int x0 = width, x1 = 0, y0 = m_height, y1 = 0;
    for (int y = 0; y < m_height; ++y) {
        const int from = std::min(m_spans[2 * size_t(y)], width), to = std::min(m_spans[2 * size_t(y) + 1], width);
        if (from >= to)
            continue;
        x0 = std::min(x0, from);
        x1 = std::max(x1, to);
        y0 = std::min(y0, y);
        y1 = y + 1;
    }
    if (x0 >= x1 || y0 >= y1) {
        m_painter = nullptr;
        return;
    }
    const int w = x1 - x0;
    std::vector<QRgb> &pixels = pixelBuffer();
    pixels.resize(size_t(w) * size_t(y1 - y0));
    const bool oddEven = rule == Qt::OddEvenFill;
    constexpr int32_t unit = int32_t(kUnit);
    // The colour at each of 257 steps of coverage, a 256th of a pixel's
    // area apart: one look-up a pixel. Glyphs come in few colours.
    static QRgb shades[257] = {};
    static QRgb shaded = 0;
    if (shades[256] != m_color || shaded != m_color) {
        for (uint k = 0; k <= 256; ++k)
            shades[k] = scaled(m_color, (k * 255 + 128) / 256);
        shaded = m_color;
    }
    for (int y = y0; y < y1; ++y) {
        const int32_t *row = m_cells + size_t(y) * size_t(m_stride);
        QRgb *out = pixels.data() + size_t(y - y0) * size_t(w) - x0;
        // An untouched row has its first cell past its last: all of it
        // stays clear.
        const int from = std::clamp(m_spans[2 * size_t(y)], x0, x1);
        const int to = std::clamp(m_spans[2 * size_t(y) + 1], from, x1);
        std::fill(out + x0, out + from, QRgb(0));
        // The shade changes only at a cell that an edge touched; between
        // them, inside and outside the glyph, it stays.
        int32_t sum = 0;
        QRgb shade = 0;
        for (int x = from; x < to; ++x) {
            if (const int32_t cell = row[x]) {
                sum += cell;
                int32_t cover = sum < 0 ? -sum : sum;
                if (oddEven) {
                    cover &= 2 * unit - 1;
                    cover = cover > unit ? 2 * unit - cover : cover;
                }
                shade = shades[(std::min(cover, unit) + 128) >> 8];
            }
            out[x] = shade;
        }
        std::fill(out + to, out + x1, QRgb(0));
    }
    const QImage image(reinterpret_cast<const uchar *>(pixels.data()), w, y1 - y0, w * int(sizeof(QRgb)),
                       QImage::Format_ARGB32_Premultiplied);
    const QTransform t = m_painter->deviceTransform();
    m_painter->drawImage(QPointF(m_left + x0 - t.dx(), m_top + y0 - t.dy()), image);
    m_painter = nullptr;
}

bool fillGlyphPath(QPainter *painter, const QPainterPath &path, const QBrush &brush)
{
    QZOVCoverageFill fill;
    if (!fill.begin(painter, brush, path.controlPointRect()))
        return false;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            fill.moveTo(e);
            break;
        case QPainterPath::LineToElement:
            fill.lineTo(e);
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 < n) {
                fill.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
                i += 2;
            }
            break;
        default:
            break;
        }
    }
    fill.end(path.fillRule());
    return true;
}
