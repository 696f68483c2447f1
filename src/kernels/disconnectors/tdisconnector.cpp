/*
 * Cuts an outline between two of its points and closes each side with a generated bridge.
 * discosub_ finds the contours of A and B, fits curve data and boxes for every contour, and lets
 * cutSides run with one of two bridge builders. A builder writes its bridge into the scratch, the
 * room behind the source points; cutSides copies it to the output and walks the remaining outline
 * after it. All steps share one TdiscWork: curve data must be fitted before directions are read,
 * and a bridge copied before the next overwrites it.
 */
#include "tdisconnector.h"

#include "contouring.h"
#include "idisconnector.h"
#include "rwbcontours.h"

#include <cmath>
#include <utility>

namespace {

// Limits on the cosine and sine between a unit tangent and the cut: kAlong is the cosine of about
// 0.4 degrees and kLeaves its sine, while kAlongSecond allows about 14.3 degrees.
constexpr float kAlong = 0.9999755f;
constexpr float kAlongSecond = 0.9689124f;
constexpr float kLeaves = 0.007f;
constexpr float kPull = 0.1f;

int16_t &T(const TdiscWork *w, int i) { return w->types[i - 1]; }
float &X(const TdiscWork *w, int i) { return w->x[i - 1]; }
float &Y(const TdiscWork *w, int i) { return w->y[i - 1]; }

// The contour's distinct points are first .. last - 1; last repeats first.
int norm(int i, int first, int last) { return i == last ? first : i; }
// With first 1 and last 5, forward from 4 gives 1 and back from 1 gives 4. The closing point 5 is
// taken as 1 first, so forward from it gives 2.
int step(int i, int first, int last, int dir)
{
    i = norm(i, first, last);
    if (dir > 0)
        return i == last - 1 ? first : i + 1;
    return i == first ? last - 1 : i - 1;
}
// A start's own type is kept at the closing point.
int typeAt(const TdiscWork *w, int i, int first, int last)
{
    return i == first ? T(w, last) : T(w, i);
}

void unit(float *x, float *y)
{
    const float l = std::sqrt(*x * *x + *y * *y);
    if (l > 0) {
        *x /= l;
        *y /= l;
    }
}

// Contour number from 1, or 0 when the point lies in none; first and last then stay unset, so
// callers must test the result.
int contourOf(const TdiscWork *w, int i, int *first, int *last)
{
    for (int k = 0; k < w->ncontours; ++k) {
        const int f = k == 0 ? 1 : w->ends[k - 1] + 1;
        if (i >= f && i <= w->ends[k]) {
            *first = f;
            *last = w->ends[k];
            return k + 1;
        }
    }
    return 0;
}

} // namespace

int tdisc_localframe(TdiscPoint *p, float tx, float ty, float ux, float uy)
{
    p->dot = dot2(tx, ty, ux, uy);
    p->cross = cross2(tx, ty, ux, uy);
    return 0;
}

// Needs the curve data of idisc_fitcontour for this contour. Directions are settled for a forward
// walk first and turned round at the end for a backward one.
int tdisc_pointgeom(const TdiscWork *w, int index, int first, int last, int dir, TdiscPoint *p)
{
    const int i = norm(index, first, last);
    const int prev = step(i, first, last, -1), next = step(i, first, last, 1);
    const float *F1 = w->f[0] - 1, *F2 = w->f[1] - 1, *F3 = w->f[2] - 1;
    const int t = typeAt(w, i, first, last);
    float inx, iny, outx, outy;
    if (t == 14 || t == 15) {
        inx = outx = F1[i];
        iny = outy = F2[i];
    } else {
        if (typeAt(w, prev, first, last) == 14) {
            // A corner's arriving tangent is kept in the third array at the two places before its
            // own, x then y. A start has none there, so its closing point is used: in a contour 1
            // .. 9, point 1 reads places 7 and 8.
            const int at = i == first ? last : i;
            inx = at >= 3 ? F3[at - 2] : 0;
            iny = at >= 3 ? F3[at - 1] : 0;
        } else {
            inx = X(w, i) - X(w, prev);
            iny = Y(w, i) - Y(w, prev);
        }
        if (typeAt(w, next, first, last) == 14) {
            outx = F1[i];
            outy = F2[i];
        } else {
            outx = X(w, next) - X(w, i);
            outy = Y(w, next) - Y(w, i);
        }
    }
    unit(&inx, &iny);
    unit(&outx, &outy);
    p->index = i;
    p->type = t;
    p->x = X(w, i);
    p->y = Y(w, i);
    if (dir > 0) {
        p->before = prev;
        p->after = next;
        p->inx = inx;
        p->iny = iny;
        p->outx = outx;
        p->outy = outy;
    } else {
        // Walked backwards, the point is reached from its forward neighbour, so the reversed
        // leaving direction becomes the arriving one and vice versa.
        p->before = next;
        p->after = prev;
        p->inx = -outx;
        p->iny = -outy;
        p->outx = -inx;
        p->outy = -iny;
    }
    p->curveBefore = t == 14 || typeAt(w, p->before, first, last) == 14;
    p->curveAfter = t == 14 || typeAt(w, p->after, first, last) == 14;
    p->dot = p->cross = 0;
    return 0;
}

