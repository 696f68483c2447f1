/*
 * Aligns two outlines contour by contour so that points with the same number can be matched. One
 * step reverses contours of the second outline, another rotates the point arrays to a new start,
 * and the last ones trim the segment lists and insert points. The segment steps share the global
 * record seg, where list 1 and list 2 lie one behind the other, so each pair of lists overwrites
 * the one before. kxy_contour fills seg with ZR point numbers, while kxy_insertpoints uses its
 * bounds as BE point numbers and needs lists made on the BE arrays.
 */
#include "bestartpoint.h"

#include "contouridentify.h"
#include "segmentlists.h"
#include "segmentmatch.h"
#include "pointarrays.h"
#include "segmentequalize.h"
#include "rwbcontours.h"
#include "rwbgeometry.h"
#include "rwbkernels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// False when k is not in the table or its points do not lie within 1..npoints. With k out of
// range, first and last stay unset, so callers must test the result before they use them.
bool contourRange(const int16_t *table, int k, int npoints, int *first, int *last)
{
    if (k < 1 || k > rwbContourTotal(table))
        return false;
    khead_range(&k, table, first, last);
    return *first >= 1 && *last <= npoints && *first <= *last;
}

// Last point of the contour table's last contour.
int tablePoints(const int16_t *table)
{
    int n = 0, np = 0;
    contourcount(table, &n, &np);
    return np;
}

// Direction of the outline as it leaves point i. With three more points up to last, beztangent
// works it out from i onwards; nearer the end it is the angle of the chord from point i to point i
// + 1, since x[i] is point i + 1 when counted from 1.
float startTangent(const float *x, const float *y, int i, int last)
{
    if (i + 3 <= last) {
        float t = 0, a = 0;
        beztangent(x, y, &i, &t, &a);
        return a;
    }
    return std::atan2(y[i] - y[i - 1], x[i] - x[i - 1]);
}

// Leaves out point last, which repeats the first point of a closed contour, and type 14 points,
// which cannot serve as a start. Of several points with equal x the first wins; -1 means that no
// point qualified.
int rightmost(const int16_t *types, const float *x, int first, int last)
{
    int best = -1;
    float mx = -1000000;
    for (int p = first; p < last; ++p)
        if (types[p - 1] != 14 && x[p - 1] > mx) {
            mx = x[p - 1];
            best = p;
        }
    return best;
}

} // namespace

int elblo_dummy_for_linker()
{
    std::printf("hello elblo_dummy_for_linker\n");
    return 0;
}

int kxy_typecheck(const int16_t *table1, const int16_t *types1, const float *x1, const float *y1,
                  int16_t *table2, int16_t *types2, float *x2, float *y2, int *status)
{
    (void)types1;
    (void)x1;
    (void)y1;
    *status = 0;
    const int n = rwbContourTotal(table1);
    if (n != rwbContourTotal(table2)) {
        *status = 1;
        return 0;
    }
    const int np2 = tablePoints(table2);
    for (int k = 1; k <= n; ++k) {
        int f, l;
        if (!contourRange(table2, k, np2, &f, &l))
            continue;
        // Word 2 of the contour's six-word record, behind the two-word table header: for k = 2
        // this is table2[10]. It holds the sense of rotation, and 0 means that none is known, so
        // such a pair is left as it is.
        int16_t &s2 = table2[2 + 6 * (k - 1) + 2];
        const int16_t s1 = table1[2 + 6 * (k - 1) + 2];
        if (s1 == 0 || s2 == 0 || s1 == s2)
            continue;
        reversecontour(&f, &l, types2, x2, y2);
        // The points now run the other way, so the stored sense must follow, or a second call
        // would turn them back.
        s2 = s1;
    }
    return 0;
}

