/*
 * Gives two matched contours the same number of points, so that equal point numbers correspond.
 * seglist_startrotate first turns both contours to their start pair; seglist_equalize then walks
 * list 1 in order and hands each matched pair or unmatched run to the copy or spread routines.
 * These insert through openAfter, which moves the point arrays and also rewrites the shared
 * seg.anf and seg.end, so a segment bound read before an insertion may be stale after it. The walk
 * runs from low to high numbers: whatever lies before the current junction is already equal, and
 * the checks for equal starts rest on that. khead_setcount afterwards carries a contour's new
 * count into the contour table.
 */
#include "zrequalize.h"

#include "segmentlists.h"
#include "rungeometry.h"
#include "rwbcontours.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The partner entry carries a code in its thousands; the remainder is the segment number in list
// 2, so 3007 gives 7.
int partnerOf(int s) { return seg.partner[s] % 1000; }

int16_t larger(int16_t a, int16_t b) { return std::max(a, b); }

// The type two corresponding points get: the stronger of the two.
void alignTypes(ZrSide *a, int i, ZrSide *b, int j)
{
    if (i < 1 || j < 1 || i > *a->count || j > *b->count)
        return;
    // A contour's start keeps its mark.
    if (a->types[i - 1] == 12 || b->types[j - 1] == 12)
        return;
    // Stronger means the larger number: 13 against 15 leaves 15 on both sides.
    const int16_t t = larger(a->types[i - 1], b->types[j - 1]);
    a->types[i - 1] = b->types[j - 1] = t;
}

// Opens k slots behind point pos; the list's segments from fromseg on move
// up by k, earlier ones that reach beyond pos grow.
bool openAfter(ZrSide *z, int pos, int k, int lf, int ll, int fromseg)
{
    if (k <= 0)
        return true;
    // Tested before anything moves, so a refusal leaves points and segments as they were.
    if (*z->count + k > z->capacity || pos < 1 || pos > *z->count)
        return false;
    // With 10 points, pos 4 and k 2, points 5..10 move to 7..12, and the caller has to fill 5 and
    // 6.
    const int from = pos + 1, n = *z->count - pos, to = pos + 1 + k;
    // The arrival tangent of a corner at pos + 1 sits in the two work
    // entries before it, which the shift leaves behind.
    const float w0 = pos >= 2 ? z->work[pos - 2] : 0, w1 = z->work[pos - 1];
    if (n > 0)
        shiftrun(z->types, z->x, z->y, z->tx, z->ty, z->work, z->cdx, z->cdy, z->clen, &from, &n,
                 &to);
    if (n > 0) {
        // The old point pos + 1 is now pos + 1 + k. For pos 4 and k 2 the values saved from
        // work[2] and work[3] go to work[4] and work[5].
        z->work[pos + k - 2] = w0;
        z->work[pos + k - 1] = w1;
    }
    *z->count += k;
    *z->last += k;
    for (int s = lf; s <= ll; ++s) {
        // These move even when they start at pos itself: a segment that began at the junction must
        // begin behind the new points, not in front of them.
        if (s >= fromseg) {
            seg.anf[s] += k;
            seg.end[s] += k;
        } else if (seg.end[s] > pos) {
            // An earlier segment that spans pos only gets longer; its start moves too only if it
            // also lies beyond pos.
            seg.end[s] += k;
            if (seg.anf[s] > pos)
                seg.anf[s] += k;
        }
    }
    return true;
}

// Copies every array but work; to and from are point numbers counted from 1.
void copyPoint(ZrSide *z, int to, int from)
{
    z->types[to - 1] = z->types[from - 1];
    z->x[to - 1] = z->x[from - 1];
    z->y[to - 1] = z->y[from - 1];
    z->tx[to - 1] = z->tx[from - 1];
    z->ty[to - 1] = z->ty[from - 1];
    z->cdx[to - 1] = z->cdx[from - 1];
    z->cdy[to - 1] = z->cdy[from - 1];
    z->clen[to - 1] = z->clen[from - 1];
}

