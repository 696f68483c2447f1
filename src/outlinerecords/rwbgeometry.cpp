#include "rwbgeometry.h"

#include "rwbkernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

float cross(float ax, float ay, float bx, float by)
{
    return ax * by - ay * bx;
}

float dot(float ax, float ay, float bx, float by)
{
    return ax * bx + ay * by;
}

// The leg from a to b, or from a to c when b sits on a.
void leg(const float *x, const float *y, int a, int b, int c, float *dx, float *dy)
{
    *dx = x[b] - x[a];
    *dy = y[b] - y[a];
    if (*dx == 0 && *dy == 0) {
        *dx = x[c] - x[a];
        *dy = y[c] - y[a];
    }
}

} // namespace

int dirlen(const float *x1, const float *y1, const float *x2, const float *y2, float *len,
           float *ux, float *uy)
{
    const float dx = *x2 - *x1, dy = *y2 - *y1;
    *len = std::sqrt(dx * dx + dy * dy);
    // Written so that a length that is no number counts as too short.
    if (!(*len >= 0.1f)) {
        *len = 0;
        *ux = 1;
        *uy = 0;
    } else {
        *ux = dx / *len;
        *uy = dy / *len;
    }
    return 0;
}

int dirtest(const float *ax, const float *ay, const float *bx, const float *by, const float *cx,
            const float *cy, float *c1, float *c2, float *d1, float *d2, int *flag)
{
    *flag = 1;
    *c1 = cross(*ax, *ay, *bx, *by);
    *c2 = cross(*ax, *ay, *cx, *cy);
    if (*c1 * *c2 > 0) {
        *flag = 0;
        return 0;
    }
    *flag = *c1 > 0 ? -1 : 1;
    *c1 = std::fabs(*c1);
    *c2 = std::fabs(*c2);
    if (*c1 < 0.0015f || *c2 < 0.0015f) {
        *flag = 0;
        return 0;
    }
    *d1 = dot(*ax, *ay, *bx, *by);
    *d2 = dot(*ax, *ay, *cx, *cy);
    if (*d1 < 0.1f || *d2 < 0.1f)
        *flag = 0;
    return 0;
}

int tangentcross(const float *x1, const float *y1, const float *t1x, const float *t1y,
                 const float *x2, const float *y2, const float *t2x, const float *t2y, float *xh,
                 float *yh, float *r1, float *xm1, float *ym1, float *r2, float *xm2, float *ym2,
                 int *fail)
{
    *fail = 0;
    float L, ux, uy;
    dirlen(x1, y1, x2, y2, &L, &ux, &uy);
    float c1, c2, d1 = 0, d2 = 0;
    int flag;
    dirtest(&ux, &uy, t1x, t1y, t2x, t2y, &c1, &c2, &d1, &d2, &flag);
    if (flag == 0) {
        *fail = 1;
        return 0;
    }
    const float q = c1 * (1 - d2) + c2 * (1 - d1);
    if (q == 0) {
        *fail = 1;
        return 0;
    }
    const float e = (1 - d1) * c2 * L / q;
    if (e == 0) {
        *fail = 1;
        return 0;
    }
    const float b = L - e;
    if (b == 0) {
        *fail = 1;
        return 0;
    }
    *r1 = flag * b / c1;
    *r2 = flag * e / c2;
    *xm1 = *x1 + *r1 * -*t1y;
    *ym1 = *y1 + *r1 * *t1x;
    *xm2 = *x2 + *r2 * -*t2y;
    *ym2 = *y2 + *r2 * *t2x;
    *xh = *xm1 + *r1 * uy;
    *yh = *ym1 - *r1 * ux;
    return 0;
}

