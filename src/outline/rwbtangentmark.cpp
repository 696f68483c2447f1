/*
 * Marks smooth points of Bezier outlines, moves a contour's start, and runs the stem shift over a
 * whole outline. The shift turns the Bezier points into points lying on the curves, scales those,
 * derives a new contour table from the result and fits control points back to it. Each stage runs
 * only if the one before returned 0, and the finished points are copied to the caller last. Points
 * count from 1 in marking and start moving, and from 0 in rebuilding the curves.
 */
#include "rwbtangentmark.h"

#include "rwbcontours.h"
#include "rwbdetail.h"
#include "rwbgeometry.h"
#include "rwbkernels.h"
#include "rwblines.h"
#include "stemscaling.h"
#include "stemservices.h"
#include "zovalloc.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The contours of a table whose points lie in 1..npoints, 1-based.
template <class F> void eachContour(const int16_t *table, F &&visit)
{
    int contours = 0, npoints = 0;
    contourcount(table, &contours, &npoints);
    for (int c = 1; c <= contours; ++c) {
        int sense, nesting, first, last, status = 0;
        zr4poi(table, &c, &sense, &nesting, &first, &last, &status);
        // A contour with a bad status or a range outside the table's points is passed over, so
        // visitors can index the arrays without testing again.
        if (status == 0 && first >= 1 && last >= first && last <= npoints)
            visit(first, last, npoints, sense, nesting);
    }
}

} // namespace

// Old marks are dropped and set afresh from the geometry, so the function can be repeated after
// points have moved. The first point of a contour is not visited; its join is judged at the last
// point.
int marktangents(int16_t *types, const float *x, const float *y, const int16_t *table)
{
    eachContour(table, [&](int f, int l, int npoints, int, int) {
        for (int k = f + 1; k <= l; ++k) {
            int16_t &type = types[k - 1];
            if (type == 15)
                type = 13;
            // The last point repeats the first, so the point after it is f + 1. In a contour 1..7,
            // point 7 has point 2 as its next neighbour.
            const int next = k < l ? k + 1 : f + 1;
            // A join of two straight lines stays 13 however flat it is: at least one neighbour
            // must be a control point.
            if (type != 13 || (types[k - 2] != 14 && types[next - 1] != 14))
                continue;
            // The outgoing side of the closing point is measured from the contour's first point,
            // where the next segment really begins.
            const int m = k < l ? k : f;
            float angle;
            if (pointanglein(types, x, y, &k, &m, &npoints, &angle) == 0 &&
                angle * 180 / 3.1415f < 5)
                type = 15;
        }
    });
    return 0;
}

int marktangentpoints(int16_t *types, const float *x, const float *y, int n)
{
    if (n <= 0)
        return 0;
    const int capacity = 10000;
    // Only the contour ranges are walked; the table lives on the stack
    // unless the allocation failure hook counts allocations.
    int16_t local[capacity];
    int16_t *table = local;
    if (zovAllocFailArmed()) {
        table = static_cast<int16_t *>(zovmalloc(capacity * sizeof(int16_t)));
        if (!table)
            return 100;
    }
    int status = 0;
    contourranges(types, x, y, &n, table, &capacity, &status);
    // The table holds usable ranges only after status 0; otherwise the types are left unmarked and
    // the status is returned.
    if (status == 0)
        marktangents(types, x, y, table);
    if (table != local)
        zovfree(&table);
    return status;
}

int movestart(const int *first, const int *last, int16_t *types, float *x, float *y)
{
    const int f = *first, l = *last;
    // Only a contour whose ends coincide exactly can be turned, and one already closing at a
    // corner needs no move.
    if (f < 1 || l <= f || x[f - 1] != x[l - 1] || y[f - 1] != y[l - 1] || types[l - 1] == 13)
        return 0;
    const auto find = [&](int type) {
        for (int k = f + 1; k < l; ++k)
            if (types[k - 1] == type)
                return k;
        return 0;
    };
    int k = find(13);
    // A corner is the preferred start. A tangent point is taken only when there is no corner and
    // the contour does not already close at a tangent point.
    if (!k && types[l - 1] != 15)
        k = find(15);
    if (!k)
        return 0;
    // The start's 12 is a marker, not the kind of its join. The closing point's type replaces it
    // before the rotation, so that the old start keeps its real type inside the contour.
    types[f - 1] = types[l - 1];
    // The rotations take the indices of the arrays passed: from 0.
    const int lo = f - 1, hi = l - 2, at = k - 1;
    // The duplicate closing point stays out of the rotation. With the contour 1..5 and k = 3,
    // points 1..4 become 3, 4, 1, 2, and point 5 is then rewritten as a copy of the new start.
    irotate(&lo, &hi, &at, types);
    frotate(&lo, &hi, &at, x);
    frotate(&lo, &hi, &at, y);
    // The closing point must take the new start's type before that is overwritten with 12.
    types[l - 1] = types[f - 1];
    x[l - 1] = x[f - 1];
    y[l - 1] = y[f - 1];
    types[f - 1] = 12;
    return 0;
}

