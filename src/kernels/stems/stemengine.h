#pragma once
// The stem recognition engine: one run decodes its mode word, creates its
// lists, walks the outline's contour groups through the phases in order,
// copies the stems found into the stem list and releases what it made.
#include "stemtables.h"

#include <cstdint>

// A mode word as the engine decodes it.
struct StemMode {
    int16_t word;       // what the caller's word becomes
    int runMode;        // 0, or the negative value the word held
    int subtype;        // 0, 1, 2 for -40, -41, -42
    bool movedExtremes; // the word was above 9956
    bool gridFlag;      // then above 956
    int curvePass;      // 1 all curve stems, 2 curve-curve, 3 curve-straight, else 0
};
StemMode stemmode_decode(int16_t word);

// What the phases read of the run; kept until the next run.
struct StemRun {
    StemMode mode;
    int runState;
    bool zoneMode;
    bool adjusting; // a stem-adjust run
    double zoneHeights[4];
};
extern StemRun stemrun;
extern int16_t stemflags;
extern float stemscale_x, stemscale_y;

// The zone list of a stem-adjust run: four zones at the heights, kinds 2,
// 1, 1, 2, each with its height on the vertical grid. 1004 without memory.
int stemzones_engine(StemParams *params, const double heights[4]);

// One run over tables allocated for n points and filled by stemsetup.
// Status 0, 1004 without memory, 17 when an edge list, the axis rows or the
// stem list has no room (a damaged outline), or the first nonzero status of
// a phase.
int stemengine(int16_t *mode, StemPointTable *t, StemWorkTable2 *w2, StemWorkTable1 *w1,
               StemWorkTable3 *w3, StemList *list, StemParams *params, StemScratch *scratch,
               const float *zoneHeights);
