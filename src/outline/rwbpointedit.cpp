/*
 * Edits an outline at a clicked position: the position is resolved to a nearby point or segment,
 * the point arrays change in place, and the contour table is rebuilt where numbering may have
 * moved. The record entries pass their arrays to kernels that branch on the format; ZR and BE
 * points are edited directly, while QQ points go through BE copies that replace them only on
 * success. Deleting and moving mark points in the selection flags, which the removal and shift
 * kernels read. The table must be current before a contour is looked up in it.
 */
#include "rwbpointedit.h"

#include "pointarrays.h"
#include "smalloutlineops.h"
#include "rwbcontours.h"
#include "rwbgeometry.h"
#include "rwbkernels.h"
#include "rwbdetail.h"
#include "rwblines.h"
#include "rwbpointsearch.h"
#include "rwbremove.h"
#include "rwbselect.h"
#include "rwbshift.h"
#include "sfntimplied.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int16_t kStart = 12, kCorner = 13, kControl = 14, kTangent = 15;

bool onCurve(int16_t t)
{
    return t == kStart || t == kCorner || t == kTangent;
}

// The ZR contour tangents of every contour, indexed by point number (1-based
// point k at index k - 1).
struct ZrFit {
    std::vector<float> tx, ty, g, cx, cy, clen;

    // Contours run from number 1 until zr4poi gives a non-zero status. The arrays are zeroed
    // first, so a contour skipped below has zero tangents rather than those of an earlier call.
    void fill(int n, const int16_t *types, const float *x, const float *y, const int16_t *table)
    {
        const size_t m = size_t(n) + 4;
        for (auto *v : {&tx, &ty, &g, &cx, &cy, &clen})
            v->assign(m, 0.0f);
        for (int c = 1;; ++c) {
            int sense, nesting, first, last, status;
            zr4poi(table, &c, &sense, &nesting, &first, &last, &status);
            if (status)
                break;
            // A single point has no segment to fit, and a range reaching past n would index beyond
            // the points.
            if (last > first && last <= n)
                fitcontour(&first, &last, types, x, y, tx.data(), ty.data(), g.data(), cx.data(),
                           cy.data(), clen.data());
        }
    }
};

// px and py are copies, so the caller may pass the same variables as input and output, as
// projectZr does. The foot is not limited to the stretch between a and b.
void footOnLine(float px, float py, float ax, float ay, float bx, float by, float &fx, float &fy)
{
    // Equal ends give no direction to project along; the foot is then that point itself.
    if (ax == bx && ay == by) {
        fx = ax;
        fy = ay;
        return;
    }
    float d, ux, uy;
    int where;
    perpfoot(&px, &py, &ax, &ay, &bx, &by, &d, &ux, &uy, &fx, &fy, &where);
}

// P moved onto the ZR segment s -> s + 1 (from 0): onto the biarc of a
// curved segment, onto the line of a straight one. false when it is
// ambiguous which arc P belongs to.
bool projectZr(const int16_t *types, const float *x, const float *y, const ZrFit &fit, int s,
               float &px, float &py)
{
    const int e = s + 1;
    if (types[s] == kControl || types[e] == kControl) {
        const int K1 = e + 1; // e as the kernels count
        float t1x = fit.tx[size_t(s)], t1y = fit.ty[size_t(s)];
        float t2x, t2y;
        if (types[e] == kControl) {
            t2x = fit.tx[size_t(e)];
            t2y = fit.ty[size_t(e)];
        } else {
            // A corner can be reached in another direction than it is left, so the arrival tangent
            // at e comes from g: for e = 4, K1 is 5 and the pair is g[2], g[3]. Below K1 = 3 there
            // is no such pair.
            t2x = K1 >= 3 ? fit.g[size_t(K1 - 3)] : 0;
            t2y = K1 >= 3 ? fit.g[size_t(K1 - 2)] : 0;
        }
        float xh, yh, r1, xm1, ym1, r2, xm2, ym2;
        int fail = 1;
        tangentcross(&x[s], &y[s], &t1x, &t1y, &x[e], &y[e], &t2x, &t2y, &xh, &yh, &r1, &xm1, &ym1,
                     &r2, &xm2, &ym2, &fail);
        // Without two finite arcs, control falls through to the straight projection at the end
        // instead of failing.
        if (fail == 0 && std::isfinite(r1) && std::isfinite(r2)) {
            const float chx = fit.cx[size_t(s)], chy = fit.cy[size_t(s)];
            const float d1x = px - xm1, d1y = py - ym1, d2x = px - xm2, d2y = py - ym2;
            // Moves P along its ray from the centre to distance |r|. With centre (0, 0), r = -5
            // and P = (6, 8), the length is 10 and P goes to (3, 4). At the centre itself there is
            // no ray, which counts as failure.
            auto onto = [&](float mx, float my, float r) {
                const float dx = px - mx, dy = py - my, len = std::hypot(dx, dy);
                if (len == 0)
                    return false;
                px = mx + std::fabs(r) * dx / len;
                py = my + std::fabs(r) * dy / len;
                return true;
            };
            // The component of P's offset from the first centre along (chx, chy) chooses the arc:
            // zero or less the first, more the second. The tangent test then rejects a P lying
            // before s on the first arc or beyond e on the second.
            if (chx * d1x + chy * d1y <= 0 && t1x * d1x + t1y * d1y >= 0)
                return onto(xm1, ym1, r1);
            if (chx * d1x + chy * d1y > 0 && t2x * d2x + t2y * d2y <= 0)
                return onto(xm2, ym2, r2);
            std::printf(" Sorry, position on the outline is ambiguous");
            return false;
        }
    }
    footOnLine(px, py, x[s], y[s], x[e], y[e], px, py);
    return true;
}

