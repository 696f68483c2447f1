/*
 * Finds a cut line for a glyph outline, cuts the points along it and puts the result over the
 * caller's arrays. pivra_idisconnector gets the line's ends from guideline hits, two selected
 * points or a drag, and then goes by format. ZR points go straight to the cutting kernel, BE
 * points through ZR and back, and QQ points through BE and from there the same way. Every stage
 * works on local copies, so the caller's points change at the very end, once the cut and the
 * conversions have succeeded. Point types steer it all: 12 starts a contour, 13 is a corner, 14 a
 * curve or control point, 15 a smooth point.
 */
#include "idiscondriver.h"

#include "backtobe.h"
#include "betozr.h"
#include "idisconcut.h"
#include "idisconnector.h"
#include "lineservices.h"
#include "pointarrays.h"
#include "rwbcontours.h"
#include "rwbdetail.h"
#include "rwbgeometry.h"
#include "rwbguideadjust.h"
#include "rwbguidelines.h"
#include "rwbkernels.h"
#include "rwbtangentmark.h"
#include "rwbzrprepare.h"
#include "sfntimplied.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A contour table takes two words and six more for each contour, so 10000 words hold 1666 contours
// and the 1002 words of the work tables hold 166.
constexpr int kTableWords = 10000;
constexpr int kWorkTableWords = 1002;
constexpr int kWorkContours = 1000;
// Bounds the work points of the BE and QQ paths; a ZR outline is cut at the caller's own capacity.
constexpr int kWorkLimit = 30000;
// Room for the points one cut adds (cut points, overlap) with much to spare.
constexpr int kCutRoom = 256;
constexpr float kBody = 15000.0f;

// The coordinates are sized from t, so t has to stay declared before x and y. At least one entry
// is taken, which gives the kernels an address even for a count of 0.
struct Points {
    std::vector<int16_t> t;
    std::vector<float> x, y;
    explicit Points(int n) : t(size_t(std::max(n, 1))), x(t.size()), y(t.size()) {}
};

// Storage whose elements are left as they come, for a result the kernels
// fill from the front: the caller's capacity, of which a cut uses a small
// part, is not cleared on every cut.
template <class T> struct Uncleared : std::allocator<T> {
    // Keeps a container that rebinds its allocator on this type instead of falling back to
    // std::allocator, whose construction clears the elements.
    template <class U> struct rebind {
        using other = Uncleared<U>;
    };
    Uncleared() = default;
    template <class U> Uncleared(const Uncleared<U> &) {}
    // Without parentheses or braces a number is default-initialised, that is, left indeterminate.
    // Elements made this way must be written before they are read.
    template <class U> void construct(U *p) { ::new (static_cast<void *>(p)) U; }
    template <class U, class... A> void construct(U *p, A &&...a)
    {
        ::new (static_cast<void *>(p)) U(std::forward<A>(a)...);
    }
};

// Past the count a cut reports, the entries are indeterminate; readers have to stop at that count.
struct ResultPoints {
    std::vector<int16_t, Uncleared<int16_t>> t;
    std::vector<float, Uncleared<float>> x, y;
    explicit ResultPoints(int n) : t(size_t(std::max(n, 1))), x(t.size()), y(t.size()) {}
};

// Six values per point, filled by fitAll and read by the cut. idiscobezier afterwards lends the
// same arrays to the conversion back, which ends their life as fit data.
struct Fit {
    std::vector<float> f[6];
    explicit Fit(int n)
    {
        for (auto &v : f)
            v.assign(size_t(std::max(n, 1)), 0.0f);
    }
};

// The last point of every contour of the table, or false when there are
// more than room contours.
bool contourEnds(const int16_t *table, int room, std::vector<int> *ends)
{
    // The ends are 1-based point numbers. A table without contours succeeds with an empty list; a
    // failed lookup can leave the list partly filled, so it must not be used after false.
    const int nc = rwbContourTotal(table);
    if (nc < 0 || nc > room)
        return false;
    ends->assign(size_t(nc), 0);
    for (int k = 1; k <= nc; ++k) {
        int sense = 0, nesting = 0, first = 0, last = 0, st = 0;
        zr4poi(table, &k, &sense, &nesting, &first, &last, &st);
        if (st != 0)
            return false;
        (*ends)[size_t(k - 1)] = last;
    }
    return true;
}

