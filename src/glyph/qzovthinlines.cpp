#include "qzovthinlines.h"

#include "qzovplaintarget.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

bool s_strokedAlways = false;
long s_filled = 0;

// The device pixels of a thin pen in 26.6 fixed point, as the stroker takes
// them (truncated); the fill stands in only where that is exact.
struct PixelCanvas {
    QTransform toDevice;
    QTransform back; // from device pixels to the painter's coordinates
    QColor color;
    double width = 0, height = 0;
};

// dashes: a dashed pen is taken too (lines only; a rectangle's dashes run
// on round its corners).
bool canFill(QPainter *painter, PixelCanvas *c, bool dashes = false)
{
    if (s_strokedAlways || !painter || !painter->isActive())
        return false;
    QPaintEngine *engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice())
        return false;
    if (painter->testRenderHint(QPainter::Antialiasing) || painter->opacity() != 1.0
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver
        || painter->brush().style() != Qt::NoBrush)
        return false;
    const QPen &pen = painter->pen();
    const bool dashed = dashes && pen.style() > Qt::SolidLine && pen.style() < Qt::CustomDashLine;
    if ((pen.style() != Qt::SolidLine && !dashed) || pen.capStyle() != Qt::SquareCap || pen.brush().style() != Qt::SolidPattern
        || !pen.brush().transform().isIdentity() || pen.color().alpha() != 255)
        return false;
    const QTransform t = painter->deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0)
        return false;
    // A cosmetic pen, or one a pixel wide on an unscaled painter: thinner
    // or scaled pens are laid down otherwise.
    const double w = pen.widthF();
    if (!(w == 0 || (w == 1 && t.type() <= QTransform::TxTranslate)))
        return false;
    // The fill is given in device pixels through a transform that only moves.
    const QTransform offset = painter->worldTransform().inverted() * t;
    if (offset.type() > QTransform::TxTranslate || offset.dx() != std::floor(offset.dx())
        || offset.dy() != std::floor(offset.dy()))
        return false;
    c->toDevice = t;
    c->back = QTransform::fromTranslate(-offset.dx(), -offset.dy());
    c->color = pen.color();
    const QPaintDevice *d = engine->paintDevice();
    if (d->devicePixelRatio() != 1.0)
        return false;
    c->width = d->width();
    c->height = d->height();
    return true;
}

// A point in 26.6 fixed point, truncated as the stroker takes it. The
// stroker first cuts lines at a pixel or two outside the device; an
// axis-aligned line cut there sets the same pixels inside the device as the
// whole line, so the point is held to those bounds.
bool toFixed(const PixelCanvas &c, const QPointF &p, int *x, int *y)
{
    const QPointF d = c.toDevice.map(p);
    if (!std::isfinite(d.x()) || !std::isfinite(d.y()))
        return false;
    *x = static_cast<int>(std::clamp(d.x(), -1.0, c.width + 1) * 64.);
    *y = static_cast<int>(std::clamp(d.y(), -1.0, c.height + 1) * 64.);
    return true;
}

struct Span {
    int x0, y0, x1, y1; // inclusive device pixels
};

// The stroker's dashes along one line of pixels: the pen's pattern in 26.6
// fixed point (each dash at least 1/64 pixel), started afresh on every line
// at the pen's dash offset, stepped one pixel at a time from the pixel that
// lies first on the line's axis; a line drawn right to left or bottom to top
// takes the pattern backwards from its far end.
class DashWalk
{
public:
    explicit DashWalk(const QPen &pen)
    {
        const QList<qreal> dashes = pen.dashPattern();
        m_size = int(std::min<qsizetype>(dashes.size(), kMax));
        for (int i = 0; i < m_size; ++i)
            m_length += m_forward[i] = static_cast<int>(std::max(1., dashes.at(i) * 64.));
        int run = 0;
        for (int i = 0; i < m_size; ++i)
            m_backward[i] = run += m_forward[m_size - 1 - i];
        run = 0;
        for (int i = 0; i < m_size; ++i)
            m_forward[i] = run += m_forward[i];
        m_offset = static_cast<int>(pen.dashOffset() * 64);
    }
    bool valid() const { return m_size > 0 && m_size <= kMax && m_length > 0 && dashesFit(); }