int kxy_movestart(const int *first, const int *last, const int *i, int16_t *types, float *x,
                  float *y)
{
    const int f = *first, l = *last, m = *i;
    // Point f is already the start and point l is its copy, so only a point strictly between them
    // calls for a move.
    if (!(f < m && m < l))
        return 0;
    // The old start becomes an inner point. Its type 12 would mark a contour start in mid-contour,
    // so it first takes the type of the closing point.
    types[f - 1] = types[l - 1];
    // Only f..l-1 rotate, as the closing point is a copy. With f = 1, l = 5, m = 3, points A B C D
    // A become C D A B, and the lines below close the contour with C.
    std::rotate(types + f - 1, types + m - 1, types + l - 1);
    std::rotate(x + f - 1, x + m - 1, x + l - 1);
    std::rotate(y + f - 1, y + m - 1, y + l - 1);
    // Must come before the start is set to 12, so that the closing point gets the real type of the
    // new start.
    types[l - 1] = types[f - 1];
    x[l - 1] = x[f - 1];
    y[l - 1] = y[f - 1];
    types[f - 1] = 12;
    return 0;
}

int kxy_contour(const int *k, KxyOutline *be1, KxyOutline *be2, const KxyZr *zr1,
                const KxyZr *zr2, int *fallback, int *status)
{
    *status = 0;
    *fallback = 0;
    if (rwbContourTotal(be1->table) != rwbContourTotal(be2->table)) {
        *status = 1;
        return 0;
    }
    int bf1, bl1, bf2, bl2, zf1, zl1, zf2, zl2;
    if (!contourRange(be1->table, *k, *be1->count, &bf1, &bl1) ||
        !contourRange(be2->table, *k, *be2->count, &bf2, &bl2) ||
        !contourRange(zr1->table, *k, tablePoints(zr1->table), &zf1, &zl1) ||
        !contourRange(zr2->table, *k, tablePoints(zr2->table), &zf2, &zl2)) {
        *status = 2;
        return 0;
    }
    // No whole clear of the segment record (36 KB for every contour pair):
    // what follows reads only segments 1 to l2, each made by the two builds
    // here, which clear a segment as they append it.
    int one = 1, l1 = 0, l2 = 0, st = 0, cols = 5, rows = 5;
    float d1 = 0, d2 = 0;
    seglist_build_zr(&zf1, &zl1, zr1->types, zr1->x, zr1->y, zr1->tx, zr1->ty, zr1->work,
                     zr1->cdx, zr1->cdy, zr1->clen, &one, &l1, &st);
    if (st != 0 || l1 < 1) {
        *status = 3;
        return 0;
    }
    seglist_length(&zf1, &zl1, zr1->x, zr1->y, &one, &l1, &cols, &rows, &d1);
    // List 2 begins right behind list 1 in the same record, so list 1 has to be complete before
    // this build.
    int f2 = l1 + 1;
    seglist_build_zr(&zf2, &zl2, zr2->types, zr2->x, zr2->y, zr2->tx, zr2->ty, zr2->work,
                     zr2->cdx, zr2->cdy, zr2->clen, &f2, &l2, &st);
    if (st != 0 || l2 < f2) {
        *status = 5;
        return 0;
    }
    seglist_length(&zf2, &zl2, zr2->x, zr2->y, &f2, &l2, &cols, &rows, &d2);
    seglist_print(k, &one, &l1, &f2, &l2);
    int round = 0, s1 = 0, s2 = 0;
    kxy_roundcheck(k, &one, &l1, &f2, &l2, &round);
    // When every segment is a curve or an inflection there is no pairing; s1 and s2 stay 0 and the
    // choice falls to the rightmost points below.
    if (!round)
        seglist_pair(&s1, &s2, &one, &l1, &f2, &l2, &d1, &d2, zr1->x, zr1->y, zr2->x, zr2->y);
    // Finds the BE point with exactly the coordinates of a ZR point, as the two forms number their
    // points differently. The closing point is left out because kxy_movestart would not accept it;
    // 0 means not found.
    auto findPoint = [](const KxyOutline *be, int f, int l, float px, float py) {
        for (int p = f; p < l; ++p)
            if (be->x[p - 1] == px && be->y[p - 1] == py)
                return p;
        return 0;
    };
    if (s1 > 0 && s2 > 0) {
        const int a = seg.anf[s1], b = seg.anf[s2];
        const int p1 = findPoint(be1, bf1, bl1, zr1->x[a - 1], zr1->y[a - 1]);
        const int p2 = findPoint(be2, bf2, bl2, zr2->x[b - 1], zr2->y[b - 1]);
        // Both points must be found before either outline is moved, so that the fallback starts
        // from untouched contours.
        if (p1 > 0 && p2 > 0) {
            if (be1->types[p1 - 1] != 12)
                kxy_movestart(&bf1, &bl1, &p1, be1->types, be1->x, be1->y);
            if (be2->types[p2 - 1] != 12)
                kxy_movestart(&bf2, &bl2, &p2, be2->types, be2->x, be2->y);
            return 0;
        }
    }
    *fallback = 1;
    const int r1 = rightmost(be1->types, be1->x, bf1, bl1);
    if (r1 > 0)
        kxy_movestart(&bf1, &bl1, &r1, be1->types, be1->x, be1->y);
    // Taken after the move, so that bf1 is the new start of contour 1.
    const float reference = startTangent(be1->x, be1->y, bf1, bl1);
    const int r2 = rightmost(be2->types, be2->x, bf2, bl2);
    if (r2 <= 0)
        return 0;
    // Goes to the next point in direction dir that is not type 14, in at most three steps,
    // wrapping past the closing point. With bf2 = 1 and bl2 = 8, one step back from 1 gives 7 and
    // one step on from 7 gives 1.
    auto step = [&](int p, int dir) {
        for (int n = 0; n < 3; ++n) {
            p += dir;
            if (p < bf2)
                p = bl2 - 1;
            if (p >= bl2)
                p = bf2;
            if (be2->types[p - 1] != 14)
                break;
        }
        return p;
    };
    const int before = step(r2, -1), after = step(r2, 1);
    auto diff = [&](int p) {
        float a = startTangent(be2->x, be2->y, p, bl2);
        return std::fabs(anglediff2(&a, &reference));
    };
    const float dr = diff(r2), db = diff(before), da = diff(after);
    int chosen = r2;
    // A neighbour replaces the rightmost point only if that point's tangent is clearly off and the
    // neighbour beats both others. Differences dr = 0.8, db = 0.3, da = 0.5 choose before; db = da
    // = 0.3 keeps r2.
    if (dr > 0.57594166f) {
        if (db < dr && db < da)
            chosen = before;
        else if (da < dr && da < db)
            chosen = after;
    }
    kxy_movestart(&bf2, &bl2, &chosen, be2->types, be2->x, be2->y);
    return 0;
}

