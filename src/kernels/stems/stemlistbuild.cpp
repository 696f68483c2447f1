/*
 * Gathers the results of a recognition into one flat stem list. One pass over the point flags
 * fills the lists of extremes, peaks and slanted pairs; the rows of the work tables are then
 * counted against the list's room, the axis rows reordered in place, and all rows written through
 * one shared output index. Stems therefore lie grouped by kind in the order 1, 2, 5, 8, 9, 10, 11,
 * and the counters tell how many each group has. The capacity check must precede the writing,
 * which tests no bounds itself.
 */
#include "stemlistbuild.h"

#include "rwbgeometry.h"

#include <cmath>
#include <utility>

namespace {

// The first matching flag decides, so a point flagged both corner and curve gives 13. A point with
// none of the three gives 12.
int16_t pointType(int32_t flags)
{
    if (flags & int32_t(kStemCornerPoint))
        return 13;
    if (flags & int32_t(kStemCurvePoint))
        return 14;
    if (flags & int32_t(kStemTangentPoint))
        return 15;
    return 12;
}

void append(int *points, double *xs, double *ys, int &count, int i, double x, double y)
{
    points[count] = i;
    xs[count] = x;
    ys[count] = y;
    ++count;
}

// In each run of rows with the same first edge, the row whose second edge
// is longest along the axis (the earliest on ties) trades its second edge
// with the run's first row.
void reorder(StemAxisRows &rows, int count, int along)
{
    // Only neighbouring rows form a run. If three rows share first edge 1, 2 and their second
    // edges measure 20, 50 and 50, the second row's edge goes to the front and the 20 takes its
    // place. Points 0 and 1 stay put because they are equal throughout the run.
    for (int start = 0; start < count;) {
        int end = start + 1;
        while (end < count && rows.p[0][end] == rows.p[0][start] && rows.p[1][end] == rows.p[1][start])
            ++end;
        int best = start;
        double longest = std::fabs(rows.c[4 + along][start] - rows.c[6 + along][start]);
        for (int r = start + 1; r < end; ++r) {
            const double len = std::fabs(rows.c[4 + along][r] - rows.c[6 + along][r]);
            if (len > longest) {
                longest = len;
                best = r;
            }
        }
        if (best != start) {
            for (int k = 2; k < 4; ++k)
                std::swap(rows.p[k][start], rows.p[k][best]);
            for (int k = 4; k < 8; ++k)
                std::swap(rows.c[k][start], rows.c[k][best]);
        }
        start = end;
    }
}

// The sign is dropped so that distances from opposite sides add up instead of cancelling when the
// caller averages them.
float distanceFromLine(double px, double py, double ax, double ay, double bx, double by)
{
    const float Px = float(px), Py = float(py), Ax = float(ax), Ay = float(ay), Bx = float(bx), By = float(by);
    float d = 0, ux = 0, uy = 0;
    sidedist(&Px, &Py, &Ax, &Ay, &Bx, &By, &d, &ux, &uy);
    return std::fabs(d);
}

} // namespace

