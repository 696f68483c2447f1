#pragma once
// Glyph units to painter coordinates and back, with the painter-derived
// sizes (pixel, millimetre, point, pen width) and a text matrix that draws
// labels at device size whatever the painter's scaling.
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

class QMouseEvent;
class QPainter;

class QZOVPaintMapping
{
public:
    QZOVPaintMapping();
    QZOVPaintMapping(const QZOVPaintMapping &other) = default;
    QZOVPaintMapping &operator=(const QZOVPaintMapping &other) = default;

    void setUnitScale(double sx, double sy);
    void setUnitOffset(double ox, double oy);
    void setZoom(double zx, double zy);
    void setZoomOffset(double dx, double dy);
    // Null detaches; the derived sizes then read 0.
    void setPainter(QPainter *painter);

    double unitScaleX() const { return m_sx; }
    double unitScaleY() const { return m_sy; }
    double unitOffsetX() const { return m_ox; }
    double unitOffsetY() const { return m_oy; }
    double zoomX() const { return m_zx; }
    double zoomY() const { return m_zy; }
    double zoomOffsetX() const { return m_dx; }
    double zoomOffsetY() const { return m_dy; }
    int signX() const { return m_signX; }
    int signY() const { return m_signY; }
    QPainter *painter() const { return m_painter; }

    // Points; null outputs are skipped.
    void toDevice(double x, double y, double *X, double *Y) const;
    QPointF toDevice(const QPointF &p) const;
    void applyUnitScale(double a, double b, double *X, double *Y) const;
    void fromDevice(double X, double Y, double *x, double *y) const;
    QPointF fromDevice(const QPointF &p) const;
    void removeUnitScale(double X, double Y, double *a, double *b) const;

    // Lengths.
    double dxToDevice(double d) const;
    double dyToDevice(double d) const;
    double dxFromDevice(double d) const;
    double dyFromDevice(double d) const;
    double dxFromUnitScale(double d) const;
    double dyFromUnitScale(double d) const;
    double dxFromDeviceSquared(double d) const;
    double dxUnits(double d) const { return m_sx * d; }
    double dyUnits(double d) const { return m_sy * d; }
    // Offsets that point right and up on the device.
    void orient(double a, double b, double *x, double *y) const;

    bool isValid() const { return m_sx != 0 && m_sy != 0 && m_zx != 0 && m_zy != 0; }
    double unitsPerPixelX() const { return m_unitsPerPixelX; }
    double unitsPerPixelY() const { return m_unitsPerPixelY; }
    double unitsPerMmX() const { return m_unitsPerMmX; }
    double unitsPerMmY() const { return m_unitsPerMmY; }
    double unitsPerPointX() const { return m_unitsPerPointX; }
    double unitsPerPointY() const { return m_unitsPerPointY; }
    double penWidth() const { return m_penWidth; }
    double pointsPerPixel() const;
    const QTransform &textMatrix() const { return m_textMatrix; }

    // A painter-space transformation in glyph units, and the reverse; the
    // identity with ok false when the mapping is degenerate.
    QTransform toTransform(const QTransform &m, bool *ok = nullptr) const;
    QTransform toDeviceTransform(const QTransform &m, bool *ok = nullptr) const;

    void drawText(const QPointF &point, const QString &text) const;
    void drawText(const QRectF &rect, int flags, const QString &text) const;

    // Halves away from zero.
    static double round(double v);
    // Clamped linear interpolation of y over [x0, x1].
    static double interpolate(double x0, double x1, double y0, double y1, double x);

private:
    void updateOrientation();
    void updateDeviceMetrics();
    QTransform glyphToPainter() const;

    double m_sx = 1, m_sy = 1;
    double m_ox = 0, m_oy = 0;
    double m_zx = 1, m_zy = 1;
    double m_dx = 0, m_dy = 0;
    int m_signX = 1, m_signY = 1;
    double m_unitsPerPixelX = 0, m_unitsPerPixelY = 0;
    double m_unitsPerMmX = 0, m_unitsPerMmY = 0;
    double m_unitsPerPointX = 0, m_unitsPerPointY = 0;
    double m_penWidth = 0;
    QTransform m_textMatrix;
    QPainter *m_painter = nullptr;
};

// The normalised rectangle, with a zero width or height made the smallest
// positive double so that a degenerate box still counts in unions.
QRectF nonEmptyRect(const QRectF &rect);

// Mouse-button codes of the editor functions: 1 left, 2 middle, 3 right,
// 3 more with exactly Control held, 0 for any other button.
int buttonCodeOf(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
int mouseButtonCode(const QMouseEvent *event);
Qt::MouseButton mouseButtonFromCode(int code);
