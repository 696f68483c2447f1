// Crossings of two pieces of ZR contours: straight pieces, or the biarcs
// that the outline core builds between two points and their tangents.
#include "contouring.h"

#include "cutgeometry.h"
#include "rwbgeometry.h"
#include "smalloutlineops.h"

#include <cmath>

// Distances are compared squared, with a slack of about one unit. kind is 0 for circles apart or
// not a number, 1 for one inside the other, 2 for two crossings, 3 and 4 for touching from outside
// and from inside, -1 for the same circle and 5 for one centre with different radii. Points are
// written only for 2, 3 and 4.
int circlecircle(const float *c1x, const float *c1y, const float *r1, const int *sense,
                 const float *c2x, const float *c2y, const float *r2, float *ax, float *ay,
                 float *bx, float *by, int *kind)
{
    const double x1 = *c1x, y1 = *c1y, x2 = *c2x, y2 = *c2y;
    const double R1 = std::fabs(double(*r1)), R2 = std::fabs(double(*r2));
    const double Dx = x2 - x1, Dy = y2 - y1, d2 = Dx * Dx + Dy * Dy;
    const double sum = R1 + R2, diff = std::fabs(R1 - R2);
    if (!(d2 == d2) || !(sum == sum)) {
        *kind = 0;
        return 0;
    }
    if (d2 <= 2.0) {
        *kind = diff < 1.0 ? -1 : 5;
        return 0;
    }
    // The bounds lie close to (sum + 1) and (sum - 1) squared. Two radii of 10 give a sum of 20,
    // so a squared distance above 440 is apart and 360 to 440 counts as touching.
    if (d2 > sum * sum + 2 * sum) {
        *kind = 0;
        return 0;
    }
    if (d2 >= sum * sum - 2 * sum) {
        *kind = 3;
        const double f = sum > 0 ? R1 / sum : 0.5;
        *ax = *bx = float(x1 + f * Dx);
        *ay = *by = float(y1 + f * Dy);
        return 0;
    }
    if (d2 < diff * diff - 2 * diff) {
        *kind = 1;
        return 0;
    }
    const double d = std::sqrt(d2);
    if (d2 <= diff * diff + 2 * diff) {
        *kind = 4;
        const double ex = Dx / d, ey = Dy / d;
        if (R1 > R2) {
            *ax = *bx = float(x2 + R2 * ex);
            *ay = *by = float(y2 + R2 * ey);
        } else {
            *ax = *bx = float(x1 - R1 * ex);
            *ay = *by = float(y1 - R1 * ey);
        }
        return 0;
    }
    *kind = 2;
    // a is the share of the centre distance, measured from C2 back to C1, at which the common
    // chord cuts it. Centres (0, 0) and (6, 0) with radii 5 give a = 0.5 and h = 2/3, hence (3,
    // -4) and (3, 4).
    const double a = (d2 + R2 * R2 - R1 * R1) / (2 * d2);
    const double mx = x2 - a * Dx, my = y2 - a * Dy;
    const double arg = R2 * R2 / d2 - a * a;
    const double h = arg > 0 ? std::sqrt(arg) : 0;
    // (Dy, -Dx) points to the right of C1 -> C2: the formula's first point
    // lies right of that line, so sense +1 (left first) exchanges them.
    double px = mx + h * Dy, py = my - h * Dx, qx = mx - h * Dy, qy = my + h * Dx;
    // A zero sense leaves the order of the points to the sign of r1; zero or above puts the left
    // one first.
    const int s = *sense != 0 ? *sense : (*r1 >= 0 ? 1 : -1);
    if (s > 0) {
        std::swap(px, qx);
        std::swap(py, qy);
    }
    *ax = float(px);
    *ay = float(py);
    *bx = float(qx);
    *by = float(qy);
    return 0;
}

namespace {

// A point passes when it is no farther from either end than the length plus the allowance. That
// region is a lens around the chord, so points of a bulging arc pass too: without allowance (5, 8)
// passes for (0, 0) to (10, 0), as 89 is under 100.
bool onSegment(float ax, float ay, float bx, float by, float px, float py)
{
    const double len = std::hypot(double(bx) - ax, double(by) - ay) + cn_common().lens;
    const double da = (double(px) - ax) * (px - ax) + (double(py) - ay) * (py - ay);
    const double db = (double(px) - bx) * (px - bx) + (double(py) - by) * (py - by);
    return da <= len * len && db <= len * len;
}

// Where p lies on the axis span s..t: 0 outside (beyond the margin), near
// the start (ks), near the end (ke), or inside (-1).
int endCode(float p, float s, float t, float e, int ks, int ke)
{
    if (p < std::min(s, t) - e || p > std::max(s, t) + e)
        return 0;
    const bool nearS = std::fabs(p - s) <= e, nearE = std::fabs(p - t) <= e;
    if (nearS && nearE)
        return s > t ? ks : ke;
    return nearS ? ks : nearE ? ke : -1;
}

} // namespace

