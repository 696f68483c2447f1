/*
 * Turns chains of lines and arcs into contours of typed curve points. Mode A cuts the chain into
 * runs of lines and runs of smoothly joined arcs; lines give one point each, while an arc run is
 * emitted, fitted back to arcs, compared with the source and given more points until it is close
 * enough. Mode B skips the fit and divides each arc by its sweep angle. The first element of a
 * chain is only a start point; each later one holds the end of its segment. Tree and Signet copies
 * apply the same conversion to each contour.
 */
#include "tgftreecopy.h"

#include "tgfcopywalk.h"
#include "tgfcorners.h"
#include "tgflcxfit.h"
#include "tgfprimitives.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Adds up over all arc runs of mode A until it is reset; line runs and mode B leave it alone. It
// is shared by all callers, without a lock.
TGF_Copy_Statistics statistics{0, 0, 0, 0};

// A deviation is sampled at most this often per run and pass, so that a huge arc costs no more
// than a long glyph outline.
constexpr int64_t kMaxSamples = 20000;

// The path of one copy: it begins at the point of first and ends after the segment of last. Both
// are the same element when the start of a closed contour was moved.
struct Walk {
    const TGF_Element *head, *first, *last;
    bool closed;
};

const TGF_Element *nextCyclic(const Walk &w, const TGF_Element *e)
{
    if (e->next)
        return e->next;
    // With a moved start the walk goes on past the tail. It skips head, whose point closes the
    // contour, and takes the first real segment. Otherwise the tail itself is returned.
    if (w.first != w.head)
        return w.head->next;
    return w.last;
}

Walk walkLimits(const TGF_Contour *c, const TGF_Element *head)
{
    Walk w{head, head, head, c->closed != 0};
    while (w.last->next)
        w.last = w.last->next;
    if (w.last->type != 1 || !c->closed || !TGF_LCx_Join_Smooth(head, w.last))
        return w;
    // An arc flows smoothly into the start, so starting at head would split an arc run. The walk
    // starts instead at the first point followed by a line or forming a corner. With arc, arc,
    // line, arc it starts after the second arc, and the last arc joins the first two in one run.
    // If no such point exists, as in a full circle, head stays the start.
    const TGF_Element *f = head, *found = nullptr;
    while (f->next) {
        if (f->next->type == 0) {
            found = f;
            break;
        }
        f = f->next;
        if (!TGF_LCx_Join_Smooth(head, f)) {
            found = f;
            break;
        }
    }
    if (found && found != head)
        w.first = w.last = found;
    return w;
}

// Returns the last element that belongs to the run beginning after r. A change of type ends a run,
// and so does a corner between arcs; corners between lines do not.
const TGF_Element *runEnd(const Walk &w, const TGF_Element *r)
{
    const TGF_Element *q = nextCyclic(w, r);
    while (q != w.last) {
        const TGF_Element *f = nextCyclic(w, q);
        if (f->type != q->type)
            break;
        if (q->type == 1 && !TGF_LCx_Join_Smooth(w.head, q))
            break;
        q = f;
    }
    return q;
}

// One segment with its stretch s0..s1 of the run's arc length. count is the number of points to
// place on it, its end point included; 0 leaves it to the points of its neighbours. dev is the
// largest squared deviation sampled on it, -1 before sampling. The sign of r gives the turning
// sense, positive for counter-clockwise.
struct Span {
    int32_t count;
    double dev;
    double s0, s1;
    double sx, sy, ex, ey;
    int32_t type;
    double cx, cy, r;
};

