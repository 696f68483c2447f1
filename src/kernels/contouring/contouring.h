#pragma once
// Contouring: offset contours around the closed contours of a ZR outline
// (types 12 start, 13 corner, 14 curve point, 15 tangent point, 0 deleted),
// their clean-up and self-overlap removal, and the nesting counts of the
// result. Kernel style: arguments by address unless said, points numbered
// from 1, arrays passed by their first element (point i at index i - 1).
// Every kernel reads the one parameter block below; none is reentrant.
#include <cstdint>

// The parameter block that a Contouring run fills before each pass.
struct CnCommon {
    float offx = 0, offy = 0; // distances of the pass, as magnitudes
    float sign = 1;           // +1 the ink grows, -1 it shrinks
    int corner = 1;           // 0 round, 1 miter, 2 miter with cut
    int merge = 1;            // 1: clean up and merge the offset contours
    int snap = 0;             // bisector snap switch
    float snapangle = 0;      // its angle in radians
    float arealimit = 2000;   // smaller contours are dropped (square units)
    float lens = 0.1f;        // pickcut's lens margin
    float merge1 = 2, merge2 = 2; // point-merge distances: corner pairs, others
    float straight = 5;       // straightness limit of the finish
    float tol1 = 0.1f, tol2 = 0.00001f; // line-cut tolerances
    float spare = 50;
    float boxmargin = 0.1f;   // segcut's box margin
    float fx = 1, fy = 1;     // factors of the BE path
    float passes[30] = {};    // per-pass triples of the BE path
};

CnCommon &cn_common();
// Sets the block for one pass: the distances as magnitudes, the sign from
// the sign of x (-1 when negative), the corner flag and the fixed values.
void cn_set_pass(float x, float y, int corner);

// The points of one working outline: types, x, y and the six per-point
// arrays (unit tangent, third value, chord direction and length), with the
// capacity of every array. Insertions and deletions move all nine.
struct CnPts {
    int16_t *t;
    float *x, *y, *tx, *ty, *tw, *cdx, *cdy, *clen;
    int cap; // points the arrays hold
    int n;   // points in use
    int16_t &T(int i) const { return t[i - 1]; }
    float &X(int i) const { return x[i - 1]; }
    float &Y(int i) const { return y[i - 1]; }
    float &TX(int i) const { return tx[i - 1]; }
    float &TY(int i) const { return ty[i - 1]; }
    float &TW(int i) const { return tw[i - 1]; }
    float &CX(int i) const { return cdx[i - 1]; }
    float &CY(int i) const { return cdy[i - 1]; }
    float &CL(int i) const { return clen[i - 1]; }
};

// --- Helpers of every step ------------------------------------------------

// First point after pos of type 12, and the point before the next one (or
// the point count); first = 0 when there is none.
int cn_next_contour(const int *pos, const int *n, const int16_t *types, int *first, int *last);
// Deletes k points after pos from types, x, y; n drops by k.
int deletepoints(const int *pos, const int *k, int *n, int16_t *types, float *x, float *y);
// The same over all nine arrays of p.
int cn_delete_points(CnPts *p, const int *pos, const int *k);
// Makes room for k points after pos in all nine arrays (filled from the
// point at pos); status 1, nothing changed, when n + k would reach the
// capacity.
int cn_insert_run(CnPts *p, const int *pos, const int *k, int *status);

// --- Offset construction --------------------------------------------------

// Offsets every closed contour of the table (ncontours) in place, each
// followed by its clean-up; a contour holding node marks goes through the
// BE twin, the marks of contours not offset are taken off. nesting(k) is
// contour k's nesting count and starts(k) receives the first point of its
// clean result (0 when nothing is left of it, minus its first point when
// it is open or too short to be offset and stays as it was).
int cn_offset_contours(CnPts *p, const int *ncontours, int16_t *table, const int *tablecap,
                       const int *nesting, int *starts, int *status);
// Deletes the contour first..last when the shrinking pass is wider than its
// box; last then becomes first - 1.
int cn_drop_collapsing(CnPts *p, const int *first, int *last);
// Offsets one closed contour first..last (last grows with inserted points).
int cn_offset_one(CnPts *p, const int *first, int *last, const int *sense, const int *parity,
                  int *status);
// The same for a contour converted from BE: its node curve points (10014)
// are offset as curve points, then become plain curve points and their new
// places go to the node list. When no scratch copy of the types is to be
// had, the contour stays as it was.
int cn_offset_one_be(CnPts *p, const int *first, int *last, const int *sense, const int *parity,
                     int *status);
