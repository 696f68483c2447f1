#include "tgfinside.h"

#include "psenv.h"
#include "tgfprimitives.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Never reset: the directions drawn depend on the tests run before in the process.
uint32_t rayState = 0;

// Rows: class of the previous vertex; columns: class of the current one. 0 nothing, 1 a crossing,
// 2 a crossing when the side flipped, 3 the exact segment test, 4 on the boundary. Row 7, the
// previous vertex on the line behind the point, counts nothing towards the vertices off the line:
// the outline crossed the line there, off the ray (a vertex whose side value rounds to 0 is common
// at large coordinates, and counting it made inner points of big contours come out outside).
const int kActions[9][9] = {
    {0, 0, 0, 1, 3, 1, 0, 0, 4}, {0, 0, 0, 3, 0, 0, 0, 0, 4}, {0, 0, 0, 1, 0, 4, 0, 0, 4},
    {1, 3, 1, 0, 0, 0, 0, 0, 4}, {3, 0, 0, 0, 0, 0, 0, 0, 4}, {1, 0, 4, 0, 0, 0, 0, 0, 4},
    {2, 2, 2, 2, 2, 2, 0, 4, 4}, {0, 0, 0, 0, 0, 0, 4, 0, 4}, {4, 4, 4, 4, 4, 4, 4, 4, 4},
};

template <typename T> void randomRay(T *p, T *q)
{
    do {
        *p = T(4) * T(PS_MTH_Random(&rayState)) - T(2);
        if (*p < T(1) && *p > T(-1)) {
            const T v = T(2) * T(PS_MTH_Random(&rayState)) - T(1);
            *q = v < 0 ? v - T(1) : v + T(1);
        } else {
            *q = T(4) * T(PS_MTH_Random(&rayState)) - T(2);
        }
    } while (*p == 0 && *q == 0);
}

template <typename T> int ccw(T x0, T y0, T x1, T y1, T x2, T y2)
{
    const T d1x = x1 - x0, d1y = y1 - y0, d2x = x2 - x0, d2y = y2 - y0;
    if (d1x * d2y > d1y * d2x)
        return 1;
    if (d1x * d2y < d1y * d2x)
        return -1;
    if (d1x * d2x < 0 || d1y * d2y < 0)
        return -1;
    return d1x * d1x + d1y * d1y < d2x * d2x + d2y * d2y ? 1 : 0;
}

template <typename T> int segmentsCross(T ax, T ay, T bx, T by, T cx, T cy, T dx, T dy)
{
    const int g = ccw(ax, ay, bx, by, cx, cy);
    if (g == 0)
        return 0;
    const int h = ccw(ax, ay, bx, by, dx, dy);
    if (g * h == 0)
        return 0;
    const int k = ccw(cx, cy, dx, dy, ax, ay);
    if (k == 0)
        return 0;
    const int l = ccw(cx, cy, dx, dy, bx, by);
    if (k * l == 0)
        return 0;
    return g * h > 0 || k * l > 0 ? 1 : -1;
}

