#include "stemcornerstems.h"

#include "stemgeometry.h"

#include <cmath>
#include <initializer_list>

namespace {

// tan(4 degrees) and tan(15 degrees).
constexpr double kFlat = 0.0699, kSteep = 0.268;

// A contour's points first + 1 .. last, last standing for first as well.
struct Cycle {
    int first, last;
    int step(int q, int dir) const
    {
        const int n = last - first;
        const int r = q - first - 1 + dir;
        // A point of the cycle one step on wraps at most once.
        if (r >= 0 && r < n)
            return first + 1 + r;
        if (r == -1)
            return last;
        return first + 1 + (r % n + n) % n;
    }
    int same(int q) const { return q == first ? last : q; }
};

// The direction in which the side `dir` (+1 the next points, -1 the
// previous) leaves c: on a curve the tangent of the cubic through c and its
// next three points, as the set-up's curve points lie at thirds of a cubic
// segment; on a line its step.
void leaving(const StemPointPart &p, const Cycle &cy, int c, int dir, double *dx, double *dy, bool *curve)
{
    const int a = cy.step(c, dir);
    *curve = (p.flags[a] & int32_t(kStemCurvePoint)) != 0;
    const int b = *curve ? cy.step(a, dir) : a;
    if (*curve && (p.flags[b] & int32_t(kStemCurvePoint))) {
        const int e = cy.step(b, dir);
        *dx = (-11 * p.x[c] + 18 * p.x[a] - 9 * p.x[b] + 2 * p.x[e]) / 2;
        *dy = (-11 * p.y[c] + 18 * p.y[a] - 9 * p.y[b] + 2 * p.y[e]) / 2;
    } else {
        *dx = p.x[a] - p.x[c];
        *dy = p.y[a] - p.y[c];
    }
}

// Both directions leaving a corner, [0] towards the previous points, [1]
// towards the next: the same for either axis.
struct CornerSides {
    double dx[2], dy[2];
    bool curve[2];
};

bool cornerOfCycle(const StemPointPart &p, const Cycle &cy, int c)
{
    return (p.flags[c] & int32_t(kStemCornerPoint)) && cy.last - cy.first >= 3;
}

CornerSides sidesOf(const StemPointPart &p, const Cycle &cy, int c)
{
    CornerSides s{};
    for (int k = 0; k < 2; ++k)
        leaving(p, cy, c, 2 * k - 1, &s.dx[k], &s.dy[k], &s.curve[k]);
    return s;
}

// flatSide's first two tests, for both sides and both axes: bit 1 << axis
// unless neither side runs within kFlat of the axis for more than half a
// unit without being a line on it (most corners join axis lines).
int mayBeFlat(const CornerSides &s, double tol)
{
    int axes = 0;
    for (int k = 0; k < 2; ++k) {
        const double ax = std::fabs(s.dx[k]), ay = std::fabs(s.dy[k]);
        if (ax > 0.5 && !(ay > kFlat * ax) && (s.curve[k] || !(ay <= tol)))
            axes |= 1;
        if (ay > 0.5 && !(ax > kFlat * ay) && (s.curve[k] || !(ax <= tol)))
            axes |= 2;
    }
    return axes;
}

// Whether corner c, with the sides s, has a flat side along axis (0 along
// x, 1 along y); *side is the flat side's direction (+1 or -1).
bool flatSide(const StemPointPart &p, const Cycle &cy, int c, const CornerSides &s, int axis, double tol, int *side)
{
    const double *u = axis == 0 ? p.x : p.y, *v = axis == 0 ? p.y : p.x;
    for (int dir = -1; dir <= 1; dir += 2) {
        const int k = dir > 0 ? 1 : 0;
        const double dx = s.dx[k], dy = s.dy[k], ox = s.dx[1 - k], oy = s.dy[1 - k];
        const bool curve = s.curve[k];
        const double along = axis == 0 ? dx : dy, across = axis == 0 ? dy : dx;
        const double oAlong = axis == 0 ? ox : oy, oAcross = axis == 0 ? oy : ox;
        if (!(std::fabs(along) > 0.5) || std::fabs(across) > kFlat * std::fabs(along))
            continue;
        // A line on the axis is an axis edge, which the edge pairing takes.
        if (!curve && std::fabs(across) <= tol)
            continue;
        if (std::fabs(oAcross) < kSteep * std::fabs(oAlong) || !(std::fabs(oAcross) > 0.5))
            continue;
        // Both sides turn away to one side: c is furthest across.
        const int a = cy.step(c, dir);
        const double chord = v[a] - v[c];
        if (!(std::fabs(chord) > 0) || (chord > 0) != (oAcross > 0) || !(std::fabs(u[a] - u[c]) > 0.5))
            continue;
        *side = dir;
        return true;
    }
    return false;
}

bool flatCorner(const StemPointPart &p, const Cycle &cy, int c, int axis, double tol, int *side)
{
    return cornerOfCycle(p, cy, c) && flatSide(p, cy, c, sidesOf(p, cy, c), axis, tol, side);
}

struct Crossing {
    double v;
    int a, b; // the segment's ends
    bool found;
};

} // namespace

