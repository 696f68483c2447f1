#include "lineservices.h"

#include "cutgeometry.h"
#include "rwbgeometry.h"
#include "smalloutlineops.h"

#include <cmath>

int arrminmax(const float *v, const int *n, float *min, float *max)
{
    *min = 0;
    *max = 0;
    if (*n <= 0)
        return 0;
    *min = *max = v[0];
    for (int i = 1; i < *n; ++i) {
        if (v[i] > *max)
            *max = v[i];
        if (v[i] < *min)
            *min = v[i];
    }
    return 0;
}

namespace {

// fmax of two sizes (magnitudes, never a negative zero) without the call: a
// number wins over no number.
float maxSize(float a, float b)
{
    return a > b || b != b ? a : b;
}

// inbox's test without the call, for every hit tried.
bool inBox(float x1, float y1, float x2, float y2, float px, float py)
{
    return ((px >= x1 && px <= x2) || (px >= x2 && px <= x1)) && ((py >= y1 && py <= y2) || (py >= y2 && py <= y1));
}

// Every hit of segments first .. last - 1 (1-based, types already as the
// cuts see them) in the order the cuts find them, handed to sink(i, x, y);
// a false return stops the walk. A straight segment or an arc whose end
// points' box wanted() turns away is not cut: none of its hits could be.
template <class Wanted, class Sink>
void walkHits(const int16_t *T, const float *X, const float *Y, const float *F1, const float *F2, const float *F3,
              int first, int last, const float *x1, const float *y1, const float *x2, const float *y2,
              const float *arcs, const double *arcBoxes, const LineCutFrame *frame, Wanted wanted, Sink sink)
{
    // An arc's hits lie on the line (circlecut's points, in double, rounded
    // to float) and inside the arc's box: a box clear of the line by more
    // than the rounding gets none, and its circle is not cut.
    LineCutFrame own;
    if (!frame) {
        linecutframe(x1, y1, x2, y2, &own);
        frame = &own;
    }
    const double nx = frame->nx, ny = frame->ny;
    const double lineSize = frame->lineSize;
    auto clear = [&](float ax, float ay, float bx, float by) {
        const double hw = std::fabs(double(bx) - ax) / 2, hh = std::fabs(double(by) - ay) / 2;
        const double mx = (double(ax) + bx) / 2, my = (double(ay) + by) / 2;
        const double side = (mx - *x1) * nx + (my - *y1) * ny;
        const double reach = std::fabs(nx) * hw + std::fabs(ny) * hh;
        const double size = std::fmax(lineSize, std::fmax(std::fmax(std::fabs(ax), std::fabs(ay)),
                                                          std::fmax(std::fabs(bx), std::fabs(by))));
        // Written so that no number never clears.
        return std::fabs(side) - reach > 0.01 + 1e-5 * size;
    };
    // The same test on an arc box kept as arcBoxFill gives it.
    auto clearKept = [&](const double *b) { return linecut_arcclear(frame, *x1, *y1, b); };
    for (int i = first; i < last; ++i) {
        const int j = i + 1;
        bool straight = true;
        if (T[i] == 14 || T[j] == 14) {
            float cx, cy, r1, m1x, m1y, r2, m2x, m2y;
            int fail = 1;
            const float *given = arcs ? arcs + 10 * (i - 1) : nullptr;
            const double *boxes = given && given[0] == 1 && arcBoxes ? arcBoxes + 10 * (i - 1) : nullptr;
            if (boxes && given[1] == 0) {
                // A biarc none of whose arcs could hold a wanted hit, or
                // whose two boxes are clear of the line: no hits to hand on.
                if (!wanted(X[i], Y[i], given[2], given[3]) && !wanted(given[2], given[3], X[j], Y[j]))
                    continue;
                if (clearKept(boxes) && clearKept(boxes + 5))
                    continue;
            }
            if (given && given[0] == 1) {
                fail = int(given[1]);
                cx = given[2];
                cy = given[3];
                r1 = given[4];
                m1x = given[5];
                m1y = given[6];
                r2 = given[7];
                m2x = given[8];
                m2y = given[9];
            } else {
                float ex = F1[j], ey = F2[j];
                // A run's arrival tangent lies at i - 1, i: before the arrays'
                // first point there is none, and the corner's own tangent serves.
                if (T[j] == 13 && i >= 2) {
                    ex = F3[i - 1];
                    ey = F3[i];
                }
                tangentcross(&X[i], &Y[i], &F1[i], &F2[i], &X[j], &Y[j], &ex, &ey, &cx, &cy, &r1,
                             &m1x, &m1y, &r2, &m2x, &m2y, &fail);
            }
            if (fail == 0) {
                straight = false;
                struct Arc {
                    float mx, my, r, ax, ay, bx, by;
                } arcs[2] = {{m1x, m1y, r1, X[i], Y[i], cx, cy}, {m2x, m2y, r2, cx, cy, X[j], Y[j]}};
                for (int h = 0; h < 2; ++h) {
                    const Arc &a = arcs[h];
                    if (!wanted(a.ax, a.ay, a.bx, a.by))
                        continue;
                    if (boxes ? clearKept(boxes + 5 * h) : clear(a.ax, a.ay, a.bx, a.by))
                        continue;
                    float px, py, qx, qy;
                    int st;
                    circlecut(&a.mx, &a.my, &a.r, x1, y1, x2, y2, &px, &py, &qx, &qy, &st);
                    if (st != 1)
                        continue;
                    for (int k = 0; k < 2; ++k) {
                        const float hx = k == 0 ? px : qx, hy = k == 0 ? py : qy;
                        if (inBox(a.ax, a.ay, a.bx, a.by, hx, hy) && !sink(i, hx, hy))
                            return;
                    }
                }
            }
        }
        if (straight && wanted(X[i], Y[i], X[j], Y[j])) {
            float hx, hy;
            int st;
            linecut(&X[i], &Y[i], &X[j], &Y[j], x1, y1, x2, y2, &hx, &hy, &st);
            if (st == 0 && inBox(X[i], Y[i], X[j], Y[j], hx, hy) && !sink(i, hx, hy))
                return;
        }
    }
}

int cuts(int16_t *types, const float *x, const float *y, const float *f1, const float *f2, const float *f3,
         const int *first, const int *last, const float *x1, const float *y1, const float *x2, const float *y2,
         int *ids, float *xs, float *ys, const int *room, int *found, int *status, const float *arcs,
         const double *arcBoxes = nullptr, const LineCutFrame *frame = nullptr)
{
    *found = 0;
    *status = 0;
    if (*last - *first <= 0) {
        *status = 1;
        return 0;
    }
    int16_t *T = types - 1;
    const float *X = x - 1, *Y = y - 1, *F1 = f1 - 1, *F2 = f2 - 1, *F3 = f3 - 1;
    const int16_t kept = T[*first];
    // The first segment is typed like the last, which ends on the same point.
    if (kept == 12)
        T[*first] = T[*last];
    bool full = false;
    walkHits(T, X, Y, F1, F2, F3, *first, *last, x1, y1, x2, y2, arcs, arcBoxes, frame,
             [](float, float, float, float) { return true; },
             [&](int i, float hx, float hy) {
                 if (*found >= *room) {
                     *status = 2;
                     full = true;
                     return false;
                 }
                 ids[*found] = i;
                 xs[*found] = hx;
                 ys[*found] = hy;
                 ++*found;
                 return true;
             });
    if (!full && *found > 1) {
        for (int k = 0; k + 1 < *found;) {
            float d;
            pointdist(&xs[k], &ys[k], &xs[k + 1], &ys[k + 1], &d);
            if (ids[k + 1] - ids[k] == 1 && d < 1.0f) {
                ids[k] = ids[k + 1];
                for (int m = k + 1; m + 1 < *found; ++m) {
                    ids[m] = ids[m + 1];
                    xs[m] = xs[m + 1];
                    ys[m] = ys[m + 1];
                }
                --*found;
                continue;
            }
            ++k;
        }
        const int l = *found - 1;
        float d;
        pointdist(&xs[0], &ys[0], &xs[l], &ys[l], &d);
        if (l > 0 && ids[0] == *first && ids[l] == *last - 1 && d < 1.0f)
            --*found;
    }
    T[*first] = kept;
    return 0;
}

} // namespace