int pointangle(const int16_t *types, const float *x, const float *y, const int *k, const int *m,
               float *angle)
{
    const int K = *k - 1, M = *m - 1;
    float e1x = x[K] - x[K - 1], e1y = y[K] - y[K - 1];
    float e2x = x[M + 1] - x[M], e2y = y[M + 1] - y[M];
    // A zero handle takes the other control point of its segment.
    if (e1x == 0 && e1y == 0 && K >= 2 && types[K - 1] == 14 && types[K - 2] == 14) {
        e1x = x[K] - x[K - 2];
        e1y = y[K] - y[K - 2];
    }
    if (e2x == 0 && e2y == 0 && types[M + 1] == 14 && types[M + 2] == 14) {
        e2x = x[M + 2] - x[M];
        e2y = y[M + 2] - y[M];
    }
    if ((e1x == 0 && e1y == 0) || (e2x == 0 && e2y == 0)) {
        *angle = 3.1415925f;
        return 0;
    }
    *angle = std::fabs(std::atan2(cross(e1x, e1y, e2x, e2y), dot(e1x, e1y, e2x, e2y)));
    return 0;
}

int pointanglein(const int16_t *types, const float *x, const float *y, const int *k,
                 const int *m, const int *npoints, float *angle)
{
    // pointangle reads k - 1 (k - 2 only from point 3 on), m + 1, and m + 2
    // when m + 1 is a control point.
    const int K = *k, M = *m, N = *npoints;
    if (K < 2 || K > N || M < 1 || M + 1 > N || (M + 2 > N && types[M] == 14))
        return 1;
    pointangle(types, x, y, k, m, angle);
    return 0;
}

int sidedist(const float *px, const float *py, const float *ax, const float *ay, const float *bx,
             const float *by, float *d, float *ux, float *uy)
{
    float len;
    dirlen(ax, ay, bx, by, &len, ux, uy);
    *d = *ux * (*py - *ay) - *uy * (*px - *ax);
    return 0;
}

int bezcoeffs(const float *x, const float *y, const int *s, int *found, float *t)
{
    *found = 0;
    *t = 0;
    const int i = *s - 1;
    const float ax = x[i + 1] - x[i], ay = y[i + 1] - y[i];
    const float bx = x[i + 2] - 2 * x[i + 1] + x[i], by = y[i + 2] - 2 * y[i + 1] + y[i];
    const float cx = x[i + 3] - 3 * x[i + 2] + 3 * x[i + 1] - x[i];
    const float cy = y[i + 3] - 3 * y[i + 2] + 3 * y[i + 1] - y[i];
    const float bc = cross(bx, by, cx, cy);
    if (bc == 0)
        return 0;
    const float h = cross(ax, ay, cx, cy) / (2 * bc), q = cross(ax, ay, bx, by) / bc;
    const float disc = h * h - q;
    if (disc < 0)
        return 0;
    const float root = std::sqrt(disc);
    const float t1 = root - h, t2 = -h - root;
    const bool in1 = t1 > 0 && t1 < 1, in2 = t2 > 0 && t2 < 1;
    if (!in1 && !in2)
        return 0;
    const float r = in1 && in2 ? std::min(t1, t2) : in1 ? t1 : t2;
    // An inflection near an end point does not count.
    if (r >= 0.1f && r <= 0.9f) {
        *found = 1;
        *t = r;
    }
    return 0;
}

int beztangentdir(const float *x, const float *y, const int *s, const float *t, float *dx,
                  float *dy)
{
    const int i = *s - 1;
    const float T = *t;
    if (T == 0) {
        leg(x, y, i, i + 1, i + 2, dx, dy);
    } else if (T == 1) {
        leg(x, y, i + 3, i + 2, i + 1, dx, dy);
        *dx = -*dx;
        *dy = -*dy;
    } else {
        const float u = 1 - T;
        const float k0 = -u * u, k1 = 1 - 4 * T + 3 * T * T, k2 = 2 * T - 3 * T * T, k3 = T * T;
        *dx = 3 * (k0 * x[i] + k1 * x[i + 1] + k2 * x[i + 2] + k3 * x[i + 3]);
        *dy = 3 * (k0 * y[i] + k1 * y[i + 1] + k2 * y[i + 2] + k3 * y[i + 3]);
    }
    return 0;
}

int beztangent(const float *x, const float *y, const int *s, const float *t, float *angle)
{
    float dx, dy;
    beztangentdir(x, y, s, t, &dx, &dy);
    *angle = std::atan2(dy, dx);
    return 0;
}

