#include "tgfcapturecombine.h"

#include "capturesteps.h"
#include "psexec.h"
#include "psopshared.h"
#include "tgfboxes.h"
#include "tgfcapture.h"
#include "tgfcombine.h"
#include "tgfcopywalk.h"
#include "tgforientation.h"
#include "tgfsegmentchains.h"
#include "tgfsegmentfit.h"
#include "tgfstroke.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using ps_capture::boxesFromTree;
using ps_capture::endRun;
using ps_capture::finitePoints;

constexpr double kRad = PS_PI / 180;
constexpr double kPiHalf = PS_PI / 2;

struct V {
    double x, y;
};
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
V operator*(double k, V a) { return {k * a.x, k * a.y}; }
double dot(V a, V b) { return a.x * b.x + a.y * b.y; }
double cross(V a, V b) { return a.x * b.y - a.y * b.x; }
double len(V a) { return std::sqrt(dot(a, a)); }
V unit(V a)
{
    const double l = len(a);
    return l > 0 ? V{a.x / l, a.y / l} : V{0, 0};
}

// An arc from the chain's current point to P leaving along the unit tangent T, as its signed
// radius (positive counterclockwise); a line where the arc is all but straight.
void arcOrLine(TGF_Segment_Chain &chain, V T, V P)
{
    const V d = P - V{chain.x, chain.y};
    const double dd = dot(d, d), c = cross(T, d);
    if (dd <= 0)
        return;
    if (std::fabs(c) <= 1e-9 * dd || dd / (2 * std::fabs(c)) > 1e6) {
        TGF_Append_Line_Segment(P.x, P.y, chain);
        return;
    }
    TGF_Append_Arc_Segment(P.x, P.y, dd / (2 * c), chain);
}

// Two arcs from P0 (unit tangent T0) to P1 (unit tangent T1) meeting with a common tangent: the
// biarc of equal tangent lengths.
void biarc(TGF_Segment_Chain &chain, V P0, V T0, V P1, V T1)
{
    const V v = P1 - P0;
    const double vv = dot(v, v);
    if (vv <= 0)
        return;
    const V t = T0 + T1;
    const double a = 2 * (1 - dot(T0, T1)), vt = dot(v, t);
    double d;
    if (a < 1e-12) {
        const double vT = dot(v, T1);
        d = std::fabs(vT) > 1e-12 ? vv / (4 * vT) : -1;
    } else {
        d = (-vt + std::sqrt(vt * vt + a * vv)) / a;
    }
    if (!(d > 0) || !std::isfinite(d) || len(T0) == 0 || len(T1) == 0) {
        TGF_Append_Line_Segment(P1.x, P1.y, chain);
        return;
    }
    const V J = 0.5 * (P0 + d * T0 + P1 - d * T1);
    arcOrLine(chain, T0, J);
    // The second arc arrives at P1 along T1: its radius from the chord J -> P1 and that tangent.
    const V e = P1 - J;
    const double ee = dot(e, e), c = cross(e, T1);
    if (ee <= 0)
        return;
    if (std::fabs(c) <= 1e-9 * ee || ee / (2 * std::fabs(c)) > 1e6)
        TGF_Append_Line_Segment(P1.x, P1.y, chain);
    else
        TGF_Append_Arc_Segment(P1.x, P1.y, ee / (2 * c), chain);
}

// The unit tangent of a cubic at 0 or 1; where a control point sits on its end, the direction
// towards the next distinct point.
V cubicEndTangent(V p0, V p1, V p2, V p3, bool end)
{
    V d = end ? p3 - p2 : p1 - p0;
    if (len(d) == 0)
        d = end ? p3 - p1 : p2 - p0;
    if (len(d) == 0)
        d = p3 - p0;
    return unit(d);
}

// A cubic as biarcs between points on it, with the cubic's own tangents there: enough points
// that each span turns by at most 5 degrees and spans no more than about 16 of its length.
void cubic(TGF_Segment_Chain &chain, V p0, V p1, V p2, V p3, V t0, V t1)
{
    auto at = [&](double s) {
        const double u = 1 - s;
        return (u * u * u) * p0 + (3 * u * u * s) * p1 + (3 * u * s * s) * p2 + (s * s * s) * p3;
    };
    auto tangent = [&](double s) {
        const double u = 1 - s;
        V d = (3 * u * u) * (p1 - p0) + (6 * u * s) * (p2 - p1) + (3 * s * s) * (p3 - p2);
        if (len(d) == 0) // a control point on its end: the direction of the next one
            d = s < 0.5 ? (len(p2 - p0) > 0 ? p2 - p0 : p3 - p0) : (len(p3 - p1) > 0 ? p3 - p1 : p3 - p0);
        return unit(d);
    };
    double turn = 0, length = 0;
    const V legs[3] = {p1 - p0, p2 - p1, p3 - p2};
    V last{0, 0};
    for (const V &l : legs) {
        if (len(l) == 0)
            continue;
        length += len(l);
        if (len(last) > 0)
            turn += std::fabs(std::atan2(cross(last, l), dot(last, l)));
        last = l;
    }
    if (length == 0)
        return;
    const int n = int(std::min(256.0, std::max({2.0, std::ceil(turn / (5 * kRad)), std::ceil(std::sqrt(length))})));
    V P = p0, T = t0;
    for (int k = 1; k <= n; ++k) {
        const double s = double(k) / n;
        const V Q = k == n ? p3 : at(s), U = k == n ? t1 : tangent(s);
        biarc(chain, P, T, Q, U);
        P = Q;
        T = U;
    }
}

