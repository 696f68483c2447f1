// Boxes, areas and nesting of the loaded contours, and the one containment
// test of the core: a vertical ray from the point with a band of 0.05.
#include "hiddenlines.h"

#include <algorithm>
#include <cmath>

namespace {

// Kinds 0 and 10 are straight. hl_boxes marks a segment by adding 10 to its kind, so the test must
// give the same answer before and after marking: 1 and 11 are both arcs.
bool isArc(int kind)
{
    return kind != 0 && kind != 10;
}

// KEND holds the last segment of each contour in one running 1-based list, so contour c begins
// right after contour c - 1 ends. With KEND[1] = 4, contour 2 starts at segment 5. Contour 1 has
// no predecessor to read.
int firstSegmentOf(int c)
{
    return c <= 1 ? 1 : hl_work().KEND[c - 1] + 1;
}

// The end of segment i of contour c: the next start, or the contour's first.
void segmentEnd(int c, int i, float &x, float &y)
{
    const HlWork &w = hl_work();
    // The closing segment has no following start in its own contour; i + 1 would belong to the
    // next contour, so it wraps to the first.
    const int j = i < w.KEND[c] ? i + 1 : firstSegmentOf(c);
    x = w.SX[j];
    y = w.SY[j];
}

// Requires at least one segment and indices within the table limits. NC[2] is the last contour of
// both operands together, because operand 2 is numbered on from NC[1]. The routines below skip
// contours that fail this instead of stopping.
bool validContour(int c)
{
    const HlWork &w = hl_work();
    return c >= 1 && c <= w.NC[2] && c <= kHlContours && w.KEND[c] >= firstSegmentOf(c)
           && w.KEND[c] <= kHlSegments;
}

} // namespace

// Gives the chord's middle for straight segments and moves it by the arc's height for kinds 1 and
// 11. Example: (3,-4) to (3,4) with radius 5 has c2 = 64, root = 3 and h = 2, so the middle (3,0)
// moves to (5,0). The height is that of the shorter arc, so h never exceeds |r|.
int hl_midpoint(const float *x1, const float *y1, const float *x2, const float *y2,
                const float *radius, const int *kind, float *mx, float *my)
{
    *mx = (*x1 + *x2) / 2;
    *my = (*y1 + *y2) / 2;
    if (*kind != 1 && *kind != 11)
        return 0;
    const float dx = *x2 - *x1, dy = *y2 - *y1, c2 = dx * dx + dy * dy;
    // A chord this short has no reliable direction to divide by, so its middle serves as the
    // answer.
    if (c2 < 1e-7f)
        return 0;
    const float l = std::sqrt(c2), ux = dx / l, uy = dy / l;
    const float r = *radius;
    // The clamp keeps the root real when rounding makes the chord slightly longer than the
    // diameter; the arc is then treated as a half circle.
    const float root = std::sqrt(std::max(0.0f, 4 * r * r - c2)) / 2;
    float h = std::fabs(r) - root;
    // A positive radius means counterclockwise travel, which bulges to the right of the chord,
    // along (uy, -ux). A negative radius flips the offset to the left.
    if (r < 0)
        h = -h;
    *mx += h * uy;
    *my -= h * ux;
    return 0;
}

