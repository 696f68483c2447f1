/*
 * Maps glyph coordinates to painter coordinates by adding the zoom offset, dividing by the zoom,
 * multiplying by the unit scale and adding the unit offset; the fromDevice functions undo these
 * steps in reverse order. Setting a scale or zoom refreshes the axis signs at once. The
 * painter-derived sizes and the text matrix are taken in setPainter() alone, so the unit scale and
 * the painter's world transform should be in place before that call. The label functions then use
 * the text matrix to cancel the painter's scaling.
 */
#include "qzovpaintmapping.h"

#include "qzovhelpers.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <cfloat>
#include <cmath>

namespace {

// a / b, or 0 for a scale of 0.
double quotient(double a, double b)
{
    // With a zoom of 0, toDevice() thus puts every point on the unit offset instead of dividing by
    // zero.
    return b == 0 ? 0 : a / b;
}

void setIf(double *out, double value)
{
    if (out)
        *out = value;
}

} // namespace

QZOVPaintMapping::QZOVPaintMapping()
{
    // Needed even for the default scales: 1 * 1 > 0 makes the y sign -1, not the 1 of its
    // initialiser.
    updateOrientation();
    setPainter(nullptr);
}

void QZOVPaintMapping::setUnitScale(double sx, double sy)
{
    m_sx = sx;
    m_sy = sy;
    updateOrientation();
}

void QZOVPaintMapping::setUnitOffset(double ox, double oy)
{
    m_ox = ox;
    m_oy = oy;
}

void QZOVPaintMapping::setZoom(double zx, double zy)
{
    m_zx = zx;
    m_zy = zy;
    updateOrientation();
}

void QZOVPaintMapping::setZoomOffset(double dx, double dy)
{
    m_dx = dx;
    m_dy = dy;
}

void QZOVPaintMapping::setPainter(QPainter *painter)
{
    m_painter = painter;
    updateDeviceMetrics();
}

void QZOVPaintMapping::updateOrientation()
{
    m_signX = m_sx * m_zx < 0 ? -1 : 1;
    // The test is the reverse of the one for x because device y grows downwards: a positive
    // product means that glyph y runs down the device.
    m_signY = m_sy * m_zy > 0 ? -1 : 1;
}

void QZOVPaintMapping::updateDeviceMetrics()
{
    QPaintDevice *device = m_painter ? m_painter->device() : nullptr;
    if (!device) {
        // Clears the sizes of an earlier painter, so that none of them outlives it.
        m_unitsPerPixelX = m_unitsPerPixelY = 0;
        m_unitsPerMmX = m_unitsPerMmY = 0;
        m_unitsPerPointX = m_unitsPerPointY = 0;
        m_penWidth = 0;
        m_textMatrix.reset();
        return;
    }
    const QTransform w = m_painter->worldTransform();
    m_painter->resetTransform();
    const QTransform w0 = m_painter->worldTransform();
    m_painter->setWorldTransform(w);
    // Only the linear part of the inverse goes into the text matrix; the translation is dropped
    // because labels are placed by their own point or rectangle. A painter scaled by 2 gives a
    // text matrix that scales by 0.5.
    const QTransform undo = (w * w0.inverted()).inverted();
    m_textMatrix.setMatrix(undo.m11(), undo.m12(), 0, undo.m21(), undo.m22(), 0, 0, 0, 1);

    const QTransform back = w.inverted();
    // The length of one device pixel mapped back into painter units, which also holds under
    // rotation. At scale 2 it is 0.5.
    m_unitsPerPixelX = back.map(QLineF(0, 0, 1, 0)).length();
    m_unitsPerPixelY = back.map(QLineF(0, 0, 0, 1)).length();
    // A device without a resolution keeps the sizes of the last one.
    if (device->logicalDpiX() > 0)
        m_unitsPerMmX = m_unitsPerPixelX * device->logicalDpiX() / 25.4;
    if (device->logicalDpiY() > 0)
        m_unitsPerMmY = m_unitsPerPixelY * device->logicalDpiY() / 25.4;
    // The 25.4 cancels out, leaving pixels times dpi / 72: 0.5 units per pixel at 96 dpi make
    // 0.667 units per point.
    m_unitsPerPointX = m_unitsPerMmX * 25.4 / 72;
    m_unitsPerPointY = m_unitsPerMmY * 25.4 / 72;
    // The height of the unit scale in points. The pen is 0.5 points wide up to 80, 2 points from
    // 800 on, and in between linear: at 440 it is 1.25 points.
    const double em = quotient(std::fabs(m_sy * 1.0), m_unitsPerPointY);
    m_penWidth = interpolate(80, 800, 0.5 * m_unitsPerPointY, 2 * m_unitsPerPointY, em);
}