// One piece of a BE contour: a line (two points) or a cubic (four), with its end tangents.
struct Piece {
    bool curve;
    V p[4];
    V t0, t1;
};

TGF_Contour *pointsToSegments(const TGF_Contour *c, VM_Heap heap)
{
    const TGF_Point *p = static_cast<const TGF_Point *>(c->data);
    if (!p || c->N < 2)
        return nullptr;
    const int32_t N = c->N;
    std::vector<Piece> pieces;
    V at{p[0].x, p[0].y};
    for (int32_t i = 1; i < N;) {
        if (p[i].type == TGF_POINT_CURVE && i + 2 < N && p[i + 1].type == TGF_POINT_CURVE) {
            Piece k{true, {at, {p[i].x, p[i].y}, {p[i + 1].x, p[i + 1].y}, {p[i + 2].x, p[i + 2].y}}, {}, {}};
            if (len(k.p[3] - k.p[0]) > 0 || len(k.p[1] - k.p[0]) > 0 || len(k.p[2] - k.p[0]) > 0)
                pieces.push_back(k);
            i += 3;
        } else {
            const V e{p[i].x, p[i].y};
            if (len(e - at) > 0)
                pieces.push_back({false, {at, e, e, e}, {}, {}});
            ++i;
        }
        at = pieces.empty() ? at : pieces.back().p[3];
    }
    const V start{p[0].x, p[0].y};
    if (c->closed && !pieces.empty()) {
        // The capture closes a contour whose end lies within 1e-5 of its start: a line across
        // that gap would have no direction to join by, so the last piece ends on the start.
        const double gap = len(at - start);
        if (gap <= 2e-5 * (std::fabs(start.x) + std::fabs(start.y) + 1))
            pieces.back().p[3] = start;
        else
            pieces.push_back({false, {at, start, start, start}, {}, {}});
    }
    for (Piece &k : pieces) {
        if (!k.curve)
            k.p[1] = k.p[2] = k.p[3];
        k.t0 = k.curve ? cubicEndTangent(k.p[0], k.p[1], k.p[2], k.p[3], false) : unit(k.p[3] - k.p[0]);
        k.t1 = k.curve ? cubicEndTangent(k.p[0], k.p[1], k.p[2], k.p[3], true) : k.t0;
    }
    // Where two pieces meet smoothly but for the float rounding of their points, they get one
    // tangent (a line's own where a line takes part): the stroke then goes on without a join
    // piece, instead of one turning by a millionth of a degree that the cleaning would trip on.
    const size_t n = pieces.size();
    for (size_t j = c->closed ? 0 : 1; j < n && n > 1; ++j) {
        Piece &a = pieces[(j + n - 1) % n], &b = pieces[j];
        if (std::fabs(std::atan2(cross(a.t1, b.t0), dot(a.t1, b.t0))) > 0.05 * kRad)
            continue;
        const V t = !a.curve ? a.t1 : !b.curve ? b.t0 : unit(a.t1 + b.t0);
        a.t1 = b.t0 = t;
    }
    TGF_Segment_Chain chain{c, nullptr, nullptr, 0, start.x, start.y, heap};
    for (const Piece &k : pieces) {
        if (k.curve)
            cubic(chain, k.p[0], k.p[1], k.p[2], k.p[3], k.t0, k.t1);
        else
            TGF_Append_Line_Segment(k.p[3].x, k.p[3].y, chain);
        chain.x = k.p[3].x;
        chain.y = k.p[3].y;
    }
    if (!chain.head)
        return nullptr;
    if (c->closed) {
        chain.head->prev = chain.tail;
        chain.tail->next = chain.head;
    }
    TGF_Contour *out = nullptr;
    TGF_Create_Contour(out, TGF_KIND_SEGMENTS, heap);
    if (!out) {
        TGF_Segment *ring = chain.head;
        TGF_Delete_Segment_Ring(ring, heap);
        return nullptr;
    }
    TGF_Copy_Contour_Attributes(c, out);
    out->data = chain.head;
    out->N = chain.count;
    out->orientation = TGF_UNKNOWN_ORIENTED;
    if (out->closed)
        TGF_Contour_Update_Orientation(out);
    TGF_Contour_Bounds(out);
    out->paintNumber = 0;
    return out;
}