namespace {

// The box of segment l (start s, end e), the arc's extremes included.
void segmentBox(int l, float sx, float sy, float ex, float ey, float &xmin, float &xmax,
                float &ymin, float &ymax)
{
    const HlWork &w = hl_work();
    xmin = std::min(sx, ex);
    xmax = std::max(sx, ex);
    ymin = std::min(sy, ey);
    ymax = std::max(sy, ey);
    if (!isArc(w.STYP[l]))
        return;
    const float R = std::fabs(w.SRAD[l]), cx = w.SCX[l], cy = w.SCY[l];
    const bool ccw = w.SRAD[l] > 0;
    // A point on the centre line counts as right of it, or above it.
    const bool sRight = sx >= cx, eRight = ex >= cx;
    // Ends on different sides of the vertical centre line mean the arc passes the top or the
    // bottom of its circle. From (3,4) to (-3,4) about (0,0) with radius 5, it goes right to left
    // counterclockwise, so ymax becomes 5 instead of 4. Ends on the same side add nothing, which
    // holds for arcs up to a half circle.
    if (sRight != eRight) {
        const bool rightToLeft = sRight;
        if (rightToLeft == ccw)
            ymax = std::max(ymax, cy + R);
        else
            ymin = std::min(ymin, cy - R);
    }
    const bool sAbove = sy >= cy, eAbove = ey >= cy;
    // The same reasoning turned by a quarter: going from above to below counterclockwise passes
    // the leftmost point, clockwise the rightmost.
    if (sAbove != eAbove) {
        const bool aboveToBelow = sAbove;
        if (aboveToBelow == ccw)
            xmin = std::min(xmin, cx - R);
        else
            xmax = std::max(xmax, cx + R);
    }
}

} // namespace

// Fills the contour boxes and the two operand boxes, and marks the segments of operand 2 that come
// near operand 1. hl_areas, hl_nesting and the cutting pass read these boxes, so this has to run
// before them.
int hl_boxes()
{
    HlWork &w = hl_work();
    // Operand 1 must come first, because marking operand 2 compares against the finished box of
    // operand 1.
    for (int r = 1; r <= 2; ++r) {
        // The inverted start values survive when an operand has no valid contour. Such a box
        // overlaps nothing, so later overlap tests reject it without a special case.
        float oxmin = 1e20f, oxmax = -1e20f, oymin = 1e20f, oymax = -1e20f;
        const bool marking = r == 2 && w.NC[1] > 0;
        const int c0 = r == 1 ? 1 : w.NC[1] + 1, c1 = w.NC[r];
        for (int c = c0; c <= c1; ++c) {
            if (!validContour(c))
                continue;
            float xmin = 1e20f, xmax = -1e20f, ymin = 1e20f, ymax = -1e20f;
            for (int l = firstSegmentOf(c); l <= w.KEND[c]; ++l) {
                float ex, ey, a, b, p, q;
                segmentEnd(c, l, ex, ey);
                segmentBox(l, w.SX[l], w.SY[l], ex, ey, a, b, p, q);
                xmin = std::min(xmin, a);
                xmax = std::max(xmax, b);
                ymin = std::min(ymin, p);
                ymax = std::max(ymax, q);
                // The test on kinds below 10 keeps a second run from adding 10 again. hl_cut_pairs
                // skips segments of operand 2 that carry no mark.
                if (marking && w.STYP[l] < 10 && b >= w.OBXMIN[1] && a <= w.OBXMAX[1]
                    && q >= w.OBYMIN[1] && p <= w.OBYMAX[1])
                    w.STYP[l] += 10;
            }
            w.BXMIN[c] = xmin;
            w.BXMAX[c] = xmax;
            w.BYMIN[c] = ymin;
            w.BYMAX[c] = ymax;
            oxmin = std::min(oxmin, xmin);
            oxmax = std::max(oxmax, xmax);
            oymin = std::min(oymin, ymin);
            oymax = std::max(oymax, ymax);
        }
        // The operand box is widened by 1 on each side, while the contour boxes stay exact.
        w.OBXMIN[r] = oxmin - 1;
        w.OBXMAX[r] = oxmax + 1;
        w.OBYMIN[r] = oymin - 1;
        w.OBYMAX[r] = oymax + 1;
    }
    return 0;
}

