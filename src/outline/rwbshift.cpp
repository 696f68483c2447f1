/*
 * Moves the flagged points of a record by an offset and keeps the curves around them in shape. The
 * exported rwb_ functions check the record and either call a kernel that acts by format or, for
 * BE, walk the contours themselves. Contours arrive as Rings from eachRing, so the contour table
 * must match the points before a walk starts. Whether a contour is closed follows from equal end
 * coordinates, so both ends have to move together. Types, coordinates and flags are changed in
 * place, and some BE paths widen or clear flags.
 */
#include "rwbshift.h"

#include "rwbcontours.h"
#include "rwblines.h"
#include "rwbtangentmark.h"

#include <cmath>
#include <new>
#include <vector>

namespace {

constexpr int16_t kStart = 12, kCorner = 13, kControl = 14, kTangent = 15;

// One contour first..last (from 0); a closed one is a ring in which the
// closing point is its first point, whose type it carries.
struct Ring {
    int f, l;
    bool closed;

    // Both ends of a closed contour share the index f. With f = 0 and l = 4 the ring has the
    // points 0 to 3: next(3) gives 0, next(4) gives 1 and prev(0) gives 3. An open contour ends in
    // -1 instead, which callers must test.
    int norm(int i) const { return closed && i == l ? f : i; }
    int next(int i) const
    {
        i = norm(i);
        if (closed)
            return i + 1 < l ? i + 1 : f;
        return i + 1 <= l ? i + 1 : -1;
    }
    int prev(int i) const
    {
        i = norm(i);
        if (closed)
            return i > f ? i - 1 : l - 1;
        return i - 1 >= f ? i - 1 : -1;
    }
    int step(int i, int d) const { return d > 0 ? next(i) : prev(i); }
    int size() const { return closed ? l - f : l - f + 1; }
    bool contains(int i) const { return i >= f && i <= l; }
};

struct Arrays {
    int16_t *types;
    float *x, *y;