namespace {

// The sums of the cubics last asked, each under its points' bits: the
// checks ask for the same cubics again and again (every pass over an
// outline that did not change, the extreme and straight checks and the
// conversions after them), and a sum is a hundred and one arc tangents.
struct TurnSum;

// beztangentdir's weights at the inner steps t = step / 100 of the sum,
// made once by its own expressions.
struct TangentWeights {
    float k[100][4];
    TangentWeights()
    {
        for (int step = 1; step < 100; ++step) {
            const float T = float(step) / 100.0f, u = 1 - T;
            k[step][0] = -u * u;
            k[step][1] = 1 - 4 * T + 3 * T * T;
            k[step][2] = 2 * T - 3 * T * T;
            k[step][3] = T * T;
        }
    }
};
const TangentWeights tangentWeights;

// The same weights by point, so that the inner tangents of a sum are made
// in one loop over the steps before their arc tangents are taken in turn.
struct TangentLanes {
    float k[4][99];
    TangentLanes()
    {
        for (int step = 1; step < 100; ++step)
            for (int j = 0; j < 4; ++j)
                k[j][step - 1] = tangentWeights.k[step][j];
    }
};
const TangentLanes tangentLanes;

// Whether the sum of the arc tangents of the 101 tangents (sx, sy), the
// inner ones and (ex, ey) telescopes to last - first bit for bit: where
// all lie strictly above the x axis or all strictly below it (no signed
// zero at the cut of pi), within a half plane, and the two extreme ones
// (by the signs of exact cross products) have arc tangents within a factor
// of two, with room for 64 units in the last place of atan2f, every arc
// tangent lies within a factor of two of every other, so each step of the
// sum and each partial sum is an exact float difference (Sterbenz), no
// step comes near pi, and the fold leaves each as it is.
bool telescopes(float sx, float sy, float ex, float ey, const float *dxs, const float *dys,
                float first, float last)
{
    const auto cross = [](float ax, float ay, float bx, float by) {
        return double(ax) * by - double(ay) * bx;
    };
    // Products of floats are exact in double; the one rounding of their
    // difference keeps its sign.
    if (sy == 0)
        return false;
    const bool above = sy > 0;
    float lox = sx, loy = sy, hix = sx, hiy = sy;
    int lo = 0, hi = 0; // 0 the first, 1 an inner one, 2 the last
    const auto take = [&](float vx, float vy, int which) {
        if (!(above ? vy > 0 : vy < 0) || !(double(sx) * vx + double(sy) * vy > 0))
            return false;
        if (cross(lox, loy, vx, vy) < 0) {
            lox = vx;
            loy = vy;
            lo = which;
        } else if (cross(hix, hiy, vx, vy) > 0) {
            hix = vx;
            hiy = vy;
            hi = which;
        }
        return true;
    };
    for (int step = 0; step < 99; ++step)
        if (!take(dxs[step], dys[step], 1))
            return false;
    if (!take(ex, ey, 2))
        return false;
    const float low = lo == 0 ? first : lo == 2 ? last : std::atan2(loy, lox);
    const float high = hi == 0 ? first : hi == 2 ? last : std::atan2(hiy, hix);
    const double r = 0x1p-16;
    if (above)
        return low > 0 && double(high) * (1 + r) <= 2 * double(low) * (1 - r);
    return high < 0 && -double(low) * (1 + r) <= -2 * double(high) * (1 - r);
}

float turnSum(const float *x, const float *y, const int *s)
{
    const int i = *s - 1;
    float sx, sy, ex, ey;
    leg(x, y, i, i + 1, i + 2, &sx, &sy);
    leg(x, y, i + 3, i + 2, i + 1, &ex, &ey);
    if ((sx == 0 && sy == 0) || (ex == 0 && ey == 0))
        return 0;
    // beztangent at t = 0, the inner steps and t = 1, each as it makes it:
    // the end legs at the ends, the weighted points between.
    const float x0 = x[i], x1 = x[i + 1], x2 = x[i + 2], x3 = x[i + 3];
    const float y0 = y[i], y1 = y[i + 1], y2 = y[i + 2], y3 = y[i + 3];
    float dxs[99], dys[99];
    const float *k0 = tangentLanes.k[0], *k1 = tangentLanes.k[1], *k2 = tangentLanes.k[2], *k3 = tangentLanes.k[3];
    for (int step = 0; step < 99; ++step) {
        dxs[step] = 3 * (k0[step] * x0 + k1[step] * x1 + k2[step] * x2 + k3[step] * x3);
        dys[step] = 3 * (k0[step] * y0 + k1[step] * y1 + k2[step] * y2 + k3[step] * y3);
    }
    float total = 0, a = std::atan2(sy, sx), b;
    const float last = std::atan2(-ey, -ex);
    // Far from huge, every tangent and product below is a finite number.
    if (std::fabs(x0) + std::fabs(x1) + std::fabs(x2) + std::fabs(x3) + std::fabs(y0) + std::fabs(y1)
            + std::fabs(y2) + std::fabs(y3) < 1e30f
        && telescopes(sx, sy, -ex, -ey, dxs, dys, a, last))
        return last - a;
    for (int step = 0; step < 99; ++step) {
        b = std::atan2(dys[step], dxs[step]);
        total += anglediff2(&b, &a);
        a = b;
    }
    b = last;
    total += anglediff2(&b, &a);
    return total;
}

} // namespace

