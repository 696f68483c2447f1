#pragma once
// The I-Disconnector back-end: a glyph outline cut along a straight line
// between two of its points, one contour split in two or two joined in one,
// one side pushed across the cut by an overlap. Messages go to standard
// output; not reentrant.
#include <cstdint>

struct ZovGuidelines;

struct idisconnector_parameter {
    float overlap = 300; // outline units
    float x1 = 0, y1 = 0; // mouse press
    float x2 = 0, y2 = 0; // mouse release
};

// How the cut line is given.
enum { IDISC_GUIDELINE_CUT = 1, IDISC_POINT_CUT = 2, IDISC_LINE_CUT = 3 };

// The cut of a BE outline (count points, table its contour table) into the
// result arrays (result capacity points, new count); the tolerance goes to
// the conversion back to BE. Status 0 or 1. idiscoqq the same for QQ.
int idiscobezier(const int *operation, const int *overlap, const float *ax, const float *ay,
                 const float *bx, const float *by, const int16_t *table, const int *count,
                 const int16_t *types, const float *x, const float *y, const int *capacity,
                 int *newCount, int16_t *rtypes, float *rx, float *ry, const int *rcapacity,
                 const float *tolerance, int *status);
int idiscoqq(const int *operation, const int *overlap, const float *ax, const float *ay,
             const float *bx, const float *by, const int16_t *table, const int *count,
             const int16_t *types, const float *x, const float *y, const int *capacity,
             int *newCount, int16_t *rtypes, float *rx, float *ry, const int *rcapacity,
             const float *tolerance, int *status);

// Moves every contour's start to a corner point.
int restartcontours(const int *count, int16_t *types, float *x, float *y);

// Cuts the outline of format 1 ZR, 2 BE or 4 QQ in place (arrays of
// capacity points, selected one int per point) by mode (above) from the
// points x1, y1 and x2, y2; offset is the left side bearing minus x min,
// unit the units per body. 0 when cut or when no cut line was found, 1 on
// failure (the arrays as they came), 2 for another format.
int pivra_idisconnector(int format, int mode, const ZovGuidelines *guidelines,
                        const float *offset, const float *x1, const float *y1, const float *x2,
                        const float *y2, const int *overlap, int *count, const int *capacity,
                        int16_t *types, float *x, float *y, const int32_t *selected, int unit);
