#pragma once
// Measures of the curve pieces and straight segments of the curve stem
// pass, so that the pairing can compare lengths, directions and curvature;
// pieces and segments that are too short are excluded from every stem.
#include "stemtables.h"

// Measures 8 and 9 (turning and curvature, the only ones that take angles)
// only when turns are asked for, else left as they were: the curve pass
// reads neither, and their two arc tangents took near a fiftieth of the
// recognition's instructions.
int stempiecemeasure(StemPointTable *t, StemScratch *scratch, StemWorkTable1 *w1, bool turns = false);
int stemsegmeasure(StemPointTable *t, StemWorkTable1 *w1);
// a - b folded into -pi .. pi.
double anglediff_d(double a, double b);
// The segment i -> j as two tangent arcs meeting at (jx, jy): radii r1, r2
// (negative for clockwise) and centres; 1007 when it carries no biarc.
int segbiarc(const StemPointTable *t, const StemScratch *scratch, int i, int j, double *jx, double *jy,
             double *r1, double *c1x, double *c1y, double *c2x, double *c2y, double *r2);