    // A missing neighbour (-1) has type 0, which matches none of the four kinds. The first point
    // of an open contour counts as a corner whatever the array holds.
    int16_t type(const Ring &r, int i) const
    {
        if (i < 0)
            return 0;
        i = r.norm(i);
        if (i == r.f)
            return r.closed ? types[r.l] : kCorner;
        return types[i];
    }
    void setType(const Ring &r, int i, int16_t t) const
    {
        i = r.norm(i);
        if (i == r.f) {
            if (r.closed)
                types[r.l] = t;
            return;
        }
        types[i] = t;
    }
    // Writes both copies of a closed contour's start, so that the exact equality tested by
    // eachRing still holds.
    void put(const Ring &r, int i, float px, float py) const
    {
        i = r.norm(i);
        x[i] = px;
        y[i] = py;
        if (r.closed && i == r.f) {
            x[r.l] = px;
            y[r.l] = py;
        }
    }
};

// zr4poi counts contours and points from 1, and a non-zero status ends the walk. Whether a ring is
// closed is settled before f runs and stays fixed while f moves its points.
template <typename F> void eachRing(const int16_t *table, const float *x, const float *y, F f)
{
    for (int c = 1;; ++c) {
        int sense, nesting, first, last, status;
        zr4poi(table, &c, &sense, &nesting, &first, &last, &status);
        if (status != 0)
            break;
        if (last < first)
            continue;
        Ring r{first - 1, last - 1, false};
        r.closed = r.l - r.f >= 2 && x[r.f] == x[r.l] && y[r.f] == y[r.l];
        f(r);
    }
}

// For a closed contour's end this reads the first point's flag, so a flag at the closing point
// alone goes unseen until both are set.
bool selected(const int32_t *flags, const Ring &r, int i)
{
    return i >= 0 && flags[r.norm(i)] != 0;
}

void selectPoint(int32_t *flags, const Ring &r, int i)
{
    i = r.norm(i);
    flags[i] = 1;
    if (r.closed && i == r.f)
        flags[r.l] = 1;
}

float dist(float ax, float ay, float bx, float by)
{
    return std::hypot(bx - ax, by - ay);
}

// The foot of P on the line through A and B; P itself when A and B meet.
void footOn(float px, float py, float ax, float ay, float bx, float by, float &fx, float &fy)
{
    if (ax == bx && ay == by) {
        fx = px;
        fy = py;
        return;
    }
    float d, ux, uy;
    int where;
    perpfoot(&px, &py, &ax, &ay, &bx, &by, &d, &ux, &uy, &fx, &fy, &where);
}

int sgn(float v)
{
    return (v > 0) - (v < 0);
}

// A zero matches only a zero: (3, 0) and (5, 0) agree, (3, 0) and (5, -1) do not.
bool sameSigns(float ax, float ay, float bx, float by)
{
    return sgn(ax) == sgn(bx) && sgn(ay) == sgn(by);
}

// Unsigned turn at point e between the way in and the way out.
float turnAt(const Arrays &a, const Ring &r, int e)
{
    const int p = r.prev(e), q = r.next(e);
    // A missing neighbour or a side of no length counts as a half turn, so a test against a small
    // limit fails.
    if (p < 0 || q < 0)
        return 3.14159f;
    const float ix = a.x[e] - a.x[p], iy = a.y[e] - a.y[p];
    const float ox = a.x[q] - a.x[e], oy = a.y[q] - a.y[e];
    const float li = std::hypot(ix, iy), lo = std::hypot(ox, oy);
    if (li == 0 || lo == 0)
        return 3.14159f;
    float c = (ix * ox + iy * oy) / (li * lo);
    c = c > 1 ? 1 : c < -1 ? -1 : c;
    return std::acos(c);
}

// Scales the points strictly between k and F (walking d) towards F so that
// k's end lands on (tx, ty).
void scaleTowards(const Arrays &a, const Ring &r, int k, int F, int d, float tx, float ty,
                  std::vector<char> &moved)
{
    const float xF = a.x[F], yF = a.y[F];
    const float ddx = xF - a.x[k], ddy = yF - a.y[k];
    if (ddx == 0 || ddy == 0)
        return;
    // Maps k to the target and leaves F in place. With F at x = 100, k at 0 and tx = 20 the factor
    // is 0.8, and a point at 50 goes to 100 - 50 * 0.8 = 60.
    const float sx = (xF - tx) / ddx, sy = (yF - ty) / ddy;
    for (int j = r.step(k, d), guard = 0; j >= 0 && j != F && guard < r.size(); j = r.step(j, d), ++guard) {
        a.put(r, j, xF + (a.x[j] - xF) * sx, yF + (a.y[j] - yF) * sy);
        moved[size_t(j)] = 1;
        if (r.closed && j == r.f)
            moved[size_t(r.l)] = 1;
    }
}

// Finds on each side of k the on-curve point up to which the curve keeps its direction, scales the
// points in between and puts k on its target. A side that does not begin with a control is left
// alone. Moved indices are marked for repairTangents.
void stretchruns(const Arrays &a, const Ring &r, int k, float tx, float ty, std::vector<char> &moved)
{
    k = r.norm(k);
    int ends[2] = {-1, -1};
    for (int side = 0; side < 2; ++side) {
        const int d = side == 0 ? -1 : 1;
        const int nb = r.step(k, d);
        if (nb < 0 || a.type(r, nb) != kControl)
            continue;
        // The on-curve point that ends the run of controls from j on.
        auto runEnd = [&](int j) {
            int e = r.step(j, d), guard = 0;
            while (e >= 0 && a.type(r, e) == kControl && guard++ < r.size())
                e = r.step(e, d);
            return e;
        };
        int end = runEnd(k);
        if (end < 0 || end == k)
            continue;
        const float vx = a.x[end] - a.x[k], vy = a.y[end] - a.y[k];
        // The run passes an on-curve point while the turn there is at most 0.1745329 radians (10
        // degrees), another control follows and the next piece has the same x and y signs as the
        // first. Coming back to k ends it.
        for (int guard = 0; guard < r.size(); ++guard) {
            const int after = r.step(end, d);
            if (after < 0 || a.type(r, after) != kControl || turnAt(a, r, end) > 0.1745329f)
                break;
            const int e2 = runEnd(end);
            if (e2 < 0 || e2 == k || !sameSigns(a.x[e2] - a.x[end], a.y[e2] - a.y[end], vx, vy))
                break;
            end = e2;
        }
        ends[side] = end;
    }
    // Both ends are found before anything moves, and k is placed last, since scaleTowards measures
    // its factors from k's old position.
    for (int side = 0; side < 2; ++side)
        if (ends[side] >= 0)
            scaleTowards(a, r, k, ends[side], side == 0 ? -1 : 1, tx, ty, moved);
    a.put(r, k, tx, ty);
    moved[size_t(k)] = 1;
    if (r.closed && k == r.f)
        moved[size_t(r.l)] = 1;
}

// Judges single steps where stretchruns judges whole curve pieces: a run goes on while each step
// has the signs of the first, and stops at a point that is no control or where the direction
// changes. If it stops at the neighbour itself, nothing lies in between to be scaled.
void zrstretch(const Arrays &a, const Ring &r, int k, float tx, float ty, std::vector<char> &moved)
{
    k = r.norm(k);
    int ends[2] = {-1, -1};
    for (int side = 0; side < 2; ++side) {
        const int d = side == 0 ? -1 : 1;
        const int nb = r.step(k, d);
        if (nb < 0 || a.type(r, nb) != kControl)
            continue;
        const float sx = a.x[nb] - a.x[k], sy = a.y[nb] - a.y[k];
        int j = nb;
        for (int guard = 0; guard < r.size(); ++guard) {
            if (a.type(r, j) != kControl)
                break;
            const int j2 = r.step(j, d);
            if (j2 < 0 || j2 == k || !sameSigns(a.x[j2] - a.x[j], a.y[j2] - a.y[j], sx, sy))
                break;
            j = j2;
        }
        if (j != k)
            ends[side] = j;
    }
    for (int side = 0; side < 2; ++side)
        if (ends[side] >= 0)
            scaleTowards(a, r, k, ends[side], side == 0 ? -1 : 1, tx, ty, moved);
    a.put(r, k, tx, ty);
    moved[size_t(k)] = 1;
}

// Makes k a tangent point whose control neighbours lie on one line.
void shiftNeighbours(const Arrays &a, const Ring &r, int k)
{
    k = r.norm(k);
    const int p = r.prev(k), q = r.next(k);
    if (p < 0 || q < 0)
        return;
    const bool pc = a.type(r, p) == kControl, qc = a.type(r, q) == kControl;
    const int16_t tk = a.type(r, k);
    if (!((tk == kCorner || tk == kTangent) && (pc || qc)))
        return;
    const float la = dist(a.x[p], a.y[p], a.x[k], a.y[k]), lb = dist(a.x[k], a.y[k], a.x[q], a.y[q]);
    if (la < 1 || lb < 1)
        return;
    const float ix = (a.x[k] - a.x[p]) / la, iy = (a.y[k] - a.y[p]) / la;
    const float ox = (a.x[q] - a.x[k]) / lb, oy = (a.y[q] - a.y[k]) / lb;
    float ux, uy;
    // Between two controls the line halves the angle of the two sides; if these cancel out, the y
    // direction is taken. With one control the other side gives the direction and stays put.
    if (pc && qc) {
        ux = ix + ox;
        uy = iy + oy;
        const float s = std::hypot(ux, uy);
        if (s < 0.001f) {
            ux = 0;
            uy = 1;
        } else {
            ux /= s;
            uy /= s;
        }
    } else if (pc) {
        ux = ox;
        uy = oy;
    } else {
        ux = ix;
        uy = iy;
    }
    a.setType(r, k, kTangent);
    if (pc) {
        // Each handle is projected on the line. With k at (0, 0), p at (-10, 0) and q at (0, 10)
        // the line runs at 45 degrees, h is 7.07 for both, p lands on (-5, -5) and q on (5, 5).
        const float h = la * (ux * ix + uy * iy);
        a.put(r, p, a.x[k] - h * ux, a.y[k] - h * uy);
    }
    if (qc) {
        const float h = lb * (ux * ox + uy * oy);
        a.put(r, q, a.x[k] + h * ux, a.y[k] + h * uy);
    }
}

// After a stretch: every moved tangent point, and every tangent point next
// to a moved control, gets its handles lined up again.
void repairTangents(const Arrays &a, const Ring &r, const std::vector<char> &moved)
{
    // shiftNeighbours does not write to moved, so one repair does not set off others.
    const int m = r.size();
    for (int j = r.f, c = 0; c < m; ++c, ++j) {
        if (!moved[size_t(j)])
            continue;
        const int16_t t = a.type(r, j);
        if (t == kTangent)
            shiftNeighbours(a, r, j);
        else if (t == kControl) {
            for (int nb : {r.next(j), r.prev(j)})
                if (nb >= 0 && a.type(r, nb) == kTangent)
                    shiftNeighbours(a, r, nb);
        }
    }
}

Ring ringOf(const int16_t *table, const float *x, const float *y, int k, bool &found)
{
    Ring out{0, -1, false};
    found = false;
    eachRing(table, x, y, [&](const Ring &r) {
        if (!found && r.contains(k)) {
            out = r;
            found = true;
        }
    });
    return out;
}

// The flagged points move; a closed contour's start and closing point
// move together when either is flagged, so that it stays closed.
void plainShift(const int16_t *table, float *x, float *y, const int32_t *flags, float dx, float dy)
{
    eachRing(table, x, y, [&](const Ring &r) {
        const bool ends = r.closed && (flags[r.f] || flags[r.l]);
        for (int i = r.f; i <= r.l; ++i)
            if (flags[i] || (ends && (i == r.f || i == r.l))) {
                x[i] += dx;
                y[i] += dy;
            }
    });
}

// The BE shift: the (widened) selection moves, and the tangents beside
// each moved point are kept straight.
void beShift(const Arrays &a, const int16_t *table, int n, int32_t *flags, float dx, float dy)
{
    // Marks the points that have had the offset, since the walk, a tangent neighbour and the last
    // sweep can all reach the same one. Allocated before any move, so a failure leaves the
    // coordinates as they were.
    std::vector<char> moved(size_t(n), 0);
    eachRing(table, a.x, a.y, [&](const Ring &r) {
        auto move = [&](int i) {
            i = r.norm(i);
            if (moved[size_t(i)])
                return;
            a.put(r, i, a.x[i] + dx, a.y[i] + dy);
            moved[size_t(i)] = 1;
        };
        const int m = r.size();
        for (int i = r.f, c = 0; c < m; ++c, ++i) {
            if (!selected(flags, r, i))
                continue;
            const float oldx = a.x[i], oldy = a.y[i];
            move(i);
            const int16_t t = a.type(r, i);
            const bool startCorner = i == r.f && a.type(r, i) == kCorner;
            if (t == kControl || t == kCorner || startCorner) {
                for (int d : {1, -1}) {
                    const int N = r.step(i, d);
                    if (N < 0 || a.type(r, N) != kTangent || selected(flags, r, N))
                        continue;
                    const int N2 = r.step(N, d);
                    if (N2 < 0)
                        continue;
                    if (selected(flags, r, N2)) {
                        selectPoint(flags, r, N); // moved below if the walk has passed it
                    } else if (a.type(r, N2) != kControl) {
                        float fx, fy;
                        // Beyond the tangent lies a straight side that must not turn, so the moved
                        // point is pulled back onto its line.
                        footOn(a.x[i], a.y[i], a.x[N], a.y[N], a.x[N2], a.y[N2], fx, fy);
                        a.put(r, i, fx, fy);
                    } else {
                        const float len = dist(a.x[N], a.y[N], a.x[N2], a.y[N2]);
                        // The opposite handle swings round N and keeps its length. With N at (0,
                        // 0), i at (3, 4) and len 10, l2 is 5 and N2 goes to (-6, -8).
                        const float l2 = dist(a.x[i], a.y[i], a.x[N], a.y[N]);
                        if (l2 > 0)
                            a.put(r, N2, a.x[N] + (a.x[N] - a.x[i]) / l2 * len,
                                  a.y[N] + (a.y[N] - a.y[i]) / l2 * len);
                    }
                }
            } else if (t == kTangent) {
                const int p = r.prev(i), q = r.next(i);
                if (p < 0 || q < 0)
                    continue;
                const bool pc = a.type(r, p) == kControl, qc = a.type(r, q) == kControl;
                // Two controls were both flagged by beshiftselect and move in their own turn;
                // without a control there is no handle to line up.
                if (pc == qc)
                    continue;
                const int C = pc ? p : q, S = pc ? q : p;
                if (!selected(flags, r, C) && !selected(flags, r, S)) {
                    // The length is taken from the tangent's place before the move, because the
                    // handle is to turn and not to stretch.
                    const float len = dist(oldx, oldy, a.x[C], a.y[C]);
                    const float l2 = dist(a.x[S], a.y[S], a.x[i], a.y[i]);
                    if (l2 > 0)
                        a.put(r, C, a.x[i] + (a.x[i] - a.x[S]) / l2 * len,
                              a.y[i] + (a.y[i] - a.y[S]) / l2 * len);
                    // The side from S to i has turned as well, so a tangent at S needs its far
                    // handle turned round S in the same way.
                    const int beyond = r.step(S, S == p ? -1 : 1);
                    if (a.type(r, S) == kTangent && beyond >= 0 && a.type(r, beyond) == kControl) {
                        const float lb = dist(a.x[S], a.y[S], a.x[beyond], a.y[beyond]);
                        if (l2 > 0)
                            a.put(r, beyond, a.x[S] + (a.x[S] - a.x[i]) / l2 * lb,
                                  a.y[S] + (a.y[S] - a.y[i]) / l2 * lb);
                    }
                } else if (selected(flags, r, S) && !selected(flags, r, C)) {
                    // The straight side moves as a whole, so the handle takes the same offset and
                    // keeps its direction.
                    move(C);
                }
            }
        }
        // Catches points flagged after the walk had passed them; move skips those already done.
        for (int i = r.f, c = 0; c < m; ++c, ++i)
            if (selected(flags, r, i))
                move(i);
    });
}

bool validFormat(int f)
{
    return f == 1 || f == 2 || f == 4;
}

} // namespace