// When both candidates lie on both pieces the first one wins, so the caller's order matters. With
// flag 1 the outputs keep their old values.
int pickcut(const float *a1x, const float *a1y, const float *a2x, const float *a2y,
            const float *b1x, const float *b1y, const float *b2x, const float *b2y,
            const float *p1x, const float *p1y, const float *p2x, const float *p2y, float *ox,
            float *oy, int *flag)
{
    *flag = 1;
    auto onBoth = [&](float px, float py) {
        return onSegment(*a1x, *a1y, *a2x, *a2y, px, py)
               && onSegment(*b1x, *b1y, *b2x, *b2y, px, py);
    };
    if (onBoth(*p1x, *p1y)) {
        *ox = *p1x;
        *oy = *p1y;
        *flag = 0;
    } else if (onBoth(*p2x, *p2y)) {
        *ox = *p2x;
        *oy = *p2y;
        *flag = 0;
    }
    return 0;
}

// A kind of 2 or more comes with a point: 2 is a crossing inside both pieces, 6 an overlap on one
// line, the others name the ends that were hit. For lower kinds ox and oy stay untouched.
int segcut(const float *a1x, const float *a1y, const float *a2x, const float *a2y,
           const float *b1x, const float *b1y, const float *b2x, const float *b2y, float *ox,
           float *oy, int *kind)
{
    const float e = cn_common().boxmargin;
    *kind = 0;
    if (std::min(*a1x, *a2x) > std::max(*b1x, *b2x) + e
        || std::min(*b1x, *b2x) > std::max(*a1x, *a2x) + e
        || std::min(*a1y, *a2y) > std::max(*b1y, *b2y) + e
        || std::min(*b1y, *b2y) > std::max(*a1y, *a2y) + e)
        return 0;
    float px = 0, py = 0;
    int s;
    linecut(a1x, a1y, a2x, a2y, b1x, b1y, b2x, b2y, &px, &py, &s);
    if (s < 0) {
        *kind = s;
        return 0;
    }
    if (s == 1) {
        *kind = 1;
        return 0;
    }
    if (s == 0) {
        // Each piece is judged along its longer axis, because on the short one both ends of a
        // nearly level or upright piece could fall within the margin.
        const bool ax = std::fabs(*a2x - *a1x) >= std::fabs(*a2y - *a1y);
        const bool bx = std::fabs(*b2x - *b1x) >= std::fabs(*b2y - *b1y);
        const int a = ax ? endCode(px, *a1x, *a2x, e, 3, 4) : endCode(py, *a1y, *a2y, e, 3, 4);
        const int b = bx ? endCode(px, *b1x, *b2x, e, 5, 7) : endCode(py, *b1y, *b2y, e, 5, 7);
        if (a == 0 || b == 0)
            return 0;
        // The end codes add up without a clash: 3 + 5 = 8, 4 + 5 = 9, 3 + 7 = 10 and 4 + 7 = 11,
        // which leaves 2 and 6 free for the inner crossing and the overlap.
        const int sum = (a < 0 ? 0 : a) + (b < 0 ? 0 : b);
        *kind = sum == 0 ? 2 : sum;
        *ox = px;
        *oy = py;
        return 0;
    }
    // One line: the end of the overlap in B's direction of travel.
    const bool onx = s == 3;
    const float a1 = onx ? *a1x : *a1y, a2 = onx ? *a2x : *a2y;
    const float b1 = onx ? *b1x : *b1y, b2 = onx ? *b2x : *b2y;
    if (b2 >= std::min(a1, a2) && b2 <= std::max(a1, a2)) {
        *ox = *b2x;
        *oy = *b2y;
    } else {
        // With A from 0 to 10 and B from 5 to 20 the point is A's end at 10; with B from 5 to -3
        // it is A's end at 0.
        const bool forward = b2 >= b1;
        const bool firstEnd = forward ? a1 >= a2 : a1 <= a2;
        *ox = firstEnd ? *a1x : *a2x;
        *oy = firstEnd ? *a1y : *a2y;
    }
    *kind = 6;
    return 0;
}