// The contour (from 0) of point k, from the table.
bool contourOf(const int16_t *table, int k, int &first, int &last)
{
    int c = 0;
    return pointcontour(k, table, &first, &last, &c) == 0;
}

int rebuild(int16_t *types, float *x, float *y, int *n, int16_t *table, const int *tableCapacity)
{
    int status = 0;
    fkhzr_(types, x, y, n, table, tableCapacity, &status);
    return status;
}

// The ZR insertion: the point after which P lies, then P on its segment.
int zrInsert(int *n, int16_t *types, float *x, float *y, const int *capacity, int16_t *table,
             float px, float py, int mode)
{
    float best = 4e7f;
    int s = -1;
    for (int c = 1;; ++c) {
        int sense, nesting, first, last, status;
        zr4poi(table, &c, &sense, &nesting, &first, &last, &status);
        if (status)
            break;
        if (last > *n)
            continue;
        float d = 0;
        int point = 0, flag = 0;
        zrsegnearest(&first, &last, types, x, y, &px, &py, &d, &point, &flag);
        if (point > 0 && d < best) {
            best = d;
            // zrsegnearest counts from 1, s from 0. The closing point starts no segment, so a hit
            // on it goes to the contour's first point: in contour 1..5, point 5 gives s = 4, which
            // becomes 0.
            s = point - 1;
            if (s == last - 1 && last > first)
                s = first - 1;
        }
    }
    if (s < 0 || s + 1 >= *n)
        return 1;
    int16_t type = kControl;
    // In other modes P goes in unprojected, as a control. The fit is made before the insertion
    // because its tangents are indexed by the present point numbers.
    if (mode == 1) {
        ZrFit fit;
        fit.fill(*n, types, x, y, table);
        if (!projectZr(types, x, y, fit, s, px, py))
            return 1;
        // Two on-curve ends mean a straight segment, which a corner keeps straight; a control at
        // either end means a curve, and the new point joins it as a control.
        type = types[s] == kControl || types[s + 1] == kControl ? kControl : kCorner;
    }
    const int k = s + 1, one = 1;
    int status = 0;
    insertpoints(&k, &one, n, capacity, &px, &py, &type, x, y, types, &status);
    return status;
}

