#pragma once
// The stem engine of the autohinters: a plain recognition run, as the stem
// engine's mode 0 makes it, that also hands back the round stems between
// two curve extremes as pairs of point numbers. It never moves a point.
#include "stemtables.h"

#include <cstdint>

struct CurveStemPair {
    int point, reference; // each the first point of its extreme edge
};

// Two growable pair lists owned by the caller: the first of round stems
// measured along y, the second along x. Empty (all 0) or from the general
// allocator; the engine appends and never clears.
struct CurveStemPairs {
    int count1;
    CurveStemPair *first;
    int count2;
    CurveStemPair *second;
};

// Both lists released and the record emptied.
void curvestempairs_free(CurveStemPairs *pairs);

// One run over tables allocated for the outline's points and filled by the
// set-up. The four floats and the int are not read. Status 0, 1004 without
// memory (a pair list that cannot grow too: the pairs it holds stay), or
// the first nonzero status of a phase; nothing reaches the stem list then.
int stemengine2(const int16_t *mode, StemPointTable *t, StemWorkTable2 *w2, StemWorkTable1 *w1,
                StemWorkTable3 *w3, StemList *list, StemParams *params, StemScratch *scratch,
                const float *unused4, const int *unused, CurveStemPairs *pairs);