int bezstartangle(const float *x, const float *y, const int *s, float *total)
{
    bool hit = false;
    CubicKept<TurnSum> &e = CubicKept<TurnSum>::at(x, y, *s - 1, &hit);
    if (!hit) {
        e.value = turnSum(x, y, s);
        e.used = true;
    }
    *total = e.value;
    return 0;
}

int clipbox(const float *x1, const float *y1, const float *x2, const float *y2, int32_t *labels,
            float *xs, float *ys, int *n)
{
    const float xmin = std::min(*x1, *x2), xmax = std::max(*x1, *x2);
    const float ymin = std::min(*y1, *y2), ymax = std::max(*y1, *y2);
    int kept = 0;
    for (int i = 0; i < *n; ++i) {
        if (!(xmin <= xs[i] && xs[i] <= xmax && ymin <= ys[i] && ys[i] <= ymax))
            continue;
        xs[kept] = xs[i];
        ys[kept] = ys[i];
        labels[kept] = labels[i];
        ++kept;
    }
    *n = kept;
    return 0;
}

int anglediff(const float *a, const float *b, float *d)
{
    const float pi = 3.1415926f, twopi = 6.28318f;
    float A = *a, B = *b;
    if (std::fabs(A - B) > pi) {
        if (A < 0)
            A += twopi;
        if (B < 0)
            B += twopi;
    }
    const float v = A - B;
    *d = v < -pi ? v + twopi : (v > pi ? v - twopi : v);
    return 0;
}

namespace {

bool finiteCubic(const float *x, const float *y, int i, double *size)
{
    *size = 0;
    for (int k = i; k < i + 4; ++k) {
        if (!std::isfinite(x[k]) || !std::isfinite(y[k]))
            return false;
        *size = std::max({*size, std::fabs(double(x[k])), std::fabs(double(y[k]))});
    }
    return true;
}

} // namespace

// The sum telescopes: each of its terms is the step between two tangent
// angles up to whole turns, so its size is at least the angle between the
// first and the last tangent, less what the float sum and its slightly
// short turn constants (at most 100 of each) lose: under 3e-3.
int bezturnatleast(const float *x, const float *y, const int *s, const float *limit, int *sure)
{
    *sure = 0;
    const int i = *s - 1;
    double size = 0;
    if (!finiteCubic(x, y, i, &size))
        return 0;
    float sx, sy, ex, ey;
    leg(x, y, i, i + 1, i + 2, &sx, &sy);
    leg(x, y, i + 3, i + 2, i + 1, &ex, &ey);
    if ((sx == 0 && sy == 0) || (ex == 0 && ey == 0))
        return 0;
    const double c = double(sx) * -ey - double(sy) * -ex, d = double(sx) * -ex + double(sy) * -ey;
    // The angle between the end tangents, atan2(|c|, d), is at least L
    // where d <= cos(L) hypot(c, d): no arc tangent (the answer is only a
    // shortcut, and rounding at the edge stays far inside the 0.01 given).
    const double least = double(*limit) + 0.01;
    if (!(least > 0 && least < 3.14)) {
        *sure = std::atan2(std::fabs(c), d) >= least ? 1 : 0;
        return 0;
    }
    thread_local double keptLeast = -1, keptCos = 0;
    if (least != keptLeast) {
        keptLeast = least;
        keptCos = std::cos(least);
    }
    *sure = d <= keptCos * std::sqrt(c * c + d * d) ? 1 : 0;
    return 0;
}