// Stores twice the signed area of each contour, positive for counterclockwise travel. A 2 by 2
// square gives 8. Invalid contours keep whatever CAREA held.
int hl_areas()
{
    HlWork &w = hl_work();
    for (int c = 1; c <= w.NC[2]; ++c) {
        if (!validContour(c))
            continue;
        // The sum over a closed contour does not depend on the reference point; taking the box
        // centre keeps the products small, so less precision is lost for contours far from the
        // origin.
        const double x0 = (double(w.BXMIN[c]) + w.BXMAX[c]) / 2,
                     y0 = (double(w.BYMIN[c]) + w.BYMAX[c]) / 2;
        const int f = firstSegmentOf(c), l = w.KEND[c];
        double sum = 0;
        for (int k = 0; k <= l - f; ++k) {
            // The walk begins with the closing segment and then takes f to l - 1, so each segment
            // is added once.
            const int i = k == 0 ? l : f + k - 1;
            float qx, qy;
            segmentEnd(c, i, qx, qy);
            const double px = w.SX[i], py = w.SY[i];
            sum += (px - x0) * (qy - y0) - (py - y0) * (qx - x0);
            // The chord sum leaves out the sliver between chord and arc. Twice its area is r * r *
            // angle - cross, signed by the direction of travel. A quarter circle of radius 5 from
            // (5,0) to (0,5) has cross = 25 and s = 1, which adds 39.27 - 25 = 14.27.
            if (isArc(w.STYP[i])) {
                const double cx = w.SCX[i], cy = w.SCY[i], r = w.SRAD[i];
                const double cross = (px - cx) * (qy - cy) - (py - cy) * (qx - cx);
                // Rounding can push the ratio just past 1, where asin has no value, hence the
                // clamp.
                const double s = std::clamp(cross / (r * r), -1.0, 1.0);
                if (r != 0)
                    sum += r * r * std::asin(s) - cross;
            }
        }
        w.CAREA[c] = float(sum);
    }
    return 0;
}

