/*
 * Finds the places where an outline changes its bending side or runs almost straight, and hands ZR
 * points with directions to a drawing callback. The BE functions and qq_turn_points walk the
 * contour table through markContours, the ZR functions filter point detail records through
 * markDetails, and both collect positions in a Markers that stops at the caller's capacity. The
 * geometry helpers take indices from 0 and call kernels that count from 1. The export first fits
 * spline tangents to a contour, then combines them with the chord directions of each point.
 */
#include "rwbturnpoints.h"

#include "rwbcharacter.h"
#include "rwbdetail.h"
#include "rwbgeometry.h"
#include "rwbkernels.h"
#include "rwblines.h"
#include "rwbpointsearch.h"
#include "rwbqueries.h"
#include "zovalloc.h"

#include <algorithm>
#include <cmath>

namespace {

// 10 degrees with pi taken as 3.1415.
const float kTurnLimit = 0.17452777777777778f;

// Positions written up to the capacity.
struct Markers {
    int capacity;
    float *x, *y;
    int *count;

    // Without output arrays the capacity becomes 0, so nothing is stored. The count is cleared
    // here, before the callers check their input, so an early return leaves it at 0.
    Markers(int cap, float *outx, float *outy, int *n)
        : capacity(outx && outy ? cap : 0), x(outx), y(outy), count(n)
    {
        *count = 0;
    }
    bool fits(int k) const { return *count + k <= capacity; }
    void add(float px, float py)
    {
        if (!fits(1))
            return;
        x[*count] = px;
        y[*count] = py;
        ++*count;
    }
    // A segment is shown only with both its ends.
    void addPair(float ax, float ay, float bx, float by)
    {
        // Room is checked for both points at once; otherwise a last free place would take a start
        // without its end.
        if (!fits(2))
            return;
        add(ax, ay);
        add(bx, by);
    }
};

// Geometry of the cubic whose start is point b (0-based).
int inflection(const float *x, const float *y, int b, float *t)
{
    // The kernels number points from 1, so the cubic starting at b = 0 is passed as s = 1.
    const int s = b + 1;
    int found;
    bezcoeffs(x, y, &s, &found, t);
    return found;
}

float totalTurn(const float *x, const float *y, int b)
{
    const int s = b + 1;
    float turn;
    bezstartangle(x, y, &s, &turn);
    return turn;
}

float tangentAt(const float *x, const float *y, int b, float t)
{
    const int s = b + 1;
    float a;
    beztangent(x, y, &s, &t, &a);
    return a;
}

float side(const float *x, const float *y, int p, int a, int b)
{
    // The callers use the sign of d as the side of the line a-b on which p lies, and its size as
    // the distance.
    float d, ux, uy;
    sidedist(&x[p], &y[p], &x[a], &y[a], &x[b], &y[b], &d, &ux, &uy);
    return d;
}

float angleDiff(float a, float b)
{
    float d;
    anglediff(&a, &b, &d);
    return d;
}

bool cubicAt(const int16_t *types, int b, int l)
{
    // The range test comes first, so the types are read only inside the contour.
    return b + 3 <= l && types[b + 1] == 14 && types[b + 2] == 14;
}

bool valid(int n, const int16_t *types, const float *x, const float *y)
{
    return n > 0 && types && x && y;
}

// Calls visit(markers, first, last, closed) for every contour of at least
// minPoints points; a contour reaching beyond the n points is left out.
template <typename Visit>
int markContours(int n, const int16_t *types, const float *x, const float *y,
                 const int16_t *table, int capacity, float *outx, float *outy, int *count,
                 int minPoints, Visit visit)
{
    Markers out(capacity, outx, outy, count);
    if (!table || !valid(n, types, x, y))
        return 0;
    for (int c = 0;; ++c) {
        int sense, nesting, f, l;
        // A nonzero status from the table is the only way out of the loop; the number of contours
        // is not needed beforehand.
        if (zr4poi0(table, c, &sense, &nesting, &f, &l) != 0)
            return 0;
        if (f >= 0 && f <= l && l < n && l - f + 1 >= minPoints)
            visit(out, f, l, f != l && samepoint(x, y, f, l));
    }
}

// Positions of the detail records that pick says are markers.
template <typename Pick>
int markDetails(int n, const int16_t *types, const float *x, const float *y,
                const int16_t *table, int capacity, float *outx, float *outy, int *count,
                Pick pick)
{
    Markers out(capacity, outx, outy, count);
    if (!table || !valid(n, types, x, y))
        return 1;
    ZrDetail *detail = zrdetail(&n, table, types, x, y);
    if (!detail)
        return 1;
    for (int k = 0; k < n; ++k)
        if (pick(detail[k]))
            out.add(detail[k].X, detail[k].Y);
    // The table made by zrdetail belongs to this function and is released once the positions are
    // copied out.
    freeptr(&detail);
    return 0;
}

struct Dir {
    float x = 0, y = 0;
};

Dir unitDir(const float *x, const float *y, int a, int b)
{
    float len;
    Dir d;
    dirlen(&x[a], &y[a], &x[b], &y[b], &len, &d.x, &d.y);
    return d;
}

float limited(float v)
{
    return std::clamp(v, -1.0f, 1.0f);
}

} // namespace