// The QQ points as BE points, edited by the kernel, and back; the QQ
// arrays change only when all of it succeeds.
template <typename Edit>
int throughBe(int *n, int16_t *types, float *x, float *y, const int *capacity, bool implied, Edit edit)
{
    // Needs *n <= *capacity, which insertpos and changelabel check: otherwise the resize to cap
    // would cut points off.
    const int cap = *capacity;
    std::vector<int16_t> qt(types, types + *n);
    std::vector<float> qx(x, x + *n), qy(y, y + *n);
    qt.resize(size_t(cap));
    qx.resize(size_t(cap));
    qy.resize(size_t(cap));
    int qn = *n;
    if (implied && ttInsertImpliedPoints(&qn, qt.data(), qx.data(), qy.data(), &cap) != 0)
        return 1;
    // Three BE slots per QQ point and eight more, so 10 QQ points give 38. The edit receives the
    // same figure as its capacity.
    const int room = 3 * qn + 8;
    const size_t slots = static_cast<size_t>(room);
    std::vector<int16_t> bt(slots), ct(slots);
    std::vector<float> bx(slots), by(slots), cx(slots), cy(slots);
    int bn = 0;
    if (int s = qqtobe_points(qt.data(), qx.data(), qy.data(), &qn, bt.data(), bx.data(), by.data(), &bn, &room))
        return s;
    int cn = 0;
    // backtoqq compares nothing on its own here: it is handed the edited points, the QQ points and
    // this unedited BE copy, so the copy must be taken before the edit runs.
    copypoints(bn, bt.data(), bx.data(), by.data(), &cn, ct.data(), cx.data(), cy.data());
    int en = bn;
    if (int s = edit(&en, bt.data(), bx.data(), by.data(), &room))
        return s;
    std::vector<int16_t> ot(size_t(en) + 1);
    std::vector<float> ox(size_t(en) + 1), oy(size_t(en) + 1);
    int on = 0;
    const int outRoom = en + 1;
    const int s = backtoqq(&en, bt.data(), bx.data(), by.data(), &qn, qt.data(), qx.data(), qy.data(),
                           &cn, ct.data(), cx.data(), cy.data(), &on, ot.data(), ox.data(), oy.data(), &outRoom);
    if (s)
        return s;
    // Checked before copying back, since copypoints writes straight into the caller's arrays.
    if (on > cap)
        return RWB_POINT_CAPACITY;
    copypoints(on, ot.data(), ox.data(), oy.data(), n, types, x, y);
    return 0;
}

// insertpoints counts from 1, so point s is number s + 1 and the new points land between s and s +
// 1. The size of nt sets the count, so nx and ny must be as long.
bool insertAfter(int *n, int16_t *types, float *x, float *y, const int *capacity, int s,
                 const std::vector<int16_t> &nt, const std::vector<float> &nx, const std::vector<float> &ny)
{
    const int k = s + 1, m = int(nt.size());
    int status = 0;
    insertpoints(&k, &m, n, capacity, nx.data(), ny.data(), nt.data(), x, y, types, &status);
    return status == 0;
}

// Selects point k and, at a closed contour's end, its twin.
void selectWithTwin(RwbCharacter *rec, int k)
{
    rwb_set_selection_mode(rec, RWB_SELECT_POINTS);
    int32_t *flags = rwb_selection(rec, RWB_SELECTION_CLEAR);
    // The callers detect this case by testing rec->selection afterwards.
    if (!flags)
        return;
    flags[k] = 1;
    int first = 0, last = 0;
    // A closed contour stores its start twice; flagging one of the pair alone would leave the
    // other behind in a move or removal. A one-point contour has no twin.
    if (contourOf(rec->contours, k, first, last) && last > first && (k == first || k == last)
        && samepoint(rec->x, rec->y, first, last))
        flags[first] = flags[last] = 1;
}

int toggle(int *n, int16_t *types, float *x, float *y, const float *px, const float *py,
           const int *capacity, bool cleanup)
{
    float t = 0;
    int s = -1, status = 0;
    nearestposition(n, types, x, y, px, py, &t, &s, &status);
    if (status || s < 0)
        return 1;
    const bool c1 = s + 1 < *n && types[s + 1] == kControl, c2 = s + 2 < *n && types[s + 2] == kControl;
    if (c1 && c2) {
        // Type 0 marks a point for dropdeleted. With both controls gone, the old end s + 3 has
        // become s + 1, which is why the cleanup looks at s and s + 1.
        types[s + 1] = types[s + 2] = 0;
        dropdeleted(n, types, x, y);
        if (cleanup) {
            // The straightened segment's ends are corners now; a contour's
            // first point speaks through its closing point.
            int start = -1, end = -1;
            for (int from = 0; contourrange(*n, types, from, &start, &end) == 0 && start >= 0 && start <= s;
                 from = end + 1) {
                if (s > end)
                    continue;
                for (int k : {s, s + 1}) {
                    // In contour 0..6 with s = 0, the label of point 0 is looked up at 6 and that
                    // of point 1 at 1.
                    const int at = k == start || k == end ? end : k;
                    if (at <= end && types[at] == kTangent)
                        types[at] = kCorner;
                }
                break;
            }
        }
        return 0;
    }
    if (c1) {
        std::printf("pivra_be_k5, internal error.");
        return 1;
    }
    if (s + 1 >= *n)
        return 1;
    if (*n + 2 > *capacity)
        return RWB_POINT_CAPACITY;
    const float ax = x[s], ay = y[s], bx = x[s + 1], by = y[s + 1];
    // Controls at the thirds give a cubic that still draws the same line: between x = 0 and x = 90
    // they sit at 30 and 60.
    std::vector<int16_t> nt = {kControl, kControl};
    std::vector<float> nx = {ax + (bx - ax) / 3, ax + 2 * (bx - ax) / 3};
    std::vector<float> ny = {ay + (by - ay) / 3, ay + 2 * (by - ay) / 3};
    const int cap = *capacity + 1; // insertpoints wants room beyond the last point
    return insertAfter(n, types, x, y, &cap, s, nt, nx, ny) ? 0 : RWB_POINT_CAPACITY;
}

} // namespace