    // The dashes of the pixels from .. to (inclusive) on the line's axis,
    // added to *out as spans through make(first, last).
    template <class Make> void walk(int from, int to, bool backward, std::vector<Span> *out, Make make) const
    {
        const int *pattern = backward ? m_backward : m_forward;
        const int pixels = to - from + 1;
        long long offset = backward ? (long long)m_length - m_offset - 64LL * pixels + 32 : (long long)m_offset + 32;
        offset %= m_length;
        if (offset < 0)
            offset += m_length;
        int index = 0;
        while (index < m_size - 1 && offset >= pattern[index])
            ++index;
        const int on = backward ? 0 : 1;
        int start = -1;
        for (int p = from; p <= to; ++p) {
            const bool ink = ((index + on) & 1) != 0;
            if (ink && start < 0)
                start = p;
            if (!ink && start >= 0) {
                out->push_back(make(start, p - 1));
                start = -1;
            }
            // The stroker's steps, without a division per pixel.
            offset += 64;
            if (offset >= pattern[index] && ++index == m_size)
                index = 0;
            while (offset >= m_length)
                offset -= m_length;
        }
        if (start >= 0)
            out->push_back(make(start, to));
    }

private:
    static constexpr int kMax = 32;
    // The stroker keeps the pattern in ints: a pattern that would not is
    // left to it.
    bool dashesFit() const { return m_length < (1 << 24) && std::abs(m_offset) < (1 << 24); }

    int m_forward[kMax] = {}, m_backward[kMax] = {};
    int m_size = 0, m_length = 0, m_offset = 0;
};

void fillSpans(QPainter *painter, const PixelCanvas &c, const Span *spans, int n)
{
    ++s_filled;
    // The pen is opaque: on a plain image its pixels are set straight.
    QRect bounds;
    if (QImage *image = plainRasterTarget(painter, &bounds)) {
        const QRgb colour = c.color.rgba();
        uchar *bits = image->bits();
        const qsizetype bpl = image->bytesPerLine();
        for (int i = 0; i < n; ++i) {
            const QRect r = QRect(QPoint(spans[i].x0, spans[i].y0), QPoint(spans[i].x1, spans[i].y1)) & bounds;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                QRgb *line = reinterpret_cast<QRgb *>(bits + qsizetype(y) * bpl);
                std::fill(line + r.left(), line + r.right() + 1, colour);
            }
        }
        return;
    }
    // A painter that only moves by whole pixels takes the spans moved back;
    // setting its transform would set up its pen and brush again.
    const QTransform &t = c.toDevice;
    const bool whole = t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
    const int dx = whole ? int(t.dx()) : 0, dy = whole ? int(t.dy()) : 0;
    QTransform world;
    if (!whole) {
        world = painter->worldTransform();
        painter->setWorldTransform(c.back);
    }
    // One call for all the spans, filled by the brush with no pen: a fill
    // call of its own per span costs more than the few pixels it sets.
    QRect local[64];
    std::vector<QRect> many;
    QRect *rects = n <= 64 ? local : (many.resize(size_t(n)), many.data());
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const Span &s = spans[i];
        if (s.x1 >= s.x0 && s.y1 >= s.y0)
            rects[m++] = QRect(s.x0 - dx, s.y0 - dy, s.x1 - s.x0 + 1, s.y1 - s.y0 + 1);
    }
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    painter->setPen(Qt::NoPen);
    painter->setBrush(c.color);
    painter->drawRects(rects, m);
    painter->setPen(pen);
    painter->setBrush(brush);
    if (!whole)
        painter->setWorldTransform(world);
}

} // namespace

void QZOVThinLines::setStrokedAlways(bool on)
{
    s_strokedAlways = on;
}

bool QZOVThinLines::strokedAlways()
{
    return s_strokedAlways;
}

long QZOVThinLines::filledCount()
{
    return s_filled;
}

namespace {

// The stroker's walk round a closed outline of axis-aligned edges, one edge
// after another: each edge spans the pixels whose centres its rounded ends
// enclose, on the row or column its position falls in. Where one edge meets
// the next it drops a pixel drawn twice or adds the one a diagonal step
// would miss, from the last pixel of the edge before, which an edge cut at
// its far end forgets.
class OutlineWalk
{
public:
    enum Direction { Down = 0x1, Up = 0x2, Right = 0x4, Left = 0x8, Vertical = 0x3, Horizontal = 0xc };

    OutlineWalk(const PixelCanvas &c) : m_xmax(c.width + 1), m_ymax(c.height + 1) {}