int qq_turn_points(int n, const int16_t *types, const float *x, const float *y,
                   const int16_t *table, int capacity, float *outx, float *outy, int *count)
{
    return markContours(n, types, x, y, table, capacity, outx, outy, count, 3,
                        [&](Markers &out, int f, int l, bool isClosed) {
        for (int k = f; k < l; ++k) {
            // An open contour has no point before its first one. The last point is outside the
            // loop: it repeats the start of a closed contour or ends an open one.
            if (types[k] == 14 || (k == f && !isClosed))
                continue;
            const int p = nextind(f, l, -1, k), q = nextind(f, l, 1, k);
            if (types[p] != 14 || types[q] != 14)
                continue;
            // Each control point is measured against the chord between its own neighbours.
            // Distances 5 and -3 multiply to -15, a change of side; a product of 0, from a flat
            // side, also goes on to the angle test.
            const int pp = nextind(f, l, -1, p), qq = nextind(f, l, 1, q);
            // Bending to the same side on both sides of k.
            if (side(x, y, p, pp, k) * side(x, y, q, k, qq) > 0)
                continue;
            const float in = std::atan2(y[k] - y[p], x[k] - x[p]);
            const float outgoing = std::atan2(y[q] - y[k], x[q] - x[k]);
            // A sharper bend at k is a corner and gets no marker.
            if (std::fabs(angleDiff(in, outgoing)) <= kTurnLimit)
                out.add(x[k], y[k]);
        }
    });
}

int qq_flat_segments(int n, const int16_t *types, const float *x, const float *y,
                     const int16_t *, int capacity, float *outx, float *outy, int *count)
{
    Markers out(capacity, outx, outy, count);
    if (!valid(n, types, x, y))
        return 0;
    // The contour table is not used: a control point less than 1 unit from the line through its
    // neighbours marks that segment. The bounds keep both neighbours inside the arrays.
    for (int c = 1; c + 1 < n; ++c)
        if (types[c] == 14 && std::fabs(side(x, y, c, c - 1, c + 1)) < 1)
            out.addPair(x[c - 1], y[c - 1], x[c + 1], y[c + 1]);
    return 0;
}

int be_turn_points(int n, const int16_t *types, const float *x, const float *y,
                   const int16_t *table, int capacity, float *outx, float *outy, int *count)
{
    return markContours(n, types, x, y, table, capacity, outx, outy, count, 4,
                        [&](Markers &out, int f, int l, bool isClosed) {
        for (int b = f; b <= l - 3; ++b) {
            if (!cubicAt(types, b, l))
                continue;
            float t;
            // An inflection inside the cubic is itself the turn point, and the join at b is then
            // not examined.
            if (inflection(x, y, b, &t)) {
                float px, py;
                const int s = b + 1;
                bezpoint(x, y, &s, &t, &px, &py);
                out.add(px, py);
                continue;
            }
            if (b == f && !isClosed)
                continue;
            // The cubic before b; before the first point that of the
            // closing point.
            const int p = nextind(f, l, -1, b), pp = nextind(f, l, -1, p);
            // The start of a closed contour is also its closing point l, so the cubic before it
            // begins at l - 3. With f = 0 and l = 12, b = 0 is compared with the cubic at 9, and b
            // = 3 with the one at 0.
            const int start = (b == f ? l : b) - 3;
            if (types[p] != 14 || types[pp] != 14 || start < f)
                continue;
            float tprev;
            // A previous cubic with an inflection has its own marker, and its total turn does not
            // tell which way it bends at the join.
            if (inflection(x, y, start, &tprev))
                continue;
            // Only cubics turning in opposite directions make a turn point of their join; a total
            // of 0 on either side does not count.
            if (totalTurn(x, y, start) * totalTurn(x, y, b) >= 0)
                continue;
            // The join must also be smooth: the tangent at the start of this cubic is compared
            // with that at the end of the previous one.
            const float d = angleDiff(tangentAt(x, y, b, 0), tangentAt(x, y, start, 1));
            if (std::fabs(d) < kTurnLimit)
                out.add(x[b], y[b]);
        }
    });
}

int be_flat_segments(int n, const int16_t *types, const float *x, const float *y,
                     const int16_t *table, int capacity, float *outx, float *outy, int *count)
{
    return markContours(n, types, x, y, table, capacity, outx, outy, count, 1,
                        [&](Markers &out, int f, int l, bool) {
        for (int i = f; i + 3 <= l; ++i) {
            float t;
            // The inflection test is needed beside the small total, since in an S-shaped cubic two
            // opposite bends can cancel.
            if (cubicAt(types, i, l) && !inflection(x, y, i, &t)
                && std::fabs(totalTurn(x, y, i)) < 0.1f)
                out.addPair(x[i], y[i], x[i + 3], y[i + 3]);
        }
    });
}

