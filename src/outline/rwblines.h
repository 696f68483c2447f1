#pragma once
// Lines, segments and arcs shared by the guideline code, the selection edits
// and the shift kernels. Kernel style: every argument by address, 32-bit
// float coordinates, results through out-parameters; nothing allocates.
#include <cstdint>

// Crossing (x, y) of the line through points 1, 2 with the line through
// points 3, 4. Status 0 with the crossing; -1 or -2 when the first or second
// line is degenerate (or not finite); 1 parallel (slopes within eps,
// intercepts more than tol apart); 2 or 3 the same line, nearer vertical or
// nearer horizontal. x and y are written only with status 0.
int lineintersect(const float *x1, const float *y1, const float *x2, const float *y2,
                  const float *x3, const float *y3, const float *x4, const float *y4,
                  const float *eps, const float *tol, float *x, float *y, int *status);

// Crossing of segment 1 -> 2 with segment 3 -> 4: 0 none (boxes apart, or
// beyond an end by more than boxtol); -1, -2, 1 as lineintersect; 2 inside
// both; 3 or 4 at the start or end of segment 1, 5 or 7 at the start or end
// of segment 2, their sums 8..11 at ends of both; 6 the same line, (x, y)
// then a representative end point.
int segintersect(const float *x1, const float *y1, const float *x2, const float *y2,
                 const float *x3, const float *y3, const float *x4, const float *y4,
                 const float *eps, const float *tol, const float *boxtol, float *x, float *y,
                 int *status);

// Projection F of P onto the line A -> B: dist is P's signed distance
// (positive to the left), (ux, uy) the line's unit direction; where 0 when
// F lies on the segment, 1 before A, 2 beyond B.
int perpfoot(const float *px, const float *py, const float *ax, const float *ay, const float *bx,
             const float *by, float *dist, float *ux, float *uy, float *fx, float *fy,
             int *where);

// Rotates elements first..last left so that element n comes first; only
// when first < n <= last. Indices are those of the array passed.
int irotate(const int *first, const int *last, const int *n, int16_t *shorts);
int frotate(const int *first, const int *last, const int *n, float *floats);

// Control points c1, c2 of the cubic from P1 to P2 along the circular arc
// of signed radius r around (cx, cy) that leaves P1 along t1; t2 is not
// read. A tangent along the chord gives P1 and P2 themselves.
int arcfit(const float *x1, const float *y1, const float *x2, const float *y2, const float *t1y,
           const float *t2y, const float *t1x, const float *t2x, const float *cx, const float *cy,
           const float *r, float *c1x, float *c1y, float *c2x, float *c2y);
