/*
 * Refreshes the spline tangents of an outline's curve runs, packs out deleted points, and answers
 * questions about one cubic: its split, where x or y turns, and whether one straight piece covers
 * it. Both extreme finders share one solver and differ only in the coordinate whose derivative
 * they set to zero. No state is kept between calls; callers own every array.
 */
#include "curveroutines.h"

#include "smalloutlineops.h"

#include "rwbgeometry.h"
#include "rwbkernels.h"
#include "rwbqq.h"
#include "rwbsplinetangents.h"

#include <cmath>

namespace {

// The last point of the contour that starts at first: the point before the
// next start, or the last point of the outline.
int contourEnd(int first, int n, const int16_t *types)
{
    int e = first;
    while (e < n && types[e] != 12)
        ++e;
    return e;
}

// Solves a t^2 + b t + cc = 0, the derivative of the cubic c, then evaluates x and y at the root.
// Values 0, 1, 1, 0 give a = 0, b = -6, cc = 3, so the linear branch finds t = 0.5. Roots at
// exactly 0 or 1 do not count.
int extreme(const float *c, const float *x, const float *y, float *t, float *px, float *py,
            int *found)
{
    const float a = -3 * c[0] + 9 * c[1] - 9 * c[2] + 3 * c[3];
    const float b = 6 * c[0] - 12 * c[1] + 6 * c[2];
    const float cc = -3 * c[0] + 3 * c[1];
    float root = 0;
    bool have = false;
    auto inside = [](float v) { return v > 0 && v < 1; };
    if (a != 0) {
        const float d = b * b - 4 * a * cc;
        if (d >= 0) {
            const float s = std::sqrt(d);
            const float r1 = (s - b) / (2 * a), r2 = (-s - b) / (2 * a);
            if (inside(r1)) {
                root = r1;
                have = true;
            } else if (inside(r2)) {
                root = r2;
                have = true;
            }
        }
    } else if (b != 0) {
        const float r = -cc / b;
        if (inside(r)) {
            root = r;
            have = true;
        }
    }
    *found = have ? 1 : 0;
    *t = have ? root : 0;
    *px = *py = 0;
    if (have) {
        const int one = 1;
        bezpoint(x, y, &one, t, px, py);
    }
    return 0;
}

} // namespace

int refitcurves(const int *n, const int16_t *types, const float *x, const float *y, float *tx,
                float *ty, float *work, float *cdx, float *cdy, float *clen)
{
    int cfirst = 1;
    for (int i = 1; i <= *n; ++i) {
        if (types[i - 1] == 12)
            cfirst = i;
        if (types[i - 1] != 14 || i == 1)
            continue;
        const int start = i - 1;
        int j = i;
        while (j <= *n && types[j - 1] == 14)
            ++j;
        // Kinds 12 14 14 13 give start 1 and end 4: the closing 13 or 15 belongs to the run, while
        // a 12 belongs to the next contour and is left out.
        const int end = (j <= *n && (types[j - 1] == 13 || types[j - 1] == 15)) ? j : j - 1;
        if (end - start > 1) {
            const int clast = contourEnd(cfirst, *n, types);
            splinetangents(&start, &end, &cfirst, &clast, types, x, y, tx, ty, work, cdx, cdy,
                           clen);
        }
        // The loop's increment then lands on j, so a contour start there still updates cfirst.
        i = j - 1;
    }
    return 0;
}

int bezsplit(const float *x, const float *y, const float *t, float *ox, float *oy)
{
    // The same de Casteljau split the curve geometry gives its callers.
    return lerppoint(x, y, t, ox, oy);
}

int bezextremex(const float *x, const float *y, float *t, float *px, float *py, int *found)
{
    return extreme(x, x, y, t, px, py, found);
}

int bezextremey(const float *x, const float *y, float *t, float *px, float *py, int *found)
{
    return extreme(y, x, y, t, px, py, found);
}

int bezonesegment(const float *x, const float *y, const float *tolerance)
{
    constexpr int kSteps = 15;
    float sx[kSteps + 1], sy[kSteps + 1], sc[kSteps + 1], ss[kSteps + 1];
    int so[kSteps + 1];
    const int one = 1;
    // Sixteen samples, both ends included, each with its tangent as cosine and sine, stand in for
    // the cubic.
    for (int k = 0; k <= kSteps; ++k) {
        const float t = float(k) / kSteps;
        float angle = 0;
        bezpoint(x, y, &one, &t, &sx[k], &sy[k]);
        beztangent(x, y, &one, &t, &angle);
        sc[k] = std::cos(angle);
        ss[k] = std::sin(angle);
        so[k] = -1;
    }
    // Room for the most pieces the samples can give: two controls and an end
    // per interval.
    int16_t otypes[3 * kSteps];
    float ox[3 * kSteps], oy[3 * kSteps];
    int origins[3 * kSteps];
    int count = 0, status = 0;
    const int capacity = 3 * kSteps;
    const float scale = 1.0f;
    betoqq_segments(kSteps, &scale, tolerance, sx, sy, sc, ss, so, &count, otypes, ox, oy,
                    origins, 2, 1, &capacity, &status);
    // A failed fit counts as not straight, just like one that needs several pieces.
    return status == 0 && count == 1 ? 1 : 0;
}

int dropdeleted2(int *n, int16_t *types, float *x, float *y, int16_t *labels)
{
    // kept never passes i, so packing in place overwrites no point still to be read, and the order
    // stays.
    int kept = 0;
    for (int i = 0; i < *n; ++i) {
        if (types[i] == 0)
            continue;
        types[kept] = types[i];
        x[kept] = x[i];
        y[kept] = y[i];
        labels[kept] = labels[i];
        ++kept;
    }
    *n = kept;
    return 0;
}