template <typename T> int sign(T v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// The even-odd ray test over a vertex sequence, decided in double precision whatever the
// layout's own precision; walk(step) calls step(px, py, vx, vy) for each edge in order, the
// previous vertex first, until step returns false. A vertex within rounding of the line through
// the point (other than the point itself) could be classed on either side and make the table and
// the segment test disagree, so such a direction is dropped and another drawn (the last of 32
// draws is kept whatever it meets). `arcFlips` adds the parity of the regions between arcs and
// their chords that hold the point, `onArc` a point on an arc.
struct RayOutcome {
    int crossings = 0;
    bool boundary = false;
};

template <typename T, typename Walk> int rayTest(T x, T y, const TGF_Box &box, Walk walk, int arcFlips = 0,
                                                 bool onArc = false)
{
    constexpr int kDraws = 32;
    const double X = x, Y = y;
    const double w = double(box.XMax) - double(box.XMin), h = double(box.YMax) - double(box.YMin);
    RayOutcome out;
    for (int attempt = 0; attempt < kDraws; ++attempt) {
        T pt, qt;
        randomRay(&pt, &qt);
        const double p = pt, q = qt;
        // Side and along values from the differences to the point, which are exact for float
        // vertices, so that their signs agree with the segment test's orientations.
        auto s = [&](double px, double py) { return p * (px - X) + q * (py - Y); };
        auto a = [&](double px, double py) { return p * (py - Y) - q * (px - X); };
        auto nearLine = [&](double vx, double vy) {
            const double sv = s(vx, vy), av = a(vx, vy);
            return std::fabs(sv) <= 1e-12 * std::fabs(av) && av != 0;
        };
        const double m = 1.5 * (w > h ? w : h);
        const double ex = X + q * m, ey = Y - p * m;
        const bool last = attempt == kDraws - 1;
        out = {};
        bool redraw = false, first = true;
        int sgLast = 0;
        double sPrev = 0, aPrev = 0, ppx = 0, ppy = 0;
        walk([&](double px, double py, double vx, double vy) {
            if (first || px != ppx || py != ppy) {
                // A step whose previous vertex is not the last one seen (segment rings).
                if (!last && nearLine(px, py)) {
                    redraw = true;
                    return false;
                }
                sPrev = s(px, py);
                aPrev = a(px, py);
                if (first)
                    sgLast = sign(sPrev);
                first = false;
            }
            if (!last && nearLine(vx, vy)) {
                redraw = true;
                return false;
            }
            const double sCur = s(vx, vy), aCur = a(vx, vy);
            const int sg = sign(sCur);
            if (sg != sgLast) {
                const int action = kActions[TGF_Ray_Class(sPrev, aPrev)][TGF_Ray_Class(sCur, aCur)];
                if (action == 1) {
                    ++out.crossings;
                } else if (action == 2) {
                    if ((sgLast < 0 && sg > 0) || (sgLast > 0 && sg < 0))
                        ++out.crossings;
                } else if (action == 3) {
                    const int r = segmentsCross(X, Y, ex, ey, px, py, vx, vy);
                    if (r == -1)
                        ++out.crossings;
                    else if (r == 0)
                        out.boundary = true;
                } else if (action == 4) {
                    out.boundary = true;
                }
                if (sg != 0)
                    sgLast = sg;
            }
            sPrev = sCur;
            aPrev = aCur;
            ppx = vx;
            ppy = vy;
            return !out.boundary;
        });
        if (!redraw)
            break;
    }
    return out.boundary || onArc || (out.crossings + arcFlips) % 2 ? 4 : 0;
}

// The region between an arc and its chord: the arc's disc on the side of the chord where the
// arc lies, to the right of the chord for an arc turning left (its centre lies to the left, so
// the arc about it is the shorter one) and to the left for one turning right. A point there has
// its parity flipped when the arc counts as its chord; 2 when the point lies on the arc itself,
// 1 inside the region, 0 elsewhere or on the chord.
int arcRegion(double x, double y, const TGF_Element *from, const TGF_Element *e)
{
    if (e->type != 1)
        return 0;
    const double x0 = from->x, y0 = from->y, x1 = e->x, y1 = e->y;
    const double right = (x - x0) * (y1 - y0) - (y - y0) * (x1 - x0);
    if (e->radius > 0 ? !(right > 0) : !(right < 0))
        return 0;
    // The region lies in the arc's circle, whose centre is a radius (at least half the chord)
    // from the start: a point twice that far is outside without the centre being found.
    const double reach = 2.002 * std::fmax(std::fabs(double(e->radius)), 0.5 * std::hypot(x1 - x0, y1 - y0));
    if ((x - x0) * (x - x0) + (y - y0) * (y - y0) > reach * reach)
        return 0;
    float cxf, cyf;
    if (!TGF_Drawing_Circle_Center(from->x, from->y, e->x, e->y, e->radius, &cxf, &cyf))
        return 0;
    const double cx = cxf, cy = cyf;
    const double R = std::hypot(x0 - cx, y0 - cy), d = std::hypot(x - cx, y - cy);
    if (!(R > 0) || d > R * (1 + 1e-9))
        return 0;
    return std::fabs(d - R) <= 1e-9 * R ? 2 : 1;
}

int chainTest(float x, float y, const TGF_Box &box, const TGF_Element *first)
{
    if (!first)
        return 0;
    // Arcs count as chords in the ray test; the regions between arcs and chords flip the parity.
    int flips = 0;
    bool onArc = false;
    for (const TGF_Element *p = first, *e = first->next; e; e = e->next) {
        if (e->type != 0 && e->type != 1)
            continue;
        const int r = arcRegion(x, y, p, e);
        flips += r == 1;
        onArc = onArc || r == 2;
        p = e;
    }
    return rayTest<float>(
        x, y, box,
        [&](auto step) {
            float px = first->x, py = first->y;
            for (const TGF_Element *e = first->next; e; e = e->next) {
                // Another element kind repeats the previous vertex.
                const bool drawn = e->type == 0 || e->type == 1;
                const float vx = drawn ? e->x : px, vy = drawn ? e->y : py;
                if (!step(px, py, vx, vy))
                    return;
                px = vx;
                py = vy;
            }
        },
        flips, onArc);
}

int pointsTest(float x, float y, const TGF_Contour *c)
{
    const TGF_Point *pt = static_cast<const TGF_Point *>(c->data);
    if (!pt || c->N < 1)
        return 0;
    return rayTest<float>(x, y, c->box, [&](auto step) {
        for (int32_t i = 1; i < c->N; ++i)
            if (!step(pt[i - 1].x, pt[i - 1].y, pt[i].x, pt[i].y))
                return;
    });
}

int arraysTest(float x, float y, const TGF_Contour *c)
{
    const TGF_Polygon *pg = static_cast<const TGF_Polygon *>(c->data);
    if (!pg || !pg->X || !pg->Y || c->N < 1)
        return 0;
    return rayTest<float>(x, y, c->box, [&](auto step) {
        for (int32_t i = 1; i < c->N; ++i)
            if (!step(pg->X[i - 1], pg->Y[i - 1], pg->X[i], pg->Y[i]))
                return;
    });
}

int segmentsTest(double x, double y, const TGF_Contour *c)
{
    const TGF_Segment *head = static_cast<const TGF_Segment *>(c->data);
    if (!head)
        return 0;
    // The previous vertex of each step is the segment's own start point; the ring ends where it
    // returns to the first segment.
    return rayTest<double>(x, y, c->box, [&](auto step) {
        for (const TGF_Segment *s = head; s;) {
            if (!step(s->sx, s->sy, s->ex, s->ey))
                return;
            s = s->next;
            if (s == head)
                return;
        }
    });
}

bool inBox(double x, double y, const TGF_Box &b)
{
    return x >= b.XMin && x <= b.XMax && y >= b.YMin && y <= b.YMax;
}

// A points contour's vertices in double precision, taken once for all the points of another
// contour tested against it, and room for each vertex's side and along values. A closed one
// (last point on the first) also has its edges by bands of height: band k holds every edge whose
// heights reach into it, from start[k] to start[k + 1] in edges.
struct PreparedPoints {
    const TGF_Contour *contour = nullptr;
    std::vector<double> x, y, s, a;
    bool banded = false;
    double y0 = 0, scale = 0;
    int32_t bands = 0;
    std::vector<int32_t> start, edges;

    int32_t band(double v) const
    {
        // Truncation never decreases with v either; below the first band it gives that band.
        const double k = (v - y0) * scale;
        return !(k > 0) ? 0 : k >= bands ? bands - 1 : int32_t(k);
    }
};

// The bands of a closed contour: about two edges a band, so that a point meets only the few edges
// at its height. The band of a height never decreases with it, so an edge is found in every band
// from that of its lower end to that of its upper end, and a point's band holds every edge that
// reaches its height.
void prepareBands(PreparedPoints &prep)
{
    prep.banded = false;
    const size_t n = prep.x.size();
    if (n < 4 || prep.x[0] != prep.x[n - 1] || prep.y[0] != prep.y[n - 1])
        return;
    double lo = prep.y[0], hi = prep.y[0];
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(prep.x[i]) || !std::isfinite(prep.y[i]))
            return;
        lo = std::min(lo, prep.y[i]);
        hi = std::max(hi, prep.y[i]);
    }
    if (!(hi > lo))
        return;
    prep.bands = int32_t(std::min<size_t>(n / 2, 4096));
    prep.y0 = lo;
    prep.scale = double(prep.bands) / (hi - lo);
    if (!std::isfinite(prep.scale))
        return;
    // Each vertex's band; an edge spans those of its two ends.
    static std::vector<int32_t> of, at;
    of.resize(n);
    for (size_t i = 0; i < n; ++i)
        of[i] = prep.band(prep.y[i]);
    // Many edges across many bands (a zigzag of tall teeth) would cost more to file than the
    // walk over all edges saves.
    size_t entries = 0;
    for (size_t i = 1; i < n; ++i)
        entries += size_t(std::abs(of[i] - of[i - 1])) + 1;
    if (entries > 8 * n)
        return;
    prep.start.assign(size_t(prep.bands) + 1, 0);
    for (size_t i = 1; i < n; ++i)
        for (int32_t k = std::min(of[i - 1], of[i]), e = std::max(of[i - 1], of[i]); k <= e; ++k)
            ++prep.start[size_t(k) + 1];
    for (int32_t k = 0; k < prep.bands; ++k)
        prep.start[size_t(k) + 1] += prep.start[size_t(k)];
    prep.edges.resize(entries);
    at.assign(prep.start.begin(), prep.start.end() - 1);
    for (size_t i = 1; i < n; ++i)
        for (int32_t k = std::min(of[i - 1], of[i]), e = std::max(of[i - 1], of[i]); k <= e; ++k)
            prep.edges[size_t(at[size_t(k)]++)] = int32_t(i);
    prep.banded = true;
}

