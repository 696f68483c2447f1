#pragma once
// Antialiased filling of a glyph's closed contours on a raster device by
// exact area coverage, accumulated per pixel as font rasterizers do, and
// laid onto the device as one small image. The toolkit's general path
// filler spends several times as long on a glyph.
#include <QPointF>
#include <QRgb>

#include <cstdint>

class QBrush;
class QPainter;
class QPainterPath;
class QRectF;

class QZOVCoverageFill
{
public:
    // Ready for contours whose points lie in box (the painter's
    // coordinates). False, with nothing drawn, where the painter is not a
    // plain antialiasing raster painter (a transform other than a
    // whole-pixel shift, a composition mode other than source over, a brush
    // that is not a solid colour) or the box is too large for one image:
    // the caller then fills the toolkit's way.
    bool begin(QPainter *painter, const QBrush &brush, const QRectF &box);
    void moveTo(const QPointF &p);
    void lineTo(const QPointF &p);
    void cubicTo(const QPointF &c1, const QPointF &c2, const QPointF &p);
    // Curves are cut into lines where FreeType's smooth rasterizer cuts
    // them, so that both cover the pixels of an outline alike.
    void quadTo(const QPointF &c, const QPointF &p);
    void closeSubpath();
    // Closes the last contour and lays the coverage onto the device.
    void end(Qt::FillRule rule);

private:
    QPointF local(const QPointF &p) const;
    void edge(QPointF p, QPointF q);
    // A quadratic curve in buffer coordinates from the current point.
    void conicTo(const QPointF &c, const QPointF &p);
    template <bool OddEven>
    void sweep();

    QPainter *m_painter = nullptr;
    QRgb m_color = 0;
    double m_dx = 0, m_dy = 0; // painter to buffer coordinates
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0, m_stride = 0;
    int32_t *m_cells = nullptr; // a whole pixel's area is 65536
    int *m_spans = nullptr; // the first and last touched cell of each row
    bool m_visible = false;
    bool m_open = false;
    QPointF m_start, m_current;
};

// The closed path filled under its fill rule, as QZOVCoverageFill fills;
// false where it does not apply.
bool fillGlyphPath(QPainter *painter, const QPainterPath &path, const QBrush &brush);