// Finds, within each operand separately, which contours enclose which, then derives parent, sense
// and class from the depth. Status 1 means a contour could not be decided or has too many
// enclosers; the routine then stops at once, leaving the later results unset.
int hl_nesting(int *status)
{
    HlWork &w = hl_work();
    *status = 0;
    for (int r = 1; r <= 2; ++r) {
        const int c0 = r == 1 ? 1 : w.NC[1] + 1, c1 = w.NC[r];
        for (int c = c0; c <= c1; ++c) {
            w.CNEST[c] = 0;
            w.CPARENT[c] = 0;
            if (!validContour(c))
                continue;
            const int f = firstSegmentOf(c), l = w.KEND[c];
            // The first probe is the middle of the last segment but one, or of the only segment. A
            // point inside a segment is less likely to fall on a shared corner than a vertex is.
            const int m = l - 1 >= f ? l - 1 : l;
            float ex, ey, mx, my;
            segmentEnd(c, m, ex, ey);
            hl_midpoint(&w.SX[m], &w.SY[m], &ex, &ey, &w.SRAD[m], &w.STYP[m], &mx, &my);
            for (int d = c0; d <= c1; ++d) {
                if (d == c || !validContour(d))
                    continue;
                // Only a contour whose box holds the box of c, with a slack of 1, can enclose it.
                // This saves the much costlier point test.
                if (w.BXMAX[c] - 1 > w.BXMAX[d] || w.BXMIN[d] > w.BXMIN[c] + 1
                    || w.BYMAX[c] - 1 > w.BYMAX[d] || w.BYMIN[d] > w.BYMIN[c] + 1)
                    continue;
                int answer = 0;
                hl_point_in_contour(&mx, &my, &d, &answer);
                // An answer of 0 means the probe lies on d and decides nothing, so the start
                // points are tried until one is clearly inside or outside.
                for (int i = f; i <= l && answer == 0; ++i)
                    hl_point_in_contour(&w.SX[i], &w.SY[i], &d, &answer);
                if (answer == 0) {
                    // Every start lies on d: bisect the longest segment.
                    int k = f;
                    float best = -1;
                    for (int i = f; i <= l; ++i) {
                        float qx, qy;
                        segmentEnd(c, i, qx, qy);
                        const float dx = qx - w.SX[i], dy = qy - w.SY[i];
                        // On equal chord lengths the later segment wins. Starting best at -1 makes
                        // sure a segment of zero length is accepted too.
                        if (dx * dx + dy * dy >= best) {
                            best = dx * dx + dy * dy;
                            k = i;
                        }
                    }
                    float px, py;
                    segmentEnd(c, k, px, py);
                    for (;;) {
                        float qx, qy;
                        // Each round halves the piece next to the segment's start, keeping the
                        // radius and kind so that the probes stay on the arc.
                        hl_midpoint(&w.SX[k], &w.SY[k], &px, &py, &w.SRAD[k], &w.STYP[k], &qx,
                                    &qy);
                        const float dx = px - qx, dy = py - qy;
                        // Gives up once the half piece is shorter than 1. A straight segment of
                        // length 10 is probed at 5, 2.5 and 1.25 from its start, then fails at
                        // 0.625. The negated comparison also ends the loop when a coordinate is
                        // not a number.
                        if (!(dx * dx + dy * dy >= 1.0f)) {
                            *status = 1;
                            return 0;
                        }
                        hl_point_in_contour(&qx, &qy, &d, &answer);
                        if (answer != 0)
                            break;
                        px = qx;
                        py = qy;
                    }
                }
                if (answer == -1) {
                    // The list of enclosers has a fixed length, so the limit is checked before the
                    // count goes up.
                    if (w.CNEST[c] >= kHlEnclosers) {
                        *status = 1;
                        return 0;
                    }
                    ++w.CNEST[c];
                    w.CENCL[c][w.CNEST[c]] = d;
                }
            }
        }
        // This second pass needs the depths of all contours of the operand, because a parent is
        // chosen by comparing depths.
        const int period = w.PERIOD >= 1 ? w.PERIOD : 1;
        for (int c = c0; c <= c1; ++c) {
            if (w.CNEST[c] > 0)
                for (int k = 1; k <= w.CNEST[c]; ++k) {
                    const int d = w.CENCL[c][k];
                    // The direct parent is one level shallower than c. With enclosers of depth 0
                    // and 1 around a contour of depth 2, the one of depth 1 is taken.
                    if (w.CNEST[d] >= w.CNEST[c] - 1) {
                        w.CPARENT[c] = d;
                        break;
                    }
                }
            // The sense changes sign every period levels and the class counts 1 to period within
            // them. For period 2, depths 0, 1, 2, 3 give senses 1, 1, -1, -1 and classes 1, 2, 1,
            // 2. Period 1 simply alternates the sense.
            const int q = (w.CNEST[c] / period) % 2;
            w.CSENSE[c] = q == 1 ? -1 : 1;
            const int cls = (w.CNEST[c] + 1) % period;
            w.CCLASS[c] = cls == 0 ? period : cls;
        }
    }
    return 0;
}

namespace {

// Where the walk stands after the latest vertex. The two band states remember the side from which
// the band was entered, since a crossing is settled only when the path leaves the band again.
enum State { Left, Right, BandFromLeft, BandFromRight };

// Accepts the bounds in either order and includes both, so rising and falling segments share one
// test.
bool between(float v, float a, float b)
{
    return (a <= v && v <= b) || (b <= v && v <= a);
}

} // namespace