bool prepare(PreparedPoints &prep, const TGF_Contour *c)
{
    prep.contour = nullptr;
    const TGF_Point *pt = static_cast<const TGF_Point *>(c->data);
    if (c->kind != TGF_KIND_POINTS || c->LC || !pt || c->N < 1)
        return false;
    const size_t n = size_t(c->N);
    prep.x.resize(n);
    prep.y.resize(n);
    prep.s.resize(n);
    prep.a.resize(n);
    for (size_t i = 0; i < n; ++i) {
        prep.x[i] = pt[i].x;
        prep.y[i] = pt[i].y;
    }
    prep.contour = c;
    prepareBands(prep);
    return true;
}

// The even-odd count of a closed prepared contour along the ray to the right of the point, for a
// point off its outline: 0 outside, 4 inside, -1 when an edge passes so near the point that the
// sign of its side could be rounding (the point on the outline among them). A closed outline
// crosses every ray from a point off it the same number of times modulo two, so the answer is
// that of the test in any direction.
int bandCount(double X, double Y, const PreparedPoints &prep)
{
    const double *vx = prep.x.data(), *vy = prep.y.data();
    const int32_t b = prep.band(Y);
    int crossings = 0;
    for (int32_t k = prep.start[size_t(b)]; k < prep.start[size_t(b) + 1]; ++k) {
        const int32_t i = prep.edges[size_t(k)];
        const double x0 = vx[i - 1], y0 = vy[i - 1], x1 = vx[i], y1 = vy[i];
        if ((y0 < Y && y1 < Y) || (y0 > Y && y1 > Y))
            continue;
        const double l = (x1 - x0) * (Y - y0), r = (y1 - y0) * (X - x0), o = l - r;
        // Beyond the rounding of the products and the differences, the sign is exact.
        if (!(std::fabs(o) > 1e-14 * (std::fabs(l) + std::fabs(r))))
            return -1;
        if ((y0 > Y) != (y1 > Y) && (o > 0) == (y1 > y0))
            ++crossings;
    }
    return crossings % 2 ? 4 : 0;
}

