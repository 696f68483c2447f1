// The parameter block and the point-array helpers that every Contouring step
// shares.
#include "contouring.h"

#include "curvetangents.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// One block for the whole process: cn_set_pass overwrites its fields and the steps read them
// through the reference from cn_common, so a pass must be set before the steps that depend on it.
CnCommon g_common;
}

CnCommon &cn_common()
{
    return g_common;
}

// The direction comes from x alone: x = -30 gives offx 30 and sign -1, and zero counts as
// positive. With merge at 1, cn_cleanup_contour runs both the loop removal and the self-overlap
// step.
void cn_set_pass(float x, float y, int corner)
{
    CnCommon &c = g_common;
    c.offx = std::fabs(x);
    c.offy = std::fabs(y);
    c.sign = x < 0 ? -1.0f : 1.0f;
    c.corner = corner;
    c.merge = 1;
    c.snap = 0;
    c.snapangle = 0;
    c.arealimit = 2000;
    c.lens = 0.1f;
    c.merge1 = 2;
    c.merge2 = 2;
    c.straight = 5;
    c.tol1 = 0.1f;
    c.tol2 = 0.00001f;
    c.spare = 50;
    c.boxmargin = 0.1f;
}

// A type 12 starts a contour, which runs up to the next 12 or to n. Passing last back as pos walks
// the contours: types 12 13 13 12 13 give 1..3, then 4..5, then first = 0 for the end.
int cn_next_contour(const int *pos, const int *n, const int16_t *types, int *first, int *last)
{
    *first = 0;
    *last = 0;
    int i = *pos + 1;
    if (i < 1)
        i = 1;
    while (i <= *n && types[i - 1] != 12)
        ++i;
    if (i > *n)
        return 0;
    *first = i;
    int j = i + 1;
    while (j <= *n && types[j - 1] != 12)
        ++j;
    *last = j - 1;
    return 0;
}

int deletepoints(const int *pos, const int *k, int *n, int16_t *types, float *x, float *y)
{
    // pos counts the points kept in front: with n = 10, pos = 3 and k = 2, points 4 and 5 go and
    // 6..10 move down.
    const int from = *pos + *k, tail = *n - from;
    if (*k <= 0 || *pos < 0 || tail < 0)
        return 0;
    std::memmove(types + *pos, types + from, size_t(tail) * sizeof(int16_t));
    std::memmove(x + *pos, x + from, size_t(tail) * sizeof(float));
    std::memmove(y + *pos, y + from, size_t(tail) * sizeof(float));
    *n -= *k;
    return 0;
}

int cn_delete_points(CnPts *p, const int *pos, const int *k)
{
    const int from = *pos + *k, tail = p->n - from;
    if (*k <= 0 || *pos < 0 || tail < 0)
        return 0;
    std::memmove(p->t + *pos, p->t + from, size_t(tail) * sizeof(int16_t));
    for (float *a : {p->x, p->y, p->tx, p->ty, p->tw, p->cdx, p->cdy, p->clen})
        std::memmove(a + *pos, a + from, size_t(tail) * sizeof(float));
    p->n -= *k;
    return 0;
}

int cn_insert_run(CnPts *p, const int *pos, const int *k, int *status)
{
    *status = 0;
    if (*k <= 0)
        return 0;
    // Tested before anything moves, so a refusal leaves the points as they were. One entry stays
    // free: n = 8 and k = 2 need cap above 10.
    if (*pos < 0 || *pos > p->n || p->n + *k >= p->cap) {
        *status = 1;
        return 0;
    }
    const int tail = p->n - *pos;
    std::memmove(p->t + *pos + *k, p->t + *pos, size_t(tail) * sizeof(int16_t));
    for (float *a : {p->x, p->y, p->tx, p->ty, p->tw, p->cdx, p->cdy, p->clen})
        std::memmove(a + *pos + *k, a + *pos, size_t(tail) * sizeof(float));
    p->n += *k;
    // The new points start as copies of the one they follow.
    if (*pos >= 1)
        for (int j = 1; j <= *k; ++j) {
            const int d = *pos + j;
            // The type is copied too, even a 12, so the caller must set the types it wants.
            p->T(d) = p->T(*pos);
            p->X(d) = p->X(*pos);
            p->Y(d) = p->Y(*pos);
            p->TX(d) = p->TX(*pos);
            p->TY(d) = p->TY(*pos);
            p->TW(d) = p->TW(*pos);
            p->CX(d) = p->CX(*pos);
            p->CY(d) = p->CY(*pos);
            p->CL(d) = p->CL(*pos);
        }
    return 0;
}

int cn_restart(const int *first, const int *last, int16_t *types, float *x, float *y)
{
    const int f = *first, l = *last;
    // A closing point of type 13 means the contour already starts on a corner.
    if (l - f < 2 || x[f - 1] != x[l - 1] || y[f - 1] != y[l - 1] || types[l - 1] == 13)
        return 0;
    int c = 0;
    for (int i = f + 1; i < l && c == 0; ++i)
        if (types[i - 1] == 13)
            c = i;
    if (c == 0)
        return 0;
    // Rotate f..l-1 so that c comes first, then close on it again.
    const int len = l - f, shift = c - f;
    int16_t *tt = types + f - 1;
    float *xx = x + f - 1, *yy = y + f - 1;
    auto rotate = [&](auto *a) { std::rotate(a, a + shift, a + len); };
    // The old start keeps the type its closing point gave it: a smooth
    // start must not turn into a corner.
    tt[0] = types[l - 1];
    // The closing point stays out of the turn: with f = 1, l = 5 and c = 3, points 1 2 3 4 become
    // 3 4 1 2, and slot 5 is then rewritten as a copy of 3.
    rotate(tt);
    rotate(xx);
    rotate(yy);
    tt[0] = 12;
    types[l - 1] = 13;
    x[l - 1] = x[f - 1];
    y[l - 1] = y[f - 1];
    return 0;
}

int cn_chords(CnPts *p, const int *first, const int *last)
{
    for (int i = *first; i < *last; ++i) {
        const int j = i + 1;
        chord2(&i, &j, p->x, p->y, p->cdx, p->cdy, p->clen);
    }
    // The closing point repeats the first chord, so a step at last finds the chord that leaves it
    // without wrapping.
    if (*last > *first) {
        p->CX(*last) = p->CX(*first);
        p->CY(*last) = p->CY(*first);
        p->CL(*last) = p->CL(*first);
    }
    return 0;
}
