/*
 * Prepares a ZR outline for conversion to BE by adding curve points where a spline segment bends
 * too far or passes an extremum in x or y. zrtobe_prepare cuts each contour into curve runs and
 * for each one computes tangents, splits strong bends, rebuilds the contour table and has
 * bezcontrols place the extrema. Then it moves contour starts and recomputes the header box.
 * Points, tangents, table, count and the run and contour bounds are shared through pointers, so an
 * insertion has to bring all of them up to date before the next step reads them. mergeclosepoints
 * works apart from this sequence.
 */
#include "rwbzrprepare.h"

#include "rwbcharacter.h"
#include "rwbcontours.h"
#include "rwbgeometry.h"
#include "rwbkernels.h"
#include "rwblines.h"
#include "rwbround.h"
#include "rwbsplinetangents.h"
#include "smalloutlineops.h"

#include <cmath>

namespace {

int sign(float v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// True when the travel into point i (from i - 1) and out of it (to i + 1)
// run opposite ways in x or in y.
bool reverses(const float *X, const float *Y, int prev, int i, int next)
{
    // A step of 0 has sign 0 and is no reversal: x values 10, 20, 15 reverse, 10, 20, 20 do not.
    return sign(X[i] - X[prev]) * sign(X[next] - X[i]) < 0 ||
           sign(Y[i] - Y[prev]) * sign(Y[next] - Y[i]) < 0;
}

// The new start of the closed contour F..L, or 0 for none.
int restartPoint(int F, int L, const int16_t *T, const float *X, const float *Y)
{
    // The choices are tried in order: a corner, a tangent point followed by another, then a point
    // where the outline reverses in x or y.
    for (int i = F + 1; i <= L - 1; ++i)
        if (T[i] == 13)
            return i;
    // The start itself is marked 12, so its real type is read from the closing point. A start
    // already beside another tangent point stays.
    if (T[L] == 15 && T[F + 1] == 15)
        return 0;
    for (int i = F + 1; i < L - 1; ++i)
        if (T[i] == 15 && T[i + 1] == 15)
            return i;
    for (int i = F; i <= L; ++i)
        if (T[i] < 0)
            return 0;
    // On the closed path the start lies between L - 1 and F + 1.
    if (reverses(X, Y, L - 1, F, F + 1))
        return 0;
    for (int i = F + 1; i <= L - 1; ++i)
        if (reverses(X, Y, i - 1, i, i + 1))
            return i;
    return 0;
}

void removeAt(int j, int *count, int16_t *T, float *X, float *Y)
{
    // Only the three point arrays close up; tangents and contour table are left to the caller.
    for (int m = j; m < *count; ++m) {
        T[m] = T[m + 1];
        X[m] = X[m + 1];
        Y[m] = Y[m + 1];
    }
    --*count;
}

// Moves the tangents of points i + 1 .. count one place up, after a point
// went in after point i.
void shiftTangents(int i, int count, float *tx, float *ty)
{
    // Running downwards reads each tangent before it is overwritten. With i = 2 and count 5,
    // points 5, 4, 3 move to 6, 5, 4, and the new point 3 keeps the old value until the tangents
    // are recomputed.
    for (int m = count; m > i; --m) {
        tx[m] = tx[m - 1];
        ty[m] = ty[m - 1];
    }
}

// Inserts a curve point at (px, py) after point i when it fits below the
// capacity; the tangents of the later points move up with them.
bool insertCurvePoint(int i, float px, float py, int *count, const int *capacity, int16_t *types,
                      float *x, float *y, float *tx, float *ty)
{
    // The old count is kept because insertpoints raises it, and the shift needs the number of
    // tangents there were before.
    const int one = 1, before = *count;
    const int16_t type = 14;
    int status = 0;
    insertpoints(&i, &one, count, capacity, &px, &py, &type, x, y, types, &status);
    if (status != 0)
        return false;
    // Without tangent arrays the caller has to shift them itself, as placeExtremum does.
    if (tx && ty)
        shiftTangents(i, before, tx, ty);
    return true;
}

// The tangent with which the run arrives at point q: a point other than a
// curve point keeps it in the work array just before it.
void arrivingTangent(int q, const int16_t *T, const float *TX, const float *TY, const float *O,
                     float &cx, float &cy)
{
    // Such a point may arrive and leave in different directions, and TX, TY have one slot per
    // point. For q = 7 the arriving pair is O[5], O[6]; q = 2 has no room before it and uses TX,
    // TY.
    if (T[q] != 14 && q - 2 >= 1) {
        cx = O[q - 2];
        cy = O[q - 1];
    } else {
        cx = TX[q];
        cy = TY[q];
    }
}

// Rebuilds the table after the points changed; its length stays, since
// inserted curve points never start a contour.
bool rebuildTable(const int16_t *types, const int *count, int16_t *table)
{
    // The length is read from the old table before contourtable overwrites it.
    const int words = rwbJoinWords(table);
    int status = 0;
    contourtable(types, count, table, &words, &status);
    return status == 0;
}

// A turning point of the polygon at i whose tangent is slanted: the
// extremum there was missed.
bool missedExtremum(int i, const float *X, const float *Y, const float *TX)
{
    // For a unit tangent lo is about 0.045, so a tangent within about 2.6 degrees of either axis
    // counts as a proper extremum.
    const float hi = 0.999f, lo = std::sqrt(1 - hi * hi);
    const bool turns = (X[i] - X[i - 1]) * (X[i + 1] - X[i]) < 0 ||
                       (Y[i] - Y[i - 1]) * (Y[i + 1] - Y[i]) < 0;
    const float a = std::fabs(TX[i]);
    return turns && lo < a && a < hi;
}

float tangentAngle(float tx, float ty)
{
    const float a = std::atan2(ty, tx);
    float folded;
    anglenorm(&a, &folded);
    return folded;
}

} // namespace

int splineinsert(const int *F, int *L, const int *CF, int *CL, int16_t *types, float *x, float *y,
                 float *tx, float *ty, float *o, float *ex, float *ey, float *h, int *count,
                 const int *capacity)
{
    // The run must lie within its contour and the contour within the points: 1 <= CF <= F <= L <=
    // CL <= count.
    if (*F < 1 || *CF > *F || *F > *L || *L > *CL || *CL > *count)
        return 101;
    const int16_t *T = types - 1;
    const float *X = x - 1, *Y = y - 1, *TX = tx - 1, *TY = ty - 1, *O = o - 1;
    int result = 0;
    // *L grows with each insertion, and the next i is then the new point, so the second half of a
    // split segment is tested too.
    for (int i = *F; i < *L; ++i) {
        const int j = i + 1;
        float cx, cy;
        arrivingTangent(j, T, TX, TY, O, cx, cy);
        float xh, yh, r1, xm1, ym1, r2, xm2, ym2;
        int fail = 0;
        tangentcross(&X[i], &Y[i], &TX[i], &TY[i], &X[j], &Y[j], &cx, &cy, &xh, &yh, &r1, &xm1,
                     &ym1, &r2, &xm2, &ym2, &fail);
        if (fail)
            continue;
        const float a = tangentAngle(TX[i], TY[i]), b = tangentAngle(cx, cy);
        float d;
        anglediff(&b, &a, &d);
        // A segment is split when its end tangents differ by more than 0.71 radians, about 41
        // degrees. Written this way, the test also skips a difference that is not a number.
        if (!(std::fabs(d) > 0.71f))
            continue;
        if (!insertCurvePoint(i, xh, yh, count, capacity, types, x, y, tx, ty)) {
            // A full array does not stop the loop; the other segments are still tried and the
            // status is returned at the end.
            result = RWB_KERNEL_FULL;
            continue;
        }
        ++*L;
        ++*CL;
        // The new point changes the run's tangents, which the next segment is measured by.
        splinetangents(F, L, CF, CL, types, x, y, tx, ty, o, ex, ey, h);
    }
    return result;
}

int restartcontour(const int *F, const int *L, int16_t *types, float *x, float *y)
{
    const int f = *F, l = *L;
    int16_t *T = types - 1;
    float *X = x - 1, *Y = y - 1;
    // Fewer than three points, an open contour or a closing point that is already a corner leave
    // nothing to move. Closed here means exactly equal coordinates.
    if (l - f < 2 || X[f] != X[l] || Y[f] != Y[l] || T[l] == 13)
        return 0;
    const int k = restartPoint(f, l, T, X, Y);
    if (k == 0)
        return 0;
    // The old start becomes an ordinary point, so it needs its real type before the rotation. The
    // closing duplicate at l stays out of it: with f = 1, l = 5, k = 3, points A B C D A turn into
    // C D A B and are closed again with C.
    T[f] = T[l];
    // The rotations index the arrays as passed, from 0.
    const int lo = f - 1, hi = l - 2, mid = k - 1;
    irotate(&lo, &hi, &mid, types);
    frotate(&lo, &hi, &mid, x);
    frotate(&lo, &hi, &mid, y);
    // The closing point has to take the new start's type before the start is marked 12.
    T[l] = T[f];
    X[l] = X[f];
    Y[l] = Y[f];
    T[f] = 12;
    return 0;
}

int mergeclosepoints(int *count, int16_t *types, float *x, float *y, const float *tolerance)
{
    if (*count < 2)
        return 0;
    int16_t *T = types - 1;
    float *X = x - 1, *Y = y - 1;
    const float t2 = *tolerance * *tolerance;
    int i = 1;
    while (i < *count) {
        const int j = i + 1;
        const float dx = X[j] - X[i], dy = Y[j] - Y[i], d2 = dx * dx + dy * dy;
        const int a = T[i], b = T[j], sum = a + b;
        bool merge = false;
        // Points of equal type merge when closer than the tolerance. Otherwise, at the tolerance
        // or below, the types must sum to at least 26 and the second must not be a start: 12 and
        // 14 merge, 12 and 13 stay apart.
        if (d2 <= t2) {
            if (a == b && d2 < t2)
                merge = true;
            else if (sum >= 26 && b != 12) {
                merge = true;
                if (b == 13)
                    T[i] = 13;
            }
        }
        if (!merge) {
            ++i;
            continue;
        }
        // Two tangent points lose the straight piece between them and become a curve point; a
        // curve point with a tangent point leaves a tangent point.
        if (sum == 30)
            T[i] = 14;
        else if (sum == 29)
            T[i] = 15;
        // Two starts in a row take the second one's position, so the following contour does not
        // move. Other pairs meet halfway: 10 and 12 give 11.
        if (sum == 24) {
            X[i] = X[j];
            Y[i] = Y[j];
        } else {
            X[i] = 0.5f * (X[i] + X[j]);
            Y[i] = 0.5f * (Y[i] + Y[j]);
        }
        // The contour's closing point follows a moved start, and a start
        // follows a moved closing point.
        int last = j;
        // last becomes the final point of the contour, found by the next start mark because no
        // contour table is at hand.
        while (last < *count && T[last + 1] != 12)
            ++last;
        if (T[i] == 12 && last > j) {
            X[last] = X[i];
            Y[last] = Y[i];
        }
        if (j == *count || T[j + 1] == 12) {
            int s = i;
            while (s > 1 && T[s] != 12)
                --s;
            if (T[s] == 12) {
                X[s] = X[i];
                Y[s] = Y[i];
            }
        }
        // i stays where it is, so the merged point is compared with its new successor as well.
        removeAt(j, count, T, X, Y);
    }
    return 0;
}

// Finds an extremum between points i and i + 1 from the signs of their tangents: flag 1 for x, 2
// for y, 3 for both, 0 for none. A tangent component of 0 at an end is no sign change, as the
// extremum is then at that point already. With flag 3 the y extremum is returned.
int curvesign(const int16_t *, const float *x, const float *y, const float *tx, const float *ty,
              const float *ex, const float *ey, const void *, const int *i, float *cx, float *cy,
              int *flag)
{
    const int a = *i - 1, b = *i;
    *flag = (tx[a] * tx[b] < 0 ? 1 : 0) + (ty[a] * ty[b] < 0 ? 2 : 0);
    if (*flag == 0)
        return 0;
    float xh, yh, r1, xm1, ym1, r2, xm2, ym2;
    int fail = 0;
    tangentcross(&x[a], &y[a], &tx[a], &ty[a], &x[b], &y[b], &tx[b], &ty[b], &xh, &yh, &r1, &xm1,
                 &ym1, &r2, &xm2, &ym2, &fail);
    if (fail) {
        *flag = 0;
        return 0;
    }
    if (*flag == 1) {
        // A sign change between tx and ex puts the extremum on the first circle, otherwise it is
        // on the second. The direction of travel picks the side: centre x 0, radius 10 and ty
        // above 0 give cx = 10.
        if (tx[a] * ex[a] <= 0) {
            *cx = xm1 + (ty[a] < 0 ? -1 : 1) * r1;
            *cy = ym1;
        } else {
            *cx = xm2 + (ey[a] < 0 ? -1 : 1) * r2;
            *cy = ym2;
        }
        return 0;
    }
    if (ty[a] * ey[a] <= 0) {
        *cx = xm1;
        *cy = ym1 - (tx[a] < 0 ? -1 : 1) * r1;
    } else {
        *cx = xm2;
        *cy = ym2 - (ex[a] < 0 ? -1 : 1) * r2;
    }
    return 0;
}

namespace {

// Moves c one unit away from the end coordinate v when they round alike.
void keepOff(float &c, float v)
{
    // With v = 100, c = 100.3 rounds alike and becomes 101; c equal to v goes down to 99.
    if (rwbRound(c) == rwbRound(v))
        c = c > v ? v + 1 : v - 1;
}

void moveTo(int k, float cx, float cy, float *X, float *Y)
{
    X[k] = cx;
    Y[k] = cy;
}

} // namespace

// Either moves a nearby curve point onto the extremum (cx, cy), inserts a new one after i, or
// leaves the outline alone. cx and cy may come back shifted off the end coordinates.
int extremainsert(int16_t *types, float *x, float *y, float *cx, float *cy, const int *i,
                  const int *capacity, int *count, int16_t *table, const int *, int *L,
                  const int *contour, int *CF, int *CL, int *margin, const int *mode)
{
    int16_t *T = types - 1;
    float *X = x - 1, *Y = y - 1;
    const int a = *i, b = *i + 1;
    if (a < 1 || b > *count)
        return 0;
    // The foot of c on the chord, by the perpendicular through c.
    const float dx = X[b] - X[a], dy = Y[b] - Y[a];
    const float len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0))
        return 0;
    // The second point of the perpendicular lies 5000 units from c, along the chord direction
    // turned by a right angle.
    const float px = *cx - 5000 * dy / len, py = *cy + 5000 * dx / len;
    float fx, fy;
    int cut = 1;
    linecut(&X[a], &Y[a], &X[b], &Y[b], cx, cy, &px, &py, &fx, &fy, &cut);
    if (cut != 0)
        return 0;
    // The foot's distance from a in percent of the chord: 30 units on a chord of 120 give 25.
    const float p = std::hypot(fx - X[a], fy - Y[a]) * 100 / len;
    // A margin above 50 is mirrored, 80 to 20, so that the range from m to 100 - m is not empty.
    // The caller's value changes with it.
    if (*margin > 50)
        *margin = 100 - *margin;
    const float m = float(*margin);
    const bool inside = m <= p && p <= 100 - m;
    // An extremum that shares a rounded coordinate with an end would add nothing there, so no
    // point is made.
    if (inside && (rwbRound(X[a]) == rwbRound(*cx) || rwbRound(X[b]) == rwbRound(*cx) ||
                   rwbRound(Y[a]) == rwbRound(*cy) || rwbRound(Y[b]) == rwbRound(*cy)))
        return 0;
    keepOff(*cx, X[a]);
    keepOff(*cx, X[b]);
    keepOff(*cy, Y[a]);
    keepOff(*cy, Y[b]);
    // In mode 1 only the position is adjusted, and points and table stay as they are.
    if (*mode == 1)
        return 0;
    if (p < m) {
        if (T[a] == 14) {
            moveTo(a, *cx, *cy, X, Y);
            return 0;
        }
        // Start and closing point are the same place, so both move or the contour would open.
        if (T[a] == 12 && T[*CL] == 14) {
            moveTo(a, *cx, *cy, X, Y);
            moveTo(*CL, *cx, *cy, X, Y);
            return 0;
        }
        // Within 5 percent of an inner point that is no curve point the extremum is dropped. From
        // 5 percent up to the margin, or beside a start that cannot move, a point is still
        // inserted below.
        if (T[a] != 12 && p < 5)
            return 0;
    } else if (p > 100 - m) {
        if (T[b] == 14) {
            moveTo(b, *cx, *cy, X, Y);
            if (b == *CL)
                moveTo(*CF, *cx, *cy, X, Y);
            return 0;
        }
        if (p > 95)
            return 0;
    }
    // The tangents are not passed, so placeExtremum has to shift them.
    if (!insertCurvePoint(a, *cx, *cy, count, capacity, types, x, y, nullptr, nullptr))
        return RWB_KERNEL_FULL;
    // When the table cannot be rebuilt the new point, at b, is taken out again, which keeps points
    // and count as they were.
    if (!rebuildTable(types, count, table)) {
        removeAt(b, count, T, X, Y);
        return RWB_KERNEL_FULL;
    }
    ++*L;
    int sense, nesting, status = 0;
    // The contour bounds are read again from the new table, since the insertion moved its end.
    zr4poi(table, contour, &sense, &nesting, CF, CL, &status);
    return 0;
}