// Turns every node mark (10014) of n types into a curve point (14).
int cn_unmark_types(const int *n, int16_t *types);
// Moves (x, y) to the side of the unit direction t by the two distances.
int cn_move_point(float *x, float *y, const float *tx, const float *ty, const float *ox,
                  const float *oy, const float *side);
// Unit tangents of every curve run of first..last.
int cn_run_tangents(CnPts *p, const int *first, const int *last);
// Cut direction of a chamfer between the two directions.
int cn_bisector(const float *ix, const float *iy, const float *ox, const float *oy, float *bx,
                float *by);
// Angle at B between B - A and B - C (pi for a straight line).
float vecangle(const float *ax, const float *ay, const float *bx, const float *by,
               const float *cx, const float *cy);

// --- Intersections of contour pieces --------------------------------------

// The crossing of the piece i1 -> i2 with the piece j1 -> j2 (straight, or
// biarcs when a point is a curve point); flag 0 found, 1 none.
int cn_join(const int16_t *types, const float *x, const float *y, const float *tx,
            const float *ty, const float *work, const int *i1, const int *i2, const int *j1,
            const int *j2, float *ox, float *oy, int *flag);
// The unit direction of the piece i -> j at the position P near it.
int cn_corner(const int16_t *types, const float *x, const float *y, const float *tx,
              const float *ty, const float *work, const int *i, const int *j, const float *px,
              const float *py, float *dx, float *dy);
// Two circles (signed radii, absolute values used): kind -1 same circle,
// 5 concentric, 0 apart, 3 touching outside, 1 one inside the other, 4
// touching inside, 2 two points A, B. For kind 2, sense +1 (or, when 0, a
// positive r1) gives first the point left of C1 -> C2, -1 the one right.
int circlecircle(const float *c1x, const float *c1y, const float *r1, const int *sense,
                 const float *c2x, const float *c2y, const float *r2, float *ax, float *ay,
                 float *bx, float *by, int *kind);
// The first of two candidates that lies on both segments (lens test with
// the block's margin); flag 0 found, 1 none.
int pickcut(const float *a1x, const float *a1y, const float *a2x, const float *a2y,
            const float *b1x, const float *b1y, const float *b2x, const float *b2y,
            const float *p1x, const float *p1y, const float *p2x, const float *p2y, float *ox,
            float *oy, int *flag);
// Two straight segments within the box margin: kind 0 apart, 1 parallel, 2
// clean crossing, 3/4 + 5/7 near A's start/end and B's start/end, 6 the
// same line overlapping, -1/-2 a segment of zero length.
int segcut(const float *a1x, const float *a1y, const float *a2x, const float *a2y,
           const float *b1x, const float *b1y, const float *b2x, const float *b2y, float *ox,
           float *oy, int *kind);

// --- Clean-up -------------------------------------------------------------

// Tidies the offset contour first..last (in/out) of nesting parity and
// sense: near points, kinks, loops, short chords, zigzags, then its
// self-overlaps. pieces receives the number of contours it became.
int cn_cleanup_contour(CnPts *p, const int *sense, const int *parity, const int *k,
                       const int *first, int *last, int *starts, int *pieces, int *status);
int cn_merge_near_points(CnPts *p, const int *first, int *last, const float *d1,
                         const float *d2);
int cn_mark_kinks(CnPts *p, const int *first, const int *last);
int cn_remove_loops(CnPts *p, const int *sense, const int *parity, const int *first, int *last,
                    int *status);
// The loop around the marked point: the nearest pair of an earlier segment
// c -> d and a later one e -> f (growing windows up to window points each
// way, wrapping inside the contour) that cross with the sense the offset
// side calls for; plain holds the types without their marks. Another
// split corner's second point ends a walk, except two points away. flag 0
// found, 1 none.
int cn_find_crossing(CnPts *p, const int16_t *plain, const int *mark, const int *window,
                     const int *first, const int *last, const int *sense, const int *parity,
                     int *c, int *d, int *e, int *f, float *ox, float *oy, int *flag);
int cn_fix_short_chords(CnPts *p, const int *first, const int *last, const float *limit);
int cn_drop_zigzags(CnPts *p, const int *first, int *last);
// The chord data of first..last; the last point's entry is the first's.
int cn_chords(CnPts *p, const int *first, const int *last);

// --- Self-overlap removal -------------------------------------------------

// Splits the self-crossings of the contour first..last (in/out) into
// pieces, keeps those that its sense and the pass call for and writes them
// back in its place; pieces receives their number. Status 1 the segment
// list or the arrays are full (the contour stays), 2 too many pieces.
int cn_self_overlap(CnPts *p, const int *first, int *last, const int *sense, const int *parity,
                    int *pieces, int *status);