int stemcornerstems(const StemPointTable *t, StemWorkTable3 *w3, const StemParams *params, const StemGroup *g)
{
    const StemPointPart &p = t->points;
    const double tol = params->axisTolerance;
    const double unit = params->unitSize > 0 ? params->unitSize : 15000;
    const double s = unit / 15000, narrowest = 100 * s, widest = 4000 * s;
    const int room = p.count;
    long work = 0;
    for (int k = g->firstContour < 0 ? 0 : g->firstContour; k <= g->lastContour && k < t->contourCount; ++k) {
        Cycle cy{};
        contour_bounds(t->contourEnds, k, &cy.first, &cy.last);
        if (cy.first < 0 || cy.last - cy.first < 3 || cy.last >= p.count)
            continue;
        for (int c = cy.first + 1; c <= cy.last && work < kStemInkBudget; ++c) {
            if (!cornerOfCycle(p, cy, c))
                continue;
            const CornerSides sides = sidesOf(p, cy, c);
            const int axes = mayBeFlat(sides, tol);
            for (int axis = 0; axis < 2 && axes; ++axis) {
                int side = 0;
                if (!(axes & (1 << axis)) || !flatSide(p, cy, c, sides, axis, tol, &side))
                    continue;
                const double *u = axis == 0 ? p.x : p.y, *v = axis == 0 ? p.y : p.x;
                const int a = cy.step(c, side);
                // A little way out along the flat side, where it alone is near.
                const double gap = std::fmin(0.005 * unit, 0.25 * std::fabs(u[a] - u[c]));
                const double u0 = u[c] + (u[a] > u[c] ? gap : -gap);
                // Along the line u = u0: where the flat side crosses it, the
                // nearest crossings of the group's outline beyond that on either
                // side (within the widest stem), and by the count of those above
                // (even-odd) whether the ink lies above the flat side or below.
                const double ownV = v[c] + (u0 - u[c]) * (v[a] - v[c]) / (u[a] - u[c]);
                Crossing above{0, 0, 0, false}, below{0, 0, 0, false};
                int crossedAbove = 0;
                for (int j = g->firstContour < 0 ? 0 : g->firstContour; j <= g->lastContour && j < t->contourCount;
                     ++j) {
                    Cycle oc{};
                    contour_bounds(t->contourEnds, j, &oc.first, &oc.last);
                    if (oc.first < 0 || oc.last <= oc.first || oc.last >= p.count)
                        continue;
                    work += oc.last - oc.first;
                    for (int i = oc.first + 1; i <= oc.last; ++i) {
                        const double ua = u[i - 1], ub = u[i];
                        if ((ua <= u0) == (ub <= u0))
                            continue;
                        const int ea = oc.same(i - 1), eb = i;
                        if (j == k && ((ea == c && eb == a) || (ea == a && eb == c)))
                            continue;
                        const double cv = v[i - 1] + (u0 - ua) * (v[i] - v[i - 1]) / (ub - ua);
                        crossedAbove += cv > ownV;
                        if (std::fabs(cv - ownV) > widest)
                            continue;
                        if (cv > ownV && (!above.found || cv < above.v))
                            above = {cv, ea, eb, true};
                        if (cv < ownV && (!below.found || cv > below.v))
                            below = {cv, ea, eb, true};
                    }
                }
                const bool up = crossedAbove % 2 == 1;
                if (!(up ? above.found : below.found))
                    continue;
                const Crossing &far = up ? above : below;
                // What the far crossing meets gives the stem's other side.
                bool have = false;
                double vp = 0;
                // The far side's first point is the one at vp: the autohinters
                // take it as the point the stem joins.
                int farFirst = far.a, farSecond = far.b;
                const bool axisLine = !(p.flags[far.a] & int32_t(kStemCurvePoint))
                    && !(p.flags[far.b] & int32_t(kStemCurvePoint)) && std::fabs(v[far.a] - v[far.b]) <= tol;
                if (axisLine) {
                    have = true;
                    vp = v[far.a];
                } else {
                    const int32_t extremes = axis == 0 ? 0x60 : 0x18;
                    for (int q : {far.a, far.b}) {
                        int qside = 0;
                        const int qc = contour_of_point(t->contourEnds, t->contourCount, q);
                        Cycle qcy{};
                        if (qc >= 0)
                            contour_bounds(t->contourEnds, qc, &qcy.first, &qcy.last);
                        const bool flat = qc >= 0 && qcy.first >= 0 && qcy.last < p.count
                            && flatCorner(p, qcy, q, axis, tol, &qside);
                        if (!(p.flags[q] & extremes) && !flat)
                            continue;
                        // Near the crossing, on either side of it: the points of a
                        // curve are joined by chords here.
                        if (std::fabs(v[q] - far.v) > 0.5 * std::fabs(v[q] - v[c]))
                            continue;
                        have = true;
                        vp = v[q];
                        farFirst = q;
                        farSecond = q == far.a ? far.b : far.a;
                        break;
                    }
                }
                if (!have)
                    continue;
                const double width = std::fabs(vp - v[c]);
                if (!(width >= narrowest && width <= widest))
                    continue;
                const double lo = std::fmin(vp, v[c]), hi = std::fmax(vp, v[c]);
                int &count = axis == 0 ? w3->horizontalCount : w3->verticalCount;
                StemAxisRows &rows = axis == 0 ? w3->horizontal : w3->vertical;
                if (count < 0 || count >= room)
                    continue;
                // Measured along v: kind 1 (y) from c[1] to c[5], kind 2 (x)
                // from c[0] to c[4].
                const int vi = axis == 0 ? 1 : 0, ui = 1 - vi;
                bool known = false;
                for (int r = 0; r < count && !known; ++r)
                    known = std::fabs(rows.c[vi][r] - lo) <= 0.5 && std::fabs(rows.c[4 + vi][r] - hi) <= 0.5;
                if (known)
                    continue;
                const int row = count++;
                // Lower side first. Both sides are drawn upright over where the
                // stem was measured, from the corner to twice the way out: the
                // far side's points are a curve's, which run on elsewhere.
                const bool cornerLow = v[c] < vp;
                const int pts[4] = {cornerLow ? c : farFirst, cornerLow ? a : farSecond, cornerLow ? farFirst : c,
                                    cornerLow ? farSecond : a};
                const double out = u[c] + 2 * (u0 - u[c]);
                for (int j = 0; j < 4; ++j) {
                    rows.p[j][row] = pts[j];
                    rows.c[2 * j + ui][row] = j % 2 ? out : u[c];
                    rows.c[2 * j + vi][row] = j < 2 ? lo : hi;
                }
            }
        }
    }
    return 0;
}