// pointsTest on a prepared contour. The band count decides where it can; else the first direction
// is drawn, the side and along values of all vertices taken in one pass, then the decision table
// asked only where the side changes. When that direction would be redrawn, or a vertex is the
// point itself, the generator goes back and pointsTest decides: the directions drawn and the
// answer are the same either way.
int preparedTest(float xf, float yf, PreparedPoints &prep)
{
    const TGF_Contour *c = prep.contour;
    if (!inBox(xf, yf, c->box))
        return 0;
    if (prep.banded) {
        const int r = bandCount(xf, yf, prep);
        if (r >= 0) {
            // The direction the general test would draw first is drawn all the same, so that the
            // tests after this one draw theirs as before.
            float p, q;
            randomRay(&p, &q);
            return r;
        }
    }
    const uint32_t saved = rayState;
    float pt, qt;
    randomRay(&pt, &qt);
    const double p = pt, q = qt, X = xf, Y = yf;
    const size_t n = prep.x.size();
    const double *vx = prep.x.data(), *vy = prep.y.data();
    double *s = prep.s.data(), *a = prep.a.data();
    bool near = false;
    for (size_t i = 0; i < n; ++i) {
        const double dx = vx[i] - X, dy = vy[i] - Y;
        const double sv = p * dx + q * dy, av = p * dy - q * dx;
        s[i] = sv;
        a[i] = av;
        // Written as a negation so that values that are no number take the general test.
        near |= !(std::fabs(sv) > 1e-12 * std::fabs(av));
    }
    if (near) {
        rayState = saved;
        return pointsTest(xf, yf, c);
    }
    const double w = double(c->box.XMax) - double(c->box.XMin), h = double(c->box.YMax) - double(c->box.YMin);
    const double m = 1.5 * (w > h ? w : h);
    const double ex = X + q * m, ey = Y - p * m;
    int crossings = 0;
    for (size_t i = 1; i < n; ++i) {
        if ((s[i] > 0) == (s[i - 1] > 0))
            continue;
        const int action = kActions[TGF_Ray_Class(s[i - 1], a[i - 1])][TGF_Ray_Class(s[i], a[i])];
        if (action == 1) {
            ++crossings;
        } else if (action == 3) {
            const int r = segmentsCross(X, Y, ex, ey, vx[i - 1], vy[i - 1], vx[i], vy[i]);
            if (r == -1)
                ++crossings;
            else if (r == 0)
                return 4;
        } else if (action == 4) {
            return 4;
        }
    }
    return crossings % 2 ? 4 : 0;
}

