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
#include <cstring>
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

bool &cellsDirty()
{
    static bool dirty = false;
    return dirty;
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
    // The cells stay clear between glyphs: end() clears what edges
    // touched as it reads it. A fill given up before its end (an open
    // contour) leaves them for the next begin to clear whole.
    std::vector<int32_t> &cells = cellBuffer();
    const size_t size = size_t(m_stride) * size_t(m_height) + 1;
    if (cellsDirty())
        std::fill(cells.begin(), cells.end(), 0);
    if (cells.size() < size)
        cells.resize(size, 0);
    cellsDirty() = true;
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
    // The points of the n steps by forward differences: three additions a
    // point in place of the polynomial.
    const double h = 1.0 / n, h2 = h * h, h3 = h2 * h;
    const QPointF a = p3 - p0 + 3 * (p1 - p2), b = 3 * (p0 - 2 * p1 + p2), c = 3 * (p1 - p0);
    QPointF d1f = a * h3 + b * h2 + c * h, d2f = 6 * h3 * a + 2 * h2 * b;
    const QPointF d3f = 6 * h3 * a;
    QPointF from = p0;
    for (int i = 1; i < n; ++i) {
        const QPointF q = from + d1f;
        d1f += d2f;
        d2f += d3f;
        edge(from, q);
        from = q;
    }
    edge(from, p3);
    m_current = p3;
}

void QZOVCoverageFill::quadTo(const QPointF &c, const QPointF &to)
{
    if (!m_visible)
        return;
    const QPointF p0 = m_current, p1 = local(c), p2 = local(to);
    // The raised cubic's second differences are both a third of the
    // quadratic's: the same steps as cubicTo takes.
    const QPointF d = p0 - 2 * p1 + p2;
    const double dd = std::sqrt(QPointF::dotProduct(d, d)) / 3;
    const int n = std::clamp(int(std::ceil(std::sqrt(0.75 * dd / kFlatness))), 1, 256);
    const double h = 1.0 / n, h2 = h * h;
    QPointF d1f = 2 * h * (p1 - p0) + h2 * d;
    const QPointF d2f = 2 * h2 * d;
    QPointF from = p0;
    for (int i = 1; i < n; ++i) {
        const QPointF q = from + d1f;
        d1f += d2f;
        edge(from, q);
        from = q;
    }
    edge(from, p2);
    m_current = p2;
}

void QZOVCoverageFill::closeSubpath()
{
    if (!m_visible || !m_open)
        return;
    edge(m_current, m_start);
    m_current = m_start;
    m_open = false;
}

namespace {

// The coverage of a row's running sum, in 256ths of a pixel.
inline int coverIndex(int32_t sum, bool oddEven)
{
    constexpr int32_t unit = int32_t(kUnit);
    int32_t cover = sum < 0 ? -sum : sum;
    if (oddEven) {
        cover &= 2 * unit - 1;
        cover = cover > unit ? 2 * unit - cover : cover;
    }
    return (std::min(cover, unit) + 128) >> 8;
}

// The 257 shades of a colour, one for each coverage step: one look-up a
// pixel. Glyphs come in few colours, so the table of the last is kept.
const QRgb *shadesOf(QRgb color)
{
    static QRgb shades[257] = {};
    static QRgb shaded = 0;
    if (shades[256] != color || shaded != color) {
        for (uint k = 0; k <= 256; ++k)
            shades[k] = scaled(color, (k * 255 + 128) / 256);
        shaded = color;
    }
    return shades;
}

// The premultiplied source s laid over d, rounded as the toolkit's own
// source-over blend rounds, so that an image drawn and a pixel composed
// here come out the same.
inline QRgb over(QRgb s, QRgb d)
{
    return s + scaled(d, 255 - qAlpha(s));
}

// The image the painter paints into, where the coverage can be composed
// into its pixels straight: a 32-bit image of its own (not shared, so its
// pixels are the ones being painted), no clip, full opacity.
QImage *directTarget(QPainter *painter)
{
    QPaintDevice *device = painter->device();
    QPaintEngine *engine = painter->paintEngine();
    if (!device || device->devType() != QInternal::Image || engine->paintDevice() != device
        || painter->hasClipping() || !engine->systemClip().isEmpty() || painter->opacity() != 1.0)
        return nullptr;
    auto *image = static_cast<QImage *>(device);
    const QImage::Format f = image->format();
    if ((f != QImage::Format_ARGB32_Premultiplied && f != QImage::Format_RGB32) || !image->isDetached()
        || image->devicePixelRatio() != 1.0)
        return nullptr;
    return image;
}

// The runs of one shade in cells [a, b) of a row whose running sum starts
// at cell from: the shade changes only at a cell that an edge touched;
// between them, inside and outside the glyph, it stays. run(x0, x1, k)
// takes each run with its coverage k in 256ths.
template <bool OddEven, typename Run>
inline void forRuns(const int32_t *row, int from, int a, int b, const Run &run)
{
    int32_t sum = 0;
    for (int x = from; x < a; ++x)
        sum += row[x];
    int x = a;
    while (x < b) {
        sum += row[x];
        const int k = coverIndex(sum, OddEven);
        int next = x + 1;
        // Inside and outside the glyph, four untouched cells at a time.
        while (next + 4 <= b) {
            uint64_t pair[2];
            std::memcpy(pair, row + next, sizeof pair);
            if (pair[0] | pair[1])
                break;
            next += 4;
        }
        while (next < b && row[next] == 0)
            ++next;
        run(x, next, k);
        x = next;
    }
}

} // namespace

