#include "pointarrays.h"

#include "rwbcontours.h"
#include "rwbkernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr int kStart = 12, kOn = 13, kOff = 14, kSmooth = 15;

// The output of one conversion. The count stays local until the end: the
// output arrays could alias it, so the compiler would otherwise store and
// reload it for every point.
struct Output {
    int16_t *types;
    float *x, *y;
    int capacity;
    int count = 0;
    bool full = false;

    bool room(int points) const { return count >= 0 && points <= capacity - count; }
    bool put(int type, float px, float py)
    {
        if (!room(1)) {
            full = true;
            return false;
        }
        putUnchecked(type, px, py);
        return true;
    }
    void putUnchecked(int type, float px, float py)
    {
        types[count] = int16_t(type);
        x[count] = px;
        y[count] = py;
        ++count;
    }
};

// Puts one point, testing the room first only where the caller has not
// made sure of it for the whole contour.
template <bool Checked> bool putPoint(Output &out, int type, float px, float py)
{
    if constexpr (Checked)
        return out.put(type, px, py);
    out.putUnchecked(type, px, py);
    return true;
}

// The cubic of the quadratic from (x0, y0) over (cx, cy) to (x1, y1): its
// controls at two thirds of the way from each end to the control point.
template <bool Checked>
bool putQuadratic(Output &out, float x0, float y0, float cx, float cy, float x1, float y1)
{
    const float k = 2.0f / 3.0f;
    return putPoint<Checked>(out, kOff, x0 + k * (cx - x0), y0 + k * (cy - y0))
        && putPoint<Checked>(out, kOff, x1 + k * (cx - x1), y1 + k * (cy - y1));
}

template <bool Checked>
bool contourToBeAs(Output &out, const int16_t *types, const float *x, const float *y, int first, int last)
{
    if (!putPoint<Checked>(out, kStart, x[first], y[first]))
        return false;
    float penx = x[first], peny = y[first];
    for (int i = first + 1; i <= last; ++i) {
        if (types[i] != kOff) {
            if (!putPoint<Checked>(out, types[i - 1] == kOff ? kSmooth : kOn, x[i], y[i]))
                return false;
            penx = x[i];
            peny = y[i];
            continue;
        }
        float ex, ey;
        bool implied = false;
        if (i == last) {
            ex = x[first];
            ey = y[first];
            implied = true;
        } else if (types[i + 1] == kOff) {
            ex = (x[i] + x[i + 1]) / 2;
            ey = (y[i] + y[i + 1]) / 2;
            implied = true;
        } else {
            ex = x[i + 1];
            ey = y[i + 1];
        }
        if (!putQuadratic<Checked>(out, penx, peny, x[i], y[i], ex, ey))
            return false;
        // A real end point is written at its own turn.
        if (implied && !putPoint<Checked>(out, kSmooth, ex, ey))
            return false;
        penx = ex;
        peny = ey;
    }
    return true;
}

// One contour first..last (numbered from 0). Each point after the first
// gives at most three: a control point becomes two and its implied end.
bool contourToBe(Output &out, const int16_t *types, const float *x, const float *y, int first,
                 int last)
{
    const long long most = 1 + 3LL * (last - first);
    if (out.count >= 0 && most <= (long long)out.capacity - out.count)
        return contourToBeAs<false>(out, types, x, y, first, last);
    return contourToBeAs<true>(out, types, x, y, first, last);
}

// A closed quadratic contour whose closing repeat is a control point
// starts off the curve: its cubic form starts where the curve through that
// control begins, at the point before it or at their implied midpoint.
bool offCurveStartToBe(Output &out, const int16_t *types, const float *x, const float *y, int first,
                       int last)
{
    const int m = last - first; // the points without the closing repeat
    std::vector<int16_t> t;
    std::vector<float> px, py;
    t.reserve(size_t(m) + 2);
    px.reserve(size_t(m) + 2);
    py.reserve(size_t(m) + 2);
    const int before = last - 1;
    int end = last; // the points first .. end - 1 follow the new start
    if (m > 1 && types[before] != kOff) {
        t.push_back(kStart);
        px.push_back(x[before]);
        py.push_back(y[before]);
        end = before;
    } else {
        t.push_back(kStart);
        px.push_back((x[before] + x[first]) / 2);
        py.push_back((y[before] + y[first]) / 2);
    }
    for (int i = first; i < end; ++i) {
        t.push_back(i == first ? int16_t(kOff) : types[i]);
        px.push_back(x[i]);
        py.push_back(y[i]);
    }
    t.push_back(kOn);
    px.push_back(px.front());
    py.push_back(py.front());
    return contourToBe(out, t.data(), px.data(), py.data(), 0, int(t.size()) - 1);
}

