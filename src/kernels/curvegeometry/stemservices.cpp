/*
 * Serves stem detection with contour ordering, curve fitting, interval tests, rounding and the
 * conversion of cubics to points on the curve. startlist collects contour starts in the form
 * stemtopoints reads; that finds which contour lies in which and writes an order, by which
 * stemtable rearranges the outline. fitbezier fits one conic to a run of points, using
 * ptsdeviation to measure the error, and bezhandles turns an apex and sharpness into cubic control
 * points. bezr121 walks the contours of a table and hands each to bezcontour, which stops
 * everything once the output is full.
 */
#include "stemservices.h"

#include "rwbcharacter.h"
#include "rwbcontours.h"
#include "rwbgeometry.h"
#include "rwbkernels.h"
#include "rwbround.h"
#include "zovalloc.h"

#include <algorithm>
#include <limits>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <vector>

int startlist(const int16_t *types, const int *n, const int *capacity, int *count, int *list,
              int *status)
{
    int found = 0, stored = 0;
    for (int i = 1; i <= *n; ++i)
        if (types[i - 1] == 12) {
            // Counting goes on after the list is full, so that status 1 can tell a cut-off list
            // from a complete one; the first starts are kept.
            ++found;
            if (stored < *capacity)
                list[stored++] = i;
        }
    *count = stored;
    *status = found == 0 ? 2 : found > stored ? 1 : 0;
    return 0;
}

namespace {

// Points first..last (0-based) of the polygon hold (px, py) inside, by the
// crossings of a ray to the right.
bool insidePolygon(const float *x, const float *y, int first, int last, float px, float py)
{
    bool in = false;
    for (int i = first, j = last; i <= last; j = i++) {
        // The comparison is strict on one side only, so a vertex at the ray's height is not
        // counted twice, and a horizontal edge never reaches the division below.
        if ((y[i] > py) != (y[j] > py)) {
            const double at = double(x[j]) + (double(py) - y[j]) * (double(x[i]) - x[j]) /
                                                 (double(y[i]) - y[j]);
            if (double(px) < at)
                in = !in;
        }
    }
    return in;
}

} // namespace

int stemtopoints(const float *x, const float *y, const int *list, const int *ncontours,
                 const int *n, const int *matrixcap, int16_t *matrix, int *depth, int *order,
                 int *status)
{
    *status = 0;
    const int nc = *ncontours;
    if (nc <= 0)
        return 0;
    // The product is taken in 64 bits because nc * nc can overflow an int. On status 1 matrix,
    // depth and order stay untouched.
    if (*matrixcap < 0 || int64_t(nc) * nc > *matrixcap) {
        *status = 1;
        return 0;
    }
    // 0-based ranges; a closing repeat of the start is not sampled twice.
    auto range = [&](int k, int &f, int &l) {
        f = list[k] - 1;
        l = (k + 1 < nc ? list[k + 1] - 1 : *n) - 1;
        if (l > f && x[l] == x[f] && y[l] == y[f])
            --l;
    };
    for (int j = 0; j < nc; ++j) {
        depth[j] = 0;
        int fj, lj;
        range(j, fj, lj);
        const int count = lj - fj + 1;
        const int samples = std::min(5, std::max(count, 0));
        for (int i = 0; i < nc; ++i) {
            int16_t &cell = matrix[size_t(i) * size_t(nc) + size_t(j)];
            cell = 0;
            int fi, li;
            range(i, fi, li);
            // Fewer than three points enclose nothing; the cell has already been cleared.
            if (i == j || samples == 0 || li - fi < 2)
                continue;
            int inside = 0;
            for (int s = 0; s < samples; ++s) {
                // Up to five samples are spread evenly over the contour: 12 points give offsets 0,
                // 2, 4, 7 and 9.
                const int p = fj + int(int64_t(s) * count / samples);
                inside += insidePolygon(x, y, fi, li, x[p], y[p]);
            }
            // A clear majority must lie inside, 3 of 5; a tie, such as 2 of 4, counts as outside.
            if (2 * inside > samples) {
                cell = 1;
                ++depth[j];
            }
        }
    }
    // The enclosing contour of j nearest to it is the deepest of those
    // holding it; outermost contours have none.
    std::vector<int> parent(size_t(nc), -1);
    for (int j = 0; j < nc; ++j)
        for (int i = 0; i < nc; ++i)
            if (matrix[size_t(i) * size_t(nc) + size_t(j)] &&
                (parent[size_t(j)] < 0 || depth[i] > depth[parent[size_t(j)]]))
                parent[size_t(j)] = i;
    int m = 0;
    std::vector<char> done(size_t(nc), 0);
    std::vector<int> stack;
    // Each outermost contour is followed by all it holds before the next one comes: with contour 3
    // inside 1 and 2 apart, the order is 1, 3, 2.
    for (int root = 0; root < nc; ++root) {
        if (parent[size_t(root)] >= 0)
            continue;
        stack.push_back(root);
        while (!stack.empty()) {
            const int c = stack.back();
            stack.pop_back();
            if (done[size_t(c)])
                continue;
            done[size_t(c)] = 1;
            order[m++] = c + 1;
            // Pushed last to first, so they come out in their given order.
            for (int j = nc - 1; j >= 0; --j)
                if (parent[size_t(j)] == c && !done[size_t(j)])
                    stack.push_back(j);
        }
    }
    // Contours enclosing one another in a cycle (equal polygons) have no
    // root; they follow in their given order.
    for (int c = 0; c < nc; ++c)
        if (!done[size_t(c)])
            order[m++] = c + 1;
    return 0;
}

