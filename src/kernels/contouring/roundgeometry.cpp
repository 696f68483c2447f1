/*
 * Supplies the separate steps of corner rounding; no function keeps state between calls, and
 * results go back through the caller's arrays and pointers. Types carry the progress:
 * round_flatarcs sets removed points to 0 and marks the ends of the arc, and round_consume lowers
 * a type by 10. The search behind round_typebefore and round_typeafter steps over points lowered
 * or removed in this way until it meets a standing one. The position list is separate from all
 * this and owns its memory through zovmalloc and zovfree.
 */
#include "roundgeometry.h"

#include "cntobe.h"
#include "rwbgeometry.h"
#include "smalloutlineops.h"
#include "zovalloc.h"

#include <cmath>
#include <cstring>

PtList *ptlist_new()
{
    // count and xy are not written here, so an empty list depends on zovmalloc handing out cleared
    // memory.
    return static_cast<PtList *>(zovmalloc(int(sizeof(PtList))));
}

int ptlist_add(PtList *list, float x, float y)
{
    if (!list)
        return 1;
    // The new block is obtained before the old one is released, so a failed request leaves the
    // list whole. Each added pair costs a copy of all earlier ones.
    float *grown = static_cast<float *>(zovmalloc(int(sizeof(float)) * 2 * (list->count + 1)));
    if (!grown)
        return 1;
    if (list->count > 0)
        std::memcpy(grown, list->xy, sizeof(float) * 2 * size_t(list->count));
    grown[2 * list->count] = x;
    grown[2 * list->count + 1] = y;
    void *old = list->xy;
    zovfree(&old);
    list->xy = grown;
    ++list->count;
    return 0;
}

int ptlist_has(const PtList *list, float x, float y)
{
    if (!list)
        return 0;
    for (int i = 0; i < list->count; ++i)
        if (list->xy[2 * i] == x && list->xy[2 * i + 1] == y)
            return 1;
    return 0;
}

void ptlist_free(PtList **list)
{
    if (!list || !*list)
        return;
    void *xy = (*list)->xy;
    zovfree(&xy);
    void *block = *list;
    zovfree(&block);
    *list = nullptr;
}

int biarc(const float *x, const float *y, const int *i, const int *j, float *c1x, float *c1y,
          float *r1, float *c2x, float *c2y, float *r2, float *jx, float *jy, int *flag,
          const float *tx, const float *ty)
{
    *flag = 0;
    const float px = x[*i - 1], py = y[*i - 1], qx = x[*j - 1], qy = y[*j - 1];
    const float tpx = tx[*i - 1], tpy = ty[*i - 1], tqx = tx[*j - 1], tqy = ty[*j - 1];
    float d, ux, uy;
    dirlen(&px, &py, &qx, &qy, &d, &ux, &uy);
    float s1, s2, c1 = 0, c2 = 0;
    int sigma;
    dirtest(&ux, &uy, &tpx, &tpy, &tqx, &tqy, &s1, &s2, &c1, &c2, &sigma);
    if (sigma == 0)
        return 0;
    const float den = s1 * (1 - c2) + s2 * (1 - c1);
    if (den == 0)
        return 0;
    // o is the part of the chord under the second arc, chosen so that both arcs reach the same
    // height above the chord where they meet. With both sines 0.6, both cosines 0.8 and d = 100 it
    // is 50, and each radius is 83.3 in size.
    const float o = d * s2 * (1 - c1) / den;
    // The negated comparisons also turn away values that are not numbers. A chord shorter than 20
    // cannot pass, as both shares need 10.
    if (!(o >= 10) || !(d - o >= 10))
        return 0;
    *r1 = float(sigma) * (d - o) / s1;
    *r2 = float(sigma) * o / s2;
    *c1x = px - *r1 * tpy;
    *c1y = py + *r1 * tpx;
    *c2x = qx - *r2 * tqy;
    *c2y = qy + *r2 * tqx;
    *jx = *c1x + *r1 * uy;
    *jy = *c1y - *r1 * ux;
    *flag = 1;
    return 0;
}

int round_flatarcs(int16_t *types, const float *x, const float *y, const float *tx,
                   const float *ty, const float *work, const float *cdx, const float *cdy,
                   const int16_t *plain, const int *first, const int *last, const int *sense,
                   const float *dmin, const float *dmax, const float *limit)
{
    int16_t *T = types - 1;
    const int f = *first, l = *last;
    for (int k = f + 1; k <= l; ++k) {
        // The ends of an arc already found carry 1113 or 2113, so they fail this test and cannot
        // serve a second arc.
        if (T[k] != 113)
            continue;
        int m = k, between = 0;
        bool curves = true, found = false;
        for (int step = 0; step < 7; ++step) {
            m = nextind3(f, l, 1, m);
            if (T[m] == 113) {
                found = true;
                break;
            }
            if (T[m] != 14) {
                curves = false;
                break;
            }
            ++between;
        }
        if (!found || !curves || between < 1 || between > 6)
            continue;
        float D;
        pointdist(&x[k - 1], &y[k - 1], &x[m - 1], &y[m - 1], &D);
        if (D < *dmin || D > *dmax)
            continue;
        float ak = 0, am = 0;
        // The angles are taken from plain because the entries of types change while this loop
        // runs.
        peakangle(&k, first, last, plain, tx, ty, work, cdx, cdy, &ak);
        peakangle(&m, first, last, plain, tx, ty, work, cdx, cdy, &am);
        ak *= float(*sense);
        am *= float(*sense);
        if (!(ak > *limit) || !(am > *limit) || !(2 * *limit < std::fabs(ak + am)))
            continue;
        bool near = true;
        for (int i = nextind3(f, l, 1, k); i != m && near; i = nextind3(f, l, 1, i)) {
            float d, ux, uy;
            sidedist(&x[i - 1], &y[i - 1], &x[k - 1], &y[k - 1], &x[m - 1], &y[m - 1], &d, &ux, &uy);
            near = std::fabs(d) <= D / 5;
        }
        if (!near)
            continue;
        for (int i = nextind3(f, l, 1, k); i != m; i = nextind3(f, l, 1, i))
            T[i] = 0;
        T[k] = int16_t(T[k] + 1000);
        T[m] = int16_t(T[m] + 2000);
    }
    return 0;
}

