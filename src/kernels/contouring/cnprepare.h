#pragma once
// The steps around the Contouring passes on BE-derived outlines: straight
// cubics dropped, contour starts moved to a straight segment, outer
// contours grouped with their holes, open ZR contours closed as thin
// shapes, and the node marks (10014) of curve points that were on-curve
// nodes of the BE input, kept through the offset in the node list.
// Arguments by address, points numbered from 1, arrays passed by their
// first element.
#include <cstdint>

inline constexpr int kCnNode = 10014;
inline constexpr int kCnNodeCapacity = 10000;

// The recorded positions of node curve points after the offset.
struct CnNodes {
    int n;
    float x[kCnNodeCapacity], y[kCnNodeCapacity];
};
CnNodes &cn_nodes();
// Empties the list (at the start of a run).
void cn_nodes_reset();
// Records one position; beyond the capacity nothing is recorded.
void cn_nodes_add(float x, float y);

// Deletes both controls of each BE cubic whose controls lie within 1 unit
// of the chord.
int cn_drop_collinear(int *count, int16_t *types, float *x, float *y);

// Each contour of more than five points that begins with a curve and ends
// with a straight segment starts at the beginning of that segment.
int cn_rotate_start(const int16_t *table, int16_t *types, float *x, float *y);

// ZR curve points lying exactly on a BE on-curve point become 10014.
int cn_mark_controls(const int *zn, int16_t *ztypes, const float *zx, const float *zy,
                     const int *bn, const int16_t *btypes, const float *bx, const float *by);

// ZR curve points within 1 unit of a recorded node position become 10014.
int cn_remark_nodes(const int *n, int16_t *types, const float *x, const float *y);
inline int cn_seglengths(const int *n, int16_t *types, const float *x, const float *y)
{
    return cn_remark_nodes(n, types, x, y);
}

// Puts every outer contour before the holes it encloses, deepest even
// level first, through the scratch arrays (cap2 points); starts, nesting
// (startcap entries) and the contour count describe the new order, hmax
// is the largest even nesting. Status 2 the start list overflows, 1 the
// scratch cannot hold the outline.
int cn_group_contours(const int *capacity, const int *n, float *x, float *y, int16_t *types,
                      const int *cap2, float *x2, float *y2, int16_t *types2,
                      const int *startcap, int *ncontours, int *starts, int *hmax, int *nesting,
                      const int16_t *table, int *status);
inline int cn_insert_points(const int *capacity, const int *n, float *x, float *y,
                            int16_t *types, const int *cap2, float *x2, float *y2,
                            int16_t *types2, const int *startcap, int *ncontours, int *starts,
                            int *hmax, int *nesting, const int16_t *table, int *status)
{
    return cn_group_contours(capacity, n, x, y, types, cap2, x2, y2, types2, startcap, ncontours,
                             starts, hmax, nesting, table, status);
}

// Closes the open contour first..last by running it back, both ends two
// units wide; the points after it (up to end) move on. Status 1 when the
// doubled contour does not fit the capacity.
int cn_close_open_contour(const int *first, int *last, int *end, int16_t *types, float *x,
                          float *y, const int *capacity, int *status);
inline int cn_copy_contours(const int *first, int *last, int *end, int16_t *types, float *x,
                            float *y, const int *capacity, int *status)
{
    return cn_close_open_contour(first, last, end, types, x, y, capacity, status);
}
