/*
 * Computes circle centres, arc angles, tangent corrections and polynomial values, keeping no state
 * between calls. The centre functions all end in one core working in doubles, and those that
 * return bool leave their outputs untouched on false. The polynomial functions wrap templates
 * shared by float and double; they take the degree, so an array of degree n holds n + 1
 * coefficients.
 */
#include "tgfprimitives.h"

#include "vmutil.h"

#include <cmath>

// Zero counts as positive, so multiplying by the sign never wipes out a value.
float TGF_Sign_F(float x)
{
    return x < 0 ? -1.0f : 1.0f;
}

double TGF_Sign_D(double x)
{
    return x < 0 ? -1.0 : 1.0;
}

// Signed angle from the first point to the second, counterclockwise positive: (1,0) to (0,1) about
// the origin gives 90. A point on the centre gives 0.
float TGF_Angle_At_Center(float x1, float y1, float x2, float y2, float cx, float cy)
{
    const double ux = double(x1) - cx, uy = double(y1) - cy, vx = double(x2) - cx, vy = double(y2) - cy;
    const double dot = ux * vx + uy * vy, cross = ux * vy - uy * vx;
    if (dot == 0 && cross == 0)
        return 0;
    return float(std::atan2(cross, dot) * 180.0 / TGF_PI);
}

namespace {

// The common core of the circle centres: false, outputs untouched, unless a centre exists. The
// double forms let a chord longer than the diameter move the centre to the other side.
bool centre(double x1, double y1, double x2, double y2, double &r, double L, bool negate, double &cx, double &cy,
            double &T)
{
    // T is the squared distance from the chord's midpoint to the centre, L the squared chord
    // length. For (0,0), (2,0) and r = 1.25, T = 1.5625 - 1 = 0.5625 and k = 0.375, so the centre
    // is (1, 0.75), left of the chord; r = -1.25 gives (1, -0.75).
    T = r * r - 0.25 * L;
    if (std::fabs(T) < 1e-12)
        T = 0;
    else if (T < 0) {
        // The chord exceeds the diameter, so no circle of radius r fits. The result is still
        // equally far from both ends, but farther than |r|: r = 1 with a chord of 4 gives about
        // 2.65.
        T = -T;
        if (negate)
            r = -r;
    }
    // Written so that a NaN anywhere fails.
    if (!(L > 0 && T >= 0))
        return false;
    const double k = std::sqrt(T / L) * TGF_Sign_D(r);
    cx = (x1 + x2) * 0.5 - (y2 - y1) * k;
    cy = (y1 + y2) * 0.5 + (x2 - x1) * k;
    return std::isfinite(cx) && std::isfinite(cy);
}

} // namespace

bool TGF_Drawing_Circle_Center(float x1, float y1, float x2, float y2, float r, float *cx, float *cy)
{
    return TGF_Circle_Center_Eps(x1, y1, x2, y2, r, 0.0f, cx, cy);
}

// A chord shorter than e is treated as having no length, which the core refuses. With e = 0 this
// test rejects nothing.
bool TGF_Circle_Center_Eps(float x1, float y1, float x2, float y2, float r, float e, float *cx, float *cy)
{
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    double L = dx * dx + dy * dy;
    if (double(e) * e > L)
        L = 0;
    double rr = r, x, y, T;
    if (!centre(x1, y1, x2, y2, rr, L, false, x, y, T))
        return false;
    *cx = float(x);
    *cy = float(y);
    return true;
}

bool TGF_Circle_Center_D(double x1, double y1, double x2, double y2, double r, double *cx, double *cy)
{
    const double dx = x2 - x1, dy = y2 - y1;
    double x, y, T;
    if (!centre(x1, y1, x2, y2, r, dx * dx + dy * dy, true, x, y, T))
        return false;
    *cx = x;
    *cy = y;
    return true;
}

