#pragma once
// Serifs in stem adjustment with alignment zones: each serif's length
// brought to a whole number of horizontal grid steps (its tip side moved,
// the stem point kept), and after the stems have moved, each serif brought
// along: horizontally with its stem point, vertically with its zone's
// rounding, sliding along the stem edge. Serif marks: 0x800 the stem point,
// 0x1000 the tip, 0x2000 the points between. Status 0, or 2011 when a
// contour holds a second stem point or tip before the pending pair is whole.
#include "stemworklists.h"

int stemserif_lengths(StemPointTable *t, StemParams *params, StemWidthList *widths, StemRangeList *ranges);
int stemserif_fit(StemPointTable *t, int first, int last, const StemParams *params, int c,
                  const StemRangeList *ranges, int s, int r, double W);
void stemserif_shift(StemPointTable *t, int first, int last, int s, int b, int c, double delta, int r);
// Old coordinates in the point table, new ones in the copies; the contours
// firstContour .. lastContour take their new coordinates at the end.
int stemserif_refit(StemPointTable *t, double *xCopy, double *yCopy, int firstContour, int lastContour,
                    const StemParams *params);