// Takes each contour to begin right after the one before: ends 5 and 12 give the ranges 1 to 5 and
// 6 to 12. The ends must therefore belong to the very points passed in.
void fitAll(const std::vector<int> &ends, const int16_t *types, const float *x, const float *y,
            Fit &fit)
{
    for (size_t k = 0; k < ends.size(); ++k) {
        const int first = k == 0 ? 1 : ends[k - 1] + 1, last = ends[k];
        fitcontour(&first, &last, types, x, y, fit.f[0].data(), fit.f[1].data(), fit.f[2].data(),
                   fit.f[3].data(), fit.f[4].data(), fit.f[5].data());
    }
}

// The cut of ZR points into result, the starts then moved to corners.
template <class Result>
int cutZr(int op, int pick, const float *ax, const float *ay, const float *bx, const float *by,
          int overlap, int *count, int capacity, const int16_t *types, const float *x,
          const float *y, const std::vector<int> &ends, Fit &fit, Result &result)
{
    const int nc = int(ends.size());
    // Every contour is flagged as taking part in the cut.
    std::vector<int> flags(size_t(std::max(nc, 1)), 1);
    int st = 0;
    // count goes in as the number of input points and comes back as the number of result points,
    // so callers set it before the call and read the result's size from it.
    idiscon_c(&op, &pick, ax, ay, bx, by, &overlap, count, &capacity, types, x, y, &nc,
              ends.data(), flags.data(), result.t.data(), result.x.data(), result.y.data(),
              fit.f[0].data(), fit.f[1].data(), fit.f[2].data(), fit.f[3].data(),
              fit.f[4].data(), fit.f[5].data(), &st);
    // Runs after a successful cut alone, since count and the result arrays describe an outline
    // only then.
    if (st == 0)
        restartcontours(count, result.t.data(), result.x.data(), result.y.data());
    return st;
}

} // namespace

int restartcontours(const int *count, int16_t *types, float *x, float *y)
{
    int f = 1;
    while (f <= *count) {
        // l is 1-based, so types[l] is the point after l; the bound is tested first to keep that
        // read inside the arrays. Types 12 13 13 12 13 give the contours 1 to 3 and 4 to 5, the
        // second too short to turn.
        int l = f;
        while (l < *count && types[l] != 12)
            ++l;
        // Fewer than three points have no corner to move to.
        if (l - f >= 2)
            restartcontour(&f, &l, types, x, y);
        f = l + 1;
    }
    return 0;
}