bool startsOffCurve(const int16_t *types, const float *x, const float *y, int first, int last)
{
    return last > first && types[last] == kOff && x[last] == x[first] && y[last] == y[first];
}

} // namespace

namespace {

// One contour first..last (numbered from 0), and its range in otable when
// there is one. False when the output or the table is full.
bool orderContour(Output &out, const int16_t *types, const float *x, const float *y, int first, int last,
                  int16_t *otable, int maxContours, int *contours, bool *tableFull)
{
    const int start = out.count;
    const bool converted = startsOffCurve(types, x, y, first, last) ? offCurveStartToBe(out, types, x, y, first, last)
                                                                   : contourToBe(out, types, x, y, first, last);
    if (!converted)
        return false;
    if (otable) {
        if (++*contours > maxContours || out.count - start > kMaxContourPoints) {
            *tableFull = true;
            return false;
        }
        rwbSetRangeRecord(otable, *contours, start, out.count - start);
    }
    return true;
}

} // namespace

int contourorder(const int16_t *table, const int16_t *types, const float *x, const float *y,
                 int16_t *otypes, float *ox, float *oy, const int *capacity, int *count,
                 int *status)
{
    Output out{otypes, ox, oy, *capacity};
    int contours = 0;
    bool tableFull = false;
    for (int c = 1;; ++c) {
        int sense, nesting, first, last, found;
        zr4poi(table, &c, &sense, &nesting, &first, &last, &found);
        if (found != 0)
            break;
        if (last < first)
            continue;
        if (!orderContour(out, types, x, y, first - 1, last - 1, nullptr, 0, &contours, &tableFull))
            break;
    }
    *count = out.count;
    *status = out.full ? RWB_KERNEL_FULL : 0;
    return 0;
}

int contourorderofstarts(const int16_t *types, const float *x, const float *y, const int *n, int16_t *otypes,
                         float *ox, float *oy, const int *capacity, int *count, int16_t *otable,
                         const int *tableCapacity, int *status)
{
    Output out{otypes, ox, oy, *capacity};
    const int points = *n;
    const int maxContours = (*tableCapacity - 2) / 6;
    int contours = 0;
    bool tableFull = *tableCapacity < 2;
    int a = 0;
    while (a < points && types[a] != 12)
        ++a;
    while (a < points && !tableFull) {
        const int b = rwbNextStart(types, a + 1, points);
        if (!orderContour(out, types, x, y, a, b - 1, otable, maxContours, &contours, &tableFull))
            break;
        a = b;
    }
    *count = out.count;
    *status = out.full || tableFull ? RWB_KERNEL_FULL : 0;
    if (!*status)
        rwbSplitWords(6 * contours + 2, otable);
    return 0;
}

int dropdeleted(int *n, int16_t *types, float *x, float *y)
{
    int kept = 0;
    for (int i = 0; i < *n; ++i) {
        if (types[i] == 0)
            continue;
        types[kept] = types[i];
        x[kept] = x[i];
        y[kept] = y[i];
        ++kept;
    }
    *n = kept;
    return 0;
}

int copypoints(int n, const int16_t *types, const float *x, const float *y, int *count,
               int16_t *ttypes, float *tx, float *ty)
{
    if (n < 0 || !count || (n > 0 && (!types || !x || !y || !ttypes || !tx || !ty)))
        return 101;
    if (n > 0) {
        std::memmove(ttypes, types, size_t(n) * sizeof(int16_t));
        std::memmove(tx, x, size_t(n) * sizeof(float));
        std::memmove(ty, y, size_t(n) * sizeof(float));
    }
    *count = n;
    return 0;
}

int reversecontour(const int *first, const int *last, int16_t *types, float *x, float *y)
{
    const int f = *first, l = *last;
    if (f < 1 || f >= l)
        return 0;
    for (int a = f - 1, b = l - 1; a < b; ++a, --b) {
        std::swap(types[a], types[b]);
        std::swap(x[a], x[b]);
        std::swap(y[a], y[b]);
    }
    std::swap(types[f - 1], types[l - 1]);
    return 0;
}

