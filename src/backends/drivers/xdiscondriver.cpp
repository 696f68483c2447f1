/*
 * Cuts an outline where two strokes cross and rebuilds it along bridges between four points. The
 * points are copied and scaled to a body of 15000, the bridges are written behind them, and the
 * rebuild runs on ZR points. ZR input goes there directly; BE input is converted to ZR, rebuilt
 * and converted back; QQ input first becomes BE and takes the same way, then returns to QQ. Both
 * conversions back also get the points from before the cut. The caller's arrays are written last,
 * after every step has succeeded.
 */
#include "xdiscondriver.h"

#include "idiscondriver.h"

#include "backconversion.h"
#include "cutorientation.h"
#include "betozr.h"
#include "pointarrays.h"
#include "rwbcontours.h"
#include "rwbpointsearch.h"
#include "rwbtangentmark.h"
#include "rwbzrprepare.h"
#include "sfntimplied.h"
#include "testwrites.h"
#include "xdiscrebuild.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The test font file writes of the QQ branch; only a debugging session sets it.
bool testWrites = false;

// With unit 1000 the scale is 15000 / 1000 = 15, so x = 100 is worked on as 1500 and divided by 15
// again at the end.
constexpr float kBody = 15000;

// Three parallel arrays whose length is the room, not the count: n tells how many points are in
// use, and the entries behind them may hold bridges. size() zeroes the arrays, makes at least one
// entry and leaves n alone.
struct Pts {
    std::vector<int16_t> t;
    std::vector<float> x, y;
    int n = 0;
    void size(int room)
    {
        t.assign(size_t(std::max(room, 1)), 0);
        x.assign(t.size(), 0);
        y.assign(t.size(), 0);
    }
    int room() const { return int(t.size()); }
};

// The closing point of every contour (a type 12 starts one).
std::vector<int> contourEnds(int n, const int16_t *types)
{
    // Ends are 1-based. Types 12 13 13 12 13 13 give 3 and 6: the second 12 ends the contour
    // before it, and the last point ends the final one. The loop starts at 2 because the first
    // point closes nothing.
    std::vector<int> ends;
    for (int i = 2; i <= n; ++i)
        if (types[i - 1] == 12)
            ends.push_back(i - 1);
    if (n > 0)
        ends.push_back(n);
    return ends;
}

std::vector<int16_t> tableOf(int n, const int16_t *t, const float *x, const float *y, int *status)
{
    // The room grows with the points, 2 + 6 x 11 = 68 words for 10 of them. The table is returned
    // even when status is not 0, so callers must look at status before using it.
    std::vector<int16_t> table(size_t(2 + 6 * (n + 1)), 0);
    const int capacity = int(table.size());
    fkhzr_(t, x, y, &n, table.data(), &capacity, status);
    return table;
}

bool closedContour(int f, int l, const float *x, const float *y)
{
    // f and l are 1-based. The last point must repeat the first exactly, and at least four points
    // are needed, the repeated one included.
    return l - f >= 3 && x[f - 1] == x[l - 1] && y[f - 1] == y[l - 1];
}