namespace {

// The arrays of one outline under preparation, numbered from 1 by the
// kernels.
struct Prep {
    int16_t *types;
    float *x, *y, *tx, *ty, *o, *ex, *ey, *h;
    int16_t *table;
    int *count;
    const int *capacity;
};

int retangent(const Prep &a, const int *F, const int *L, const int *CF, const int *CL)
{
    return splinetangents(F, L, CF, CL, a.types, a.x, a.y, a.tx, a.ty, a.o, a.ex, a.ey, a.h);
}

// extremainsert, keeping the tangents with their points when a point went
// in (the run's tangents are recomputed next, but a preset end tangent is
// read from its point's slot).
int placeExtremum(const Prep &a, float cx, float cy, int i, const int *F, int *L,
                  const int *contour, int *CF, int *CL, int *margin, const int *mode)
{
    // extremainsert may also move a point or do nothing; only a higher count shows that the
    // tangents need shifting.
    const int before = *a.count;
    const int status = extremainsert(a.types, a.x, a.y, &cx, &cy, &i, a.capacity, a.count,
                                     a.table, F, L, contour, CF, CL, margin, mode);
    if (*a.count > before)
        shiftTangents(i, before, a.tx, a.ty);
    return status;
}

bool extremumAt(const Prep &a, int i, float &cx, float &cy)
{
    int flag = 0;
    curvesign(a.types, a.x, a.y, a.tx, a.ty, a.ex, a.ey, nullptr, &i, &cx, &cy, &flag);
    return flag != 0;
}

} // namespace