// BE points: the contour's points with the type of each joint.
using Pts = std::vector<TGF_Point>;

// A line or an arc of a line and arc contour, in double precision.
struct Span {
    bool arc;
    V s, e, C;     // start, end, centre
    double r;      // signed radius: positive counterclockwise
    double sweep;  // degrees, 0 to 360, in the radius's sense
    V t0() const { return arc ? (r >= 0 ? V{-(s.y - C.y), s.x - C.x} : V{s.y - C.y, -(s.x - C.x)}) : e - s; }
    V t1() const { return arc ? (r >= 0 ? V{-(e.y - C.y), e.x - C.x} : V{e.y - C.y, -(e.x - C.x)}) : e - s; }
};

// Whether line b goes on where line a ends along the same line: the pieces the union cuts at its
// crossings come back as one.
bool continues(const Span &a, const Span &b)
{
    const double tol = 2e-5 * (1 + std::fabs(a.e.x) + std::fabs(a.e.y));
    return !a.arc && !b.arc && len(a.e - b.s) <= tol && dot(a.t1(), b.t0()) > 0 &&
           std::fabs(cross(unit(a.e - a.s), b.e - a.s)) <= tol;
}

V arcMiddle(const Span &a)
{
    const double m = std::atan2(a.s.y - a.C.y, a.s.x - a.C.x) + (a.r >= 0 ? 1 : -1) * a.sweep * kRad / 2;
    return a.C + V{std::fabs(a.r) * std::cos(m), std::fabs(a.r) * std::sin(m)};
}

// Arcs i..k as one arc: the circle through the run's start, a junction near its middle and its
// end, when every junction and every arc's middle lies within 1e-6 of the coordinates' size of
// it. The arcs a cubic of a circle was fitted with, and the pieces the union cut an arc into,
// become one arc again, or every new union of a Signet would multiply its points. (The centres
// of short arcs, found from float end points, scatter far more than their points do, so the
// points decide.)
bool fitRun(const std::vector<Span> &raw, size_t i, size_t k, Span &out)
{
    const V S = raw[i].s, E = raw[k].e, M = k > i ? raw[(i + k) / 2].e : arcMiddle(raw[i]);
    const double d = 2 * cross(M - S, E - M);
    if (std::fabs(d) <= 1e-12 * dot(E - S, E - S) + 1e-300)
        return false;
    const double s2 = dot(S, S), m2 = dot(M, M), e2 = dot(E, E);
    const V C{(s2 * (M.y - E.y) + m2 * (E.y - S.y) + e2 * (S.y - M.y)) / d,
              (s2 * (E.x - M.x) + m2 * (S.x - E.x) + e2 * (M.x - S.x)) / d};
    const double R = len(S - C);
    const bool ccw = d > 0;
    double sweep = 0;
    for (size_t t = i; t <= k; ++t) {
        const Span &a = raw[t];
        const double tol = 1e-6 * (1 + std::fabs(a.e.x) + std::fabs(a.e.y) + R);
        if (!a.arc || (a.r >= 0) != ccw || std::fabs(len(a.e - C) - R) > tol ||
            std::fabs(len(arcMiddle(a) - C) - R) > tol || (t > i && len(raw[t - 1].e - a.s) > tol))
            return false;
        sweep += a.sweep;
    }
    if (sweep >= 359.9)
        return false;
    out = {true, S, E, C, ccw ? R : -R, sweep};
    return true;
}

// Lines along one line and arcs along one circle joined.
std::vector<Span> joinSpans(const std::vector<Span> &raw)
{
    std::vector<Span> out;
    for (size_t i = 0; i < raw.size();) {
        if (!raw[i].arc) {
            if (!out.empty() && continues(out.back(), raw[i]))
                out.back().e = raw[i].e;
            else
                out.push_back(raw[i]);
            ++i;
            continue;
        }
        Span best = raw[i];
        size_t k = i;
        for (Span cand; k + 1 < raw.size() && fitRun(raw, i, k + 1, cand); ++k)
            best = cand;
        out.push_back(best);
        i = k + 1;
    }
    return out;
}

