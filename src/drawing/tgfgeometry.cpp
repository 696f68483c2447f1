#include "tgfgeometry.h"

#include "tgfcapture.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct Ring {
    std::vector<double> x, y;
    int n() const { return int(x.size()); }
};

// The outline of a contour as a polygon of its points: kind 0 its points, 2 its polygon, 1 its
// elements' end points, 5 its segments' start points. Least forms: arcs count as their chords.
bool ringOf(const TGF_Contour *c, Ring &r)
{
    switch (c->kind) {
    case TGF_KIND_POINTS: {
        const TGF_Point *p = static_cast<const TGF_Point *>(c->data);
        for (int32_t i = 0; p && i < c->N; ++i) {
            r.x.push_back(p[i].x);
            r.y.push_back(p[i].y);
        }
        break;
    }
    case TGF_KIND_POLYGON: {
        const TGF_Polygon *p = static_cast<const TGF_Polygon *>(c->data);
        for (int32_t i = 0; p && p->X && p->Y && i < c->N; ++i) {
            r.x.push_back(p->X[i]);
            r.y.push_back(p->Y[i]);
        }
        break;
    }
    case TGF_KIND_LC:
        for (const TGF_Element *e = static_cast<const TGF_Element *>(c->data); e; e = e->next) {
            r.x.push_back(e->x);
            r.y.push_back(e->y);
        }
        break;
    case TGF_KIND_SEGMENTS: {
        const TGF_Segment *head = static_cast<const TGF_Segment *>(c->data);
        for (const TGF_Segment *s = head; s;) {
            r.x.push_back(s->sx);
            r.y.push_back(s->sy);
            s = s->next;
            if (s == head)
                break;
        }
        break;
    }
    default:
        return false;
    }
    // A closing point on the first one adds nothing to the polygon.
    if (r.n() > 1 && r.x.front() == r.x.back() && r.y.front() == r.y.back()) {
        r.x.pop_back();
        r.y.pop_back();
    }
    return r.n() >= 3;
}

void boxOf(const Ring &r, double b[4])
{
    b[0] = b[2] = HUGE_VAL;
    b[1] = b[3] = -HUGE_VAL;
    for (int i = 0; i < r.n(); ++i) {
        b[0] = std::fmin(b[0], r.x[size_t(i)]);
        b[1] = std::fmax(b[1], r.x[size_t(i)]);
        b[2] = std::fmin(b[2], r.y[size_t(i)]);
        b[3] = std::fmax(b[3], r.y[size_t(i)]);
    }
}

// -1 outside, 0 on the boundary, 1 inside (even-odd crossing rule).
int pointIn(const Ring &r, double px, double py)
{
    bool in = false;
    const int n = r.n();
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const double xi = r.x[size_t(i)], yi = r.y[size_t(i)], xj = r.x[size_t(j)], yj = r.y[size_t(j)];
        const double cross = (xj - xi) * (py - yi) - (yj - yi) * (px - xi);
        if (cross == 0 && std::fmin(xi, xj) <= px && px <= std::fmax(xi, xj) && std::fmin(yi, yj) <= py &&
            py <= std::fmax(yi, yj))
            return 0;
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
            in = !in;
    }
    return in ? 1 : -1;
}

double orient(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

bool properCross(const Ring &a, int i, const Ring &b, int j)
{
    const size_t i1 = size_t(i), i2 = size_t((i + 1) % a.n()), j1 = size_t(j), j2 = size_t((j + 1) % b.n());
    const double d1 = orient(b.x[j1], b.y[j1], b.x[j2], b.y[j2], a.x[i1], a.y[i1]);
    const double d2 = orient(b.x[j1], b.y[j1], b.x[j2], b.y[j2], a.x[i2], a.y[i2]);
    const double d3 = orient(a.x[i1], a.y[i1], a.x[i2], a.y[i2], b.x[j1], b.y[j1]);
    const double d4 = orient(a.x[i1], a.y[i1], a.x[i2], a.y[i2], b.x[j2], b.y[j2]);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

const TGF_Services kServices = {TGF_Drawing_Contour_Inside, TGF_Drawing_Circle_Center, TGF_Drawing_Horner,
                                TGF_Drawing_BSpline_Eval, TGF_Drawing_Dump_Signet, PS_To_BE_Fill};

} // namespace

bool TGF_Drawing_Contour_Inside(const TGF_Contour *outer, const TGF_Contour *inner)
{
    if (!outer || !inner || !outer->closed)
        return false;
    // The preliminary test on the boxes the records hold (set by the bounds routines), before
    // anything is built: most pairs of a drawing's contours end here.
    const TGF_Box &ob = outer->box, &ib = inner->box;
    if (ob.XMin <= ob.XMax && ib.XMin <= ib.XMax &&
        (ib.XMin < ob.XMin || ib.XMax > ob.XMax || ib.YMin < ob.YMin || ib.YMax > ob.YMax))
        return false;
    Ring o, i;
    if (!ringOf(outer, o) || !ringOf(inner, i))
        return false;
    // The same on the boxes of the points.
    double bo[4], bi[4];
    boxOf(o, bo);
    boxOf(i, bi);
    if (bi[0] < bo[0] || bi[1] > bo[1] || bi[2] < bo[2] || bi[3] > bo[3])
        return false;
    // Inside: no point of the inner polygon outside the outer one, one strictly inside, and no
    // edges that cross.
    bool strictly = false;
    for (int k = 0; k < i.n(); ++k) {
        const int where = pointIn(o, i.x[size_t(k)], i.y[size_t(k)]);
        if (where < 0)
            return false;
        strictly = strictly || where > 0;
    }
    if (!strictly)
        return false;
    for (int a = 0; a < i.n(); ++a)
        for (int b = 0; b < o.n(); ++b)
            if (properCross(i, a, o, b))
                return false;
    return true;
}

void TGF_Register_Drawing_Services()
{
    TGF_Register_Services(&kServices);
}

const TGF_Services *TGF_Drawing_Services()
{
    return &kServices;
}
