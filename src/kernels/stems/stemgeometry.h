#pragma once
// Small operations of the stem code on double-precision geometry and on the
// point table: directions, side distances, bounds, contour ranges, flag
// search, reversal, and the rotation of a closed contour to a chosen start.
// Plain functions without state; point numbers count from 0. The direction
// and length of two points is dlinefit (stemservices.h).
#include "stemtables.h"

// Point flags the contour operations consult.
enum : int32_t {
    kStemMaxYExtreme = 0x40,
    kStemOnSerif = 0x2000,
    kStemTypeBits = 0x780, // start, corner, curve and tangent bits
};

// Signed distance of (a, b) from the line (c, d) -> (e, f), positive to its
// left, and the line's unit direction (dlinefit).
void dsidedist(double a, double b, double c, double d, double e, double f, double *dist,
               double *ux, double *uy);

// Smallest and largest of count values; both 0 for count <= 0.
void dbounds(const double *values, int count, double *min, double *max);

// The point range of contour (or group) i of an end list.
void contour_bounds(const int *ends, int i, int *first, int *last);

// The first entry whose end is >= p, or -1.
int contour_of_point(const int *ends, int count, int p);

// 1 and *index at the first point of a .. b whose flags share a bit with
// mask, else 0 with *index at b (the last visited).
int flag_find(const StemPointTable *t, int a, int b, int *index, int32_t mask);

// Reverses the entries a + 1 .. b - 1 of the three arrays.
void stem_reverse_range(int a, int b, int *ints, double *xs, double *ys);

// Rotates every contour of the contour end list to its preferred start.
void contour_restart(StemPointTable *t);

// Rotates the closed contour first .. last (last repeating first) so that s
// starts it; partner indices of the whole outline follow.
void contour_rotate(StemPointTable *t, int first, int last, int s);

// Rotates the points first .. lastp cyclically so that s comes first; only
// when first < s <= lastp. x, y, flags and partner move together.
void point_rotate(int first, int lastp, int s, StemPointTable *t);

// x, y, flags and partner of point u to point t.
void point_copy(int to, int from, StemPointTable *t);

// The first point takes the flags (as a start) and partner of the last.
void contour_close(int first, int last, StemPointTable *t);

void dswap(double *a, double *b);
