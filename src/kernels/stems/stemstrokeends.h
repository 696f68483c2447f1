#pragma once
// Stroke ends: the short axis segment that closes a thin stroke, such as the
// barb at the end of a serif letter's arm (E, F, T, Z, C). Its two sides
// leave it nearly at right angles towards the ink, but one of them is a curve
// or a slanted line, so no pair of axis edges gives the stroke's width: the
// segment's own length does.
#include "stemphases.h"

// Per short horizontal segment a vertical stem row, per short vertical one a
// horizontal row, in work table 3 after the rows already there, for the
// contours of the group. A segment is short from 0.012 to 0.045 of the
// unit size; each side within 30 degrees of the segment's normal on its ink
// side, reaching at least the segment's length away from it, the two within 35
// degrees of each other (wider apart they meet at an apex); two sides that
// are both axis edges are left to the edge pairing. Rows that do not fit
// the table's room are left out; the ink side is the group's, and the search
// of a group stops after kStemInkBudget points visited. Always 0.
int stemstrokeends(const StemPointTable *t, StemWorkTable3 *w3, const StemParams *params, const StemGroup *g);
