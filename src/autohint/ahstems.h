#pragma once
// The stem recognition front of the autohinters and its set-up, which take
// the stem tolerance and length from the autohint parameters.
#include "ahstemengine.h"
#include "stemtables.h"

#include <cstdint>

// The autohint parameters of the glyph data builder.
enum {
    AH_STRAIGHT_STEMS = 0x1,
    AH_CURVE_STEMS = 0x2,
    AH_DIAGONAL_STEMS = 0x4,
    AH_IGNORE_BASELINES = 0x8,
    AH_HINT_UNHINTED = 0x10,
};
struct AutohintParams {
    uint32_t flags;
    float stemTolerance;
    float stemLength;
    float bodySize;
    // Baseline and its overshoot, ascender, x-height, cap height, figure
    // height (each with its overshoot), descender; outline units.
    float heights[11];
};

// stemsetup, then the axis tolerance (also work table 1's seventh
// constant) and the stem length from the autohint parameters.
void autohint_stemsetup(StemPointTable *pt, StemWorkTable1 *w1, StemWorkTable2 *w2, StemWorkTable3 *w3,
                        StemList *list, StemParams *params, const int *n, const int16_t *types, const float *x,
                        const float *y, const int *firstWords, const int *secondWords, int nwords,
                        const AutohintParams *autohint, const float *unit);

// Recognises the stems of n contour points (first and second words one
// per contour) with stemengine2 and copies them out: per stem its kind,
// width, four point numbers (from 0) and the coordinates x1, x2, y1, y2,
// x3, x4, y3, y4; the round-stem pairs go to pairs (emptied by the caller
// first, freed by it after). The stem arrays hold 8 x limit stems. Status:
// 0; 1 a table, 2 the scratch cannot be had (" error allocating memory ! ");
// 5 the engine failed (" error during stem rcognition ! "); 6 a counter
// above the limit (" stem rcognition overflow ! "), nothing copied.
void lgestem1(const int16_t *mode, const int *n, const int *firstWords, const int *secondWords,
              const int16_t *types, const float *x, const float *y, int16_t *stemCount, float *coords,
              float *widths, int *kinds, int *points, const int16_t *limit, int16_t *status, const float *unit,
              const AutohintParams *autohint, CurveStemPairs *pairs);