// The four points that make the bridges and the bridges behind the n
// points of p: four selected points (1-based, as found) go round by angle,
// else the crossing around the midpoint. 0, or 2 when it is not found.
int appendBridges(Pts &p, const std::vector<int> &ends, const std::vector<int> &sel, float mx,
                  float my, bool onCurveOnly)
{
    int points[4];
    if (sel.size() == 4) {
        // angleorder4 works on 0-based places while the selection and xdisc_ringpairs count from
        // 1, hence the shift down and back up.
        for (int k = 0; k < 4; ++k)
            points[k] = sel[size_t(k)] - 1;
        angleorder4(points, p.x.data(), p.y.data());
        for (int &q : points)
            ++q;
        xdisc_ringpairs(&p.n, points, p.t.data(), p.x.data(), p.y.data());
        return 0;
    }
    // Each contour is flagged as closed or not for the crossing search, which gets the flags
    // beside the contour ends.
    std::vector<int> flags(ends.size(), 0);
    for (size_t c = 0; c < ends.size(); ++c)
        flags[c] = closedContour(c == 0 ? 1 : ends[c - 1] + 1, ends[c], p.x.data(), p.y.data());
    float d = 0;
    if (nearestpoint(p.n, p.t.data(), p.x.data(), p.y.data(), mx, my, &d) < 0) {
        std::printf("Bad status krstring %ld\n", 1L);
        return 2;
    }
    // The search radius follows the outline: with the nearest point 40 units from the midpoint it
    // is 80.
    const float radius = 2 * d;
    const int nc = int(ends.size()), only = onCurveOnly ? 1 : 0;
    int st = 0;
    krstring(&mx, &my, &radius, points, p.t.data(), p.x.data(), p.y.data(), &p.n, ends.data(),
             flags.data(), &nc, &only, &st);
    if (st != 0) {
        std::printf("Bad status krstring %ld\n", long(st));
        return 2;
    }
    xdisc_crosspairs(&p.n, points, p.t.data(), p.x.data(), p.y.data());
    return 0;
}

// Selected points that may end a bridge: on the outline, not a closing
// point, not a control point; the first four.
std::vector<int> selectedPoints(const Pts &p, const std::vector<int> &ends,
                                const int32_t *selected)
{
    std::vector<int> sel;
    if (!selected)
        return sel;
    int f = 1;
    for (int l : ends) {
        // i stops before l, so a contour's closing point, which repeats its start, is not taken.
        // With fewer than four found, the caller falls back to the crossing around the midpoint.
        for (int i = f; i < l && sel.size() < 4; ++i)
            if (selected[i - 1] && p.t[size_t(i - 1)] != 14)
                sel.push_back(i);
        f = l + 1;
    }
    return sel;
}

} // namespace