void addCubicArc(Pts &pts, const Span &a)
{
    const V C = a.C;
    const double R = std::fabs(a.r);
    const double sweep = (a.r >= 0 ? 1 : -1) * a.sweep;
    const int K = int(std::fabs(sweep) / 30.003);
    const double step = sweep / (K + 1) * kRad, k = 4.0 / 3.0 * std::tan(step / 4);
    double phi = std::atan2(a.s.y - C.y, a.s.x - C.x);
    V P0 = a.s;
    for (int i = 1; i <= K + 1; ++i) {
        const double next = phi + step;
        const V P1 = i == K + 1 ? a.e : C + V{R * std::cos(next), R * std::sin(next)};
        const V D0{-R * std::sin(phi), R * std::cos(phi)}, D1{-R * std::sin(next), R * std::cos(next)};
        const V c0 = P0 + k * D0, c1 = P1 - k * D1;
        pts.push_back({TGF_POINT_CURVE, float(c0.x), float(c0.y)});
        pts.push_back({TGF_POINT_CURVE, float(c1.x), float(c1.y)});
        pts.push_back({TGF_POINT_TANGENT, float(P1.x), float(P1.y)});
        phi = next;
        P0 = P1;
    }
}

int32_t joint(V in, V out)
{
    return PS_Nearly_Same_Direction(in.x, in.y, out.x, out.y) ? TGF_POINT_TANGENT : TGF_POINT_CORNER;
}

TGF_Contour *segmentsToPoints(TGF_Signet *signet, const TGF_Contour *c)
{
    TGF_Contour *owned = nullptr;
    const TGF_Contour *k = c;
    if (c->kind == TGF_KIND_LC) {
        owned = TGF_LCx_Contour_To_Segments(c, nullptr);
        k = owned;
    } else if (c->kind != TGF_KIND_SEGMENTS) {
        k = nullptr;
    }
    const TGF_Segment *first = k ? static_cast<const TGF_Segment *>(k->data) : nullptr;
    std::vector<Span> spans;
    TGF_Box_D box{1e300, -1e300, 1e300, -1e300};
    for (const TGF_Segment *s = first; s;) {
        const bool degenerate = s->type == 1 ? !(s->sweep > 1e-9) : s->sx == s->ex && s->sy == s->ey;
        if (!degenerate) {
            const Span a{s->type == 1, {s->sx, s->sy}, {s->ex, s->ey}, {s->ax, s->ay}, s->radius, s->sweep};
            spans.push_back(a);
            // The ends, and for an arc its whole circle: enough to tell a speck.
            const double r = a.arc ? std::fabs(a.r) : 0;
            box.XMin = std::min({box.XMin, a.s.x, a.e.x, a.arc ? a.C.x - r : a.s.x});
            box.XMax = std::max({box.XMax, a.s.x, a.e.x, a.arc ? a.C.x + r : a.s.x});
            box.YMin = std::min({box.YMin, a.s.y, a.e.y, a.arc ? a.C.y - r : a.s.y});
            box.YMax = std::max({box.YMax, a.s.y, a.e.y, a.arc ? a.C.y + r : a.s.y});
        }
        s = s->next;
        if (s == first)
            break;
    }
    spans = joinSpans(spans);
    // A speck where the union met a crossing twice: nothing a drawing could show.
    const bool speck = !spans.empty() && std::max(box.XMax - box.XMin, box.YMax - box.YMin) <=
                                             1e-4 * (1 + std::fabs(box.XMin) + std::fabs(box.YMin));
    Pts pts;
    if (!spans.empty() && !speck) {
        pts.push_back({TGF_POINT_START, float(spans[0].s.x), float(spans[0].s.y)});
        for (size_t i = 0; i < spans.size(); ++i) {
            if (i > 0)
                pts.back().type = joint(spans[i - 1].t1(), spans[i].t0());
            if (spans[i].arc)
                addCubicArc(pts, spans[i]);
            else
                pts.push_back({TGF_POINT_CORNER, float(spans[i].e.x), float(spans[i].e.y)});
        }
    }
    TGF_Contour *out = nullptr;
    if (pts.size() >= 2) {
        const bool closed = k->closed != 0;
        if (closed) {
            pts.back().type = joint(spans.back().t1(), spans.front().t0());
            pts.back().x = pts.front().x;
            pts.back().y = pts.front().y;
        } else {
            pts.back().type = TGF_POINT_CORNER;
        }
        TGF_Create_Contour(out, TGF_KIND_POINTS, signet ? signet->heap : nullptr);
        if (out) {
            TGF_Copy_Contour_Attributes(c, out);
            out->closed = closed;
            TGF_Contour_Alloc_Points(signet, out, int32_t(pts.size()));
            if (out->data) {
                std::copy(pts.begin(), pts.end(), static_cast<TGF_Point *>(out->data));
                TGF_Contour_Bounds(out);
            } else {
                TGF_Delete_Contour(out, signet ? signet->heap : nullptr);
            }
        }
    }
    if (owned)
        TGF_Delete_Contour(owned, nullptr);
    return out;
}

int64_t treePoints(TGF_Contour *tree)
{
    int64_t n = 0;
    TGF_For_Each_Contour(tree, [&n](TGF_Contour *c) { n += c->N; });
    return n;
}

