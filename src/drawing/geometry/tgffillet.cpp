/*
 * Rounds the corners of segment chains by putting arcs between the two segments that meet at each
 * corner. chainOf lists a contour's segments with the turn after each, search finds a pair whose
 * offset copies meet, and TGF_Insert_Fillet cuts that pair back and links arcs between them.
 * filletInPlace runs this along a chain it modifies, while TGF_Corner_Fillet runs the same search
 * without changing anything. A segment of type 0 keeps its direction and length in ax, ay, and an
 * arc keeps its centre there. Parameters run from 0 at a segment's start to 1 at its end.
 */
#include "tgffillet.h"

#include "tgfboxes.h"
#include "tgfcopywalk.h"
#include "tgfprimitives.h"
#include "tgfsegmentchains.h"
#include "tgfsegmentpoints.h"
#include "tgfsignetcopy.h"
#include "tgfsimplify.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Lies outside every parameter range tested here, so a missed meeting can't pass for a point on a
// segment.
constexpr double kMiss = 1e35;

bool miss(double *tA, double *tB)
{
    *tA = kMiss;
    *tB = -kMiss;
    return false;
}

bool inside(double t) { return t > 0 && t < 1; }

// Moves the start sideways by d, to the right of the direction for d > 0: direction (10, 0) with d
// = 2 shifts it by (0, -2). A line without length stays where it is.
void offsetStart(const TGF_Segment *g, double d, double *x, double *y)
{
    const double len = std::hypot(g->ax, g->ay);
    *x = g->sx + (len > 0 ? d * g->ay / len : 0);
    *y = g->sy - (len > 0 ? d * g->ax / len : 0);
}

bool sameSign(double a, double b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }

// The share of the arc's sweep, measured from its start about the centre, at which the point's
// direction lies. An arc without sweep gives kMiss, which avoids the division and fails the range
// tests.
double arcParameter(const TGF_Segment *g, double px, double py)
{
    if (g->sweep == 0)
        return kMiss;
    return TGF_Sweep_Angle(g->sx - g->ax, g->sy - g->ay, px - g->ax, py - g->ay, g->radius) / g->sweep;
}

void endTangent(const TGF_Segment *g, double *x, double *y) { TGF_Segment_Tangent(g, 1, x, y); }
void startTangent(const TGF_Segment *g, double *x, double *y) { TGF_Segment_Tangent(g, 0, x, y); }

// Positive for a left turn, negative for a right one. It compares the tangents at the joint, so
// arcs are judged by their direction there and not by their chords.
double cornerAngle(const TGF_Segment *p, const TGF_Segment *q)
{
    double ux, uy, vx, vy;
    endTangent(p, &ux, &uy);
    startTangent(q, &vx, &vy);
    return TGF_Signed_Angle(ux, uy, vx, vy);
}

bool meetPair(const TGF_Segment *A, const TGF_Segment *B, double d, double *tA, double *tB, double *x, double *y)
{
    if (A->type == 0 && B->type == 0)
        return TGF_Offset_Lines_Meet(A, B, d, tA, tB, x, y);
    if (A->type == 0)
        return TGF_Offset_Line_Circle_Meet(A, B, d, false, tA, tB, x, y);
    // The line has to come first in this call, so the segments and their parameter outputs are
    // both swapped; the flag true says that the line follows the arc.
    if (B->type == 0)
        return TGF_Offset_Line_Circle_Meet(B, A, d, true, tB, tA, x, y);
    return TGF_Offset_Circles_Meet(A, B, d, tA, tB, x, y);
}

// The segments of a chain in order, with the corner after each (the last one's only when the
// chain is a ring).
struct Chain {
    std::vector<TGF_Segment *> seg;
    // Measured before any fillet is inserted. Cutting a segment's start leaves the corner at its
    // end as measured, so later corners can still rely on these values.
    std::vector<double> angle;
    bool ring = false;
    int n() const { return int(seg.size()); }
    // Any index is taken round the ring, negative ones too: with 8 segments, -1 gives 7 and 9
    // gives 1. The chain must not be empty.
    TGF_Segment *at(int k) const { return seg[size_t(((k % n()) + n()) % n())]; }
    bool corner(int k) const { return std::fabs(angle[size_t(((k % n()) + n()) % n())]) > 2; }
};