// The sagitta is the radius less the midpoint's distance from the centre: r = 1.25 with a chord of
// 2 gives 1.25 - 0.75 = 0.5.
bool TGF_Circle_Center_Sagitta_D(double x1, double y1, double x2, double y2, double r, double *cx, double *cy,
                                 double *sagitta)
{
    const double dx = x2 - x1, dy = y2 - y1;
    double x, y, T;
    if (!centre(x1, y1, x2, y2, r, dx * dx + dy * dy, true, x, y, T))
        return false;
    *cx = x;
    *cy = y;
    *sagitta = std::fabs(r) - std::sqrt(T);
    return true;
}

// Tells whether a and b lie on opposite sides of u: sense 1 for a right and b left, -1 for the
// reverse, else 0. The products are sines and cosines only for unit vectors. u = (1,0), a =
// (0.8,-0.6), b = (0.8,0.6) gives sense 1, sines 0.6 and cosines 0.8.
void TGF_Arc_Sense(double ux, double uy, double ax, double ay, double bx, double by, double *s0, double *s1,
                   double *c0, double *c1, int32_t *sense)
{
    *sense = 0;
    *s0 = ux * ay - ax * uy;
    *c0 = 1.0;
    *s1 = ux * by - bx * uy;
    *c1 = 1.0;
    if (*s0 <= 0 && *s1 > 0) {
        *s0 = -*s0;
        *sense = 1;
    } else if (*s0 > 0 && *s1 <= 0) {
        *s1 = -*s1;
        *sense = -1;
    } else
        return;
    // Both sines are magnitudes here; a vector almost in line with u decides nothing.
    if (*s0 < 0.0015 || *s1 < 0.0015) {
        *sense = 0;
        return;
    }
    *c0 = ux * ax + uy * ay;
    if (*c0 < 0.1) {
        *sense = 0;
        return;
    }
    *c1 = ux * bx + uy * by;
    if (*c1 < 0.1)
        *sense = 0;
}

// Turns the tangent by the angle whose sine is G. With sense 1 and both differences 0.2, B = D =
// 0.14, G = 0.196 and H = 0.137; that exceeds f * D = 0.098, so G is cut to 0.14 and (1,0) becomes
// about (0.99, 0.14). Sense 0 turns nothing.
bool TGF_Adjust_Tangent(int32_t sense, double a0, double a1, double b0, double b1, double *tx, double *ty)
{
    const double f = 0.7 * sense;
    const double B = f * (a0 - a1), D = f * (b0 - b1);
    double G = 0.7 * (B + D);
    const double H = f * G;
    if (!(std::fabs(H) > 0.01))
        return false;
    if (H > 0 && H > f * D)
        G = D;
    else if (H <= 0 && f * B > H)
        G = B;
    // A sine beyond 1 would give no rotation at all; the rule's figures stay inside.
    const double c = std::sqrt(std::fmax(0.0, 1 - G * G));
    const double x = *tx, y = *ty;
    *tx = x * c - y * G;
    *ty = x * G + y * c;
    return true;
}

float TGF_Drawing_Horner(const float *c, int32_t n, float x)
{
    if (!c || n < 0)
        return 0;
    float v = c[n];
    for (int32_t i = n - 1; i >= 0; --i)
        v = v * x + c[i];
    return v;
}

