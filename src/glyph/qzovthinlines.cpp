#include "qzovthinlines.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <utility>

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

bool canFill(QPainter *painter, PixelCanvas *c)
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
    if (pen.style() != Qt::SolidLine || pen.capStyle() != Qt::SquareCap || pen.brush().style() != Qt::SolidPattern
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
    const QTransform offset = t * painter->worldTransform().inverted();
    if (offset.type() > QTransform::TxTranslate || offset.dx() != std::floor(offset.dx())
        || offset.dy() != std::floor(offset.dy()))
        return false;
    c->toDevice = t;
    c->back = QTransform::fromTranslate(-offset.dx(), -offset.dy());
    c->color = pen.color();
    const QPaintDevice *d = engine->paintDevice();
    c->width = d->width() * d->devicePixelRatio();
    c->height = d->height() * d->devicePixelRatio();
    return true;
}

// A point well inside the device: the stroker clips nothing there and its
// truncation to 26.6 is a floor.
bool toFixed(const PixelCanvas &c, const QPointF &p, int *x, int *y)
{
    const QPointF d = c.toDevice.map(p);
    if (!(d.x() >= 0 && d.y() >= 0 && d.x() < c.width - 1 && d.y() < c.height - 1))
        return false;
    *x = static_cast<int>(d.x() * 64.);
    *y = static_cast<int>(d.y() * 64.);
    return true;
}

struct Span {
    int x0, y0, x1, y1; // inclusive device pixels
};

void fillSpans(QPainter *painter, const PixelCanvas &c, const Span *spans, int n)
{
    ++s_filled;
    const QTransform world = painter->worldTransform();
    painter->setWorldTransform(c.back);
    for (int i = 0; i < n; ++i) {
        const Span &s = spans[i];
        if (s.x1 >= s.x0 && s.y1 >= s.y0)
            painter->fillRect(QRect(s.x0, s.y0, s.x1 - s.x0 + 1, s.y1 - s.y0 + 1), c.color);
    }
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

void QZOVThinLines::drawRect(QPainter *painter, const QRectF &rect)
{
    PixelCanvas c;
    int L = 0, T = 0, R = 0, B = 0;
    if (!(rect.width() > 0 && rect.height() > 0) || !canFill(painter, &c) || !toFixed(c, rect.topLeft(), &L, &T)
        || !toFixed(c, rect.bottomRight(), &R, &B)) {
        painter->drawRect(rect);
        return;
    }
    // The stroker walks the closed outline clockwise from the top left:
    // each edge spans the pixels whose centres its rounded ends enclose, on
    // the row or column its position falls in; where one edge meets the
    // next it drops a pixel drawn twice or adds the one a diagonal step
    // would miss.
    const int xl = (L + 32) >> 6, xr = (R + 32) >> 6, yt = (T + 32) >> 6, yb = (B + 32) >> 6;
    const int cL = L >> 6, cR = R >> 6, rT = T >> 6, rB = B >> 6;
    if (xr - xl < 2 || yb - yt < 2) {
        painter->drawRect(rect);
        return;
    }
    const int top0 = xl + ((xl == cL && yt == rT) ? 1 : (xl != cL && yt != rT) ? -1 : 0);
    const int right0 = yt + ((cR == xr - 1 && yt == rT) ? 1 : (cR != xr - 1 && yt != rT) ? -1 : 0);
    const int bottom1 = xr - 1 + ((cR == xr - 1 && rB == yb - 1) ? -1 : (cR != xr - 1 && rB != yb - 1) ? 1 : 0);
    const int left1 = yb - 1 + ((cL == xl && rB == yb - 1) ? -1 : (cL != xl && rB != yb - 1) ? 1 : 0);
    const Span spans[] = {{top0, rT, xr - 1, rT},
                          {cR, right0, cR, yb - 1},
                          {xl, rB, bottom1, rB},
                          {cL, yt, cL, left1}};
    fillSpans(painter, c, spans, 4);
}

void QZOVThinLines::drawLines(QPainter *painter, const QLineF *lines, int count)
{
    if (!lines || count <= 0)
        return;
    PixelCanvas c;
    if (!canFill(painter, &c) || count > 16) {
        painter->drawLines(lines, count);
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