// A closed line and arc contour (kind 1 or 5) as a polygon within 1e-6 of its arcs.
std::vector<V> polygon(const TGF_Contour *c)
{
    std::vector<V> out;
    TGF_Contour *owned = c->kind == TGF_KIND_LC ? TGF_LCx_Contour_To_Segments(c, nullptr) : nullptr;
    const TGF_Contour *k = owned ? owned : c;
    const TGF_Segment *first = k->kind == TGF_KIND_SEGMENTS ? static_cast<const TGF_Segment *>(k->data) : nullptr;
    for (const TGF_Segment *g = first; g;) {
        if (out.empty())
            out.push_back({g->sx, g->sy});
        if (g->type == 1 && g->sweep > 0) {
            const double R = std::fabs(g->radius), sign = g->radius >= 0 ? 1 : -1;
            const double step = R > 1e-6 ? 2 * std::acos(std::max(-1.0, 1 - 1e-6 / R)) : kPiHalf;
            const int n = int(std::min(4096.0, std::ceil(g->sweep * kRad / step)));
            const double a0 = std::atan2(g->sy - g->ay, g->sx - g->ax);
            for (int i = 1; i < n; ++i) {
                const double a = a0 + sign * g->sweep * kRad * i / n;
                out.push_back({g->ax + R * std::cos(a), g->ay + R * std::sin(a)});
            }
        }
        out.push_back({g->ex, g->ey});
        g = g->next;
        if (g == first)
            break;
    }
    if (owned)
        TGF_Delete_Contour(owned, nullptr);
    return out;
}

// Whether every start and middle of a's segments lies inside the area of the polygons (even-odd:
// the tree is free of overlaps) or within tol of their boundary. A contour painted again over
// what is there, or inside it along its edges, adds nothing; with its edges on the others' edges
// the union has no crossing to go by and would keep it or not by the toss of a containment test.
bool covered(const TGF_Contour *a, const std::vector<std::vector<V>> &polys)
{
    const TGF_Segment *first = a->kind == TGF_KIND_SEGMENTS ? static_cast<const TGF_Segment *>(a->data) : nullptr;
    if (!first || !a->closed || polys.empty())
        return false;
    auto inside = [&](V p) {
        const double tol = 2e-5 * (1 + std::fabs(p.x) + std::fabs(p.y));
        bool in = false;
        for (const std::vector<V> &q : polys)
            for (size_t i = 0, j = q.size() - 1; i < q.size(); j = i++) {
                const V u = q[j], v = q[i], d = v - u;
                const double t = std::clamp(dot(p - u, d) / std::max(dot(d, d), 1e-300), 0.0, 1.0);
                if (len(p - (u + t * d)) <= tol)
                    return true;
                if ((u.y > p.y) != (v.y > p.y) && p.x < u.x + (p.y - u.y) * d.x / d.y)
                    in = !in;
            }
        return in;
    };
    for (const TGF_Segment *g = first; g;) {
        V mid{(g->sx + g->ex) / 2, (g->sy + g->ey) / 2};
        if (g->type == 1) {
            const double a0 = std::atan2(g->sy - g->ay, g->sx - g->ax);
            const double m = a0 + (g->radius >= 0 ? 1 : -1) * g->sweep * kRad / 2;
            mid = {g->ax + std::fabs(g->radius) * std::cos(m), g->ay + std::fabs(g->radius) * std::sin(m)};
        }
        if (!inside({g->sx, g->sy}) || !inside(mid))
            return false;
        g = g->next;
        if (g == first)
            break;
    }
    return true;
}

// What one union of two trees costs the interpreter: its containment and repeat searches try
// pairs of contours, and rays through their segments, charged before the union is done, and its crossing search pairs of
// segments, charged as it goes; a drawing of thousands of contours, or of long overlapping ones,
// would otherwise take seconds in one paint. An interpreter past its budget halts instead.
bool chargeUnion(PS_Environment *env, TGF_Contour *a, TGF_Contour *acc)
{
    if (!env)
        return true;
    int64_t contours = 0, segments = 0;
    auto count = [&](TGF_Contour *k) {
        ++contours;
        segments += std::max<int32_t>(k->N, 0);
    };
    TGF_For_Each_Contour(a, count);
    TGF_For_Each_Contour(acc, count);
    // A contour is placed by a ray through those whose boxes hold its box: through all the
    // segments of a large one holding many.
    PS_Charge_Work(env, contours * contours + contours * segments / 4);
    return !env->halted;
}

bool chargePairs(void *context, int64_t pairs)
{
    PS_Environment *env = static_cast<PS_Environment *>(context);
    PS_Charge_Work(env, pairs);
    return !env->halted;
}