namespace {

template <typename T> T horner(const T *c, int32_t n, T x)
{
    if (!c || n < 0)
        return 0;
    T v = c[n];
    for (int32_t i = n - 1; i >= 0; --i)
        v = v * x + c[i];
    return v;
}

// Horner's rule on i * c[i]: 1 + 2x + 3x^2 at x = 2 runs 6, then 6 * 2 + 2 = 14.
template <typename T> T derivValue(const T *c, int32_t n, T x)
{
    if (!c || n < 1)
        return 0;
    T v = T(n) * c[n];
    for (int32_t i = n - 1; i >= 1; --i)
        v = v * x + T(i) * c[i];
    return v;
}

template <typename T> void scale(T *c, int32_t n, T f)
{
    if (!c)
        return;
    for (int32_t i = 0; i <= n; ++i)
        c[i] *= f;
}

// r may be p or q itself, since each place is read before it is written; it needs room for the
// larger degree.
template <typename T> void add(const T *p, int32_t m, const T *q, int32_t n, T *r)
{
    if (!p || !q || !r)
        return;
    const int32_t lo = m < n ? m : n;
    for (int32_t i = 0; i <= lo; ++i)
        r[i] = p[i] + q[i];
    for (int32_t i = lo + 1; i <= m; ++i)
        r[i] = p[i];
    for (int32_t i = lo + 1; i <= n; ++i)
        r[i] = q[i];
}

template <typename T> void mul(const T *p, int32_t m, const T *q, int32_t n, T *r)
{
    if (!p || !q || !r || m < 0 || n < 0)
        return;
    // r is cleared before p and q are read, so it has to be a separate array of m + n + 1 places.
    for (int32_t i = 0; i <= m + n; ++i)
        r[i] = 0;
    for (int32_t i = 0; i <= m; ++i)
        for (int32_t j = 0; j <= n; ++j)
            r[i + j] += p[i] * q[j];
}

// Forms p(q(x)), of degree m * n: 1 + 2y + 3y^2 with y = 1 + x gives 6 + 8x + 3x^2. Only r[0] is
// assigned and the rest is added to, so r[1] to r[m * n] have to be zero on entry.
template <typename T> void compose(const T *p, int32_t m, const T *q, int32_t n, T *r)
{
    if (!p || !q || !r || m < 0 || n < 0)
        return;
    r[0] = p[0];
    if (m >= 1)
        for (int32_t i = 0; i <= n; ++i)
            r[i] += p[1] * q[i];
    if (m < 2)
        return;
    T *A = nullptr, *Q = nullptr;
    const int32_t sizeA = int32_t(sizeof(T)) * (n * (m - 1) + 1), sizeQ = int32_t(sizeof(T)) * (m * n + 1);
    VM_New(sizeA, &A, nullptr);
    VM_New(sizeQ, &Q, nullptr);
    if (A && Q) {
        for (int32_t i = 0; i <= n; ++i)
            Q[i] = q[i];
        int32_t d = n;
        for (int32_t i = 2; i <= m; ++i) {
            // mul clears its output first, so the last power moves to A before Q is rebuilt.
            for (int32_t j = 0; j <= d; ++j)
                A[j] = Q[j];
            mul(q, n, A, d, Q);
            d += n;
            for (int32_t j = 0; j <= d; ++j)
                r[j] += p[i] * Q[j];
        }
    }
    if (A)
        VM_Delete(sizeA, &A, nullptr);
    if (Q)
        VM_Delete(sizeQ, &Q, nullptr);
}

} // namespace

double TGF_Horner_D(double *const &c, int32_t n, double x) { return horner<double>(c, n, x); }
float TGF_Poly_Deriv_Value(float *const &c, int32_t n, float x) { return derivValue<float>(c, n, x); }
double TGF_Poly_Deriv_Value_D(double *const &c, int32_t n, double x) { return derivValue<double>(c, n, x); }
void TGF_Poly_Scale(float *const &c, int32_t n, float f) { scale<float>(c, n, f); }
void TGF_Poly_Scale_D(double *const &c, int32_t n, double f) { scale<double>(c, n, f); }
void TGF_Poly_Add(float *const &p, int32_t m, float *const &q, int32_t n, float *const &r) { add<float>(p, m, q, n, r); }
void TGF_Poly_Add_D(double *const &p, int32_t m, double *const &q, int32_t n, double *const &r)
{
    add<double>(p, m, q, n, r);
}
void TGF_Poly_Mul(float *const &p, int32_t m, float *const &q, int32_t n, float *const &r) { mul<float>(p, m, q, n, r); }
void TGF_Poly_Mul_D(double *const &p, int32_t m, double *const &q, int32_t n, double *const &r)
{
    mul<double>(p, m, q, n, r);
}
void TGF_Poly_Compose(float *const &p, int32_t m, float *const &q, int32_t n, float *const &r)
{
    compose<float>(p, m, q, n, r);
}
void TGF_Poly_Compose_D(double *const &p, int32_t m, double *const &q, int32_t n, double *const &r)
{
    compose<double>(p, m, q, n, r);
}