// Receiver r gets n - m copies of its point m, typed as the other side's
// points m + 1 .. n.
int copies(ZrSide *r, ZrSide *o, int m, int n, int fromseg, int lf, int ll, int *status)
{
    *status = 0;
    // Point m is the junction on both sides. With m 5 and n 8 the receiver gets three copies,
    // numbered 6 to 8.
    const int k = n - m;
    if (k <= 0)
        return 0;
    if (m < *r->first || m > *r->last || m < *o->first || n > *o->last) {
        *status = kZrJunctionMismatch;
        return 0;
    }
    // Checked ahead of alignTypes, so that running out of room changes no type.
    if (*r->count + k > r->capacity) {
        *status = kZrCapacity;
        return 0;
    }
    alignTypes(r, m, o, m);
    // The chord length leaving m has to be read now, because the loop below sets it to zero.
    const float step = r->clen[m - 1];
    if (!openAfter(r, m, k, lf, ll, fromseg)) {
        *status = kZrCapacity;
        return 0;
    }
    // The copies coincide, so the chords between them have length 0 and the last copy inherits the
    // real step. For m 5 and k 3, clen[4] to clen[6] become 0 and clen[7] gets step. A 12 turns
    // into 13, since a start mark inside the contour would begin a new one.
    for (int i = 1; i <= k; ++i) {
        copyPoint(r, m + i, m);
        r->types[m + i - 1] = o->types[m + i - 1] == 12 ? 13 : o->types[m + i - 1];
        r->clen[m + i - 2] = 0;
    }
    r->clen[m + k - 1] = step;
    // Where both contours go on after the last copy, the point at m + k on each side takes the
    // larger of its own type and that of its next neighbour.
    if (m + k + 1 <= *r->last && m + k + 1 <= *o->last) {
        const int16_t t = larger(r->types[m + k - 1], r->types[m + k]);
        if (r->types[m + k - 1] != 12)
            r->types[m + k - 1] = t;
        const int16_t u = larger(o->types[m + k - 1], o->types[m + k]);
        if (o->types[m + k - 1] != 12)
            o->types[m + k - 1] = u;
    }
    return 0;
}

// Cumulative relative arc lengths at points b..e of a side (entry 0 is 0,
// entry e - b is 1).
std::vector<float> fractions(const ZrSide *z, int b, int e)
{
    // Chord lengths 1 and 3 give 0, 0.25, 1. Negative lengths count as zero.
    std::vector<float> f(size_t(e - b + 1), 0.0f);
    float total = 0;
    for (int p = b; p < e; ++p)
        total += std::max(z->clen[p - 1], 0.0f);
    float run = 0;
    for (int p = b; p < e; ++p) {
        run += std::max(z->clen[p - 1], 0.0f);
        // A run without any length is divided evenly by point number, which avoids 0 / 0.
        f[size_t(p - b + 1)] = total > 0 ? run / total : float(p - b + 1) / float(e - b);
    }
    return f;
}

// Holds an interpolated point while the arrays it came from are moved and overwritten.
struct NewPoint {
    float x, y, tx, ty;
};

// Evaluates the fitted curve at fraction f of the chord that starts at the given point. It reads
// the arrays as they stand, so callers use it before they open a gap.
NewPoint pointAt(const ZrSide *z, int chord, float f)
{
    NewPoint p{};
    arcpoints(&chord, &chord, &chord, &f, z->types, z->x, z->y, z->tx, z->ty, z->work, z->cdx,
              z->cdy, z->clen, &p.x, &p.y, &p.ty, &p.tx);
    return p;
}

// Renews length and direction of the chords starting at b..e-1 from the coordinates. A chord of no
// length gets the direction (1, 0) instead of a division by zero.
void chords(ZrSide *z, int b, int e)
{
    for (int p = std::max(b, 1); p < e && p < *z->count; ++p) {
        const float dx = z->x[p] - z->x[p - 1], dy = z->y[p] - z->y[p - 1];
        const float len = std::sqrt(dx * dx + dy * dy);
        z->clen[p - 1] = len;
        z->cdx[p - 1] = len > 0 ? dx / len : 1;
        z->cdy[p - 1] = len > 0 ? dy / len : 0;
    }
}

} // namespace