Chain chainOf(const TGF_Contour *c)
{
    Chain ch;
    auto *head = static_cast<TGF_Segment *>(c->data);
    for (TGF_Segment *g = head; g;) {
        ch.seg.push_back(g);
        g = g->next;
        if (g == head) {
            ch.ring = true;
            break;
        }
    }
    // The end of an open chain gets 0, which corner() never reports as a corner.
    for (int k = 0; k < ch.n(); ++k)
        ch.angle.push_back(k + 1 < ch.n() || ch.ring ? cornerAngle(ch.seg[size_t(k)], ch.at(k + 1)) : 0);
    return ch;
}

struct Fillet {
    // Chain indices not yet reduced to the ring, so a < b holds even when the pair straddles the
    // head.
    int a, b;
    double tA, tB, mx, my;
};

// A steps back and B forward across smooth joints only, A never below lowA, B below highB, and
// never onto each other around a ring.
bool search(const Chain &ch, int i, double d, int lowA, int highB, Fillet *f)
{
    // Tries the nearest pairs first. For i = 3 the order is (3, 4), (2, 4), (1, 4) and so on, then
    // (3, 5), so a radius too large for short neighbours can reach past them.
    for (int b = i + 1; b < highB; ++b) {
        if (b > i + 1 && ch.corner(b - 1))
            break;
        for (int a = i; a > lowA; --a) {
            if (a < i && ch.corner(a))
                break;
            // A full turn apart, both indices name the same segment, which can't be cut back at
            // both sides of one fillet.
            if (ch.ring && b - a >= ch.n())
                break;
            if (meetPair(ch.at(a), ch.at(b), d, &f->tA, &f->tB, &f->mx, &f->my)) {
                f->a = a;
                f->b = b;
                return true;
            }
        }
    }
    return false;
}

// The sign picks the inner side of the turn: left turns offset to the left (negative), right turns
// to the right. The signs of the radii given don't matter.
double offsetFor(double angle, double right, double left)
{
    if (std::fabs(angle) <= 2)
        return 0;
    return angle > 0 ? -std::fabs(left) : std::fabs(right);
}

void filletInPlace(TGF_Contour *c, VM_Heap heap, double right, double left, bool pickedOnly)
{
    if (!c || c->kind != TGF_KIND_SEGMENTS || !c->data)
        return;
    Chain ch = chainOf(c);
    const int n = ch.n();
    if (n < 2)
        return;
    // Marks corners before radii and picks are looked at, so corners that stay sharp carry the
    // flag too.
    for (int k = 0; k < n; ++k)
        if ((k + 1 < n || ch.ring) && ch.corner(k)) {
            ch.seg[size_t(k)]->flags[TGF_SEGMENT_CUSP] = 1;
            ch.at(k + 1)->flags[TGF_SEGMENT_CUSP] = 1;
        }
    int lastI = ch.ring ? n - 1 : n - 2, nextStart = 0, lastB = -1, firstA = 0;
    bool any = false;
    for (int i = 0; i <= lastI; ++i) {
        if (i < nextStart || !ch.corner(i))
            continue;
        if (pickedOnly && !ch.at(i + 1)->flags[TGF_SEGMENT_PICKED])
            continue;
        const double d = offsetFor(ch.angle[size_t(i % n)], right, left);
        if (d == 0)
            continue;
        // Both limits are exclusive. A may be the B of the previous fillet, whose end is still
        // uncut, but nothing before it, since those segments may be freed although the chain still
        // lists them.
        const int lowA = any || !ch.ring ? lastB - 1 : i - n;
        // After the first fillet in a ring, B may go as far as that fillet's A, whose start is
        // still uncut, and no further.
        const int highB = ch.ring ? (any ? firstA + n + 1 : i + n) : n;
        Fillet f{};
        if (!search(ch, i, d, std::max(lowA, ch.ring ? i - n : -1), highB, &f))
            continue;
        TGF_Segment *A = ch.at(f.a), *B = ch.at(f.b);
        double ax, ay, bx, by;
        // Both points are taken before the insertion, because the parameters refer to the segments
        // as they are before being cut.
        TGF_Segment_Point(A, f.tA, &ax, &ay);
        TGF_Segment_Point(B, f.tB, &bx, &by);
        TGF_Insert_Fillet(A, ax, ay, B, bx, by, f.mx, f.my, d, heap);
        if (!any) {
            firstA = f.a;
            // The old head may lie between A and B and be freed. The first A survives all later
            // fillets, so it becomes the head. An open chain's head is never between a pair and
            // stays.
            if (ch.ring) {
                c->data = A;
                // A was reached backwards past the head, so the tail of the list is used up: with
                // n = 8 and f.a = -2, A is segment 6, segment 7 is gone and i stops at 5.
                if (f.a < 0)
                    lastI = std::min(lastI, f.a + n - 1);
            }
        }
        any = true;
        lastB = f.b;
        // Corners before B went with the freed segments; the one at B's end is still to be done.
        nextStart = f.b;
    }
    if (!any)
        return;
    int32_t count = 0;
    for (auto *g = static_cast<TGF_Segment *>(c->data); g;) {
        ++count;
        g = g->next;
        if (g == c->data)
            break;
    }
    c->N = count;
    TGF_Simplify_Segments(c, 1e-12, heap);
}

} // namespace