int zr_turn_points(int n, const int16_t *types, const float *x, const float *y,
                   const int16_t *table, int capacity, float *outx, float *outy, int *count)
{
    return markDetails(n, types, x, y, table, capacity, outx, outy, count,
                       [](const ZrDetail &d) { return d.infl == 1; });
}

int zr_flat_segments(int n, const int16_t *types, const float *x, const float *y,
                     const int16_t *table, int capacity, float *outx, float *outy, int *count)
{
    return markDetails(n, types, x, y, table, capacity, outx, outy, count,
                       [](const ZrDetail &d) { return d.islike != 0; });
}

int zr_contour_export(void *object, int contour, int first, int last, int, int, int sense,
                      int nesting, const int16_t *types, const float *x, const float *y,
                      const float *tx, const float *ty, ZrPointCallback callback)
{
    if (first < 0 || last < first || !types || !x || !y || !tx || !ty || !callback)
        return 101;
    // A sense of 0 counts as 1, and odd nesting reverses the sign. Sense -1 with nesting 1 thus
    // gives 1 for the points before the last.
    float sign = sense ? float(sense) : 1.0f;
    if (nesting % 2)
        sign = -sign;
    const bool isClosed = first != last && samepoint(x, y, first, last);
    for (int k = first; k <= last; ++k) {
        // The last point carries the opposite sign, so the callback can tell where the contour
        // ends. A contour of one point gets only this reversed sign.
        if (k == last)
            sign = -sign;
        Dir dir{1, 0}, out{1, 0};
        if (first != last) {
            // On a closed contour the neighbours wrap around. On an open one prev or next may lie
            // outside the range, so they are used only behind hasPrev and hasNext.
            const int prev = isClosed ? nextind(first, last, -1, k) : k - 1;
            const int next = isClosed ? nextind(first, last, 1, k) : k + 1;
            const bool hasPrev = isClosed || k > first, hasNext = isClosed || k < last;
            const Dir in = hasPrev ? unitDir(x, y, prev, k) : Dir();
            out = hasNext ? unitDir(x, y, k, next) : Dir();
            // The sum of two unit vectors points along their bisector: (1, 0) and (0, 1) give
            // (0.707, 0.707). A missing side adds nothing, and an exact reversal sums to 0 and
            // falls back to (1, 0).
            const float sx = in.x + out.x, sy = in.y + out.y, len = std::hypot(sx, sy);
            dir = len > 0 ? Dir{sx / len, sy / len} : Dir{1, 0};
            // Curve points keep an axis-parallel spline tangent exactly.
            const bool curve = types[k] == 14
                || (types[k] == 15
                    && ((hasPrev && types[prev] == 14) || (hasNext && types[next] == 14)));
            if (curve && (tx[k] == 0 || ty[k] == 0))
                dir = out = Dir{tx[k], ty[k]};
        }
        // Rounding in the division by len may carry a component just past 1, hence the limits. The
        // callback's result is ignored.
        callback(object, contour, k, types[k], x[k], y[k], limited(dir.x), limited(dir.y),
                 limited(out.x), limited(out.y), sign);
    }
    return 0;
}

int zr_points_export(RwbCharacter *record, void *object, ZrPointCallback callback)
{
    if (!record || !record->types || !record->x || !record->y)
        return 100;
    if (!callback)
        return 101;
    const int n = record->pointCount;
    if (n <= 0)
        return 0;
    // Room to spare past the points for the spline's end conditions.
    const int size = int(sizeof(float)) * (n + 10);
    float *work[6];
    bool ok = true;
    // The loop goes on after a failure so that every pointer is set before the release loop below
    // reads it.
    for (float *&w : work) {
        w = static_cast<float *>(zovmalloc(size));
        ok = ok && w;
    }
    const int contours = rwb_get_contour_count(record);
    for (int c = 0; ok && c < contours; ++c) {
        short sense = 0, nesting = 0;
        unsigned short points = 0;
        int first = 0;
        rwb_contour_access(record, c, 0, &sense, &nesting, nullptr, &points, &first);
        const int last = first + int(points) - 1;
        // A contour claiming points beyond the record's is left out.
        if (points == 0 || last >= n)
            continue;
        // fitcontour takes the range from 1, while the export below takes it from 0.
        const int f1 = first + 1, l1 = last + 1;
        fitcontour(&f1, &l1, record->types, record->x, record->y, work[0], work[1], work[2],
                   work[3], work[4], work[5]);
        // The first two work arrays hold the tangents. They are reused for each contour, so the
        // export has to run before the next fit.
        zr_contour_export(object, c, first, last, first, last, sense, nesting, record->types,
                          record->x, record->y, work[0], work[1], callback);
    }
    for (float *&w : work)
        zovfree(&w);
    return ok ? 0 : 100;
}
