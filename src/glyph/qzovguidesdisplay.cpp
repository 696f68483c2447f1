/*
 * Draws the editor's guides over a glyph: the grid, the horizontal and vertical guides with the em
 * squares, and the list of free guide lines. Positions start in glyph units, relative to the
 * glyph's origin where they are horizontal, and pass through the paint mapping to device
 * coordinates. Each drawing function first checks its set, painter and mapping; the frame helpers
 * do not check the mapping, so it must be valid before they are called. Italic slant is applied in
 * device space, after mapping, and bends only the vertical guides and em squares.
 */
#include "qzovguidesdisplay.h"

#include "qzovpaintmapping.h"

#include "rwbguidelines.h"

#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
// A lattice finer than this many lines in one direction is not a grid one
// can see; it would only stall the paint.
constexpr double kMaxGridLines = 100000;

QPointF deviceOf(const QZOVPaintMapping *m, double x, double y)
{
    double X = 0, Y = 0;
    m->toDevice(x, y, &X, &Y);
    return QPointF(X, Y);
}

struct Frame {
    double x0, x1, y0, y1; // glyph units
};

// The box spans the em, the advance and the glyph's own extent, widened by margin ems on each
// side. With upem 1000, margin 0.5, originX 0, xMin -20, advance 600 and xMax 580, x runs from
// -520 to 1500.
Frame frameInUnits(const GuideGlyphValues &g, double margin)
{
    const double m = margin * g.upem;
    return {std::min(g.originX, g.xMin) - m, std::max({g.originX + g.upem, g.advanceX, g.xMax}) + m,
            std::min({g.bottomY, g.descenderY, g.yMin}) - m,
            std::max({g.descenderY + g.upem, g.ascenderY, g.topY, g.yMax}) + m};
}

bool ready(const ZovGuidelines *set, QPainter *painter, const QZOVPaintMapping *mapping)
{
    return set && painter && mapping && mapping->isValid();
}

// Lines of the lattice origin + k * spacing between lo and hi: the first
// position and the count (0 when the spacing leaves the range empty).
bool lattice(double origin, double lo, double hi, double s, double *first, long *count)
{
    // A zero step, as when the grid has no line count set, would divide by zero; it yields the
    // single line through the origin instead.
    if (s == 0) {
        *first = origin;
        *count = 1;
        return true;
    }
    *first = origin - std::floor((origin - lo) / s) * s;
    // The step is signed and may run downward as long as it points from lo to hi. Origin 300, lo
    // 500, hi 100 and step -50 give first 500 and 9 lines, ending at 100. A step pointing the
    // other way, or a result that is not finite, is rejected before the conversion to long.
    const double n = std::floor((hi - *first) / s) + 1;
    if (!std::isfinite(n) || n <= 0) {
        *count = 0;
        return false;
    }
    *count = long(std::min(n, kMaxGridLines));
    return true;
}

// x is in glyph units, while Yb, Y0 and Y1 are already device values. The guide passes through its
// unslanted position at the baseline Yb.
void drawSlanted(QPainter *painter, const QZOVPaintMapping *mapping, double a, double Yb, double x, double Y0,
                 double Y1)
{
    const double X = deviceOf(mapping, x, 0).x();
    painter->drawLine(QLineF(slantedX(a, Yb, X, Y0), Y0, slantedX(a, Yb, X, Y1), Y1));
}

void drawSquare(QPainter *painter, double a, double Yb, const GuideCorners &c)
{
    // Each corner is shifted by its own height, so the top and bottom edges stay horizontal and
    // the square becomes a parallelogram under a slant.
    const double l = c.lowLeft.x(), b = c.lowLeft.y(), r = c.highRight.x(), t = c.highRight.y();
    const QPointF lb(slantedX(a, Yb, l, b), b), lt(slantedX(a, Yb, l, t), t);
    const QPointF rt(slantedX(a, Yb, r, t), t), rb(slantedX(a, Yb, r, b), b);
    painter->drawLine(QLineF(lb, lt));
    painter->drawLine(QLineF(lt, rt));
    painter->drawLine(QLineF(rt, rb));
    painter->drawLine(QLineF(rb, lb));
}

} // namespace

GuideCorners guideFrame(const ZovGuidelines *, const QZOVPaintMapping *mapping, double margin,
                        const GuideGlyphValues &g)
{
    const Frame f = frameInUnits(g, margin);
    return {deviceOf(mapping, f.x0, f.y0), deviceOf(mapping, f.x1, f.y1)};
}