int stemtable(int16_t *types, float *x, float *y, int *list, const int *ncontours, const int *n,
              const int *order, int16_t *wtypes, float *wx, float *wy)
{
    const int nc = *ncontours, count = *n;
    if (nc <= 0 || count <= 0)
        return 0;
    // Anything but a permutation would copy a contour twice past the work
    // arrays.
    std::vector<char> seen(size_t(nc), 0);
    for (int k = 0; k < nc; ++k) {
        const int c = order[k] - 1;
        if (c < 0 || c >= nc || seen[size_t(c)])
            return 0;
        seen[size_t(c)] = 1;
    }
    // list is overwritten with the new starts while the old ones are still needed, hence the copy.
    // Points before the first start keep their place.
    std::vector<int> firsts(list, list + nc);
    int at = firsts[0] - 1;
    std::copy(types, types + at, wtypes);
    std::copy(x, x + at, wx);
    std::copy(y, y + at, wy);
    for (int k = 0; k < nc; ++k) {
        const int c = order[k] - 1;
        const int f = firsts[size_t(c)] - 1;
        const int l = c + 1 < nc ? firsts[size_t(c) + 1] - 1 : count;
        // Starts 1, 5, 8 of 12 points in the order 1, 3, 2 become 1, 5, 10: four points, then
        // five, then three.
        list[k] = at + 1;
        std::copy(types + f, types + l, wtypes + at);
        std::copy(x + f, x + l, wx + at);
        std::copy(y + f, y + l, wy + at);
        at += l - f;
    }
    if (at != count)
        return 0;
    std::copy(wtypes, wtypes + count, types);
    std::copy(wx, wx + count, x);
    std::copy(wy, wy + count, y);
    return 0;
}

namespace {

bool finiteRun(int n, const float *x, const float *y)
{
    for (int i = 0; i <= n; ++i)
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            return false;
    return true;
}

} // namespace

