#pragma once
// Corner rounding of ZR outlines: selected corners are replaced by circular
// arcs, outer and inner corners of outer and inner contours each with
// their own radius and angle window, and two close outer corners (the flat
// end of a stem) by one arc. Kernel style: arguments by address, points
// numbered from 1, arrays by their first element; not reentrant.
#include <cstdint>

struct RoundingParam {
    float outroc = 100;
    float outric = 100;
    float outminang = 20;
    float outmaxang = 140;
    float innroc = 100;
    float innric = 100;
    float innminang = 20;
    float innmaxang = 140;
    float dblmindist = 500;
    float dblmaxdist = 5000;
    float dbloverhang = 0;
    float dblfactor = 1.0f;
};

enum {
    // The marks of a classified corner.
    ROUND_OUTER = 113,
    ROUND_INNER = 213,
    ROUND_DOUBLE_FIRST = 1000,
    ROUND_DOUBLE_SECOND = 2000,
};

enum {
    ROUND_OK = 0,
    ROUND_BAD_OUTLINE = 1, // fewer than 4 points, an open contour, a bad table
    ROUND_FULL = 2,        // the output would pass its capacity
    ROUND_KEPT = 3,        // a corner that cannot carry an arc keeps its point
};

// Appends one point; ROUND_FULL, nothing written, at the capacity.
int round_setpoint(int16_t *otypes, float *ox, float *oy, int *count, const int *type,
                   const float *x, const float *y, const int *capacity, int *status);

// Takes the curve or tangent point (type 14 or 15) at point of a corner's
// neighbourhood into its arc: its type is lowered by 10, and so is the type
// of its output copy at outpoint (0: not written yet); count grows by one.
// Other types are left as they are.
int consumecurvepoints(int16_t *types, const int *point, int16_t *otypes, const int *outpoint,
                       int *count);

// Classifies the corners of every contour of the n points: marks[i] (per
// point) becomes ROUND_OUTER or ROUND_INNER, plus the double-corner marks,
// or 0.
int round_corner_geometry(const int16_t *types, const float *x, const float *y, const int *n,
                          const int16_t *table, const RoundingParam *param, int32_t *marks);

// Rounds the corners of the n points whose selection flag is set (all when
// none is), writing the result back into types, x, y (capacity points) and
// n. otypes, ox, oy: work arrays of capacity points. A point the rounding
// wrote that lies closer than the tolerance to its neighbour is merged into
// it; the points copied from the input stay where they were. Status
// ROUND_OK, ROUND_BAD_OUTLINE or ROUND_FULL (corners beyond the room kept
// sharp).
int round_driver(const RoundingParam *param, int16_t *types, float *x, float *y, int *n,
                 const int32_t *selection, const int *capacity, int16_t *otypes, float *ox,
                 float *oy, const float *tolerance, int *status);
