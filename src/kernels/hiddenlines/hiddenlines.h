#pragma once
// The hidden-lines core: Boolean combinations (0 intersection, 1 first minus
// second, 2 second minus first, 3 union) of two ZR outlines whose contours
// it holds as closed chains of straight segments and circular arcs, meeting
// where they come within 0.1 unit. Kernel style: every argument by address,
// arrays 1-based and passed by their first element (point i at index i - 1),
// status 0 or 1. All state lives in the one work structure below; not
// reentrant. Where other code knows an operation by a second name, both are
// declared.
#include <cstdint>

inline constexpr int kHlPoints = 10000;
inline constexpr int kHlSegments = 15000;
inline constexpr int kHlContours = 500;
inline constexpr int kHlCuts = 2000;
inline constexpr int kHlEnclosers = 30;
inline constexpr int kHlZones = 1500;
inline constexpr int kHlZoneList = 1000;
// Coordinates beyond this magnitude (or not finite) are refused: there a
// float no longer resolves the core's 0.1-unit tolerances, and written
// points must stay whole numbers of int range.
inline constexpr float kHlCoordinateLimit = 1e6f;
// How far off the line between its neighbours a corner or tangent point of a
// result may lie and still be dropped as flat.
inline constexpr float kHlFlat = 0.2f;

// Index 0 of every 1-based table is unused (KEND(0) is 0), so the names read
// as the tables' own numbering.
struct HlWork {
    // Driver side: the working and the saved outline.
    int WN;
    float WFRAME[7];
    int16_t WTYPES[kHlPoints + 1];
    float WX[kHlPoints + 1], WY[kHlPoints + 1];
    float WAUX1[kHlPoints + 1], WAUX2[kHlPoints + 1], WAUX3[kHlPoints + 1];
    int SAVN;
    float SAVFRAME[7];
    int16_t SAVTYPES[kHlPoints + 1];
    float SAVX[kHlPoints + 1], SAVY[kHlPoints + 1];
    int SCFIRST[kHlContours + 1], SCLAST[kHlContours + 1];
    int SNC;
    int GORDER[kHlContours + 1], GEND[kHlContours + 1];
    int NGROUPS;

    // Segments of both operands.
    float SX[kHlSegments + 2], SY[kHlSegments + 2];
    float SCX[kHlSegments + 1], SCY[kHlSegments + 1], SRAD[kHlSegments + 1];
    int STYP[kHlSegments + 1];
    int SPT[kHlSegments + 1];

    // Contours.
    int KEND[kHlContours + 1];
    int NC[3];
    int OPEMPTY;
    float OPLEFT[3], OPRIGHT[3], OPFR5[3], OPFR6[3];
    float BXMAX[kHlContours + 1], BXMIN[kHlContours + 1], BYMAX[kHlContours + 1],
        BYMIN[kHlContours + 1];
    float OBXMAX[3], OBXMIN[3], OBYMAX[3], OBYMIN[3];
    int PERIOD;
    int CNEST[kHlContours + 1];
    int CENCL[kHlContours + 1][kHlEnclosers + 1];
    int CPARENT[kHlContours + 1], CSENSE[kHlContours + 1], CCLASS[kHlContours + 1];
    float CAREA[kHlContours + 1];

    int BOOLMODE;
    int KEEPSIDE[3];

    // Cut records, per side 1 (operand 1) and 2 (operand 2).
    int NCUT, ZONEMAX;
    float CX[3][kHlCuts + 1], CY[3][kHlCuts + 1], CPOS[3][kHlCuts + 1];
    int CCODE[3][kHlCuts + 1], CZONE[3][kHlCuts + 1], CSIT[3][kHlCuts + 1];
    int CSEG[3][kHlCuts + 1], CCONT[3][kHlCuts + 1];

    // Link step: order of the records per side, zone positions (row 1
    // entry or crossing, row 2 exit), contour ranges of the order.
    int CORD[3][kHlCuts + 1];
    int POS[3][3][kHlZones + 1];
    int FPOS[kHlContours + 1], LPOS[kHlContours + 1];
    // Zone lists per side (during the touch-zone chaining the per-pair
    // tables of one contour pair).
    int PL[3][kHlZoneList + 1], FA[3][kHlZoneList + 1], FB[3][kHlZoneList + 1];
    int NIDL;
    int IDL[kHlZoneList + 1], GRP[kHlZoneList + 1];
    int NOVL[3];
    int ZSTAT[kHlZones + 1];
    int ZFIRST[kHlContours + 1], ZLAST[kHlContours + 1];
    int CLINKS[kHlContours + 1], CREF[kHlContours + 1];
    int RLIST[kHlCuts + 1], REND[kHlContours + 1];

