#pragma once
// The stem display's front: one whole recognition over an outline's point
// arrays, its stems handed out as flat arrays (per stem a kind, a width, four
// point numbers from 0 and eight coordinates x1, x2, y1, y2, x3, x4, y3, y4)
// with two lists of point pairs joining the ends of the curve stems, and a
// status with its message line on standard output:
//   0 success; 1 a table, 2 the scratch, 3 the conversion's work arrays, 4 a
//   cubic outline whose contour table does not match its points
//   (" error allocating memory ! "); 5 the engine failed
//   (" error during stem rcognition ! "); 6 a counter exceeds the limit
//   (" stem rcognition overflow ! ").
// On a nonzero status the outputs stay as the caller set them.
#include "stemtables.h"

#include <cstdint>

// The per-stem arrays hold 7 x limit stems; each pair list pairRoom pairs.
// The contour word arrays hold wordCount entries each.
int stemrecog(int16_t *mode, const int *n, const int *firstWords, const int *secondWords,
              const int *wordCount, const int16_t *types, const float *x, const float *y,
              int16_t *stemCount, float *coords, float *widths, int *kinds, int *points,
              const int16_t *limit, int16_t *status, const float *unit, int *pairCount1,
              int pairs1[][2], int *pairCount2, int pairs2[][2], const int *pairRoom);

// The same for a cubic outline with its contour table: its points become
// contour points one for one (bezr121) in work arrays of 30000 points, on
// which stemrecog runs. The input x, y are tidied in place.
int stemrecog_prepare(int16_t *mode, const int16_t *table, const int *n, const int *firstWords,
                      const int *secondWords, const int *wordCount, const int16_t *types, float *x,
                      float *y, int16_t *stemCount, float *coords, float *widths, int *kinds,
                      int *points, const int16_t *limit, int16_t *status, const float *unit,
                      int *pairCount1, int pairs1[][2], int *pairCount2, int pairs2[][2],
                      const int *pairRoom);

// Adds (a, b) unless a pair of the list has exactly their coordinates, in
// either order, or the list holds room pairs.
void stempair_add(int pairs[][2], int *count, int room, int a, int b, const float *x, const float *y);

// Steps 5 to 7 of the front on a finished stem list: the overflow test
// (status 6), then the stems and the two pair lists. x and y are the n
// points the pairs' coordinates are compared by.
int16_t stemrecog_output(const StemList *list, int16_t limit, int n, const float *x, const float *y,
                         int16_t *stemCount, float *coords, float *widths, int *kinds, int *points,
                         int *pairCount1, int pairs1[][2], int *pairCount2, int pairs2[][2],
                         int pairRoom);

// The work arrays of stemrecog_prepare.
enum { STEM_PREPARE_POINTS = 30000 };