int tdisc_outadd(TdiscWork *w, int type, float x, float y)
{
    if (w->on >= w->capacity)
        return -3;
    w->otypes[w->on] = int16_t(type);
    w->ox[w->on] = x;
    w->oy[w->on] = y;
    ++w->on;
    return 0;
}

int discosub_range(TdiscWork *w, int from, int to)
{
    const int dir = to >= from ? 1 : -1;
    for (int i = from;; i += dir) {
        if (tdisc_outadd(w, T(w, i), X(w, i), Y(w, i)) != 0)
            return -3;
        if (i == to)
            break;
    }
    return 0;
}

// Writes the points strictly between from and to: on a contour 1 .. 6, forward from 4 to 2 writes
// 5 and 1. Equal from and to give a full turn without that point, which is how a whole contour is
// joined in.
int tdisc_walk(TdiscWork *w, int first, int last, int from, int to, int dir)
{
    const int end = norm(to, first, last);
    for (int i = step(from, first, last, dir); i != end; i = step(i, first, last, dir)) {
        if (tdisc_outadd(w, typeAt(w, i, first, last), X(w, i), Y(w, i)) != 0)
            return -3;
        if (i == norm(from, first, last))
            break;
    }
    return 0;
}

// The scratch lies in the source arrays themselves, so fitting and crossing calls can treat it as
// one more contour. Indices count from 1, hence a place equal to capacity is still allowed.
int tdisc_scratchadd(TdiscWork *w, int type, float x, float y)
{
    const int at = w->sstart + w->slen;
    if (at > w->capacity)
        return -3;
    T(w, at) = int16_t(type);
    X(w, at) = x;
    Y(w, at) = y;
    ++w->slen;
    return 0;
}

int tdisc_scratchcopy(TdiscWork *w, int index, int type)
{
    return tdisc_scratchadd(w, type < 0 ? T(w, index) : type, X(w, index), Y(w, index));
}

int pointsbox(int n, const float *x, const float *y, float *xmin, float *xmax, float *ymin,
              float *ymax)
{
    *xmin = *ymin = 1e30f;
    *xmax = *ymax = -1e30f;
    for (int i = 0; i < n; ++i) {
        *xmin = std::fmin(*xmin, x[i]);
        *xmax = std::fmax(*xmax, x[i]);
        *ymin = std::fmin(*ymin, y[i]);
        *ymax = std::fmax(*ymax, y[i]);
    }
    return 0;
}

// Solves a + s * ad = b + r * bd by crossing both sides with bd, which removes r. From (0, 0)
// along (1, 0) and (4, 3) along (0, 1), den is 1 and s is 4: they meet at (4, 0). Parallel lines
// leave px and py unset.
int tangentmeet(const float *ax, const float *ay, const float *adx, const float *ady,
                const float *bx, const float *by, const float *bdx, const float *bdy, float *px,
                float *py, int *status)
{
    const float den = cross2(*adx, *ady, *bdx, *bdy);
    if (std::fabs(den) < 1e-9f) {
        *status = 1;
        return 0;
    }
    const float s = cross2(*bx - *ax, *by - *ay, *bdx, *bdy) / den;
    *px = *ax + s * *adx;
    *py = *ay + s * *ady;
    *status = 0;
    return 0;
}

