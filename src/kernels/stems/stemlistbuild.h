#pragma once
// The last transfer of a recognition: the rows of the three work tables and
// the point flags' marks become the stem list, with kinds, point types,
// straight stem widths, the axis rows' reordering and the five point lists.
#include "stemtables.h"

// Point flags the point lists read.
enum : int32_t {
    kStemSlantedSegment = 0x4,
    kStemXExtremeLow = 0x8,
    kStemXExtremeHigh = 0x10,
    kStemYExtremeLow = 0x20,
    kStemYExtremeHigh = 0x40,
    kStemXPeak = 0x4000,
    kStemYPeak = 0x8000,
    kStemExtremeLoose = 0x10000,
    kStemXExtremeHeld = 0x40000,
    kStemYExtremeHeld = 0x80000,
};

// Status 17 (nothing written beyond the counters and point lists) when the
// work tables hold more rows than the list's room, or a negative count.
enum { STEM_LIST_FULL = 17 };

int stemlist_build(StemPointTable *t, StemWorkTable1 *w1, StemWorkTable2 *w2, StemWorkTable3 *w3,
                   StemList *list);
