/*
 * Runs one stem recognition over a prepared point table and collects pairs of linked curve
 * extremes beside the stem list. Marks and segment classes come first because the edge lists are
 * made from their counts; each contour group then goes through edges, curve pairs and links.
 * Diagonals and the chosen curve pass follow, and the stem list is built last from the three work
 * tables. A phase runs only while the status is 0. The run state lives in variables outside the
 * function and is reset at the start of each run.
 */
#include "ahstemengine.h"

#include "stemengine.h"
#include "stemgeometry.h"
#include "stemlistbuild.h"
#include "stemphases.h"
#include "stemworklists.h"
#include "zovalloc.h"

#include <climits>
#include <cstdlib>
#include <initializer_list>

namespace {

// Starts all zero because the destructor releases every list on every return, also those an early
// failure left unbuilt. Entry k of widths goes with entry k of ranges: 0 and 1 serve the
// horizontal and vertical edges, 4 and 5 the y and x extremes, 6 the serifs of zone mode.
struct RunLists {
    StemWidthList widths[7]{};
    StemRangeList ranges[7]{};
    StemEdgeList vertical{}, horizontal{}, xExtremes{}, yExtremes{};

    ~RunLists()
    {
        for (StemEdgeList *l : {&vertical, &horizontal, &xExtremes, &yExtremes})
            edgelist_free(l);
        for (StemWidthList &w : widths)
            valuelist_free(&w);
        for (StemRangeList &r : ranges)
            rangelist_free(&r);
    }
};

// The extremes linked to exactly one other, appended one pair at a time.
int collectPairs(const StemEdgeList &edges, int *count, CurveStemPair **pairs)
{
    for (int i = 0; i < edges.count; ++i) {
        const StemEdge &e = edges.edges[i];
        // Only the edge's own link is looked at, so two extremes linked only to each other, say 2
        // and 5, give both (2, 5) and (5, 2). The link is range-checked before it serves as an
        // index.
        if (e.linkCount != 1 || !e.links || e.links[0] < 0 || e.links[0] >= edges.count)
            continue;
        // Kept apart from *pairs until it is known to be good, so that a failed growth leaves the
        // old block with its owner.
        auto *grown = static_cast<CurveStemPair *>(zovrealloc(*pairs, sizeof(CurveStemPair) * size_t(*count + 1)));
        if (!grown)
            return 1004;
        *pairs = grown;
        grown[*count] = CurveStemPair{e.firstPoint, edges.edges[e.links[0]].firstPoint};
        ++*count;
    }
    return 0;
}

} // namespace

void curvestempairs_free(CurveStemPairs *pairs)
{
    // The record is emptied after the release, so a second call only frees null pointers.
    std::free(pairs->first);
    std::free(pairs->second);
    *pairs = CurveStemPairs{};
}