void QZOVPaintMapping::toDevice(double x, double y, double *X, double *Y) const
{
    // With scale 2, zoom 4, zoom offset 10 and unit offset 5, x = 30 becomes 2 * (40 / 4) + 5 =
    // 25; fromDevice() turns 25 back into 20 / 2 * 4 - 10 = 30.
    setIf(X, m_sx * quotient(x + m_dx, m_zx) + m_ox);
    setIf(Y, m_sy * quotient(y + m_dy, m_zy) + m_oy);
}

QPointF QZOVPaintMapping::toDevice(const QPointF &p) const
{
    double X = 0, Y = 0;
    toDevice(p.x(), p.y(), &X, &Y);
    return QPointF(X, Y);
}

void QZOVPaintMapping::applyUnitScale(double a, double b, double *X, double *Y) const
{
    // Takes values with the zoom already applied, so only the second half of toDevice() is left.
    setIf(X, m_sx * a + m_ox);
    setIf(Y, m_sy * b + m_oy);
}

void QZOVPaintMapping::fromDevice(double X, double Y, double *x, double *y) const
{
    setIf(x, quotient(X - m_ox, m_sx) * m_zx - m_dx);
    setIf(y, quotient(Y - m_oy, m_sy) * m_zy - m_dy);
}

QPointF QZOVPaintMapping::fromDevice(const QPointF &p) const
{
    double x = 0, y = 0;
    fromDevice(p.x(), p.y(), &x, &y);
    return QPointF(x, y);
}

void QZOVPaintMapping::removeUnitScale(double X, double Y, double *a, double *b) const
{
    setIf(a, quotient(X - m_ox, m_sx));
    setIf(b, quotient(Y - m_oy, m_sy));
}

double QZOVPaintMapping::dxToDevice(double d) const
{
    // Lengths leave out both offsets but keep their sign, so a mirrored axis gives a negative
    // result.
    return m_sx * quotient(d, m_zx);
}

double QZOVPaintMapping::dyToDevice(double d) const
{
    return m_sy * quotient(d, m_zy);
}

double QZOVPaintMapping::dxFromDevice(double d) const
{
    return quotient(d, m_sx) * m_zx;
}

double QZOVPaintMapping::dyFromDevice(double d) const
{
    return quotient(d, m_sy) * m_zy;
}

double QZOVPaintMapping::dxFromUnitScale(double d) const
{
    return quotient(d, m_sx);
}

double QZOVPaintMapping::dyFromUnitScale(double d) const
{
    return quotient(d, m_sy);
}

double QZOVPaintMapping::dxFromDeviceSquared(double d) const
{
    const double v = dxFromDevice(d);
    return v * v;
}

void QZOVPaintMapping::orient(double a, double b, double *x, double *y) const
{
    setIf(x, m_sx * m_zx < 0 ? -a : a);
    setIf(y, m_sy * m_zy > 0 ? -b : b);
}

double QZOVPaintMapping::pointsPerPixel() const
{
    return quotient(m_unitsPerPixelY, m_unitsPerPointY);
}