int round_consume(const int *v, const int *p, const int *q, const int *r, const int *s,
                  const int *p2, const int *p3, int16_t *types, int16_t *ptypes, int *count)
{
    int16_t &t = types[*s - 1];
    if (t != 14 && t != 15)
        return 0;
    ++*count;
    // 14 becomes 4 and 15 becomes 5, so a second call for the same point neither counts it nor
    // lowers its partner again.
    t = int16_t(t - 10);
    int partner;
    if (*v % 10 == 2) {
        if (*q < *s)
            return 0;
        // The partner has the same offset from p2 as s has from p: s = 7, p = 5 and p2 = 20 give
        // 22, or 21 when v is 2 and q equals r.
        partner = *s + *p2 - *p;
        if (*v <= 10 && *q == *r)
            --partner;
        if (partner <= 1)
            return 0;
    } else {
        partner = *p3;
    }
    if (partner >= 1)
        ptypes[partner - 1] = int16_t(ptypes[partner - 1] - 10);
    return 0;
}

int round_tangentpoint(const int16_t *types, const int *index, const int *next, const float *a,
                       const float *b, float *x, float *y, const float *dx, const float *dy,
                       const float *radius, float *oldx, float *oldy, float *length, int *flag)
{
    *flag = 0;
    const int at = types[*index - 1] == 12 ? *next : *index;
    float L = 2 * *radius / 3;
    // A radius of 300 asks for L = 200. With a = 250 and b = 100 the cap is 150 and the point
    // moves 50; with a mark above 100 the cap is 125 - 100 = 25.
    const float cap = types[at - 1] > 100 ? *a / 2 - *b : *a - *b;
    if (L > cap)
        L = cap;
    *length = L;
    *oldx = x[*index - 1];
    *oldy = y[*index - 1];
    // A negative L is applied whole and moves the point backwards along the direction.
    const float move = L > 0 ? L / 3 : L;
    if (L > 0 && L / 3 > 200)
        *flag = 1;
    x[*index - 1] += move * *dx;
    y[*index - 1] += move * *dy;
    return 0;
}

namespace {

int plainOf(int t) { return t % 100; }
// The first point stands whatever its type. Consumed points, at 4 or 5, and deleted ones, at 0, do
// not.
bool standing(int t, int i, int first) { return i == first || plainOf(t) > 10; }

int roundType(const int16_t *types, const float *x, const float *y, const int *index,
              const int *first, const int *last, const float *nx, const float *ny,
              const float *dmax, const int *s, int *type, int *store, int dir)
{
    const int f = *first, l = *last;
    *type = 15;
    *store = 0;
    auto stepOf = [&](int i) { return nextind3(f, l, dir, i); };
    int found = stepOf(*index), guard = 0;
    // The guard ends the walk after about one round of the contour, even if no step meets a
    // standing point.
    while (!standing(types[found - 1], found, f) && guard++ <= l - f)
        found = stepOf(found);
    int second = stepOf(found);
    guard = 0;
    while (plainOf(types[second - 1]) <= 10 && guard++ <= l - f)
        second = stepOf(second);
    const int ft = plainOf(types[found - 1]);
    if (*s >= 0) {
        // Backwards the closing point stands for the contour start.
        if (dir < 0 && (found == f || found == l || ft == 12)) {
            *store = 1;
            return 0;
        }
        if (ft == 14)
            *type = 14;
        const float dx = *nx - x[found - 1], dy = *ny - y[found - 1];
        const float d2 = dx * dx + dy * dy;
        // A distance of exactly dmax is stored going forwards but not going backwards.
        if (dir < 0 ? d2 > *dmax * *dmax : d2 >= *dmax * *dmax) {
            *store = 1;
            return 0;
        }
    } else if (ft == 14) {
        *type = 14;
    }
    // A tangent point with a curve point behind it, seen in the direction of the walk, belongs to
    // a curve, so the new point becomes 14 as well.
    if (ft == 15 && plainOf(types[second - 1]) == 14)
        *type = 14;
    return 0;
}

} // namespace

int round_typebefore(const int16_t *types, const float *x, const float *y, const int *index,
                     const int *first, const int *last, const float *nx, const float *ny,
                     const float *dmax, const int *s, int *type, int *store)
{
    return roundType(types, x, y, index, first, last, nx, ny, dmax, s, type, store, -1);
}

int round_typeafter(const int16_t *types, const float *x, const float *y, const int *index,
                    const int *first, const int *last, const float *nx, const float *ny,
                    const float *dmax, const int *s, int *type, int *store)
{
    return roundType(types, x, y, index, first, last, nx, ny, dmax, s, type, store, 1);
}