// An element chain taken once for all the points of another contour tested against it: each
// arc's chord, reach and centre (found once instead of for every point), and the drawn vertices
// with their bands of height as for a points contour. The answers are those of chainTest.
struct PreparedChain {
    struct Arc {
        double x0, y0, x1, y1, reach2, cx, cy, R;
        bool positive, centred;
    };
    const TGF_Contour *contour = nullptr;
    const TGF_Element *first = nullptr;
    std::vector<Arc> arcs;
    PreparedPoints ring;
    // With the ring banded, the arcs whose discs reach into band k, from arcStart[k] to
    // arcStart[k + 1] in arcIn; the arcs of discs across many bands are in wide, for every point.
    std::vector<int32_t> arcStart, arcIn, wide;
};

// The heights of the region preparedArcRegion can find a point in: the part of the disc about the
// centre (radius and tolerance) on the arc's side of its chord's line, widened far beyond the
// rounding of the tests. The whole disc's heights where the chord gives no direction.
void capHeights(const PreparedChain::Arc &a, double *lo, double *hi)
{
    const double lim = a.R * (1 + 1e-9);
    const double margin = 1e-6 * (std::fabs(a.cy) + std::fabs(a.y0) + std::fabs(a.y1) + lim + 1);
    *lo = a.cy - lim - margin;
    *hi = a.cy + lim + margin;
    const double dx = a.x1 - a.x0, dy = a.y1 - a.y0, c = std::hypot(dx, dy);
    if (!(c > 1e-9 * lim) || !std::isfinite(c))
        return;
    const double ux = dx / c, uy = dy / c;
    // The side value of the tests over the chord: positive on the arc's side.
    const double sign = a.positive ? 1 : -1;
    auto side = [&](double x, double y) { return sign * ((x - a.x0) * uy - (y - a.y0) * ux); };
    const double t = (a.cx - a.x0) * ux + (a.cy - a.y0) * uy;
    const double fx = a.x0 + t * ux, fy = a.y0 + t * uy;
    const double h2 = (a.cx - fx) * (a.cx - fx) + (a.cy - fy) * (a.cy - fy);
    const double w2 = lim * lim - h2;
    const double tol = margin + 1e-6 * lim;
    if (!(w2 > 0))
        return;
    const double w = std::sqrt(w2);
    double top = std::fmax(fy + w * uy, fy - w * uy), bottom = std::fmin(fy + w * uy, fy - w * uy);
    if (side(a.cx, a.cy + lim) > -tol)
        top = a.cy + lim;
    if (side(a.cx, a.cy - lim) > -tol)
        bottom = a.cy - lim;
    *lo = std::fmax(*lo, bottom - tol);
    *hi = std::fmin(*hi, top + tol);
}