void linecutframe(const float *x1, const float *y1, const float *x2, const float *y2, LineCutFrame *frame)
{
    const double lx = double(*x2) - *x1, ly = double(*y2) - *y1;
    const double ll = std::sqrt(lx * lx + ly * ly);
    frame->nx = -ly / ll;
    frame->ny = lx / ll;
    frame->lineSize = maxSize(maxSize(std::fabs(*x1), std::fabs(*y1)), maxSize(std::fabs(*x2), std::fabs(*y2)));
}

void arcboxfill(float ax, float ay, float bx, float by, double *box)
{
    box[0] = (double(ax) + bx) / 2;
    box[1] = (double(ay) + by) / 2;
    box[2] = std::fabs(double(bx) - ax) / 2;
    box[3] = std::fabs(double(by) - ay) / 2;
    box[4] = maxSize(maxSize(std::fabs(ax), std::fabs(ay)), maxSize(std::fabs(bx), std::fabs(by)));
}

int contourlinecuts(int16_t *types, const float *x, const float *y, const float *f1,
                    const float *f2, const float *f3, const int *first, const int *last,
                    const float *x1, const float *y1, const float *x2, const float *y2, int *ids,
                    float *xs, float *ys, const int *room, int *found, int *status)
{
    return cuts(types, x, y, f1, f2, f3, first, last, x1, y1, x2, y2, ids, xs, ys, room, found, status, nullptr);
}

