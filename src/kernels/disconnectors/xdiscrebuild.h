#pragma once
// The X-Disconnector's kernels on ZR points: the four points around a
// crossing, the four bridge edges between them (eight descriptors behind
// the outline's points: type = the 1-based point number, x, y its place),
// and the rebuild that walks outline and bridges taking the straightest
// way at every fork, so that each new contour runs straight through the
// crossing. Bridge ends carry the temporary type 113 until xdisc_resolvecutends
// settles them. Arguments by address, points numbered from 1, arrays passed
// by their first element. Not reentrant.
#include <cstdint>

inline constexpr int kXdiscDescriptors = 8;
inline constexpr int kXdiscEdgeLimit = 10000;

// The four crossing points around (mx, my): the stretches of the flagged
// contours that lie inside the circle of radius, taken round each closed
// contour (its closing point is not a point of its own), must be exactly
// four; each gives its point nearest to (mx, my) (with onCurveOnly, the
// nearest that is not of type 14). points receives them, 1-based, ordered
// so that P1-P2, P1-P3, P3-P4 and P2-P4 go round. Status 1 for another
// number of stretches, a stretch without a point to take, or two of the
// four at one place. ends holds each contour's closing point.
int krstring(const float *mx, const float *my, const float *radius, int *points,
             const int16_t *types, const float *x, const float *y, const int *count,
             const int *ends, const int *flags, const int *ncontours, const int *onCurveOnly,
             int *status);

// Append the eight descriptors at slots count + 1 .. count + 8 (the caller
// gives the room) and raise count by 8: crossing pairs P1-P2, P1-P3, P3-P4,
// P2-P4; ring pairs P1-P2, P2-P3, P3-P4, P4-P1.
int xdisc_crosspairs(int *count, const int *points, int16_t *types, float *x, float *y);
int xdisc_ringpairs(int *count, const int *points, int16_t *types, float *x, float *y);

// Sorts four 0-based point indices by the angle at which each point lies
// seen from their centroid, ascending from 0 to a full turn.
int angleorder4(int *points, const float *x, const float *y);
int angleorder4xy(int *points, const float *xs, const float *ys);

// Rebuilds the contours that the descriptors behind the count points touch
// into the result (capacity points): untouched contours before them as
// they were, the rebuilt ones, the untouched ones between and after.
// ends(k) is the closing point of contour k. total receives the result's
// count. Status 1 too many edges or no room, 2 a bridge end outside the
// outline or a walk that does not close; the result count is then 0.
int xdisc_rebuild(const int *ncontours, const int *ends, const int16_t *types, int16_t *rtypes,
                  const float *x, float *rx, const float *y, float *ry, const int *count,
                  int *total, const int *capacity, int *status);

// Settles the cut-end marks (113) of every contour: each becomes 13, or 14
// when the neighbour it looks at (away from its cut edge, alternating
// along the contour) is a curve point; the start's kind goes to the
// closing point. Then a cut end goes where it lies within one unit of the
// straight line between its neighbours or on top of one; count shrinks.
// The outline's other points stay, collinear or not: unlike the I-cut's
// resolvecutmarks, which drops every collinear corner, it leaves the edges
// of the crossing that were not cut as they were.
int xdisc_resolvecutends(int *count, int16_t *types, float *x, float *y);