int bezcontrols(const int *F, int *L, int *CF, int *CL, int16_t *types, float *x, float *y,
                float *tx, float *ty, float *o, float *ex, float *ey, float *h,
                const int *contour, int16_t *table, int *count, const int *capacity, int *margin,
                const int *mode, const void *)
{
    const Prep a{types, x, y, tx, ty, o, ex, ey, h, table, count, capacity};
    const float *X = x - 1, *Y = y - 1, *TX = tx - 1;
    if (*F < 1 || *F >= *L || *L > *count)
        return 0;
    if (*L - *F == 2 && X[*F] == X[*L] && Y[*F] == Y[*L])
        return 0;
    int result = 0;
    // A later success does not clear an earlier failure.
    auto note = [&](int status) {
        if (status != 0)
            result = status;
    };
    // When the run is a whole contour, its first and last segments meet at the start. If both hold
    // an extremum, the two positions are found before either goes in, and the last is placed first
    // so that the first segment keeps its index. Margin 0 keeps an extremum with its foot on the
    // chord from moving the shared point.
    if (*F == *CF && *L == *CL) {
        float fx, fy, lx, ly;
        if (extremumAt(a, *F, fx, fy) && extremumAt(a, *L - 1, lx, ly)) {
            int zero = 0;
            note(placeExtremum(a, lx, ly, *L - 1, F, L, contour, CF, CL, &zero, mode));
            zero = 0;
            note(placeExtremum(a, fx, fy, *F, F, L, contour, CF, CL, &zero, mode));
            note(retangent(a, F, L, CF, CL));
        }
    }
    // New points change the tangents and may uncover further extrema, so passes repeat while an
    // inner turning point has a slanted tangent, at most 10 times.
    for (int pass = 0; pass < 10; ++pass) {
        for (int i = *F; i < *L; ++i) {
            float cx, cy;
            if (!extremumAt(a, i, cx, cy))
                continue;
            note(placeExtremum(a, cx, cy, i, F, L, contour, CF, CL, margin, mode));
            // The next segment is judged by its tangents, so they are recomputed after each
            // placement.
            note(retangent(a, F, L, CF, CL));
        }
        if (*mode == 1)
            break;
        bool again = false;
        for (int i = *F + 1; i <= *L - 1 && !again; ++i)
            again = missedExtremum(i, X, Y, TX);
        if (!again)
            break;
    }
    return result;
}

