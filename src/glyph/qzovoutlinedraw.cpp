/*
 * Paints glyph outlines: fills and strokes, point markers, start symbols, selections, and marks
 * for turn points and flat segments. Coordinates stay in outline units until a QZOVPaintMapping
 * turns them into device positions, and marker sizes follow from its pen width. Curves come from
 * the cubic copy of the outline, which one contour walk feeds either to a painter path or to the
 * coverage filler; quadratic outlines are first tried from their own points. Most drawing uses or
 * changes the painter's current pen and brush, so callers set these beforehand and cannot count on
 * finding them unchanged.
 */
#include "qzovoutlinedraw.h"

#include "qzovcharsettings.h"
#include "qzovcoveragefill.h"
#include "qzovffsupdata.h"
#include "qzovmessage.h"
#include "qzovoutline.h"
#include "qzovpainterpath.h"
#include "qzovpaintmapping.h"

#include "rwbcharacter.h"
#include "rwbqueries.h"
#include "rwbturnpoints.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <vector>
#include <cmath>

namespace {

// Size of the mark arrays in drawMarks, also passed to the search function as its limit; a glyph
// shows at most this many marks of one sort.
constexpr int kMarkCapacity = 100;

QPointF deviceOf(const QZOVPaintMapping *mapping, double x, double y)
{
    double X = 0, Y = 0;
    mapping->toDevice(x, y, &X, &Y);
    return QPointF(X, Y);
}

QPen kindPen(const QColor &c, double width)
{
    return QPen(QBrush(c), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Shares its flag with warnType, so an outline with many bad points posts one message instead of
// one for each point at every repaint.
void warnSequence(const QZOVOutline *o)
{
    if (o->takeDrawWarning())
        postMessage(QStringLiteral("[WARNING] Invalid sequence of bezier points in glyph %1.").arg(o->number()),
                    true);
}

void warnType(const QZOVOutline *o, int type, const char *text)
{
    if (o->takeDrawWarning())
        postMessage(QString::fromLatin1(text).arg(type).arg(o->number()), true);
}

// Kind pens of the QQ and BE point markers, made once per call.
struct MarkerPens {
    QPen pen[5];
    QBrush brush[5];
};

MarkerPens markerPens(const QZOVCharSettings *settings, double w)
{
    MarkerPens m;
    // Slots 0 to 3 follow the point types counted from RWB_FIRST, in the order first, corner,
    // curve, tangent; slot 4 is the pen for handle lines. drawPointSymbol picks the same colour
    // numbers for these kinds, so both places have to change together.
    const int colours[5] = {3, 4, 6, 5, 6};
    for (int k = 0; k < 5; ++k) {
        const QColor c = settings ? settings->color(colours[k]) : QColor(Qt::black);
        m.pen[k] = kindPen(c, w);
        m.brush[k] = Qt::NoBrush;
    }
    // Control points are filled squares without a frame.
    m.pen[2] = Qt::NoPen;
    m.brush[2] = QBrush(settings ? settings->color(6) : QColor(Qt::black));
    return m;
}

// Draws a marker for each point and, with handles set, the lines from on-curve points to their
// controls. Pen width is taken from the painter's pen on entry, before the loop replaces that pen.
void drawPointsOf(const QZOVOutline *o, QPainter *painter, const QZOVPaintMapping *mapping,
                  const QZOVCharSettings *settings, bool handles)
{
    const int n = o->pointCount();
    if (!painter || !mapping || !mapping->isValid() || n <= 0)
        return;
    const int16_t *types = o->pointTypes();
    const float *x = o->xArray(), *y = o->yArray();
    if (!types || !x || !y)
        return;
    const MarkerPens pens = markerPens(settings, painter->pen().widthF());
    int prevType = 0;
    double px = 0, py = 0;
    for (int i = 0; i < n; ++i) {
        const int t = types[i];
        // Keeps the index within slots 0 to 3. A type outside the range leaves the pen alone and
        // ends in the warning below.
        if (t >= RWB_FIRST && t <= RWB_TANGENT) {
            painter->setPen(pens.pen[t - RWB_FIRST]);
            painter->setBrush(pens.brush[t - RWB_FIRST]);
        }
        switch (t) {
        case RWB_FIRST: {
            float t1x = 0, t1y = 0, t2x = 0, t2y = 0;
            const int status = rwb_point_tangents(o->rwbCharacter(), i, &t1x, &t1y, &t2x, &t2y);
            drawStartPointMarker(painter, mapping, settings, x[i], y[i], t1x, t1y, t2x, t2y, status);
            break;
        }
        case RWB_CORNER:
        case RWB_TANGENT:
            drawPointMarker(painter, mapping, x[i], y[i], t);
            // A handle joins a control to its on-curve neighbour only. For the sequence corner,
            // curve, curve, corner this gives a line from the first corner to the first control
            // and one from the second control to the last corner, with none between the controls.
            if (handles && prevType == RWB_CURVE) {
                painter->setPen(pens.pen[4]);
                drawGlyphLine(painter, mapping, px, py, x[i], y[i]);
            }
            break;
        case RWB_CURVE:
            drawPointMarker(painter, mapping, x[i], y[i], t);
            if (handles && prevType != RWB_CURVE) {
                painter->setPen(pens.pen[4]);
                drawGlyphLine(painter, mapping, px, py, x[i], y[i]);
            }
            break;
        default:
            warnType(o, t, "[WARNING] invalid point type %1 in glyph %2.");
            break;
        }
        // The previous point is kept in outline units, since drawGlyphLine maps both ends itself.
        prevType = t;
        px = x[i];
        py = y[i];
    }
}

typedef int (*MarkFunction)(int, const int16_t *, const float *, const float *, const int16_t *, int, float *,
                            float *, int *);

// Runs one search over the record's own points and draws a circle or a square at each place found,
// with the pen and brush the painter already has.
void drawMarks(const QZOVOutline *o, QPainter *painter, const QZOVPaintMapping *mapping, MarkFunction f,
               double factor, bool round)
{
    RwbCharacter *r = o->rwbCharacter();
    if (!r || !painter || !mapping)
        return;
    const int n = rwb_get_point_count(r);
    const int16_t *types = rwb_get_types(r);
    const float *x = rwb_get_x(r), *y = rwb_get_y(r);
    const int16_t *table = rwb_get_contours(r);
    if (n <= 0 || !types || !x || !y || !table)
        return;
    float mx[kMarkCapacity], my[kMarkCapacity];
    int count = 0;
    f(n, types, x, y, table, kMarkCapacity, mx, my, &count);
    // The count comes from the search function, so it is held to the arrays before it is used as a
    // loop bound.
    count = std::clamp(count, 0, kMarkCapacity);
    // Half the side of the box: with factor 1.8 and a pen width of 1 it is 3.6, giving a circle
    // 7.2 across.
    const double r2 = 2 * factor * mapping->penWidth();
    for (int i = 0; i < count; ++i) {
        const QPointF p = deviceOf(mapping, mx[i], my[i]);
        const QRectF box(p.x() - r2, p.y() - r2, 2 * r2, 2 * r2);
        if (round)
            painter->drawEllipse(box);
        else
            painter->drawRect(box);
    }
}

} // namespace

// A fresh QPainterPath starts with the odd-even rule, so the rule set earlier is carried over by
// hand.
void QZOVPainterPath::clear()
{
    const Qt::FillRule rule = m_closed.fillRule();
    m_closed = QPainterPath();
    m_closed.setFillRule(rule);
    m_open.clear();
}

// Closed contours share one path so that the fill rule can see them together and leave counters
// empty. Open ones are kept apart because draw only strokes them.
void QZOVPainterPath::addContourPath(const QPainterPath &path, bool closed)
{
    if (closed)
        m_closed.addPath(path);
    else
        m_open.append(path);
}

void QZOVPainterPath::draw(QPainter *painter, const QPen &pen, const QBrush &brush) const
{
    if (!painter)
        return;
    painter->setPen(pen);
    painter->setBrush(brush);
    // A fill without strokes on a raster device takes the coverage filler,
    // several times quicker than the toolkit's path filler.
    const bool stroked = pen.style() != Qt::NoPen;
    // The filler is tried only when there is no stroke; if it returns false, drawPath does the
    // fill instead.
    if (!m_closed.isEmpty() && (stroked || !fillGlyphPath(painter, m_closed, brush)))
        painter->drawPath(m_closed);
    painter->setBrush(Qt::NoBrush);
    if (stroked)
        for (const QPainterPath &p : m_open)
            painter->drawPath(p);
    // The painter is left with a default pen and no brush, not with those it had before the call.
    painter->setPen(QPen());
    painter->setBrush(Qt::NoBrush);
}

// True on the first call and false afterwards. The flag changes even though the method is const,
// because the drawing code holds const outlines.
bool QZOVOutline::takeDrawWarning() const
{
    const bool first = !m_drawWarned;
    m_drawWarned = true;
    return first;
}

namespace {

// One walk over a contour of the cubic record, for a painter path and for
// the coverage filler alike; at(i) is point i on the device. Returns whether
// the contour closes on its start.
template <typename Sink, typename At>
bool walkContour(const QZOVOutline *o, Sink *sink, int first, int last, const int16_t *types, const At &at)
{
    // Number of controls collected since the last on-curve point. A valid cubic contour has 0 of
    // them before a line's end and 2 before a curve's end.
    int pending = 0;
    QPointF control[2], start, end;
    bool haveEnd = false;
    for (int i = first; i <= last; ++i) {
        const QPointF p = at(i);
        switch (types[i]) {
        case RWB_FIRST:
            sink->moveTo(p);
            pending = 0;
            start = end = p;
            haveEnd = true;
            break;
        case RWB_CORNER:
        case RWB_TANGENT:
            // An on-curve point after a single control is skipped: pending stays 1 and end does
            // not move, so a contour that stops here is reported as open.
            if (pending == 1) {
                warnSequence(o);
                break;
            }
            if (pending == 2)
                sink->cubicTo(control[0], control[1], p);
            else
                sink->lineTo(p);
            pending = 0;
            end = p;
            haveEnd = true;
            break;
        case RWB_CURVE:
            // A third control in a row is dropped and the first two are kept.
            if (pending == 2)
                warnSequence(o);
            else
                control[pending++] = p;
            break;
        default:
            warnType(o, types[i], "[WARNING] Invalid point type %1 in glyph %2.");
            break;
        }
    }
    // Closing needs the last on-curve point to repeat the start, with no control left over. Points
    // (0,0), (10,0), (10,10), (0,0) close; without the final (0,0) the contour is open.
    if (haveEnd && pending == 0 && end == start) {
        sink->closeSubpath();
        return true;
    }
    return false;
}

} // namespace

// Adds contour c of the cubic copy to the path. False means either that nothing could be added or
// that the contour is open; an open contour has been added to the path all the same.
bool QZOVOutline::addContourToPath(QPainterPath *path, int c, const QZOVPaintMapping *mapping) const
{
    int first = -1, last = -1;
    if (!path || !mapping || !mapping->isValid() || !bezierContourRange(c, &first, &last))
        return false;
    const int n = bezierPointCount();
    const int16_t *types = bezierTypes();
    const float *x = bezierXArray(), *y = bezierYArray();
    if (!types || !x || !y || first < 0 || last >= n || first > last)
        return false;
    return walkContour(this, path, first, last, types, [&](int i) { return deviceOf(mapping, x[i], y[i]); });
}

namespace {

// One closed contour of a quadratic record into the coverage filler, as its
// cubic copy would give it: a control between two others implies the
// on-curve point midway. False, with the contour left unfinished, where the
// contour does not start on its first point, ends on a control or does not
// come back to its start: the cubic copy then decides.
template <typename At>
bool walkQuadratic(QZOVCoverageFill *fill, int first, int last, const int16_t *types, const At &at)
{
    if (types[first] != RWB_FIRST)
        return false;
    const QPointF start = at(first);
    fill->moveTo(start);
    QPointF control;
    bool pendingControl = false;
    for (int i = first + 1; i <= last; ++i) {
        const QPointF p = at(i);
        switch (types[i]) {
        case RWB_CURVE:
            // With controls (0,10) and (10,10) in a row the first curve ends at (5,10), and the
            // second control waits for the next point.
            if (pendingControl)
                fill->quadTo(control, 0.5 * (control + p));
            control = p;
            pendingControl = true;
            break;
        case RWB_CORNER:
        case RWB_TANGENT:
            if (pendingControl)
                fill->quadTo(control, p);
            else
                fill->lineTo(p);
            pendingControl = false;
            break;
        default:
            return false;
        }
    }
    // The first test catches a contour ending on a control, which would need a curve back to the
    // start that has not been emitted.
    if (pendingControl || at(last) != start)
        return false;
    fill->closeSubpath();
    return true;
}

} // namespace

// Returns true only once fill.end has run. On false the glyph has not been finished here and the
// caller has to draw it through a painter path.
bool QZOVOutline::fillCoverage(QPainter *painter, const QZOVPaintMapping *mapping, const QBrush &brush,
                               Qt::FillRule rule) const
{
    if (!painter || !mapping || !mapping->isValid())
        return false;
    // A quadratic outline fills from its own points, without its cubic
    // copy; a contour of a form the walk does not take sends the whole
    // glyph through the copy.
    for (const bool quadratic : {format() == 1, false}) {
        // A pass with quadratic false returns on every route, so an outline of another format goes
        // round once, and the second pass is reached only when the quadratic one gives up.
        const int n = quadratic ? pointCount() : bezierPointCount();
        const int16_t *types = quadratic ? pointTypes() : bezierTypes();
        const float *x = quadratic ? xArray() : bezierXArray(), *y = quadratic ? yArray() : bezierYArray();
        if (n <= 0 || !types || !x || !y) {
            if (quadratic)
                continue;
            return false;
        }
        // The points on the device once, and their box, which holds the
        // curves.
        static std::vector<QPointF> device;
        // The vector is static, so its capacity is reused from glyph to glyph. Its contents belong
        // to the running call, which means two calls must not overlap.
        device.resize(size_t(n));
        // A Bezier curve stays within the hull of its control points, so the extremes of all
        // points bound the shape without solving for the curves' own extremes.
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        for (int i = 0; i < n; ++i) {
            const QPointF p = deviceOf(mapping, x[i], y[i]);
            device[size_t(i)] = p;
            if (i == 0) {
                x0 = x1 = p.x();
                y0 = y1 = p.y();
            } else {
                x0 = std::min(x0, p.x());
                x1 = std::max(x1, p.x());
                y0 = std::min(y0, p.y());
                y1 = std::max(y1, p.y());
            }
        }
        QZOVCoverageFill fill;
        // A refusal by begin ends the call at once, without a try at the cubic copy.
        if (!fill.begin(painter, brush, QRectF(QPointF(x0, y0), QPointF(x1, y1))))
            return false;
        const auto at = [](int i) { return device[size_t(i)]; };
        const int count = contourCount();
        bool walked = true;
        for (int c = 0; c < count && walked; ++c) {
            int first = -1, last = -1;
            const bool ranged = quadratic ? contourRange(c, &first, &last) : bezierContourRange(c, &first, &last);
            // The range is checked against n before the walk because at() indexes the device
            // vector directly. The first contour that fails stops the loop.
            walked = ranged && first >= 0 && last < n && first <= last
                && (quadratic ? walkQuadratic(&fill, first, last, types, at)
                              : walkContour(this, &fill, first, last, types, at));
        }
        if (walked) {
            // The rule is needed only here, after every contour has been handed over.
            fill.end(rule);
            return true;
        }
        // An open contour is stroked only: the painter path takes the glyph.
        if (!quadratic)
            return false;
    }
    return false;
}

// Null contourFlags means all contours; otherwise the array needs an entry for each contour, and a
// zero leaves that contour out. The clip rectangle is in device coordinates, like the path it
// cuts.
void QZOVOutline::buildPainterPath(QZOVPainterPath *pp, const QZOVPaintMapping *mapping, const int *contourFlags,
                                   const QRectF *clip) const
{
    if (!pp)
        return;
    pp->clear();
    const int count = contourCount();
    if (!clip) {
        // Closed contours, nearly all, go straight into the one path,
        // without a path of their own to copy; an open or empty contour
        // takes the contour-by-contour way below.
        QPainterPath &closed = pp->closedPath();
        // A cubic takes three path elements for its three points and a line takes one, so the
        // point count covers the curves, and count leaves one more element per contour.
        closed.reserve(bezierPointCount() + count);
        bool straight = true;
        for (int c = 0; c < count && straight; ++c) {
            if (contourFlags && !contourFlags[c])
                continue;
            const int before = closed.elementCount();
            // The contour has to close and add more than a single element; a lone start point does
            // not, and sends the glyph to the second loop.
            straight = addContourToPath(&closed, c, mapping) && closed.elementCount() > before + 1;
        }
        if (straight)
            return;
        // The first loop may already have added some contours, which would otherwise appear twice.
        pp->clear();
    }
    for (int c = 0; c < count; ++c) {
        if (contourFlags && !contourFlags[c])
            continue;
        QPainterPath p;
        const bool closed = addContourToPath(&p, c, mapping);
        if (p.isEmpty())
            continue;
        // Intersecting paths treats them as areas, so open contours are left whole.
        if (closed && clip) {
            QPainterPath box;
            box.addRect(*clip);
            p = p.intersected(box);
        }
        pp->addContourPath(p, closed);
    }
}

// Marks points with squares, or strokes whole contours for the other modes, using the pen and
// brush set by the caller.
void QZOVOutline::drawSelection(const QZOVOutlineSelection &s, QPainter *painter,
                                const QZOVPaintMapping *mapping) const
{
    if (!painter || !mapping || !s.hasItems())
        return;
    if (s.mode() == QZOVOutlineSelection::Points) {
        const int n = pointCount();
        const float *x = xArray(), *y = yArray();
        if (!x || !y)
            return;
        const double w = mapping->penWidth();
        for (int r = 0; r < s.rangeCount(); ++r) {
            const int64_t lo = s.rangeFirst(r);
            // The end of a range is cut to the last point: with 10 points, a range from 8 to 20
            // draws points 8 and 9. The 64-bit counter can step past any int end without overflow.
            const int64_t hi = std::min<int64_t>(s.rangeLast(r), int64_t(n) - 1);
            for (int64_t i = lo; i <= hi; ++i) {
                const QPointF p = deviceOf(mapping, x[i], y[i]);
                painter->drawRect(QRectF(p.x() - 2 * w, p.y() - 2 * w, 4 * w, 4 * w));
            }
        }
        return;
    }
    if (s.mode() < QZOVOutlineSelection::Contours || s.mode() > QZOVOutlineSelection::Glyph)
        return;
    const ZOVIndexSelection contours = contoursOf(s);
    const int count = contourCount();
    for (int r = 0; r < contours.rangeCount(); ++r) {
        const int64_t hi = std::min<int64_t>(contours.rangeLast(r), int64_t(count) - 1);
        for (int64_t c = contours.rangeFirst(r); c <= hi; ++c) {
            QPainterPath p;
            // The result is not needed, because an open contour is in the path as well and should
            // show as selected.
            addContourToPath(&p, int(c), mapping);
            painter->drawPath(p);
        }
    }
}

// The kind is a point type or 101, the cross in a circle used by drawMarkerPoints; other kinds
// draw nothing.
void drawPointMarker(QPainter *painter, const QZOVPaintMapping *mapping, double x, double y, int kind)
{
    if (!painter || !mapping)
        return;
    // The range test on this point is a negated less-than so that a NaN, for which every
    // comparison is false, is turned away too.
    const QPointF P = deviceOf(mapping, x, y);
    // Integer geometry below must not overflow on wild coordinates.
    if (!(std::fabs(P.x()) < 1e9) || !(std::fabs(P.y()) < 1e9))
        return;
    const double s = mapping->penWidth();
    const double pxX = mapping->unitsPerPixelX(), pxY = mapping->unitsPerPixelY();
    // With one device unit to a pixel, the marker is built from rounded integers so that its edges
    // fall on whole pixels. A pen width of 1 gives a 4 by 4 square for a start point and 2 by 2
    // for the others.
    if (pxX == 1 && pxY == 1) {
        const int q = int(QZOVPaintMapping::round(s));
        const int R = int(QZOVPaintMapping::round(P.x())), C = int(QZOVPaintMapping::round(P.y()));
        switch (kind) {
        case RWB_FIRST:
            painter->drawRect(QRect(R - 2 * q, C - 2 * q, 4 * q, 4 * q));
            break;
        case RWB_CORNER:
        case RWB_CURVE:
        case RWB_TANGENT:
            painter->drawRect(QRect(R - q, C - q, 2 * q, 2 * q));
            break;
        case 101:
            painter->drawLine(R - 4 * q, C, R + 4 * q, C);
            painter->drawLine(R, C - 4 * q, R, C + 4 * q);
            painter->drawEllipse(QRect(R - 2 * q, C - 2 * q, 4 * q, 4 * q));
            break;
        default:
            break;
        }
        return;
    }
    // Pen width in pixels, rounded up and held to 1 or 2: s = 3 with 1.5 units per pixel gives 2,
    // and s = 5 with 1 unit also gives 2. Squares thus stay 2 or 4 pixels wide, and start points 4
    // or 8, however wide the pen is.
    const double k = pxY > 0 ? std::clamp(std::ceil(s / pxY), 1.0, 2.0) : 1.0;
    const double rx = k * pxX, ry = k * pxY;
    const double X = P.x(), Y = P.y();
    switch (kind) {
    case RWB_FIRST:
        painter->drawRect(QRectF(X - 2 * rx, Y - 2 * ry, 4 * rx, 4 * ry));
        break;
    case RWB_CORNER:
    case RWB_CURVE:
    case RWB_TANGENT:
        painter->drawRect(QRectF(X - rx, Y - ry, 2 * rx, 2 * ry));
        break;
    case 101:
        // The cross scales with the pen width itself, not with the limited pixel size of the
        // squares.
        painter->drawLine(QLineF(X - 4 * s, Y, X + 4 * s, Y));
        painter->drawLine(QLineF(X, Y - 4 * s, X, Y + 4 * s));
        painter->drawEllipse(QRectF(X - 2 * s, Y - 2 * s, 4 * s, 4 * s));
        break;
    default:
        break;
    }
}

// Rounds its ends under the same condition as drawPointMarker, so that handle lines meet the
// markers at their centres.
void drawGlyphLine(QPainter *painter, const QZOVPaintMapping *mapping, double x1, double y1, double x2, double y2)
{
    if (!painter || !mapping)
        return;
    const QPointF a = deviceOf(mapping, x1, y1), b = deviceOf(mapping, x2, y2);
    if (mapping->unitsPerPixelX() == 1 && mapping->unitsPerPixelY() == 1)
        painter->drawLine(QLine(int(QZOVPaintMapping::round(a.x())), int(QZOVPaintMapping::round(a.y())),
                                int(QZOVPaintMapping::round(b.x())), int(QZOVPaintMapping::round(b.y()))));
    else
        painter->drawLine(QLineF(a, b));
}

// Status 1 or -1 selects the flag symbol and serves as its side; any other status falls back to
// the plain square.
void drawStartPointMarker(QPainter *painter, const QZOVPaintMapping *mapping, const QZOVCharSettings *settings,
                          double x, double y, float t1x, float t1y, float t2x, float t2y, int status)
{
    if (status == 1 || status == -1) {
        float dx = t1x + t2x, dy = t1y + t2y;
        const float len = std::sqrt(dx * dx + dy * dy);
        // The two tangents are added and scaled to length 1, so (1,0) and (0,1) give about (0.71,
        // 0.71). Opposite tangents cancel to zero and are left so, avoiding a division by zero.
        if (len > 0) {
            dx /= len;
            dy /= len;
        }
        PointSymbolContext context{painter, mapping, settings, mapping ? float(mapping->penWidth()) : 0.0f};
        drawPointSymbol(&context, 0, 0, RWB_FIRST, float(x), float(y), dx, dy, t2x, t2y, float(status));
        return;
    }
    drawPointMarker(painter, mapping, x, y, RWB_FIRST);
}

// Called directly for start points and as the callback of zr_points_export, which is why the
// context arrives as a void pointer and two arguments go unused. Without settings or a positive
// size it draws nothing; the result is 0 in every case.
int drawPointSymbol(void *object, int, int, short kind, float x, float y, float dx, float dy, float ox, float oy,
                    float side)
{
    const auto *context = static_cast<const PointSymbolContext *>(object);
    if (!context || !context->painter || !context->mapping || !context->settings || !(context->size > 0))
        return 0;
    const QZOVPaintMapping *m = context->mapping;
    if (!m->isValid())
        return 0;
    QPainter *painter = context->painter;
    const double s = context->size;
    const QPointF P = deviceOf(m, x, y);
    double odx = 0, ody = 0, oox = 0, ooy = 0, sx = 0, sy = 0;
    m->orient(dx, dy, &odx, &ody);
    m->orient(ox, oy, &oox, &ooy);
    // Shows whether the mapping mirrors the glyph: if equal inputs come back with different signs,
    // the side is reversed so that the symbol stays on the same side of the contour.
    m->orient(side, side, &sx, &sy);
    double sd = side;
    if ((sx < 0) != (sy < 0) && sx != 0 && sy != 0)
        sd = -sd;
    // A side out of range becomes 1 and is not clamped, so -3 also gives 1.
    if (sd < -1 || sd > 1)
        sd = 1;
    // The normal is the direction turned a quarter: direction (1,0) with sd = 1 gives (0,-1),
    // which moved() places below the point, at y + len.
    const double nx = ody * sd, ny = -odx * sd;
    const double mx = ooy * sd, my = -oox * sd;
    // Vectors have y pointing up while device y grows downward, hence the minus sign.
    auto moved = [](const QPointF &p, double len, double vx, double vy) {
        return QPointF(p.x() + len * vx, p.y() - len * vy);
    };
    // Symbols start one pen width away from the point, leaving the point itself visible.
    const QPointF B = moved(P, s, nx, ny);
    int colour = 0;
    switch (kind) {
    case RWB_FIRST:
        colour = 3;
        break;
    case RWB_CORNER:
        colour = 4;
        break;
    case RWB_CURVE:
        colour = 6;
        break;
    case RWB_TANGENT:
        colour = 5;
        break;
    default:
        return 0;
    }
    QPen pen = painter->pen();
    // Only the colour changes; width and style stay those of the painter's pen. The new pen
    // remains set after the call.
    pen.setColor(context->settings->color(colour));
    painter->setPen(pen);
    switch (kind) {
    case RWB_FIRST: {
        // A stem, an arm along the second tangent and a short bar across it near the tip. With s =
        // 1, P at (0,0), both directions (1,0) and sd = 1: B is (0,1), A (0,6), C (7.5,6), and the
        // bar runs from (6.5,5) to (6.5,7).
        const QPointF A = moved(B, 5 * s, nx, ny);
        const QPointF C = moved(A, 7.5 * s, oox, ooy);
        const QPointF D(C.x() - s * (oox + mx), C.y() + s * (ooy + my));
        const QPointF E = moved(D, 2 * s, mx, my);
        painter->drawLine(QLineF(B, A));
        painter->drawLine(QLineF(A, C));
        painter->drawLine(QLineF(D, E));
        break;
    }
    case RWB_CORNER: {
        // A stroke of 5 s that starts 2 s from the point, one further out than the other kinds.
        const QPointF a = moved(B, s, nx, ny);
        painter->drawLine(QLineF(a, moved(a, 5 * s, nx, ny)));
        break;
    }
    case RWB_CURVE:
        painter->drawLine(QLineF(B, moved(B, 2 * s, nx, ny)));
        break;
    case RWB_TANGENT:
        // Two strokes from B form a V: each goes 5 s outward along the normal, one leaning 2 s
        // forward along the direction and the other 2 s back.
        painter->drawLine(
            QLineF(B, QPointF(B.x() + 2 * s * odx + 5 * s * nx, B.y() - 2 * s * ody - 5 * s * ny)));
        painter->drawLine(
            QLineF(B, QPointF(B.x() - 2 * s * odx + 5 * s * nx, B.y() + 2 * s * ody - 5 * s * ny)));
        break;
    default:
        break;
    }
    return 0;
}

void drawMarkerPoints(const QZOVMarkerPoints *buffer, QPainter *painter, const QZOVPaintMapping *mapping)
{
    if (!buffer || !buffer->x || !buffer->y)
        return;
    // The count may be larger than the arrays, so the capacity limits the loop.
    const int count = std::min(buffer->count, buffer->capacity);
    for (int i = 0; i < count; ++i)
        drawPointMarker(painter, mapping, buffer->x[i], buffer->y[i], 101);
}

// Cross positions are used as device coordinates without going through toDevice; the mapping
// supplies only the arm length.
void drawMarkerCrosses(const std::vector<MarkerCross> &list, QPainter *painter, const QZOVPaintMapping *mapping)
{
    if (!painter || !mapping)
        return;
    static const Qt::GlobalColor colours[4] = {Qt::black, Qt::gray, Qt::red, Qt::magenta};
    const double s = mapping->penWidth();
    for (const MarkerCross &m : list) {
        QPen pen = painter->pen();
        // Colour numbers outside the table take the nearest end: -1 gives black and 7 gives
        // magenta.
        pen.setColor(colours[std::clamp(m.colour, 0, 3)]);
        painter->setPen(pen);
        painter->drawLine(QLineF(m.x - s, m.y, m.x + s, m.y));
        painter->drawLine(QLineF(m.x, m.y - s, m.x, m.y + s));
    }
}

// No handle lines here, unlike the Bezier version, so only the markers are drawn.
void QZOVQSplineOutline::drawOutline(QPainter *painter, const QZOVPaintMapping *mapping,
                                     const QZOVCharSettings *settings)
{
    drawPointsOf(this, painter, mapping, settings, false);
}

void QZOVBezierOutline::drawOutline(QPainter *painter, const QZOVPaintMapping *mapping,
                                    const QZOVCharSettings *settings)
{
    drawPointsOf(this, painter, mapping, settings, true);
}

// The record's exporter walks the points and calls drawPointSymbol for them. The context lives on
// the stack and is valid only during that call.
void QZOVOstrelOutline::drawOutline(QPainter *painter, const QZOVPaintMapping *mapping,
                                    const QZOVCharSettings *settings)
{
    if (!painter || !mapping || !mapping->isValid())
        return;
    PointSymbolContext context{painter, mapping, settings, float(mapping->penWidth())};
    zr_points_export(m_record, &context, drawPointSymbol);
}

// Turn points are circles with factor 1.8 and flat segments squares with 1.4 in all three classes,
// so the two sorts can be told apart when drawn together.
void QZOVQSplineOutline::drawTurnPoints(QPainter *painter, const QZOVPaintMapping *mapping, const QZOVCharSettings *)
{
    drawMarks(this, painter, mapping, qq_turn_points, 1.8, true);
}

void QZOVQSplineOutline::drawFlatSegments(QPainter *painter, const QZOVPaintMapping *mapping,
                                          const QZOVCharSettings *)
{
    drawMarks(this, painter, mapping, qq_flat_segments, 1.4, false);
}

void QZOVBezierOutline::drawTurnPoints(QPainter *painter, const QZOVPaintMapping *mapping, const QZOVCharSettings *)
{
    drawMarks(this, painter, mapping, be_turn_points, 1.8, true);
}

void QZOVBezierOutline::drawFlatSegments(QPainter *painter, const QZOVPaintMapping *mapping,
                                         const QZOVCharSettings *)
{
    drawMarks(this, painter, mapping, be_flat_segments, 1.4, false);
}

void QZOVOstrelOutline::drawTurnPoints(QPainter *painter, const QZOVPaintMapping *mapping, const QZOVCharSettings *)
{
    drawMarks(this, painter, mapping, zr_turn_points, 1.8, true);
}

void QZOVOstrelOutline::drawFlatSegments(QPainter *painter, const QZOVPaintMapping *mapping,
                                         const QZOVCharSettings *)
{
    drawMarks(this, painter, mapping, zr_flat_segments, 1.4, false);
}
