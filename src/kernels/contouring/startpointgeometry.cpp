/*
 * Works on closed contours whose last point repeats the first: it finds the highest point that is
 * not a 14, measures the turn at a point or between two, settles the type where points of two
 * contours merge, and rotates a contour to a new start. The functions share no state, and points
 * are numbered from 1.
 */
#include "startpointgeometry.h"

#include <algorithm>
#include <cmath>

int highestpoint(const int16_t *types, const float *, const float *y, const int *first,
                 const int *last)
{
    float best = -1000000;
    int at = -1;
    // The last point is left out as a repeat of the first. Equal heights keep the earlier point,
    // and -1 means none qualified.
    for (int i = *first; i < *last; ++i) {
        if (types[i - 1] == 14 || !(y[i - 1] > best))
            continue;
        best = y[i - 1];
        at = i;
    }
    return at;
}

float turnangle(const int16_t *types, const float *x, const float *y, const int *r, const int *s,
                const int *first, const int *last)
{
    const int f = *first, l = *last;
    if (l - f < 2)
        return 3.14159265f;
    // The point before the first is the one before the last, the point
    // after the last the one after the first.
    auto back = [&](int i) { return i <= f ? l - 1 : i - 1; };
    auto fwd = [&](int i) { return i >= l ? f + 1 : i + 1; };
    auto T = [&](int i) { return types[i - 1]; };
    const int r1 = back(*r), r2 = back(r1), s1 = fwd(*s), s2 = fwd(s1);
    float ix = x[*r - 1] - x[r1 - 1], iy = y[*r - 1] - y[r1 - 1];
    // A handle lying on its own point gives no direction, so the point one further back is used,
    // provided both are 14.
    if (ix == 0 && iy == 0 && T(r1) == 14 && T(r2) == 14) {
        ix = x[*r - 1] - x[r2 - 1];
        iy = y[*r - 1] - y[r2 - 1];
    }
    float ox = x[s1 - 1] - x[*s - 1], oy = y[s1 - 1] - y[*s - 1];
    if (ox == 0 && oy == 0 && T(s1) == 14 && T(s2) == 14) {
        ox = x[s2 - 1] - x[*s - 1];
        oy = y[s2 - 1] - y[*s - 1];
    }
    if ((ix == 0 && iy == 0) || (ox == 0 && oy == 0))
        return 3.14159265f;
    // Straight on gives 0 and a right angle 1.5708, whichever side the turn takes.
    return std::fabs(std::atan2(ix * oy - iy * ox, ix * ox + iy * oy));
}

int mergetype(const int *mode, const int *i1, const int *i2, const int *first1, const int *last1,
              const int *first2, const int *last2, const int16_t *types1, const int16_t *types2,
              int *type, int *status)
{
    *status = 0;
    auto at = [](const int16_t *t, int i) { return int(t[i - 1]); };
    const int a = at(types1, *i1), b = at(types2, *i2);
    if (*mode < 1 || *mode > 3) {
        *status = 275;
        return 0;
    }
    // Equal types are settled before the modes, so two 12s pass even in mode 1, which otherwise
    // refuses a 12.
    if (a == b) {
        *type = a;
        return 0;
    }
    auto prev = [](const int16_t *t, int i, int f, int l) { return int(t[(i <= f ? l - 1 : i - 1) - 1]); };
    auto next = [](const int16_t *t, int i, int f, int l) { return int(t[(i >= l ? f + 1 : i + 1) - 1]); };
    const int p1 = prev(types1, *i1, *first1, *last1), n1 = next(types1, *i1, *first1, *last1);
    const int p2 = prev(types2, *i2, *first2, *last2), n2 = next(types2, *i2, *first2, *last2);
    auto onCurve = [](int t) { return t == 13 || t == 15; };
    switch (*mode) {
    case 1:
        if (a == 12 || b == 12) {
            *status = 275;
            return 0;
        }
        if (onCurve(a) && onCurve(b)) {
            *type = 13;
            // One type is 13 and the other 15 here. 13 survives only with a 14 before either
            // point, and not when n1 is 14 while n2 is something else.
            if ((p1 != 14 && p2 != 14) || (n1 == 14 && n2 != 14))
                *type = 15;
        } else {
            *type = 14;
        }
        return 0;
    case 2:
        *type = onCurve(a) ? (b == 14 || n2 == 14 ? 14 : a) : 14;
        return 0;
    default:
        *type = onCurve(b) ? (a == 14 || n1 == 14 ? 14 : b) : 14;
        return 0;
    }
}

int seglist_rotate(const int *first, const int *last, const int *k, int16_t *types, float *a1,
                   float *a2, float *a3, float *a4, float *a5, float *a6, float *a7, float *a8)
{
    const int f = *first, l = *last;
    if (*k <= f || *k >= l)
        return 0;
    // The start type belongs to the place, not the point. Types 12, 14, 15, 14, 13 with k = 3
    // become 12, 14, 13, 14, 15: the old start takes the closing point's type, and the new start's
    // own type moves to the end.
    const int16_t startType = types[f - 1];
    types[f - 1] = types[l - 1];
    // Points first .. last - 1 turn so that k comes first.
    const int shift = *k - f;
    std::rotate(types + f - 1, types + f - 1 + shift, types + l - 1);
    float *arrays[8] = {a1, a2, a3, a4, a5, a6, a7, a8};
    for (float *a : arrays) {
        std::rotate(a + f - 1, a + f - 1 + shift, a + l - 1);
        // Copying the new first value to the end keeps the contour closed.
        a[l - 1] = a[f - 1];
    }
    types[l - 1] = types[f - 1];
    types[f - 1] = startType;
    return 0;
}
