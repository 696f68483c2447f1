#pragma once
// Stems at flat corners: where a curve sets out from a corner along an axis
// (or a line does, slanted by a few degrees) and the corner is the outline's
// furthest point across that axis, as at the bar of a B between its two
// counters, the foot of an e's bowl under its bar, or the bowl of an R over
// its leg. No axis edge and no curve extreme lies there, so neither the edge
// pairing nor the extreme links see the stem.
#include "stemphases.h"

// Per flat corner of the group's contours: across the group's ink, along a line
// square to its flat side a little way out from the corner, the next piece
// of outline is an axis line, a curve extreme or another flat corner; the
// stem runs from the corner to it, its width within 100 to 4000 units of a
// body of 15000. A flat side is within 4 degrees of its axis (a line not on
// it), the corner's other side at least 15 degrees off it, and both leave
// towards one side across it. A horizontal row per stem measured along y, a
// vertical one per stem along x, in work table 3 after the rows there; a
// stem that a row already has (within half a unit) and rows beyond the
// table's room are left out, and the search of a group stops after
// kStemInkBudget points visited. Always 0.
int stemcornerstems(const StemPointTable *t, StemWorkTable3 *w3, const StemParams *params, const StemGroup *g);
