#pragma once
// Putting the contours of a second outline into the order of a first one:
// nesting recomputed on a polygon, counts per nesting level and relative
// positions compared, contours grouped parent then children, and partners
// chosen by the contour scores. Kernel style: arguments by address, points
// and contours numbered from 1, arrays by their first element; the work
// areas are static, so the module is not reentrant.
#include <cstdint>

enum {
    kSorconMaxPoints = 10000,
    kSorconPolygonPoints = 100000,
    kSorconMessageLength = 80,
};

// Whether points of type 14 lie on the outline (ZR curve points, 1) or are
// cubic control points (BE, 0, the setting to begin with) for the polygons
// of the nesting and inside tests. Returns the setting before.
int sorcon_curvepoints(const int *onOutline);

// First and last point of contour c of the table.
int khead_range(const int *c, const int16_t *table, int *first, int *last);

// Contour table of n points from their types: addresses, counts, sense and
// nesting (the polygon nesting of sorcon_nesting when n > 1). No points
// give the empty table, one point a one-point contour. Status 17 when the
// table does not fit capacity words.
int segmap(const int16_t *types, const float *x, const float *y, const int *n, int16_t *table,
           const int *capacity, int *status);

// Recomputes every nesting count of the table from a polygon of the
// outline. Status 1, nesting left as it was, when the polygon outgrows its
// work area or the outline has no positive extent to scale by.
int sorcon_nesting(int16_t *table, const int *length, const int16_t *types, const float *x,
                   const float *y, int *status);

// Status 0 when both outlines have as many contours on every nesting level;
// count the contours that take part (surplus one-point contours left out).
int sorcon_counts(const int16_t *table1, const int16_t *table2, int *count, int *status);

// Status 1 at the first pair of contours of one level whose relative
// positions contradict between the outlines.
int sorcon_labels(const int16_t *table1, const int16_t *types1, const float *x1, const float *y1,
                  const int16_t *table2, const int16_t *types2, const float *x2, const float *y2,
                  const int *count, int *status);

// Contours up to level (-1: the outermost only) in their order, each of
// level `level` followed by its children, then the deeper ones; the work
// arrays take capacity points. firstcontours and firstpoints: what the
// first pass took. Status 1 when the work arrays are too small, 17 when
// the rebuilt table does not fit.
int sorcon_reorder(const int *level, const int *count, int16_t *table, const int *tablecapacity,
                   int16_t *types, float *x, float *y, int16_t *wtypes, float *wx, float *wy,
                   const int *capacity, int *firstcontours, int *firstpoints, int *status);

// Partners of the contours in points 1..n1 among those in 1..n2:
// partner[i - 1] the second outline's contour for contour i, 0 for none.
// Status 0 all paired, 1 some unpaired, 2 counts differ, 3 another error;
// the message buffer (length characters, blank padded) says which.
int sorcon_identify(const int16_t *types1, const float *x1, const float *y1, const int *n1,
                    const int16_t *types2, const float *x2, const float *y2, const int *n2,
                    int32_t *partner, int *count, int *status, char *message, const int *length);

// Row 5 (minor axes) of the weight table: old values out, new ones in.
int sorcon_axisweights(const float *a, const float *b, const float *c, const float *d,
                       float *old1, float *old2, float *old3, float *old4);

// The message of the last identification, for callers without a buffer.
const char *sorcon_message();

// Debug comparison of k[koanf1..koend1] with kk[koanf2..koend2] (1-based),
// in step: a heading line, then one line per position whose values differ.
// Returns the index of k the walk reached (one past the shorter range).
int ccords(const char *caption, const int16_t *k, const int *koanf1, const int *koend1, const int16_t *kk,
           const int *koanf2, const int *koend2);
