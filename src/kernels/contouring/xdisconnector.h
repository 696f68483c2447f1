#pragma once
// The point search of the X-Disconnector around a crossing: the nearest
// outline point, the angular order of the four arm points and the marks of
// used crossing pairs. Indices here are numbered from 0, as the crossing
// layer keeps them; arrays are passed by their first element.
#include <cstdint>

// The point of from..to nearest to P (squared distances, the first of equal
// ones kept); distance is the root. to below from: index -1, distance 1e5
// and the line "locnex_c: bad from/to %d/%d\n".
int locnex_c(const int *from, const int *to, const float *x, const float *y, const float *px,
             const float *py, float *distance, int *index);

// The nearest point over every contour of the table (a later contour wins
// on equal distance). Returns 0 with point and contour, 1 when none.
int xdisc_nearest(const int16_t *table, const float *x, const float *y, const float *px,
                  const float *py, int *point, int *contour);

// Signed angle at C from C -> A to C -> B, in -pi..pi.
float angle3(float ax, float ay, float cx, float cy, float bx, float by);

// Reorders the crossing string (centre, three arms) so that the arms run
// round the centre.
int xdisc_angles(int *string, const float *x, const float *y);

// Crossing pairs in three lists (first end, second end, flag 0 when both
// ends go together): marks end e of entry k used by negating it.
int xdisc_markused(int *firsts, int *seconds, const int *flags, int k, int e);
inline int xdisc_setpair(int *firsts, int *seconds, const int *flags, int k, int e)
{
    return xdisc_markused(firsts, seconds, flags, k, e);
}
