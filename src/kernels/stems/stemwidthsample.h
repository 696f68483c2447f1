#pragma once
// The width of a candidate curve stem and whether the outline passes
// between its two sides: eleven samples along each side at equal steps of
// length, each sample of the shorter side matched with the nearest of the
// other, the width the rounded mean of the eleven distances, every line
// between matched samples cut with all contours.
#include "stemonebased.h"

enum { STEM_SIDE_TOO_LONG = 1 };

// On the one-based copy, sides i1 -> i2 and i3 -> i4 (1-based). Status 0,
// or 1 when a side spans more than 100 segments: no width, no crossings.
// crossings is 1 when a sample line is crossed (the first ends the cuts), else 0.
// With chords, the eleven lines between matched samples (x, y of each end).
int stemwidthsample(StemOneBased *copy, int i1, int i2, int i3, int i4, int *crossings, int *width,
                    float (*chords)[4] = nullptr);
// The same with 0-based points.
int stempairwidth(StemOneBased *copy, int a0, int a1, int b0, int b1, int *width, int *crossings,
                  float (*chords)[4] = nullptr);
// Whether the second side (dx2, dy2 from its first end to its second) runs
// against the first: their directions' angles, in degrees with pi taken as
// 3.1415, more than 90 apart. The sampler then takes it the other way round.
bool stemsidesopposed(float dx1, float dy1, float dx2, float dy2);

// The sampler's cache of sides for one copy; null when it cannot be had.
StemSideCache *stemsidecache_new();
void stemsidecache_free(StemSideCache *cache);