namespace {

// One point triple of the stem shift's work storage.
struct Triple {
    int16_t *types = nullptr;
    float *x = nullptr, *y = nullptr;
    bool make(int n)
    {
        types = ttCallocArray<int16_t>(unsigned(n));
        x = ttCallocArray<float>(unsigned(n));
        y = ttCallocArray<float>(unsigned(n));
        return types && x && y;
    }
    void copyTo(int16_t *t, float *px, float *py, int n) const
    {
        std::memcpy(t, types, sizeof(int16_t) * size_t(n));
        std::memcpy(px, x, sizeof(float) * size_t(n));
        std::memcpy(py, y, sizeof(float) * size_t(n));
    }
    ~Triple()
    {
        zovfree(&types);
        zovfree(&x);
        zovfree(&y);
    }
};

const int kShiftCapacity = 30000;

} // namespace

int stemshift(const int *control, const int16_t *table, int16_t *types, float *x, float *y,
              int *n, const int *, float *out1, float *out2, const float *sx, const float *sy,
              const float *cx, const float *cy, const float *unit)
{
    int contours = 0, npoints = 0;
    contourcount(table, &contours, &npoints);
    if (*n <= 0 || npoints <= 0)
        return 0;
    if (*n > kShiftCapacity || npoints > kShiftCapacity)
        return RWB_KERNEL_FULL;
    if (npoints > *n)
        return 101; // contours beyond the caller's points
    std::vector<int> senses(size_t(contours) + 1, 0), nestings(size_t(contours) + 1, 0);
    for (int c = 0; c < contours; ++c) {
        int first, last;
        zr4poi0(table, c, &senses[size_t(c)], &nestings[size_t(c)], &first, &last);
    }
    // The capacity of the rebuilt table in words: three contours give 6 * 3 + 2 = 20.
    int tableWords = 6 * contours + 2;
    int16_t *shiftedTable = ttCallocArray<int16_t>(unsigned(tableWords));
    Triple zr, shifted, be;
    int status = 100;
    if (shiftedTable && zr.make(kShiftCapacity) && shifted.make(kShiftCapacity) &&
        be.make(kShiftCapacity)) {
        const float scale = 1.0f;
        int count = 0;
        bezr121(table, &scale, types, x, y, zr.types, zr.x, zr.y, &kShiftCapacity, &count,
                &status);
        if (status == 0) {
            // The scaling works on a copy; the unshifted points in zr are needed later to tell
            // which segments moved.
            zr.copyTo(shifted.types, shifted.x, shifted.y, count);
            *out1 = *out2 = 0;
            // No zones, no zone mode, the engine's own mode word, side
            // bearings scaled with x.
            const int plain = 1, zoneMode = 0, advanceMode = 0, zoneCount = 0;
            const float zoneDepth = 0;
            stemrecog2(control, shifted.types, shifted.x, shifted.y, &count, out1, out2,
                       senses.data(), nestings.data(), sx, sy, &zoneDepth, nullptr, &zoneCount,
                       cx, cy, &plain, &zoneMode, &advanceMode, &status, unit);
            // The scaling's memory failures (a table, the scratch) are this
            // library's own.
            if (status == 1 || status == 2)
                status = 100;
        }
        // The old table describes the points before the shift, so the ranges are derived again
        // from the shifted ones.
        if (status == 0)
            fkhzr_(shifted.types, shifted.x, shifted.y, &count, shiftedTable, &tableWords,
                   &status);
        // The result goes to be, not to the caller's arrays, because those still supply the
        // original control points for segments that hardly moved.
        if (status == 0)
            status = zrdetail_contours(shiftedTable, shifted.types, shifted.x, shifted.y,
                                       zr.types, zr.x, zr.y, types, x, y, be.types, be.x, be.y);
        if (status == 0) {
            be.copyTo(types, x, y, count);
            *n = count;
        }
    }
    zovfree(&shiftedTable);
    return status;
}