// The input holds count points followed by the bridge entries, and total must be exactly the sum
// of both. status stays 1 until everything has worked, so each early return reports failure; total
// is replaced by the result's count only on success.
int xdisconbezier(const int *ncontours, const int *count, int *total, const int16_t *types,
                  const float *x, const float *y, int16_t *rtypes, float *rx, float *ry,
                  const int *capacity, int *status)
{
    (void)ncontours;
    *status = 1;
    const int n = *count;
    if (*total != n + kXdiscDescriptors || n < 4)
        return 1;
    Pts be;
    be.size(n);
    std::copy(types, types + n, be.t.begin());
    std::copy(x, x + n, be.x.begin());
    std::copy(y, y + n, be.y.begin());
    be.n = n;
    // A 15 keeps its type only right after a control point (14); after anything else it becomes a
    // plain 13. So 14 15 stays, while 13 15 becomes 13 13. This has to come before the table and
    // the conversion, which read these types.
    for (int i = 1; i < n; ++i)
        if (be.t[size_t(i)] == 15 && be.t[size_t(i - 1)] != 14)
            be.t[size_t(i)] = 13;
    int st = 0;
    std::vector<int16_t> btable = tableOf(n, be.t.data(), be.x.data(), be.y.data(), &st);
    Pts zr;
    // Ten ZR points per BE point plus 1000 are allowed for. The conversion is told of
    // kXdiscDescriptors entries fewer, which keeps room for the bridges behind its result.
    zr.size(10 * n + 1000 + kXdiscDescriptors);
    const int zroom = zr.room() - kXdiscDescriptors;
    const float one = 1;
    if (st == 0)
        betozrnostpcor_(btable.data(), &one, be.t.data(), be.x.data(), be.y.data(), zr.t.data(),
                        zr.x.data(), zr.y.data(), &zroom, &zr.n, &st);
    if (st != 0 || zr.n < 4) {
        std::printf("<xdisconbezier> conversion failed\n");
        return 1;
    }
    {
        // Tangent types are set anew contour by contour on the converted points; a contour of
        // fewer than three points is passed over.
        const std::vector<int> ends = contourEnds(zr.n, zr.t.data());
        int f = 1;
        for (int l : ends) {
            if (l - f >= 2)
                relabeltangents(&f, &l, zr.t.data(), zr.x.data(), zr.y.data());
            f = l + 1;
        }
    }
    const float close = 1.0f;
    mergeclosepoints(&zr.n, zr.t.data(), zr.x.data(), zr.y.data(), &close);
    // The table is built only now, because merging close points may have changed the count and the
    // places.
    std::vector<int16_t> ztable = tableOf(zr.n, zr.t.data(), zr.x.data(), zr.y.data(), &st);
    if (st != 0) {
        std::printf("<xdisconbezier> conversion failed\n");
        return 1;
    }
    const int glyph = 0;
    const float header[17] = {};
    // The snapshot stands for the ZR outline before the cut; backbe gets it beside the rebuilt
    // outline. From here on it must be freed on every way out.
    RwbSnapshot *snap = rwbsnap_new(&glyph, &zr.n, zr.t.data(), zr.x.data(), zr.y.data(),
                                    ztable.data(), header);
    if (!snap) {
        std::printf("<xdisconbezier> malloc failed\n");
        return 1;
    }
    // The bridge ends by their places among the ZR points.
    bool found = true;
    // The coordinates must match exactly, and the first match wins. The point's 1-based place is
    // stored in the type field of the bridge entry. A bridge end that conversion or merging has
    // moved is not found and ends the work.
    for (int d = 0; d < kXdiscDescriptors; ++d) {
        const float px = x[n + d], py = y[n + d];
        int k = 0;
        while (k < zr.n && !(zr.x[size_t(k)] == px && zr.y[size_t(k)] == py))
            ++k;
        if (k == zr.n) {
            std::printf("<xdisconbezier> point not found ! ");
            found = false;
            break;
        }
        zr.t[size_t(zr.n + d)] = int16_t(k + 1);
        zr.x[size_t(zr.n + d)] = px;
        zr.y[size_t(zr.n + d)] = py;
    }
    Pts res;
    res.size(zr.room());
    const int rroom = res.room();
    int rn = 0;
    // A missing bridge end falls through instead of returning, so that the snapshot is still freed
    // below.
    bool ok = found;
    if (ok) {
        // Only the first zr.n entries are searched: the type fields behind them hold places, and a
        // place of 12 would pass for the start of a contour.
        const std::vector<int> ends = contourEnds(zr.n, zr.t.data());
        const int nc = int(ends.size());
        xdisc_rebuild(&nc, ends.data(), zr.t.data(), res.t.data(), zr.x.data(), res.x.data(),
                      zr.y.data(), res.y.data(), &zr.n, &rn, &rroom, &st);
        ok = st == 0 && rn > 0;
    }
    if (ok) {
        xdisc_resolvecutends(&rn, res.t.data(), res.x.data(), res.y.data());
        std::vector<int16_t> rtable = tableOf(rn, res.t.data(), res.x.data(), res.y.data(), &st);
        ok = st == 0;
        const float tolerance = 10.0f;
        int on = 0;
        // backbe is given three outlines: ZR before the cut, ZR after it, and the BE points from
        // which the conversion started. Its result goes straight into the caller's arrays, limited
        // by capacity.
        if (ok)
            backbe(&glyph, &snap->count, snap->table, snap->types, snap->x, snap->y, &rn,
                   rtable.data(), res.t.data(), res.x.data(), res.y.data(), &n, btable.data(),
                   be.t.data(), be.x.data(), be.y.data(), &on, rtypes, rx, ry, capacity,
                   &tolerance, &st);
        ok = ok && st == 0 && on > 0;
        if (!ok)
            std::printf("<xdisconbezier> backbe failed\n");
        else
            *total = on;
    }
    rwbsnap_free(&snap);
    if (!ok)
        return 1;
    *status = 0;
    return 0;
}