// Widens a point selection in place: corners and tangents bring control neighbours. Controls bring
// nothing, so the widening does not spread along the contour. The first point of an open contour
// is left out, while a closed one's start is handled as its closing point.
int beshiftselect(const int16_t *types, const float *x, const float *y, const int16_t *table,
                  int32_t *flags)
{
    const Arrays a{const_cast<int16_t *>(types), const_cast<float *>(x), const_cast<float *>(y)};
    eachRing(table, x, y, [&](const Ring &r) {
        if (r.closed && (flags[r.f] || flags[r.l]))
            flags[r.f] = flags[r.l] = 1;
        for (int i = r.f + 1; i <= r.l; ++i) {
            if (!flags[i])
                continue;
            const int16_t t = a.type(r, i);
            const int p = r.prev(i), q = r.next(i);
            const bool pc = p >= 0 && a.type(r, p) == kControl, qc = q >= 0 && a.type(r, q) == kControl;
            if (t == kCorner) {
                if (pc)
                    selectPoint(flags, r, p);
                if (qc)
                    selectPoint(flags, r, q);
            } else if (t == kTangent) {
                if (pc && qc) {
                    selectPoint(flags, r, p);
                    selectPoint(flags, r, q);
                } else if (pc != qc) {
                    const int C = pc ? p : q, S = pc ? q : p;
                    // A flagged handle whose straight side stays would break the tangent, so its
                    // flag is cleared; beShift then turns it round the moved tangent.
                    if (selected(flags, r, C) && !selected(flags, r, S))
                        flags[r.norm(C)] = 0;
                }
            }
        }
    });
    return 0;
}