// Degrees from the first vector to the second, counter-clockwise positive: (1, 0) to (0, 1) gives
// 90. A zero vector gives 0, so a segment without direction makes no corner.
double TGF_Signed_Angle(double ux, double uy, double vx, double vy)
{
    if ((ux == 0 && uy == 0) || (vx == 0 && vy == 0))
        return 0;
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy) * 180.0 / TGF_PI;
}

// Offsetting is perpendicular, so a parameter on the offset line also marks the tangent point on
// the original. A from (0, 0) by (10, 0), B from (10, 0) by (0, 10) and d = -2 give tA = 0.8, tB =
// 0.2 and the centre (8, 2).
bool TGF_Offset_Lines_Meet(const TGF_Segment *A, const TGF_Segment *B, double d, double *tA, double *tB, double *x,
                           double *y)
{
    const double e = -(A->ax * B->ay - B->ax * A->ay);
    if (std::fabs(e) <= 1e-16)
        return miss(tA, tB);
    double pax, pay, pbx, pby;
    offsetStart(A, d, &pax, &pay);
    offsetStart(B, d, &pbx, &pby);
    // A' + tA DA = B' + tB DB, by Cramer's rule on w = B' - A'.
    const double wx = pbx - pax, wy = pby - pay, den = A->ax * B->ay - A->ay * B->ax;
    *tA = (wx * B->ay - wy * B->ax) / den;
    *tB = (wx * A->ay - wy * A->ax) / den;
    *x = pbx + *tB * B->ax;
    *y = pby + *tB * B->ay;
    return inside(*tA) && inside(*tB);
}

bool TGF_Offset_Line_Circle_Meet(const TGF_Segment *A, const TGF_Segment *B, double d, bool order, double *tA,
                                 double *tB, double *x, double *y)
{
    // Moving right widens a left-turning arc (positive radius) and narrows a right-turning one. An
    // offset that reaches or passes the centre changes the sign and has no circle: radius 3 with d
    // = -5 gives -2.
    const double R = B->radius + d;
    if (!sameSign(R, B->radius))
        return miss(tA, tB);
    double sx, sy;
    offsetStart(A, d, &sx, &sy);
    const double Dx = A->ax, Dy = A->ay, g = Dx * Dx + Dy * Dy;
    const double o = (sx - B->ax) * Dx + (sy - B->ay) * Dy;
    const double k = (sx - B->ax) * (sx - B->ax) + (sy - B->ay) * (sy - B->ay) - R * R;
    // A quarter of the discriminant of g t² + 2 o t + k = 0, the condition that the point at t on
    // the offset line lies on the offset circle.
    const double disc = o * o - g * k;
    double t;
    if (std::fabs(g) > 1e-16 && disc > 1e-16) {
        const double root = std::sqrt(disc), t1 = (-o - root) / g, t2 = (-o + root) / g;
        // Chooses between the two crossings. With the line first, radius 5 and d = -1, R is 4 and
        // differs in sign from d, so the larger t is taken; with the line second, the smaller.
        const bool larger = order ? sameSign(d, R) : !sameSign(d, R);
        t = larger ? std::fmax(t1, t2) : std::fmin(t1, t2);
    } else if (std::fabs(g) <= 1e-16 && o != 0)
        t = -k / (2 * o);
    else
        return miss(tA, tB);
    // The centre itself has no direction from which an arc parameter could be measured.
    const double px = sx + t * Dx, py = sy + t * Dy;
    if (px == B->ax && py == B->ay)
        return miss(tA, tB);
    *tA = t;
    *tB = arcParameter(B, px, py);
    *x = px;
    *y = py;
    return inside(*tA) && inside(*tB);
}

