#include "segmentequalize.h"

#include "cubicweights.h"
#include "rwbgeometry.h"
#include "rwbkernels.h"
#include "smalloutlineops.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr float kMergeTolerance = 0.05f;
constexpr double kNoLength = 0.1;

struct Outline {
    int *n;
    int16_t *types;
    float *x, *y;
    int capacity;
};

struct Run {
    Outline o;
    int b;
    int *e;
};

// The module's breakpoint lists: each run's and their union.
float listA[kCubicBreakpoints], listB[kCubicBreakpoints], listU[2 * kCubicBreakpoints];

// Opens count places at index at (1-based) by moving at..n up.
void openPlaces(Outline &o, int at, int count)
{
    const int move = *o.n - at + 1;
    if (move > 0) {
        std::memmove(o.types + at - 1 + count, o.types + at - 1, sizeof(int16_t) * size_t(move));
        std::memmove(o.x + at - 1 + count, o.x + at - 1, sizeof(float) * size_t(move));
        std::memmove(o.y + at - 1 + count, o.y + at - 1, sizeof(float) * size_t(move));
    }
    *o.n += count;
}

// Splits the cubic at k at t: its end moves three places up and the five
// inner points of the halves come in between.
void splitCubic(Outline &o, int k, float t)
{
    float cx[4], cy[4], sx[5], sy[5];
    for (int i = 0; i < 4; ++i) {
        cx[i] = o.x[k - 1 + i];
        cy[i] = o.y[k - 1 + i];
    }
    lerppoint(cx, cy, &t, sx, sy);
    openPlaces(o, k + 3, 3);
    static const int16_t inner[5] = {14, 14, 13, 14, 14};
    for (int i = 0; i < 5; ++i) {
        o.types[k + i] = inner[i];
        o.x[k + i] = sx[i];
        o.y[k + i] = sy[i];
    }
}

float cubicLength(const float *x, const float *y, int k)
{
    float length = 0;
    bezlength(x, y, &k, &length);
    return length;
}

// Cuts every entry of the union but the last into one run, as a cubic
// split or as a new edge point; counts the places the run grows by first.
int cutRun(Run &r, float *c, int *count, const float *u, int nu, float tol, bool cubic,
           bool dryRun, int *grown)
{
    *grown = 0;
    for (int iu = 0; iu < nu - 1; ++iu) {
        const float value = u[iu];
        for (int k = 1; k <= *count; ++k) {
            if (std::fabs(c[k - 1] - value) < tol)
                break;
            if (value > c[k - 1])
                continue;
            const float before = k == 1 ? 0 : c[k - 2];
            const float span = c[k - 1] - before;
            const float t = span > 0 ? (value - before) / span : 0.5f;
            if (*count >= (cubic ? kCubicBreakpoints : kLineBreakpoints))
                return 17;
            if (!dryRun) {
                if (cubic) {
                    splitCubic(r.o, r.b + 3 * k - 3, t);
                    *r.e += 3;
                } else {
                    const int a = r.b + k - 1;
                    const float px = r.o.x[a - 1] + t * (r.o.x[a] - r.o.x[a - 1]);
                    const float py = r.o.y[a - 1] + t * (r.o.y[a] - r.o.y[a - 1]);
                    openPlaces(r.o, a + 1, 1);
                    r.o.types[a] = 13;
                    r.o.x[a] = px;
                    r.o.y[a] = py;
                    *r.e += 1;
                }
            }
            *grown += cubic ? 3 : 1;
            std::memmove(c + k, c + k - 1, sizeof(float) * size_t(*count - k + 1));
            c[k - 1] = value;
            ++*count;
            break;
        }
    }
    return 0;
}

