#pragma once
// The point tools' edits at a clicked position: insert a point on the
// outline there, change the label of the point there, delete or move the
// nearest point. Record-level entries number points from 0; the kernels
// take every argument by address and number points from 1.
#include "rwbcharacter.h"

#include <cstdint>

// Inserts a point at (x, y): mode 1 on the outline (ZR: projected onto the
// segment, BE: the segment toggled between straight and curved), else as
// given. 0, or 1 when no place is found, 106 when the record is full, the
// back conversion's status for QQ.
int rwb_insert_point(RwbCharacter *rec, float x, float y, int mode);
// Cycles the type of the nearest ZR point, makes a BE point smooth or a
// corner, toggles the QQ segment at the position. 0 or 1 (no point).
int rwb_change_point_label(RwbCharacter *rec, float x, float y);
// Deletes the nearest point (a closed contour's start with its closing
// point); 1 when there is none, else the removal kernel's status. The
// flags are cleared.
int rwb_delete_point(RwbCharacter *rec, float x, float y);
// Moves the nearest point (and its closing twin) to (x, y), in ZR with a
// mode other than 0 onto the outline near it; they stay selected. 1 when
// there is no point or the position on the outline is ambiguous.
int rwb_shift_point(RwbCharacter *rec, float x, float y, int mode);

int insertpos(const int *format, int *n, int16_t *types, float *x, float *y, const int *capacity,
              int16_t *table, const int *tableCapacity, const float *px, const float *py,
              const int *mode);
int changelabel(const int *format, int *n, int16_t *types, float *x, float *y,
                const int *capacity, int16_t *table, const int *tableCapacity, const float *px,
                const float *py);

// BE: the segment nearest to P between straight and curved (a curve's
// controls dropped, a line given controls at its thirds). 1 when no segment
// qualifies or the curve lacks its second control ("pivra_be_k5, internal
// error."), 106 when the arrays would pass capacity.
int pivra_be_k5(int *n, int16_t *types, float *x, float *y, const float *px, const float *py,
                const int *capacity);
// The same; a straightened curve's ends become corners.
int betogglesegment(int *n, int16_t *types, float *x, float *y, const float *px, const float *py,
                    const int *capacity);
// BE: a smooth point split into the cubic at the place nearest to P, or a
// corner at P's foot on a straight segment. 1 when there is no place, 106
// when the arrays would pass capacity.
int beinsertpos(int *n, int16_t *types, float *x, float *y, const float *px, const float *py,
                const int *capacity);
// BE point k (from 0): a smooth point becomes a corner, a corner with a
// control neighbour smooth (mode 1 allows corners).
int bechangelabel(int16_t *types, float *x, float *y, const int16_t *table, const int *k,
                  const int *mode);
// BE: the segment nearest to P, s its start (from 0, -1 when none) and t
// its parameter (0 on a straight segment); status 1 when none qualifies.
int nearestposition(const int *n, const int16_t *types, const float *x, const float *y,
                    const float *px, const float *py, float *t, int *s, int *status);
// ZR: over one contour first..last (from 1), the distance of P and the
// point after which P lies; flag -1 when no segment holds P's foot.
int zrsegnearest(const int *first, const int *last, const int16_t *types, const float *x,
                 const float *y, const float *px, const float *py, float *dist, int *point,
                 int *flag);