// The settings' em replaces the font's only when useSettings is on and its size is positive; its
// vertical offset is then used with it. A null set is accepted and gives the plain font em.
GuideCorners emSquareFrame(const ZovGuidelines *set, const QZOVPaintMapping *mapping, bool useSettings, bool inset,
                           double upem, double descenderY, double originX)
{
    double S = upem, B = descenderY;
    if (useSettings && set && set->emSize > 0) {
        S = set->emSize;
        B = set->emOffsetY;
    }
    // Half of the removed percentage comes off each side: with S 1000 and emFramePercent 80, d is
    // 100 and the inset square is 800 wide.
    const double d = inset && set ? (100.0 - set->emFramePercent) * S / 200 : 0.0;
    return {deviceOf(mapping, originX + d, B + d), deviceOf(mapping, originX + S - d, B + S - d)};
}

double emSizeOnDevice(const ZovGuidelines *set, const QZOVPaintMapping *mapping, bool useSettings, double upem)
{
    const double size = useSettings && set && set->emSize > 0 ? double(set->emSize) : upem;
    return mapping->dxToDevice(size);
}

// The angle is in radians, and X, Y and baselineY are all device values. At 45 degrees, a Y 50
// less than baselineY moves X by -50.
double slantedX(double angle, double baselineY, double X, double Y)
{
    return angle == 0 ? X : X + std::tan(angle) * (Y - baselineY);
}

// Intersects the line with the horizontal edges, then the vertical ones, keeping hits within the
// frame until two are found. In a 0 to 100 square, a 45 degree line through (20, 0) hits (20, 0)
// and, after x = 120 and y = -20 are rejected, (100, 80). Fewer than two hits means there is no
// segment to draw.
int clipLineToFrame(double x0, double x1, double y0, double y1, QPointF p, double angle, QPointF ends[2])
{
    const double c = std::cos(angle), s = std::sin(angle);
    int n = 0;
    // A horizontal line never crosses the horizontal edges at one point, and the division by s
    // would fail; the c test below does the same for vertical lines.
    if (s != 0) {
        for (double y : {y0, y1}) {
            const double x = p.x() + (y - p.y()) * c / s;
            if (n < 2 && x >= x0 && x <= x1)
                ends[n++] = QPointF(x, y);
        }
    }
    if (n < 2 && c != 0) {
        for (double x : {x0, x1}) {
            const double y = p.y() + (x - p.x()) * s / c;
            if (n < 2 && y >= y0 && y <= y1)
                ends[n++] = QPointF(x, y);
        }
    }
    return n;
}

void drawGuideGrid(const ZovGuidelines *set, QPainter *painter, const QZOVPaintMapping *mapping,
                   const GuideGlyphValues &g)
{
    if (!ready(set, painter, mapping))
        return;
    const GuideCorners frame = set->gridInsideEmOnly
        ? emSquareFrame(set, mapping, false, false, g.upem, g.descenderY, g.originX)
        : guideFrame(set, mapping, 0.5, g);
    // A mirrored mapping can put lowLeft to the right of highRight, so the x limits are sorted.
    // The y limits keep their order, which the sign of vs has to follow.
    const double Fl = std::min(frame.lowLeft.x(), frame.highRight.x());
    const double Fr = std::max(frame.lowLeft.x(), frame.highRight.x());
    const double Fb = frame.lowLeft.y(), Ft = frame.highRight.y();
    const double Ox = deviceOf(mapping, set->gridOrigin == 2 ? g.xMin : g.originX, 0).x();
    const double Oy = deviceOf(mapping, 0, g.baselineY).y();
    double sx = 1, sy = 1;
    mapping->orient(1, 1, &sx, &sy);
    double vs = 0, hs = 0;
    // Method 1 takes the spacing as a distance in glyph units; otherwise the em is split into
    // equal steps, so upem 1000 with 10 lines gives a line every 100 units.
    if (set->gridMethod == 1)
        vs = mapping->dyToDevice(set->gridDistanceY);
    else if (set->gridLinesY > 0)
        vs = -sy * emSizeOnDevice(set, mapping, false, g.upem) / set->gridLinesY;
    if (set->gridMethod == 1)
        hs = mapping->dxToDevice(set->gridDistanceX);
    else if (set->gridLinesX > 0)
        hs = emSizeOnDevice(set, mapping, false, g.upem) / set->gridLinesX;
    double first = 0;
    long count = 0;
    if (lattice(Oy, Fb, Ft, vs, &first, &count))
        for (long k = 0; k < count; ++k)
            painter->drawLine(QLineF(Fl, first + k * vs, Fr, first + k * vs));
    if (lattice(Ox, Fl, Fr, hs, &first, &count))
        for (long k = 0; k < count; ++k)
            painter->drawLine(QLineF(first + k * hs, Ft, first + k * hs, Fb));
}