// Keeps two minima in one pass: the nearest point, and the nearest chord whose ends enclose P's
// foot. Curves are measured by the chords between their points. Points of negative type are passed
// over as candidates; if none remains, point is 0 and dist 1e30.
int zrsegnearest(const int *first, const int *last, const int16_t *types, const float *x,
                 const float *y, const float *px, const float *py, float *dist, int *point,
                 int *flag)
{
    *flag = -1;
    *point = 0;
    float bestSeg = 1e30f, bestPoint = 1e30f;
    int seg = 0, near = 0;
    for (int k = *first; k <= *last; ++k) {
        if (types[k - 1] < 0)
            continue;
        const float d = std::hypot(*px - x[k - 1], *py - y[k - 1]);
        // Strictly nearer, so a closed contour's first point wins over the closing point at the
        // same place.
        if (d < bestPoint) {
            bestPoint = d;
            near = k;
        }
        if (k == *last)
            break;
        float across, ux, uy;
        int inside = 1;
        projectpoint(px, py, &x[k - 1], &y[k - 1], &x[k], &y[k], &across, &ux, &uy, &inside);
        if (inside == 0 && std::fabs(across) < bestSeg) {
            bestSeg = std::fabs(across);
            seg = k;
        }
    }
    // A segment wins when it is at least as near as the nearest point. P = (5, 2) above the line
    // (0, 0) to (10, 0) is 2 from the line and about 5.4 from its ends, so the segment is
    // reported.
    if (seg > 0 && bestSeg <= bestPoint) {
        *flag = 0;
        *point = seg;
        *dist = bestSeg;
    } else {
        *point = near;
        *dist = bestPoint;
    }
    return 0;
}

// Lines and cubics compete by squared distance in one running best, which carries over between
// contours. s and t are rewritten at each improvement, and status follows from whether s was set.
int nearestposition(const int *n, const int16_t *types, const float *x, const float *y,
                    const float *px, const float *py, float *t, int *s, int *status)
{
    *s = -1;
    *t = 0;
    *status = 1;
    float best = 1e20f;
    int start = -1, end = -1;
    for (int from = 0; from < *n && contourrange(*n, types, from, &start, &end) == 0 && start >= 0;
         from = end + 1) {
        for (int k = start; k < end;) {
            // An on-curve successor makes k to k + 1 a straight segment; otherwise k to k + 3 is
            // taken as one cubic.
            if (onCurve(types[k + 1]) && types[k + 1] != kStart) {
                float across, ux, uy;
                int inside = 1;
                projectpoint(px, py, &x[k], &y[k], &x[k + 1], &y[k + 1], &across, &ux, &uy, &inside);
                if (inside == 0 && across * across < best) {
                    best = across * across;
                    *s = k;
                    *t = 0;
                }
                ++k;
                continue;
            }
            // A cubic that would run past the contour's end is left out, and the walk goes on with
            // the next contour.
            if (k + 3 > end)
                break;
            // A cubic stays within the box of its four points, so the box allows a cheap test
            // before the curve search.
            float xmin = x[k], xmax = x[k], ymin = y[k], ymax = y[k];
            for (int j = k + 1; j <= k + 3; ++j) {
                xmin = std::fmin(xmin, x[j]);
                xmax = std::fmax(xmax, x[j]);
                ymin = std::fmin(ymin, y[j]);
                ymax = std::fmax(ymax, y[j]);
            }
            const bool inside = *px >= xmin && *px <= xmax && *py >= ymin && *py <= ymax;
            const float ex = std::fmin(std::fabs(*px - xmin), std::fabs(*px - xmax));
            const float ey = std::fmin(std::fabs(*py - ymin), std::fabs(*py - ymax));
            // With best = 100, a box from 0 to 50 both ways and P = (80, 25), ex squared is 900
            // and ey squared 625. P is outside and both exceed best, so this curve cannot be
            // nearer and is skipped.
            if (inside || ex * ex <= best || ey * ey <= best) {
                float tt = 0, e = 0, p = 0;
                if (nearestonseg(px, py, &x[k], &y[k], &x[k + 1], &y[k + 1], &x[k + 2], &y[k + 2],
                                 &x[k + 3], &y[k + 3], &tt, &e, &p) == 0
                    && std::fabs(p) < 0.01f && e * e < best) {
                    best = e * e;
                    *s = k;
                    *t = tt;
                }
            }
            // The cubic's end point is the start of the next segment.
            k += 3;
        }
    }
    *status = *s < 0 ? 1 : 0;
    return 0;
}