int zrtobe_prepare(float *x, float *y, int16_t *types, float *tx, float *ty, float *o, float *ex,
                   float *ey, float *h, float *header, int16_t *table, const int *capacity,
                   const int *mode, int *count, int *margin)
{
    const Prep a{types, x, y, tx, ty, o, ex, ey, h, table, count, capacity};
    const int16_t *T = types - 1;
    // The old box is kept for the bearings, since the header fields are overwritten below.
    const float oldXmin = header[RWB_H_XMIN], oldXmax = header[RWB_H_XMAX];
    const int contours = rwbContourTotal(table);
    int result = 0;
    for (int c = 1; c <= contours; ++c) {
        int sense, nesting, cf, cl, status = 0;
        zr4poi(table, &c, &sense, &nesting, &cf, &cl, &status);
        if (status != 0 || cf < 1 || cl > *count)
            continue;
        for (int cur = cf; cur < cl;) {
            // j runs over the curve points to the end of the run. Types 12, 14, 14, 13, 13 give
            // the run 1 to 4; from 4 to 5 there is no curve point between, so that straight piece
            // is skipped.
            int j = cur + 1;
            while (j < cl && T[j] == 14)
                ++j;
            if (T[j - 1] != 14) {
                cur = j;
                continue;
            }
            const int f = cur;
            int l = j;
            if (retangent(a, &f, &l, &cf, &cl) != 0)
                result = RWB_KERNEL_FULL;
            if (splineinsert(&f, &l, &cf, &cl, types, x, y, tx, ty, o, ex, ey, h, count,
                             capacity) != 0)
                result = RWB_KERNEL_FULL;
            // splineinsert does not touch the table, and bezcontrols reads contour bounds from it
            // after an insertion.
            if (!rebuildTable(types, count, table))
                result = RWB_KERNEL_FULL;
            if (bezcontrols(&f, &l, &cf, &cl, types, x, y, tx, ty, o, ex, ey, h, &c, table, count,
                            capacity, margin, mode, nullptr) != 0)
                result = RWB_KERNEL_FULL;
            // l has grown with the inserted points, so the walk resumes at the old end of the run.
            cur = l;
        }
    }
    // Starts move only after all runs are done, because restartcontour does not carry the tangents
    // along.
    for (int c = 1; c <= contours; ++c) {
        int sense, nesting, cf, cl, status = 0;
        zr4poi(table, &c, &sense, &nesting, &cf, &cl, &status);
        if (status == 0 && cf >= 1 && cl <= *count)
            restartcontour(&cf, &cl, types, x, y);
    }
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    minmax(types, x, count, &xmin, &xmax);
    minmax(types, y, count, &ymin, &ymax);
    header[RWB_H_XMIN] = xmin;
    header[RWB_H_XMAX] = xmax;
    header[RWB_H_YMIN] = ymin;
    header[RWB_H_YMAX] = ymax;
    // Bearings give way as the box grows. Box 50 to 500 with bearings 50 and 30 becoming 40 to 510
    // leaves 40 and 20, and the advance stays 530.
    header[RWB_H_LSB] += xmin - oldXmin;
    header[RWB_H_RSB] += oldXmax - xmax;
    header[RWB_H_XSIZE] = xmax - xmin;
    header[RWB_H_WIDTH] = header[RWB_H_LSB] + header[RWB_H_XSIZE] + header[RWB_H_RSB];
    header[RWB_H_POINT_COUNT] = float(*count);
    return result;
}