bool TGF_Circles_Meet(double x1, double y1, double r1, double x2, double y2, double r2, double *px, double *py,
                      double *qx, double *qy)
{
    const double dx = x2 - x1, dy = y2 - y1;
    if (std::fabs(dx) <= 0.00001 && std::fabs(dy) <= 0.00001)
        return false;
    const double D2 = dx * dx + dy * dy, D = std::sqrt(D2);
    // a is the distance from the first centre to the line through both crossings, h half the
    // distance between them. Centres (0, 0) and (6, 0) with radii 5 give a = 3, h = 4 and the
    // points (3, 4) and (3, -4).
    const double a = (r1 * r1 - r2 * r2 + D2) / (2 * D), h2 = r1 * r1 - a * a;
    if (h2 < 0)
        return false;
    const double h = std::sqrt(h2), mx = x1 + a * dx / D, my = y1 + a * dy / D;
    *px = mx - h * dy / D;
    *py = my + h * dx / D;
    *qx = mx + h * dy / D;
    *qy = my - h * dx / D;
    return true;
}

bool TGF_Offset_Circles_Meet(const TGF_Segment *A, const TGF_Segment *B, double d, double *tA, double *tB, double *x,
                             double *y)
{
    const double RA = A->radius + d, RB = B->radius + d;
    double p[2][2];
    if (!sameSign(RA, A->radius) || !sameSign(RB, B->radius) ||
        !TGF_Circles_Meet(A->ax, A->ay, std::fabs(RA), B->ax, B->ay, std::fabs(RB), &p[0][0], &p[0][1], &p[1][0],
                          &p[1][1]))
        return miss(tA, tB);
    int pick = -1;
    double best[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const double a = arcParameter(A, p[k][0], p[k][1]), b = arcParameter(B, p[k][0], p[k][1]);
        // Of two usable crossings the one furthest along A wins, which cuts the least off A. The
        // lower limit of 0.001 is stricter than the one for lines.
        if (a > 0.001 && a < 1 && b > 0.001 && b < 1 && (pick < 0 || a > best[0])) {
            pick = k;
            best[0] = a;
            best[1] = b;
        }
    }
    if (pick < 0)
        return miss(tA, tB);
    *tA = best[0];
    *tB = best[1];
    *x = p[pick][0];
    *y = p[pick][1];
    return true;
}

TGF_Segment *TGF_Insert_Fillet(TGF_Segment *A, double ax, double ay, TGF_Segment *B, double bx, double by, double mx,
                               double my, double d, VM_Heap heap)
{
    if (!A || !B)
        return nullptr;
    // The next pointer is read before the segment is freed. The walk needs B to follow A in the
    // chain.
    for (TGF_Segment *g = A->next; g && g != B;) {
        TGF_Segment *next = g->next;
        VM_Delete(int32_t(sizeof(TGF_Segment)), &g, heap);
        g = next;
    }
    A->ex = ax;
    A->ey = ay;
    TGF_Segment_Update(A);
    B->sx = bx;
    B->sy = by;
    TGF_Segment_Update(B);
    double ux, uy, vx, vy;
    // Taken at the cut ends, so the angle is the turn the fillet itself has to make, which differs
    // from the corner's when a neighbour is an arc.
    endTangent(A, &ux, &uy);
    startTangent(B, &vx, &vy);
    const double O = TGF_Signed_Angle(ux, uy, vx, vy);
    // O is within 180 degrees, or not a number when a tangent is not.
    const int n = std::fabs(O) < 360 ? std::max(1, int(std::floor(std::fabs(O) / 15 + 0.5))) : 1;
    // n is the nearest whole number of 15-degree steps and at least 1: 90 degrees give 6 arcs, 20
    // degrees a single one. With one arc the rotation below isn't used.
    const double step = O / n * TGF_PI / 180, c = std::cos(step), s = std::sin(step);
    TGF_Segment *prev = A;
    double px = ax, py = ay;
    for (int k = 0; k < n; ++k) {
        TGF_Segment *g = nullptr;
        VM_New(int32_t(sizeof(TGF_Segment)), &g, heap);
        if (!g)
            break;
        // The last arc ends exactly on B's start, so rounding from the repeated rotation leaves no
        // gap there.
        double ex = bx, ey = by;
        if (k + 1 < n) {
            ex = mx + c * (px - mx) - s * (py - my);
            ey = my + s * (px - mx) + c * (py - my);
        }
        g->colorIndex = A->colorIndex;
        g->type = 1;
        g->sx = px;
        g->sy = py;
        g->ex = ex;
        g->ey = ey;
        // d is negative at left turns, which makes the radius positive, the sign of an arc turning
        // left.
        g->radius = -d;
        g->ax = mx;
        g->ay = my;
        g->sweep = TGF_Sweep_Angle(px - mx, py - my, ex - mx, ey - my, g->radius);
        TGF_Arc_Box_D(px, py, ex, ey, mx, my, g->radius, &g->box);
        g->prev = prev;
        prev->next = g;
        prev = g;
        px = ex;
        py = ey;
    }
    prev->next = B;
    B->prev = prev;
    // The last arc inserted, or A when there is none.
    return prev;
}