int beinsertpos(int *n, int16_t *types, float *x, float *y, const float *px, const float *py,
                const int *capacity)
{
    float t = 0;
    int s = -1, status = 0;
    nearestposition(n, types, x, y, px, py, &t, &s, &status);
    if (status || s < 0)
        return 1;
    const int cap = *capacity + 1; // insertpoints keeps one slot free
    if (s + 1 < *n && types[s + 1] == kControl) {
        // Tested before the controls are overwritten, so a full array leaves the curve as it was.
        if (*n + 3 > *capacity)
            return RWB_POINT_CAPACITY;
        // The split yields five points for the two old controls, a net growth of three. o[0] and
        // o[4] overwrite the old controls and o[1] to o[3] go between them, o[2] being the point
        // on the curve. The old controls are input, so they may be overwritten only after the
        // call.
        float o[5], q[5];
        lerppoint(&x[s], &y[s], &t, o, q);
        // Controls s+1, s+2 become control, control, smooth, control, control.
        x[s + 1] = o[0];
        y[s + 1] = q[0];
        x[s + 2] = o[4];
        y[s + 2] = q[4];
        std::vector<int16_t> nt = {kControl, kTangent, kControl};
        std::vector<float> nx = {o[1], o[2], o[3]}, ny = {q[1], q[2], q[3]};
        return insertAfter(n, types, x, y, &cap, s + 1, nt, nx, ny) ? 0 : RWB_POINT_CAPACITY;
    }
    float d, ux, uy, fx, fy;
    int where = 1;
    perpfoot(px, py, &x[s], &y[s], &x[s + 1], &y[s + 1], &d, &ux, &uy, &fx, &fy, &where);
    if (where != 0)
        return 1;
    if (*n + 1 > *capacity)
        return RWB_POINT_CAPACITY;
    return insertAfter(n, types, x, y, &cap, s, {kCorner}, {fx}, {fy}) ? 0 : RWB_POINT_CAPACITY;
}

int pivra_be_k5(int *n, int16_t *types, float *x, float *y, const float *px, const float *py,
                const int *capacity)
{
    return toggle(n, types, x, y, px, py, capacity, false);
}

int betogglesegment(int *n, int16_t *types, float *x, float *y, const float *px, const float *py,
                    const int *capacity)
{
    return toggle(n, types, x, y, px, py, capacity, true);
}

int bechangelabel(int16_t *types, float *x, float *y, const int16_t *table, const int *k,
                  const int *mode)
{
    int first = 0, last = 0;
    if (!contourOf(table, *k, first, last))
        return 1;
    if (types[*k] == kTangent) {
        types[*k] = kCorner;
        return 0;
    }
    // A contour's start keeps its start type, so its smoothness is recorded on the closing point
    // and removed there: in contour 0..6, k = 0 changes types[6].
    if (*k == first && types[last] == kTangent) {
        types[last] = kCorner;
        return 0;
    }
    // smoothpoint counts from 1, hence the shift of all three numbers.
    const int i = *k + 1, f = first + 1, l = last + 1;
    int status = 0;
    smoothpoint(types, x, y, &i, &f, &l, mode, &status);
    return 0;
}