int tdisc_quadpoint(const float *ax, const float *ay, const float *bx, const float *by,
                    const float *cx, const float *cy, float *px, float *py, const float *t)
{
    const float u = 1 - *t;
    *px = u * u * *ax + 2 * *t * u * *cx + *t * *t * *bx;
    *py = u * u * *ay + 2 * *t * u * *cy + *t * *t * *by;
    return 0;
}

// Goes along A's tangent by h, then parallel to the cut, then back along B's tangent. With A (0,
// 0) arriving by (0, 1), B (10, 0) leaving by (0, -1), u (1, 0) and h 5, m is 10 and the corners
// are (0, 5) and (10, 5).
int tdisc_straightext(TdiscWork *w, const TdiscPoint *a, const TdiscPoint *b, float ux, float uy,
                      float h)
{
    const int ta = a->curveBefore ? (T(w, a->before) == 14 ? 15 : 14) : 13;
    if (tdisc_scratchadd(w, ta, a->x, a->y) != 0)
        return -3;
    const float px = a->x + h * a->inx, py = a->y + h * a->iny;
    const float den = cross2(ux, uy, b->outx, b->outy);
    // Distance along u from the first corner to B's tangent line. Below zero there is no room for
    // a flat edge at this depth.
    const float m = den != 0 ? cross2(b->x - px, b->y - py, b->outx, b->outy) / den : -1;
    int st = 0;
    if (m >= 0) {
        const float qx = px + m * ux, qy = py + m * uy;
        if (m > kPull) {
            st |= tdisc_scratchadd(w, 13, px, py);
            st |= tdisc_scratchadd(w, 13, qx, qy);
        } else {
            st |= tdisc_scratchadd(w, 13, (px + qx) / 2, (py + qy) / 2);
        }
    } else {
        float cx, cy;
        int s;
        // The tangents close up before the depth is reached, so the bridge comes to a point where
        // they meet; if parallel, nothing is put between A and B.
        tangentmeet(&a->x, &a->y, &a->inx, &a->iny, &b->x, &b->y, &b->outx, &b->outy, &cx, &cy,
                    &s);
        if (s == 0)
            st |= tdisc_scratchadd(w, 13, cx, cy);
    }
    const int tb = b->curveAfter ? (T(w, b->after) == 14 ? 15 : 14) : 13;
    st |= tdisc_scratchadd(w, tb, b->x, b->y);
    return st != 0 ? -3 : 0;
}

