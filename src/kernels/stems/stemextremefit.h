#pragma once
// The last step of a group's stem adjustment: the curve extremes of the
// group placed on the grid (or as a dot), written into the coordinate
// copies, the curve points between the anchors of each run re-placed by
// linear interpolation, and the extreme marks that the moved outline no
// longer bears out dropped. Old coordinates are the point table's, new ones
// the copies (x and y, indexed by point number).
#include "stemworklists.h"

struct StemGroup;

// 0, or 1004 when the dot placement fails.
int stemextremes_fit(StemEdgeList *yExtremes, StemEdgeList *xExtremes, StemWidthList *widths3,
                     StemWidthList *widths4, StemRangeList *ranges3, StemRangeList *ranges4,
                     StemParams *params, StemPointTable *t, const StemGroup *group, double *xCopy,
                     double *yCopy);
void stemextremes_refresh(const double *x, const double *y, StemEdgeList *yExtremes, StemEdgeList *xExtremes,
                          int n);
int stemextremes_grid(StemEdgeList *list, const StemRangeList *ranges, const StemParams *params, int axis);
void stemcurves_interpolate(StemPointTable *t, double *copy, int axis, int firstContour, int lastContour);
int stemcurve_isextreme(int32_t flags, int axis);
// 0, or 2014 for an all-curve contour whose extremes cannot anchor it.
int stemcurve_contourcheck(const StemPointTable *t, int first, int last);