int insertpos(const int *format, int *n, int16_t *types, float *x, float *y, const int *capacity,
              int16_t *table, const int *tableCapacity, const float *px, const float *py,
              const int *mode)
{
    if (*n <= 0 || *n > *capacity)
        return 1;
    int status = 1;
    try {
        switch (*format) {
        case RWB_FORMAT_ZR:
            // zrInsert finds its segment through the table, so the table is refreshed first; the
            // BE and QQ edits walk the types instead.
            rebuild(types, x, y, n, table, tableCapacity);
            status = zrInsert(n, types, x, y, capacity, table, *px, *py, *mode);
            break;
        case RWB_FORMAT_BE:
            status = *mode == 1 ? pivra_be_k5(n, types, x, y, px, py, capacity)
                                : beinsertpos(n, types, x, y, px, py, capacity);
            break;
        case RWB_FORMAT_QQ:
            // mode plays no part for QQ: P is always split into its segment. Implied on-curve
            // points are written out beforehand.
            status = throughBe(n, types, x, y, capacity, true,
                               [&](int *bn, int16_t *bt, float *bx, float *by, const int *room) {
                                   return beinsertpos(bn, bt, bx, by, px, py, room);
                               });
            break;
        default:
            return 1;
        }
    } catch (const std::bad_alloc &) {
        status = RWB_NO_MEMORY;
    }
    // Runs after a failed edit as well; the status returned remains that of the edit.
    rebuild(types, x, y, n, table, tableCapacity);
    return status;
}

int changelabel(const int *format, int *n, int16_t *types, float *x, float *y,
                const int *capacity, int16_t *table, const int *tableCapacity, const float *px,
                const float *py)
{
    if (*n <= 0 || *n > *capacity)
        return 1;
    // The ZR and BE branches look up the clicked point's contour in the table, so it is rebuilt
    // before the search.
    rebuild(types, x, y, n, table, tableCapacity);
    float d = 0;
    int status = 1;
    try {
        switch (*format) {
        case RWB_FORMAT_ZR: {
            int k = nearestpoint(*n, types, x, y, *px, *py, &d);
            int first = 0, last = 0;
            if (k < 0)
                return 1;
            if (!contourOf(table, k, first, last))
                return 1;
            // The cycle below leaves a start type as it is, so a click on the first point is
            // applied to the last one.
            if (k == first && last > first)
                k = last;
            const int16_t t = types[k];
            // Control turns to tangent, tangent to corner and corner to control, so three clicks
            // run 14, 15, 13, 14. No point is added or removed, and the branch returns without a
            // second rebuild.
            types[k] = t == kControl ? kTangent : t == kTangent ? kCorner : t == kCorner ? kControl : t;
            return 0;
        }
        case RWB_FORMAT_BE: {
            const int k = nearestpoint(*n, types, x, y, *px, *py, &d);
            if (k < 0)
                return 1;
            const int mode = 1;
            status = bechangelabel(types, x, y, table, &k, &mode);
            break;
        }
        case RWB_FORMAT_QQ:
            status = throughBe(n, types, x, y, capacity, false,
                               [&](int *bn, int16_t *bt, float *bx, float *by, const int *room) {
                                   return betogglesegment(bn, bt, bx, by, px, py, room);
                               });
            break;
        default:
            return 1;
        }
    } catch (const std::bad_alloc &) {
        status = RWB_NO_MEMORY;
    }
    rebuild(types, x, y, n, table, tableCapacity);
    return status;
}

namespace {

bool editable(RwbCharacter *rec)
{
    return rec && rec->header && rec->pointCount > 0;
}

} // namespace

int rwb_insert_point(RwbCharacter *rec, float x, float y, int mode)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (!editable(rec))
        return 1;
    const int format = rwb_kxytype(rec);
    int n = rec->pointCount;
    const int s = insertpos(&format, &n, rec->types, rec->x, rec->y, &rec->pointCapacity, rec->contours,
                            &rec->contourCapacity, &x, &y, &mode);
    // The count is stored back whatever the status, so it stays in step with the arrays the kernel
    // worked on.
    rec->pointCount = n;
    rec->status = s;
    return s;
}

int rwb_change_point_label(RwbCharacter *rec, float x, float y)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (!editable(rec))
        return 1;
    const int format = rwb_kxytype(rec);
    int n = rec->pointCount;
    const int s = changelabel(&format, &n, rec->types, rec->x, rec->y, &rec->pointCapacity,
                              rec->contours, &rec->contourCapacity, &x, &y);
    rec->pointCount = n;
    rec->status = s;
    return s;
}