int quadtocubic(const float *x0, const float *y0, const float *cx, const float *cy,
                const float *x1, const float *y1, float *c1x, float *c1y, float *c2x, float *c2y)
{
    const float k = (*x1 - *x0) * (*cy - *y0) - (*y1 - *y0) * (*cx - *x0);
    if (k == 0.0f) {
        *c1x = *c2x = (*x0 + *x1) / 2;
        *c1y = *c2y = (*y0 + *y1) / 2;
        return 0;
    }
    const float third = 0.6666667f;
    *c1x = *x0 + (*cx - *x0) * third;
    *c1y = *y0 + (*cy - *y0) * third;
    *c2x = *x1 + (*cx - *x1) * third;
    *c2y = *y1 + (*cy - *y1) * third;
    return 0;
}

namespace {

enum { kLine = 1, kCurve = 2 };
enum { kFirstSegment = 1, kLastSegment = 2 };

// One segment of a contour; a quadratic one keeps its control in c1.
struct Segment {
    int kind;
    int flags;
    float xa, ya, xe, ye, xc1, yc1, xc2, yc2;
};

struct Pt {
    int16_t type;
    float x, y;
};

// The end of the contour that starts at point s (numbered from 0).
int runEnd(const int16_t *types, int s, int n)
{
    int e = s + 1;
    while (e < n && types[e] != kStart)
        ++e;
    return e - 1;
}

// A QQ contour s..e in the order its curves run: one that starts off the
// curve (its closing repeat a control point) is turned to start and close
// at its first on-curve point; the start's own type then says off-curve.
void quadraticRun(const int16_t *types, const float *x, const float *y, int s, int e,
                  std::vector<Pt> &run)
{
    run.clear();
    if (startsOffCurve(types, x, y, s, e)) {
        int r = -1;
        for (int i = s + 1; i < e; ++i)
            if (types[i] != kOff) {
                r = i;
                break;
            }
        if (r >= 0) {
            for (int i = r; i < e; ++i)
                run.push_back({int16_t(i == r ? kStart : types[i]), x[i], y[i]});
            for (int i = s; i < r; ++i)
                run.push_back({int16_t(i == s ? kOff : types[i]), x[i], y[i]});
            run.push_back({int16_t(kOn), x[r], y[r]});
            return;
        }
        // No point on the curve at all: the start stands for one.
    }
    for (int i = s; i <= e; ++i)
        run.push_back({types[i], x[i], y[i]});
}

// The segments of QQ points 0..n-1, contour by contour.
void quadraticSegments(const int16_t *types, const float *x, const float *y, int n,
                       std::vector<Segment> &out)
{
    std::vector<Pt> run;
    for (int s = 0; s < n;) {
        if (types[s] != kStart) {
            ++s;
            continue;
        }
        const int e = runEnd(types, s, n);
        quadraticRun(types, x, y, s, e, run);
        const size_t begin = out.size();
        const int m = int(run.size());
        for (int i = 0; i + 1 < m;) {
            Segment g{};
            g.xa = run[size_t(i)].x;
            g.ya = run[size_t(i)].y;
            const Pt &p = run[size_t(i) + 1];
            if (p.type != kOff) {
                g.kind = kLine;
                g.xe = p.x;
                g.ye = p.y;
                ++i;
            } else {
                g.kind = kCurve;
                g.xc1 = p.x;
                g.yc1 = p.y;
                if (i + 2 < m && run[size_t(i) + 2].type != kOff) {
                    g.xe = run[size_t(i) + 2].x;
                    g.ye = run[size_t(i) + 2].y;
                    i += 2;
                } else if (i + 2 < m) { // implied point left in: the midpoint
                    g.xe = (p.x + run[size_t(i) + 2].x) / 2;
                    g.ye = (p.y + run[size_t(i) + 2].y) / 2;
                    run[size_t(i) + 1] = {int16_t(kOn), g.xe, g.ye};
                    i += 1;
                } else { // a control that ends an open run curves to its start
                    g.xe = run.front().x;
                    g.ye = run.front().y;
                    i += 1;
                }
            }
            out.push_back(g);
        }
        if (out.size() > begin) {
            out[begin].flags |= kFirstSegment;
            out.back().flags |= kLastSegment;
        }
        s = e + 1;
    }
}

// The segments of BE points 0..n-1: a control point (14) after the current
// point starts a cubic over the next three points, any other point a line.
void cubicSegments(const int16_t *types, const float *x, const float *y, int n,
                   std::vector<Segment> &out)
{
    for (int s = 0; s < n;) {
        if (types[s] != kStart) {
            ++s;
            continue;
        }
        const int e = runEnd(types, s, n);
        const size_t begin = out.size();
        for (int i = s; i < e;) {
            Segment g{};
            g.xa = x[i];
            g.ya = y[i];
            if (types[i + 1] == kOff && i + 3 <= e) {
                g.kind = kCurve;
                g.xc1 = x[i + 1];
                g.yc1 = y[i + 1];
                g.xc2 = x[i + 2];
                g.yc2 = y[i + 2];
                g.xe = x[i + 3];
                g.ye = y[i + 3];
                i += 3;
            } else {
                g.kind = kLine;
                g.xe = x[i + 1];
                g.ye = y[i + 1];
                i += 1;
            }
            out.push_back(g);
        }
        if (out.size() > begin) {
            out[begin].flags |= kFirstSegment;
            out.back().flags |= kLastSegment;
        }
        s = e + 1;
    }
}

bool near1(float a, float b)
{
    return std::fabs(a - b) < 1.0f;
}

// 1 for the same segment, -1 for the same one run backwards, else 0.
int matchSegment(const Segment &a, const Segment &b)
{
    if (a.kind != b.kind)
        return 0;
    const bool curve = a.kind == kCurve;
    if (near1(a.xa, b.xa) && near1(a.ya, b.ya) && near1(a.xe, b.xe) && near1(a.ye, b.ye)
        && (!curve
            || (near1(a.xc1, b.xc1) && near1(a.yc1, b.yc1) && near1(a.xc2, b.xc2)
                && near1(a.yc2, b.yc2))))
        return 1;
    if (near1(a.xa, b.xe) && near1(a.ya, b.ye) && near1(a.xe, b.xa) && near1(a.ye, b.ya)
        && (!curve
            || (near1(a.xc1, b.xc2) && near1(a.yc1, b.yc2) && near1(a.xc2, b.xc1)
                && near1(a.yc2, b.yc1))))
        return -1;
    return 0;
}

// The quadratic control of a cubic: where the start tangent and the end
// tangent meet, their middle when they do not. False when the cubic bends
// but its end tangents are parallel (a U or an S): no single quadratic
// follows it, and the middle would straighten it.
bool quadraticControl(const Segment &c, float *qx, float *qy)
{
    double d1x = c.xc1 - c.xa, d1y = c.yc1 - c.ya;
    double d2x = c.xe - c.xc2, d2y = c.ye - c.yc2;
    if (std::hypot(d1x, d1y) < 1e-6) {
        d1x = c.xc2 - c.xa;
        d1y = c.yc2 - c.ya;
    }
    if (std::hypot(d2x, d2y) < 1e-6) {
        d2x = c.xe - c.xc1;
        d2y = c.ye - c.yc1;
    }
    const double rx = c.xe - c.xa, ry = c.ye - c.ya, chord = std::hypot(rx, ry);
    // A cubic whose controls lie on its chord is a line; nearly parallel
    // end tangents of such a cubic would meet far away.
    const auto offChord = [&](double px, double py) {
        return chord > 0 ? std::fabs((px - c.xa) * ry - (py - c.ya) * rx) / chord : std::hypot(px - c.xa, py - c.ya);
    };
    const bool straight = offChord(c.xc1, c.yc1) < 0.5 && offChord(c.xc2, c.yc2) < 0.5;
    const double cross = d1x * d2y - d1y * d2x;
    const double scale = std::hypot(d1x, d1y) * std::hypot(d2x, d2y);
    if (straight || scale == 0 || std::fabs(cross) <= 1e-9 * scale) {
        *qx = (c.xa + c.xe) / 2;
        *qy = (c.ya + c.ye) / 2;
        return straight;
    }
    // xa + s d1 = xe - u d2
    const double s = (rx * d2y - ry * d2x) / cross, u = (d1x * ry - d1y * rx) / cross;
    const double reach = 2 * std::max(chord, std::hypot(double(c.xc1) - c.xa, double(c.yc1) - c.ya)
                                                 + std::hypot(double(c.xe) - c.xc2, double(c.ye) - c.yc2));
    if (s > 0 && u > 0 && s * std::hypot(d1x, d1y) <= reach && u * std::hypot(d2x, d2y) <= reach) {
        *qx = float(c.xa + s * d1x);
        *qy = float(c.ya + s * d1y);
        return true;
    }
    // Tangents that meet behind an end, or far off, would make the curve
    // hook back: the quadratic nearest the cubic's middle instead.
    *qx = float((3.0 * (double(c.xc1) + c.xc2) - c.xa - c.xe) / 4);
    *qy = float((3.0 * (double(c.yc1) + c.yc2) - c.ya - c.ye) / 4);
    return true;
}

// The two halves of a cubic at t = 1/2.
void halves(const Segment &c, Segment *a, Segment *b)
{
    const auto mid = [](float u, float v) { return float((double(u) + v) / 2); };
    const float x01 = mid(c.xa, c.xc1), y01 = mid(c.ya, c.yc1), x12 = mid(c.xc1, c.xc2),
                y12 = mid(c.yc1, c.yc2), x23 = mid(c.xc2, c.xe), y23 = mid(c.yc2, c.ye);
    const float x012 = mid(x01, x12), y012 = mid(y01, y12), x123 = mid(x12, x23), y123 = mid(y12, y23);
    const float xm = mid(x012, x123), ym = mid(y012, y123);
    *a = c;
    *b = c;
    a->xc1 = x01, a->yc1 = y01, a->xc2 = x012, a->yc2 = y012, a->xe = xm, a->ye = ym;
    b->xa = xm, b->ya = ym, b->xc1 = x123, b->yc1 = y123, b->xc2 = x23, b->yc2 = y23;
}

} // namespace