// The return value is 0 even on failure, so callers must test status. It is set to 1 at the start
// and cleared at the end, which makes each early return a failure with newCount untouched.
int idiscobezier(const int *operation, const int *overlap, const float *ax, const float *ay,
                 const float *bx, const float *by, const int16_t *table, const int *count,
                 const int16_t *types, const float *x, const float *y, const int *capacity,
                 int *newCount, int16_t *rtypes, float *rx, float *ry, const int *rcapacity,
                 const float *tolerance, int *status)
{
    *status = 1;
    if (*count <= 0 || *capacity <= 0)
        return 0;
    // Ten ZR points are allowed per point of capacity: 500 gives 5000, and from 3000 on it stays
    // at 30000. The inner minimum keeps the product from overflowing.
    const int limit = std::min(10 * std::min(*capacity, kWorkLimit), kWorkLimit);
    // The work arrays are sized by what the outline needs within the
    // limit, not cleared at the limit on every cut: a record's capacity
    // runs to tens of thousands of points. The ZR form is first tried in
    // a few times the BE points, and again at the limit when it is full.
    const float one = 1.0f;
    int zn = 0, st = 0;
    int zroom = std::min(limit, 4 * *count + 1024);
    Points zr(zroom);
    betozrnostpcor_(table, &one, types, x, y, zr.t.data(), zr.x.data(), zr.y.data(), &zroom, &zn,
                    &st);
    // Only a full buffer is worth another try; other failures would come back the same. 100 BE
    // points start with room for 1424 at most.
    if (st == RWB_KERNEL_FULL && zroom < limit) {
        zroom = limit;
        zr = Points(zroom);
        zn = 0;
        betozrnostpcor_(table, &one, types, x, y, zr.t.data(), zr.x.data(), zr.y.data(), &zroom,
                        &zn, &st);
    }
    if (st != 0 || zn <= 0)
        return 0;
    // A cut adds a handful of points: beyond zn + kCutRoom the limit is
    // reached only where it was before.
    const int w = std::min(limit, zn + kCutRoom);
    Points res(w);
    Fit fit(w);
    // The cut is told that there is room for w points, which can exceed the first buffer: with
    // room for 1424 and 1300 points used, w is 1556 if the limit allows it. The ZR arrays grow to
    // match.
    if (zroom < w) {
        for (auto *v : {&zr.x, &zr.y})
            v->resize(size_t(w), 0.0f);
        zr.t.resize(size_t(w), 0);
    }
    std::vector<int16_t> ztable(kWorkTableWords), rtable(kWorkTableWords);
    // Only the contour ranges of the ZR form are read.
    contourranges(zr.t.data(), zr.x.data(), zr.y.data(), &zn, ztable.data(), &kWorkTableWords, &st);
    if (st != 0)
        return 0;
    std::vector<int> ends;
    if (!contourEnds(ztable.data(), kWorkContours, &ends))
        return 0;
    // Relabelling works on contour ranges and so needs the first table; the merge after it can
    // drop points, which makes that table and its ends stale.
    for (size_t k = 0; k < ends.size(); ++k) {
        const int first = k == 0 ? 1 : ends[k - 1] + 1, last = ends[k];
        relabeltangents(&first, &last, zr.t.data(), zr.x.data(), zr.y.data());
    }
    mergeclosepoints(&zn, zr.t.data(), zr.x.data(), zr.y.data(), &one);
    // Ranges and ends are taken again from the merged points, before the fit and the cut that rely
    // on them.
    contourranges(zr.t.data(), zr.x.data(), zr.y.data(), &zn, ztable.data(), &kWorkTableWords, &st);
    if (st != 0 || !contourEnds(ztable.data(), kWorkContours, &ends))
        return 0;
    fitAll(ends, zr.t.data(), zr.x.data(), zr.y.data(), fit);
    int rn = zn;
    st = cutZr(*operation, 1, ax, ay, bx, by, *overlap, &rn, w, zr.t.data(), zr.x.data(),
               zr.y.data(), ends, fit, res);
    if (st != 0) {
        std::printf("idiscobezier: status idiscon_c %ld\n", long(st));
        return 0;
    }
    // The cut changes the contours, so the result needs a table of its own for the way back.
    fkhzr_(res.t.data(), res.x.data(), res.y.data(), &rn, rtable.data(), &kWorkTableWords, &st);
    if (st != 0)
        return 0;
    int out = 0;
    // Gets the cut ZR points together with the BE outline as it was before the cut; the tolerance
    // governs the reuse of its points.
    backtobe_(&rn, rtable.data(), res.t.data(), res.x.data(), res.y.data(), table, types, x, y,
              count, rtypes, rx, ry, rcapacity, &out, fit.f[0].data(), fit.f[1].data(),
              fit.f[2].data(), fit.f[3].data(), fit.f[4].data(), fit.f[5].data(), tolerance, &st);
    if (st != 0 || out <= 0)
        return 0;
    *newCount = out;
    *status = 0;
    return 0;
}

// Makes implied points explicit, converts to BE, cuts there and converts back. The table passed in
// is not read, because the BE points get one of their own. As in idiscobezier, success shows in
// status and not in the return value.
int idiscoqq(const int *operation, const int *overlap, const float *ax, const float *ay,
             const float *bx, const float *by, const int16_t *table, const int *count,
             const int16_t *types, const float *x, const float *y, const int *capacity,
             int *newCount, int16_t *rtypes, float *rx, float *ry, const int *rcapacity,
             const float *tolerance, int *status)
{
    (void)table;
    *status = 1;
    if (*count <= 0 || *capacity <= 0)
        return 0;
    const int w = std::min(2 * std::min(*capacity, kWorkLimit), kWorkLimit);
    // The QQ points with their implied on-curve points made explicit.
    Points qq(w);
    // Must come before the copies, which would otherwise run past the work arrays.
    if (*count > w)
        return 0;
    std::copy(types, types + *count, qq.t.begin());
    std::copy(x, x + *count, qq.x.begin());
    std::copy(y, y + *count, qq.y.begin());
    int qn = *count;
    if (ttInsertImpliedPoints(&qn, qq.t.data(), qq.x.data(), qq.y.data(), &w) != 0)
        return 0;
    Points be(w), res(w);
    int bn = 0;
    if (qqtobe_points(qq.t.data(), qq.x.data(), qq.y.data(), &qn, be.t.data(), be.x.data(),
                      be.y.data(), &bn, &w)
            != 0
        || bn <= 0)
        return 0;
    std::vector<int16_t> btable(kWorkTableWords);
    int st = 0;
    fkhzr_(be.t.data(), be.x.data(), be.y.data(), &bn, btable.data(), &kWorkTableWords, &st);
    if (st != 0)
        return 0;
    int rn = 0;
    idiscobezier(operation, overlap, ax, ay, bx, by, btable.data(), &bn, be.t.data(), be.x.data(),
                 be.y.data(), &w, &rn, res.t.data(), res.x.data(), res.y.data(), &w, tolerance,
                 &st);
    if (st != 0)
        return 0;
    // Smooth points go back as plain corners, so that backtoqq meets no type 15; starts and
    // control points keep their types.
    for (int i = 0; i < rn; ++i)
        if (res.t[size_t(i)] == 15)
            res.t[size_t(i)] = 13;
    int out = 0;
    // Takes the explicit QQ points and the BE points made from them beside the cut result, so
    // neither set may be altered after the conversion above.
    if (backtoqq(&rn, res.t.data(), res.x.data(), res.y.data(), &qn, qq.t.data(), qq.x.data(),
                 qq.y.data(), &bn, be.t.data(), be.x.data(), be.y.data(), &out, rtypes, rx, ry,
                 rcapacity)
            != 0
        || out <= 0)
        return 0;
    *newCount = out;
    *status = 0;
    return 0;
}