int seglist_startrotate(const int *start1, const int *start2, ZrSide *a, ZrSide *b, const int *f1,
                        const int *l1, const int *f2, const int *l2)
{
    // The lists are rotated before the points, because turn takes the new start point from the
    // first segment of each list.
    seglist_rotate(f1, l1, start1);
    seglist_rotate(f2, l2, start2);
    auto turn = [](ZrSide *z, int lf, int ll) {
        const int F = *z->first, L = *z->last, span = L - F;
        if (span < 1 || lf > ll)
            return;
        // L and F are the same place. Renaming a start at L to F lets a contour that already
        // starts there pass the next test without a rotation.
        for (int s = lf; s <= ll; ++s) {
            if (seg.anf[s] == L)
                seg.anf[s] = F;
            if (seg.end[s] == L && s == lf)
                seg.end[s] = F;
        }
        const int m = seg.anf[lf];
        if (m == F || m < F || m > L)
            return;
        // The closing point repeats the start: rotate the distinct points.
        const int16_t closing = z->types[L - 1];
        // The old start is about to become an inner point and must lose its 12; it takes the
        // closing point's type, or 13 if that is 12 too.
        z->types[F - 1] = closing == 12 ? 13 : closing;
        // With F 1, L 9 and m 4 the order becomes 4..8, 1..3; the closing point 9 stays out of the
        // rotation.
        auto rot = [&](auto *v) { std::rotate(v + F - 1, v + m - 1, v + L - 1); };
        rot(z->types);
        rot(z->x);
        rot(z->y);
        rot(z->tx);
        rot(z->ty);
        rot(z->work);
        rot(z->cdx);
        rot(z->cdy);
        rot(z->clen);
        // Copied before F is marked 12, so the closing point keeps the real type of the new start.
        copyPoint(z, L, F);
        z->types[F - 1] = 12;
        const int shift = m - F;
        for (int s = lf; s <= ll; ++s)
            for (int *p : {&seg.anf[s], &seg.end[s]}) {
                // In the same example shift is 3 and span 8: point 6 becomes 3, point 2 becomes -1
                // and wraps to 7. A segment 2..4 turns into 7..1, and the loop below makes its end
                // 9.
                int v = *p - shift;
                if (v < F)
                    v += span;
                *p = v;
            }
        // A segment that now closes the contour ends at its last point.
        for (int s = lf; s <= ll; ++s)
            if (seg.end[s] < seg.anf[s] && seg.end[s] == F)
                seg.end[s] = L;
    };
    turn(a, *f1, *l1);
    turn(b, *f2, *l2);
    return 0;
}

// Contour 2 receives: points m + 1 to n of contour 1 have only the junction m opposite them.
int seglist_copypoints_2(ZrSide *a, ZrSide *b, const int *m, const int *n, const int *fromseg,
                         const int *f2, const int *l2, int *status)
{
    return copies(b, a, *m, *n, *fromseg, *f2, *l2, status);
}

// The mirror case: contour 1 receives, and n counts on contour 2.
int seglist_copypoints_1(ZrSide *a, ZrSide *b, const int *m, const int *n, const int *fromseg,
                         const int *f1, const int *l1, int *status)
{
    return copies(a, b, *m, *n, *fromseg, *f1, *l1, status);
}

