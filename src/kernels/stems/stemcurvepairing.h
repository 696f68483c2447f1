#pragma once
// The last step of the curve stem pass: curve pieces paired with curve
// pieces (kind 8) and with straight segments (kinds 9 horizontal, 10
// vertical, 11 slanted) of the same contour group, by a fixed sequence of
// geometric tests, measured by the width sampler and kept only when no
// outline lies between the two sides. Status 0, 17 when a list is full (the
// stems before stay) or the outline is beyond the sampler's copy, 1004
// without memory.
#include "stemonebased.h"
#include "stemtables.h"

int stempair_cc(StemPointTable *t, StemOneBased *copy, StemWorkTable1 *w1);
int stempair_cl(StemPointTable *t, StemOneBased *copy, StemWorkTable1 *w1);
