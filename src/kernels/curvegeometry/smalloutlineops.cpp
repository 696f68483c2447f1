/*
 * Answers small geometric questions about an outline: neighbours, the nearest element, contour
 * ranges, smoothing, cuts, projections, splits and turning angles. The functions keep no state
 * between calls and write their results through the pointers they are given. A closed contour
 * holds its first point again as its last, so the functions that step round it treat the two as
 * one place and skip the copy. contourrange works with indices from 0, the others that take point
 * numbers count from 1.
 */
#include "smalloutlineops.h"

#include "cubicfitting.h"
#include "rwbcontours.h"
#include "rwbgeometry.h"

#include <cmath>

int sortbox(const float *x1, const float *y1, const float *x2, const float *y2, float *xmin,
            float *ymin, float *xmax, float *ymax)
{
    const float ax = *x1, ay = *y1, bx = *x2, by = *y2;
    *xmin = ax < bx ? ax : bx;
    *xmax = ax < bx ? bx : ax;
    *ymin = ay < by ? ay : by;
    *ymax = ay < by ? by : ay;
    return 0;
}

int nextind2(const int *first, const int *last, const int *dir, const int *i, int *next)
{
    // Both ends of the range count as the seam. In 1..5 a step of +1 from 5 gives 2, and a step of
    // -1 from 2 gives 5, since 1 is the same point as 5.
    const bool inside = *first < *i && *i < *last;
    // A range of one point has no other point to step to.
    if (*last <= *first && (*dir == 1 || *dir == -1))
        *next = *first;
    else if (*dir == 1)
        *next = inside ? *i + 1 : *first + 1;
    else if (*dir == -1)
        *next = inside ? (*i - 1 == *first ? *last : *i - 1) : *last - 1;
    return 0;
}

int nearestelement(const int *first, const int *last, const int16_t *types, const float *x,
                   const float *y, const float *cdx, const float *cdy, const float *clen,
                   const float *qx, const float *qy, float *dist, int *index, int *side)
{
    const int16_t *T = types - 1;
    const float *X = x - 1, *Y = y - 1, *CX = cdx - 1, *CY = cdy - 1, *L = clen - 1;
    const float Qx = *qx, Qy = *qy;
    auto sq = [&](int k) {
        const float dx = Qx - X[k], dy = Qy - Y[k];
        return dx * dx + dy * dy;
    };
    float best = 1e9f, nearSq = sq(*first);
    int nearPoint = *first, bestStart = -1, bestSide = 0;
    bool skipped = false;
    for (int j = *first + 1; j <= *last; ++j) {
        // A point of negative type is passed over, both as a candidate for the nearest point and
        // as a segment end; the next segment then starts one point further back, at j - 2.
        if (T[j] < 0) {
            skipped = true;
            continue;
        }
        const int s = skipped ? j - 2 : j - 1;
        skipped = false;
        float len, ux, uy;
        if (T[j] == 14 || T[j - 1] == 14) {
            ux = CX[s];
            uy = CY[s];
            len = L[s];
        } else {
            dirlen(&X[s], &Y[s], &X[j], &Y[j], &len, &ux, &uy);
        }
        const float rx = Qx - X[s], ry = Qy - Y[s];
        const float along = ux * rx + uy * ry;
        if (along >= 0 && along <= len) {
            const float across = std::fabs(ux * ry - uy * rx);
            if (across < best) {
                best = across;
                bestStart = j - 1;
                bestSide = sq(j) < sq(s) ? 1 : 0;
            }
        }
        if (sq(j) < nearSq) {
            nearSq = sq(j);
            nearPoint = j;
        }
    }
    const float nearDist = std::sqrt(nearSq);
    // A tie goes to the segment. When Q's foot falls exactly on a segment end, both distances are
    // equal and the segment is reported, with side 0 or 1.
    if (bestStart >= 0 && best <= nearDist) {
        *index = bestStart;
        *dist = best;
        *side = bestSide;
    } else {
        *index = nearPoint;
        *dist = nearDist;
        *side = -1;
    }
    return 0;
}