void addSpan(std::vector<Span> &list, const TGF_Element *e, const TGF_Element *f)
{
    Span p{0, -1, 0, 0, e->x, e->y, f->x, f->y, f->type, 0, 0, f->type == 1 ? f->radius : 0.0};
    if (!list.empty()) {
        Span &prev = list.back();
        p.s0 = prev.s1;
        // Where the turning sense changes, the joint must carry a point, so the previous span gets
        // one. Arcs turning the same way get a point at every second joint: four of them start
        // with 0, 1, 0, 1.
        if (p.r * prev.r <= 0) {
            prev.count = 1;
            p.count = p.type == 1 ? 0 : 1;
        } else
            p.count = (prev.count + 1) % 2;
    }
    float cx = 0, cy = 0;
    if (p.type == 1 && TGF_Drawing_Circle_Center(e->x, e->y, f->x, f->y, f->radius, &cx, &cy)) {
        p.cx = cx;
        p.cy = cy;
        // Polar angles about the centre, measured from the direction of +x.
        double alpha = std::atan2(double(e->y) - cy, double(e->x) - cx) * 180 / TGF_PI;
        double beta = std::atan2(double(f->y) - cy, double(f->x) - cx) * 180 / TGF_PI;
        // Makes the sweep run the way the sign of r says: from 170 to -170 degrees with r = 100,
        // beta becomes 190, the sweep 20 and the length about 34.9.
        if (p.r > 0 && beta < alpha)
            beta += 360;
        if (p.r < 0 && alpha < beta)
            alpha += 360;
        p.s1 = p.s0 + std::fabs(p.r) * std::fabs(beta - alpha) * TGF_PI / 180;
    } else {
        p.type = 0;
        p.r = 0;
        p.s1 = p.s0 + std::hypot(p.ex - p.sx, p.ey - p.sy);
    }
    list.push_back(p);
}

// Spans for the elements after r up to and with q, walked with `next` (cyclically when w says so).
std::vector<Span> spanList(const Walk &w, const TGF_Element *r, const TGF_Element *q)
{
    std::vector<Span> list;
    for (const TGF_Element *e = r; e != q;) {
        const TGF_Element *f = nextCyclic(w, e);
        if (!f)
            break;
        addSpan(list, e, f);
        e = f;
    }
    // The end point of the run has to be emitted whatever the alternation gave.
    if (!list.empty())
        list.back().count = std::max(list.back().count, 1);
    return list;
}

void rotateAbout(const Span &p, double theta, double &x, double &y)
{
    const double c = std::cos(theta), s = std::sin(theta), ux = p.sx - p.cx, uy = p.sy - p.cy;
    x = p.cx + ux * c - uy * s;
    y = p.cy + ux * s + uy * c;
}

// The point at arc length s; `at` is the span where the search starts and ends, so that a walk
// with growing s costs one pass over the spans.
void spanPoint(const std::vector<Span> &list, double s, size_t &at, double &x, double &y)
{
    while (at + 1 < list.size() && s > list[at].s1)
        ++at;
    const Span &p = list[at];
    if (p.type == 1) {
        const double theta = std::fabs(p.r) > 1e-19 ? (s - p.s0) / p.r : 0;
        rotateAbout(p, theta, x, y);
        return;
    }
    const double d = p.s1 - p.s0, f = std::fabs(d) > 1e-19 ? (s - p.s0) / d : 0;
    x = p.sx + (p.ex - p.sx) * f;
    y = p.sy + (p.ey - p.sy) * f;
}