int seglist_spreadcurve(ZrSide *a, ZrSide *b, const int *s, const int *t, const int *f1,
                        const int *l1, const int *f2, const int *l2, int *status)
{
    *status = 0;
    // Both segments must start at the same point number, which holds only if everything before
    // them has been equalized.
    if (seg.anf[*s] != seg.anf[*t]) {
        *status = kZrStartMismatch;
        return 0;
    }
    alignTypes(a, seg.anf[*s], b, seg.anf[*t]);
    const int span1 = seg.end[*s] - seg.anf[*s], span2 = seg.end[*t] - seg.anf[*t];
    if (span1 == span2)
        return 0;
    if (span1 > kZrMaxSpan || span2 > kZrMaxSpan) {
        *status = kZrCapacity;
        return 0;
    }
    const bool firstShorter = span1 < span2;
    ZrSide *shortSide = firstShorter ? a : b, *longSide = firstShorter ? b : a;
    const int ss = firstShorter ? *s : *t, ls = firstShorter ? *t : *s;
    const int lf = firstShorter ? *f1 : *f2, ll = firstShorter ? *l1 : *l2;
    const int nS = std::min(span1, span2), nL = std::max(span1, span2), diff = nL - nS;
    if (*shortSide->count + diff > shortSide->capacity) {
        *status = kZrCapacity;
        return 0;
    }
    const int bS = seg.anf[ss], bL = seg.anf[ls];
    // Both runs are measured before any change. The longer one supplies the positions, the shorter
    // one the curve to sample.
    const std::vector<float> fs = fractions(shortSide, bS, bS + nS);
    const std::vector<float> fl = fractions(longSide, bL, bL + nL);
    std::vector<NewPoint> made;
    for (int j = 1; j < nL; ++j) {
        const float r = fl[size_t(j)];
        int k = 0;
        // Finds the chord of the short run that contains r; k stops at nS - 1 so that entry k + 1
        // exists. With fractions 0, 0.4, 1 and r 0.7, k is 1 and f is 0.5.
        while (k + 1 < nS && fs[size_t(k + 1)] <= r)
            ++k;
        const float lo = fs[size_t(k)], hi = fs[size_t(k + 1)];
        const float f = hi > lo ? (r - lo) / (hi - lo) : 0;
        made.push_back(pointAt(shortSide, bS + k, f));
    }
    // Room in front of the end point, then the interior written afresh.
    const int endS = seg.end[ss];
    // The gap opens before the end point, which therefore keeps its data and moves up; later
    // segments move as a whole.
    int fromseg = ss + 1;
    if (!openAfter(shortSide, endS - 1, diff, lf, ll, fromseg)) {
        *status = kZrCapacity;
        return 0;
    }
    // openAfter has already grown this segment, as it reaches beyond endS - 1; assigning the sum,
    // not adding again, keeps the value right.
    seg.end[ss] = endS + diff;
    // The old inner points are overwritten as well: with spans 2 and 4, points bS + 1 to bS + 3
    // are all new.
    for (int j = 1; j < nL; ++j) {
        const int p = bS + j;
        const NewPoint &q = made[size_t(j - 1)];
        shortSide->types[p - 1] = 14;
        shortSide->x[p - 1] = q.x;
        shortSide->y[p - 1] = q.y;
        shortSide->tx[p - 1] = q.tx;
        shortSide->ty[p - 1] = q.ty;
    }
    chords(shortSide, bS, bS + nL);
    return 0;
}

// Merges the points of two runs by relative length, keeping i1 and i2 equal. Positions 0, 0.5, 1
// against 0, 0.25, 1 end as 0, 0.25, 0.5, 1 on both: run 1 takes a point at 0.25, then run 2 one
// at 0.5.
int seglist_spreadpoints(ZrSide *a, ZrSide *b, const int *a1, const int *e1, const int *a2,
                         const int *e2, const int *f1, const int *l1, const int *f2,
                         const int *l2, int *status)
{
    *status = 0;
    if (*a1 != *a2) {
        *status = kZrRunEnd;
        return 0;
    }
    alignTypes(a, *a1, b, *a2);
    int end1 = *e1, end2 = *e2;
    float T1 = 0, T2 = 0;
    for (int p = *a1; p < end1; ++p)
        T1 += std::max(a->clen[p - 1], 0.0f);
    for (int p = *a2; p < end2; ++p)
        T2 += std::max(b->clen[p - 1], 0.0f);
    // The totals are divisors below; the negated test also stops a NaN.
    if (!(T1 > 0) || !(T2 > 0)) {
        *status = kZrRunEnd;
        return 0;
    }
    int i1 = *a1, i2 = *a2;
    float p1 = 0, p2 = 0;
    const float eps = 1e-4f;
    auto insert = [&](ZrSide *z, int i, float f, ZrSide *other, int oi, int lf, int ll) {
        if (*z->count + 1 > z->capacity)
            return false;
        const NewPoint q = pointAt(z, i, f);
        const float step = z->clen[i - 1];
        // The first segment starting beyond i; the default ll + 1 means that none moves whole and
        // a segment around i just grows.
        int fromseg = ll + 1;
        for (int s = lf; s <= ll; ++s)
            if (seg.anf[s] > i) {
                fromseg = s;
                break;
            }
        if (!openAfter(z, i, 1, lf, ll, fromseg))
            return false;
        z->types[i] = other->types[oi - 1] == 12 ? 13 : other->types[oi - 1];
        z->x[i] = q.x;
        z->y[i] = q.y;
        z->tx[i] = q.tx;
        z->ty[i] = q.ty;
        // The two parts add up to the old step, so the totals T1 and T2 stay valid after an
        // insertion.
        z->clen[i - 1] = step * f;
        z->clen[i] = step * (1 - f);
        return true;
    };
    while (i1 < end1 && i2 < end2) {
        const float q1 = p1 + std::max(a->clen[i1 - 1], 0.0f) / T1;
        const float q2 = p2 + std::max(b->clen[i2 - 1], 0.0f) / T2;
        // Positions this close count as the same point; otherwise rounding would insert a near
        // duplicate.
        if (std::fabs(q1 - q2) <= eps) {
            ++i1;
            ++i2;
            p1 = q1;
            p2 = q2;
            alignTypes(a, i1, b, i2);
        } else if (q1 < q2) {
            // Run 2's step reaches further: it takes a point at run 1's position.
            const float f = (q1 - p2) / (q2 - p2);
            if (!insert(b, i2, f, a, i1 + 1, *f2, *l2)) {
                *status = kZrCapacity;
                return 0;
            }
            ++end2;
            ++i1;
            ++i2;
            p1 = p2 = q1;
        } else {
            // The share of run 1's current step at which run 2's point falls: from 0 to 0.5 with
            // q2 0.25, f is 0.5.
            const float f = (q2 - p1) / (q1 - p1);
            if (!insert(a, i1, f, b, i2 + 1, *f1, *l1)) {
                *status = kZrCapacity;
                return 0;
            }
            ++end1;
            ++i1;
            ++i2;
            p1 = p2 = q2;
        }
    }
    // Both runs must finish together; a rest on one side means the numbers of points still differ.
    if (i1 != end1 || i2 != end2)
        *status = kZrRunEnd;
    return 0;
}