namespace {

const char *segmentKindName(int kind)
{
    return kind == kLine ? "'LINE'" : kind == kCurve ? "'CURVE'" : "'unknown'";
}

} // namespace

void backtoqq_list_be(const char *label, const int16_t *types, const float *x, const float *y, int n)
{
    std::vector<Segment> segs;
    if (types && x && y && n > 0)
        cubicSegments(types, x, y, n, segs);
    const int count = int(segs.size());
    for (int k = 0; k < count; ++k) {
        const Segment &g = segs[size_t(k)];
        std::printf("%s BE Segement %d of %d, type %s\n", label ? label : "", k + 1, count, segmentKindName(g.kind));
        std::printf("    bs->xa  /   bs->ya  %f %f\n", double(g.xa), double(g.ya));
        if (g.kind == kCurve) {
            std::printf("    bs->xc1 /   bs->yc1 %f %f\n", double(g.xc1), double(g.yc1));
            std::printf("    bs->xc2 /   bs->yc2 %f %f\n", double(g.xc2), double(g.yc2));
        }
        std::printf("    bs->xe  /   bs->ye  %f %f\n", double(g.xe), double(g.ye));
    }
    std::fflush(stdout);
}

void backtoqq_list_qq(const char *label, const int16_t *types, const float *x, const float *y, int n)
{
    std::vector<Segment> segs;
    if (types && x && y && n > 0)
        quadraticSegments(types, x, y, n, segs);
    const int count = int(segs.size());
    for (int k = 0; k < count; ++k) {
        const Segment &g = segs[size_t(k)];
        std::printf("%s QQ Segement %d of %d, type %s\n", label ? label : "", k + 1, count, segmentKindName(g.kind));
        std::printf("    qs->xa  /   qs->ya  %f %f\n", double(g.xa), double(g.ya));
        if (g.kind == kCurve)
            std::printf("    qs->xc  /   qs->yc  %f %f\n", double(g.xc1), double(g.yc1));
        std::printf("    qs->xe  /   qs->ye  %f %f\n", double(g.xe), double(g.ye));
    }
    std::fflush(stdout);
}

