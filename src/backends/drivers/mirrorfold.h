#pragma once
// The mirror-and-fold back-end: the selected points of a record mirrored
// about the centre of their box (any format), or the selected contours of
// a ZR record folded: one half or quadrant kept, mirrored onto the rest and
// united with itself through the hidden-lines core, so the result is
// symmetric. Modes 1 left/right, 2 top/bottom, 3 both; 4 to 7 fold bottom
// to top, left to right, top to bottom, right to left; 8 to 11 keep the
// right top, left top, left bottom, right bottom quadrant. The caller has
// begun a point-selection edit with room for four times the points.
#include <cstdint>

struct RwbCharacter;

void fold_param_init(int32_t *mode);
// Null mode: 0, nothing done. Above 3 folds, else mirrors.
int rwb_mirror_or_fold(RwbCharacter *rec, const int32_t *mode);
// 101 for a mode outside 1 to 3; a record status as it comes.
int rwb_mirror(RwbCharacter *rec, const int32_t *mode);
// 112, nothing done, for a record that is not ZR; 1 when a fold fails, 100
// without memory, 106 when the result does not fit the record's points; on
// any status but 0 the record is unchanged. A mode above 11 moves the
// selected points, unchanged, behind the others.
int rwb_fold(RwbCharacter *rec, const int32_t *mode);
// One fold of n = header[7] ZR points in place: direction 1 keeps the lower
// half of their box, 2 the upper, 3 the left, 4 the right. w1..w3 the
// hidden-lines work areas. Status 0 or 1; header[7] the new count.
int fold_half(const int *direction, int16_t *types, float *x, float *y, float *w1, float *w2, float *w3,
              float *header, int *status);