int stemengine2(const int16_t *mode, StemPointTable *t, StemWorkTable2 *w2, StemWorkTable1 *w1,
                StemWorkTable3 *w3, StemList *list, StemParams *params, StemScratch *scratch, const float *,
                const int *, CurveStemPairs *pairs)
{
    StemParams &q = *params;
    int status = 0;

    // 1. Zone mode and the run state.
    stemrun = StemRun{};
    // A negative count asks for zone mode; it is made positive in the table itself. INT_MIN has no
    // positive counterpart and becomes INT_MAX, which the minimum taken for n then cuts to the
    // points present.
    if (t->count < 0) {
        t->count = t->count == INT_MIN ? INT_MAX : -t->count;
        q.flags = int16_t(q.flags | 0x100);
        stemrun.zoneMode = true;
    }
    const bool zoneMode = stemrun.zoneMode;
    const int n = t->count < t->points.count ? t->count : t->points.count;
    int runState = 0;
    // The first run over a parameter record finds 0x4 clear, sets it and so skips the diagonals
    // further down; a run that finds the bit set includes them.
    if (!(q.flags & 0x4)) {
        q.flags = int16_t(q.flags | 0x4);
        runState = 1;
    }
    stemscale_x = stemscale_y = 0;
    stemflags = 1;

    // 2. The mode word: its high flags are dropped and a negative word runs
    // as 0, for there are no scaling or stem-adjust runs here.
    int word = *mode;
    // Both reductions can apply in turn: 11002 becomes 1002, then 2, which picks curve pass 2. 957
    // becomes -43 and so runs as 0.
    if (word > 9956)
        word -= 10000;
    if (word > 956)
        word -= 1000;
    if (word < 0)
        word = 0;
    stemrun.mode = stemmode_decode(int16_t(word));
    stemrun.runState = runState;
    const int curvePass = word >= 1 && word <= 3 ? word : 0;

    // 3. Width and range lists, bands, extents, one group list.
    const double s = float(q.unitSize / 15000);
    RunLists lists;
    StemSegmentCounts counts{};
    const int nLists = zoneMode ? 7 : 6;
    const double lo = 100 * s, hi = 4000 * s, hi7 = 2000 * s;
    for (int k = 0; k < nLists && !status; ++k) {
        status = valuelist_new(&lists.widths[k]);
        if (!status)
            status = stemrange_new(&lists.ranges[k], lo, k == 6 ? hi7 : hi);
    }
    w3->horizontalCount = w3->verticalCount = 0;
    if (!status) {
        // Band numbers count from 1, hence the - 1 below: list 0 takes band 2, which is bands[1].
        const int bandOf[7] = {2, 1, 4, 3, 6, 7, 5};
        for (int k = 0; k < nLists; ++k)
            stemrange_band(q.bands[bandOf[k] - 1], &lists.ranges[k], q.flags);
        q.halfXExtent = (t->xmax - t->xmin) / 2;
        t->groupCount = 1;
        if (n > 0)
            t->groupEnds[0] = t->contourCount - 1;
    }

    // 4. Nothing to recognise in one point or none.
    if (status || n <= 1)
        return status & 0xFFFF;

    // 5. Marks, serifs, the edge lists.
    stemcounts_clear(&counts);
    status = stemextremes(t, params, &counts);
    if (!status)
        status = stemsegclass(t, params, &counts);
    if (!status && zoneMode) {
        status = stemserifs(t, params, &lists.widths[6], &counts);
        if (!status)
            contour_restart(t);
    }
    if (!status)
        status = edgelists_new4(&counts, &lists.vertical, &lists.horizontal, &lists.xExtremes, &lists.yExtremes,
                                params);

    // 6. Contour groups.
    int c0 = 0, c1 = -1;
    if (!status && t->contourCount > 0)
        contour_bounds(t->groupEnds, 0, &c0, &c1);
    int groupStart = c0;
    for (int k = c0; k <= c1 && !status; ++k) {
        // A group ends at the last contour or before one flagged 0x2: with contours 0 to 4 and the
        // flag on 3, the groups are 0-2 and 3-4. Testing k == c1 first keeps k + 1 within the
        // contours.
        if (!(k == c1 || (t->contourFlags[k + 1] & 0x2)))
            continue;
        StemGroup g{groupStart, k, 0, 0};
        int unused = 0;
        contour_bounds(t->contourEnds, groupStart, &g.firstPoint, &unused);
        contour_bounds(t->contourEnds, k, &unused, &g.lastPoint);
        // Moved on before the range check, so that a group skipped there is not joined to the next
        // one.
        groupStart = k + 1;
        if (g.firstPoint < 0 || g.lastPoint >= n || g.firstPoint > g.lastPoint)
            continue;
        status = stemaxisedges(t, params, &lists.vertical, &lists.horizontal, &lists.widths[1], &lists.widths[0],
                               &lists.ranges[1], &lists.ranges[0], &g);
        q.flags = int16_t(q.flags | 0x10);
        if (!status)
            status = stemcurvepairs(t, params, &lists.xExtremes, &lists.yExtremes, &g);
        // Collected while this group's links are still in place. Extremes in x go to the second
        // list, those in y to the first.
        if (!status)
            status = collectPairs(lists.xExtremes, &pairs->count2, &pairs->second);
        if (!status)
            status = collectPairs(lists.yExtremes, &pairs->count1, &pairs->first);
        if (!status)
            status = stemextlinks(t, params, &lists.vertical, &lists.xExtremes, 1, &lists.ranges[5],
                                  &lists.widths[5], 0, &g);
        if (!status)
            status = stemextlinks(t, params, &lists.horizontal, &lists.yExtremes, 0, &lists.ranges[4],
                                  &lists.widths[4], 0, &g);
        if (!status)
            status = stemaxisrows(t, w3, &lists.horizontal, &lists.vertical);
        if (!status)
            status = stemextlink_points(t, &lists.horizontal, &lists.yExtremes, q.halfYExtent, 0);
        if (!status)
            status = stemextlink_points(t, &lists.vertical, &lists.xExtremes, q.halfXExtent, 1);
        // Links hold for one group only; left in place they would be collected again as pairs in
        // the next group.
        for (StemEdgeList *l : {&lists.vertical, &lists.horizontal, &lists.xExtremes, &lists.yExtremes})
            edgelist_clear_links(l);
    }

    // 7. Diagonals, the curve pass, the stem list.
    if (!status && runState == 0)
        status = stemdiagonals(t, w2, params, scratch);
    if (!status) {
        switch (curvePass) {
        case 1: status = stemcurves_all(t, w1, params, scratch); break;
        case 2: status = stemcurves_cc(t, w1, params, scratch); break;
        case 3: status = stemcurves_cl(t, w1, params, scratch); break;
        default: break;
        }
    }
    // Gathers the axis rows of w3, the diagonals of w2 and the curve results of w1, so it has to
    // follow all of them.
    if (!status)
        status = stemlist_build(t, w1, w2, w3, list);
    return status & 0xFFFF;
}