int stemlist_build(StemPointTable *t, StemWorkTable1 *w1, StemWorkTable2 *w2, StemWorkTable3 *w3,
                   StemList *list)
{
    for (int &c : list->counters)
        c = 0;
    list->stemCount = 0;
    int *counter = list->counters;
    const StemPointPart &pp = t->points;
    // Points beyond the list's room are left out. A point enters each list at most once, so no
    // point list grows past n entries.
    const int n = pp.count < list->room ? pp.count : list->room;
    for (int i = 0; i < n; ++i) {
        const int32_t f = pp.flags[i];
        const double x = pp.x[i], y = pp.y[i];
        if (f & (kStemXExtremeLow | kStemXExtremeHigh)) {
            append(list->xExtremes, list->xExtXY[0], list->xExtXY[1], counter[STEMS_XEXTREMES], i, x, y);
            // Held wins over loose: a point with both flags counts only as held.
            if (f & kStemXExtremeHeld)
                ++counter[STEMS_XEXT_HELD];
            else if (f & kStemExtremeLoose)
                ++counter[STEMS_XEXT_LOOSE];
        }
        if (f & (kStemYExtremeLow | kStemYExtremeHigh)) {
            append(list->yExtremes, list->yExtXY[0], list->yExtXY[1], counter[STEMS_YEXTREMES], i, x, y);
            if (f & kStemYExtremeHeld)
                ++counter[STEMS_YEXT_HELD];
            else if (f & kStemExtremeLoose)
                ++counter[STEMS_YEXT_LOOSE];
        }
        if (f & kStemYPeak)
            append(list->yPeaks, list->yPeakXY[0], list->yPeakXY[1], counter[STEMS_YPEAKS], i, x, y);
        if (f & kStemXPeak)
            append(list->xPeaks, list->xPeakXY[0], list->xPeakXY[1], counter[STEMS_XPEAKS], i, x, y);
        // Three flagged points in a row give two pairs, sharing the middle point. The test of i
        // comes first because the others read point i + 1.
        if (i < n - 1 && (f & kStemSlantedSegment) && (pp.flags[i + 1] & kStemSlantedSegment) && x != pp.x[i + 1]
            && y != pp.y[i + 1]) {
            const int k = counter[STEMS_SLANTED_PAIRS]++;
            list->slanted[0][k] = i;
            list->slanted[1][k] = i + 1;
            list->slantedXY[0][k] = x;
            list->slantedXY[1][k] = y;
            list->slantedXY[2][k] = pp.x[i + 1];
            list->slantedXY[3][k] = pp.y[i + 1];
        }
    }

    struct Source {
        int kind, counter, count;
    } sources[] = {
        {1, STEMS_HORIZONTAL, w3->horizontalCount}, {2, STEMS_VERTICAL, w3->verticalCount},
        {5, STEMS_DIAGONAL, w2->count5},            {8, STEMS_CURVE8, w1->count8},
        {9, STEMS_CURVE9, w1->count9},              {10, STEMS_CURVE10, w1->count10},
        {11, STEMS_CURVE11, w1->count11},
    };
    // The rows must fit the list's n entries (and the tables' own): more end
    // the transfer before a stem is written.
    long long rows = 0;
    // Each count is tested alone before the sum, so a negative one cannot offset another: -5 and
    // 10 would otherwise pass as 5.
    for (const Source &s : sources) {
        if (s.count < 0 || s.count > list->room)
            return STEM_LIST_FULL;
        rows += s.count;
    }
    if (rows > list->room)
        return STEM_LIST_FULL;
    // Set only after the check, so a full list returns with these counters and stemCount still 0.
    for (const Source &s : sources)
        counter[s.counter] = s.count;

    // The second edge's length is compared in x for horizontal rows and in y for vertical ones.
    // This must run before the rows are emitted below.
    reorder(w3->horizontal, w3->horizontalCount, 0);
    reorder(w3->vertical, w3->verticalCount, 1);

    int out = 0;
    auto emit = [&](int kind, const int *const p[4], const double c[8], double width) {
        for (int k = 0; k < 4; ++k) {
            const int point = p[k][0];
            list->p[k][out] = point;
            list->t[k][out] = point >= 0 && point < pp.count ? pointType(pp.flags[point]) : int16_t(12);
        }
        for (int k = 0; k < 8; ++k)
            list->c[k][out] = c[k];
        list->width[out] = width;
        list->kind[out] = kind;
        ++out;
    };
    for (int axis = 0; axis < 2; ++axis) {
        const StemAxisRows &rows3 = axis == 0 ? w3->horizontal : w3->vertical;
        const int count = axis == 0 ? w3->horizontalCount : w3->verticalCount;
        for (int r = 0; r < count; ++r) {
            const int *p[4] = {&rows3.p[0][r], &rows3.p[1][r], &rows3.p[2][r], &rows3.p[3][r]};
            double c[8];
            for (int k = 0; k < 8; ++k)
                c[k] = rows3.c[k][r];
            // Kind 1 measures along y (y3 - y1), kind 2 along x (x3 - x1).
            emit(axis + 1, p, c, axis == 0 ? c[5] - c[1] : c[4] - c[0]);
        }
    }
    // Slot order 1, 3, 2, 4 in the lists of work tables 1 and 2.
    static const int kSlot[8] = {0, 1, 4, 5, 2, 3, 6, 7};
    auto emitRows = [&](int kind, const StemRowList &rl, int count) {
        for (int r = 0; r < count; ++r) {
            const int *p[4] = {&rl.p[0][r], &rl.p[1][r], &rl.p[2][r], &rl.p[3][r]};
            double c[8];
            // Only coordinates are permuted, the point numbers being taken in order: the second
            // point's x and y come from table slots 4 and 5, the third's from 2 and 3.
            for (int k = 0; k < 8; ++k)
                c[k] = rl.c[kSlot[k]][r];
            double width = 0;
            if (kind == 5) {
                // Points 1 and 2 are measured from the line through 3 and 4, and the reverse.
                // Edges that are not parallel thus get a mean width: distances 20, 24, 21 and 23
                // give 88 / 4 = 22.
                const float sum = distanceFromLine(c[0], c[1], c[4], c[5], c[6], c[7])
                    + distanceFromLine(c[2], c[3], c[4], c[5], c[6], c[7])
                    + distanceFromLine(c[4], c[5], c[0], c[1], c[2], c[3])
                    + distanceFromLine(c[6], c[7], c[0], c[1], c[2], c[3]);
                width = sum / 4.0f;
            } else {
                width = rl.width[r];
            }
            emit(kind, p, c, width);
        }
    };
    emitRows(5, stemtab2_rows(w2), w2->count5);
    emitRows(8, stemtab1_rows(w1, 8), w1->count8);
    emitRows(9, stemtab1_rows(w1, 9), w1->count9);
    emitRows(10, stemtab1_rows(w1, 10), w1->count10);
    emitRows(11, stemtab1_rows(w1, 11), w1->count11);
    list->stemCount = out;
    return 0;
}