// Chooses the treatment by the two segment kinds, with a marked segment handled as a curve.
// Corners and inflections are single points, so opposite anything longer they are repeated.
int seglist_pairpoints(ZrSide *a, ZrSide *b, const int *s, const int *t, const int *f1,
                       const int *l1, const int *f2, const int *l2, int *status)
{
    *status = 0;
    const int m = seg.anf[*s];
    if (m != seg.anf[*t]) {
        *status = kZrStartMismatch;
        return 0;
    }
    auto kind = [](int art) { return art == SEG_MARKED ? SEG_CURVE : art; };
    const int ks = kind(seg.art[*s]), kt = kind(seg.art[*t]);
    const bool pointS = ks == SEG_CORNER || ks == SEG_INFLECTION;
    const bool pointT = kt == SEG_CORNER || kt == SEG_INFLECTION;
    // One point on each side needs no insertion; the inflection takes the corner's type unless it
    // is the contour's start.
    if (pointS && pointT) {
        if (ks == SEG_CORNER && kt == SEG_INFLECTION && b->types[m - 1] != 12)
            b->types[m - 1] = a->types[m - 1];
        if (ks == SEG_INFLECTION && kt == SEG_CORNER && a->types[m - 1] != 12)
            a->types[m - 1] = b->types[m - 1];
        return 0;
    }
    if (pointS) {
        // Segments after s must move behind the copies, hence from is s + 1, while s itself stays
        // at the junction.
        int n = seg.end[*t], from = *s + 1;
        seglist_copypoints_1(a, b, &m, &n, &from, f1, l1, status);
        return 0;
    }
    if (pointT) {
        int n = seg.end[*s], from = *t + 1;
        seglist_copypoints_2(a, b, &m, &n, &from, f2, l2, status);
        return 0;
    }
    if (ks == SEG_LINE && kt == SEG_LINE) {
        alignTypes(a, m, b, m);
        return 0;
    }
    if (ks == SEG_LINE || kt == SEG_LINE) {
        // The line's start takes the curve's type.
        if (m > 0 && a->types[m - 1] != 12 && b->types[m - 1] != 12) {
            if (ks == SEG_LINE)
                a->types[m - 1] = b->types[m - 1];
            else
                b->types[m - 1] = a->types[m - 1];
        }
        // A curve of a single chord has no inner points to pass on, so nothing is spread.
        const int curveSpan = ks == SEG_LINE ? seg.end[*t] - seg.anf[*t] : seg.end[*s] - seg.anf[*s];
        if (curveSpan > 1)
            seglist_spreadcurve(a, b, s, t, f1, l1, f2, l2, status);
        return 0;
    }
    seglist_spreadcurve(a, b, s, t, f1, l1, f2, l2, status);
    return 0;
}

