#pragma once
// The first marks of a recognition: straight segments classed as vertical,
// horizontal or slanted, and curve points where a run turns in x or y marked
// as extremes with their side and convexity. The later phases look for stems
// only among marked points, and the engine sizes its edge lists by the counts.
#include "stemworklists.h"

void stemcounts_clear(StemSegmentCounts *counts);

// Both treat every contour as closed, its start point standing for its
// repetition at the contour's last index, and give the start point the
// marks of that repetition when the contour is done. The parameters are
// not consulted by stemextremes; stemsegclass takes the axis tolerance.
int stemextremes(StemPointTable *t, StemParams *params, StemSegmentCounts *counts);
int stemsegclass(StemPointTable *t, StemParams *params, StemSegmentCounts *counts);