TGF_Contour *TGF_Fillet_Contour(TGF_Signet *s, const TGF_Contour *c, double right, double left)
{
    TGF_Contour *out = TGF_Copy_Contour_Kind(s, c);
    if (out && c->N >= 2)
        filletInPlace(out, s ? s->heap : nullptr, right, left, false);
    return out;
}

// Works on the segments already in out and rounds only corners whose following segment has the
// picked flag; source supplies nothing but its count.
void TGF_Fillet_Contour_Into(VM_Heap heap, TGF_Contour *out, const TGF_Contour *source, double right, double left)
{
    if (out && source && source->N >= 2)
        filletInPlace(out, heap, right, left, true);
}

TGF_Contour *TGF_Fillet_Tree(TGF_Signet *s, const TGF_Contour *root, double right, double left)
{
    return TGF_Copy_Tree_With(root, true, [&](const TGF_Contour *c) { return TGF_Fillet_Contour(s, c, right, left); });
}

TGF_Contour *TGF_Fillet_Branch(TGF_Signet *s, const TGF_Contour *c, double right, double left)
{
    // The same step for each contour as in TGF_Fillet_Tree; only the flag given to the walk
    // differs.
    return TGF_Copy_Tree_With(c, false, [&](const TGF_Contour *k) { return TGF_Fillet_Contour(s, k, right, left); });
}

TGF_Signet *TGF_Fillet_Signet(const TGF_Signet *s, double right, double left)
{
    if (!s)
        return nullptr;
    TGF_Signet *out = nullptr;
    TGF_Create_Signet(out, s->name.c_str() ? s->name.c_str() : "");
    if (!out)
        return nullptr;
    out->copyOnRef = s->copyOnRef;
    out->EE = s->EE;
    out->LSB = s->LSB;
    out->RSB = s->RSB;
    out->LMin = s->LMin;
    out->RMax = s->RMax;
    // The new signet is passed, not s, so the arcs are allocated from the heap of the signet that
    // will hold them.
    out->contours = TGF_Fillet_Tree(out, s->contours, right, left);
    return out;
}

bool TGF_Find_Corner(const TGF_Contour *c, double x, double y, TGF_Segment **p, TGF_Segment **q)
{
    if (!c || c->kind != TGF_KIND_SEGMENTS || !c->data)
        return false;
    auto *head = static_cast<TGF_Segment *>(c->data);
    for (TGF_Segment *g = head; g && g->next;) {
        const double dx = g->ex - x, dy = g->ey - y;
        // Accepts a joint less than 0.1 from the point, and the first such corner in chain order
        // rather than the nearest. p and q stay untouched when none is found.
        if (dx * dx + dy * dy < 0.01 && std::fabs(cornerAngle(g, g->next)) > 2) {
            *p = g;
            *q = g->next;
            return true;
        }
        g = g->next;
        if (g == head)
            break;
    }
    return false;
}

// Tells where a fillet of this radius would touch its two neighbours. The outputs are written only
// on success, and the touched segments need not be p and q, since the search may step past them.
bool TGF_Corner_Fillet(const TGF_Contour *c, TGF_Segment *p, TGF_Segment *q, double radius, double *tA, double *tB,
                       double *ax, double *ay, double *bx, double *by)
{
    if (!c || c->kind != TGF_KIND_SEGMENTS || !c->data || !p || !q || p->next != q)
        return false;
    const Chain ch = chainOf(c);
    int i = -1;
    for (int k = 0; k < ch.n(); ++k)
        if (ch.seg[size_t(k)] == p)
            i = k;
    if (i < 0 || !ch.corner(i))
        return false;
    const double d = offsetFor(ch.angle[size_t(i)], radius, radius);
    Fillet f{};
    // The limits are those of a first fillet: once round the ring, or to the ends of an open
    // chain.
    if (d == 0 || !search(ch, i, d, ch.ring ? i - ch.n() : -1, ch.ring ? i + ch.n() : ch.n(), &f))
        return false;
    *tA = f.tA;
    *tB = f.tB;
    TGF_Segment_Point(ch.at(f.a), f.tA, ax, ay);
    TGF_Segment_Point(ch.at(f.b), f.tB, bx, by);
    return true;
}