void prepareChain(PreparedChain &prep, const TGF_Contour *c, const TGF_Element *first)
{
    prep.contour = c;
    prep.first = first;
    prep.arcs.clear();
    prep.ring.x.clear();
    prep.ring.y.clear();
    prep.ring.banded = false;
    if (!first)
        return;
    prep.ring.x.push_back(first->x);
    prep.ring.y.push_back(first->y);
    for (const TGF_Element *p = first, *e = first->next; e; e = e->next) {
        if (e->type != 0 && e->type != 1)
            continue;
        prep.ring.x.push_back(e->x);
        prep.ring.y.push_back(e->y);
        if (e->type == 1) {
            PreparedChain::Arc a{};
            a.x0 = p->x;
            a.y0 = p->y;
            a.x1 = e->x;
            a.y1 = e->y;
            a.positive = e->radius > 0;
            const double reach =
                2.002 * std::fmax(std::fabs(double(e->radius)), 0.5 * std::hypot(a.x1 - a.x0, a.y1 - a.y0));
            a.reach2 = reach * reach;
            float cxf, cyf;
            a.centred = TGF_Drawing_Circle_Center(p->x, p->y, e->x, e->y, e->radius, &cxf, &cyf);
            if (a.centred) {
                a.cx = cxf;
                a.cy = cyf;
                a.R = std::hypot(a.x0 - a.cx, a.y0 - a.cy);
                // Never within the disc: such an arc flips nothing.
                a.centred = a.R > 0;
            }
            if (a.centred)
                prep.arcs.push_back(a);
        }
        p = e;
    }
    prepareBands(prep.ring);
    prep.wide.clear();
    prep.arcIn.clear();
    if (!prep.ring.banded) {
        for (size_t i = 0; i < prep.arcs.size(); ++i)
            prep.wide.push_back(int32_t(i));
        return;
    }
    // Each arc's bands, from the heights its disc spans with a margin far beyond the rounding of
    // the test's differences; kb[2i], kb[2i + 1], or -1 for a wide one.
    const PreparedPoints &ring = prep.ring;
    const int32_t wideSpan = std::max<int32_t>(8, ring.bands / 8);
    static std::vector<int32_t> kb;
    kb.assign(2 * prep.arcs.size(), -1);
    prep.arcStart.assign(size_t(ring.bands) + 1, 0);
    for (size_t i = 0; i < prep.arcs.size(); ++i) {
        const PreparedChain::Arc &a = prep.arcs[i];
        double lo, hi;
        capHeights(a, &lo, &hi);
        const int32_t k0 = ring.band(lo), k1 = ring.band(hi);
        if (!std::isfinite(lo) || !std::isfinite(hi) || k1 - k0 >= wideSpan) {
            prep.wide.push_back(int32_t(i));
            continue;
        }
        kb[2 * i] = k0;
        kb[2 * i + 1] = k1;
        for (int32_t k = k0; k <= k1; ++k)
            ++prep.arcStart[size_t(k) + 1];
    }
    for (int32_t k = 0; k < ring.bands; ++k)
        prep.arcStart[size_t(k) + 1] += prep.arcStart[size_t(k)];
    prep.arcIn.resize(size_t(prep.arcStart[size_t(ring.bands)]));
    static std::vector<int32_t> at;
    at.assign(prep.arcStart.begin(), prep.arcStart.end() - 1);
    for (size_t i = 0; i < prep.arcs.size(); ++i)
        for (int32_t k = kb[2 * i]; k >= 0 && k <= kb[2 * i + 1]; ++k)
            prep.arcIn[size_t(at[size_t(k)]++)] = int32_t(i);
}

// arcRegion of a prepared arc: the same tests, the cheap ones first. hypot is never below the
// magnitude of either difference it is given, so a difference beyond the disc decides alone.
int preparedArcRegion(double x, double y, const PreparedChain::Arc &a)
{
    const double lim = a.R * (1 + 1e-9);
    const double dx = x - a.cx, dy = y - a.cy;
    if (std::fabs(dx) > lim || std::fabs(dy) > lim)
        return 0;
    const double right = (x - a.x0) * (a.y1 - a.y0) - (y - a.y0) * (a.x1 - a.x0);
    if (a.positive ? !(right > 0) : !(right < 0))
        return 0;
    if ((x - a.x0) * (x - a.x0) + (y - a.y0) * (y - a.y0) > a.reach2)
        return 0;
    const double d = std::hypot(dx, dy);
    if (d > lim)
        return 0;
    return std::fabs(d - a.R) <= 1e-9 * a.R ? 2 : 1;
}