// Fits a conic from point 0 to point n (n + 1 points) that touches the two end tangents. Its apex
// is where the tangents meet, its weight w comes from the points between, and sharpness is w / (w
// + 1). A return of 1 says only that a fit was written; dev can still be 99, so it must be checked
// too.
int fitbezier(const int *n, const float *x, const float *y, const float *t0x, const float *t0y,
              const float *t1x, const float *t1y, float *apexX, float *apexY, float *sharpness,
              float *dev)
{
    *sharpness = 0;
    const int N = *n;
    if (N < 1)
        return 0;
    if (!finiteRun(N, x, y) || !std::isfinite(*t0x) || !std::isfinite(*t0y) ||
        !std::isfinite(*t1x) || !std::isfinite(*t1y)) {
        *dev = 99;
        return 0;
    }
    const float dx = x[N] - x[0], dy = y[N] - y[0];
    const float det = *t0x * *t1y - *t0y * *t1x;
    // Almost parallel tangents have no usable apex. Opposite ones are reported as dev 99 with
    // sharpness 1; otherwise sharpness is 0 and dev keeps the caller's value.
    if (std::fabs(det) <= 0.001f) {
        if (*t0x * *t1x + *t0y * *t1y < 0) {
            *dev = 99;
            *sharpness = 1;
        }
        return 0;
    }
    // For a chord (10, 10) with tangents (1, 0) and (0, 1), det is 1 and lambda 10, which puts the
    // apex at (10, 0) from the start.
    const float lambda = (*t1y * dx - *t1x * dy) / det;
    const float ax = lambda * *t0x, ay = lambda * *t0y;
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(x[0] + ax) ||
        !std::isfinite(y[0] + ay)) {
        *dev = 99;
        return 0;
    }
    // Triangle areas: of P0, Pn, apex; for each point those of P0, Pi, apex
    // and P0, Pn, Pi, whose squares the weight balances.
    const float U = (dx * ay - dy * ax) / 2;
    double S2 = 0, S4 = 0;
    for (int i = 1; i < N; ++i) {
        const float px = x[i] - x[0], py = y[i] - y[0];
        const float s3 = (ay * px - ax * py) / 2, s2 = (dx * py - dy * px) / 2;
        const float s1 = U - s3 - s2;
        // A point on the conic has s2 squared = w squared * 4 * s1 * s3, so the ratio of the sums
        // gives w squared. A quarter circle gives 0.5, thus w 0.707 and sharpness 0.414. With no
        // inner point both sums stay 0 and no fit is written.
        S2 += double(s2) * s2;
        S4 += 4.0 * s3 * s1;
    }
    bool wrote = false;
    if (S2 != 0 && S4 != 0) {
        const double r = S2 / S4;
        const float w = r >= 0 ? float(std::sqrt(r)) : 1.0f;
        if (w > 0.001f) {
            float d = 0;
            ptsdeviation(n, x, y, &ax, &ay, &w, &d);
            *apexX = x[0] + ax;
            *apexY = y[0] + ay;
            *sharpness = w / (w + 1);
            *dev = d;
            // Sharpness 0.75 belongs to weight 3, as 3 / (3 + 1), so the error is measured again
            // for the capped curve.
            if (*sharpness > 0.75f) {
                const float three = 3;
                ptsdeviation(n, x, y, &ax, &ay, &three, &d);
                *sharpness = 0.75f;
                *dev = d;
            }
            wrote = true;
        }
    }
    // An apex whose foot falls outside the chord means a curve that bulges past its ends: long
    // runs are marked by dev 99, runs of up to 3 steps by sharpness 0.
    if (!inbetween(ax, ay, dx, dy)) {
        if (N > 3)
            *dev = 99;
        else
            *sharpness = 0;
    }
    return wrote && *sharpness > 0 ? 1 : 0;
}

int bezhandles(const float *sx, const float *sy, const float *vx, const float *vy,
               const float *sharpness, const float *ex, const float *ey, float *c1x, float *c1y,
               float *c2x, float *c2y)
{
    // v and e are the apex and end relative to s, while fitbezier writes its apex as an absolute
    // position. Sharpness 0.414 gives k 0.552; with s (0, 0), v (10, 0) and e (10, 10) the control
    // points are (5.52, 0) and (10, 4.48).
    const float k = 4 * *sharpness / 3;
    *c1x = *sx + k * *vx;
    *c1y = *sy + k * *vy;
    *c2x = *sx + *ex + k * (*vx - *ex);
    *c2y = *sy + *ey + k * (*vy - *ey);
    return 0;
}