// Status 1 stands for a bad format, a negative count or a failed allocation. fkhzr_ runs on the
// table before the walk that depends on it, and again once the coordinates have changed. Flags
// changed for format 2 stay changed for the caller.
int shiftkernel(const int *format, const int *n, int16_t *types, float *x, float *y, const int *,
                const float *dx, const float *dy, int16_t *table, const int *tableCapacity,
                int32_t *flags)
{
    if (!validFormat(*format) || *n < 0)
        return 1;
    int status = 0;
    fkhzr_(types, x, y, n, table, tableCapacity, &status);
    if (*format == 2) {
        try {
            beshiftselect(types, x, y, table, flags);
            beShift(Arrays{types, x, y}, table, *n, flags, *dx, *dy);
        } catch (const std::bad_alloc &) {
            return 1;
        }
    } else {
        plainShift(table, x, y, flags, *dx, *dy);
    }
    fkhzr_(types, x, y, n, table, tableCapacity, &status);
    return 0;
}

// Takes one point index from 0 and no flags. It does not call fkhzr_, so the caller must bring the
// table up to date first. Formats other than 1 and 2, or a point in no contour, give 1.
int shiftone(const int *format, const int *n, int16_t *types, float *x, float *y, const int *,
             const float *dx, const float *dy, int16_t *table, const int *, const int *k)
{
    if ((*format != 1 && *format != 2) || *n < 0 || *k < 0 || *k >= *n)
        return 1;
    bool found = false;
    const Ring r = ringOf(table, x, y, *k, found);
    if (!found)
        return 1;
    try {
        std::vector<char> moved(size_t(*n), 0);
        const Arrays a{types, x, y};
        const float tx = x[*k] + *dx, ty = y[*k] + *dy;
        if (*format == 2) {
            // All tangents fall back to corners first, so a tangent met in the stretch is one that
            // marktangents has just set.
            for (int i = 0; i < *n; ++i)
                if (types[i] == kTangent)
                    types[i] = kCorner;
            marktangents(types, x, y, table);
            stretchruns(a, r, *k, tx, ty, moved);
            repairTangents(a, r, moved);
        } else {
            zrstretch(a, r, *k, tx, ty, moved);
        }
    } catch (const std::bad_alloc &) {
        return 1;
    }
    return 0;
}