    // The last edge's end, taken before the walk starts.
    void lastEdge(QPointF a, QPointF b)
    {
        m_lastX = m_lastY = -1;
        if (!clip(a, b))
            return;
        const int x1 = fixed(a.x()), y1 = fixed(a.y()), x2 = fixed(b.x()), y2 = fixed(b.y());
        if (std::abs(x2 - x1) < std::abs(y2 - y1)) {
            const int from = (std::min(y1, y2) + 32) >> 6, to = (std::max(y1, y2) + 32) >> 6;
            if (from == to)
                return;
            m_lastX = x1 >> 6;
            m_lastY = y1 > y2 ? from : to - 1;
            m_lastDir = y1 > y2 ? Up : Down;
        } else {
            if (x1 == x2)
                return;
            const int from = (std::min(x1, x2) + 32) >> 6, to = (std::max(x1, x2) + 32) >> 6;
            if (from == to)
                return;
            m_lastX = x1 > x2 ? from : to - 1;
            m_lastY = y1 >> 6;
            m_lastDir = x1 > x2 ? Left : Right;
        }
        m_lastAxisAligned = true;
    }

    // False where an edge is not one the walk follows.
    bool edge(QPointF a, QPointF b, Span *out)
    {
        *out = {0, 0, -1, -1};
        if (!clip(a, b)) {
            m_lastX = -1;
            return true;
        }
        const int x1 = fixed(a.x()), y1 = fixed(a.y()), x2 = fixed(b.x()), y2 = fixed(b.y());
        const bool vertical = std::abs(x2 - x1) < std::abs(y2 - y1);
        if (vertical ? x1 != x2 : y1 != y2)
            return false;
        if (!vertical && x1 == x2)
            return true;
        const int p1 = vertical ? y1 : x1, p2 = vertical ? y2 : x2, at = (vertical ? x1 : y1) >> 6;
        const bool swapped = p1 > p2;
        const Direction dir = vertical ? (swapped ? Up : Down) : (swapped ? Left : Right);
        int lo = std::min(p1, p2), hi = std::max(p1, p2);
        // Turning back on itself takes a cap at the turn.
        if ((m_lastDir ^ (vertical ? Vertical : Horizontal)) == dir) {
            if (swapped)
                hi += 32;
            else
                lo -= 32;
        }
        int from = (lo + 32) >> 6, to = (hi + 32) >> 6;
        int lastX = m_lastX, lastY = m_lastY;
        if (from != to) {
            int firstAlong = swapped ? to - 1 : from, lastAlong = swapped ? from : to - 1;
            const int fx = vertical ? at : firstAlong, fy = vertical ? firstAlong : at;
            if (m_lastX >= 0) {
                if (fx == m_lastX && fy == m_lastY) {
                    if (swapped)
                        --to;
                    else
                        ++from;
                } else if (m_lastDir != dir && m_lastAxisAligned && m_lastX != fx && m_lastY != fy) {
                    if (swapped)
                        ++to;
                    else
                        --from;
                }
            }
            m_lastDir = dir;
            m_lastAxisAligned = true;
            // At least one pixel, as the stroker's loop draws before it tests.
            const int end = std::max(from, to - 1);
            *out = vertical ? Span{at, from, at, end} : Span{from, at, end, at};
            lastX = vertical ? at : lastAlong;
            lastY = vertical ? lastAlong : at;
        }
        m_lastX = lastX;
        m_lastY = lastY;
        return true;
    }

private:
    static int fixed(double v) { return static_cast<int>(v * 64.); }

    // The stroker's cut at a pixel or two outside the device, for an
    // axis-aligned edge; a cut at the far end forgets the last pixel.
    bool clip(QPointF &a, QPointF &b)
    {
        auto cut = [&](double &p1, double &p2, double lo, double hi) {
            if (p1 < lo) {
                if (p2 <= lo)
                    return false;
                p1 = lo;
            } else if (p1 > hi) {
                if (p2 >= hi)
                    return false;
                p1 = hi;
            }
            if (p2 < lo) {
                m_lastX = -1;
                p2 = lo;
            } else if (p2 > hi) {
                m_lastX = -1;
                p2 = hi;
            }
            return true;
        };
        double ax = a.x(), ay = a.y(), bx = b.x(), by = b.y();
        if (!cut(ax, bx, -1, m_xmax) || !cut(ay, by, -1, m_ymax))
            return false;
        a = QPointF(ax, ay);
        b = QPointF(bx, by);
        return true;
    }