// Returns the largest squared distance between A and B at equal fractions of their lengths, and
// leaves each span's own maximum in A for addPoints. An empty list or a NaN gives HUGE_VAL, which
// fails a finite tolerance.
double deviation(std::vector<Span> &A, const std::vector<Span> &B, double a, double t2)
{
    for (Span &p : A)
        p.dev = -1;
    if (A.empty() || B.empty())
        return HUGE_VAL;
    const double a0 = A.front().s0, aEnd = A.back().s1, LA = aEnd - a0;
    const double b0 = B.front().s0, bEnd = B.back().s1, LB = bEnd - b0;
    double step = 1, ratio = 0;
    int64_t n = 1;
    if (LA > 0 && LB > 0) {
        // A step of 0 samples as finely as the cap allows; a negative one as coarsely as allowed.
        const double want = a > 0 ? std::floor(LA / a + 0.5) : (a == 0 ? double(kMaxSamples) : 5.0);
        // The negated test also sends a NaN to the minimum of 5. A length of 1000 with a = 10
        // gives 100 samples.
        n = !(want >= 5) ? 5 : (want > double(kMaxSamples) ? kMaxSamples : int64_t(want));
        step = LA / double(n);
        ratio = LB / LA;
    }
    double d = -1, before = -1;
    // The finer samples lie behind the latest coarse one and spanPoint only steps forward, so they
    // need cursors of their own.
    size_t span = 0, inB = 0, fineSpan = 0, fineInB = 0;
    auto sample = [&](double s, size_t &at, size_t &atB) {
        double ax = 0, ay = 0, bx = 0, by = 0;
        spanPoint(A, s, at, ax, ay);
        spanPoint(B, std::min(s * ratio + b0, bEnd), atB, bx, by);
        const double delta = (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
        d = std::max(d, delta);
        A[at].dev = std::max(A[at].dev, delta);
        return delta;
    };
    for (int64_t k = 1; k <= n + 1; ++k) {
        double s = a0 + double(k) * step;
        if (k > 1 && !(s <= aEnd + step * 0.5 + t2))
            break;
        s = std::min(s, aEnd);
        const double delta = sample(s, span, inB);
        if (!(delta == delta))
            return HUGE_VAL;
        // Between two samples the deviation can rise a little above both: where either comes
        // within a fifth of the tolerance, the stretch between them is sampled four times as
        // finely, so that the accepted copy stays within the tolerance between the samples too.
        if (std::max(before, delta) > 0.64 * t2)
            for (double f : {0.75, 0.5, 0.25}) {
                const double fine = sample(std::max(a0, s - step * f), fineSpan, fineInB);
                if (!(fine == fine))
                    return HUGE_VAL;
            }
        before = delta;
    }
    return d;
}

int32_t addPoints(std::vector<Span> &A, double t2)
{
    int32_t added = 0;
    for (size_t i = 0; i < A.size(); ++i) {
        if (!(A[i].dev > t2))
            continue;
        ++A[i].count;
        ++added;
        // A span going from 0 to 1 gains the joint to its neighbour, which may cure both. The
        // neighbour's own increase is therefore cancelled in advance: counts 0, 1 with both too
        // far off become 1, 1, not 1, 2, and one point is reported.
        if (A[i].count == 1 && i + 1 < A.size() && A[i + 1].dev > t2) {
            --A[i + 1].count;
            --added;
        }
    }
    return added;
}

struct Copy {
    TGF_Signet *signet;
    // A reference, so the Walk has to outlive the Copy.
    const Walk &walk;
    std::vector<TGF_Point> points;

    void add(int32_t type, double x, double y) { points.push_back({type, float(x), float(y)}); }

    void lineRun(const TGF_Element *r, const TGF_Element *q)
    {
        // Later runs find their start point already written as the end of the run before.
        if (points.empty())
            add(TGF_POINT_START, r->x, r->y);
        for (const TGF_Element *e = r; e != q;) {
            e = nextCyclic(walk, e);
            add(TGF_POINT_CORNER, e->x, e->y);
        }
        if (TGF_LCx_Join_Smooth(walk.head, q))
            points.back().type = TGF_POINT_TANGENT;
    }

    // The run's points after point k0; true when a look-ahead point closes them.
    bool emitArcRun(size_t k0, const std::vector<Span> &A, const TGF_Element *q)
    {
        if (points.empty())
            add(TGF_POINT_START, A.front().sx, A.front().sy);
        // Drops what the previous pass emitted, look-ahead point included, and keeps the run's
        // start point.
        points.resize(k0);
        for (size_t i = 0; i < A.size(); ++i) {
            const Span &p = A[i];
            if (p.count <= 0)
                continue;
            for (int32_t j = 1; j < p.count; ++j) {
                // Spaces the points more closely towards the ends of the span: a count of 4 puts
                // them at about 0.146, 0.5 and 0.854 of its length.
                const double f = (1 - std::cos(j * TGF_PI / p.count)) * 0.5;
                double x, y;
                if (p.type == 1)
                    rotateAbout(p, f * (p.s1 - p.s0) / p.r, x, y);
                else {
                    // A chord in an arc run (a circle without a centre): along the chord.
                    x = p.sx + (p.ex - p.sx) * f;
                    y = p.sy + (p.ey - p.sy) * f;
                }
                add(TGF_POINT_CURVE, x, y);
            }
            add(TGF_POINT_CURVE, p.ex, p.ey);
            if (i + 1 < A.size() && A[i + 1].r * p.r < 0)
                points.back().type = TGF_POINT_CURVE;
        }
        if (!TGF_LCx_Join_Smooth(walk.head, q)) {
            points.back().type = TGF_POINT_CORNER;
            return false;
        }
        if (q == walk.last)
            return false;
        points.back().type = TGF_POINT_TANGENT;
        // A smooth run that stops before the end of the walk is followed by a line, whose end
        // point shows the fit the direction to leave in.
        const TGF_Element *after = q->next ? q->next : walk.head->next;
        if (!after)
            return false;
        add(TGF_POINT_TANGENT, after->x, after->y);
        return true;
    }

    // A closed contour that starts where a line arrives smoothly: the first run's fit must see
    // that line, as the fit of the finished contour will, so its start point gets a point behind.
    bool lookBehind(TGF_Point &behind) const
    {
        if (!walk.closed || walk.first != walk.head || walk.last->type != 0 ||
            !TGF_LCx_Join_Smooth(walk.head, walk.last))
            return false;
        const TGF_Element *before = walk.head;
        while (before->next && before->next != walk.last)
            before = before->next;
        if (before->next != walk.last)
            return false;
        behind = {TGF_POINT_TANGENT, before->x, before->y};
        return true;
    }

    void arcRun(const TGF_Element *r, const TGF_Element *q, float a, double t2)
    {
        TGF_Point behind{0, 0, 0};
        const bool withBehind = points.empty() && lookBehind(behind);
        std::vector<TGF_Point> fitInput;
        // As a point number counted from 1, k0 is also the run's start, where the fit begins; a
        // point put in front shifts it by one.
        const size_t k0 = std::max<size_t>(points.size(), 1);
        std::vector<Span> A = spanList(walk, r, q);
        if (A.empty())
            return;
        bool lookAhead = false;
        int32_t passes = 0;
        ++statistics.runs;
        // At least one pass, so that a tolerance of 0 still emits the run.
        for (;;) {
            lookAhead = emitArcRun(k0, A, q);
            ++passes;
            int32_t N = int32_t(points.size());
            TGF_Element *B = nullptr;
            if (withBehind) {
                fitInput.assign(1, behind);
                fitInput.insert(fitInput.end(), points.begin(), points.end());
                fitInput[1].type = TGF_POINT_TANGENT;
                ++N;
                B = TGF_Fit_LCx(signet, fitInput.data(), N, int32_t(k0) + 1, N, nullptr);
            } else
                B = TGF_Fit_LCx(signet, points.data(), N, int32_t(k0), N, nullptr);
            std::vector<Span> spansB;
            if (B) {
                const TGF_Element *lastB = B;
                while (lastB->next)
                    lastB = lastB->next;
                const Walk plain{B, B, lastB, false};
                spansB = spanList(plain, B, lastB);
                // The last fitted span leads to the look-ahead point and has no counterpart in A.
                if (lookAhead && !spansB.empty())
                    spansB.pop_back();
            }
            TGF_Delete_Element_List(B, signet ? signet->heap : nullptr);
            const double dmax = deviation(A, spansB, a, t2);
            // Points of the last pass stay in place however the loop ends. When the fit gave
            // nothing, no dev exceeds t2, so addPoints returns 0 and stops it.
            if (!(dmax > t2))
                break;
            if (passes >= TGF_COPY_PASS_LIMIT) {
                ++statistics.limited;
                break;
            }
            if (addPoints(A, t2) <= 0)
                break;
        }
        statistics.passes += passes;
        statistics.maxPasses = std::max<int64_t>(statistics.maxPasses, passes);
        // The following line run adds this point itself.
        if (lookAhead)
            points.pop_back();
    }

    void modeB(float tol)
    {
        const TGF_Element *head = walk.head;
        add(TGF_POINT_START, head->x, head->y);
        for (const TGF_Element *p = head, *q = head->next; q; p = q, q = q->next) {
            float cx = 0, cy = 0;
            const bool smooth = TGF_LCx_Join_Smooth(head, q);
            if (q->type != 1 || !TGF_Drawing_Circle_Center(p->x, p->y, q->x, q->y, q->radius, &cx, &cy)) {
                add(smooth ? TGF_POINT_TANGENT : TGF_POINT_CORNER, q->x, q->y);
                continue;
            }
            const float phi = TGF_Angle_At_Center(p->x, p->y, q->x, q->y, cx, cy);
            // Counted from the sweep's size, so that a clockwise arc gets as many steps as a
            // counter-clockwise one.
            const double steps = std::trunc((std::fabs(double(phi)) - tol) / 30);
            const int32_t n = (steps < 1 || !(steps == steps) ? 1 : (steps > 360 ? 360 : int32_t(steps))) + 1;
            const double step = phi * TGF_PI / (180.0 * n);
            for (int32_t i = 1; i < n; ++i) {
                const double c = std::cos(step * i), s = std::sin(step * i);
                const double ux = double(p->x) - cx, uy = double(p->y) - cy;
                add(TGF_POINT_CURVE, cx + ux * c - uy * s, cy + ux * s + uy * c);
            }
            int32_t type = TGF_POINT_CORNER;
            if (smooth) {
                const TGF_Element *after = q->next ? q->next : (walk.closed ? head->next : nullptr);
                // A smooth end takes its type from the next segment, found past the start if the
                // contour is closed; the end of an open one counts as a corner.
                type = !after ? TGF_POINT_CORNER : (after->type == 1 ? TGF_POINT_CURVE : TGF_POINT_TANGENT);
            }
            add(type, q->x, q->y);
        }
    }
};

} // namespace