int shiftgroup(const int *format, const int *n, int16_t *types, float *x, float *y, const int *,
               const float *dx, const float *dy, int16_t *table, const int *tableCapacity,
               int32_t *flags)
{
    if (!validFormat(*format) || *n < 0)
        return 1;
    int status = 0;
    fkhzr_(types, x, y, n, table, tableCapacity, &status);
    try {
        const Arrays a{types, x, y};
        if (*format == 4) {
            beshiftselect(types, x, y, table, flags);
            plainShift(table, x, y, flags, *dx, *dy);
        } else {
            if (*format == 2)
                beshiftselect(types, x, y, table, flags);
            std::vector<char> moved(size_t(*n), 0);
            eachRing(table, x, y, [&](const Ring &r) {
                for (int i = r.f; i <= r.l; ++i) {
                    // A closed contour's start moves with its closing point, and taking both would
                    // add the offset twice, so the stored start type is skipped. Controls follow
                    // through the stretches.
                    if (!flags[i] || types[i] == kStart || types[i] == kControl)
                        continue;
                    std::fill(moved.begin(), moved.end(), 0);
                    if (*format == 2) {
                        stretchruns(a, r, i, x[i] + *dx, y[i] + *dy, moved);
                        repairTangents(a, r, moved);
                    } else {
                        zrstretch(a, r, i, x[i] + *dx, y[i] + *dy, moved);
                    }
                }
                // An open contour's start has no closing point to move it.
                if (!r.closed && flags[r.f] && types[r.f] == kStart) {
                    x[r.f] += *dx;
                    y[r.f] += *dy;
                }
            });
        }
    } catch (const std::bad_alloc &) {
        return 1;
    }
    fkhzr_(types, x, y, n, table, tableCapacity, &status);
    return 0;
}

