/*
 * Runs the stem search over one outline. stemengine decodes the mode word, derives limits and
 * scale factors, makes the work lists and marks extremes and segments; it then takes the contours
 * group by group through edge finding, pairing and, in an adjusting run, grid placement, and
 * finally builds the stem list from the tables filled on the way. A status other than 0 makes the
 * later steps skip themselves, while the release at the end still takes place. Run state and scale
 * factors are globals shared with the phases, so two runs must not overlap, and params is changed
 * along the way.
 */
#include "stemengine.h"

#include "stemdiagadjust.h"
#include "stemgeometry.h"
#include "stemgroupadjust.h"
#include "stemlistbuild.h"
#include "stemphases.h"
#include "stemserifadjust.h"
#include "stemstretch.h"
#include "stemworklists.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

StemRun stemrun{};
int16_t stemflags = 1;
float stemscale_x = 0, stemscale_y = 0;

namespace {

double onGrid(double height, double step)
{
    const double q = height / step;
    return (q >= 0 ? std::floor(q + 0.5) : std::ceil(q - 0.5)) * step;
}

// The engine's own records of one run, released together.
struct RunLists {
    StemWidthList widths[7]{};
    StemRangeList ranges[7]{};
    StemEdgeList vertical{}, horizontal{}, xExtremes{}, yExtremes{};
    StemStretch stretch{};
    // Tells the destructor whether the stretch record has to be released; the other members start
    // out zeroed and are released in any case.
    bool stretchMade = false;
    double *xCopy = nullptr, *yCopy = nullptr;

    ~RunLists()
    {
        if (stretchMade)
            stemstretch_free(&stretch);
        for (StemEdgeList *l : {&vertical, &horizontal, &xExtremes, &yExtremes})
            edgelist_free(l);
        for (StemWidthList &w : widths)
            valuelist_free(&w);
        for (StemRangeList &r : ranges)
            rangelist_free(&r);
        std::free(xCopy);
        std::free(yCopy);
    }
};

} // namespace

StemMode stemmode_decode(int16_t word)
{
    StemMode m{};
    int v = word;
    // The offsets are taken off in this order, and the thresholds leave room for run modes down to
    // -43, as 9957 is 10000 - 43. A word of 10990 sets movedExtremes and leaves 990, which sets
    // gridFlag and leaves run mode -10.
    if (v > 9956) {
        v -= 10000;
        m.movedExtremes = true;
    }
    if (v > 956) {
        v -= 1000;
        m.gridFlag = true;
    }
    if (v == -41 || v == -42) {
        m.subtype = -40 - v;
        v = -40;
    }
    if (v < 0) {
        m.runMode = v;
        // Run modes -1 to -9 also give the word by their size, so -3 means word 3 and curve pass
        // 3, while -4 means word 4 and no pass. From -10 down the word becomes 0.
        v = v >= -9 ? -v : 0;
    }
    m.word = int16_t(v);
    m.curvePass = v >= 1 && v <= 3 ? v : 0;
    return m;
}

int stemzones_engine(StemParams *params, const double heights[4])
{
    stemparams_clear_arrays(params);
    params->zoneCapacity = params->zoneCount = 4;
    params->zones = static_cast<double *>(stemalloc(8 * int(sizeof(double))));
    // The second array is tried only when the first was had, so one test covers both. On failure
    // the first stays in params, where stemengine releases it at the end of the run.
    params->zoneKinds = params->zones ? static_cast<int16_t *>(stemalloc(4 * int(sizeof(int16_t)))) : nullptr;
    if (!params->zoneKinds)
        return 1004;
    // A grid step that cannot divide leaves the heights on the units.
    const double step = params->vGridStep != 0 && std::isfinite(params->vGridStep) ? params->vGridStep : 1.0;
    const int16_t kinds[4] = {2, 1, 1, 2};
    for (int z = 0; z < 4; ++z) {
        // Each zone is a pair of true height and grid height, the layout axisedge_zone and
        // axisedge_setzone read: 694 with step 20 gives {694, 700}.
        params->zones[2 * z] = heights[z];
        params->zones[2 * z + 1] = onGrid(heights[z], step);
        params->zoneKinds[z] = kinds[z];
    }
    return 0;
}