int contourlinecuts_kept(int16_t *types, const float *x, const float *y, const float *f1,
                         const float *f2, const float *f3, const int *first, const int *last,
                         const float *x1, const float *y1, const float *x2, const float *y2, int *ids,
                         float *xs, float *ys, const int *room, int *found, int *status,
                         const float *arcs)
{
    return cuts(types, x, y, f1, f2, f3, first, last, x1, y1, x2, y2, ids, xs, ys, room, found, status, arcs);
}

int contourlinecuts_framed(int16_t *types, const float *x, const float *y, const float *f1,
                           const float *f2, const float *f3, const int *first, const int *last,
                           const float *x1, const float *y1, const float *x2, const float *y2, int *ids,
                           float *xs, float *ys, const int *room, int *found, int *status,
                           const float *arcs, const double *arcBoxes, const LineCutFrame *frame)
{
    return cuts(types, x, y, f1, f2, f3, first, last, x1, y1, x2, y2, ids, xs, ys, room, found, status, arcs,
                arcBoxes, frame);
}

int contourlinecuts_inbox(int16_t *types, const float *x, const float *y, const float *f1,
                          const float *f2, const float *f3, int first, int last, const float *x1,
                          const float *y1, const float *x2, const float *y2, const float *arcs,
                          const double *arcBoxes, const LineCutFrame *frame, const float box[4])
{
    if (last - first <= 0)
        return 0;
    int16_t *T = types - 1;
    const int16_t kept = T[first];
    if (kept == 12)
        T[first] = T[last];
    const float bx0 = box[0], bx1 = box[1], by0 = box[2], by1 = box[3];
    // A box whose two corners lie on the same far side of the box on either
    // axis holds none of its hits (no number compares as near).
    auto wanted = [&](float ax, float ay, float bx, float by) {
        return !((ax < bx0 && bx < bx0) || (ax > bx1 && bx > bx1) || (ay < by0 && by < by0) || (ay > by1 && by > by1));
    };
    bool inside = false;
    walkHits(T, x - 1, y - 1, f1 - 1, f2 - 1, f3 - 1, first, last, x1, y1, x2, y2, arcs, arcBoxes, frame, wanted,
             [&](int, float hx, float hy) {
                 // clipbox's test.
                 inside = bx0 <= hx && hx <= bx1 && by0 <= hy && hy <= by1;
                 return !inside;
             });
    T[first] = kept;
    return inside ? 1 : 0;
}