    // Output contours; ROUT also holds the cutting pass's candidate list.
    int NRC, NOUT;
    float RBXMAX[kHlContours + 1], RBXMIN[kHlContours + 1], RBYMAX[kHlContours + 1],
        RBYMIN[kHlContours + 1];
    int ROUT[kHlContours + 1];
    int RNEST[kHlContours + 1];
    int RPARENT[kHlContours + 1];

    // Nests of the merge-group planning.
    int NFIRST[kHlContours + 1], NLAST[kHlContours + 1], NFOLLOW[kHlContours + 1];
};

// The module's one work structure.
HlWork &hl_work();

// The cut result record of one kernel call: up to six results, per result
// the point and position on segment s (1 the kernel's first operand), the
// point kind per segment, the code and the zone number.
struct HlCutResult {
    int count;
    float x[3][7], y[3][7], pos[3][7];
    int code[7], kind[3][7], zone[7];
};

// --- Driver, save, groups, load, combine -------------------------------

// count and frame(1..6) from the outline header (100 floats from 0).
int hl_frame_from_header(const float *header, int *count, float *frame);
inline int hl_get(const float *header, int *count, float *frame)
{
    return hl_frame_from_header(header, count, frame);
}

// Saves the working outline and indexes its contours: a contour counts
// when it has at least four points of types 12..15.
int hl_save_outline(int *status);
inline int hl_init(int *status) { return hl_save_outline(status); }

// 1 when the points first..last would be kept as a contour, by the rule
// that saving and every conversion share.
int hl_counts_as_contour(const int16_t *types, int first, int last);

// Merge groups of the saved contours: nests of contours that do not touch,
// spread over groups whose nests' boxes do not overlap. NGROUPS 0 when
// nothing needs merging.
int hl_plan_groups(int *status);
inline int hl_evaluate(int *status) { return hl_plan_groups(status); }

// The saved contours of group g become the working outline; status 1,
// nothing changed, for a group that does not exist.
int hl_take_group(const int *g, int *status);
inline int hl_collect(const int *g, int *status) { return hl_take_group(g, status); }

// Loads a ZR outline as operand 1 (a fresh load) or 2 (appended). The three
// tangent arrays and three chord arrays hold n points.
int hl_load_operand(int *role, const int *n, const float *frame, int16_t *types, float *x,
                    float *y, float *tx, float *ty, float *tw, float *cdx, float *cdy, float *clen,
                    int *status);
inline int hl_load_contour(int *role, const int *n, const float *frame, int16_t *types, float *x,
                           float *y, float *tx, float *ty, float *tw, float *cdx, float *cdy,
                           float *clen, int *status)
{
    return hl_load_operand(role, n, frame, types, x, y, tx, ty, tw, cdx, cdy, clen, status);
}

// Combines the loaded operands into types, x, y (capacity points); on any
// status but 0 the arrays, count and frame are left as they were. hl_merge
// is the same without placing operand 2 (the Contouring merge).
int hl_combine(const int *placement, const int *post, const float *gap, const int *capacity,
               int *count, float *frame, int16_t *types, float *x, float *y, float *advance,
               int *status);
inline int hl_cut(const int *placement, const int *post, const float *gap, const int *capacity,
                  int *count, float *frame, int16_t *types, float *x, float *y, float *advance,
                  int *status)
{
    return hl_combine(placement, post, gap, capacity, count, frame, types, x, y, advance, status);
}
int hl_merge(const int *post, const int *capacity, int *count, float *frame, int16_t *types,
             float *x, float *y, int *status);

// The driver of the Hidden Lines (mode 1, whole outline) and Fold (mode 2,
// steps 1..3) back-ends; the caller's arrays change only on success.
int hl_driver(const int *mode, const int *step, const int *boolmode, int16_t *types, float *x,
              float *y, float *s1, float *s2, float *s3, float *header, int *status);

// --- ZR contours to segments --------------------------------------------

// Appends the segments of a ZR outline (n points) with the outline core's
// run tangents; d and e are the running segment and contour counts.
int hl_load_zr(const int *n, int16_t *types, float *x, float *y, float *tx, float *ty, float *tw,
               float *cdx, float *cdy, float *clen, const int *closing, int *d, int *e,
               int *status);

// The same walk with the core's own spline tangents (for group planning).
int hl_from_zr(const int *n, int16_t *types, float *x, float *y, float *tx, float *ty,
               float *scratch, const int *closing, int *d, int *e, int *status);

// Pieces of the run r0..r1 (all but its last point) from the tangents.
int hl_biarc_run(const int *r0, const int *r1, const int16_t *types, const float *x,
                 const float *y, float *tx, float *ty, int *d, int *status);