// Result 1 when both lists hold nothing but curves and inflections, which is also the answer for
// empty lists. Numbers between l1 and f2 belong to neither list and are skipped.
int kxy_roundcheck(const int *k, const int *f1, const int *l1, const int *f2, const int *l2,
                   int *result)
{
    (void)k;
    *result = 1;
    for (int s = *f1; s <= *l2; ++s) {
        if (s > *l1 && s < *f2)
            continue;
        if (seg.art[s] != SEG_CURVE && seg.art[s] != SEG_INFLECTION) {
            *result = 0;
            return 0;
        }
    }
    return 0;
}

int kxy_level3(const int *k, int *f1, int *l1, int *f2, int *l2, int *status)
{
    (void)k;
    *status = 0;
    // Every corner goes in one compaction: taken one at a time from the
    // last, each renumbered the partners above it by one, so a partner
    // loses as many as there are corners below it.
    int below[kSegCapacity + 2];
    int corners = 0;
    for (int s = *f1; s <= *l2 && s <= kSegCapacity; ++s) {
        below[s] = corners;
        corners += seg.art[s] == SEG_CORNER;
    }
    if (corners > 0) {
        // A partner holds class * 1000 + segment number. With corners at segments 3 and 5, partner
        // 2007 becomes 2005. This must precede the compaction, because below is indexed by the old
        // numbers.
        for (int s = *f1; s <= *l1; ++s) {
            const int cls = seg.partner[s] / 1000, p = seg.partner[s] % 1000;
            if (seg.art[s] != SEG_CORNER && p > *f1)
                seg.partner[s] = cls * 1000 + p - (p > *l2 || p > kSegCapacity ? corners : below[p]);
        }
        for (int s = *f1; s <= *l2 && s <= kSegCapacity; ++s)
            if (seg.art[s] == SEG_CORNER)
                seg.art[s] = -1;
        seglist_compact(f1, l1, f2, l2);
    }
    // Runs on the bounds as the compaction left them; a value below 1000 has class 0 and counts as
    // no partner.
    for (int s = *f1; s <= *l1; ++s)
        if (seg.partner[s] < 1000)
            seg.partner[s] = 0;
    // The equalisation walk has nothing filled to work on for BE contours;
    // it is skipped.
    return 0;
}