// Every tangent the sum samples is a weighted sum, with weights that are
// never all 0, of the three legs S->C1, C1->C2, C2->E (the end tangents are
// legs themselves). When each two of the legs that are not 0 make an angle
// of at most 2 (radians, below a third of a turn), all lie within that
// angle, and so do the exact tangents. The float tangents stray from the
// exact ones by under 4e-5 of the largest coordinate; while that is at most
// 0.4 of their least length their angles stray by at most 0.42 each, so
// every sample lies within 2.84 radians, less than the sum's half turn,
// each step of the sum is the step between its two angles, and the sum is
// the signed angle from the first to the last tangent, less than 1e-4 off
// (float steps and sum, the short turn constant at a crossing of -pi).
int bezturnquick(const float *x, const float *y, const int *s, double *turn, int *sure)
{
    *sure = 0;
    const int i = *s - 1;
    double size = 0;
    if (!finiteCubic(x, y, i, &size))
        return 0;
    double lx[3], ly[3], len[3];
    int legs[3], n = 0;
    double cx = 0, cy = 0;
    for (int k = 0; k < 3; ++k) {
        lx[k] = double(x[i + k + 1]) - x[i + k];
        ly[k] = double(y[i + k + 1]) - y[i + k];
        len[k] = std::sqrt(lx[k] * lx[k] + ly[k] * ly[k]);
        if (len[k] > 0) {
            legs[n++] = k;
            cx += lx[k] / len[k];
            cy += ly[k] / len[k];
        }
    }
    if (n == 0) {
        *turn = 0; // a point: the sum is 0
        *sure = 1;
        return 0;
    }
    const double least = std::cos(2.0);
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) {
            const int p = legs[a], q = legs[b];
            if (!(lx[p] * lx[q] + ly[p] * ly[q] >= least * len[p] * len[q]))
                return 0;
        }
    // The least length of an exact tangent: its part along the legs' mean
    // direction, from the least weight the legs present can have at the
    // sampled parameters 0.01 .. 0.99.
    const double cl = std::sqrt(cx * cx + cy * cy);
    double along = 0;
    for (int a = 0; a < n; ++a) {
        const int k = legs[a];
        const double m = (lx[k] * cx + ly[k] * cy) / cl;
        if (!(m > 0))
            return 0;
        along = a == 0 ? m : std::min(along, m);
    }
    const bool has0 = len[0] > 0, has1 = len[1] > 0, has2 = len[2] > 0;
    const double weight = has0 && has1 && has2 ? 0.99 : has0 && has2 ? 0.49 : has1 ? 0.0197 : 0.99e-4;
    if (!(4e-5 * (size + 1) <= 0.4 * 3 * weight * along))
        return 0;
    // The end tangents as the sum takes them.
    float sx, sy, ex, ey;
    leg(x, y, i, i + 1, i + 2, &sx, &sy);
    leg(x, y, i + 3, i + 2, i + 1, &ex, &ey);
    if ((sx == 0 && sy == 0) || (ex == 0 && ey == 0)) {
        *turn = 0;
        *sure = 1;
        return 0;
    }
    *turn = std::atan2(double(sx) * -ey - double(sy) * -ex, double(sx) * -ex + double(sy) * -ey);
    *sure = 1;
    return 0;
}

int bezturnatmost(const float *x, const float *y, const int *s, const float *limit, int *sure)
{
    double turn = 0;
    bezturnquick(x, y, s, &turn, sure);
    *sure = *sure && std::fabs(turn) <= double(*limit) - 1e-3 ? 1 : 0;
    return 0;
}
