/*
 * Snaps selected outline points to guidelines and finds the directions at two points of a ZR
 * outline. rwb_gl_adjust shifts x into drawing coordinates, lets guidelines_adjust_point move the
 * position, and shifts it back, either point by point or with one common displacement.
 * rwb_guideline_tangents picks a way round the contour, takes both directions from the detail
 * table, and replaces the one at a point that is not a curve point where its neighbour allows it.
 */
#include "guidelinedrivers.h"

#include "rwbcharacter.h"
#include "rwbdetail.h"
#include "rwbpointsearch.h"
#include "rwbselect.h"

#include <cmath>

namespace {

// A reference coordinate equal to this counts as not given; one such coordinate is enough to leave
// a rigid group where it is.
constexpr float kUnsetReference = -100000.0f;

// Unit direction from (x1, y1) to (x2, y2); (1, 0) when they lie closer
// than 0.1.
void dirlen(float x1, float y1, float x2, float y2, float *dx, float *dy)
{
    const float ex = x2 - x1, ey = y2 - y1;
    const float len = std::sqrt(ex * ex + ey * ey);
    // Written as a negated comparison so that a NaN length also ends in the fallback direction.
    if (!(len >= 0.1f)) {
        *dx = 1;
        *dy = 0;
        return;
    }
    *dx = ex / len;
    *dy = ey / len;
}

// A contour's start stands for its closing point, which carries the real
// type of that position.
int realType(const int16_t *types, int k, int first, int last)
{
    return k == first && types[k] == 12 ? types[last] : types[k];
}

} // namespace

int rwb_gl_adjust(RwbCharacter *rec, const ZovGuidelines *set, const ZovGlAdjustParam *param)
{
    if (!rec)
        return 0;
    // Added to x before the guidelines see it and taken off afterwards: with a bearing of 50 and a
    // minimum of 20, x = 100 is tried at 130, and a snap to 135 stores 105. y needs no shift.
    const float off = float(rwb_get_lsb(rec)) - rwb_get_xmin(rec);
    if (const int status = rwb_resize_points(rec, 0, 0))
        return status;
    const int n = rwb_get_point_count(rec);
    if (n <= 0)
        return 0;
    const int32_t *flags = rwb_selection(rec, RWB_SELECTION_GET);
    if (!flags || !set || !param)
        return 0;
    float *x = rwb_get_x(rec), *y = rwb_get_y(rec);
    const int16_t *types = rwb_get_types(rec);
    ZovGlIntersections *table = guidelines_adjust_prepare(set, param);

    float dx = 0, dy = 0;
    // From group 2 on the selection keeps its shape: the selected point nearest the reference is
    // snapped on a copy, and its displacement is applied to every selected point. Without a
    // reference or a nearest point the displacement stays 0.
    const bool rigid = param->group >= 2;
    if (rigid && param->referenceX != kUnsetReference && param->referenceY != kUnsetReference) {
        float dist = 0;
        const int k = nearestselected(flags, n, types, x, y, param->referenceX, param->referenceY, &dist);
        if (k >= 0) {
            float vx = x[k] + off, vy = y[k];
            guidelines_adjust_point(&vx, &vy, set, param, table);
            dx = (vx - off) - x[k];
            dy = vy - y[k];
        }
    }
    for (int i = 0; i < n; ++i) {
        if (!flags[i])
            continue;
        if (rigid) {
            x[i] += dx;
            y[i] += dy;
        } else {
            float vx = x[i] + off;
            guidelines_adjust_point(&vx, &y[i], set, param, table);
            x[i] = vx - off;
        }
    }
    guidelines_adjust_free(&table);
    return 0;
}

int rwb_guideline_tangents(int n, const int16_t *types, const float *x, const float *y, const int16_t *table,
                           int first, int second, float *firstDy, float *firstDx, float *secondDy,
                           float *secondDx)
{
    if (n <= 0 || !types || !x || !y || !table || first == second || first < 0 || second < 0 || first >= n
        || second >= n || !firstDy || !firstDx || !secondDy || !secondDx)
        return 2;
    int f1 = 0, l1 = -1, c1 = 0, f2 = 0, l2 = -1, c2 = 0;
    if (pointcontour(first, table, &f1, &l1, &c1) != 0 || l1 >= n)
        return 2;
    if (pointcontour(second, table, &f2, &l2, &c2) != 0 || l2 >= n)
        return 2;
    const int tFirst = realType(types, first, f1, l1);
    const int tSecond = realType(types, second, f2, l2);
    // One curve point is required, so below at most one of the two is not a curve point, and the
    // else-if misses no case.
    if (tFirst != 14 && tSecond != 14)
        return 1;
    // The detail table is made only now and checked: a contour table it
    // cannot use gives no records to read.
    ZrDetail *detail = zrdetail(&n, table, types, x, y);
    if (!detail)
        return 2;

    const int count = l2 - f2 + 1, d = 2 * (second - first);
    // Picks the shorter way round from first to second, -1 meaning against the point order. With
    // count 9, going from point 1 to 7 gives d = 12 > 9 and s = -1, while 1 to 4 gives d = 6 and s
    // = 1.
    const int s = ((d > 0 && d > count) || (d < 0 && -d <= count)) ? -1 : 1;
    *firstDy = float(s) * detail[first].S;
    *firstDx = float(s) * detail[first].C;
    *secondDy = float(s) * detail[second].S;
    *secondDx = float(s) * detail[second].C;

    // A closed contour's first and last point coincide, so walking past
    // either end goes on from the other one's neighbour.
    auto next = [](int k, int f, int l) { return k >= l ? f + 1 : k + 1; };
    auto prev = [](int k, int f, int l) { return k <= f ? l - 1 : k - 1; };
    if (tFirst != 14) {
        // The neighbour lies ahead of first on the chosen way, so the chord to it already points
        // along the walk and is not multiplied by s.
        const int m = s > 0 ? next(first, f1, l1) : prev(first, f1, l1);
        // A contour of a single point can yield a neighbour outside the arrays; the table's
        // direction then stands.
        if (m >= 0 && m < n) {
            const int tm = realType(types, m, f1, l1);
            if (tm != 14)
                dirlen(x[first], y[first], x[m], y[m], firstDx, firstDy);
            else if (tFirst == 13 && s < 0 && m >= 1) {
                *firstDy = -detail[m].G;
                *firstDx = -detail[m - 1].G;
            }
        }
    } else if (tSecond != 14) {
        // Here the neighbour comes before second on the walk, and the chord runs from it to
        // second, so both results follow the same way round.
        const int m = s > 0 ? prev(second, f2, l2) : next(second, f2, l2);
        if (m >= 0 && m < n) {
            const int tm = realType(types, m, f2, l2);
            if (tm != 14)
                dirlen(x[m], y[m], x[second], y[second], secondDx, secondDy);
            else if (tSecond == 13 && s > 0 && m >= 1) {
                *secondDy = detail[m].G;
                *secondDx = detail[m - 1].G;
            }
        }
    }
    // No return lies between making the detail table and this release; a new early exit in between
    // would have to free it too.
    freeptr(&detail);
    return 0;
}
