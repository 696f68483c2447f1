#pragma once
// The curve stem pass, its shared preparation: unit tangents of every curve
// run by a chord-length spline, inflection marks, the division of the runs
// into pieces at extremes and inflections, and the list of straight
// segments. The pass keeps its lists in the work arrays of the first work
// table (stemcurvefields.h names them).
#include "stemtables.h"

// Point flag of an inflection.
enum : int32_t { kStemInflection = 0x4000000 };

void stemruntangents(StemPointTable *t, StemScratch *scratch);
// Tangents of the run s .. e (0-based) inside the contour first .. last.
void curvetangents(StemPointTable *t, int s, int e, int first, int last, StemScratch *scratch);
// curvetangents for a piece: the run pass's solve written back when the
// piece is one of the runs the last stemruntangents on this table kept
// (their solves read only the points and what they write themselves).
void piecetangents(StemPointTable *t, int s, int e, int first, int last, StemScratch *scratch);
// Forgets the runs kept, once their pieces are measured.
void stemkeptruns_clear();
// 2021 or 2022 by the side the tangents at i and j leave the chord, 1007 none.
int segturn(const StemPointTable *t, const StemScratch *scratch, int i, int j);
void stemcurvepieces(StemPointTable *t, StemWorkTable1 *w1);
void stemlinesegs(StemPointTable *t, StemWorkTable1 *w1);
void stemlinkedpts(StemPointTable *t, StemWorkTable1 *w1);