// A quadratic curve with its control point where the tangents meet. The part beyond the line
// parallel to the cut at depth h is left out, and a straight edge between two corners takes its
// place.
int tdisc_curvedext(TdiscWork *w, const TdiscPoint *a, const TdiscPoint *b, float ux, float uy,
                    float h)
{
    float cx, cy;
    int s;
    tangentmeet(&a->x, &a->y, &a->inx, &a->iny, &b->x, &b->y, &b->outx, &b->outy, &cx, &cy, &s);
    if (s != 0)
        return tdisc_straightext(w, a, b, ux, uy, h);
    const float px = a->x + h * a->inx, py = a->y + h * a->iny;
    auto side = [&](float x, float y) { return cross2(x - px, y - py, ux, uy); };
    const float fa = side(a->x, a->y), fc = side(cx, cy), fb = side(b->x, b->y);
    // Signed distance from that line along the curve, as a polynomial in t. With fa = fb = -2 and
    // fc = 6 the coefficients are -16, 16 and -2, and the roots lie near 0.146 and 0.854.
    const float qa = fa - 2 * fc + fb, qb = 2 * (fc - fa), qc = fa;
    float roots[2];
    int nr = 0;
    if (std::fabs(qa) < 1e-9f) {
        if (qb != 0)
            roots[nr++] = -qc / qb;
    } else {
        const float disc = qb * qb - 4 * qa * qc;
        if (disc >= 0) {
            const float r = std::sqrt(disc);
            float t1 = (-qb - r) / (2 * qa), t2 = (-qb + r) / (2 * qa);
            if (t1 > t2)
                std::swap(t1, t2);
            roots[nr++] = t1;
            if (t2 != t1)
                roots[nr++] = t2;
        }
    }
    int kept = 0;
    float in[2];
    for (int k = 0; k < nr; ++k)
        if (roots[k] >= 0 && roots[k] <= 1)
            in[kept++] = roots[k];
    const float theta = std::acos(std::fmax(-1.0f, std::fmin(1.0f, dot2(a->inx, a->iny, b->outx, b->outy))));
    // About one sample for each half radian of turn, scaled by the part of t covered: a turn of 2
    // gives 4 samples for the whole curve and 1 for a quarter.
    auto count = [&](float r) { return int(r * theta / 0.5f + 0.1f); };
    const float lo1 = 0, hi1 = kept ? in[0] : 1;
    const int n1 = count(hi1 - lo1);
    int st = tdisc_scratchadd(w, n1 == 0 || a->curveBefore ? 14 : 15, a->x, a->y);
    auto samples = [&](float lo, float hi, int n) {
        for (int k = 1; k <= n; ++k) {
            const float t = lo + (hi - lo) * float(k) / float(n + 1);
            float qx, qy;
            tdisc_quadpoint(&a->x, &a->y, &b->x, &b->y, &cx, &cy, &qx, &qy, &t);
            st |= tdisc_scratchadd(w, 14, qx, qy);
        }
    };
    samples(lo1, hi1, n1);
    int last = n1;
    // Two roots leave a flat edge between their corners, one root a single corner where both
    // pieces meet. Without a root the first piece has already covered the whole curve.
    if (kept) {
        for (int k = 0; k < kept; ++k) {
            float qx, qy;
            tdisc_quadpoint(&a->x, &a->y, &b->x, &b->y, &cx, &cy, &qx, &qy, &in[k]);
            st |= tdisc_scratchadd(w, 13, qx, qy);
        }
        const float lo2 = in[kept - 1];
        last = count(1 - lo2);
        samples(lo2, 1, last);
    }
    st |= tdisc_scratchadd(w, last == 0 || b->curveAfter ? 14 : 15, b->x, b->y);
    return st != 0 ? -3 : 0;
}

// The given source point is appended as a corner for the fit alone and dropped from slen
// afterwards, so the bridge's last segment is fitted with a point after it.
int tdisc_scratchfit(TdiscWork *w, int index)
{
    if (tdisc_scratchcopy(w, index, 13) != 0)
        return -3;
    const int f = w->sstart, l = w->sstart + w->slen - 1;
    idisc_fitcontour(&f, &l, w->types, w->x, w->y, w->f[0], w->f[1], w->f[2], w->f[3], w->f[4],
                     w->f[5]);
    --w->slen;
    return 0;
}

// hseg keeps the segment of the first range, by which tdisc_crosstest recognises hits at the
// bridge's ends. Only a flag of 0 from cn_join counts as a crossing.
int tdisc_segcross(const int16_t *types, const float *x, const float *y, float *const *f,
                   int f1, int l1, int f2, int l2, float *hx, float *hy, int *hseg, int capacity,
                   int *count)
{
    *count = 0;
    for (int i = f1; i < l1; ++i) {
        for (int j = f2; j < l2; ++j) {
            const int i2 = i + 1, j2 = j + 1;
            float ox, oy;
            int flag = 1;
            cn_join(types, x, y, f[0], f[1], f[2], &i, &i2, &j, &j2, &ox, &oy, &flag);
            if (flag != 0)
                continue;
            if (*count >= capacity) {
                *count = -1;
                return 0;
            }
            hx[*count] = ox;
            hy[*count] = oy;
            hseg[*count] = i;
            ++*count;
        }
    }
    return 0;
}

