/*
 * Sets the direction and extreme bits in the point flags and counts what it finds. Both passes
 * walk each contour as a ring in which the last point stands in for the first, and copy the last
 * point's finished flags to the start at the end. Bits are only added to the other points, so
 * marks from one pass survive the next. Contours with an unusable range are skipped.
 */
#include "stemmarking.h"

#include "stemgeometry.h"

#include <cmath>

namespace {

// Unsigned, because the highest bit does not fit a signed 32-bit value; mark converts back after
// combining.
enum : uint32_t {
    kVerticalEnd = 0x1,
    kHorizontalEnd = 0x2,
    kSlantedEnd = 0x4,
    kXMin = 0x8,
    kXMax = 0x10,
    kYMin = 0x20,
    kYMax = 0x40,
    kConcave = 0x400000,
    kConvex = 0x8000000,
    kPassedUp = 0x10000000,
    kPassedDown = 0x20000000,
    kPassedRight = 0x40000000,
    kPassedLeft = 0x80000000,
};

// The contour's points first .. last lie inside the table, last after first.
bool contourRange(const StemPointTable *t, int c, int *first, int *last)
{
    contour_bounds(t->contourEnds, c, first, last);
    return *first >= 0 && *last > *first && *last < t->points.count;
}

void markStart(StemPointTable *t, int first, int last)
{
    int32_t *f = t->points.flags;
    // The marks of the last point carry over, but its type bits are replaced by the start bit.
    // This has to follow the marking of the contour, or the start would miss bits.
    f[first] = (f[last] & ~kStemTypeBits) | int32_t(kStemContourStart);
}

void mark(StemPointTable *t, int p, uint32_t bits)
{
    t->points.flags[p] = int32_t(uint32_t(t->points.flags[p]) | bits);
}

bool isCurve(const StemPointTable *t, int p) { return (t->points.flags[p] & kStemCurvePoint) != 0; }

// Marks point p as an extreme when its run turns back in one coordinate and
// goes on in the other.
void extremeAt(StemPointTable *t, int pred, int p, int succ, int sign, StemSegmentCounts *counts)
{
    const double *x = t->points.x, *y = t->points.y;
    const double dx1 = x[p] - x[pred], dx2 = x[succ] - x[p];
    const double dy1 = y[p] - y[pred], dy2 = y[succ] - y[p];
    // Steps (10, 5) then (-6, 7) turn in x and go on in y, so the point is an x extreme, and high
    // makes it a maximum. Walked downwards, (10, -5) then (-6, -7), the second half of the test
    // gives the same side. A zero step makes a product 0 and marks nothing.
    const bool high = (dx1 > 0 && dy1 > 0) || (dx2 < 0 && dy2 < 0);
    if (dx1 * dx2 < 0 && dy1 * dy2 > 0) {
        ++counts->xExtremes;
        const bool down = dy1 * sign < 0;
        if (high)
            mark(t, p, kXMax | (down ? kConcave | kPassedDown : kConvex | kPassedUp));
        else
            mark(t, p, kXMin | (down ? kConvex | kPassedDown : kConcave | kPassedUp));
    } else if (dy1 * dy2 < 0 && dx1 * dx2 > 0) {
        ++counts->yExtremes;
        const bool left = dx1 * sign < 0;
        if (high)
            mark(t, p, kYMax | (left ? kConvex | kPassedLeft : kConcave | kPassedRight));
        else
            mark(t, p, kYMin | (left ? kConcave | kPassedLeft : kConvex | kPassedRight));
    }
}

void classify(StemPointTable *t, int a, int b, double tolerance, StemSegmentCounts *counts)
{
    if (isCurve(t, a) || isCurve(t, b))
        return;
    const double dx = std::fabs(t->points.x[b] - t->points.x[a]);
    const double dy = std::fabs(t->points.y[b] - t->points.y[a]);
    uint32_t bit = kSlantedEnd;
    // Vertical is tested first, so a segment within the tolerance both ways counts as vertical. A
    // point between two segments collects the bits of both.
    if (dx <= tolerance) {
        bit = kVerticalEnd;
        ++counts->vertical;
    } else if (dy <= tolerance) {
        bit = kHorizontalEnd;
        ++counts->horizontal;
    } else {
        ++counts->slanted;
    }
    mark(t, a, bit);
    mark(t, b, bit);
}

} // namespace

void stemcounts_clear(StemSegmentCounts *counts) { *counts = StemSegmentCounts{}; }

int stemextremes(StemPointTable *t, StemParams *, StemSegmentCounts *counts)
{
    bool inRun = false;
    for (int c = 0; c < t->contourCount; ++c) {
        int first, last;
        if (!contourRange(t, c, &first, &last))
            continue;
        const int16_t cf = t->contourFlags[c];
        const int sign = ((cf & 4) && (cf & 1)) || ((cf & 8) && (cf & 2)) ? 1 : -1;
        auto visit = [&](int pred, int p, int succ) {
            const bool curve = isCurve(t, p);
            if (curve) {
                if (!inRun)
                    ++counts->curveRuns;
                extremeAt(t, pred, p, succ, sign, counts);
            }
            inRun = curve;
        };
        // A contour of its start and the repetition alone has nothing to turn.
        if (last - first >= 2) {
            // The last point's successor is first + 1, not first, which repeats it and would give
            // a zero step.
            visit(last - 1, last, first + 1);
            visit(last, first + 1, first + 2);
            for (int p = first + 2; p < last; ++p)
                visit(p - 1, p, p + 1);
        }
        markStart(t, first, last);
    }
    return 0;
}

int stemsegclass(StemPointTable *t, StemParams *params, StemSegmentCounts *counts)
{
    const double tolerance = params->axisTolerance;
    for (int c = 0; c < t->contourCount; ++c) {
        int first, last;
        if (!contourRange(t, c, &first, &last))
            continue;
        // This is the ring's first segment: for points 0 to 4 the pairs are 4-1, 1-2, 2-3 and 3-4.
        classify(t, last, first + 1, tolerance, counts);
        for (int p = first + 1; p < last; ++p)
            classify(t, p, p + 1, tolerance, counts);
        markStart(t, first, last);
    }
    return 0;
}