// The steps shared by cubic and line runs: breakpoints of both runs, their
// union under a tolerance below every gap, snapping, then the cuts. The
// first pass only counts, so that nothing changes when anything would not
// fit.
int mergeRuns(Run &a, Run &b, bool cubic, int *status)
{
    *status = 0;
    const int capacity = cubic ? kCubicBreakpoints : kLineBreakpoints;
    auto fractions = cubic ? bezfractions : linefractions;
    const int piecesA = cubic ? (*a.e - a.b) / 3 : *a.e - a.b;
    const int piecesB = cubic ? (*b.e - b.b) / 3 : *b.e - b.b;
    if (piecesA < 1 || piecesB < 1)
        return 0;
    if (piecesA > capacity || piecesB > capacity) {
        *status = 17;
        return 0;
    }
    int na = 0, nb = 0;
    float totalA = 0, totalB = 0;
    fractions(a.o.x, a.o.y, &a.b, a.e, listA, &na, &totalA);
    fractions(b.o.x, b.o.y, &b.b, b.e, listB, &nb, &totalB);
    if (na == 0 || nb == 0)
        return 0;
    float tol = kMergeTolerance;
    for (const auto &[list, n] : {std::pair{listA, na}, std::pair{listB, nb}})
        for (int k = 1; k < n; ++k)
            tol = std::min(tol, (list[k] - list[k - 1]) / 2);
    int nu = 0;
    const int unionCapacity = capacity;
    for (const auto &[list, n] : {std::pair{listA, na}, std::pair{listB, nb}}) {
        for (int k = 0; k < n; ++k) {
            int s = 0;
            breakpoint_insert(&list[k], listU, &tol, &nu, &unionCapacity, &s);
            if (s != 0) {
                *status = 17;
                return 0;
            }
        }
    }
    for (const auto &[list, n] : {std::pair{listA, na}, std::pair{listB, nb}})
        for (int k = 0; k < n; ++k)
            for (int iu = 0; iu < nu; ++iu)
                if (std::fabs(list[k] - listU[iu]) <= tol)
                    list[k] = listU[iu];
    float copyA[kCubicBreakpoints], copyB[kCubicBreakpoints];
    std::copy(listA, listA + na, copyA);
    std::copy(listB, listB + nb, copyB);
    int ca = na, cb = nb, growA = 0, growB = 0;
    if (cutRun(a, copyA, &ca, listU, nu, tol, cubic, true, &growA) ||
        cutRun(b, copyB, &cb, listU, nu, tol, cubic, true, &growB) ||
        *a.o.n + growA > a.o.capacity || *b.o.n + growB > b.o.capacity) {
        *status = 17;
        return 0;
    }
    cutRun(a, listA, &na, listU, nu, tol, cubic, false, &growA);
    cutRun(b, listB, &nb, listU, nu, tol, cubic, false, &growB);
    return 0;
}

int splitAgainst(Outline &target, int tfirst, const float *rx, const float *ry, int rfirst,
                 int pieces, int *status)
{
    *status = 0;
    float lengths[3] = {0, 0, 0}, total = 0;
    for (int p = 0; p < pieces; ++p)
        total += lengths[p] = cubicLength(rx, ry, rfirst + 3 * p);
    if (!(total >= kNoLength))
        return 0;
    if (*target.n + 3 * (pieces - 1) > target.capacity) {
        *status = 17;
        return 0;
    }
    splitCubic(target, tfirst, lengths[0] / total);
    if (pieces == 3) {
        const float rest = lengths[1] + lengths[2];
        if (rest > 0)
            splitCubic(target, tfirst + 3, lengths[1] / rest);
    }
    return 0;
}

} // namespace

namespace {

// The length of a cubic is asked again for the same four points (the
// segment lists measure the cubics that the split matching then measures
// to cut): kept under the points' bits, as bezstartangle keeps turns.
struct KeptLength;

// bezpoint's weights at t = step / 100, by its own expressions.
const CubicWeights<100> pointWeights;

// The same weights by point: the hundred points of a length are made in one
// loop over the steps before their distances are summed in turn.
struct PointLanes {
    float w[4][100];
    PointLanes()
    {
        for (int step = 1; step <= 100; ++step)
            for (int j = 0; j < 4; ++j)
                w[j][step - 1] = pointWeights.k[step][j];
    }
};
const PointLanes pointLanes;

} // namespace