int tdisc_crosstest(TdiscCall *call, int k, const float *sbox)
{
    TdiscWork *w = call->w;
    const float *b = w->box[k];
    if (b[0] > sbox[1] || b[1] < sbox[0] || b[2] > sbox[3] || b[3] < sbox[2])
        return 0;
    const int f = k == 0 ? 1 : w->ends[k - 1] + 1, l = w->ends[k];
    const int s1 = w->sstart, s2 = w->sstart + w->slen - 1;
    float hx[kTdiscHits], hy[kTdiscHits];
    int hs[kTdiscHits], n = 0;
    tdisc_segcross(w->types, w->x, w->y, w->f, s1, s2, f, l, hx, hy, hs, kTdiscHits, &n);
    if (n < 0)
        return kTdiscHits;
    int left = 0;
    for (int i = 0; i < n; ++i) {
        // The contours of A and B pass through the bridge's ends anyway, so hits on its first or
        // last segment within 0.15 of that end are not counted.
        if (hs[i] == s1 && std::hypot(hx[i] - X(w, s1), hy[i] - Y(w, s1)) <= kPull * 1.5f)
            continue;
        if (hs[i] == s2 - 1 && std::hypot(hx[i] - X(w, s2), hy[i] - Y(w, s2)) <= kPull * 1.5f)
            continue;
        ++left;
    }
    return left;
}

namespace {

// The scratch as the plain cut edge from A to B with these types.
int plainEdge(TdiscCall *call, int ta, int tb)
{
    TdiscWork *w = call->w;
    w->slen = 0;
    if (tdisc_scratchadd(w, ta, call->ga.x, call->ga.y) != 0
        || tdisc_scratchadd(w, tb, call->gb.x, call->gb.y) != 0)
        return -3;
    return 0;
}

// What both kernels settle before they build a side: A and B in the cut's
// frame, and the plain edge where either runs along the cut or their
// tangents do not leave it to opposite sides. 1 when an extension is to be
// built, else the plain edge's status.
int plainOrBuild(TdiscCall *call)
{
    TdiscPoint &A = call->ga, &B = call->gb;
    call->w->slen = 0;
    tdisc_localframe(&A, A.inx, A.iny, call->ux, call->uy);
    tdisc_localframe(&B, B.outx, B.outy, call->ux, call->uy);
    const float dA = A.dot, dB = B.dot, cA = A.cross, cB = B.cross;
    int ta = -1, tb = -1;
    // An end keeps a curve type only where the outline is curved and heads the cut's way; running
    // against the cut it turns back and becomes a corner. One end along the cut decides for both,
    // so ta and tb end up both set or both unset.
    if (dA >= kAlong)
        ta = A.curveBefore ? 14 : 13;
    else if (dA <= -kAlong)
        ta = 13;
    if (dB >= kAlong)
        tb = B.curveAfter ? 14 : 13;
    else if (dB <= -kAlong)
        tb = 13;
    if (ta < 0 && tb >= 0)
        ta = A.curveBefore && dA >= kAlongSecond ? 14 : 13;
    else if (tb < 0 && ta >= 0)
        tb = B.curveAfter && dB >= kAlongSecond ? 14 : 13;
    if (ta >= 0)
        return plainEdge(call, ta, tb);
    // With A arriving by (0, 1), B leaving by (0, -1) and u (1, 0), cA is -1 and cB is 1: the
    // outline crosses the cut at A and returns at B, so a bridge beyond it can join them.
    const bool opposite = (cA >= kLeaves && cB <= -kLeaves) || (cA <= -kLeaves && cB >= kLeaves);
    if (!opposite)
        return plainEdge(call, A.curveBefore && dA > 0 ? 14 : 13, B.curveAfter && dB > 0 ? 14 : 13);
    return 1;
}

} // namespace