int contourrange(int n, const int16_t *types, int from, int *start, int *end)
{
    *start = -1;
    // A start before from is not seen: types 12, 13, 13, 12, 13 with from 1 give start 3 and end
    // 4.
    for (int k = from < 0 ? 0 : from; k < n; ++k)
        if (types[k] == 12) {
            *start = k;
            break;
        }
    *end = n - 1;
    if (*start < 0)
        return 0;
    for (int k = *start + 1; k < n; ++k)
        if (types[k] == 12) {
            *end = k - 1;
            break;
        }
    return 0;
}

int nearestonseg(const float *qx, const float *qy, const float *x0, const float *y0,
                 const float *x1, const float *y1, const float *x2, const float *y2,
                 const float *x3, const float *y3, float *t, float *e, float *p)
{
    // previous starts outside 0..1 so that the first pass cannot stop the loop. Bisection normally
    // ends when t no longer changes as a float; towards t = 0 floats keep getting smaller, so the
    // pass limit ends it there, with t one halving past the evaluation that gave e and p.
    float lo = 0, hi = 1, previous = 100.0f;
    *t = 0.5f;
    for (int k = 0; k < 49; ++k) {
        bezresidual(x0, x1, x2, x3, y0, y1, y2, y3, qx, qy, t, e, p);
        if (*t == previous)
            break;
        previous = *t;
        if (*p > 0) {
            lo = *t;
            *t = (*t + hi) / 2;
        } else {
            hi = *t;
            *t = (*t + lo) / 2;
        }
    }
    return std::isfinite(*e) && std::isfinite(*p) ? 0 : 1;
}

int smoothpoint(int16_t *types, float *x, float *y, const int *i, const int *cfirst,
                const int *clast, const int *allowcorner, int *status)
{
    int16_t *T = types - 1;
    float *X = x - 1, *Y = y - 1;
    *status = 0;
    // A contour of one point has no neighbour to align.
    if (*clast <= *cfirst) {
        *status = 1;
        return 0;
    }
    // The contour's first point is handled at its closing copy. In a contour 1..7, i = 1 gives p =
    // 7 with neighbours 6 and 2.
    const int p = *i == *cfirst ? *clast : *i;
    const int prev = p - 1, next = p == *clast ? *cfirst + 1 : *i + 1;
    const bool inControl = T[prev] == 14, outControl = T[next] == 14;
    const bool qualifies = T[p] == 15 || (T[p] == 13 && *allowcorner != 0);
    if (!qualifies || !(inControl || outControl)) {
        *status = 1;
        return 0;
    }
    float l1, ix, iy, l2, ox, oy;
    dirlen(&X[prev], &Y[prev], &X[p], &Y[p], &l1, &ix, &iy);
    dirlen(&X[p], &Y[p], &X[next], &Y[next], &l2, &ox, &oy);
    // A neighbour closer than 1 unit gives no dependable direction: nothing is changed, yet status
    // stays 0.
    if (l1 < 1 || l2 < 1)
        return 0;
    float dx = ix, dy = iy;
    // Between two control points the common direction is the bisector of both unit directions;
    // exact opposites cancel, so a fixed vertical replaces a division by almost 0. With one
    // control point, that one is turned into line with the neighbour on the other side, which
    // stays put.
    if (inControl && outControl) {
        dx = ix + ox;
        dy = iy + oy;
        const float len = std::sqrt(dx * dx + dy * dy);
        if (len < 0.001f) {
            dx = 0;
            dy = 1;
        } else {
            dx /= len;
            dy /= len;
        }
    } else if (inControl) {
        dx = ox;
        dy = oy;
    }
    T[p] = 15;
    // Control points turn about p at their old distances l1 and l2; p itself does not move.
    if (inControl) {
        X[prev] = X[p] - dx * l1;
        Y[prev] = Y[p] - dy * l1;
    }
    if (outControl) {
        X[next] = X[p] + dx * l2;
        Y[next] = Y[p] + dy * l2;
    }
    return 0;
}