namespace {

bool recordReady(RwbCharacter *rec)
{
    return rec && rec->header && rec->selection && rec->pointCount > 0;
}

// The last flagged index goes to which, left unchanged when there is none. A closed contour's
// start flagged at both ends counts as two and so takes the group path in
// rwb_shift_selected_points_ex.
int selectedCount(const RwbCharacter *rec, int *which)
{
    int count = 0;
    for (int i = 0; i < rec->pointCount; ++i)
        if (rec->selection[i]) {
            ++count;
            *which = i;
        }
    return count;
}

// The unit vector along the line through points a and b; false when they
// meet.
bool lineDir(const Arrays &ar, int a, int b, float &ux, float &uy)
{
    if (a < 0 || b < 0)
        return false;
    const float lx = ar.x[b] - ar.x[a], ly = ar.y[b] - ar.y[a], len = std::hypot(lx, ly);
    if (len == 0)
        return false;
    ux = lx / len;
    uy = ly / len;
    return true;
}

} // namespace

int rwb_shift_selected_points(RwbCharacter *rec, float dx, float dy)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (!recordReady(rec))
        return 0;
    const int format = rwb_kxytype(rec);
    const int s = shiftkernel(&format, &rec->pointCount, rec->types, rec->x, rec->y,
                              &rec->pointCapacity, &dx, &dy, rec->contours,
                              &rec->contourCapacity, rec->selection);
    rec->status = s;
    return s;
}