int kxy_insertpoints(KxyOutline *be1, KxyOutline *be2, const int *f1, const int *l1,
                     const int *f2, const int *l2, int *status)
{
    *status = 0;
    bool changed1 = false, changed2 = false;
    // Points added to one segment push all later segments of the same list along; the other list
    // counts points of the other outline and stays.
    auto shift = [&](int from, int last, int by) {
        for (int s = from; s <= last; ++s) {
            seg.anf[s] += by;
            seg.end[s] += by;
        }
    };
    auto duplicate = [&](KxyOutline *be, int p) {
        if (*be->count + 1 > be->capacity || p < 1 || p > *be->count)
            return false;
        // Runs from the end down so that no point is overwritten before it is copied. With count =
        // 10 and p = 4, points 4..10 move to 5..11 and point 4 stays as well.
        for (int q = *be->count; q >= p; --q) {
            be->types[q] = be->types[q - 1];
            be->x[q] = be->x[q - 1];
            be->y[q] = be->y[q - 1];
        }
        // The copy of a contour's first point must not start a contour of its own.
        if (be->types[p] == 12)
            be->types[p] = 13;
        ++*be->count;
        return true;
    };
    for (int s = *f1; s <= *l1; ++s) {
        const int t = seg.partner[s] % 1000;
        if (seg.partner[s] == 0 || t < *f2 || t > *l2)
            continue;
        const int as = seg.art[s], at = seg.art[t];
        const int span1 = seg.end[s] - seg.anf[s], span2 = seg.end[t] - seg.anf[t];
        if (as == at && (as == SEG_CURVE || as == SEG_LINE) && span1 != span2) {
            int b1 = seg.anf[s], e1 = seg.end[s], b2 = seg.anf[t], e2 = seg.end[t], st = 0;
            const int old1 = e1, old2 = e2;
            if (as == SEG_CURVE)
                cubic_split_match(be1->count, be1->types, be1->x, be1->y, &be1->capacity,
                                  be2->count, be2->types, be2->x, be2->y, &be2->capacity, &b1,
                                  &e1, &b2, &e2, &st);
            else
                line_split_match(be1->count, be1->types, be1->x, be1->y, &be1->capacity,
                                 be2->count, be2->types, be2->x, be2->y, &be2->capacity, &b1, &e1,
                                 &b2, &e2, &st);
            if (st != 0) {
                *status = st;
                return 0;
            }
            // The split may have moved either end. If e1 goes from 10 to 13, every later segment
            // of list 1 moves by 3.
            seg.end[s] = e1;
            seg.end[t] = e2;
            shift(s + 1, *l1, e1 - old1);
            shift(t + 1, *l2, e2 - old2);
            changed1 |= e1 != old1;
            changed2 |= e2 != old2;
        } else if (as == SEG_LINE && span1 == 1 && at == SEG_INFLECTION && span2 == 0) {
            // An inflection of span 0 faces a line of span 1: doubling its point turns it into a
            // line of zero length with the same span.
            if (!duplicate(be2, seg.end[t])) {
                *status = RWB_KERNEL_FULL;
                return 0;
            }
            seg.end[t] += 1;
            seg.art[t] = SEG_LINE;
            shift(t + 1, *l2, 1);
            changed2 = true;
        } else if (as == SEG_INFLECTION && span1 == 0 && at == SEG_LINE && span2 == 1) {
            if (!duplicate(be1, seg.end[s])) {
                *status = RWB_KERNEL_FULL;
                return 0;
            }
            seg.end[s] += 1;
            seg.art[s] = SEG_LINE;
            shift(s + 1, *l1, 1);
            changed1 = true;
        }
    }
    int st = 0;
    // Inserted points shift the addresses of later contours, so a changed outline needs its table
    // made anew, once after all insertions.
    if (changed1)
        fkhzr_(be1->types, be1->x, be1->y, be1->count, be1->table, &be1->tableCapacity, &st);
    if (st == 0 && changed2)
        fkhzr_(be2->types, be2->x, be2->y, be2->count, be2->table, &be2->tableCapacity, &st);
    *status = st;
    return 0;
}
