#pragma once
// Where the curve stem pass keeps its lists in the first work table.
#include "stemtables.h"

namespace stemcurve {
// Curve pieces.
inline int *pieceStart(StemWorkTable1 *w) { return w->ints1[0]; }
inline int *pieceEnd(StemWorkTable1 *w) { return w->ints1[1]; }
inline int *linked(StemWorkTable1 *w) { return w->ints1[6]; }
inline int *pieceContour(StemWorkTable1 *w) { return w->ints1[7]; }
inline int *piecesOfContour(StemWorkTable1 *w) { return w->ints2[0]; }
inline int *piecesOfGroup(StemWorkTable1 *w) { return w->ints2[1]; }
inline int &pieceCount(StemWorkTable1 *w) { return w->workCount1; }
inline int &linkedCount(StemWorkTable1 *w) { return w->workCount2; }
// Piece measures, 0 .. 9: chord x, chord y, slope, start tangent x, end
// tangent x, start tangent y, end tangent y, arc length, turning, curvature.
inline double *pieceMeasure(StemWorkTable1 *w, int k) { return w->doubles1[k]; }
inline int *pieceExcluded(StemWorkTable1 *w) { return w->ints3[0]; }
inline int *pieceUsed(StemWorkTable1 *w) { return w->ints3[1]; }
inline int *segExcluded(StemWorkTable1 *w) { return w->ints3[2]; }
inline int *segUsed(StemWorkTable1 *w) { return w->ints3[3]; }
// Straight segments.
inline int *segFirst(StemWorkTable1 *w) { return w->ints4[0]; }
inline int *segSecond(StemWorkTable1 *w) { return w->ints4[1]; }
inline int *segContour(StemWorkTable1 *w) { return w->ints4[14]; }
inline int *segsOfContour(StemWorkTable1 *w) { return w->ints4[15]; }
inline int *segsOfGroup(StemWorkTable1 *w) { return w->ints4[16]; }
inline int &segCount(StemWorkTable1 *w) { return w->workCount3; }
// Segment measures, 0 .. 3: direction x, direction y, slope, length.
inline double *segMeasure(StemWorkTable1 *w, int k) { return w->doubles2[k]; }
// Constants.
enum { kMinLength = 0, kRatio = 1, kWidthLimit = 3, kOverlapThird = 4, kAxisTolerance = 6, kChordAngle = 7 };
} // namespace stemcurve