namespace {

int runXdisc(int format, int *count, int16_t *types, float *x, float *y, int capacity,
             float mx, float my, const int32_t *selected, float s)
{
    const int n = *count;
    // The bridges need eight entries behind the points.
    if (n < 4 || capacity < n + kXdiscDescriptors)
        return 2;
    if (format != 1 && format != 2 && format != 4) {
        std::printf("Unknown format %ld\n", long(format));
        return 2;
    }
    Pts w;
    w.size(n + kXdiscDescriptors);
    for (int i = 0; i < n; ++i) {
        w.t[size_t(i)] = types[i];
        w.x[size_t(i)] = x[i] * s;
        w.y[size_t(i)] = y[i] * s;
    }
    w.n = n;
    mx *= s;
    my *= s;
    // Ends and selection are found on the points as they came in, before any conversion renumbers
    // them.
    std::vector<int> ends = contourEnds(n, w.t.data());
    std::vector<int> sel = selectedPoints(w, ends, selected);
    Pts out;
    int st = 0;
    if (format == 1) {
        // For ZR the crossing search is not limited to on-curve points, unlike the BE and QQ way
        // below.
        if (int r = appendBridges(w, ends, sel, mx, my, false))
            return r;
        out.size(capacity);
        const int room = capacity, nc = int(ends.size());
        int total = 0;
        // The count passed is n, without the bridges, which lie directly behind the n points in w.
        xdisc_rebuild(&nc, ends.data(), w.t.data(), out.t.data(), w.x.data(), out.x.data(),
                      w.y.data(), out.y.data(), &n, &total, &room, &st);
        if (st != 0 || total < 1)
            return 2;
        // Both calls get the count by address, so out.n is set only after them.
        xdisc_resolvecutends(&total, out.t.data(), out.x.data(), out.y.data());
        restartcontours(&total, out.t.data(), out.x.data(), out.y.data());
        out.n = total;
    } else {
        Pts be;
        std::vector<int16_t> qt;
        std::vector<float> qx, qy;
        int qn = n;
        if (format == 4) {
            // The QQ points with their implied on-curve points, as BE.
            const int qroom = 2 * n + 2;
            // 2 x n + 2 entries leave room for one implied point per given point: 22 for 10
            // points.
            qt.assign(size_t(qroom), 0);
            qx.assign(size_t(qroom), 0);
            qy.assign(size_t(qroom), 0);
            std::copy(w.t.begin(), w.t.begin() + n, qt.begin());
            std::copy(w.x.begin(), w.x.begin() + n, qx.begin());
            std::copy(w.y.begin(), w.y.begin() + n, qy.begin());
            if (ttInsertImpliedPoints(&qn, qt.data(), qx.data(), qy.data(), &qroom) != 0) {
                std::printf("malloc failed.\n");
                return 1;
            }
            // The entries held back for the bridges are not offered to the conversion, so
            // appendBridges can write behind a full result.
            be.size(3 * qn + 8 + kXdiscDescriptors);
            const int broom = be.room() - kXdiscDescriptors;
            if (qqtobe_points(qt.data(), qx.data(), qy.data(), &qn, be.t.data(), be.x.data(),
                              be.y.data(), &be.n, &broom)
                != 0)
                return 2;
            if (testWrites) {
                const int before = 1, after = 2;
                testwritezrc("xdiscon.zr", &before, &qn, qt.data(), qx.data(), qy.data());
                testwritezrc("xdiscon.zr", &after, &be.n, be.t.data(), be.x.data(), be.y.data());
            }
            // The selected points again among the BE points.
            std::vector<int> bends = contourEnds(be.n, be.t.data());
            std::vector<int> bsel;
            // The conversion renumbers the points, so each selected one is looked up by its
            // coordinates among those that are neither control nor closing points; the last match
            // counts. If one of the four is not found, the shorter list makes appendBridges use
            // the midpoint instead.
            if (sel.size() == 4)
                for (int q : sel) {
                    int found = 0, f = 1;
                    for (int l : bends) {
                        for (int i = f; i < l; ++i)
                            if (be.t[size_t(i - 1)] != 14 && be.x[size_t(i - 1)] == w.x[size_t(q - 1)]
                                && be.y[size_t(i - 1)] == w.y[size_t(q - 1)])
                                found = i;
                        f = l + 1;
                    }
                    if (found)
                        bsel.push_back(found);
                }
            sel = bsel;
            ends = bends;
        } else {
            be = w;
        }
        // The cubic points are copied before the bridges are added, since backtoqq needs the uncut
        // outline without them.
        const std::vector<int16_t> cubicTypes(be.t.begin(), be.t.begin() + be.n);
        const std::vector<float> cubicX(be.x.begin(), be.x.begin() + be.n),
            cubicY(be.y.begin(), be.y.begin() + be.n);
        // bn is the count without bridges and total, taken after appendBridges, the one with them;
        // xdisconbezier refuses the call unless they differ by kXdiscDescriptors.
        const int bn = be.n;
        if (int r = appendBridges(be, ends, sel, mx, my, true))
            return r;
        Pts res;
        // For QQ this is only an intermediate cubic form, which may need more points than the
        // caller has room for; the capacity is enforced when converting back.
        res.size(format == 4 ? 3 * capacity + 8 : capacity);
        const int rroom = res.room(), nc = int(ends.size());
        int total = be.n;
        xdisconbezier(&nc, &bn, &total, be.t.data(), be.x.data(), be.y.data(), res.t.data(),
                      res.x.data(), res.y.data(), &rroom, &st);
        if (st != 0) {
            std::printf("Bad status xdisconbezier %ld\n", long(st));
            return 2;
        }
        res.n = total;
        if (format == 2) {
            out = res;
            std::vector<int16_t> table = tableOf(out.n, out.t.data(), out.x.data(), out.y.data(), &st);
            // Tangents are marked only with a good table; without one the points go out with the
            // types they have.
            if (st == 0)
                marktangents(out.t.data(), out.x.data(), out.y.data(), table.data());
        } else {
            out.size(capacity);
            const int oroom = capacity;
            int on = 0;
            // The QQ points with their implied ones and the uncut cubic points go in beside the
            // cut result, so the conversion has both forms from before the cut.
            st = backtoqq(&res.n, res.t.data(), res.x.data(), res.y.data(), &qn, qt.data(),
                          qx.data(), qy.data(), &bn, cubicTypes.data(), cubicX.data(),
                          cubicY.data(), &on, out.t.data(), out.x.data(), out.y.data(), &oroom);
            if (st != 0) {
                std::printf("Bad status backtoqq %ld\n", long(st));
                return 2;
            }
            out.n = on;
            // A stroke lies over the other; by the table's sampled nesting
            // it could pass for a hole in it.
            orientcutcontours(&out.n, out.t.data(), out.x.data(), out.y.data(), 2 + 6 * (on + 1),
                              &st);
            if (st != 0)
                return 2;
        }
    }
    // This check guards the copy below: an empty or too long result leaves the caller's points and
    // count as they were.
    if (out.n < 1 || out.n > capacity)
        return 2;
    for (int i = 0; i < out.n; ++i) {
        types[i] = out.t[size_t(i)];
        x[i] = out.x[size_t(i)] / s;
        y[i] = out.y[size_t(i)] / s;
    }
    *count = out.n;
    return 0;
}

} // namespace

// The previous setting is returned so that a caller can put it back afterwards.
bool pivra_xdisconnector_test_writes(bool on)
{
    const bool previous = testWrites;
    testWrites = on;
    return previous;
}

int pivra_xdisconnector(int format, int *count, int16_t *types, float *x, float *y, int capacity,
                        float *midx, float *midy, const int32_t *selected, int unit)
{
    // A null argument gives 2, like most failures further down; selected alone may be null and
    // then counts as no selection.
    int status = 2;
    if (count && types && x && y && midx && midy) {
        // A unit of 0 or less means no scaling.
        const float s = unit > 0 ? kBody / float(unit) : 1.0f;
        // The caller's arrays change only on success: the work runs on a
        // scaled copy, since dividing back is not exact in floats.
        status = runXdisc(format, count, types, x, y, capacity, *midx, *midy, selected, s);
    }
    std::printf("pivra_xdisconnector returning %ld\n", long(status));
    return status;
}