namespace {

// The biarc fields may be read only when curved is true, as a piece without a curve end returns
// before they are set.
struct Piece {
    float ax, ay, bx, by; // ends
    bool curved = false;
    float jx, jy, r1, c1x, c1y, r2, c2x, c2y; // biarc
};

Piece makePiece(const int16_t *types, const float *x, const float *y, const float *tx,
                const float *ty, const float *work, int i, int j)
{
    Piece p;
    p.ax = x[i - 1];
    p.ay = y[i - 1];
    p.bx = x[j - 1];
    p.by = y[j - 1];
    // The remainder drops marks in the thousands, so 1014 counts as 14. Without a 14 at either end
    // the piece is straight.
    const int ti = types[i - 1] % 1000, tj = types[j - 1] % 1000;
    if (ti != 14 && tj != 14)
        return p;
    float etx = tx[j - 1], ety = ty[j - 1];
    // At a 13 the arriving tangent comes from work instead of tx and ty, for j = 3 from work[0]
    // and work[1]. A smaller j would index before the array.
    if (tj == 13 && j >= 3) {
        etx = work[j - 3];
        ety = work[j - 2];
    }
    int fail = 1;
    tangentcross(&p.ax, &p.ay, &tx[i - 1], &ty[i - 1], &p.bx, &p.by, &etx, &ety, &p.jx, &p.jy,
                 &p.r1, &p.c1x, &p.c1y, &p.r2, &p.c2x, &p.c2y, &fail);
    // Arcs flatter than a twentieth of a unit are taken as the chord: the
    // crossing of two circles of near-infinite radius is lost to rounding.
    auto sag = [](float ax, float ay, float bx, float by, float r) {
        // A chord of 20 on a radius of 2000 gives 400 / 16000 = 0.025, which is flat. The piece
        // becomes its chord only when both arcs are that flat.
        const float c2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
        return c2 / (8 * std::fabs(r));
    };
    p.curved = fail == 0
               && !(sag(p.ax, p.ay, p.jx, p.jy, p.r1) < 0.05f
                    && sag(p.jx, p.jy, p.bx, p.by, p.r2) < 0.05f);
    return p;
}

float rounded(float v)
{
    return std::round(v);
}

bool samePoint(float ax, float ay, float bx, float by)
{
    // Rounding to whole units makes 1.6 and 2.4 agree while 2.4 and 2.6 differ, so this is no
    // distance test.
    return rounded(ax) == rounded(bx) && rounded(ay) == rounded(by);
}

} // namespace