int seglist_equalize(ZrSide *a, ZrSide *b, const int *f1, const int *l1, const int *f2,
                     const int *l2, int *status)
{
    *status = 0;
    // prev is the last segment of list 2 dealt with, run the first of a series of unmatched ones
    // in list 1, 0 when there is none.
    int prev = *f2 - 1, run = 0, st = 0;
    // Settles segments r1..e1 of list 1 against r2..e2 of list 2. An empty second run or one that
    // is a single point is answered by copies, one segment on each side is treated as a pair, and
    // longer runs are merged by length.
    auto handleRun = [&](int r1, int e1, int r2, int e2, int fromseg1) {
        const int m = seg.anf[r1];
        if (r2 > e2) {
            int n = seg.end[e1], from = r2;
            seglist_copypoints_2(a, b, &m, &n, &from, f2, l2, &st);
        } else if (r1 == e1 && r2 == e2) {
            seglist_pairpoints(a, b, &r1, &r2, f1, l1, f2, l2, &st);
        } else if (seg.anf[r1] == seg.end[e1]) {
            int n = seg.end[e2], from = fromseg1;
            seglist_copypoints_1(a, b, &m, &n, &from, f1, l1, &st);
        } else if (seg.anf[r2] == seg.end[e2]) {
            int n = seg.end[e1], from = e2 + 1;
            seglist_copypoints_2(a, b, &m, &n, &from, f2, l2, &st);
        } else {
            int a1 = seg.anf[r1], x1 = seg.end[e1], a2 = seg.anf[r2], x2 = seg.end[e2];
            seglist_spreadpoints(a, b, &a1, &x1, &a2, &x2, f1, l1, f2, l2, &st);
        }
    };
    for (int s = *f1; s <= *l1 && st == 0; ++s) {
        const int t = seg.partner[s] ? partnerOf(s) : 0;
        // Partners have to rise: one at or before prev would lead backwards, so it counts as
        // unmatched, as does an entry of 0.
        if (t <= prev || t > *l2) {
            if (run == 0)
                run = s;
            // No match can follow, so the open run takes all that remains of list 2; setting prev
            // to the end keeps the step after the loop from handling it again.
            if (s == *l1) {
                handleRun(run, s, prev + 1, *l2, *l1 + 1);
                prev = *l2;
            }
            continue;
        }
        // The gap before the match comes first, since only then do s and t start at the same
        // number. With partners 1, 0, 4, segment 2 is settled against 2..3 before 3 meets 4.
        if (run) {
            handleRun(run, s - 1, prev + 1, t - 1, s);
            run = 0;
        } else if (t - 1 >= prev + 1) {
            // Only list 2 has segments in the gap: contour 1 repeats its junction point, and its
            // segments from s on move up.
            int m = seg.anf[prev + 1], n = seg.end[t - 1], from = s;
            seglist_copypoints_1(a, b, &m, &n, &from, f1, l1, &st);
        }
        if (st == 0)
            seglist_pairpoints(a, b, &s, &t, f1, l1, f2, l2, &st);
        prev = t;
    }
    if (st == 0 && prev < *l2) {
        // Segments of list 2 left after the last match; from lies past list 1, so none of its
        // segments is moved as a whole.
        int m = seg.anf[prev + 1], n = seg.end[*l2], from = *l1 + 1;
        seglist_copypoints_1(a, b, &m, &n, &from, f1, l1, &st);
    }
    if (st == 0 && *a->last >= 1 && *b->last >= 1) {
        // The walk aligns types at segment starts, so the closing points are matched here, each
        // found through its own last.
        const int16_t ta = a->types[*a->last - 1], tb = b->types[*b->last - 1];
        if (ta != tb && ta != 12 && tb != 12)
            a->types[*a->last - 1] = b->types[*b->last - 1] = larger(ta, tb);
    }
    if (st != 0)
        *status = kZrWalkFailed;
    return 0;
}

int khead_setcount(const int *k, const int *ncontours, const int *first, const int *last,
                   const int *total, float *header, int16_t *table)
{
    const int count = *last - *first + 1;
    // Two words precede the records of six words each, so contour 3 starts at table[14].
    int16_t *rec = table + 2 + 6 * (*k - 1);
    // Read as unsigned, so that a count above 32767 does not turn negative.
    const int old = uint16_t(rec[5]);
    if (count != old) {
        rec[5] = int16_t(count);
        const int diff = count - old;
        // Addresses advance by two for each point: a count going from 10 to 13 moves every later
        // contour by 6. An unchanged count leaves the table untouched.
        for (int c = *k + 1; c <= *ncontours; ++c) {
            int16_t *r = table + 2 + 6 * (c - 1);
            rwbSplitWords(rwbJoinWords(r) + 2 * diff, r);
        }
    }
    if (header)
        header[7] = float(*total);
    return 0;
}
