#pragma once
// The Type 1 hint builder: the instruction codes of a hinting glyph turned
// into stem hints, hint sets and counter entries in an em of 1000 units,
// through the compact point stream, the stem collection and the hint
// groups.
#include "hintchar.h"
#include "t1hintgroups.h"
#include "t1stemcollect.h"

#include <cstdint>

enum {
    T1_POINT_ROOM = 5000, // points of one glyph
    T1_STREAM_ROOM = 100000, // bytes of its point stream
    T1_PAIRS_FULL = 4347, // more than 249 pairs on an axis
    T1_TOO_MANY_POINTS = 4346, // more than 5000 points
};

// Stream flags, reference values and the two pair lists of the glyph's n
// points and code blocks. 0, or T1_PAIRS_FULL (the lists hold what fitted).
int t1hints_prepare_points(const HintGlyph *glyph, int n, uint16_t *flags, int32_t *references,
                           StemPairList *horizontal, StemPairList *vertical);

// The counter entries of the glyph's HORCOUNTER and VERTCOUNTER records
// (groups 1 to 99, at most 1000 entries), coordinates scaled by s and
// truncated.
void t1hints_copy_counters(const HintGlyph *glyph, int32_t *count, int32_t *highest, int32_t *axis, int32_t *group,
                           int32_t *first, int32_t *second);

// Builds the hints of glyph (its points and metrics are scaled to the 1000
// em in place). params: unit size, cap height, x-height, descender in the
// glyph's units. Counts untouched for fewer than two points. *status: 0;
// 1 out of memory ("malloc failed - not enough memory !"); the stream's,
// the collector's or the groups' status, or T1_TOO_MANY_POINTS,
// T1_PAIRS_FULL, T1_HINTS_FULL; with any nonzero status no hints.
void t1hints_build(HintGlyph *glyph, const int32_t *params, int32_t *hintCount, int32_t *setCount, int32_t *hintSet,
                   int32_t *hintAxis, int32_t *hintLow, int32_t *hintHigh, int32_t *setFirst, int32_t *setEnd,
                   int32_t *counterCount, int32_t *highestGroup, int32_t *counterAxis, int32_t *counterGroup,
                   int32_t *counterFirst, int32_t *counterSecond, int ignoreBaselines, int32_t *status);