int rwb_shift_selected_points_ex(RwbCharacter *rec, float dx, float dy)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (!recordReady(rec))
        return 0;
    const int format = rwb_kxytype(rec);
    int k = -1, s = 0;
    if (selectedCount(rec, &k) == 1) {
        int status = 0;
        fkhzr_(rec->types, rec->x, rec->y, &rec->pointCount, rec->contours, &rec->contourCapacity, &status);
        s = shiftone(&format, &rec->pointCount, rec->types, rec->x, rec->y, &rec->pointCapacity,
                     &dx, &dy, rec->contours, &rec->contourCapacity, &k);
    } else {
        s = shiftgroup(&format, &rec->pointCount, rec->types, rec->x, rec->y, &rec->pointCapacity,
                       &dx, &dy, rec->contours, &rec->contourCapacity, rec->selection);
    }
    rec->status = s;
    return s;
}

// For BE, lets a flagged point move only along the line its neighbours give it; other formats get
// the ordinary shift. Offsets are gathered in mx and my from the unmoved contour and applied
// afterwards, because lineDir reads neighbours that may be flagged too.
int rwb_shift_selected_points_stemctl(RwbCharacter *rec, float dx, float dy)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (rwb_kxytype(rec) != RWB_FORMAT_BE)
        return rwb_shift_selected_points(rec, dx, dy);
    if (!recordReady(rec))
        return 0;
    int status = 0;
    fkhzr_(rec->types, rec->x, rec->y, &rec->pointCount, rec->contours, &rec->contourCapacity, &status);
    const Arrays a{rec->types, rec->x, rec->y};
    std::vector<float> mx(size_t(rec->pointCount), 0), my(size_t(rec->pointCount), 0);
    eachRing(rec->contours, rec->x, rec->y, [&](const Ring &r) {
        const int m = r.size();
        for (int i = r.f, c = 0; c < m; ++c, ++i) {
            if (!selected(rec->selection, r, i))
                continue;
            const int p = r.prev(i), q = r.next(i);
            const int16_t t = a.type(r, i), tp = a.type(r, p), tq = a.type(r, q);
            float ux = 0, uy = 0;
            bool line = false;
            // A tangent slides between its neighbours. A control beside a tangent slides on the
            // line from the point beyond that tangent, otherwise on the line to its on-curve
            // neighbour. Corners, and controls between two controls, have no line and stay.
            if (t == kTangent)
                line = lineDir(a, p, q, ux, uy);
            else if (t == kControl) {
                if (tp == kTangent)
                    line = lineDir(a, r.prev(p), i, ux, uy);
                else if (tq == kTangent)
                    line = lineDir(a, i, r.next(q), ux, uy);
                else if (tp == kControl)
                    line = tq != kControl && lineDir(a, i, q, ux, uy);
                else
                    line = lineDir(a, p, i, ux, uy);
            }
            if (!line)
                continue;
            // The offset is projected on the line: for the direction (0.6, 0.8) with dx = 10 and
            // dy = 0, along is 6 and the point moves by (3.6, 4.8).
            const float along = dx * ux + dy * uy;
            mx[size_t(i)] = along * ux;
            my[size_t(i)] = along * uy;
        }
        for (int i = r.f, c = 0; c < m; ++c, ++i)
            a.put(r, i, rec->x[i] + mx[size_t(i)], rec->y[i] + my[size_t(i)]);
    });
    rec->status = 0;
    return 0;
}

