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

// 0, or the first nonzero status of a step (1004, 2011).
int stemgroup_adjust(StemPointTable *t, StemParams *params, const StemGroup *group, StemAdjustRun *run);
