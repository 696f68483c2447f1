#pragma once
// The stem adjustment of one contour group in a stem-adjust run: the edges
// get their targets (grid positioning, completion, spacing or the merge
// with the stretch entries), the group's points follow their edges into
// the coordinate copies, serifs and curve extremes are refitted, and the
// copies replace the group's coordinates in the point table.
#include "stemworklists.h"

struct StemGroup;
struct StemStretch;

struct StemAdjustRun {
    StemEdgeList *vertical, *horizontal, *xExtremes, *yExtremes;
    StemStretch *stretch; // null when the run makes no stretch entries
    StemWidthList *widths3, *widths4;
    StemRangeList *ranges3, *ranges4;
    double *xCopy, *yCopy; // indexed by point number
    int runMode, runState;
    bool zoneMode, gridFlag, movedExtremes;
    float savedX, savedY; // the run's scale factors
};

// The edges appended to a stretch list: once each without a factor, else
// once per link with the linked edge's position as the opposite, an edge
// hanging on a reference with that reference's; an entry that neither hangs
// nor links gets flag 0x400 and the opposite -999999. 0 or 1004.
int stemstretch_merge(StemEdgeList *to, const StemEdgeList *edges, float factor);
// Where two consecutive edges' extents overlap (touching counts) and the
// earlier one's target lies above the later one's, every later edge is
// pushed up by the difference plus 2, rounded.
void stemedges_space(StemEdgeList *list);
// A reference edge whose target is within 1 of its position and its longest
// linked edge keep their centre: both, and the other linked edges, shift by
// half the change of width, on the grid.
void stemedges_recentre(StemEdgeList *list, double step);

// 0, or the first nonzero status of a step (1004, 2011).
int stemgroup_adjust(StemPointTable *t, StemParams *params, const StemGroup *group, StemAdjustRun *run);