int pivra_idisconnector(int format, int mode, const ZovGuidelines *guidelines,
                        const float *offset, const float *x1, const float *y1, const float *x2,
                        const float *y2, const int *overlap, int *count, const int *capacity,
                        int16_t *types, float *x, float *y, const int32_t *selected, int unit)
{
    if (format != 1 && format != 2 && format != 4) {
        std::printf("Unknown format %ld\n", long(format));
        return 2;
    }
    const int n = *count, cap = *capacity;
    if (n <= 0 || cap < n)
        return 1;
    std::vector<int16_t> table(kTableWords);
    int st = 0;
    // The cut and the conversions read the contour ranges alone.
    contourranges(types, x, y, &n, table.data(), &kTableWords, &st);
    if (st != 0)
        return 1;
    std::vector<int> ends;
    if (!contourEnds(table.data(), kTableWords, &ends))
        return 1;
    // The BE and QQ paths do not read these values, so one entry is enough for them.
    Fit fit(format == 1 ? cap : 1);
    if (format == 1)
        fitAll(ends, types, x, y, fit);
    float ax = 0, ay = 0, bx = 0, by = 0;
    if (mode == IDISC_GUIDELINE_CUT) {
        float gx1, gy1, gx2, gy2;
        // Guidelines lie offset to the right of the outline's coordinates: with an offset of 50, a
        // press at x 200 is looked up at 250, and the segment found is moved back by 50 below.
        if (!guidelines
            || guidelines_nearest_segment(guidelines, *x1 + *offset, *y1, &gx1, &gy1, &gx2, &gy2)
                < 0)
            return 0;
        gx1 -= *offset;
        gx2 -= *offset;
        int ids[kIdiscHits];
        float hx[kIdiscHits], hy[kIdiscHits];
        int nh = 0;
        for (int k = 0; k < int(ends.size()); ++k) {
            int sense, nesting, first, last;
            if (zr4poi0(table.data(), k, &sense, &nesting, &first, &last) != 0)
                continue;
            // All contours share one hit buffer, so each is offered what the earlier ones left.
            const int room = kIdiscHits - nh;
            int found = 0, cst = 0;
            if (format == 1) {
                // zr4poi0 counts from 0, while the ZR routine takes 1-based point numbers like
                // fitcontour.
                const int f = first + 1, l = last + 1;
                contourlinecuts(types, x, y, fit.f[0].data(), fit.f[1].data(), fit.f[2].data(), &f,
                                &l, &gx1, &gy1, &gx2, &gy2, ids + nh, hx + nh, hy + nh, &room,
                                &found, &cst);
            } else if (format == 2) {
                contourlinecuts_be(types, x, y, &first, &last, &gx1, &gy1, &gx2, &gy2, hx + nh,
                                   hy + nh, ids + nh, &room, &found, &cst);
            } else {
                contourlinecuts_qq(types, x, y, &first, &last, &gx1, &gy1, &gx2, &gy2, hx + nh,
                                   hy + nh, ids + nh, &room, &found, &cst);
            }
            if (cst == 1)
                continue;
            // nh is not advanced, so the hits of this contour are dropped and the next contour
            // writes over them.
            if (cst == 2) {
                std::printf("too many points of intersection for buffer\n");
                continue;
            }
            nh += found;
        }
        if (nh < 2) {
            std::printf("not enough intersections\n");
            return 0;
        }
        float d = 0;
        const int a = nearestguide(x1, y1, hx, hy, nh, &d);
        if (a < 0) {
            std::printf("no point found.\n");
            return 0;
        }
        ax = hx[a];
        ay = hy[a];
        const int sa = ids[a];
        // Moves the first hit far away so that the second search finds the next nearest one. Its
        // id was saved above, because two hits with the same id give no cut.
        hx[a] = hy[a] = 1000000.0f;
        const int b = nearestguide(x1, y1, hx, hy, nh, &d);
        if (b < 0 || ids[b] == sa) {
            std::printf("no digs between points of intersection\n");
            return 0;
        }
        bx = hx[b];
        by = hy[b];
        float lu, ux, uy, lv, vx, vy;
        dirlen(&ax, &ay, &bx, &by, &lu, &ux, &uy);
        dirlen(&ax, &ay, x1, y1, &lv, &vx, &vy);
        // Orders the ends so that the press lies on the negative side of the line from a to b.
        // With a at 0,0, b at 10,0 and a press at 5,3 the cross product is positive and the ends
        // are swapped; seen from 10,0 it is negative.
        if (ux * vy - uy * vx > 0) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
    } else if (mode == IDISC_POINT_CUT) {
        long chosen = 0;
        for (int i = 0; i < n; ++i) {
            // Start points do not count: a closed contour ends on its start, and one selected
            // place could otherwise be taken for two points.
            if (!selected || selected[i] == 0 || types[i] == 12)
                continue;
            if (chosen == 0) {
                ax = x[i];
                ay = y[i];
            } else if (chosen == 1) {
                bx = x[i];
                by = y[i];
            }
            // Counting goes on past two so that the message can give the real number; the first
            // two in array order become a and b.
            ++chosen;
        }
        if (chosen != 2) {
            std::printf("expected exactly two selected digs, got %ld.\n", chosen);
            return 0;
        }
    } else if (mode == IDISC_LINE_CUT) {
        ax = *x1;
        ay = *y1;
        bx = *x2;
        by = *y2;
    } else {
        return 1;
    }
    // The kernel's operation numbers differ from the modes: a guideline cut is 1 in both, but a
    // point cut is operation 3 and a line cut operation 2.
    const int op = mode == IDISC_GUIDELINE_CUT ? 1 : mode == IDISC_POINT_CUT ? 3 : 2;
    ResultPoints res(cap);
    const float tol = 10.0f;
    int rn = n;
    if (format == 1) {
        if (cutZr(op, 0, &ax, &ay, &bx, &by, *overlap, &rn, cap, types, x, y, ends, fit, res) != 0)
            return 1;
    } else if (format == 4) {
        int ist = 0;
        idiscoqq(&op, overlap, &ax, &ay, &bx, &by, table.data(), &n, types, x, y, &cap, &rn,
                 res.t.data(), res.x.data(), res.y.data(), &cap, &tol, &ist);
        if (ist != 0)
            return 1;
    } else {
        // The scaled coordinates live in a work copy: dividing back is not
        // exact in floats, and a failure leaves the caller's points alone.
        const float s = unit > 0 ? kBody / float(unit) : 1.0f;
        // BE coordinates are brought to the 15000 body for the cut: a unit of 1000 gives a factor
        // of 15, and a unit of 0 or less leaves them as they are.
        std::vector<float> sx(x, x + n), sy(y, y + n);
        for (int i = 0; i < n; ++i) {
            sx[size_t(i)] *= s;
            sy[size_t(i)] *= s;
        }
        ax *= s;
        ay *= s;
        bx *= s;
        by *= s;
        // The overlap is scaled like the points and truncated: 10 at a unit of 2048 becomes 73.
        const int ov = int(float(*overlap) * s);
        int ist = 0;
        idiscobezier(&op, &ov, &ax, &ay, &bx, &by, table.data(), &n, types, sx.data(), sy.data(),
                     &cap, &rn, res.t.data(), res.x.data(), res.y.data(), &cap, &tol, &ist);
        if (ist != 0)
            return 1;
        for (int i = 0; i < rn; ++i) {
            res.x[size_t(i)] /= s;
            res.y[size_t(i)] /= s;
        }
    }
    // Checked before the copy, which would otherwise write past the caller's arrays.
    if (rn <= 0 || rn > cap)
        return 1;
    std::copy(res.t.begin(), res.t.begin() + rn, types);
    std::copy(res.x.begin(), res.x.begin() + rn, x);
    std::copy(res.y.begin(), res.y.begin() + rn, y);
    *count = rn;
    // The cut and the conversion leave the smooth marks of a BE outline out of date, so they are
    // set from a table of the new points. If that table fails, the marks are skipped and the cut
    // still counts as done.
    if (format == 2) {
        contourranges(types, x, y, &rn, table.data(), &kTableWords, &st);
        if (st == 0)
            marktangents(types, x, y, table.data());
    }
    return 0;
}