// Walks the contour once and counts in n the crossings of the ray going up from the point. The
// result is -1 inside (odd n), 1 outside (even n or an invalid contour), and 0 when the point is
// on the boundary or no vertex lies outside the band.
int hl_point_in_contour(const float *px, const float *py, const int *cp, int *result)
{
    const HlWork &w = hl_work();
    *result = 1;
    const int c = *cp;
    if (!validContour(c))
        return 0;
    const float x = *px, y = *py;
    const float xlo = x - 0.05f, xhi = x + 0.05f, ylo = y - 0.05f, yhi = y + 0.05f;
    const int f = firstSegmentOf(c), l = w.KEND[c];
    int prev, start;
    State state;
    // The walk has to begin at a vertex clearly left or right of the band, or the first state
    // would be unknown. The last vertex is tried first, then the others in order.
    if (w.SX[l] < xlo || w.SX[l] > xhi) {
        prev = l;
        start = f;
        state = w.SX[l] < xlo ? Left : Right;
    } else {
        int j = 0;
        for (int i = f; i <= l - 1 && j == 0; ++i)
            if (w.SX[i] < xlo || w.SX[i] > xhi)
                j = i;
        // With all vertices inside the band there is no side to start from, so the point is
        // reported as on the boundary.
        if (j == 0) {
            *result = 0;
            return 0;
        }
        prev = j;
        start = j + 1;
        state = w.SX[j] < xlo ? Left : Right;
    }
    const int count = l - f + 1;
    int n = 0;
    // The distance test of a straight segment A -> B.
    auto lineNear = [&](float xa, float ya, float xb, float yb) {
        const float dx = xb - xa, dy = yb - ya, L = std::sqrt(dx * dx + dy * dy);
        if (L <= 0)
            return std::fabs(x - xa) < 0.05f && std::fabs(y - ya) < 0.05f;
        // This is the distance to the endless line through A and B, not to the segment. Callers
        // must first make sure that the segment spans the point.
        const float e = dx / L * (y - ya) - dy / L * (x - xa);
        return std::fabs(e) < 0.05f;
    };
    // Runs exactly one full round from the chosen start, wrapping from l to f.
    for (int step = 0, cur = start; step < count; ++step, cur = cur < l ? cur + 1 : f) {
        // The data of a segment sit at its start vertex, the previous one.
        const int seg = prev;
        const float xa = w.SX[prev], ya = w.SY[prev], xb = w.SX[cur], yb = w.SY[cur];
        prev = cur;
        const bool arc = isArc(w.STYP[seg]);
        const float cx = w.SCX[seg], cy = w.SCY[seg], R = w.SRAD[seg], r = std::fabs(R);
        const bool rising = ya < yb;
        const float dxp = x - cx, dyp = y - cy, q = dxp * dxp + dyp * dyp;
        if (state == Left || state == Right) {
            const bool fromLeft = state == Left;
            const bool stays = fromLeft ? xb <= xlo : xb >= xhi;
            const bool crosses = fromLeft ? xb > xhi : xb < xlo;
            if (stays) {
                // A straight segment with both ends on one side cannot reach the ray; an arc can
                // still bulge across it.
                if (!arc)
                    continue;
                const bool extremeOnArc =
                    between(cy, ya, yb)
                    && (fromLeft ? ((rising && R >= 0) || (!rising && R <= 0))
                                 : ((rising && R <= 0) || (!rising && R >= 0)));
                const bool reaches = fromLeft ? cx + r >= xlo : cx - r <= xhi;
                // The bulge matters only if the circle's extreme on that side belongs to the arc,
                // reaches the band and overlaps the point in height. Example: (3,-4) to (3,4)
                // about (0,0), radius 5, point (4,0): d = 4, so the ray meets the arc once above
                // the point and n goes up. Outside the circle the bulge adds none or two
                // crossings, which leaves the parity alone.
                if (extremeOnArc && reaches && std::min(ya, yb) <= yhi && std::max(ya, yb) >= ylo) {
                    const float d = std::sqrt(q);
                    if (r - 0.05f < d && d <= r + 0.05f) {
                        *result = 0;
                        return 0;
                    }
                    if (d <= r - 0.05f)
                        ++n;
                }
                continue;
            }
            if (crosses) {
                state = fromLeft ? Right : Left;
                if (!arc) {
                    // Segments wholly below or above the point are settled without computing the
                    // crossing.
                    if (ya < ylo && yb < ylo)
                        continue;
                    if (ya >= yhi && yb >= yhi) {
                        ++n;
                        continue;
                    }
                    const float yl = ya + (x - xa) / (xb - xa) * (yb - ya);
                    if (y < yl)
                        ++n;
                    if (lineNear(xa, ya, xb, yb)) {
                        *result = 0;
                        return 0;
                    }
                    continue;
                }
                // The same shortcut for arcs, using the whole circle's lowest and highest points.
                if (cy + r < ylo)
                    continue;
                if (cy - r >= yhi) {
                    ++n;
                    continue;
                }
                const float d = std::sqrt(q);
                // Inside the circle the crossing is above the point exactly when the arc takes the
                // upper half: left to right clockwise, or right to left counterclockwise.
                if (q < 1.0f || d < r - 0.05f) {
                    if (xa < x && R < 0)
                        ++n;
                    if (x < xa && R > 0)
                        ++n;
                } else if (d < r + 0.05f) {
                    // The point is close to the circle, yet the arc may take the other half. Only
                    // the half on which the point lies gives 0; otherwise the upper half counts as
                    // a crossing and the lower half does not.
                    if (cy < y) {
                        if ((xa < x && R < 0) || (x < xa && R > 0)) {
                            *result = 0;
                            return 0;
                        }
                    } else if ((xa < x && R > 0) || (x < xa && R < 0)) {
                        *result = 0;
                        return 0;
                    } else {
                        ++n;
                    }
                } else {
                    // Outside the circle, arc and chord pass the point on the same side, so the
                    // simpler chord decides.
                    const float yl = ya + (x - xa) / (xb - xa) * (yb - ya);
                    if (y < yl)
                        ++n;
                }
                continue;
            }
            // Into the band.
            state = fromLeft ? BandFromLeft : BandFromRight;
            // The end vertex lies within 0.05 of the point in both directions.
            if (ylo < yb && yb < yhi) {
                *result = 0;
                return 0;
            }
            if (!arc) {
                if (between(y, ya, yb) && lineNear(xa, ya, xb, yb)) {
                    *result = 0;
                    return 0;
                }
                // No crossing is counted on entering; the leaving rule does that once the exit
                // side is known.
                continue;
            }
            if (q < 1.0f)
                continue;
            const float d = std::sqrt(q);
            if (d > r + 0.05f)
                continue;
            auto swapBand = [&]() { state = state == BandFromLeft ? BandFromRight : BandFromLeft; };
            if (d < r - 0.05f) {
                // The arc goes round the far side of the point and enters the band from the
                // opposite side. A rising arc crosses below the point, so only the remembered side
                // changes; a falling one crosses above and is counted too.
                if (rising && ya <= y && y <= yb && ((xa < x && R > 0) || (x < xa && R < 0)))
                    swapBand();
                else if (!rising && yb <= y && y <= ya && ((xa < x && R < 0) || (x < xa && R > 0))) {
                    ++n;
                    swapBand();
                }
                continue;
            }
            bool boundary = false;
            // The point is close to the circle, so it remains to see whether this arc covers that
            // part. With the centre to the right, a counterclockwise arc runs downward past the
            // point, so its end must not be above it. A start left of the point can then reach it
            // only on the lower quarter. The other three cases mirror this.
            if (cx >= xhi && R > 0) {
                if (yb <= y)
                    boundary = xa >= x || (xa < x && y <= cy);
            } else if (cx >= xhi && R <= 0) {
                if (y <= yb)
                    boundary = xa >= x || (xa < x && y >= cy);
            } else if (cx <= xlo && R > 0) {
                if (y <= yb)
                    boundary = xa <= x || (xa > x && y >= cy);
            } else if (cx <= xlo && R <= 0) {
                if (yb <= y)
                    boundary = xa <= x || (xa > x && y <= cy);
            }
            if (boundary) {
                *result = 0;
                return 0;
            }
            continue;
        }
        // Leaving rule: A lies in the band.
        const bool fromLeft = state == BandFromLeft;
        const bool inBand = fromLeft ? (xlo < xb && xb < xhi) : (xlo < xb && xb <= xhi);
        if (!arc) {
            if (inBand) {
                // Both ends are in the band, so the segment touches unless it stays on one side in
                // height. For y = 0, heights 2 to -1 touch, while 2 to 1 do not.
                if (!((ya >= y || yb <= ylo) && (ya <= y || yb >= yhi))) {
                    *result = 0;
                    return 0;
                }
                continue;
            }
            // Leaving on the side opposite to the entry is one real crossing, judged by the height
            // of A. Leaving on the entry side is none.
            const bool toRight = xb >= xhi;
            if (fromLeft) {
                if (toRight) {
                    if (y < ya)
                        ++n;
                    state = Right;
                } else {
                    state = Left;
                }
            } else {
                if (!toRight) {
                    if (y < ya)
                        ++n;
                    state = Left;
                } else {
                    state = Right;
                }
            }
            if (between(y, ya, yb) && lineNear(xa, ya, xb, yb)) {
                *result = 0;
                return 0;
            }
            continue;
        }
        if (xb <= xlo || xb >= xhi) {
            const bool toRight = x < xb;
            bool done = false;
            if (q >= 1.0f) {
                const float d = std::sqrt(q);
                if (d <= r + 0.05f) {
                    const bool inSpan = rising ? (ya <= y && y <= yb) : (yb <= y && y <= ya);
                    const bool senseMatches =
                        rising ? ((xb <= x && R >= 0) || (xb > x && R <= 0))
                               : ((xb <= x && R <= 0) || (xb > x && R >= 0));
                    // The arc first swings out on the side away from its end and rounds the point,
                    // crossing the ray line once more on the other side in height. Together with
                    // the passage at A this adds one crossing above, except when the path returns
                    // to its entry side at an A above the point and then passes below.
                    if (d < r - 0.05f && inSpan && senseMatches) {
                        if (toRight) {
                            if (!(state == BandFromLeft && y < ya))
                                ++n;
                            state = Right;
                        } else {
                            if (!(state == BandFromRight && y < ya))
                                ++n;
                            state = Left;
                        }
                        done = true;
                    } else if (r - 0.05f <= d) {
                        bool boundary = false;
                        // The boundary cases of the entry rule with the roles swapped: here the
                        // start is near the point, so ya takes the place of yb and xb that of xa.
                        if (cx >= xhi && R > 0) {
                            if (y <= ya)
                                boundary = xb >= x || (xb < x && y >= cy);
                        } else if (cx >= xhi && R <= 0) {
                            if (y >= ya)
                                boundary = xb >= x || (xb < x && y <= cy);
                        } else if (cx <= xlo && R > 0) {
                            if (y >= ya)
                                boundary = xb <= x || (xb > x && y <= cy);
                        } else if (cx <= xlo && R <= 0) {
                            if (y <= ya)
                                boundary = xb <= x || (xb > x && y >= cy);
                        }
                        if (boundary) {
                            *result = 0;
                            return 0;
                        }
                    }
                }
            }
            // Without a detour round the point, the arc follows the same leaving rule as a
            // straight segment.
            if (!done) {
                if (toRight) {
                    if (state != BandFromRight && y < ya)
                        ++n;
                    state = Right;
                } else {
                    if (state != BandFromLeft && y < ya)
                        ++n;
                    state = Left;
                }
            }
            continue;
        }
        // An arc that stays in the band.
        if (ylo < yb && yb < yhi) {
            *result = 0;
            return 0;
        }
        // Only an arc that passes the height of the point can touch it or go round it.
        if (between(y, ya, yb)) {
            const float d = std::sqrt(q);
            if (d > r - 0.05f) {
                *result = 0;
                return 0;
            }
            const bool level = ya == yb;
            // The arc bulges out past the point and returns, so the path comes back into the band
            // from the other side. The passage at A is counted now if A is above the point; the
            // one at the new vertex waits for the exit.
            if (state == BandFromRight) {
                if ((rising && R <= 0) || (!rising && R >= 0) || level) {
                    state = BandFromLeft;
                    if (y < ya)
                        ++n;
                }
            } else if ((rising && R >= 0) || (!rising && R <= 0) || level) {
                state = BandFromRight;
                if (y < ya)
                    ++n;
            }
        }
    }
    *result = (n % 2) ? -1 : 1;
    return 0;
}