// chainTest on a prepared chain. The band count decides where it can, and the one direction the
// general test would draw is drawn all the same; elsewhere chainTest decides.
int preparedChainTest(float x, float y, const PreparedChain &prep)
{
    const TGF_Contour *c = prep.contour;
    if (!inBox(x, y, c->box))
        return 0;
    if (!prep.first)
        return 0;
    if (!prep.ring.banded)
        return chainTest(x, y, c->box, prep.first);
    const int r = bandCount(x, y, prep.ring);
    if (r < 0)
        return chainTest(x, y, c->box, prep.first);
    int flips = r == 4;
    bool onArc = false;
    for (const int32_t i : prep.wide) {
        const int k = preparedArcRegion(x, y, prep.arcs[size_t(i)]);
        flips += k == 1;
        onArc = onArc || k == 2;
    }
    const int32_t b = prep.ring.band(y);
    for (int32_t j = prep.arcStart[size_t(b)]; j < prep.arcStart[size_t(b) + 1]; ++j) {
        const int k = preparedArcRegion(x, y, prep.arcs[size_t(prep.arcIn[size_t(j)])]);
        flips += k == 1;
        onArc = onArc || k == 2;
    }
    float p, q;
    randomRay(&p, &q);
    return onArc || flips % 2 ? 4 : 0;
}

// The chain a contour is tested by as the outer one, null for another kind.
const TGF_Element *outerChain(const TGF_Contour *A)
{
    if (A->kind == TGF_KIND_LC)
        return static_cast<const TGF_Element *>(A->data);
    if (A->kind == TGF_KIND_POINTS && A->LC)
        return A->LC;
    return nullptr;
}

} // namespace

uint32_t TGF_Ray_State()
{
    return rayState;
}

void TGF_Set_Ray_State(uint32_t state)
{
    rayState = state;
}

void TGF_Random_Ray(float *p, float *q)
{
    randomRay(p, q);
}

void TGF_Random_Ray_D(double *p, double *q)
{
    randomRay(p, q);
}

int TGF_CCW(float x0, float y0, float x1, float y1, float x2, float y2)
{
    return ccw(x0, y0, x1, y1, x2, y2);
}

int TGF_CCW_D(double x0, double y0, double x1, double y1, double x2, double y2)
{
    return ccw(x0, y0, x1, y1, x2, y2);
}

int TGF_Segments_Cross(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy)
{
    return segmentsCross(ax, ay, bx, by, cx, cy, dx, dy);
}

int TGF_Segments_Cross_D(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    return segmentsCross(ax, ay, bx, by, cx, cy, dx, dy);
}

int TGF_Ray_Class(double s, double a)
{
    const int column = a < 0 ? 0 : a > 0 ? 1 : 2;
    const int row = s < 0 ? 0 : s > 0 ? 3 : 6;
    return row + column;
}

int TGF_Ray_Action(int previous, int current)
{
    return previous >= 0 && previous < 9 && current >= 0 && current < 9 ? kActions[previous][current] : 0;
}

int TGF_INSIDE(float x, float y, const TGF_Contour *c)
{
    if (!c)
        return 0;
    switch (c->kind) {
    case TGF_KIND_POINTS:
        if (!inBox(x, y, c->box))
            return 0;
        return c->LC ? chainTest(x, y, c->box, c->LC) : pointsTest(x, y, c);
    case TGF_KIND_LC:
        return inBox(x, y, c->box) ? chainTest(x, y, c->box, static_cast<const TGF_Element *>(c->data)) : 0;
    case TGF_KIND_POLYGON:
        return inBox(x, y, c->box) ? arraysTest(x, y, c) : 0;
    case TGF_KIND_SEGMENTS:
        std::printf(" FATAL ERROR TGF_INSIDE use TGF_Point_Inside_LCx\n");
        return 0;
    default:
        return 0;
    }
}

int TGF_Point_Inside_LCx(double x, double y, const TGF_Contour *c)
{
    // Only a segment contour has a segment ring to test against.
    if (!c || c->kind != TGF_KIND_SEGMENTS || !inBox(x, y, c->box))
        return 0;
    return segmentsTest(x, y, c);
}