// Whether each piece is curved picks one of three ways: arc against arc, arc against chord, or
// segcut for two chords. flag stays 1, and ox and oy untouched, until a point is accepted.
int cn_join(const int16_t *types, const float *x, const float *y, const float *tx,
            const float *ty, const float *work, const int *i1, const int *i2, const int *j1,
            const int *j2, float *ox, float *oy, int *flag)
{
    *flag = 1;
    const Piece A = makePiece(types, x, y, tx, ty, work, *i1, *i2);
    const Piece B = makePiece(types, x, y, tx, ty, work, *j1, *j2);
    const int zero = 0;
    float px, py, qx, qy;
    if (A.curved && B.curved) {
        struct Arc {
            float cx, cy, r, sx, sy, ex, ey;
        };
        const Arc a1{A.c1x, A.c1y, A.r1, A.ax, A.ay, A.jx, A.jy};
        const Arc a2{A.c2x, A.c2y, A.r2, A.jx, A.jy, A.bx, A.by};
        const Arc b1{B.c1x, B.c1y, B.r1, B.ax, B.ay, B.jx, B.jy};
        const Arc b2{B.c2x, B.c2y, B.r2, B.jx, B.jy, B.bx, B.by};
        // The first pair with an accepted crossing ends the search, so this order decides which
        // point is returned when the pieces cross more than once.
        const Arc *order[4][2] = {{&a2, &b2}, {&a1, &b2}, {&a2, &b1}, {&a1, &b1}};
        for (auto &pair : order) {
            const Arc &p = *pair[0], &q = *pair[1];
            int kind;
            circlecircle(&p.cx, &p.cy, &p.r, &zero, &q.cx, &q.cy, &q.r, &px, &py, &qx, &qy, &kind);
            if (kind != 2)
                continue;
            pickcut(&p.sx, &p.sy, &p.ex, &p.ey, &q.sx, &q.sy, &q.ex, &q.ey, &px, &py, &qx, &qy, ox,
                    oy, flag);
            if (*flag == 0)
                return 0;
        }
        return 0;
    }
    if (A.curved != B.curved) {
        const Piece &C = A.curved ? A : B, &S = A.curved ? B : A;
        // The arcs of the curved piece, in the order the two cases take them.
        for (int step = 0; step < 2; ++step) {
            const bool firstArc = step == 0;
            const float cx = firstArc ? C.c1x : C.c2x, cy = firstArc ? C.c1y : C.c2y;
            const float r = firstArc ? C.r1 : C.r2;
            const float sx = firstArc ? C.ax : C.jx, sy = firstArc ? C.ay : C.jy;
            const float ex = firstArc ? C.jx : C.bx, ey = firstArc ? C.jy : C.by;
            int st;
            circlecut(&cx, &cy, &r, &S.ax, &S.ay, &S.bx, &S.by, &px, &py, &qx, &qy, &st);
            if (st != 1)
                continue;
            // A point both pieces share is no crossing when the other
            // candidate lies on both.
            bool sharedP1a, sharedP1b;
            {
                const bool pa = types[*i1 - 1] == 12 && x[*i1 - 1] == x[*j2 - 1]
                                && y[*i1 - 1] == y[*j2 - 1];
                const bool pb = *i2 == *j1
                                || (types[*j1 - 1] == 12 && x[*j1 - 1] == x[*i2 - 1]
                                    && y[*j1 - 1] == y[*i2 - 1]);
                sharedP1a = pa;
                sharedP1b = pb;
            }
            // Only the end of A that the current arc touches is checked. A curved A has its start
            // on the first arc and its end on the second; for a straight A it is the reverse,
            // since B's first arc begins where A may end.
            const bool useP1a = A.curved ? firstArc : !firstArc; // steps 4.1 and 5.2
            const bool shared = useP1a ? sharedP1a : sharedP1b;
            const float shx = useP1a ? A.ax : A.bx, shy = useP1a ? A.ay : A.by;
            // Overwriting p with q leaves pickcut a single candidate. If q is not on both pieces,
            // this arc gives nothing and the loop goes on.
            if (shared && samePoint(px, py, shx, shy)) {
                px = qx;
                py = qy;
            }
            if (A.curved)
                pickcut(&sx, &sy, &ex, &ey, &S.ax, &S.ay, &S.bx, &S.by, &px, &py, &qx, &qy, ox,
                        oy, flag);
            else
                pickcut(&S.ax, &S.ay, &S.bx, &S.by, &sx, &sy, &ex, &ey, &px, &py, &qx, &qy, ox,
                        oy, flag);
            if (*flag == 0)
                return 0;
        }
        return 0;
    }
    int kind;
    segcut(&A.ax, &A.ay, &A.bx, &A.by, &B.ax, &B.ay, &B.bx, &B.by, &px, &py, &kind);
    if (kind >= 2) {
        *ox = px;
        *oy = py;
        *flag = 0;
    }
    return 0;
}

int cn_corner(const int16_t *types, const float *x, const float *y, const float *tx,
              const float *ty, const float *work, const int *i, const int *j, const float *px,
              const float *py, float *dx, float *dy)
{
    const Piece P = makePiece(types, x, y, tx, ty, work, *i, *j);
    if (!P.curved) {
        float len;
        dirlen(&P.ax, &P.ay, &P.bx, &P.by, &len, dx, dy);
        return 0;
    }
    float len, cx, cy;
    dirlen(&P.ax, &P.ay, &P.bx, &P.by, &len, &cx, &cy);
    // The second arc lies beyond the first arc's centre along the chord
    // (the junction sits square to the chord from that centre, so this is
    // the side of the junction as well).
    const bool second = (*px - P.c1x) * cx + (*py - P.c1y) * cy > 0;
    const float ox = second ? P.c2x : P.c1x, oy = second ? P.c2y : P.c1y;
    float ux, uy;
    dirlen(&ox, &oy, px, py, &len, &ux, &uy);
    // (-uy, ux) is the spoke from the centre turned a quarter to the left, the direction of
    // counterclockwise travel. A spoke of (1, 0) gives (0, 1), and a negative r1 makes it (0, -1).
    const float s = P.r1 < 0 ? -1.0f : 1.0f;
    *dx = -uy * s;
    *dy = ux * s;
    return 0;
}
