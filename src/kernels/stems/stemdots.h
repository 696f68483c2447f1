#pragma once
// Dots: small round contours (the dot of an i, a round full stop) whose four
// curve extremes would otherwise pair into two crossing stems. The test tells
// a dot from a bowl; the hint gives it a whole number of grid steps in each
// direction (the same number when it is nearly as wide as high), its bottom
// or top tied to an alignment zone.
#include "stemworklists.h"

// The dot's four points in the order top, bottom, left, right (-1 when not
// found), written also when the result is 1007. 0 when points first .. last
// are a dot: every point after the first a curve point, the four extremes
// convex, width and height within 100 units, the side extremes level and the
// top and bottom above each other within 100 units. Fixed units, not scaled.
int stemdot_test(StemPointTable *t, int first, int last, int points[4]);

// The dot placed on the grid with its two extreme edge lists (left, right and
// bottom, top, two edges each): height first, from a zone within 375 units of
// its bottom or else its top, then width. 0 or the status of an attach
// (1004); nothing done when a list lacks its two edges or a point is missing.
int stemdot_hint(StemEdgeList *xExtremes, StemEdgeList *yExtremes, StemPointTable *t, const StemParams *params,
                 const int points[4]);