void QZOVCoverageFill::end(Qt::FillRule rule)
{
    if (rule == Qt::OddEvenFill)
        sweep<true>();
    else
        sweep<false>();
}

template <bool OddEven>
void QZOVCoverageFill::sweep()
{
    if (!m_painter || !m_visible)
        return;
    closeSubpath();
    // Members in locals: the pixels written below could alias them.
    const int width = m_width, height = m_height, left = m_left, top = m_top;
    const size_t stride = size_t(m_stride);
    int32_t *const cells = m_cells;
    const int *const spans = m_spans;
    const QRgb *shades = shadesOf(m_color);
    const QRgb solid = shades[256];
    const bool opaque = qAlpha(solid) == 255;
    // What edges touched in a row, cleared once read for the next glyph.
    const auto clearRows = [&]() {
        for (int y = 0; y < height; ++y) {
            const int from = spans[2 * size_t(y)], to = spans[2 * size_t(y) + 1];
            if (from < to)
                std::fill(cells + size_t(y) * stride + from, cells + size_t(y) * stride + to, 0);
        }
        cellsDirty() = false;
    };
    QPainter *painter = m_painter;
    m_painter = nullptr;
    if (QImage *target = directTarget(painter)) {
        // Composed into the device's pixels: only the touched spans, and of
        // those only what lies on the device.
        const int y0 = std::max(0, -top), y1 = std::min(height, target->height() - top);
        const int xLow = -left, xHigh = target->width() - left;
        uchar *bits = target->bits();
        const qsizetype bpl = target->bytesPerLine();
        for (int y = y0; y < y1; ++y) {
            const int from = std::min(spans[2 * size_t(y)], width), to = std::min(spans[2 * size_t(y) + 1], width);
            if (from >= to)
                continue;
            // Pixel x of the buffer is left + x of the device line.
            QRgb *line = reinterpret_cast<QRgb *>(bits + qsizetype(top + y) * bpl);
            const int a = std::clamp(xLow, from, to), b = std::clamp(xHigh, a, to);
            forRuns<OddEven>(cells + size_t(y) * stride, from, a, b, [&](int x0, int x1, int k) {
                if (k == 0)
                    return;
                if (k == 256 && opaque) {
                    std::fill(line + (left + x0), line + (left + x1), solid);
                    return;
                }
                const QRgb shade = shades[k];
                for (QRgb *p = line + (left + x0), *e = line + (left + x1); p < e; ++p)
                    *p = *p ? over(shade, *p) : shade;
            });
        }
        clearRows();
        return;
    }
    // Only the cells that edges touched can be covered: every contour is
    // closed, so each row's running sum comes back to nothing after its
    // last touched cell. The image is the box of the touched spans.
    int x0 = width, x1 = 0, y0 = height, y1 = 0;
    for (int y = 0; y < height; ++y) {
        const int from = std::min(spans[2 * size_t(y)], width), to = std::min(spans[2 * size_t(y) + 1], width);
        if (from >= to)
            continue;
        x0 = std::min(x0, from);
        x1 = std::max(x1, to);
        y0 = std::min(y0, y);
        y1 = y + 1;
    }
    if (x0 >= x1 || y0 >= y1) {
        clearRows();
        return;
    }
    const int w = x1 - x0;
    std::vector<QRgb> &pixels = pixelBuffer();
    pixels.assign(size_t(w) * size_t(y1 - y0), 0);
    for (int y = y0; y < y1; ++y) {
        QRgb *out = pixels.data() + size_t(y - y0) * size_t(w);
        // An untouched row has its first cell past its last: all of it
        // stays clear.
        const int from = std::clamp(spans[2 * size_t(y)], x0, x1);
        const int to = std::clamp(spans[2 * size_t(y) + 1], from, x1);
        forRuns<OddEven>(cells + size_t(y) * stride, from, from, to, [&](int a, int b, int k) {
            if (k)
                std::fill(out + (a - x0), out + (b - x0), shades[k]);
        });
    }
    clearRows();
    const QTransform t = painter->deviceTransform();
    const QImage image(reinterpret_cast<const uchar *>(pixels.data()), w, y1 - y0, w * int(sizeof(QRgb)),
                       QImage::Format_ARGB32_Premultiplied);
    painter->drawImage(QPointF(left + x0 - t.dx(), top + y0 - t.dy()), image);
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