int tdisc_extension(TdiscCall *call)
{
    if (int st = plainOrBuild(call); st != 1)
        return st;
    TdiscWork *w = call->w;
    TdiscPoint &A = call->ga, &B = call->gb;
    const float ux = call->ux, uy = call->uy, cA = A.cross;
    // Two five-bit settings share mode, the upper one for curves at both ends. Mode 0x148 gives 8
    // below, straight and shortened, and 10 above, curved and shortened.
    const int g = A.curveBefore && B.curveAfter ? (call->mode >> 5) & 31 : call->mode & 31;
    bool curved = (g & 3) == 2;
    const bool shorten = ((g >> 2) & 7) == 2;
    const float turn = cross2(A.inx, A.iny, B.outx, B.outy);
    // A curve needs the tangents to meet beyond the cut, which holds when they turn to the side
    // given by cA's sign. Otherwise the control point would fall behind A.
    if (curved && !((cA < 0 && turn < -kLeaves) || (cA > 0 && turn > kLeaves)))
        curved = false;
    // The overlap is measured square to the cut but h along A's tangent: overlap 30 with |cA| 0.5
    // needs h = 60. plainOrBuild has ruled out a cA near 0.
    const float h0 = call->overlap <= 0 ? 0 : std::fabs(float(call->overlap) / cA);
    for (int k = 0; k < 10 && h0 > 0; ++k) {
        const float h = h0 * (1 - 0.1f * float(k));
        w->slen = 0;
        const int st = curved ? tdisc_curvedext(w, &A, &B, ux, uy, h)
                              : tdisc_straightext(w, &A, &B, ux, uy, h);
        if (st != 0)
            return st;
        if (!shorten)
            return 0;
        const int s1 = w->sstart, s2 = w->sstart + w->slen - 1;
        // For the test both ends move 0.1 towards each other, off the points they share with the
        // outline. They are put back before the bridge is accepted, or it would no longer join A
        // and B.
        X(w, s2) -= kPull * ux;
        Y(w, s2) -= kPull * uy;
        X(w, s1) += kPull * ux;
        Y(w, s1) += kPull * uy;
        float sbox[4];
        pointsbox(w->slen, &X(w, s1), &Y(w, s1), &sbox[0], &sbox[1], &sbox[2], &sbox[3]);
        if (tdisc_scratchfit(w, B.after) != 0)
            return -3;
        int crossings = 0;
        for (int c = 0; c < w->ncontours && crossings == 0; ++c)
            if (!w->active || w->active[c])
                crossings += tdisc_crosstest(call, c, sbox);
        X(w, s1) = A.x;
        Y(w, s1) = A.y;
        X(w, s2) = B.x;
        Y(w, s2) = B.y;
        if (crossings == 0)
            return 0;
    }
    return plainEdge(call, 13, 13);
}

// s runs along the ray and t along the edge. From (0, 0) along (1, 0), the edge (5, -1) to (5, 3)
// gives den 4, s 5 and t 0.25. The direction must have unit length for s to be a distance.
float tdisc_raycast(const TdiscWork *w, float x, float y, float dx, float dy)
{
    float best = -1;
    for (int k = 0; k < w->ncontours; ++k) {
        if (w->active && !w->active[k])
            continue;
        const int f = k == 0 ? 1 : w->ends[k - 1] + 1, l = w->ends[k];
        // The contours' ZR points follow their curves closely: the edges
        // between them are near enough for a limit.
        for (int i = f; i < l; ++i) {
            const float ex = X(w, i + 1) - X(w, i), ey = Y(w, i + 1) - Y(w, i);
            const float den = cross2(dx, dy, ex, ey);
            if (den == 0)
                continue;
            const float qx = X(w, i) - x, qy = Y(w, i) - y;
            const float s = cross2(qx, qy, ex, ey) / den, t = cross2(qx, qy, dx, dy) / den;
            if (t < 0 || t > 1 || !(s > kPull))
                continue;
            if (best < 0 || s < best)
                best = s;
        }
    }
    return best;
}