// For BE, changes the two handles of a curve together: a flagged control slides along its handle's
// line, and the handle at the curve's other end grows or shrinks by the same amount. On-curve
// points stay, flagged or not.
int rwb_shift_selected_points_tangent(RwbCharacter *rec, float dx, float dy)
{
    if (!rec)
        return RWB_NO_RECORD;
    if (rwb_kxytype(rec) != RWB_FORMAT_BE)
        return rwb_shift_selected_points(rec, dx, dy);
    if (!recordReady(rec))
        return 0;
    int status = 0;
    fkhzr_(rec->types, rec->x, rec->y, &rec->pointCount, rec->contours, &rec->contourCapacity, &status);
    const Arrays a{rec->types, rec->x, rec->y};
    eachRing(rec->contours, rec->x, rec->y, [&](const Ring &r) {
        const int m = r.size();
        for (int c0 = r.f, c = 0; c < m; ++c, ++c0) {
            if (!selected(rec->selection, r, c0) || a.type(r, c0) != kControl)
                continue;
            const int p = r.prev(c0), q = r.next(c0);
            const bool pc = a.type(r, p) == kControl, qc = a.type(r, q) == kControl;
            int d; // the direction from c0 to its partner
            // Of two flagged neighbouring controls the first leads and the second is passed over,
            // so a pair is not handled twice. A control with no control beside it has no partner.
            if (pc && !selected(rec->selection, r, p))
                d = -1;
            else if (!pc && qc)
                d = 1;
            else
                continue;
            const int c2 = r.step(c0, d), H = r.step(c0, -d), H2 = r.step(c2, d);
            if (H < 0 || H2 < 0 || c2 < 0)
                continue;
            // At a tangent the line starts from the point beyond it, so the control slides without
            // bending the joint.
            const int Hb = a.type(r, H) == kTangent ? r.step(H, -d) : H;
            const int H2b = a.type(r, H2) == kTangent ? r.step(H2, d) : H2;
            const int from = Hb >= 0 ? Hb : H, from2 = H2b >= 0 ? H2b : H2;
            const float oldLen = dist(a.x[H], a.y[H], a.x[c0], a.y[c0]);
            float fx, fy;
            footOn(a.x[c0] + dx, a.y[c0] + dy, a.x[from], a.y[from], a.x[c0], a.y[c0], fx, fy);
            a.put(r, c0, fx, fy);
            const float grow = dist(a.x[H], a.y[H], fx, fy) - oldLen;
            // A handle growing from 30 to 34 gives grow = 4, and an opposite handle of 20 becomes
            // 24, laid off from H2.
            const float len2 = dist(a.x[H2], a.y[H2], a.x[c2], a.y[c2]) + grow;
            const float ax = a.x[c2] - a.x[from2], ay = a.y[c2] - a.y[from2], al = std::hypot(ax, ay);
            if (al > 0)
                a.put(r, c2, a.x[H2] + ax / al * len2, a.y[H2] + ay / al * len2);
        }
    });
    rec->status = 0;
    return 0;
}