namespace {

// One more output point, false when the arrays are full.
bool appendPoint(int16_t *types, float *x, float *y, int *count, int capacity, int type, float px, float py)
{
    if (*count >= capacity)
        return false;
    types[*count] = int16_t(type);
    x[*count] = px;
    y[*count] = py;
    ++*count;
    return true;
}

} // namespace

int qqtobe_points(const int16_t *types, const float *x, const float *y, const int *n,
                  int16_t *otypes, float *ox, float *oy, int *count, const int *capacity)
{
    *count = 0;
    if (*n < 0)
        return 101;
    std::vector<Segment> segs;
    try {
        quadraticSegments(types, x, y, *n, segs);
    } catch (const std::bad_alloc &) {
        return 100;
    }
    const auto put = [&](int type, float px, float py) {
        return appendPoint(otypes, ox, oy, count, *capacity, type, px, py);
    };
    for (const Segment &g : segs) {
        if ((g.flags & kFirstSegment) && !put(kStart, g.xa, g.ya))
            return 17;
        if (g.kind == kCurve) {
            float c1x, c1y, c2x, c2y;
            quadtocubic(&g.xa, &g.ya, &g.xc1, &g.yc1, &g.xe, &g.ye, &c1x, &c1y, &c2x, &c2y);
            if (!put(kOff, c1x, c1y) || !put(kOff, c2x, c2y))
                return 17;
        }
        if (!put(kOn, g.xe, g.ye))
            return 17;
    }
    return 0;
}

