/*
 * Small helpers on plain arrays and on the point table, and the choice of a contour's start point.
 * contour_restart looks for a better start in each contour and hands it to contour_rotate, which
 * renumbers the partners, turns the points with point_rotate and rebuilds the closing repeat. A
 * contour is stored with its first point repeated at the end; the first carries the contour-start
 * type and the repeat the point's real type.
 */
#include "stemgeometry.h"

#include "stemservices.h"

#include <numeric>

// The cross product of the direction and the vector from (c, d) to (a, b). For direction (1, 0)
// and a point with b - d = 5 it gives 5; the sign tells the side.
void dsidedist(double a, double b, double c, double d, double e, double f, double *dist,
               double *ux, double *uy)
{
    double len = 0;
    dlinefit(&c, &d, &e, &f, &len, ux, uy);
    *dist = *ux * (b - d) - *uy * (a - c);
}

void dbounds(const double *values, int count, double *min, double *max)
{
    if (count <= 0) {
        *min = *max = 0;
        return;
    }
    *min = *max = values[0];
    for (int i = 1; i < count; ++i) {
        if (values[i] > *max)
            *max = values[i];
        if (values[i] < *min)
            *min = values[i];
    }
}

// Ends are inclusive: with ends 4 and 9, contour 1 runs from 5 to 9. The index is not checked.
void contour_bounds(const int *ends, int i, int *first, int *last)
{
    *first = i == 0 ? 0 : ends[i - 1] + 1;
    *last = ends[i];
}

int contour_of_point(const int *ends, int count, int p)
{
    // Relies on ascending ends. A point past the last end gives -1.
    for (int i = 0; i < count; ++i)
        if (ends[i] >= p)
            return i;
    return -1;
}

// Without a hit *index is left at b, and with a > b it is not written, so test the result first.
int flag_find(const StemPointTable *t, int a, int b, int *index, int32_t mask)
{
    for (int i = a; i <= b; ++i) {
        *index = i;
        if (t->points.flags[i] & mask)
            return 1;
    }
    return 0;
}

void stem_reverse_range(int a, int b, int *ints, double *xs, double *ys)
{
    if (a >= b)
        return;
    // The points a and b stay in place: for 2 and 6 only 3 and 5 change places.
    for (int i = a + 1, j = b - 1; i < j; ++i, --j) {
        std::swap(ints[i], ints[j]);
        std::swap(xs[i], xs[j]);
        std::swap(ys[i], ys[j]);
    }
}

void point_copy(int to, int from, StemPointTable *t)
{
    StemPointPart &p = t->points;
    p.x[to] = p.x[from];
    p.y[to] = p.y[from];
    p.flags[to] = p.flags[from];
    p.partner[to] = p.partner[from];
}

void point_rotate(int first, int lastp, int s, StemPointTable *t)
{
    // Brings s to first; a shift of zero or an s outside the range changes nothing.
    if (!(first < s && s <= lastp))
        return;
    StemPointPart &p = t->points;
    const int len = lastp - first + 1, shift = s - first;
    // Each cycle of the permutation: one saved element, every other position
    // filled from shift further on, so that every point moves once.
    const int cycles = std::gcd(len, shift);
    for (int c = 0; c < cycles; ++c) {
        const int start = first + c;
        const double sx = p.x[start], sy = p.y[start];
        const int32_t sf = p.flags[start], sp = p.partner[start];
        int at = start;
        for (;;) {
            int from = at + shift;
            if (from > lastp)
                from -= len;
            if (from == start)
                break;
            point_copy(at, from, t);
            at = from;
        }
        p.x[at] = sx;
        p.y[at] = sy;
        p.flags[at] = sf;
        p.partner[at] = sp;
    }
}

void contour_rotate(StemPointTable *t, int first, int last, int s)
{
    StemPointPart &p = t->points;
    for (int i = 0; i < p.count; ++i) {
        const int q = p.partner[i];
        if (q < first || q > last)
            continue;
        // Partners anywhere in the table must follow the move. With points 0 to 6 and s = 2,
        // partner 1 becomes 5, 5 becomes 3, and both 0 and 6 become 4; 2 becomes the repeat, 6.
        p.partner[i] = q < s ? q + (last - s) : q == s ? last : first + (q - s);
    }
    // The old start turns into an inner point, so it needs its real type from the repeat before
    // the rotation. The new start gets the contour-start type only after its real flags are copied
    // to last.
    p.flags[first] = p.flags[last];
    p.partner[first] = p.partner[last];
    point_rotate(first, last - 1, s, t);
    point_copy(last, first, t);
    p.flags[first] = (p.flags[first] & ~kStemTypeBits) | int32_t(kStemContourStart);
}

void contour_close(int first, int last, StemPointTable *t)
{
    StemPointPart &p = t->points;
    p.flags[first] = (p.flags[last] & ~kStemTypeBits) | int32_t(kStemContourStart);
    p.partner[first] = p.partner[last];
}

void contour_restart(StemPointTable *t)
{
    const int32_t *f = t->points.flags;
    const int32_t corner = int32_t(kStemCornerPoint), tangent = int32_t(kStemTangentPoint);
    auto onSerif = [&](int k) { return (f[k] & kStemOnSerif) != 0; };
    for (int c = 0; c < t->contourCount; ++c) {
        int first = 0, last = 0;
        contour_bounds(t->contourEnds, c, &first, &last);
        if (first < 0 || last >= t->points.count || last - first < 2)
            continue;
        // First choice is a corner where neither it nor the point after it is on a serif. The
        // repeat is tested, as the first point's type bits only say contour start.
        if ((f[last] & corner) && !onSerif(last) && !onSerif(first + 1))
            continue;
        int start = -1;
        for (int k = first + 1; k < last && start < 0; ++k)
            if ((f[k] & corner) && !onSerif(k) && !onSerif(k + 1))
                start = k;
        if (start < 0) {
            if ((f[first + 1] & (corner | tangent)) && !onSerif(first + 1) && (f[last] & tangent))
                continue;
            // Second choice is a tangent point followed by a corner or tangent point off the
            // serif.
            for (int k = first + 1; k < last && start < 0; ++k)
                if ((f[k] & tangent) && (f[k + 1] & (corner | tangent)) && !onSerif(k + 1))
                    start = k;
        }
        // Last choice is a y maximum, unless the contour already starts at one. If nothing fits,
        // the contour stays as it is.
        if (start < 0 && !(f[first] & kStemMaxYExtreme) && !(f[last] & kStemMaxYExtreme))
            for (int k = first + 1; k <= last && start < 0; ++k)
                if (f[k] & kStemMaxYExtreme)
                    start = k;
        if (start >= 0)
            contour_rotate(t, first, last, start);
    }
}

void dswap(double *a, double *b)
{
    const double v = *a;
    *a = *b;
    *b = v;
}