int ptsdeviation(const int *n, const float *x, const float *y, const float *ax, const float *ay,
                 const float *w, float *dev)
{
    *dev = 0;
    const int N = *n;
    if (N < 0)
        return 0;
    if (!finiteRun(N, x, y) || !std::isfinite(*ax) || !std::isfinite(*ay) || !std::isfinite(*w) ||
        *w == 0) {
        *dev = 99;
        return 0;
    }
    const double dx = double(x[N]) - x[0], dy = double(y[N]) - y[0];
    const double Ax = *ax, Ay = *ay, W = *w;
    const double h = 2 * (dx * Ay - dy * Ax);
    // With the apex on the chord's line there is no conic to measure against, and dev stays 0.
    if (h == 0)
        return 0;
    const double l = dx - 2 * Ax, m = dy - 2 * Ay, k = (1 - W * W) / (W * W);
    const double alpha = (m * m + k * dy * dy) / h, beta = -(l * m + k * dx * dy) / h,
                 gamma = (l * l + k * dx * dx) / h;
    double worst = 0;
    for (int i = 0; i < N; ++i) {
        const double px = double(x[i]) - x[0], py = double(y[i]) - y[0];
        // F is 0 on the conic, and |F| over its gradient estimates the distance. For the quarter
        // circle of radius 10 about (0, 10), point (0, 1) gives 19 / 18 = 1.06 where the true
        // distance is 1.
        const double F = alpha * px * px + 2 * beta * px * py + gamma * py * py + 2 * Ax * py -
                         2 * Ay * px;
        const double gx = 2 * (alpha * px + beta * py - Ay), gy = 2 * (beta * px + gamma * py + Ax);
        const double g = std::hypot(gx, gy);
        // The distance estimate is undefined at the conic's centre: no fit.
        if (g == 0) {
            *dev = 99;
            return 0;
        }
        worst = std::max(worst, std::fabs(F) / g);
    }
    *dev = std::isfinite(float(worst)) ? float(worst) : 99.0f;
    return 0;
}

int inbetween(float ax, float ay, float dx, float dy)
{
    return ax * dx + ay * dy >= 0 && dx * (dx - ax) + dy * (dy - ay) >= 0 ? 1 : 0;
}

namespace {

void unitOrNothing(double dx, double dy, double below, double *dist, double *ux, double *uy)
{
    *dist = std::sqrt(dx * dx + dy * dy);
    // Written as a negated test so that a NaN distance also ends as 0 with direction (1, 0).
    if (!(*dist >= below)) {
        *dist = 0;
        *ux = 1;
        *uy = 0;
    } else {
        *ux = dx / *dist;
        *uy = dy / *dist;
    }
}

} // namespace

int dlinefit(const double *x1, const double *y1, const double *x2, const double *y2,
             double *dist, double *ux, double *uy)
{
    unitOrNothing(*x2 - *x1, *y2 - *y1, 1.0, dist, ux, uy);
    return 0;
}

int stempairdist(const double *x1, const double *y1, const double *x2, const double *y2,
                 double *dist, double *ux, double *uy)
{
    stempairdist_at(*x1, *y1, *x2, *y2, *dist, *ux, *uy);
    return 0;
}

int stemsortpair(double *a, double *b, double overlapFactor)
{
    // Both intervals are sorted in place, so the caller sees them ascending afterwards.
    if (a[1] <= a[0])
        std::swap(a[0], a[1]);
    if (b[1] <= b[0])
        std::swap(b[0], b[1]);
    if (a[1] <= b[0] || b[1] <= a[0])
        return 2;
    // Returns 1 when the overlap is small against the whole span: 0..10 and 6..20 with factor 2
    // give 8 < 20, but factor 6 gives 24 and returns 0. Intervals that only touch have already
    // returned 2.
    const double f = overlapFactor;
    if ((a[0] <= b[0] && f * (a[1] - b[0]) < b[1] - a[0]) ||
        (b[0] <= a[0] && f * (b[1] - a[0]) < a[1] - b[0]))
        return 1;
    return 0;
}