int backtoqq(const int *ncount, const int16_t *ntypes, const float *nx, const float *ny,
             const int *qcount, const int16_t *qtypes, const float *qx, const float *qy,
             const int *ccount, const int16_t *ctypes, const float *cx, const float *cy,
             int *ocount, int16_t *otypes, float *ox, float *oy, const int *capacity)
{
    *ocount = 0;
    if (*ncount < 0 || *qcount < 0 || *ccount < 0)
        return 101;
    std::vector<Segment> fresh, quads, cubics;
    try {
        cubicSegments(ntypes, nx, ny, *ncount, fresh);
        quadraticSegments(qtypes, qx, qy, *qcount, quads);
        cubicSegments(ctypes, cx, cy, *ccount, cubics);
    } catch (const std::bad_alloc &) {
        return 100;
    }
    const auto put = [&](int type, float px, float py) {
        return appendPoint(otypes, ox, oy, ocount, *capacity, type, px, py);
    };
    float sx = 0, sy = 0;
    for (const Segment &g : fresh) {
        Segment q{};
        q.kind = g.kind;
        q.xa = g.xa;
        q.ya = g.ya;
        q.xe = g.xe;
        q.ye = g.ye;
        bool found = false;
        const size_t known = std::min(cubics.size(), quads.size());
        for (size_t j = 0; j < known && !found; ++j) {
            const int m = matchSegment(g, cubics[j]);
            if (m == 0 || quads[j].kind != g.kind)
                continue;
            q.xc1 = quads[j].xc1;
            q.yc1 = quads[j].yc1;
            found = true;
        }
        // A bend with parallel end tangents goes back as two quadratics,
        // one for each half.
        bool split = false;
        Segment first{}, second{};
        float x2 = 0, y2 = 0;
        if (!found && g.kind == kCurve && !quadraticControl(g, &q.xc1, &q.yc1)) {
            halves(g, &first, &second);
            quadraticControl(first, &q.xc1, &q.yc1);
            quadraticControl(second, &x2, &y2);
            split = true;
        }
        if (g.flags & kFirstSegment) {
            sx = g.xa;
            sy = g.ya;
            if (!put(kStart, sx, sy))
                return 17;
        }
        if (g.kind == kCurve && !put(kOff, q.xc1, q.yc1))
            return 17;
        if (split && (!put(kOn, first.xe, first.ye) || !put(kOff, x2, y2)))
            return 17;
        float ex = g.xe, ey = g.ye;
        if ((g.flags & kLastSegment) && near1(ex, sx) && near1(ey, sy)) {
            ex = sx;
            ey = sy;
        }
        if (!put(kOn, ex, ey))
            return 17;
    }
    return 0;
}

float round_to_decimals(float x, int n)
{
    float factor = 1;
    for (int i = 0; i < n; ++i)
        factor *= 10;
    const float y = x * factor;
    // Truncating a value outside the 32-bit range is undefined; it has no
    // decimals to round at this scale anyway.
    if (!(std::fabs(y) <= 2147483520.0f))
        return x;
    const int32_t r = y >= 0 ? int32_t(y + 0.5f) : int32_t(y - 0.5f);
    return float(r) / factor;
}

namespace {

struct IndexValue {
    int32_t index;
    float value;
};

} // namespace

int compare36(const void *a, const void *b)
{
    const float u = static_cast<const IndexValue *>(a)->value, v = static_cast<const IndexValue *>(b)->value;
    return u > v ? 1 : u < v ? -1 : 0;
}

int longcompare(const void *a, const void *b)
{
    const int32_t u = *static_cast<const int32_t *>(a), v = *static_cast<const int32_t *>(b);
    if (u == v && u != 0)
        std::printf("longcompare: Double value dec %d hex %x\n", u, unsigned(u));
    return u > v ? 1 : u < v ? -1 : 0;
}
