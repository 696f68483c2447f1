#pragma once
// Serifs at the alignment zones: short, nearly horizontal pieces of outline
// on a bottom or top zone that end at a vertical stem edge. Each serif found
// is marked (tip 0x1000 tied to its zone, stem point 0x800 holding the tip,
// the points between 0x2000) and counted, so that the later stem searches
// pass over it. Zones are the {height, height on the grid} pairs and kind
// bits (1 top, 2 bottom) of the stem parameters.
#include "stemworklists.h"

// The zone whose kind shares a bit with mask and whose height lies within
// tolerance of y, the nearest one, the later one on a tie; -1 when none.
int stemzone_find(double y, const StemParams *params, double tolerance, int mask);
// 1 when value lies within tolerance of zone z's height.
int stemzone_near(int z, double value, const StemParams *params, double tolerance);
// The code a point tied to zone z holds as its partner.
inline int stemzone_code(int z) { return 65535 - z; }

// Always 0; the width list receives nothing. Every walk is bounded by its
// contour's point count.
int stemserifs(StemPointTable *t, StemParams *params, StemWidthList *widths, StemSegmentCounts *counts);

// Sharp corners between two segments slanted more than 1 degree from both
// axes (the apex of an A or a V): x peaks (0x4000, pointing left or right)
// and y peaks (0x8000, up or down), with their side bits; a y peak near a
// zone is tied to it. Returns the number of contours; stempeak_test gives 1
// when it marked the point.
int stempeaks(StemPointTable *t, StemParams *params, StemSegmentCounts *counts);
int stempeak_test(StemPointTable *t, int pred, int p, int succ, int contour, StemSegmentCounts *counts,
                  StemParams *params);
