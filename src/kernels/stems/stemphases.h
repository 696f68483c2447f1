#pragma once
// The recognition phases that the engine runs in order. Each returns a
// status (0 to go on).
#include "stemmarking.h"
#include "stemserifs.h"
#include "stemworklists.h"

// The group and point ranges a group phase works on.
struct StemGroup {
    int firstContour, lastContour;
    int firstPoint, lastPoint;
};

// Stems between slanted straight edges, into the kind 5 list.
int stemdiagonals(StemPointTable *t, StemWorkTable2 *w2, StemParams *params, StemScratch *scratch);
// The curve stem passes (kinds 8 to 11).
int stemcurves_all(StemPointTable *t, StemWorkTable1 *w1, StemParams *params, StemScratch *scratch);
int stemcurves_cc(StemPointTable *t, StemWorkTable1 *w1, StemParams *params, StemScratch *scratch);
int stemcurves_cl(StemPointTable *t, StemWorkTable1 *w1, StemParams *params, StemScratch *scratch);
// The axis edges of a group, collected, sorted and linked.
int stemaxisedges(StemPointTable *t, StemParams *params, StemEdgeList *vertical, StemEdgeList *horizontal,
                  StemWidthList *xWidths, StemWidthList *yWidths, StemRangeList *xRanges,
                  StemRangeList *yRanges, const StemGroup *group);
// Round stems between opposite curve extremes of a group.
int stemcurvepairs(StemPointTable *t, StemParams *params, StemEdgeList *xExtremes,
                   StemEdgeList *yExtremes, const StemGroup *group);
// Single extremes linked to straight axis edges; axis 1 for x, 0 for y.
int stemextlinks(StemPointTable *t, StemParams *params, StemEdgeList *axisEdges,
                 StemEdgeList *extremeEdges, int axis, StemRangeList *ranges, StemWidthList *widths,
                 int adjusting, const StemGroup *group);
// The group's axis stems into the rows of work table 3, and their points marked.
int stemaxisrows(StemPointTable *t, StemWorkTable3 *w3, StemEdgeList *horizontal, StemEdgeList *vertical);
int stemextlink_points(StemPointTable *t, StemEdgeList *axisEdges, StemEdgeList *extremeEdges,
                       double halfExtent, int axis);