// Unit tangents of the run r0..r1 of an outline of n points whose contour
// starts at cstart; the type codes of start, curve and tangent points given.
int run_tangents(const int *r0, const int *r1, const int16_t *types, const float *x,
                 const float *y, float *tx, float *ty, float *scratch, const int *tstart,
                 const int *tcurve, const int *ttangent, const int *cstart, const int *n);
int spline_moments(const int *r0, const int *r1, const float *x, const float *y, float *mx,
                   float *my, float *scratch);
int spline_tangents(const int *r0, const int *r1, const float *x, const float *y, float *mx,
                    float *my);

// --- Boxes, areas, nesting, containment ---------------------------------

int hl_boxes();
int hl_areas();
int hl_nesting(int *status);
int hl_midpoint(const float *x1, const float *y1, const float *x2, const float *y2,
                const float *radius, const int *kind, float *mx, float *my);

// 1 outside, -1 inside, 0 within 0.05 of contour c's boundary; c outside
// the loaded contours gives 1.
int hl_point_in_contour(const float *x, const float *y, const int *c, int *result);

// --- Cutting -------------------------------------------------------------

int hl_cut_pairs(int *status);
int hl_touch(const int *a, const int *b, int *result);

int hl_cut_line_line(const float *x1, const float *y1, const float *x2, const float *y2,
                     const float *x3, const float *y3, const float *x4, const float *y4,
                     HlCutResult *r);
int hl_cut_line_arc(const float *x0, const float *y0, const float *x1, const float *y1,
                    const float *ax0, const float *ay0, const float *ax1, const float *ay1,
                    const float *cx, const float *cy, const float *rad, HlCutResult *r);
int hl_cut_arc_arc(const float *sx1, const float *sy1, const float *fx1, const float *fy1,
                   const float *cx1, const float *cy1, const float *r1, const float *sx2,
                   const float *sy2, const float *fx2, const float *fy2, const float *cx2,
                   const float *cy2, const float *r2, HlCutResult *r);

// --- Link step: ordering, touch zones, zone lists, directions -----------

int hl_link_step(int *status);
int hl_sort_cuts(const int *s);
int hl_chain_touch_zones(const int *c, const int *d, int *status);
int hl_zone_adjacent(const int *epi, const int *xpi, const int *epj, const int *xpj,
                     const int *segi, const float *posEi, const float *posXi, const int *snapEi,
                     const int *snapXi, const int *s, const int *firstseg, const int *lastseg,
                     int *chain, int *istart, int *iend);
int hl_cut_distance(const int *p1, const int *p2, const int *s, float *dist);
int hl_list_zones(int *status);
int hl_vertex_directions(const int *c, const int *v, float *dx, float *dy, int *err);
int hl_zone_directions();
int hl_touch_directions(int *status);
int hl_side_before_zone(const int *s, const int *k, int *D);
int hl_zone_status();

// --- Overlapping zone pairs, links, tracing, whole contours ---------------

int hl_contour_ancestry(const int *a, const int *b, int *rel);
int hl_zone_gap(const int *za, const int *zb, const int *s, const int *mode, int *out);
int hl_set_zone_codes(const int *z, const int *code, const int *clear);
int hl_reorder_overlap(const int *s, const int *k, const int *choice);
int hl_drop_overlaps();
int hl_order_overlaps();
int hl_make_links();
int hl_trace_results(int *status);
int hl_keep_whole_contours(int *status);

// --- Output contours, their order, writing, flat points -----------------

int hl_result_boxes();
int hl_output_order(int *status);
int hl_result_testpoint(const int *k, float *x, float *y);
int hl_inside_result(const float *x, const float *y, const int *k, int *answer);
int hl_segment_angle(const float *x1, const float *y1, const float *x2, const float *y2,
                     const float *radius, const float *cx, const float *cy, const int *kind,
                     const float *px, const float *py, float *angle);
int hl_cut_order(const int *a, const int *b, const int *s, const int *mode, int *result);
int hl_pair_order(const int *z1, const int *z2, const int *s, int *result);
int hl_write_result(const int *capacity, int *count, int16_t *types, float *x, float *y,
                    int *status);
int hl_put_point(const int *capacity, int *count, int16_t *types, float *x, float *y,
                 const int *type, const float *px, const float *py, int *ix, int *iy,
                 int *status);
int hl_arc_point(const float *px, const float *py, const float *radius, const float *cx,
                 const float *cy, const float *distance, float *qx, float *qy);
int hl_drop_flat(int *count, int16_t *types, float *x, float *y);
