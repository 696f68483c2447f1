#pragma once
// The merge back-end: the points of a source record appended to a target
// record, placed by side bearing lines, centres, a numeric position or the
// area centroids, and the target's bearing and advance set for the result.
// Slanted glyphs are measured upright: both outlines are sheared by the
// negated italic angle first and the result sheared back.
#include <cstdint>

struct RwbCharacter;

// Adjustment switches, as the tool's radio buttons give them.
enum MergeAdjustment {
    MERGE_LSB_LSB = 0,
    MERGE_RSB_RSB = 1,
    MERGE_LSB_RSB = 2, // the source follows the target
    MERGE_RSB_LSB = 3, // the source precedes the target
    MERGE_CENTER_WIDTH = 4,
    MERGE_CENTER_TOTAL_WIDTH = 5,
    MERGE_NUMERIC = 6,
    MERGE_CENTROID = 7, // also MERGE_NUMERIC with x and y both -1234
};

// x += y tan(angle) on n points; 1, nothing changed, when the angle is at
// or beyond a quarter turn either way.
int xslant(const int *n, float *x, float *y, const double *angle);

// 0; 1 with the target unchanged for a record of a format other than ZR,
// BE or QQ, no clone of the source or too little point capacity in the
// target for both outlines once the source is converted to the target's
// format and unit; the conversion's status when it fails. The centroid mode
// falls back to "Center Width" when either outline has no area.
int rwb_merge(RwbCharacter *target, const RwbCharacter *source, const unsigned *adjustment, const float *xpos,
              const float *ypos, const int *keepWidth, const float *yoff, const double *italicAngle);
