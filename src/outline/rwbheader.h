#pragma once
// Keeping a record's character header in step with its points and metrics,
// the drawing origin, and the two roundings that prepare an outline for
// storage as 16-bit integers.
#include "rwbcharacter.h"

int rwb_update_header(RwbCharacter *rec, int shift, int rebuild);
int rwb_rebuild_contours(RwbCharacter *rec);
int rwb_count_contour_starts(const RwbCharacter *rec);
int rwb_set_points(RwbCharacter *rec, int n, const int16_t *types, const float *x, const float *y);
// The record's own first n points, of contours that start at starts[0] = 0
// < starts[1] < ... (the points of type RWB_FIRST, and no others), taken
// as rwb_set_points would take them; box, when not null, is the points'
// x min, x max, y min and y max as the header holds them.
int rwb_set_contour_points(RwbCharacter *rec, int n, const int32_t *starts, int contours, const float *box);
int rwb_set_point_count(RwbCharacter *rec, int n);
int rwb_set_width(RwbCharacter *rec, double w);
int rwb_set_lsb(RwbCharacter *rec, double l);
int rwb_set_number_and_widths(RwbCharacter *rec, int number, double width, double lsb);
int rwb_set_metrics(RwbCharacter *rec, int number, double width, double lsb, double height, double tsb);
int rwb_clear(RwbCharacter *rec);
// Mode 0 reads through the non-null pointers; any other mode writes, and
// mode 2 also writes number and point count.
void rwb_header_values(RwbCharacter *rec, int mode, int *number, int *value4, int *value6, int *points,
                       double *width, double *lsb, double *xsize, double *rsb, double *xmin, double *xmax,
                       double *ymin, double *ymax, int *value16);
// Mode 1 or 2: integers with the left edge on the rounded bearing; mode 0:
// values on a grid fine enough for 16 bits.
int rwb_round(RwbCharacter *rec, int mode);
// Mode 1 for TrueType points: the left edge on the rounded bearing less the
// offset (the glyph's bearing less its left edge as the font holds it), and
// an on-curve point half way between its two control points kept half way
// between them as rounded, so that it stays implied.
int rwb_round_truetype(RwbCharacter *rec, double offset);
int rwb_update_origin(RwbCharacter *rec);
int rwb_set_origin_from(RwbCharacter *dst, const RwbCharacter *src);
int rwb_set_bearings_from_origin(RwbCharacter *rec);