int contourlinecuts_keeps(int16_t *types, const float *x, const float *y, const float *f1,
                          const float *f2, const float *f3, int first, int last, const float *x1,
                          const float *y1, const float *x2, const float *y2, const float *arcs,
                          const double *arcBoxes, const LineCutFrame *frame, const float box[4], int room)
{
    if (last - first <= 0)
        return 0;
    int16_t *T = types - 1;
    const int16_t kept = T[first];
    if (kept == 12)
        T[first] = T[last];
    const float bx0 = box[0], bx1 = box[1], by0 = box[2], by1 = box[3];
    auto inside = [&](float hx, float hy) { return bx0 <= hx && hx <= bx1 && by0 <= hy && hy <= by1; }; // clipbox's
    // The merging as the cuts do it, hit by hit: the merged hit being built
    // keeps its first hit's position and takes the segment of each hit it
    // takes in. One that is followed by a hit it does not take in is final
    // and not the last (the only one the closing test may drop), and it is
    // one of the first room hits, which alone are clipped when there are more.
    int found = 0, merged = 0, id = 0, firstId = 0;
    float hx0 = 0, hy0 = 0, firstX = 0, firstY = 0;
    bool rawInside = false;
    int verdict = -1;
    walkHits(T, x - 1, y - 1, f1 - 1, f2 - 1, f3 - 1, first, last, x1, y1, x2, y2, arcs, arcBoxes, frame,
             [](float, float, float, float) { return true; },
             [&](int i, float hx, float hy) {
                 if (found >= room) {
                     // The cuts stop here and clip the hits found, unmerged.
                     verdict = rawInside ? 1 : 0;
                     return false;
                 }
                 rawInside = rawInside || inside(hx, hy);
                 ++found;
                 if (merged > 0) {
                     float d;
                     pointdist(&hx0, &hy0, &hx, &hy, &d);
                     if (i - id == 1 && d < 1.0f) {
                         id = i;
                         if (merged == 1)
                             firstId = i;
                         return true;
                     }
                     if (inside(hx0, hy0)) {
                         verdict = 1;
                         return false;
                     }
                 }
                 hx0 = hx;
                 hy0 = hy;
                 id = i;
                 if (++merged == 1) {
                     firstX = hx;
                     firstY = hy;
                     firstId = i;
                 }
                 if (inside(hx, hy)) {
                     // A hit not taken in by the one before is taken in by
                     // none: it stays, unless it is the last and the closing
                     // test drops it, which needs the first (now final) within 1.
                     if (merged == 1 || firstId != first) {
                         verdict = 1;
                         return false;
                     }
                     float d;
                     pointdist(&firstX, &firstY, &hx, &hy, &d);
                     if (!(d < 1.0f)) {
                         verdict = 1;
                         return false;
                     }
                 }
                 return true;
             });
    T[first] = kept;
    if (verdict >= 0)
        return verdict;
    if (merged == 0)
        return 0;
    if (found > 1 && merged > 1) {
        // The last merged hit goes when it closes the contour on the first.
        float d;
        pointdist(&firstX, &firstY, &hx0, &hy0, &d);
        if (firstId == first && id == last - 1 && d < 1.0f)
            return 0;
    }
    return inside(hx0, hy0) ? 1 : 0;
}
