#include "tgfcapturecombine.h"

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

constexpr double kRad = PS_PI / 180;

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

// A cubic as biarcs between points on it, with the cubic's own tangents there: enough points
// that each span turns by at most 5 degrees and spans no more than about 16 of its length.
void cubic(TGF_Segment_Chain &chain, V p0, V p1, V p2, V p3)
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
    V P = p0, T = tangent(0);
    for (int k = 1; k <= n; ++k) {
        const double s = double(k) / n;
        const V Q = k == n ? p3 : at(s), U = tangent(s);
        biarc(chain, P, T, Q, U);
        P = Q;
        T = U;
    }
}

TGF_Contour *pointsToSegments(const TGF_Contour *c, VM_Heap heap)
{
    const TGF_Point *p = static_cast<const TGF_Point *>(c->data);
    if (!p || c->N < 2)
        return nullptr;
    TGF_Segment_Chain chain{c, nullptr, nullptr, 0, p[0].x, p[0].y, heap};
    const int32_t N = c->N;
    auto lineTo = [&](double x, double y) {
        if (x != chain.x || y != chain.y)
            TGF_Append_Line_Segment(x, y, chain);
    };
    for (int32_t i = 1; i < N;) {
        if (p[i].type == TGF_POINT_CURVE && i + 2 < N && p[i + 1].type == TGF_POINT_CURVE) {
            cubic(chain, {chain.x, chain.y}, {p[i].x, p[i].y}, {p[i + 1].x, p[i + 1].y}, {p[i + 2].x, p[i + 2].y});
            // The biarcs end on the cubic's end point in double precision.
            chain.x = p[i + 2].x;
            chain.y = p[i + 2].y;
            i += 3;
        } else {
            lineTo(p[i].x, p[i].y);
            ++i;
        }
    }
    if (c->closed)
        lineTo(p[0].x, p[0].y);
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

void addCubicArc(Pts &pts, const TGF_Segment *s)
{
    const V C{s->ax, s->ay};
    const double R = std::fabs(s->radius);
    const double sweep = (s->radius >= 0 ? 1 : -1) * s->sweep;
    const int K = int(std::fabs(sweep) / 30.003);
    const double step = sweep / (K + 1) * kRad, k = 4.0 / 3.0 * std::tan(step / 4);
    double phi = std::atan2(s->sy - C.y, s->sx - C.x);
    V P0{s->sx, s->sy};
    for (int i = 1; i <= K + 1; ++i) {
        const double next = phi + step;
        const V P1 = i == K + 1 ? V{s->ex, s->ey} : C + V{R * std::cos(next), R * std::sin(next)};
        const V D0{-R * std::sin(phi), R * std::cos(phi)}, D1{-R * std::sin(next), R * std::cos(next)};
        const V c0 = P0 + k * D0, c1 = P1 - k * D1;
        pts.push_back({TGF_POINT_CURVE, float(c0.x), float(c0.y)});
        pts.push_back({TGF_POINT_CURVE, float(c1.x), float(c1.y)});
        pts.push_back({TGF_POINT_TANGENT, float(P1.x), float(P1.y)});
        phi = next;
        P0 = P1;
    }
}

V startTangent(const TGF_Segment *s)
{
    if (s->type != 1)
        return {s->ex - s->sx, s->ey - s->sy};
    const V r{s->sx - s->ax, s->sy - s->ay};
    return s->radius >= 0 ? V{-r.y, r.x} : V{r.y, -r.x};
}

V endTangent(const TGF_Segment *s)
{
    if (s->type != 1)
        return {s->ex - s->sx, s->ey - s->sy};
    const V r{s->ex - s->ax, s->ey - s->ay};
    return s->radius >= 0 ? V{-r.y, r.x} : V{r.y, -r.x};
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
    Pts pts;
    V lastTangent{0, 0};
    size_t lastEnd = 0;
    if (first)
        pts.push_back({TGF_POINT_START, float(first->sx), float(first->sy)});
    for (const TGF_Segment *s = first; s;) {
        const bool degenerate = s->type == 1 ? !(s->sweep > 1e-9) : s->sx == s->ex && s->sy == s->ey;
        if (!degenerate) {
            if (pts.size() > 1 && pts[lastEnd].type != TGF_POINT_START) {
                const V t = startTangent(s);
                pts[lastEnd].type =
                    PS_Nearly_Same_Direction(lastTangent.x, lastTangent.y, t.x, t.y) ? TGF_POINT_TANGENT : TGF_POINT_CORNER;
            }
            if (s->type == 1)
                addCubicArc(pts, s);
            else
                pts.push_back({TGF_POINT_CORNER, float(s->ex), float(s->ey)});
            lastEnd = pts.size() - 1;
            lastTangent = endTangent(s);
        }
        s = s->next;
        if (s == first)
            break;
    }
    TGF_Contour *out = nullptr;
    if (pts.size() >= 2) {
        const bool closed = k->closed != 0;
        if (closed) {
            const V t = startTangent(first);
            pts.back().type =
                PS_Nearly_Same_Direction(lastTangent.x, lastTangent.y, t.x, t.y) ? TGF_POINT_TANGENT : TGF_POINT_CORNER;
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

void refreshBoxes(TGF_Signet *signet)
{
    TGF_Signet_Box_From_Tree(signet, signet->contours);
    signet->BB = signet->EE;
    signet->LSB = signet->EE.XMin;
    signet->RSB = signet->EE.XMax;
    signet->attributes[0] = signet->EE.XMin;
    signet->attributes[1] = signet->EE.XMax;
}

// The union of two segment trees as a line and arc tree in the default heap; each top-level
// contour of A with its holes is united in turn. A's top level is relinked as it was before
// returning.
TGF_Contour *unite(TGF_Contour *A, TGF_Contour *B)
{
    TGF_Contour *acc = B;
    bool owned = false;
    for (TGF_Contour *a = A; a;) {
        TGF_Contour *next = a->next;
        a->next = nullptr;
        TGF_Contour *out = nullptr;
        TGF_Union_Trees(a, acc, out, nullptr);
        a->next = next;
        if (owned)
            TGF_Delete_Contour_Tree(acc, nullptr);
        acc = out;
        owned = true;
        a = next;
    }
    if (!owned && acc) {
        TGF_Contour *out = nullptr;
        TGF_Union_Trees(acc, nullptr, out, nullptr);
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

void orientTree(TGF_Contour *level, int32_t a, int32_t b)
{
    struct Level {
        TGF_Contour *c;
        int32_t a, b;
    };
    std::vector<Level> pending;
    if (level)
        pending.push_back({level, a, b});
    while (!pending.empty()) {
        const Level l = pending.back();
        pending.pop_back();
        for (TGF_Contour *c = l.c; c; c = c->next) {
            orientPoints(c, l.a);
            if (c->children)
                pending.push_back({c->children, l.b, l.a});
        }
    }
}

bool finitePoints(const TGF_Contour *c)
{
    const TGF_Point *p = static_cast<const TGF_Point *>(c->data);
    for (int32_t i = 0; i < c->N; ++i)
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y))
            return false;
    return true;
}

void endRun(PS_Environment *env, int32_t status)
{
    if (!env->captureStatus)
        env->captureStatus = status;
    PS_Halt(env);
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
TGF_Contour *strokeSegments(TGF_Contour *c, const PS_Segment *segments, double w, const PS_GState *gs)
{
    if (!hasClosepath(segments))
        c->closed = 0;
    TGF_Contour *K = pointsToSegments(c, nullptr);
    if (!K)
        return nullptr;
    TGF_Contour *O = TGF_Stroke_Segments(K, w, gs->lineCap, gs->lineJoin, gs->miterLimit, nullptr);
    TGF_Delete_Contour(K, nullptr);
    TGF_Tree_Set_Color(O, c->colorIndex);
    return O;
}

// The stroke outline as BE points in the Signet's heap, the paint number and colour kept; the
// contour itself when there is no pen. The contour is consumed.
TGF_Contour *strokeOutline(TGF_Signet *signet, TGF_Contour *c, const PS_Segment *segments, const PS_GState *gs)
{
    const double w = PS_Stroke_Half_Width(gs);
    if (!(w > 0))
        return c;
    TGF_Contour *O = strokeSegments(c, segments, w, gs);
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
        TGF_Contour *tree = stroke ? strokeOutline(target, c, s->segments, gs) : c;
        if (!tree)
            continue;
        const int64_t n = treePoints(tree);
        env->capturedPoints += int32_t(std::min<int64_t>(n, TGF_CAPTURE_POINT_LIMIT));
        if (combine && !stroke) {
            paint = TGF_Merge_Contour_Tree(paint, tree);
        } else if (combine) {
            PS_Charge_Work(env, 4 * (n + treePoints(target->contours)));
            PS_To_BE_Combine(target, tree);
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
            PS_To_BE_Combine(target, paint);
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
    for (PS_Subpath *s = gs->path; s; s = s->next) {
        TGF_Contour *c = nullptr;
        PS_To_BE_Contour(env, s->segments, signet, &c);
        if (!c)
            continue;
        c->colorIndex = key;
        if (form == Glyph::Combine) {
            tree = TGF_Merge_Contour_Tree(tree, c);
            continue;
        }
        TGF_Contour *O = w > 0 ? strokeSegments(c, s->segments, w, gs) : pointsToSegments(c, nullptr);
        TGF_Delete_Contour(c, signet->heap);
        if (!O)
            continue;
        if (form == Glyph::StrokeCombine) {
            TGF_Contour *u = unite(O, united);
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
        orientTree(tree, TGF_CW_ORIENTED, TGF_CCW_ORIENTED);
        PS_To_BE_Merge(signet, tree);
        return nullptr;
    }
    if (form == Glyph::StrokeCombine) {
        tree = TGF_Tree_To_BE_Points(signet, united);
        TGF_Delete_Contour_Tree(united, nullptr);
        TGF_Tree_Set_Color(tree, key);
    }
    if (tree)
        PS_To_BE_Combine(signet, tree);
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
    if (!signet || !tree)
        return;
    TGF_Contour *A = TGF_BE_Tree_To_Segments(tree, nullptr);
    TGF_Contour *B = TGF_BE_Tree_To_Segments(signet->contours, nullptr);
    TGF_Contour *R = unite(A, B);
    TGF_Delete_Contour_Tree(A, nullptr);
    TGF_Delete_Contour_Tree(B, nullptr);
    TGF_Delete_Contour_Tree(tree, signet->heap);
    TGF_Delete_Contour_Tree(signet->contours, signet->heap);
    signet->contours = TGF_Tree_To_BE_Points(signet, R);
    TGF_Delete_Contour_Tree(R, nullptr);
    refreshBoxes(signet);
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