int tdisc_curveextension(TdiscCall *call)
{
    if (int st = plainOrBuild(call); st != 1)
        return st;
    TdiscWork *w = call->w;
    const TdiscPoint &A = call->ga, &B = call->gb;
    const float cA = std::fabs(A.cross), cB = std::fabs(B.cross);
    if (call->overlap <= 0)
        return plainEdge(call, 13, 13);
    // A cubic whose inner control points lie at depth h across the cut
    // reaches 3/4 h: they go 4/3 of the overlap deep.
    const float share = call->mode >= 1 && call->mode <= 999 ? float(call->mode) / 1000 : 0.5f;
    float depth = float(call->overlap);
    const float ra = tdisc_raycast(w, A.x, A.y, A.inx, A.iny);
    const float rb = tdisc_raycast(w, B.x, B.y, -B.outx, -B.outy);
    // Keeps the control point within its share of the free distance: with ra 200, share 0.5 and cA
    // 1 the depth is at most 75, and ka then becomes 100, half the way.
    if (ra > 0)
        depth = std::fmin(depth, 0.75f * cA * share * ra);
    if (rb > 0)
        depth = std::fmin(depth, 0.75f * cB * share * rb);
    if (depth < kPull)
        return plainEdge(call, 13, 13);
    const float ka = depth / (0.75f * cA), kb = depth / (0.75f * cB);
    const float p1x = A.x + ka * A.inx, p1y = A.y + ka * A.iny;
    const float p2x = B.x - kb * B.outx, p2y = B.y - kb * B.outy;
    const float theta = std::acos(std::fmax(-1.0f, std::fmin(1.0f, dot2(A.inx, A.iny, B.outx, B.outy))));
    // An odd count of samples puts one at the cubic's middle. Where the
    // tangents turn by more than a right angle it is kept as a smooth
    // point, so that the conversions back make two curves of it: one
    // quadratic cannot turn round.
    const int n = 2 * std::max(1, std::min(12, int(theta / 0.4f))) + 1;
    int st = tdisc_scratchadd(w, A.curveBefore ? 14 : 15, A.x, A.y);
    for (int k = 1; k <= n; ++k) {
        const float t = float(k) / float(n + 1), u = 1 - t;
        const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        const bool middle = 2 * k == n + 1 && theta > 1.5708f;
        st |= tdisc_scratchadd(w, middle ? 15 : 14, a * A.x + b * p1x + c * p2x + d * B.x,
                               a * A.y + b * p1y + c * p2y + d * B.y);
    }
    st |= tdisc_scratchadd(w, B.curveAfter ? 14 : 15, B.x, B.y);
    return st != 0 ? -3 : 0;
}

namespace {

// Both kernels: the sides rebuilt around A and B, each closed by ext.
int cutSides(TdiscCall *call, int (*ext)(TdiscCall *))
{
    TdiscWork *w = call->w;
    if (call->a > call->b) {
        std::swap(call->a, call->b);
        std::swap(call->ca, call->cb);
        std::swap(call->af, call->bf);
        std::swap(call->al, call->bl);
    }
    const int a = call->a, b = call->b;
    const bool same = call->ca == call->cb;
    // norm makes a start and its closing point count as one, so choosing both is refused as a
    // single point.
    if (same) {
        const int na = norm(a, call->af, call->al), nb = norm(b, call->af, call->al);
        if (na == nb)
            return -1;
        if (step(na, call->af, call->al, 1) == nb || step(na, call->af, call->al, -1) == nb)
            return -2;
    }
    // A's contour is walked forward. B's is too if it is the same one, if the senses agree without
    // nesting, or if they differ with nesting; otherwise it is walked backwards.
    const int dirB = same || (call->equalSenses != call->nested) ? 1 : -1;
    tdisc_pointgeom(w, a, call->af, call->al, 1, &call->ga);
    tdisc_pointgeom(w, b, call->bf, call->bl, dirB, &call->gb);
    float dx = call->gb.x - call->ga.x, dy = call->gb.y - call->ga.y;
    call->dist = std::sqrt(dx * dx + dy * dy);
    unit(&dx, &dy);
    call->ux = dx;
    call->uy = dy;
    w->sstart = w->n + 1;
    int st = ext(call);
    if (st != 0)
        return st;
    const int s1 = w->sstart;
    // Kept aside because the second bridge overwrites the scratch before a joined contour is
    // closed with this point.
    const int startType = T(w, s1);
    const float sx = X(w, s1), sy = Y(w, s1);
    st |= tdisc_outadd(w, 12, sx, sy);
    for (int i = 1; i < w->slen; ++i)
        st |= tdisc_outadd(w, T(w, s1 + i), X(w, s1 + i), Y(w, s1 + i));
    // On one contour the first side is A, bridge, B and the points from b round to a, closed by A
    // again. On two, B's contour is taken in whole and the output contour stays open for the
    // second bridge.
    if (same) {
        st |= tdisc_walk(w, call->bf, call->bl, b, a, 1);
        st |= tdisc_outadd(w, startType, sx, sy);
    } else {
        st |= tdisc_walk(w, call->bf, call->bl, b, b, dirB);
    }
    if (st != 0)
        return -3;
    // The second side goes from B back to A, so the points trade roles and u is reversed.
    TdiscPoint gb2, ga2;
    tdisc_pointgeom(w, b, call->bf, call->bl, dirB, &gb2);
    tdisc_pointgeom(w, a, call->af, call->al, 1, &ga2);
    call->ga = gb2;
    call->gb = ga2;
    call->ux = -call->ux;
    call->uy = -call->uy;
    st = ext(call);
    if (st != 0)
        return st;
    if (same) {
        const int t2 = T(w, s1);
        const float x2 = X(w, s1), y2 = Y(w, s1);
        st |= tdisc_outadd(w, 12, x2, y2);
        for (int i = 1; i < w->slen; ++i)
            st |= tdisc_outadd(w, T(w, s1 + i), X(w, s1 + i), Y(w, s1 + i));
        st |= tdisc_walk(w, call->af, call->al, a, b, 1);
        st |= tdisc_outadd(w, t2, x2, y2);
    } else {
        // Starts at 0, not 1: the walk round B's contour left B out, so it is written again here
        // before the bridge leads back to A.
        for (int i = 0; i < w->slen; ++i)
            st |= tdisc_outadd(w, T(w, s1 + i), X(w, s1 + i), Y(w, s1 + i));
        st |= tdisc_walk(w, call->af, call->al, a, a, 1);
        st |= tdisc_outadd(w, startType, sx, sy);
    }
    return st != 0 ? -3 : 0;
}

} // namespace