namespace {

// The fraction of v dropped; outside the type's range the nearer end, NaN
// 0, so that no conversion overflows.
template <class T> T truncatedIn(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (v <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    return T(v);
}

template <class T> T nearestIn(double v)
{
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. As an int16_t, 40000 ends at
    // 32767.
    return truncatedIn<T>(v >= 0 ? v + 0.5 : v - 0.5);
}

} // namespace

int16_t nearest_short(double v)
{
    return nearestIn<int16_t>(v);
}

int nearest_int(double v)
{
    return nearestIn<int>(v);
}

int nearest_steps(double a, double b)
{
    if (b == 0)
        return 0;
    // With b positive, half a step is added away from zero before truncation: 7 in steps of 2
    // gives 4, -7 gives -4.
    return truncatedIn<int>(a >= 0 ? (a + b / 2) / b : (a - b / 2) / b);
}

namespace {

const float kJoinLimit = 0.1745329f; // 10 degrees

// The angle at which the outline passes point k (arriving at k, leaving
// m); a reversal when it cannot be taken inside the outline's points.
float passAngle(const int16_t *types, const float *x, const float *y, int k, int m, int npoints)
{
    // This start value lies above kJoinLimit, so if it stands the point is treated as a corner.
    float angle = 3.1415925f;
    pointanglein(types, x, y, &k, &m, &npoints, &angle);
    return angle;
}

struct ZrOutput {
    const float *scale;
    int16_t *types;
    float *x, *y;
    const int *capacity;
    int *count;
    int *status;
    // false once the output is full.
    bool put(int type, float px, float py)
    {
        // After a failed append, count is one above capacity, which no complete output can reach.
        appendpoint(capacity, scale, &type, &px, &py, count, types, x, y, status);
        if (*status == 0)
            return true;
        *count = *capacity + 1;
        return false;
    }
};

// One contour first..last; false when the output is full.
bool bezcontour(int first, int last, int npoints, const int16_t *types, float *x, float *y,
                ZrOutput &out)
{
    const auto T = [&](int k) { return types[k - 1]; };
    const auto at = [&](int k, int type) { return out.put(type, x[k - 1], y[k - 1]); };
    // Each pass puts out point j, and for a cubic also two curve points in place of its control
    // points, so a contour yields as many points as it had. The last point waits until after the
    // loop, as its type depends on the join with the first.
    int j = first;
    while (j < last) {
        // A cubic needs its end point inside the contour; else it is straight.
        if (T(j + 1) != 14 || j + 3 > last) {
            if (!at(j, j == first ? 12 : 13))
                return false;
            ++j;
            continue;
        }
        beztest(&j, &x[j - 1], &y[j - 1], &x[j], &y[j], &x[j + 1], &y[j + 1], &x[j + 2],
                &y[j + 2]);
        int type = 12;
        // A turn above the limit makes a corner, 13; a smooth start is 14 between two cubics and
        // 15 after a straight.
        if (j != first)
            type = passAngle(types, x, y, j, j, npoints) > kJoinLimit ? 13 : T(j - 1) == 14 ? 14 : 15;
        if (!at(j, type))
            return false;
        const int e = j + 3;
        const float endAngle = e < last ? passAngle(types, x, y, e, e, npoints)
                                        : passAngle(types, x, y, last, first, npoints);
        for (float t : {1.0f / 3.0f, 2.0f / 3.0f}) {
            float px, py;
            bezpoint(x, y, &j, &t, &px, &py);
            if (!out.put(14, px, py))
                return false;
        }
        j = e;
        if (j >= last)
            break;
        // If another cubic follows, its own pass puts out the shared point; putting it here too
        // would double it.
        if (T(j + 1) == 14 && j + 3 <= last)
            continue;
        if (!at(j, endAngle <= kJoinLimit ? 15 : 13))
            return false;
        ++j;
    }
    int type = 13;
    if (last > first) {
        // The closing point is 14 or 15 only if a curve touches it and the join is smooth; between
        // two straights it stays 13 at any angle.
        const bool curvedStart = T(first + 1) == 14, curvedEnd = T(last - 1) == 14;
        if ((curvedStart || curvedEnd) &&
            passAngle(types, x, y, last, first, npoints) <= kJoinLimit)
            type = curvedStart && curvedEnd ? 14 : 15;
    }
    return at(last, type);
}

} // namespace

int bezr121(const int16_t *table, const float *scale, const int16_t *types, float *x, float *y,
            int16_t *outTypes, float *outX, float *outY, const int *capacity, int *count,
            int *status)
{
    *count = 0;
    *status = 0;
    ZrOutput out{scale, outTypes, outX, outY, capacity, count, status};
    int contours = 0, npoints = 0;
    contourcount(table, &contours, &npoints);
    for (int c = 1; c <= contours; ++c) {
        int sense, nesting, first, last, bad = 0;
        zr4poi(table, &c, &sense, &nesting, &first, &last, &bad);
        // The arrays end at the last contour's last point: a contour the
        // table places beyond it is left out.
        if (bad || first < 1 || last < first || last > npoints)
            continue;
        // Points put out before the output filled up stay there, with status telling of the
        // failure.
        if (!bezcontour(first, last, npoints, types, x, y, out))
            return 0;
    }
    return 0;
}