bool TGF_Contour_Box_Inside(const TGF_Contour *A, const TGF_Contour *B)
{
    return A && B && A->box.XMin <= B->box.XMin && A->box.XMax >= B->box.XMax && A->box.YMin <= B->box.YMin &&
           A->box.YMax >= B->box.YMax;
}

bool TGF_Contour_Inside_Ray(const TGF_Contour *A, const TGF_Contour *B)
{
    if (!A || !B || !A->closed || !TGF_Contour_Box_Inside(A, B))
        return false;
    const TGF_Box &a = A->box, &b = B->box;
    if (a.XMax < b.XMin || b.XMax < a.XMin || a.YMax < b.YMin || b.YMax < a.YMin)
        return false;
    switch (B->kind) {
    case TGF_KIND_POINTS:
        if (!B->LC) {
            const TGF_Point *p = static_cast<const TGF_Point *>(B->data);
            if (!p)
                return true;
            static PreparedPoints prep;
            if (!prepare(prep, A)) {
                for (int32_t i = 0; i < B->N; ++i)
                    if (TGF_INSIDE(p[i].x, p[i].y, A) == 0)
                        return false;
                return true;
            }
            for (int32_t i = 0; i < B->N; ++i)
                if (preparedTest(p[i].x, p[i].y, prep) == 0)
                    return false;
            return true;
        }
        [[fallthrough]];
    case TGF_KIND_LC: {
        const TGF_Element *e = B->kind == TGF_KIND_LC ? static_cast<const TGF_Element *>(B->data) : B->LC;
        if (!e || TGF_INSIDE(e->x, e->y, A) == 0)
            return false;
        // An element chain around the first point is taken once for the points after it.
        static PreparedChain chain;
        chain.contour = nullptr;
        const TGF_Element *outer = outerChain(A);
        if (outer)
            prepareChain(chain, A, outer);
        auto inside = [&](float x, float y) {
            return chain.contour ? preparedChainTest(x, y, chain) : TGF_INSIDE(x, y, A);
        };
        for (const TGF_Element *prev = e, *cur = e->next; cur; prev = cur, cur = cur->next) {
            if (cur->type != 0 && cur->type != 1)
                continue;
            float f = 0.01f;
            // Loops traced from the same crossings touch there; 1 % along a short element from
            // such a crossing lies within the rounding of single precision of the other loop, and
            // the rounding alone decided (a union with its copy moved kept the overlap as a second
            // outline). A short element is sampled at its middle, and one whose middle is still
            // that close to its ends tells nothing.
            const float L = std::hypot(cur->x - prev->x, cur->y - prev->y);
            const float near = 64 * FLT_EPSILON * (1 + std::fabs(prev->x) + std::fabs(prev->y));
            if (f * L < near) {
                if (0.5f * L < near)
                    continue;
                if (cur->type == 0 || std::fabs(cur->radius) >= L)
                    f = 0.5f;
            }
            if (inside(prev->x + f * (cur->x - prev->x), prev->y + f * (cur->y - prev->y)) == 0)
                return false;
        }
        return true;
    }
    case TGF_KIND_POLYGON: {
        const TGF_Polygon *pg = static_cast<const TGF_Polygon *>(B->data);
        for (int32_t i = 0; pg && pg->X && pg->Y && i < B->N; ++i)
            if (TGF_INSIDE(pg->X[i], pg->Y[i], A) == 0)
                return false;
        return true;
    }
    case TGF_KIND_SEGMENTS: {
        const TGF_Segment *head = static_cast<const TGF_Segment *>(B->data);
        if (!head || TGF_Point_Inside_LCx(head->sx, head->sy, A) == 0)
            return false;
        for (const TGF_Segment *s = head; s;) {
            if (TGF_Point_Inside_LCx(0.99 * s->ex + 0.01 * s->sx, 0.99 * s->ey + 0.01 * s->sy, A) == 0 ||
                TGF_Point_Inside_LCx(0.5 * (s->ex + s->sx), 0.5 * (s->ey + s->sy), A) == 0)
                return false;
            s = s->next;
            if (s == head)
                break;
        }
        return true;
    }
    default:
        return false;
    }
}