namespace {

bool movedAtMostOne(const float *x, const float *y, const float *x0, const float *y0, int b)
{
    // Each axis is tested by itself: a shift of (1, -1) still counts as unmoved, (1.5, 0) does
    // not. The negated comparison makes a NaN count as moved.
    for (int i = b; i <= b + 3; ++i)
        if (!(std::fabs(x[i] - x0[i]) <= 1 && std::fabs(y[i] - y0[i]) <= 1))
            return false;
    return true;
}

// The control points of the cubic through the four points from b (0-based)
// that leaves along (ax, ay) and arrives along (ex, ey).
void fitSegment(const float *x, const float *y, int b, float ax, float ay, float ex, float ey,
                float *c1x, float *c1y, float *c2x, float *c2y)
{
    const int three = 3;
    float apexX, apexY, shoulder, dev;
    // The fallback below relies on end directions of unit length. For a chord from (0, 0) to (90,
    // 0) with both directions (0.6, 0.8), the handles are 30 long and the control points (18, 24)
    // and (72, -24).
    if (fitbezier(&three, x + b, y + b, &ax, &ay, &ex, &ey, &apexX, &apexY, &shoulder, &dev)) {
        const float vx = apexX - x[b], vy = apexY - y[b];
        const float dx = x[b + 3] - x[b], dy = y[b + 3] - y[b];
        bezhandles(&x[b], &y[b], &vx, &vy, &shoulder, &dx, &dy, c1x, c1y, c2x, c2y);
        return;
    }
    // Tangent lines that do not meet: handles a third of the chord along
    // the end directions.
    const float third = std::hypot(x[b + 3] - x[b], y[b + 3] - y[b]) / 3;
    *c1x = x[b] + third * ax;
    *c1y = y[b] + third * ay;
    *c2x = x[b + 3] - third * ex;
    *c2y = y[b + 3] - third * ey;
}

} // namespace

// Walks each contour from point to point and writes every result at the index of its source, so
// all the arrays must number the points alike.
int zrdetail_contours(const int16_t *table, const int16_t *types, const float *x, const float *y,
                      const int16_t *, const float *x0, const float *y0, const int16_t *,
                      const float *bx, const float *by, int16_t *outTypes, float *outX,
                      float *outY)
{
    int contours = 0, npoints = 0;
    contourcount(table, &contours, &npoints);
    if (npoints <= 0)
        return 0;
    if (npoints == 1) {
        outTypes[0] = types[0];
        outX[0] = x[0];
        outY[0] = y[0];
        return 0;
    }
    ZrDetail *detail = zrdetail(&npoints, table, types, x, y);
    if (!detail)
        return 100;
    const auto put = [&](int i, int type, float px, float py) {
        outTypes[i] = int16_t(type);
        outX[i] = px;
        outY[i] = py;
    };
    for (int c = 0; c < contours; ++c) {
        int sense, nesting, f, l;
        // The output entries of a skipped contour are not written and keep what the caller put
        // there.
        if (zr4poi0(table, c, &sense, &nesting, &f, &l) || f < 0 || l < f || l >= npoints)
            continue;
        put(f, types[f], x[f], y[f]);
        int b = f;
        while (b < l) {
            // The bound keeps b + 3 inside the contour: with l = 3 a curve can start at 0 but not
            // at 1.
            if (b < l - 2 && types[b + 1] == 14 && types[b + 2] == 14) {
                if (movedAtMostOne(x, y, x0, y0, b)) {
                    // A segment that hardly moved gets its original Bezier points back, end point
                    // included, which avoids the drift of a new fit.
                    put(b + 1, 14, bx[b + 1], by[b + 1]);
                    put(b + 2, 14, bx[b + 2], by[b + 2]);
                    put(b + 3, 13, bx[b + 3], by[b + 3]);
                } else {
                    // The curve leaves along the outgoing direction of its first point and arrives
                    // along the incoming direction of its last, so a corner at either end keeps
                    // its two sides apart.
                    const ZrDetail &s = detail[b], &e = detail[b + 3];
                    float c1x, c1y, c2x, c2y;
                    fitSegment(x, y, b, s.caus, s.saus, e.cein, e.sein, &c1x, &c1y, &c2x, &c2y);
                    put(b + 1, 14, c1x, c1y);
                    put(b + 2, 14, c2x, c2y);
                    put(b + 3, 13, x[b + 3], y[b + 3]);
                }
                b += 3;
            } else {
                // Any other step ends in a 13, whatever the type was, so marks of 15 are gone
                // after this point until marktangents sets them again.
                put(b + 1, 13, x[b + 1], y[b + 1]);
                ++b;
            }
        }
    }
    freeptr(&detail);
    return 0;
}