int bezlength(const float *x, const float *y, const int *k, float *length)
{
    bool hit = false;
    CubicKept<KeptLength> &e = CubicKept<KeptLength>::at(x, y, *k - 1, &hit);
    if (hit) {
        *length = e.value;
        return 0;
    }
    const int i = *k - 1;
    const float x0 = x[i], x1 = x[i + 1], x2 = x[i + 2], x3 = x[i + 3];
    const float y0 = y[i], y1 = y[i + 1], y2 = y[i + 2], y3 = y[i + 3];
    // bezpoint at step / 100, its weights made once.
    float qx[100], qy[100];
    const float *w0 = pointLanes.w[0], *w1 = pointLanes.w[1], *w2 = pointLanes.w[2], *w3 = pointLanes.w[3];
    for (int step = 0; step < 100; ++step) {
        qx[step] = w0[step] * x0 + w1[step] * x1 + w2[step] * x2 + w3[step] * x3;
        qy[step] = w0[step] * y0 + w1[step] * y1 + w2[step] * y2 + w3[step] * y3;
    }
    float dx[100], dy[100];
    dx[0] = qx[0] - x0;
    dy[0] = qy[0] - y0;
    for (int step = 1; step < 100; ++step) {
        dx[step] = qx[step] - qx[step - 1];
        dy[step] = qy[step] - qy[step - 1];
    }
    // The squares of float differences are exact in double, so each root
    // below lies within 2^-52 of its chord and of hypot's (correct to a few
    // units in the last place), and the two sums of a hundred within 1e-13 of
    // their size: where everything in 2^-36 of the quick sum rounds to one
    // float, that is the float of the hypot sum, which is asked only
    // otherwise (a sum near a rounding boundary, or not finite).
    double quick = 0;
    for (int step = 0; step < 100; ++step)
        quick += std::sqrt(double(dx[step]) * dx[step] + double(dy[step]) * dy[step]);
    const double margin = quick * 0x1p-36;
    if (std::isfinite(quick) && float(quick - margin) == float(quick + margin)) {
        *length = float(quick);
    } else {
        double sum = 0;
        for (int step = 0; step < 100; ++step)
            sum += std::hypot(double(dx[step]), double(dy[step]));
        *length = float(sum);
    }
    e.value = *length;
    e.used = true;
    return 0;
}

int bezfractions(const float *x, const float *y, const int *b, const int *e, float *list,
                 int *count, float *total)
{
    const int pieces = (*e - *b) / 3;
    double sum = 0;
    for (int k = 1; k <= pieces; ++k) {
        sum += cubicLength(x, y, *b + 3 * k - 3);
        list[k - 1] = float(sum);
    }
    *total = float(sum);
    // Rounding leaves a point-sized cubic a trace of length; like an edge
    // under 0.1 it has none.
    *count = sum >= kNoLength ? pieces : 0;
    for (int k = 0; k < *count; ++k)
        list[k] = k + 1 == *count ? 1.0f : float(list[k] / sum);
    return 0;
}

int linefractions(const float *x, const float *y, const int *b, const int *e, float *list,
                  int *count, float *total)
{
    const int edges = *e - *b;
    double sum = 0;
    for (int k = 1; k <= edges; ++k) {
        float len = 0, ux = 0, uy = 0;
        const int a = *b + k - 1;
        dirlen(&x[a - 1], &y[a - 1], &x[a], &y[a], &len, &ux, &uy);
        sum += len;
        list[k - 1] = float(sum);
    }
    *total = float(sum);
    *count = sum >= kNoLength ? edges : 0;
    for (int k = 0; k < *count; ++k)
        list[k] = k + 1 == *count ? 1.0f : float(list[k] / sum);
    return 0;
}