void unionCharged(TGF_Contour *a, TGF_Contour *b, TGF_Contour *&out, PS_Environment *env)
{
    if (env)
        TGF_Set_Work_Hook(chargePairs, env);
    TGF_Union_Trees(a, b, out, nullptr);
    if (env)
        TGF_Set_Work_Hook(nullptr, nullptr);
}

// The union of two segment trees as a line and arc tree in the default heap; each top-level
// contour of A with its holes is united in turn. A's top level is relinked as it was before
// returning. Under an interpreter (env) whose budget the unions spend, the contours not yet
// united are left out.
TGF_Contour *unite(TGF_Contour *A, TGF_Contour *B, PS_Environment *env)
{
    TGF_Contour *acc = B;
    bool owned = false;
    for (TGF_Contour *a = A; a;) {
        TGF_Contour *next = a->next;
        if (acc && !a->children) {
            std::vector<std::vector<V>> polys;
            TGF_For_Each_Contour(acc, [&](TGF_Contour *k) {
                if (k->closed)
                    polys.push_back(polygon(k));
            });
            if (covered(a, polys)) {
                a = next;
                continue;
            }
        }
        a->next = nullptr;
        if (!chargeUnion(env, a, acc)) {
            a->next = next;
            break;
        }
        TGF_Contour *out = nullptr;
        unionCharged(a, acc, out, env);
        a->next = next;
        if (owned)
            TGF_Delete_Contour_Tree(acc, nullptr);
        acc = out;
        owned = true;
        if (env && env->halted)
            break;
        a = next;
    }
    if (!owned && acc) {
        // B is the caller's: a halted run gives back nothing rather than B itself.
        if (!chargeUnion(env, acc, nullptr))
            return nullptr;
        TGF_Contour *out = nullptr;
        unionCharged(acc, nullptr, out, env);
        acc = out;
    }
    return acc;
}

// The orientation of a closed BE point contour from the area of its points (control points
// included: their polygon turns as the curve does); reversed in place when it is not the wanted
// one.
void orientPoints(TGF_Contour *c, int32_t wanted)
{
    TGF_Point *p = static_cast<TGF_Point *>(c->data);
    if (c->kind != TGF_KIND_POINTS || !c->closed || !p || c->N < 3)
        return;
    double area = 0;
    for (int32_t i = 0; i + 1 < c->N; ++i)
        area += double(p[i].x) * p[i + 1].y - double(p[i + 1].x) * p[i].y;
    const int32_t now = area > 0 ? TGF_CCW_ORIENTED : area < 0 ? TGF_CW_ORIENTED : TGF_UNKNOWN_ORIENTED;
    if (now != TGF_UNKNOWN_ORIENTED && now != wanted) {
        const int32_t closing = p[c->N - 1].type;
        std::reverse(p, p + c->N);
        p[0].type = TGF_POINT_START;
        p[c->N - 1].type = closing;
        c->orientation = wanted;
    } else {
        c->orientation = now;
    }
}

// The same points in the same order: a subpath drawn twice in one paint. Which of two equal
// contours lies inside the other is a toss of the containment test, and a contour inside its
// twin would be read as its hole.
bool sameContour(const TGF_Contour *a, const TGF_Contour *b)
{
    if (a->kind != TGF_KIND_POINTS || b->kind != TGF_KIND_POINTS || a->N != b->N || a->closed != b->closed)
        return false;
    const TGF_Point *p = static_cast<const TGF_Point *>(a->data), *q = static_cast<const TGF_Point *>(b->data);
    for (int32_t i = 0; p && q && i < a->N; ++i)
        if (std::fabs(p[i].x - q[i].x) > (std::fabs(q[i].x) + 1) * 0.00001 ||
            std::fabs(p[i].y - q[i].y) > (std::fabs(q[i].y) + 1) * 0.00001)
            return false;
    return p && q;
}

// Adds a contour to a paint's tree by containment unless the paint holds its twin already.
TGF_Contour *addToPaint(TGF_Contour *paint, std::vector<const TGF_Contour *> &seen, TGF_Contour *c, VM_Heap heap)
{
    for (const TGF_Contour *k : seen)
        if (sameContour(k, c)) {
            TGF_Delete_Contour(c, heap);
            return paint;
        }
    seen.push_back(c);
    return TGF_Merge_Contour_Tree(paint, c);
}

bool hasClosepath(const PS_Segment *s)
{
    for (; s; s = s->next)
        if (s->kind == PS_SEG_CLOSEPATH)
            return true;
    return false;
}