int discosub_lines(TdiscCall *call) { return cutSides(call, tdisc_extension); }

int discosub_curves(TdiscCall *call) { return cutSides(call, tdisc_curveextension); }

int discosub_(TdiscCall *call, int *status)
{
    TdiscWork *w = call->w;
    *status = 0;
    w->on = 0;
    w->slen = 0;
    call->ca = contourOf(w, call->a, &call->af, &call->al);
    call->cb = contourOf(w, call->b, &call->bf, &call->bl);
    if (call->ca == 0 || call->cb == 0 || w->n >= w->capacity) {
        *status = call->ca == 0 || call->cb == 0 ? -1 : -3;
    } else {
        // Each contour is prepared, not only the cut ones, because a bridge may be tested against
        // the others too.
        for (int k = 0; k < w->ncontours; ++k) {
            const int f = k == 0 ? 1 : w->ends[k - 1] + 1, l = w->ends[k];
            idisc_fitcontour(&f, &l, w->types, w->x, w->y, w->f[0], w->f[1], w->f[2], w->f[3],
                             w->f[4], w->f[5]);
            pointsbox(l - f + 1, &X(w, f), &Y(w, f), &w->box[k][0], &w->box[k][1], &w->box[k][2],
                      &w->box[k][3]);
        }
        call->equalSenses = call->nested = 0;
        if (call->ca != call->cb) {
            float sa = 0, sb = 0;
            int s1 = 0, s2 = 0;
            contoursense(w->types, w->x, w->y, &call->af, &call->al, &sa, &s1);
            contoursense(w->types, w->x, w->y, &call->bf, &call->bl, &sb, &s2);
            call->equalSenses = (sa > 0) == (sb > 0);
            // The contours count as nested when either one holds the other's cut point, for which
            // -1 is the sign; the second test runs only if the first finds nothing.
            int in = 1;
            windcount(w->x, w->y, &call->af, &call->al, &X(w, call->b), &Y(w, call->b), &in);
            if (in != -1)
                windcount(w->x, w->y, &call->bf, &call->bl, &X(w, call->a), &Y(w, call->a), &in);
            call->nested = in == -1;
        }
        *status = call->curves ? discosub_curves(call) : discosub_lines(call);
    }
    if (*status < 0) {
        w->on = 0;
        const int n = w->n < w->capacity ? w->n : w->capacity;
        for (int i = 1; i <= n; ++i)
            tdisc_outadd(w, T(w, i), X(w, i), Y(w, i));
    }
    return 0;
}