void drawHorizontalGuides(const ZovGuidelines *set, QPainter *painter, const QZOVPaintMapping *mapping,
                          const GuideGlyphValues &g)
{
    if (!ready(set, painter, mapping))
        return;
    // Horizontal guides ignore the italic angle, since the slant shifts points only along x.
    const Frame f = frameInUnits(g, 0.5);
    for (int32_t y : set->horizontalLines)
        if (y != GUIDELINE_UNSET)
            painter->drawLine(QLineF(deviceOf(mapping, f.x0, y), deviceOf(mapping, f.x1, y)));
}

void drawVerticalGuides(const ZovGuidelines *set, QPainter *painter, const QZOVPaintMapping *mapping,
                        const GuideGlyphValues &g)
{
    if (!ready(set, painter, mapping))
        return;
    // The setting is in degrees, while slantedX passes its angle to std::tan.
    const double a = double(set->italicAngle) * kPi / 180;
    const double Yb = deviceOf(mapping, 0, g.baselineY).y();
    const GuideCorners frame = guideFrame(set, mapping, 0.5, g);
    const double Y0 = frame.lowLeft.y(), Y1 = frame.highRight.y();
    const struct {
        int32_t on;
        double x;
    } lines[] = {{set->showLsb, g.originX},
                 {set->showRsb, g.advanceX},
                 {set->showXmin, g.xMin},
                 {set->showXmax, g.xMax},
                 {set->showCenterWidth, (g.xMin + g.xMax) / 2},
                 {set->showCenterTotalWidth, (g.originX + g.advanceX) / 2}};
    for (const auto &l : lines)
        if (l.on)
            drawSlanted(painter, mapping, a, Yb, l.x, Y0, Y1);
    for (int32_t v : set->verticalLines)
        if (v != GUIDELINE_UNSET)
            drawSlanted(painter, mapping, a, Yb, v + g.originX, Y0, Y1);
    if (set->showEmSquare)
        drawSquare(painter, a, Yb, emSquareFrame(set, mapping, true, false, g.upem, g.descenderY, g.originX));
    if (set->showEmFrame)
        drawSquare(painter, a, Yb, emSquareFrame(set, mapping, true, true, g.upem, g.descenderY, g.originX));
}

void drawGuideLines(const ZovGuidelines *set, QPainter *painter, const QZOVPaintMapping *mapping,
                    const GuideGlyphValues &g)
{
    if (!ready(set, painter, mapping) || !set->list.entries)
        return;
    const Frame f = frameInUnits(g, 0.5);
    for (uint32_t i = 0; i < set->list.count; ++i) {
        const ZovGuideline &e = set->list.entries[i];
        switch (e.kind) {
        case GUIDELINE_HORIZONTAL:
            painter->drawLine(QLineF(deviceOf(mapping, f.x0, e.a), deviceOf(mapping, f.x1, e.a)));
            break;
        case GUIDELINE_VERTICAL:
            painter->drawLine(
                QLineF(deviceOf(mapping, e.a + g.originX, f.y1), deviceOf(mapping, e.a + g.originX, f.y0)));
            break;
        case GUIDELINE_DIAGONAL: {
            QPointF ends[2];
            // Clipping is done in glyph units before mapping, with the entry's own angle in
            // radians; the set's italic angle plays no part here.
            if (clipLineToFrame(f.x0, f.x1, f.y0, f.y1, QPointF(e.a + g.originX, e.b), e.angle, ends) == 2)
                painter->drawLine(QLineF(deviceOf(mapping, ends[0].x(), ends[0].y()),
                                         deviceOf(mapping, ends[1].x(), ends[1].y())));
            break;
        }
        case GUIDELINE_PARABOLIC: {
            const float ox = float(g.originX);
            const float x0 = e.a + ox, y0 = e.b, x2 = e.c + ox, y2 = e.d;
            float cx = 0, cy = 0;
            // A non-zero result means no usable control point, so this entry is skipped and the
            // loop goes on with the next.
            if (line_point(x0, y0, e.t1.x, e.t1.y, x2, y2, e.t2x, e.t2y, &cx, &cy) != 0)
                break;
            // The curve is drawn as about 140 short chords, with t going from -3 in steps of 0.05.
            // The end test comes after drawing, so the last chord reaches just past 4. The chords
            // are not clipped to the frame.
            float t = -3.0f, px = 0, py = 0;
            parabola_point(x0, y0, x2, y2, cx, cy, t, &px, &py);
            while (true) {
                t += 0.05f;
                float qx = 0, qy = 0;
                parabola_point(x0, y0, x2, y2, cx, cy, t, &qx, &qy);
                painter->drawLine(QLineF(deviceOf(mapping, px, py), deviceOf(mapping, qx, qy)));
                px = qx;
                py = qy;
                if (t > 4.0f)
                    break;
            }
            break;
        }
        default:
            break;
        }
    }
}