int breakpoint_insert(const float *v, float *list, const float *tolerance, int *length,
                      const int *capacity, int *status)
{
    *status = 0;
    const float value = *v, tol = *tolerance;
    int at = 0;
    while (at < *length && !(list[at] > value))
        ++at;
    if (at < *length && std::fabs(list[at] - value) < tol)
        return 0;
    if (at > 0 && std::fabs(value - list[at - 1]) < tol)
        return 0;
    if (*length >= *capacity) {
        *status = 17;
        return 0;
    }
    std::memmove(list + at + 1, list + at, sizeof(float) * size_t(*length - at));
    list[at] = value;
    ++*length;
    return 0;
}

int bezsplit2(int *tn, int16_t *ttypes, float *tx, float *ty, const int *tcapacity,
              const int *rn, const int16_t *rtypes, const float *rx, const float *ry,
              const int *tfirst, const int *rfirst, int *status)
{
    (void)rn, (void)rtypes;
    Outline target{tn, ttypes, tx, ty, *tcapacity};
    return splitAgainst(target, *tfirst, rx, ry, *rfirst, 2, status);
}

int bezsplit3(int *tn, int16_t *ttypes, float *tx, float *ty, const int *tcapacity,
              const int *rn, const int16_t *rtypes, const float *rx, const float *ry,
              const int *tfirst, const int *rfirst, int *status)
{
    (void)rn, (void)rtypes;
    Outline target{tn, ttypes, tx, ty, *tcapacity};
    return splitAgainst(target, *tfirst, rx, ry, *rfirst, 3, status);
}

int curvepair_merge(int *n1, int16_t *types1, float *x1, float *y1, const int *capacity1,
                    int *n2, int16_t *types2, float *x2, float *y2, const int *capacity2,
                    const int *b1, int *e1, const int *b2, int *e2, int *status)
{
    Run first{{n1, types1, x1, y1, *capacity1}, *b1, e1};
    Run second{{n2, types2, x2, y2, *capacity2}, *b2, e2};
    return mergeRuns(second, first, true, status);
}

int curvepair_equalize(int *n1, int16_t *types1, float *x1, float *y1, const int *capacity1,
                       int *n2, int16_t *types2, float *x2, float *y2, const int *capacity2,
                       const int *b1, int *e1, const int *b2, int *e2, int *status)
{
    *status = 0;
    const int k1 = (*e1 - *b1) / 3, k2 = (*e2 - *b2) / 3;
    if (k1 == 1 && (k2 == 2 || k2 == 3)) {
        const int before = *n1;
        (k2 == 2 ? bezsplit2 : bezsplit3)(n1, types1, x1, y1, capacity1, n2, types2, x2, y2, b1,
                                          b2, status);
        *e1 += *n1 - before;
        return 0;
    }
    if (k2 == 1 && (k1 == 2 || k1 == 3)) {
        const int before = *n2;
        (k1 == 2 ? bezsplit2 : bezsplit3)(n2, types2, x2, y2, capacity2, n1, types1, x1, y1, b2,
                                          b1, status);
        *e2 += *n2 - before;
        return 0;
    }
    return curvepair_merge(n1, types1, x1, y1, capacity1, n2, types2, x2, y2, capacity2, b1, e1,
                           b2, e2, status);
}

int linepair_equalize(int *n1, int16_t *types1, float *x1, float *y1, const int *capacity1,
                      int *n2, int16_t *types2, float *x2, float *y2, const int *capacity2,
                      const int *b1, int *e1, const int *b2, int *e2, int *status)
{
    Run first{{n1, types1, x1, y1, *capacity1}, *b1, e1};
    Run second{{n2, types2, x2, y2, *capacity2}, *b2, e2};
    return mergeRuns(first, second, false, status);
}
