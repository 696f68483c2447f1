#pragma once
// Services of the glyph function back-ends that the outline kernels call:
// the range of an array and the cuts of a ZR contour with a line.
// Arguments by address, arrays 1-based and passed by their first element.
#include <cmath>
#include <cstdint>

// Smallest and largest of v(1..n); both 0 for n <= 0.
int arrminmax(const float *v, const int *n, float *min, float *max);

// Cuts of the ZR contour first..last (last the closing point) with the
// infinite line through (x1, y1) and (x2, y2). f1, f2 are the points' unit
// tangents and f3 the work array whose entries i - 1, i hold the arrival
// tangent of a corner at i + 1. Each hit goes to ids (the segment's first
// point), xs, ys, up to room hits; hits closer than 1 unit on neighbouring
// segments are merged. Status 1 when last - first <= 0, 2 when there were
// more hits than room.
int contourlinecuts(int16_t *types, const float *x, const float *y, const float *f1,
                    const float *f2, const float *f3, const int *first, const int *last,
                    const float *x1, const float *y1, const float *x2, const float *y2, int *ids,
                    float *xs, float *ys, const int *room, int *found, int *status);

// The same with the biarcs of the curve segments kept by the caller: for
// segment i (1-based, its first point) the ten entries arcs[10 (i - 1)]:
// 1 when the rest holds tangentcross' outputs for the segment (fail, the
// joint x, y, then radius and middle x, y of each arc), else 0 and the
// biarc is worked out here. The same hits as contourlinecuts.
int contourlinecuts_kept(int16_t *types, const float *x, const float *y, const float *f1,
                         const float *f2, const float *f3, const int *first, const int *last,
                         const float *x1, const float *y1, const float *x2, const float *y2, int *ids,
                         float *xs, float *ys, const int *room, int *found, int *status,
                         const float *arcs);

// What the cuts take from the line alone, worked out once for a line cut
// with several ranges: its unit normal and its largest coordinate.
struct LineCutFrame {
    double nx, ny, lineSize;
};
void linecutframe(const float *x1, const float *y1, const float *x2, const float *y2, LineCutFrame *frame);

// One arc's box (from A to B) as the cuts test it against a line: centre,
// half sizes and largest coordinate, five entries.
void arcboxfill(float ax, float ay, float bx, float by, double *box);

// Whether an arc box so filled lies clear of the line through (x1, y1) with
// that frame by more than circlecut's rounding: the cuts then find no hit
// on its arc. No number never clears.
inline bool linecut_arcclear(const LineCutFrame *frame, float x1, float y1, const double *box)
{
    const double side = (box[0] - x1) * frame->nx + (box[1] - y1) * frame->ny;
    const double reach = std::fabs(frame->nx) * box[2] + std::fabs(frame->ny) * box[3];
    const double size = frame->lineSize > box[4] || box[4] != box[4] ? frame->lineSize : box[4];
    return std::fabs(side) - reach > 0.01 + 1e-5 * size;
}

// contourlinecuts_kept with, for every segment whose arcs entry is 1 and
// fail 0, its two arcs' boxes at arcBoxes[10 (i - 1)] (first point to the
// joint, then the joint to the second point), and the line's frame. The
// same hits.
int contourlinecuts_framed(int16_t *types, const float *x, const float *y, const float *f1,
                           const float *f2, const float *f3, const int *first, const int *last,
                           const float *x1, const float *y1, const float *x2, const float *y2, int *ids,
                           float *xs, float *ys, const int *room, int *found, int *status,
                           const float *arcs, const double *arcBoxes, const LineCutFrame *frame);

// Whether any hit contourlinecuts_framed finds for first..last, before the
// merging, lies in the box xmin, xmax, ymin, ymax (clipbox's test): when
// none does, none of the merged hits is kept by clipbox with that box.
int contourlinecuts_inbox(int16_t *types, const float *x, const float *y, const float *f1,
                          const float *f2, const float *f3, int first, int last, const float *x1,
                          const float *y1, const float *x2, const float *y2, const float *arcs,
                          const double *arcBoxes, const LineCutFrame *frame, const float box[4]);

// Whether clipbox with the box xmin, xmax, ymin, ymax keeps any of the hits
// contourlinecuts_framed finds for first..last with room (its merging
// included): the hits are merged as they are found, and the walk stops once
// a merged hit in the box is sure to stay.
int contourlinecuts_keeps(int16_t *types, const float *x, const float *y, const float *f1,
                          const float *f2, const float *f3, int first, int last, const float *x1,
                          const float *y1, const float *x2, const float *y2, const float *arcs,
                          const double *arcBoxes, const LineCutFrame *frame, const float box[4], int room);
