#pragma once
// The channelize back-end of the glyph functions: nearly equal x (and y)
// values of an outline's on-curve points lined up into channels, the curve
// points following, along the italic direction when an angle is given.
// Messages go to standard output; not reentrant.
#include "channelize.h"

#include <cstdint>

struct channelize_parameter {
    float tolerance = 100; // font units
    float italic_angle = 0; // radians
};

// Statuses of pivra_channelize besides 0.
enum {
    CHANNELIZE_NO_MEMORY = 100, // work areas not had; nothing touched
    CHANNELIZE_BAD_TOLERANCE = 101, // not a number from 0 to the limit; nothing touched
    CHANNELIZE_BAD_FORMAT = 2,
    CHANNELIZE_MISSING_ARRAY = 103,
};
// A tolerance above this joins values no 16-bit font coordinate span
// reaches apart: it is taken for a slip of the user, not a request to
// flatten the glyph.
constexpr float kChannelToleranceLimit = 65535.0f;
// The italic angle is taken within this many degrees of upright, as the
// italic panel takes it: the slant's tangent grows without bound.
constexpr double kChannelAngleLimit = 80.0;

// The run over n points (0-based record arrays) with the lists, their
// capacity and a work array of n floats: slant by +slant (mode not 2), find
// the channels (find switch positive), merge the extra x and y positions
// into the lists, the x pass, the y pass, 400 off every type above 100, and
// slant back (mode not 0). Reference values are not used: refCount must be
// 0. The three finder values are kept for the callers' sake and not read.
int chankernel(int16_t *types, float *x, float *y, const int *n, float *xlist, float *ylist,
               const int *capacity, float *work, float *header, const int16_t *table,
               int *find, const int *extraYCount, const int *refCount, const float *extraY,
               const float *refs, const float *tolerance, const float *slant,
               const int *slantMode, const int *extraXCount, const float *extraX,
               const float *finder1, const float *finder2, const float *finder3);

// Channelizes the count points of format 1 ZR, 2 BE or 4 QQ; selection: one
// int per point (all take part when none is set); capacity is not read.
// Where lining up would make a closed contour touch or cross itself or
// another contour, the points at the fold are held and the run repeated.
// Values the run leaves within the tolerance of each other then take one
// value within the tolerance of where each of their points came from
// (where that folds nothing), so that a second run finds nothing to line up.
// 0 after a run; 2 for another format ("Unknown format %ld"); 100, 101 or
// 103 (see above) with the points untouched. The count is not changed.
int pivra_channelize(int format, float *header, const int16_t *table, int *count,
                     int16_t *types, float *x, float *y, int capacity, const float *tolerance,
                     const float *angle, const int32_t *selection);
