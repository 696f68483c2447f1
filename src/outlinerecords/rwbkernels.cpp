#include "rwbkernels.h"

#include "anglefold.h"
#include "rwbcontours.h"
#include "rwbgeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int anglenorm(const float *a, float *out)
{
    *out = angfold(a);
    return 0;
}

int insertpoints(const int *k, const int *n, int *count, const int *capacity, const float *newx,
                 const float *newy, const int16_t *newtypes, float *x, float *y, int16_t *types,
                 int *status)
{
    const int K = *k, N = *n, C = *count;
    if (N < 0 || K < 0 || K > C || C + N >= *capacity) {
        *status = 1;
        return 0;
    }
    // Points are 1-based: point j lives at index j - 1.
    for (int j = C; j > K; --j) {
        x[j - 1 + N] = x[j - 1];
        y[j - 1 + N] = y[j - 1];
        types[j - 1 + N] = types[j - 1];
    }
    for (int j = 0; j < N; ++j) {
        x[K + j] = newx[j];
        y[K + j] = newy[j];
        types[K + j] = newtypes[j];
    }
    *count = C + N;
    *status = 0;
    return 0;
}

int polyarea(const float *x, const float *y, const int *first, const int *last, float *area,
             int *open)
{
    const int f = *first - 1, l = *last - 1;
    *open = x[f] != x[l] || y[f] != y[l];
    double sum = 0;
    for (int k = f; k < l; ++k)
        sum += double(x[k]) * y[k + 1] - double(x[k + 1]) * y[k];
    *area = float(std::fabs(sum) / 2);
    return 0;
}

int appendpoint(const int *capacity, const float *scale, const int *type, const float *x,
                const float *y, int *count, int16_t *types, float *xs, float *ys, int *status)
{
    *status = 0;
    if (*count < 0 || *count + 1 > *capacity) {
        *status = RWB_KERNEL_FULL;
        return 0;
    }
    const int at = (*count)++;
    types[at] = int16_t(*type);
    xs[at] = *scale * *x;
    ys[at] = *scale * *y;
    return 0;
}

int beztest(const int *, const float *x0, const float *y0, float *x1, float *y1, float *x2,
            float *y2, const float *x3, const float *y3)
{
    if (std::fabs(*x1 - *x0) <= 1 && std::fabs(*y1 - *y0) <= 1) {
        *x1 = *x0;
        *y1 = *y0;
    }
    if (std::fabs(*x3 - *x2) <= 1 && std::fabs(*y3 - *y2) <= 1) {
        *x2 = *x3;
        *y2 = *y3;
    }
    const float cx = *x3 - *x0, cy = *y3 - *y0;
    if (cx == 0 && cy == 0)
        return 0;
    auto cross = [&](float dx, float dy) { return cx * dy - cy * dx; };
    auto dot = [&](float dx, float dy) { return cx * dx + cy * dy; };
    if (cross(*x1 - *x0, *y1 - *y0) != 0 || cross(*x2 - *x0, *y2 - *y0) != 0)
        return 0;
    // Straight: a leg that stands still or runs backwards puts the controls
    // at the thirds of the chord.
    if (dot(*x1 - *x0, *y1 - *y0) <= 0 || dot(*x2 - *x0, *y2 - *y0) <= 0
        || dot(*x2 - *x1, *y2 - *y1) <= 0 || dot(*x3 - *x1, *y3 - *y1) <= 0
        || dot(*x3 - *x2, *y3 - *y2) <= 0) {
        *x1 = *x0 + 0.33333334f * cx;
        *y1 = *y0 + 0.33333334f * cy;
        *x2 = *x0 + 0.6666667f * cx;
        *y2 = *y0 + 0.6666667f * cy;
    }
    return 0;
}