    double m_xmax, m_ymax;
    int m_lastX = -1, m_lastY = -1;
    int m_lastDir = Right;
    bool m_lastAxisAligned = false;
};

} // namespace

void QZOVThinLines::drawRect(QPainter *painter, const QRectF &rect)
{
    PixelCanvas c;
    if (!(rect.width() > 0 && rect.height() > 0) || !canFill(painter, &c)) {
        painter->drawRect(rect);
        return;
    }
    const QPointF corners[] = {c.toDevice.map(rect.topLeft()), c.toDevice.map(rect.topRight()),
                               c.toDevice.map(rect.bottomRight()), c.toDevice.map(rect.bottomLeft())};
    // A box under two pixels across is mostly the stroker's corner cases.
    if (!(corners[2].x() - corners[0].x() >= 2 && corners[2].y() - corners[0].y() >= 2)) {
        painter->drawRect(rect);
        return;
    }
    // Edges cut at the device's bounds are walked as the stroker walks them,
    // but not an edge lying along those bounds.
    auto nearBound = [](double v, double size) { return std::fabs(v) < 2 || std::fabs(v - size) < 2; };
    if (nearBound(corners[0].x(), c.width) || nearBound(corners[2].x(), c.width) || nearBound(corners[0].y(), c.height)
        || nearBound(corners[2].y(), c.height)) {
        painter->drawRect(rect);
        return;
    }
    for (const QPointF &p : corners)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || std::fabs(p.x()) > 1e6 || std::fabs(p.y()) > 1e6) {
            painter->drawRect(rect);
            return;
        }
    OutlineWalk walk(c);
    walk.lastEdge(corners[3], corners[0]);
    Span spans[4];
    for (int i = 0; i < 4; ++i)
        if (!walk.edge(corners[i], corners[(i + 1) % 4], &spans[i])) {
            painter->drawRect(rect);
            return;
        }
    fillSpans(painter, c, spans, 4);
}

namespace {

void drawDashedLines(QPainter *painter, const PixelCanvas &c, const QLineF *lines, int count)
{
    const DashWalk dashes(painter->pen());
    if (!dashes.valid()) {
        painter->drawLines(lines, count);
        return;
    }
    std::vector<Span> spans;
    for (int i = 0; i < count; ++i) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!toFixed(c, lines[i].p1(), &x1, &y1) || !toFixed(c, lines[i].p2(), &x2, &y2)
            || (x1 != x2) == (y1 != y2)) {
            painter->drawLines(lines, count);
            return;
        }
        // The caps reach half a pixel past both ends, as for a solid line;
        // the direction decides which end the pattern starts from.
        if (y1 == y2) {
            const int row = y1 >> 6;
            dashes.walk(std::min(x1, x2) >> 6, std::max(x1, x2) >> 6, x1 > x2, &spans,
                        [row](int a, int b) { return Span{a, row, b, row}; });
        } else {
            const int column = x1 >> 6;
            dashes.walk(std::min(y1, y2) >> 6, std::max(y1, y2) >> 6, y1 > y2, &spans,
                        [column](int a, int b) { return Span{column, a, column, b}; });
        }
    }
    fillSpans(painter, c, spans.data(), int(spans.size()));
}

} // namespace

void QZOVThinLines::drawLines(QPainter *painter, const QLineF *lines, int count)
{
    if (!lines || count <= 0)
        return;
    PixelCanvas c;
    if (!canFill(painter, &c, true) || count > 16) {
        painter->drawLines(lines, count);
        return;
    }
    if (painter->pen().style() != Qt::SolidLine) {
        drawDashedLines(painter, c, lines, count);
        return;
    }
    // Each line alone, its square caps half a pixel past both ends: a
    // horizontal one sets the columns its ends fall in, on the row its
    // position falls in (and the other way round for a vertical one).
    Span spans[16];
    for (int i = 0; i < count; ++i) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!toFixed(c, lines[i].p1(), &x1, &y1) || !toFixed(c, lines[i].p2(), &x2, &y2)
            || (x1 != x2) == (y1 != y2)) {
            painter->drawLines(lines, count);
            return;
        }
        if (x1 > x2)
            std::swap(x1, x2);
        if (y1 > y2)
            std::swap(y1, y2);
        spans[i] = {x1 >> 6, y1 >> 6, x2 >> 6, y2 >> 6};
    }
    fillSpans(painter, c, spans, count);
}