QTransform QZOVPaintMapping::glyphToPainter() const
{
    // Divides by the zooms directly; callers check isValid() first.
    const double ax = m_sx / m_zx, ay = m_sy / m_zy;
    return QTransform(ax, 0, 0, ay, m_dx * ax + m_ox, m_dy * ay + m_oy);
}

QTransform QZOVPaintMapping::toTransform(const QTransform &m, bool *ok) const
{
    if (ok)
        *ok = isValid();
    if (!isValid())
        return QTransform();
    const QTransform t = glyphToPainter();
    // Qt applies the left factor first: glyph to painter, then m, then back. With 0.5 painter
    // units per glyph unit, a shift by 10 becomes one by 20.
    QTransform r = t * m * t.inverted();
    snapTransform(r);
    return r;
}

QTransform QZOVPaintMapping::toDeviceTransform(const QTransform &m, bool *ok) const
{
    if (ok)
        *ok = isValid();
    if (!isValid())
        return QTransform();
    const QTransform t = glyphToPainter();
    QTransform r = t.inverted() * m * t;
    snapTransform(r);
    return r;
}

void QZOVPaintMapping::drawText(const QPointF &point, const QString &text) const
{
    if (!m_painter)
        return;
    if (m_textMatrix.isIdentity()) {
        m_painter->drawText(point, text);
        return;
    }
    m_painter->save();
    // The order matters: translating first fixes the anchor under the painter's own transform, and
    // the text matrix then acts around that anchor only.
    m_painter->translate(point);
    m_painter->setWorldTransform(m_textMatrix, true);
    m_painter->drawText(QPointF(0, 0), text);
    m_painter->restore();
}

void QZOVPaintMapping::drawText(const QRectF &rect, int flags, const QString &text) const
{
    if (!m_painter)
        return;
    if (m_textMatrix.isIdentity()) {
        m_painter->drawText(rect, flags, text);
        return;
    }
    m_painter->save();
    m_painter->setWorldTransform(m_textMatrix, true);
    // The rectangle is mapped through the inverse so that the text matrix brings it back to where
    // the caller put it.
    m_painter->drawText(m_textMatrix.inverted().mapRect(rect).normalized(), flags, text);
    m_painter->restore();
}

double QZOVPaintMapping::round(double v)
{
    return v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
}

double QZOVPaintMapping::interpolate(double x0, double x1, double y0, double y1, double x)
{
    // The end tests also cover x0 == x1, where the division below would be by zero.
    if (x <= x0)
        return y0;
    if (x >= x1)
        return y1;
    return (y0 * x1 - y1 * x0 + (y1 - y0) * x) / (x1 - x0);
}

QRectF nonEmptyRect(const QRectF &rect)
{
    QRectF r = rect.normalized();
    if (r.isValid())
        return r;
    if (r.width() == 0)
        r.setWidth(DBL_MIN);
    if (r.height() == 0)
        r.setHeight(DBL_MIN);
    return r;
}

int buttonCodeOf(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    int code = 0;
    switch (button) {
    case Qt::LeftButton:
        code = 1;
        break;
    case Qt::MiddleButton:
        code = 2;
        break;
    case Qt::RightButton:
        code = 3;
        break;
    default:
        return 0;
    }
    // An exact comparison: Control with the left button gives 4, Control and Shift with it give 1.
    return modifiers == Qt::ControlModifier ? code + 3 : code;
}

int mouseButtonCode(const QMouseEvent *event)
{
    return event ? buttonCodeOf(event->button(), event->modifiers()) : 0;
}

Qt::MouseButton mouseButtonFromCode(int code)
{
    switch (code) {
    case 1:
    case 4:
        return Qt::LeftButton;
    case 2:
    case 5:
        return Qt::MiddleButton;
    case 3:
    case 6:
        return Qt::RightButton;
    default:
        return Qt::NoButton;
    }
}