namespace {

// What the float angle difference g = anglediff2(atan2f(tangent), target)
// decides at a step, read from the tangent's cross and dot with the
// target's direction instead. The float g lies within 1e-5 of the exact
// difference brought into -pi..pi (the folds' short 2pi constants, a few
// roundings, atan2f's last bit), for a target folded once into about
// -pi..pi. A step whose exact difference is within kDoubt of |g| = 0.005 or
// of a half turn is left undecided (0) and takes the angle as before, so the
// steps, and the root, are the same bit for bit.
constexpr double kDoubt = 5e-5;

// Bounds on the squared sines of 0.005 - kDoubt, 0.005 + kDoubt and kDoubt
// (x^2 (1 - x^2 / 3) <= sin^2 x <= x^2).
constexpr double kBelow = 2.45e-5, kAbove = 2.551e-5, kTurned = 2.5e-9;
constexpr double kLow = double(0.005f) - kDoubt, kHigh = double(0.005f) + kDoubt;
static_assert(kBelow <= kLow * kLow * (1 - kLow * kLow / 3));
static_assert(kAbove >= kHigh * kHigh && kTurned >= kDoubt * kDoubt);

struct TargetDirection {
    // The single-precision sine and cosine are within 1e-7 of the target's.
    double c, s;
    bool usable;
    explicit TargetDirection(float target)
        : c(std::cos(target)), s(std::sin(target)), usable(std::fabs(target) <= 3.2f)
    {
    }
    // 1: |g| < 0.005; 2: |g| >= 0.005 and g > 0; 3: |g| >= 0.005 and g < 0;
    // 0: undecided.
    int decide(float dx, float dy) const
    {
        const double v = double(dx) * dx + double(dy) * dy;
        if (!usable || !(v > 0 && v < 1e60))
            return 0;
        const double cross = double(dy) * c - double(dx) * s, dot = double(dx) * c + double(dy) * s;
        const double across = cross * cross;
        if (dot > 0 && across < kBelow * v)
            return 1;
        if ((dot > 0 && across > kAbove * v) || (dot <= 0 && across > kTurned * v))
            return cross > 0 ? 2 : 3;
        return 0;
    }
};

} // namespace

int bisectroot(const float *x, const float *y, const int *i, float *t, const float *lo,
               const float *hi, const float *turn, const float *target)
{
    const float s = *turn < 0 ? -1.0f : 1.0f;
    float low = *lo, high = *hi;
    const TargetDirection direction(*target);
    for (int steps = 1;; ++steps) {
        *t = (low + high) / 2;
        if (steps > 1000)
            break;
        float dx, dy;
        beztangentdir(x, y, i, t, &dx, &dy);
        const int step = direction.decide(dx, dy);
        if (step == 1)
            break;
        if (step != 0) {
            if ((step == 2 ? 1.0f : -1.0f) * s < 0)
                low = *t;
            else
                high = *t;
            continue;
        }
        const float angle = std::atan2(dy, dx);
        const float g = anglediff2(&angle, target);
        if (std::fabs(g) < 0.005f)
            break;
        if (g * s < 0)
            low = *t;
        else
            high = *t;
    }
    return 0;
}

int icopy(const void *src, const int *n, void *dst)
{
    const char *from = static_cast<const char *>(src);
    char *to = static_cast<char *>(dst);
    const int count = *n < 0 ? -*n : *n;
    // Word by word, so that a copy onto an overlapping higher range (n < 0)
    // reads every word before it is overwritten.
    for (int k = 0; k < count; ++k) {
        const int w = *n < 0 ? count - 1 - k : k;
        std::memmove(to + 4 * w, from + 4 * w, 4);
    }
    return 0;
}

int contourtable(const int16_t *types, const int *count, int16_t *table, const int *capacity,
                 int *status)
{
    *status = 0;
    const int n = *count;
    int start = 0;
    while (start < n && types[start] != 12)
        ++start;
    int contours = 0, longest = 0;
    for (int k = start, begun = start; k < n; ++k) {
        if (types[k] == 12) {
            ++contours;
            begun = k;
        }
        longest = std::max(longest, k - begun + 1);
    }
    if (*capacity < 6 * contours + 2 || longest > kMaxContourPoints) {
        *status = RWB_KERNEL_FULL;
        return 0;
    }
    rwbSplitWords(6 * contours + 2, table);
    int c = 0;
    for (int a = start; a < n;) {
        int b = a + 1;
        while (b < n && types[b] != 12)
            ++b;
        int16_t *rc = table + 2 + 6 * c++;
        rwbSplitWords(2 * (a + 1) + 1, rc);
        rc[5] = int16_t(b - a);
        a = b;
    }
    return 0;
}

int zr4poi0(const int16_t *table, int c, int *sense, int *nesting, int *first, int *last)
{
    const int c1 = c + 1;
    int status = 0;
    zr4poi(table, &c1, sense, nesting, first, last, &status);
    if (status == 0) {
        --*first;
        --*last;
    }
    return status;
}
