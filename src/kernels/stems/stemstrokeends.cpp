#include "stemstrokeends.h"

#include "stemgeometry.h"

#include <cmath>

namespace {

struct Side {
    double along, across; // the first step's direction, along and across the segment
    double reach;         // how far the side gets from the segment, towards the ink
    int next;             // the point that gives the direction
    bool axisLine;
};

// The side that leaves the segment end `end`, walking by `step` (+1 or -1)
// around the cycle first + 1 .. last. Up to three points: a curve's two
// controls and its end, or a line's end.
Side sideOf(const StemPointTable *t, int first, int last, int end, int step, int axis, double inkSign, double tol)
{
    const StemPointPart &p = t->points;
    const double *u = axis == 0 ? p.x : p.y; // along the segment
    const double *v = axis == 0 ? p.y : p.x; // across it
    const int cycle = last - first;
    Side s{0, 0, 0, end, false};
    int q = end;
    bool direction = false;
    for (int k = 0; k < 3; ++k) {
        q = first + 1 + ((q - first - 1 + step) % cycle + cycle) % cycle;
        const double du = u[q] - u[end], dv = (v[q] - v[end]) * inkSign;
        if (!direction && std::fabs(du) + std::fabs(dv) > 0.5) {
            s.along = du;
            s.across = dv;
            s.next = q;
            direction = true;
            s.axisLine = (p.flags[q] & int32_t(kStemCornerPoint)) && std::fabs(du) <= tol;
        }
        if (dv > s.reach)
            s.reach = dv;
        if (p.flags[q] & int32_t(kStemCornerPoint))
            break;
    }
    return s;
}

bool towardsInk(const Side &s)
{
    // tan(30 degrees)
    return s.across > 0 && std::fabs(s.along) <= 0.577 * s.across;
}

} // namespace

int stemstrokeends(const StemPointTable *t, StemWorkTable3 *w3, const StemParams *params, const StemGroup *g)
{
    const StemPointPart &p = t->points;
    const double tol = params->axisTolerance;
    const double shortest = 0.012 * params->unitSize, longest = 0.045 * params->unitSize;
    const int room = p.count;
    long work = 0;
    for (int k = g->firstContour < 0 ? 0 : g->firstContour; k <= g->lastContour && k < t->contourCount; ++k) {
        int first = 0, last = 0;
        contour_bounds(t->contourEnds, k, &first, &last);
        if (first < 0 || last - first < 3 || last >= p.count)
            continue;
        for (int l = first + 1; l <= last && work < kStemInkBudget; ++l) {
            const int m = l == last ? first + 1 : l + 1;
            if (!(p.flags[l] & int32_t(kStemCornerPoint)) || !(p.flags[m] & int32_t(kStemCornerPoint)))
                continue;
            const double dx = p.x[m] - p.x[l], dy = p.y[m] - p.y[l];
            // axis 0: a horizontal segment, the width of a vertical stem.
            int axis;
            if (std::fabs(dy) <= tol)
                axis = 0;
            else if (std::fabs(dx) <= tol)
                axis = 1;
            else
                continue;
            const double length = std::fabs(axis == 0 ? dx : dy);
            if (!(length >= shortest && length <= longest))
                continue;
            // Both sides leave towards one side of the segment, which must be
            // the ink: the contours' directions are not trusted for it.
            double inkSign = 1;
            Side a = sideOf(t, first, last, l, -1, axis, inkSign, tol);
            if (a.across < 0) {
                inkSign = -1;
                a = sideOf(t, first, last, l, -1, axis, inkSign, tol);
            }
            const Side b = sideOf(t, first, last, m, +1, axis, inkSign, tol);
            if (!towardsInk(a) || !towardsInk(b) || a.reach < length || b.reach < length)
                continue;
            // Sides that part by more than 35 degrees meet at an apex (the foot
            // of a V, the top of an A), whose strokes run apart over white.
            if (std::fabs(std::atan2(a.along, a.across) - std::atan2(b.along, b.across)) > 0.61)
                continue;
            if (a.axisLine && b.axisLine)
                continue;
            const double off = inkSign * length / 4;
            const double mx = (p.x[l] + p.x[m]) / 2 + (axis == 1 ? off : 0);
            const double my = (p.y[l] + p.y[m]) / 2 + (axis == 0 ? off : 0);
            if (!stem_in_ink(t, g->firstContour, g->lastContour, mx, my, &work))
                continue;
            // Lower coordinate first, as the edge pairing writes its rows.
            const double *u = axis == 0 ? p.x : p.y;
            int lo = l, hi = m, loNext = a.next, hiNext = b.next;
            if (u[hi] < u[lo]) {
                lo = m;
                hi = l;
                loNext = b.next;
                hiNext = a.next;
            }
            int &count = axis == 0 ? w3->verticalCount : w3->horizontalCount;
            StemAxisRows &rows = axis == 0 ? w3->vertical : w3->horizontal;
            if (count < 0 || count >= room)
                continue;
            const int row = count++;
            // As the edge pairing's rows, each side from its segment end along
            // its first step (a line's end, a curve's control): the stem display
            // draws it between those points, the coordinates keep it upright.
            const int pts[4] = {lo, loNext, hi, hiNext};
            const double *v = axis == 0 ? p.y : p.x;
            const int ui = axis == 0 ? 0 : 1, vi = 1 - ui;
            for (int j = 0; j < 4; ++j) {
                rows.p[j][row] = pts[j];
                rows.c[2 * j + ui][row] = u[j < 2 ? lo : hi];
                rows.c[2 * j + vi][row] = v[pts[j]];
            }
        }
    }
    return 0;
}