// The stroke outline of one captured contour as a segment tree in the default heap: the pen
// of half width w with the state's cap, join and miter limit. A subpath that comes back to its
// start without closepath is stroked open, with its two caps, as PostScript strokes it.
// The outline's cleaning tries its pieces in pairs: charged to env first, a stroke of thousands
// of pieces halts an interpreter past its budget instead of holding it for seconds.
TGF_Contour *strokeSegments(TGF_Contour *c, const PS_Segment *segments, double w, const PS_GState *gs,
                            PS_Environment *env)
{
    if (!hasClosepath(segments))
        c->closed = 0;
    TGF_Contour *K = pointsToSegments(c, nullptr);
    if (!K)
        return nullptr;
    if (env) {
        PS_Charge_Work(env, int64_t(K->N) * K->N / 2);
        if (env->halted) {
            TGF_Delete_Contour(K, nullptr);
            return nullptr;
        }
    }
    TGF_Contour *O = TGF_Stroke_Segments(K, w, gs->lineCap, gs->lineJoin, gs->miterLimit, nullptr);
    TGF_Delete_Contour(K, nullptr);
    TGF_Tree_Set_Color(O, c->colorIndex);
    return O;
}

// The stroke outline as BE points in the Signet's heap, the paint number and colour kept; the
// contour itself when there is no pen. The contour is consumed.
TGF_Contour *strokeOutline(TGF_Signet *signet, TGF_Contour *c, const PS_Segment *segments, const PS_GState *gs,
                           PS_Environment *env)
{
    const double w = PS_Stroke_Half_Width(gs);
    if (!(w > 0))
        return c;
    TGF_Contour *O = strokeSegments(c, segments, w, gs, env);
    TGF_Contour *R = TGF_Tree_To_BE_Points(signet, O);
    TGF_Delete_Contour_Tree(O, nullptr);
    const int32_t paint = c->paintNumber, color = c->colorIndex;
    TGF_For_Each_Contour(R, [&](TGF_Contour *k) {
        k->paintNumber = paint;
        k->colorIndex = color;
    });
    TGF_Delete_Contour(c, signet ? signet->heap : nullptr);
    return R;
}

// PS_To_BE_Combine with its unions charged to env's budget.
void combineCharged(TGF_Signet *signet, TGF_Contour *tree, PS_Environment *env)
{
    if (!signet || !tree)
        return;
    TGF_Contour *A = TGF_BE_Tree_To_Segments(tree, nullptr);
    TGF_Contour *B = TGF_BE_Tree_To_Segments(signet->contours, nullptr);
    TGF_Contour *R = unite(A, B, env);
    TGF_Delete_Contour_Tree(A, nullptr);
    TGF_Delete_Contour_Tree(B, nullptr);
    TGF_Delete_Contour_Tree(tree, signet->heap);
    TGF_Delete_Contour_Tree(signet->contours, signet->heap);
    signet->contours = TGF_Tree_To_BE_Points(signet, R);
    TGF_Delete_Contour_Tree(R, nullptr);
    boxesFromTree(signet);
}

PS_Item *colourCapture(PS_Environment *env, bool stroke, bool combine)
{
    PS_GState *gs = PS_Current_GState(env);
    if (!gs || !gs->path)
        return nullptr;
    if (env->capturedPoints >= TGF_CAPTURE_POINT_LIMIT) {
        endRun(env, PS_CAPTURE_TOO_MANY_POINTS);
        return PS_Newpath(env);
    }
    ++env->captureCounter;
    // A filled paint is one area: its subpaths are arranged by containment first, so that a
    // subpath inside another is its hole, not a second area united over it.
    TGF_Contour *paint = nullptr;
    std::vector<const TGF_Contour *> seen;
    TGF_Signet *target = nullptr;
    for (PS_Subpath *s = gs->path; s && !env->halted; s = s->next) {
        target = PS_To_BE_Colour_Signet(env);
        if (!target)
            break;
        TGF_Contour *c = nullptr;
        PS_To_BE_Contour(env, s->segments, stroke ? target : env->captureSignet, &c);
        if (!c)
            continue;
        if (!finitePoints(c)) {
            TGF_Delete_Contour(c, target->heap);
            endRun(env, PS_CAPTURE_NOT_A_NUMBER);
            break;
        }
        TGF_Contour *tree = stroke ? strokeOutline(target, c, s->segments, gs, env) : c;
        if (!tree)
            continue;
        const int64_t n = treePoints(tree);
        env->capturedPoints += int32_t(std::min<int64_t>(n, TGF_CAPTURE_POINT_LIMIT));
        if (combine && !stroke) {
            paint = addToPaint(paint, seen, tree, target->heap);
        } else if (combine) {
            PS_Charge_Work(env, 4 * (n + treePoints(target->contours)));
            combineCharged(target, tree, env);
        } else {
            PS_Charge_Work(env, 4 * n);
            PS_To_BE_Merge(target, tree);
        }
        if (env->capturedPoints >= TGF_CAPTURE_POINT_LIMIT && s->next) {
            endRun(env, PS_CAPTURE_TOO_MANY_POINTS);
            break;
        }
    }
    if (paint) {
        if (target) {
            PS_Charge_Work(env, 4 * (treePoints(paint) + treePoints(target->contours)));
            combineCharged(target, paint, env);
        } else {
            TGF_Delete_Contour_Tree(paint, nullptr);
        }
    }
    return PS_Newpath(env);
}