int rwb_delete_point(RwbCharacter *rec, float x, float y)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (!editable(rec))
        return 1;
    int table = 0;
    // selectWithTwin looks for the closing twin through the table, so the table is refreshed
    // before it.
    fkhzr_(rec->types, rec->x, rec->y, &rec->pointCount, rec->contours, &rec->contourCapacity, &table);
    float d = 0;
    const int k = nearestpoint(rec->pointCount, rec->types, rec->x, rec->y, x, y, &d);
    if (k < 0)
        return 1;
    selectWithTwin(rec, k);
    if (!rec->selection)
        return RWB_NO_MEMORY;
    const int format = rwb_kxytype(rec);
    int n = rec->pointCount;
    const int s = dropselected(&format, &n, rec->types, rec->x, rec->y, &rec->pointCapacity,
                               rec->contours, &rec->contourCapacity, rec->selection);
    rec->pointCount = n;
    // The flags are indexed by point number, and a removal renumbers the points behind it, so old
    // flags would mark the wrong ones.
    rwb_selection(rec, RWB_SELECTION_CLEAR);
    rec->status = s;
    return s;
}

int rwb_shift_point(RwbCharacter *rec, float x, float y, int mode)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (!editable(rec))
        return 1;
    int status = 0;
    fkhzr_(rec->types, rec->x, rec->y, &rec->pointCount, rec->contours, &rec->contourCapacity, &status);
    float d = 0;
    const int k = nearestpoint(rec->pointCount, rec->types, rec->x, rec->y, x, y, &d);
    int first = 0, last = 0;
    if (k < 0 || !contourOf(rec->contours, k, first, last))
        return 1;
    selectWithTwin(rec, k);
    if (!rec->selection)
        return RWB_NO_MEMORY;
    const int format = rwb_kxytype(rec);
    float px = x, py = y;
    if (format == RWB_FORMAT_ZR && mode != 0 && last > first) {
        try {
            // The fit is taken with point k still in its old place, so P is projected onto the
            // outline as it was before the move.
            ZrFit fit;
            fit.fill(rec->pointCount, rec->types, rec->x, rec->y, rec->contours);
            const bool closed = samepoint(rec->x, rec->y, first, last) != 0;
            int prev = k - 1, next = k + 1;
            // The end of a closed contour repeats its start, so the neighbour across the seam lies
            // one further in: in 0..5, point 0 has 4 before it and point 5 has 1 after it. An open
            // contour has none there.
            if (k == first)
                prev = closed ? last - 1 : -1;
            if (k == last)
                next = closed ? first + 1 : -1;
            // Unit vector from P to point j, or zero when they coincide, which avoids a division
            // by zero.
            auto dir = [&](int j, float &ux, float &uy) {
                const float dx = rec->x[j] - px, dy = rec->y[j] - py, len = std::hypot(dx, dy);
                ux = len > 0 ? dx / len : 0;
                uy = len > 0 ? dy / len : 0;
            };
            float kx, ky, ax = 0, ay = 0, bx = 0, by = 0;
            dir(k, kx, ky);
            if (prev >= 0)
                dir(prev, ax, ay);
            if (next >= 0)
                dir(next, bx, by);
            int s;
            // Of the two segments at k, the one whose ends lie in more opposite directions from P
            // is taken, by the smaller dot product. With k at (0, 0), neighbours at x = -10 and x
            // = 10 and P = (3, 0), prev gives 1 and next -1, so s = k.
            if (prev >= 0 && (next < 0 || ax * kx + ay * ky < bx * kx + by * ky))
                s = prev;
            else
                s = next >= 0 ? k : -1;
            // The closing point starts no segment; the one following it begins at the first point.
            if (s == last)
                s = first;
            if (s < 0 || s + 1 > last || !projectZr(rec->types, rec->x, rec->y, fit, s, px, py)) {
                rec->status = 1;
                return 1;
            }
        } catch (const std::bad_alloc &) {
            return RWB_NO_MEMORY;
        }
    }
    // Measured after the projection, which may have moved P. The twin has the same coordinates as
    // k, so one shift brings both to P.
    const float dx = px - rec->x[k], dy = py - rec->y[k];
    const int s = shiftkernel(&format, &rec->pointCount, rec->types, rec->x, rec->y, &rec->pointCapacity,
                              &dx, &dy, rec->contours, &rec->contourCapacity, rec->selection);
    rec->status = s;
    return s;
}