// --- Contour table and nesting --------------------------------------------

// The contour table of n ZR points with nesting counts from a dense
// resampling of their curves; status 17 when it does not fit cap words.
int cn_table_nesting(const int16_t *types, const float *x, const float *y, const int *n,
                     int16_t *table, const int *cap, int *status);
// The contour table of n BE points (12 start, 13 on-curve, 14 control,
// 15 smooth) with nesting counts from a dense sampling of their cubics. The
// status is the table builder's; when the sampling cannot be done (no
// memory, a run of other than two control points, a full dense table) a
// line on standard output says so and the builder's nesting stands.
int fkhrefine(const int16_t *types, const float *x, const float *y, const int *n,
              int16_t *table, const int *cap, int *status);
// Appends the dense polyline of the contour first..last to the dense
// arrays; status 1 when they are full.
int cn_sample_contour(const int16_t *types, const float *x, const float *y, float *tx,
                      float *ty, float *tw, float *cdx, float *cdy, float *clen,
                      const int *first, const int *last, int16_t *dtypes, float *dx, float *dy,
                      int *dn, const int *dcap, const float *step, int *status);
// The table of a dense polyline: sense and nesting by sampled containment.
int cn_dense_table(const int16_t *types, const float *x, const float *y, const int *n,
                   int16_t *table, const int *cap, int *status);

// --- Passes ---------------------------------------------------------------

// One pass over the ZR contours of region (n = header[7] points, free
// capacity cap): offset, clean up, merge unless nomerge, finish. The six
// arrays hold cap points as well. header[7] receives the new count.
int cn_offset_all(int16_t *types, float *x, float *y, const int *cap, float *tx, float *ty,
                  float *tw, float *cdx, float *cdy, float *clen, int16_t *table,
                  const int *tablecap, float *header, const int *nomerge, int *status);
// Deletes every closed contour under the area limit; status 1 for an open
// contour (it stays).
int cn_drop_small(int16_t *types, float *x, float *y, int *n, int *status);
// The points one contour's offset took, its nesting count, whether it
// takes part in the merge (an open or too short contour stays as it was),
// its number in the table (from 0) and that of the outer contour holding
// it (-1 for none).
struct CnRange {
    int first, last, nesting;
    bool merge;
    int id, parent;
};
// Deletes the closed contours under limit (square units) inside the ranges;
// the ranges follow.
int cn_drop_small_ranges(CnPts *p, CnRange *ranges, int *nr, float limit);
// For each hole of the table (odd nesting), the contour one level out that
// holds most of its points (from 0; -1 when none does).
int cn_hole_parents(const int16_t *table, const float *x, const float *y, const int *nc,
                    const int *nesting, int *parent);
// Drops empty ranges (and, when the ink shrinks, the holes of an outer
// contour that vanished), puts the ranges out of the merge first and every
// outer contour before its holes, and lists the nesting counts and starts
// of the merged ones (m of them). Returns 1 when no memory was to be had.
int cn_merge_ranges(CnPts *p, CnRange *ranges, int *nr, int *nesting, int *starts, int *m);
// Unions the grown outer contours (with their holes) through the
// hidden-lines core, or subtracts the union of the holes from a shrunk one.
int cn_merge(CnPts *p, const int *ncontours, const int *nesting, const int *starts, int *status);
int cn_merge_outward(CnPts *p, const int *ncontours, const int *nesting, const int *starts,
                     int *status);
int cn_merge_inward(CnPts *p, const int *ncontours, const int *nesting, const int *starts,
                    int *status);
int cn_hl_merge_pair(const int *mode, CnPts *p, const int *first, const int *split, int *status);
// Tangent types, straight points and small contours after a pass.
int cn_finish(int *n, int16_t *types, float *x, float *y);
// Moves the start of the closed contour first..last to its first corner.
int cn_restart(const int *first, const int *last, int16_t *types, float *x, float *y);
// Rounds n points to whole units of the caller (each coordinate divided by
// unit first) and drops a point that lands on the point before it in its
// contour; n drops with it. controls 0: ZR types, the point kept takes the
// stronger type of the two (corner, then tangent, then curve point); a
// point merged into the start gives its type to a closing point on the
// start, and the finish runs again on the rounded points. controls 1: BE types (14 the controls of a cubic): an on-curve
// point goes after a straight piece of no length, or with the controls of
// a cubic whose four points coincide; a control point alone stays.
int cn_whole_units(int *n, int16_t *types, float *x, float *y, const float *unit,
                   const int *controls);
