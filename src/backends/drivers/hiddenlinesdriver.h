#pragma once
// The hidden-lines back-end: the selected contours of an outline record
// combined by a Boolean operation of the hidden-lines core (0 intersection,
// 1 first minus second, 2 second minus first, 3 union), ZR points directly,
// BE points through ZR and back, QQ points through BE and back. Arguments
// by address but the mode word of the record entry; not reentrant (the
// core keeps its state in module storage).
#include <cstdint>

struct RwbCharacter;

// The core on ZR point arrays (from index 0; capacity 10000). Mode 1
// combines every contour group of the outline in turn, self-crossing
// contours first split into the loops that bound their filled region and
// coinciding ones taken once (or not at all when they run opposite ways);
// with nothing to merge the points come back unchanged. Mode 2 works on
// two operands, step 1 and 2 loading them and step 3 combining them into
// the arrays. Both drop the spikes the core can leave. header[7] holds the
// point count in and out. Status (last argument) 1, the arrays as they
// were, for more than 10000 points or a failing step. w1..w3 are not read:
// the core's own scratch arrays hold a whole outline.
int hl_run(const int *mode, const int *step, const int *modeword, int16_t *types, float *x, float *y,
           float *w1, float *w2, float *w3, float *header, int *status);

// Hidden lines on the BE points (btable their contour table, *bcount their
// number; smooth points after a line become corners) through ZR: the
// result in rtypes, rx, ry (rcapacity points), its count in *bcount;
// rtable the ZR contour table (rtablecap words); ztypes, zx, zy the ZR
// work points; w1..w6 work areas of zcapacity floats; tolerance the
// conversion back's reuse tolerance; nselected is not read. Status 0, or
// 1 when a conversion loses a contour or fails, or the hidden-lines step
// fails (the core's status, never the input passed off as a result).
int hl_be(const int16_t *btable, int16_t *btypes, float *bx, float *by, int *bcount, const int *nselected,
          int16_t *rtypes, float *rx, float *ry, const int *rcapacity, int16_t *rtable, const int *rtablecap,
          int16_t *ztypes, float *zx, float *zy, const int *zcapacity, float *w1, float *w2, float *w3,
          float *w4, float *w5, float *w6, const float *tolerance, const long *modeword, int *status);

// The record's selected contours (one flag per contour, or per point with
// point selection; none given: every contour) combined by mode and put in
// front of the unselected contours, which follow unchanged, as do open
// contours and those of fewer than four points. Coordinates are scaled to
// the 15000-unit body (a unit size of 0 or less counts as 15000). Status
// 0; 1 no work area, a failed QQ preparation or hidden-lines step, too
// many points or contours; 101 a mode outside 0..3; 106 when the result and
// the other points exceed the record's capacity; 112 for a record of
// another format; 103 no record; a status of the QQ conversion back. On
// any status but 0 the record is unchanged.
int rwb_hidden_lines(RwbCharacter *rec, long mode);