enum class Glyph { Stroke, Combine, StrokeCombine };

PS_Item *glyphCapture(PS_Environment *env, Glyph form)
{
    PS_GState *gs = PS_Current_GState(env);
    if (!gs || !gs->path)
        return nullptr;
    ++env->captureCounter;
    if (!env->captureSignet)
        TGF_Create_Signet(env->captureSignet, "PS_To_BE");
    TGF_Signet *signet = env->captureSignet;
    if (!signet)
        return PS_Newpath(env);
    const int32_t key = PS_Capture_Color(gs);
    const double w = PS_Stroke_Half_Width(gs);
    TGF_Contour *tree = nullptr, *united = nullptr;
    std::vector<const TGF_Contour *> seen;
    for (PS_Subpath *s = gs->path; s; s = s->next) {
        TGF_Contour *c = nullptr;
        PS_To_BE_Contour(env, s->segments, signet, &c);
        if (!c)
            continue;
        c->colorIndex = key;
        if (form == Glyph::Combine) {
            tree = addToPaint(tree, seen, c, signet->heap);
            continue;
        }
        TGF_Contour *O = w > 0 ? strokeSegments(c, s->segments, w, gs, env) : pointsToSegments(c, nullptr);
        TGF_Delete_Contour(c, signet->heap);
        if (!O)
            continue;
        if (form == Glyph::StrokeCombine) {
            TGF_Contour *u = unite(O, united, env);
            TGF_Delete_Contour_Tree(O, nullptr);
            TGF_Delete_Contour_Tree(united, nullptr);
            united = u;
            continue;
        }
        TGF_Contour *points = TGF_Tree_To_BE_Points(signet, O);
        TGF_Delete_Contour_Tree(O, nullptr);
        TGF_Tree_Set_Color(points, key);
        tree = TGF_Merge_Contour_Tree(tree, points);
    }
    PS_Newpath(env);
    if (form == Glyph::Stroke) {
        TGF_Tree_Orient_With(tree, TGF_CW_ORIENTED, TGF_CCW_ORIENTED, orientPoints);
        PS_To_BE_Merge(signet, tree);
        return nullptr;
    }
    if (form == Glyph::StrokeCombine) {
        tree = TGF_Tree_To_BE_Points(signet, united);
        TGF_Delete_Contour_Tree(united, nullptr);
        TGF_Tree_Set_Color(tree, key);
    }
    if (tree)
        combineCharged(signet, tree, env);
    return nullptr;
}

} // namespace

double PS_Stroke_Half_Width(const PS_GState *gs)
{
    const double det = double(gs->CTM[0]) * gs->CTM[4] - double(gs->CTM[1]) * gs->CTM[3];
    const double w = 0.5 * std::fabs(double(gs->lineWidth)) * std::sqrt(std::fabs(det));
    // A pen wider than any drawing, or not a number, strokes nothing.
    return w < 1e7 ? w : 0;
}

TGF_Contour *TGF_BE_Tree_To_Segments(const TGF_Contour *root, VM_Heap heap)
{
    return TGF_Copy_Tree_With(root, true, [heap](const TGF_Contour *c) {
        return c->kind == TGF_KIND_POINTS ? pointsToSegments(c, heap) : TGF_Contour_To_Segments(c, heap);
    });
}

TGF_Contour *TGF_Tree_To_BE_Points(TGF_Signet *signet, const TGF_Contour *root)
{
    return TGF_Copy_Tree_With(root, true, [signet](const TGF_Contour *c) { return segmentsToPoints(signet, c); });
}

void PS_To_BE_Combine(TGF_Signet *signet, TGF_Contour *tree)
{
    combineCharged(signet, tree, nullptr);
}

PS_Item *PS_To_BE_Stroke(PS_Environment *env)
{
    return colourCapture(env, true, false);
}

PS_Item *PS_To_BE_Fill_Combine(PS_Environment *env)
{
    return colourCapture(env, false, true);
}

PS_Item *PS_To_BE_Stroke_Combine(PS_Environment *env)
{
    if (!env->captureSignet)
        TGF_Create_Signet(env->captureSignet, "PS_To_BE");
    return colourCapture(env, true, true);
}

PS_Item *PS_To_BE_Glyph_Stroke(PS_Environment *env)
{
    return glyphCapture(env, Glyph::Stroke);
}

PS_Item *PS_To_BE_Glyph_Combine(PS_Environment *env)
{
    return glyphCapture(env, Glyph::Combine);
}

PS_Item *PS_To_BE_Glyph_Stroke_Combine(PS_Environment *env)
{
    return glyphCapture(env, Glyph::StrokeCombine);
}
