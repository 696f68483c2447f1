#pragma once
// The I-Disconnector's rebuild of a ZR outline cut along a line: both cut
// points on one contour split it in two, on two contours join them in one,
// and an overlap pushes one cut edge across the line. Cut-edge ends carry
// the temporary type 113 until the layer turns them into corners.
// Arguments by address, points numbered from 1, arrays passed by their first
// element. Statuses: 0 done; 1 refused (cut index beyond 9995 / 9996, or
// cut points not on the contours the operation needs); 17 the destination
// has no room; the overlap's own 1 .. 5 and 6 for no room.
#include <cstdint>

inline constexpr int kCutMark = 113;
inline constexpr int kIdiscLowLimit = 9995;
inline constexpr int kIdiscHighLimit = 9996;

// Inserts a point of type at P after position (0 .. count); status 17,
// nothing changed, when count reaches the capacity, 1 for a bad position.
int idisc_insert(int16_t *types, float *x, float *y, const int *type, const float *px,
                 const float *py, const int *position, int *count, const int *capacity,
                 int *status);

// The last index of every contour (type 12 starts one); first becomes 1.
// Status 17 when there are more contours than the capacity of ends.
int contourends(const int *count, const int16_t *types, int *first, int *ncontours, int *ends,
                const int *capacity, int *status);

// Mode 1 splits the contour holding both cut points, mode 2 joins the two
// contours holding them, writing the destination (capacity points) from
// the source; count grows by 3 (split) or 1 (join). On any status the
// destination and count are left alone.
int idisc_rebuild(const int *mode, const int16_t *stypes, int16_t *dtypes, const float *sx,
                  float *dx, const float *sy, float *dy, const int *cut1, const int *cut2,
                  int *count, const int *capacity, int *status);
inline int idisc_orient(const int *mode, const int16_t *stypes, int16_t *dtypes, const float *sx,
                        float *dx, const float *sy, float *dy, const int *cut1, const int *cut2,
                        int *count, const int *capacity, int *status)
{
    return idisc_rebuild(mode, stypes, dtypes, sx, dx, sy, dy, cut1, cut2, count, capacity,
                         status);
}

// The contour ranges of the source (ends from contourends) and its senses.
struct IdiscContours {
    int n;
    const int *ends;
};

int idisc_split(const IdiscContours *c, const int16_t *stypes, int16_t *dtypes, const float *sx,
                float *dx, const float *sy, float *dy, const int *lo, const int *hi, int *count,
                const int *capacity, int *status);
int idisc_join(const IdiscContours *c, const int16_t *stypes, int16_t *dtypes, const float *sx,
               float *dx, const float *sy, float *dy, const int *lo, const int *hi, int *count,
               const int *capacity, int *status);

// Pushes the cut edge whose side lies right of the cut direction u across
// the line by overlap units, out to where the offset line meets the other
// side's contour (two corners added; capacity points). Status 1 a cut mark
// without a partner, 2 not exactly two cut edges, 3 both edges on one
// side, 4 the offset line meets the other side fewer than twice, 5 both
// ends meet it at one point, 6 no room; the arrays then stay as they were.
int idisc_overlap(int *count, int16_t *types, float *x, float *y, float *w1, float *w2, float *w3,
                  float *w4, float *w5, float *w6, const float *ux, const float *uy,
                  const float *overlap, const int *capacity, int *status);
inline int idisc_cutcontour(int *count, int16_t *types, float *x, float *y, float *w1, float *w2,
                            float *w3, float *w4, float *w5, float *w6, const float *ux,
                            const float *uy, const float *overlap, const int *capacity,
                            int *status)
{
    return idisc_overlap(count, types, x, y, w1, w2, w3, w4, w5, w6, ux, uy, overlap, capacity,
                         status);
}

// The curve data of one closed ZR contour for contourlinecuts: the run
// tangents and, for a run ending at a corner, its arriving tangent.
int idisc_fitcontour(const int *first, const int *last, const int16_t *types, const float *x,
                     const float *y, float *tx, float *ty, float *work, float *cdx, float *cdy,
                     float *clen);