int linecut(const float *x1, const float *y1, const float *x2, const float *y2, const float *x3,
            const float *y3, const float *x4, const float *y4, float *x, float *y, int *status)
{
    linecut_forms(linecutform(*x1, *y1, *x2, *y2), linecutform(*x3, *y3, *x4, *y4), x, y, status);
    return 0;
}

int projectpoint(const float *px, const float *py, const float *ax, const float *ay,
                 const float *bx, const float *by, float *across, float *ux, float *uy,
                 int *flag)
{
    float len;
    dirlen(ax, ay, bx, by, &len, ux, uy);
    const float dx = *px - *ax, dy = *py - *ay;
    // For A (0, 0), B (10, 0) and P (3, 4), along is 3, across 4 and flag 0; P (-1, 4) keeps
    // across 4 but gets flag 1.
    const float along = *ux * dx + *uy * dy;
    *across = *ux * dy - *uy * dx;
    *flag = along >= 0 && along <= len ? 0 : 1;
    return 0;
}

int lerppoint(const float *x, const float *y, const float *t, float *xo, float *yo)
{
    const float T = *t, u = 1 - T;
    auto split = [&](const float *c, float *o) {
        // Values 0, 0, 1, 1 split at 0.5 give 0, 0.25, 0.5, 0.75, 1. The cubic's own end points
        // are not among the five outputs.
        const float q1 = u * c[0] + T * c[1], r = u * c[1] + T * c[2], q2 = u * c[2] + T * c[3];
        const float r1 = u * q1 + T * r, r2 = u * r + T * q2;
        o[0] = q1;
        o[1] = r1;
        o[2] = u * r1 + T * r2;
        o[3] = r2;
        o[4] = q2;
    };
    split(x, xo);
    split(y, yo);
    return 0;
}

int pointdist(const float *x1, const float *y1, const float *x2, const float *y2, float *d)
{
    const float dx = *x2 - *x1, dy = *y2 - *y1;
    *d = std::sqrt(dx * dx + dy * dy);
    return 0;
}

int peakangle(const int *i, const int *first, const int *last, const int16_t *types,
              const float *tx, const float *ty, const float *work, const float *cdx,
              const float *cdy, float *angle)
{
    const int16_t *T = types - 1;
    const float *TX = tx - 1, *TY = ty - 1, *W = work - 1, *CX = cdx - 1, *CY = cdy - 1;
    // The contour's first point is measured at its closing copy.
    const int k = *i == *first ? *last : *i;
    const int back = -1, ahead = 1;
    int prev = k, next = k;
    nextind2(first, last, &back, &k, &prev);
    nextind2(first, last, &ahead, &k, &next);
    // The closing copy's chords are stored at the contour's first point.
    const int out = k == *last ? *first : k, from = prev == *last ? *first : prev;
    float inx, iny, outx, outy;
    // The arriving tangent lies in work at the slots of the two points before k, x first and then
    // y. Without room for two such slots the chord is used, so that nothing before the array is
    // read.
    if (T[prev] == 14 && k - 2 >= 1) {
        inx = W[k - 2];
        iny = W[k - 1];
    } else {
        inx = CX[from];
        iny = CY[from];
    }
    if (T[next] == 14) {
        outx = TX[out];
        outy = TY[out];
    } else {
        outx = CX[out];
        outy = CY[out];
    }
    // The angle is positive for a turn to the left: arriving along (1, 0) and leaving along (0, 1)
    // gives cross 1, dot 0 and about 90 degrees.
    const float cross = outy * inx - outx * iny, dot = outx * inx + outy * iny;
    *angle = std::atan2(cross, dot) * 180.0f / 3.1415f;
    return 0;
}

int kxy_labelcount(const int *n, const int16_t *table, int *first, int *last)
{
    int sense, nesting, status;
    zr4poi(table, n, &sense, &nesting, first, last, &status);
    return status;
}
