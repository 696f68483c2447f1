#pragma once
// Record-level edits of the selected points or contours: removal, copying
// between records, shifting, contour senses, nesting order and start
// points. Each keeps the drawing origin fixed and leaves the record with a
// rebuilt header and contour table. Points and contours count from 0.
#include "rwbcharacter.h"

// Deletes the points flagged in point mode (16) with the point removal
// kernel; the flags are cleared. 0, or 1 for a format other than ZR, BE
// and QQ; 103 for a null record.
int rwb_remove_selected_points(RwbCharacter *rec);

// Deletes the contours flagged in contour mode (32); 0 and nothing done in
// another mode or without flags.
int rwb_remove_selected_contours(RwbCharacter *rec);

// Appends copies of src's flagged contours (contour mode) to dest,
// converted to dest's format and unit size, at the same place relative to
// the glyph origin; dest is left in contour mode with exactly the appended
// contours flagged. 0 and nothing done when src has no contour selection.
int rwb_append_selected_contours(RwbCharacter *dest, const RwbCharacter *src);

// Copies the runs of src's flagged points (point mode) into dest: the first
// open run is joined at dest's last flagged point, every other run becomes
// a contour of dest. A run across a closed contour's start stays one run.
// In a BE src the flags widen to whole curve segments.
int rwb_append_selected_points(RwbCharacter *dest, RwbCharacter *src);

// Inserts count zeroed elements at position (count > 0) or removes -count
// (count < 0; clamped to the elements after position, count updated) in one
// point-parallel array of length elements; an insertion first grows the
// record's point arrays. The status is stored in the record too.
int rwb_array_splice(RwbCharacter *rec, void **array, int length, int elementSize, int position,
                     int *count);
// The same on types, x and y; the point count follows.
int rwb_points_splice(RwbCharacter *rec, int position, int count);
// The same on the whole flag array; nothing without flags.
int rwb_selection_splice(RwbCharacter *rec, int position, int count);
// Deletes contour n and its flags.
int rwb_delete_contour(RwbCharacter *rec, int n);
// BE point mode: each flagged control point brings its curve segment.
void rwb_extend_curve_selection(RwbCharacter *rec);
// The highest flagged point, or the first point of its contour when it is
// a closed contour's closing point; -1 when there is none.
int rwb_last_selected_point(const RwbCharacter *rec);
// The first contour of more than one point whose ends differ, with its
// first and last point; -1 (and -1, -1) when there is none.
int rwb_first_open_contour(const RwbCharacter *rec, int *first, int *last);
// src's first open contour attached at dest's last flagged point and
// deleted from src; 0 when either is missing.
int rwb_join_first_open_contour(RwbCharacter *dest, RwbCharacter *src);
// 1 when point n may start its contour: a start or corner, any point of ZR
// and QQ, a smooth point of BE.
int rwb_is_start_candidate(const RwbCharacter *rec, int n);

// Sets the sense of rotation of the flagged contours (contour mode): mode 0
// reverses each closed one, 1 clockwise, 2 counterclockwise, 3 outer
// counterclockwise, 4 outer clockwise, 5 as 4 for BE and as 3 otherwise.
// 1 for another mode.
int rwb_set_contour_sense(RwbCharacter *rec, int mode);
// The kernel (every argument by address, flags one per contour).
int setsense(const int *format, int16_t *types, float *x, float *y, int16_t *table,
             const int *tableCapacity, const int32_t *flags, const int *mode);

// The contours reordered outermost first, keeping their order within a
// nesting level. 0 for fewer than two contours; 112 for a non-zero flag.
int rwb_sort_contours_by_nesting(RwbCharacter *rec, int flag);

// Makes point n, or the nearest start candidate after or before it, the
// start of its closed contour; the index of the chosen point, or -1 for an
// open contour, a bad index or no candidate.
int rwb_move_start_point(RwbCharacter *rec, int n);