int stemengine(int16_t *mode, StemPointTable *t, StemWorkTable2 *w2, StemWorkTable1 *w1,
               StemWorkTable3 *w3, StemList *list, StemParams *params, StemScratch *scratch,
               const float *zoneHeights)
{
    StemParams &q = *params;
    int status = 0;

    // 1. Zone mode, and flag 0x4.
    stemrun = StemRun{};
    if (t->count < 0) {
        // A negative count is the caller's sign for zone mode. INT_MIN has no positive counterpart
        // in an int, so it becomes INT_MAX, and n is then limited by the point arrays.
        t->count = t->count == INT_MIN ? INT_MAX : -t->count;
        q.flags = int16_t(q.flags | 0x100);
        stemrun.zoneMode = true;
    }
    const bool zoneMode = stemrun.zoneMode;
    const int n = t->count < t->points.count ? t->count : t->points.count;
    int runState = 0;
    if (!(q.flags & 0x4)) {
        // The flag stays set in the caller's record, so run state 1 is given to the first run with
        // these params and not to later ones.
        q.flags = int16_t(q.flags | 0x4);
        runState = 1;
    }

    // 2, 3. Scale factors cleared; the band limits.
    stemscale_x = stemscale_y = 0;
    float savedX = 0, savedY = 0;
    const double s = float(q.unitSize / 15000);
    double yLo = 100 * s, yHi = 4000 * s, xLo = 100 * s, xHi = 4000 * s, x7Lo = 100 * s, x7Hi = 2000 * s;

    // 4. Zone heights.
    for (int z = 0; z < 4; ++z)
        stemrun.zoneHeights[z] = zoneMode && zoneHeights ? double(zoneHeights[z]) : 0;
    // The fourth height ends up zero or negative, whichever sign the caller gave it.
    if (stemrun.zoneHeights[3] > 0)
        stemrun.zoneHeights[3] = -stemrun.zoneHeights[3];

    // 5. The mode word.
    const StemMode m = stemmode_decode(*mode);
    *mode = m.word;
    stemrun.mode = m;
    const int runMode = m.runMode;
    const bool scaling = runMode <= -10;
    const bool adjusting = runMode < 0 && runMode != -40;
    stemrun.adjusting = adjusting;
    double diagonalFactor = 0;
    if (scaling) {
        // A factor that is not a number scales nothing.
        stemscale_x = std::isfinite(q.hGridStep) ? float(q.hGridStep) : 0.0f;
        stemscale_y = std::isfinite(q.vGridStep) ? float(q.vGridStep) : 0.0f;
        // The step fields held scale factors in these modes. With them moved out, rounding works
        // on whole units; nothing here puts the factors back, so the caller has to set them again
        // for another run.
        q.hGridStep = q.vGridStep = 1.0;
        if (runMode == -40) {
            diagonalFactor = stemscale_x;
            stemscale_x = stemscale_y = 0;
        }
        if (runMode == -10) {
            const float sx = stemscale_x, sy = stemscale_y;
            if (sx > 0) {
                // The limits apply to widths after scaling, but the outline is measured before it,
                // so they are divided by the factor: with sx = 2 and xHi = 4000, unscaled widths
                // up to 2000 qualify.
                xLo /= sx;
                xHi /= sx;
                x7Lo /= sx;
                x7Hi /= sx;
                // The two lengths belong to no single axis and are divided once, by the larger
                // factor and only if it is above 1; the test under sy excludes this one.
                if (sx >= sy && sx > 1) {
                    q.stemLength /= sx;
                    q.overlapFactor /= sx;
                }
            }
            if (sy > 0) {
                yLo /= sy;
                yHi /= sy;
                if (zoneMode) {
                    q.zoneDepth /= sy;
                    q.zoneTolerance /= sy;
                }
                if (sy > sx && sy > 1) {
                    q.stemLength /= sy;
                    q.overlapFactor /= sy;
                }
            }
        }
        savedX = stemscale_x;
        savedY = stemscale_y;
    }
    auto restore = [&] {
        stemscale_x = savedX;
        stemscale_y = savedY;
    };
    // A phase sees the scale factors only where the run mode lets it.
    auto scaled = [&](bool visible) {
        // This only hides the factors, so each use has to be followed by restore() before the next
        // phase. Outside the scaling modes the saved factors are 0 and both calls change nothing.
        if (!visible)
            stemscale_x = stemscale_y = 0;
    };

    // 6. Engine flags and the run state.
    stemflags = int16_t(1 | (runMode == -10 ? 2 : 0));
    if (runMode == -10 && (q.flags & 0x2)) {
        q.flags = int16_t(q.flags & ~0x2);
        runState = -1;
    }
    if (runMode == -43)
        runState = 2;
    // The state each contour group starts from, kept apart because a group without stretch edges
    // sets runState to 0 for itself.
    int savedState = runState;
    stemrun.runState = runState;

    RunLists lists;
    StemSegmentCounts counts{};
    const int nLists = zoneMode ? 7 : 6;

    // 7. The coordinate copies and zone list of a stem-adjust run.
    if (adjusting) {
        lists.xCopy = static_cast<double *>(stemalloc(n * int(sizeof(double))));
        lists.yCopy = lists.xCopy ? static_cast<double *>(stemalloc(n * int(sizeof(double)))) : nullptr;
        if (!lists.yCopy)
            status = 1004;
        else
            status = stemzones_engine(params, stemrun.zoneHeights);
    }

    // 8. Width and range lists.
    if (!status) {
        // Even places hold limits in y and odd ones limits in x, as the phases below expect of the
        // lists; the seventh, made only in zone mode, is for serifs.
        const double lo[7] = {yLo, xLo, yLo, xLo, yLo, xLo, x7Lo}, hi[7] = {yHi, xHi, yHi, xHi, yHi, xHi, x7Hi};
        for (int k = 0; k < nLists && !status; ++k) {
            status = valuelist_new(&lists.widths[k]);
            if (!status)
                status = stemrange_new(&lists.ranges[k], lo[k], hi[k]);
        }
        w3->horizontalCount = w3->verticalCount = 0;
    }

    // 9. Bands, extents and the one group list.
    if (!status) {
        // Band numbers counted from 1. List 1, the vertical edges, uses bands[0] and list 0, the
        // horizontal ones, bands[1], the same order axisedges_linkfirst relies on.
        const int bandOf[7] = {2, 1, 4, 3, 6, 7, 5};
        for (int k = 0; k < nLists; ++k)
            stemrange_band(q.bands[bandOf[k] - 1], &lists.ranges[k], q.flags);
        q.halfXExtent = (t->xmax - t->xmin) / 2;
        t->groupCount = 1;
        if (n > 0)
            t->groupEnds[0] = t->contourCount - 1;
    }

    // 10. Marks, serifs and the edge lists.
    if (!status && n > 1) {
        if (adjusting)
            q.flags = int16_t(q.flags | 0x8000);
        // The counts must be cleared before the marking passes and complete before edgelists_new4,
        // which takes them to make the four edge lists.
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
        if (!status && zoneMode && adjusting)
            status = stemserif_lengths(t, params, &lists.widths[6], &lists.ranges[6]);

        // 11. Stretch edges.
        const bool stretching = runState == 2 || ((runState == 1 || runState == -1) && runMode == -10);
        if (!status && stretching) {
            scaled(runMode == -10 || runMode == -43);
            // Set before the build, so that a record left half made by a failure is released too;
            // a run state of 0 afterwards withdraws it.
            lists.stretchMade = true;
            status = stemstretch_build(t, params, w1, w2, scratch, &counts, &runState, &lists.stretch);
            if (runState == 0)
                lists.stretchMade = false;
            savedState = runState;
            restore();
        }

        // 12. Contour groups.
        int c0 = 0, c1 = -1;
        if (t->contourCount > 0)
            contour_bounds(t->groupEnds, 0, &c0, &c1);
        const bool oneGroup = runState == 2 || (runState == 1 && runMode == -10);
        int groupStart = c0;
        for (int k = c0; k <= c1 && !status; ++k) {
            runState = savedState;
            // A group ends at the last contour or before a contour flagged 0x2. With five contours
            // and the flag on 2 and 3, the groups are 0 to 1, 2 alone, and 3 to 4.
            const bool ends = k == c1 || (!oneGroup && (t->contourFlags[k + 1] & 0x2));
            if (!ends)
                continue;
            StemGroup g{groupStart, k, 0, 0};
            int unused = 0;
            contour_bounds(t->contourEnds, groupStart, &g.firstPoint, &unused);
            contour_bounds(t->contourEnds, k, &unused, &g.lastPoint);
            groupStart = k + 1;
            // Groups that are empty or reach beyond the usable points are passed over.
            if (g.firstPoint < 0 || g.lastPoint >= n || g.firstPoint > g.lastPoint)
                continue;

            if (runState == -1 && runMode == -10) {
                double xmin = t->points.x[g.firstPoint], xmax = xmin;
                double ymin = t->points.y[g.firstPoint], ymax = ymin;
                for (int p = g.firstPoint; p <= g.lastPoint; ++p) {
                    xmin = std::fmin(xmin, t->points.x[p]);
                    xmax = std::fmax(xmax, t->points.x[p]);
                    ymin = std::fmin(ymin, t->points.y[p]);
                    ymax = std::fmax(ymax, t->points.y[p]);
                }
                // Starts as empty, so a selection that fails before writing it also leaves the
                // group without stretch edges.
                int empty = 1;
                status = stemstretch_select(&lists.stretch, w2, t, xmin, xmax, ymin, ymax, &empty);
                if (empty)
                    runState = 0;
            }
            if (!status && adjusting)
                for (int p = g.firstPoint; p <= g.lastPoint; ++p) {
                    // The coordinates are saved before the phases of this group run, so that
                    // stemgroup_adjust receives them as they were.
                    lists.xCopy[p] = t->points.x[p];
                    lists.yCopy[p] = t->points.y[p];
                }
            if (!status) {
                scaled(runMode == -10 || runMode == -20);
                status = stemaxisedges(t, params, &lists.vertical, &lists.horizontal, &lists.widths[1],
                                       &lists.widths[0], &lists.ranges[1], &lists.ranges[0], &g);
                restore();
                q.flags = int16_t(q.flags | 0x10);
            }
            if (!status) {
                scaled(runMode == -10 || runMode == -30);
                status = stemcurvepairs(t, params, &lists.xExtremes, &lists.yExtremes, &g);
                restore();
            }
            if (!status) {
                scaled(false);
                status = stemextlinks(t, params, &lists.vertical, &lists.xExtremes, 1, &lists.ranges[5],
                                      &lists.widths[5], adjusting, &g);
                if (!status)
                    status = stemextlinks(t, params, &lists.horizontal, &lists.yExtremes, 0, &lists.ranges[4],
                                          &lists.widths[4], adjusting, &g);
                restore();
            }
            if (!status && adjusting) {
                StemAdjustRun a{&lists.vertical, &lists.horizontal, &lists.xExtremes, &lists.yExtremes,
                                lists.stretchMade ? &lists.stretch : nullptr,
                                &lists.widths[2], &lists.widths[3], &lists.ranges[2], &lists.ranges[3],
                                lists.xCopy, lists.yCopy, runMode, runState, zoneMode, m.gridFlag,
                                m.movedExtremes, savedX, savedY};
                status = stemgroup_adjust(t, params, &g, &a);
                restore();
            }
            if (!status)
                status = stemaxisrows(t, w3, &lists.horizontal, &lists.vertical);
            if (!status)
                status = stemextlink_points(t, &lists.horizontal, &lists.yExtremes, q.halfYExtent, 0);
            if (!status)
                status = stemextlink_points(t, &lists.vertical, &lists.xExtremes, q.halfXExtent, 1);
            // The four lists serve the next group again, so their links are dropped here even when
            // a step has failed.
            for (StemEdgeList *l : {&lists.vertical, &lists.horizontal, &lists.xExtremes, &lists.yExtremes})
                edgelist_clear_links(l);
        }

        // 13, 14. The diagonal and curve passes.
        if (!status && runState == 0)
            status = stemdiagonals(t, w2, params, scratch);
        if (!status) {
            switch (m.curvePass) {
            case 1: status = stemcurves_all(t, w1, params, scratch); break;
            case 2: status = stemcurves_cc(t, w1, params, scratch); break;
            case 3: status = stemcurves_cl(t, w1, params, scratch); break;
            default: break;
            }
        }
    }
    stemrun.runState = runState;

    // 15. The stem list; an outline of one point or none has nothing to list.
    if (!status && n > 1) {
        status = stemlist_build(t, w1, w2, w3, list);
        // Mode -40 uses the horizontal factor on diagonal stems alone, and only after the list
        // exists, since the adjustment works on its entries.
        if (!status && runMode == -40 && diagonalFactor != 0 && list->counters[STEMS_DIAGONAL] > 0)
        {
            const int subtype = m.subtype;
            const float value = float(diagonalFactor);
            diagstem_adjust(&subtype, &value, t, list, &status);
        }
    }

    // 16. Release (the lists go with RunLists).
    restore();
    // Releases the zone arrays that stemzones_engine put into params, also after a failure, so the
    // caller must not use them after an adjusting run.
    if (adjusting)
        stemparams_free_arrays(params);
    return status & 0xFFFF;
}