void TGF_LCx_Get_Point(const TGF_Element *e, float *x, float *y, float *r)
{
    // The outputs keep their old values here, so the caller has to preset them.
    if (!e || (e->type != 0 && e->type != 1))
        return;
    *x = e->x;
    *y = e->y;
    *r = e->type == 1 ? e->radius : 0.0f;
}

bool TGF_LCx_Join_Smooth(const TGF_Element *first, const TGF_Element *e)
{
    // Truncation makes the limit 2: an angle of 1.9 is smooth, 2.0 is not.
    return int32_t(TGF_Corner_Angle(first, e, nullptr, nullptr, nullptr, 0)) <= 1;
}

TGF_Contour *TGF_LCx_To_Points(TGF_Signet *s, const TGF_Contour *c, float a, float tol, char mode)
{
    // Another kind's data is no element chain: such a contour gives no copy.
    if (!c || c->kind != TGF_KIND_LC)
        return nullptr;
    const TGF_Element *head = static_cast<const TGF_Element *>(c->data);
    if (!head || !head->next)
        return nullptr;
    TGF_Contour *d = nullptr;
    TGF_Create_Contour(d, TGF_KIND_POINTS, s ? s->heap : nullptr);
    if (!d)
        return nullptr;
    TGF_Copy_Contour_Attributes(c, d);
    Walk w = walkLimits(c, head);
    Copy copy{s, w, {}};
    if (mode == 'A') {
        const double t2 = double(tol) * tol;
        const TGF_Element *q = w.first;
        // The test comes last because first and last are equal when the start was moved.
        do {
            const TGF_Element *r = q;
            q = runEnd(w, r);
            if (q->type == 0)
                copy.lineRun(r, q);
            else
                copy.arcRun(r, q, a, t2);
        } while (q != w.last);
    } else if (mode == 'B') {
        copy.modeB(tol);
    }
    const int32_t n = int32_t(copy.points.size());
    // Another mode letter arrives here with no points, and d is returned all the same.
    TGF_Contour_Alloc_Points(s, d, n);
    if (d->data)
        std::copy(copy.points.begin(), copy.points.end(), static_cast<TGF_Point *>(d->data));
    return d;
}

TGF_Contour *TGF_Copy_Contour_Tree(TGF_Signet *s, const TGF_Contour *root, float a, float tol, char mode)
{
    return TGF_Copy_Tree_With(root, true,
                              [&](const TGF_Contour *c) { return TGF_LCx_To_Points(s, c, a, tol, mode); });
}

TGF_Signet *TGF_Copy_Signet_To_Points(const TGF_Signet *s, float a, float tol, char mode)
{
    if (!s)
        return nullptr;
    TGF_Signet *out = nullptr;
    TGF_Create_Signet(out, s->name.c_str() ? s->name.c_str() : "");
    if (!out)
        return nullptr;
    // Passing out makes the new contours come from its heap, not from that of s.
    out->contours = TGF_Copy_Contour_Tree(out, s->contours, a, tol, mode);
    TGF_Copy_Signet_Attributes(s, out);
    return out;
}

void TGF_Reset_Copy_Statistics()
{
    statistics = {0, 0, 0, 0};
}

TGF_Copy_Statistics TGF_Get_Copy_Statistics()
{
    return statistics;
}
