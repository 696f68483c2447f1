#pragma once
// Whether two edges see each other through ink: one or three straight test
// segments between them, each checked against the outline segments of a
// contour group. A stem is only a stem when no outline crosses between its
// two edges (a counter or another stroke in between).
#include "stemtables.h"

// 0 when no test segment crosses an outline segment (i, i + 1) of the points
// first .. last (the step into a contour start is no segment), 1007 when one
// does. Mode 10 or more tests the segment (x1, y1)-(x2, y2) alone; below 10
// also the two segments along the stem's sides: at the smaller and larger y
// for axis 1, at the smaller and larger x for axis 0. The axis is mode - 10
// or mode; axis 0 is the stem measured along y. A crossing counts only
// strictly inside the test segment along its axis, so a segment may end on
// the outline.
int stemsightline(double x1, double y1, double x2, double y2, int first, int last, const StemPointTable *t,
                  int mode);

// stemsightline(x1, y1, x2, y2, .., axis) and the same of the box's other
// diagonal, (x2, y1)-(x1, y2) on axis 0 and (x1, y2)-(x2, y1) on axis 1,
// in one: 0 when neither is crossed, else 1007.
int stemsightbox(double x1, double y1, double x2, double y2, int first, int last, const StemPointTable *t,
                 int axis);

// The meeting point of the line through A and B with the line through C and
// D; 1007 and nothing written when they are parallel (|det| < 1e-10).
int stemlinecross(double xa, double ya, double xb, double yb, double xc, double yc, double xd, double yd,
                  double *X, double *Y);
