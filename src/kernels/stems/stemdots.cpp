/*
 * Recognizes a round dot from the extremes of one contour and sets grid targets for its edges.
 * stemdot_test fills the four extreme points that stemdot_hint then expects, in the order top,
 * bottom, left, right. The hint rounds size and position to grid steps, ties the bottom or top to
 * a zone where one matches, and attaches the opposite edges.
 */
#include "stemdots.h"

#include "stemedgelinks.h"
#include "stemserifs.h"

#include <algorithm>
#include <cmath>

namespace {

enum : int32_t {
    kXMin = 0x8,
    kXMax = 0x10,
    kYMin = 0x20,
    kYMax = 0x40,
    kExtremes = kXMin | kXMax | kYMin | kYMax,
    kLinkedPoint = 0x10000,
    kZonePoint = 0x100000,
    kConvex = 0x8000000,
};

enum { kTop, kBottom, kLeft, kRight };

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. Values that are not finite give
// 0, and the clamp keeps the conversion to int in range.
int roundSteps(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5), -1e9, 1e9));
}

void tie(StemPointTable *t, int point, int zone)
{
    StemPointPart &p = t->points;
    // The partner field is about to hold a zone code, so the flag marking it as a linked point
    // must go.
    p.flags[point] = (p.flags[point] | kZonePoint) & ~kLinkedPoint;
    p.partner[point] = stemzone_code(zone);
}

} // namespace

int stemdot_test(StemPointTable *t, int first, int last, int points[4])
{
    for (int k = 0; k < 4; ++k)
        points[k] = -1;
    const StemPointPart &p = t->points;
    if (first < 0 || last >= p.count || last <= first)
        return 1007;
    int counter = 0;
    for (int i = first + 1; i <= last; ++i) {
        if (!(p.flags[i] & int32_t(kStemCurvePoint)))
            break;
        ++counter;
        // The last point stands for the first, so the extreme flags are read there and the index
        // stored is that of the first.
        const int q = i == last ? first : i;
        const int32_t f = p.flags[q];
        if (!(f & kExtremes))
            continue;
        if (!(f & kConvex))
            return 1007;
        points[f & kXMin ? kLeft : f & kXMax ? kRight : f & kYMin ? kBottom : kTop] = q;
    }
    // The loop stops at the first point off a curve, which leaves the counter short and rejects
    // the contour.
    if (counter != last - first)
        return 1007;
    for (int k = 0; k < 4; ++k)
        if (points[k] < 0)
            return 1007;
    const double *x = p.x, *y = p.y;
    const double w = std::fabs(x[points[kRight]] - x[points[kLeft]]);
    const double h = std::fabs(y[points[kTop]] - y[points[kBottom]]);
    // Written as a negated comparison so that NaN is rejected as well.
    if (!(std::fabs(w - h) <= 100))
        return 1007;
    if (!(std::fabs(y[points[kRight]] - y[points[kLeft]]) <= 100)
        || !(std::fabs(x[points[kTop]] - x[points[kBottom]]) <= 100))
        return 1007;
    return 0;
}

int stemdot_hint(StemEdgeList *xExtremes, StemEdgeList *yExtremes, StemPointTable *t, const StemParams *params,
                 const int points[4])
{
    const StemPointPart &p = t->points;
    for (int k = 0; k < 4; ++k)
        if (points[k] < 0 || points[k] >= p.count)
            return 0;
    if (!xExtremes->edges || !yExtremes->edges || xExtremes->count < 2 || yExtremes->count < 2)
        return 0;
    const double gx = stemgrid_step(params->hGridStep), gy = stemgrid_step(params->vGridStep);
    const double *x = p.x, *y = p.y;
    const double w = std::fabs(x[points[kRight]] - x[points[kLeft]]);
    const double h = std::fabs(y[points[kTop]] - y[points[kBottom]]);
    int nx = roundSteps(w / gx), ny = roundSteps(h / gy);
    // Nearly equal sides share their mean, so rounding cannot make the dot oval: 104 by 106 on a
    // step of 10 would give 10 and 11 steps, while the mean 105 gives 11 for both.
    if (std::fabs(w - h) < params->limitB) {
        const double m = (w + h) / 2;
        nx = roundSteps(m / gx);
        ny = roundSteps(m / gy);
    }
    const int bx = roundSteps(x[points[kLeft]] / gx), by = roundSteps(y[points[kBottom]] / gy);

    bool topTied = false;
    // The bottom has priority; the top is tried only when the bottom matches no zone.
    int z = stemzone_find(y[points[kBottom]], params, 375.0, 3);
    if (z >= 0) {
        tie(t, points[kBottom], z);
    } else {
        z = stemzone_find(y[points[kTop]], params, 375.0, 3);
        if (z >= 0) {
            tie(t, points[kTop], z);
            topTied = true;
        }
    }
    int status;
    if (!topTied) {
        yExtremes->edges[0].target = gy * by;
        status = axisedge_attach(t, yExtremes, 0, 1, ny, gy, 1);
    } else {
        // The top is placed ny steps above the rounded bottom, and the step count is negated
        // because the other edge lies below.
        yExtremes->edges[1].target = gy * (double(ny) + by);
        status = axisedge_attach(t, yExtremes, 1, 0, -ny, gy, 1);
    }
    if (status)
        return status;
    xExtremes->edges[0].target = gx * bx;
    return axisedge_attach(t, xExtremes, 0, 1, nx, gx, 1);
}
