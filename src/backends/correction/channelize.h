#pragma once
// Channelizing: on-curve points whose x (or y) values lie within a
// tolerance of each other are moved onto one common value, curve points
// between them follow proportionally, and a slanted glyph is first set
// upright. Kernel style: arguments by address, points numbered from 1,
// arrays by their first element; not reentrant.
// Only closed contours (the last point repeats the first) take part: an
// open one has no closing copy to keep with its start, and stays as it is.
#include <cstdint>

// The most groups in one direction.
enum { kChannelGroups = 1000 };

// x := x + nint(factor * y) for every point of non-negative type; the
// header's box and side bearings follow, the references kept.
int chanslant(const int *n, const int16_t *types, float *x, const float *y, float *header,
              const float *factor);

// Appends the groups to the lists (the counts in and out). Points marked
// excluded (1000 and more) become 4xx and stay out. A list that is full
// keeps its count, and every further group of it overwrites the last entry.
int chanfind(int16_t *types, const float *x, const float *y, const int16_t *table, const int *n,
             const int *capacity, float *xlist, float *ylist, int *xcount, int *ycount,
             const float *tolerance);

// +1000 on the curve points that turn back in coordinate c while they go on
// in o: they stay fixed in the pass.
int chanalign(int16_t *types, const float *c, const float *o, const int *n, const int16_t *table,
              const float *tolerance);

// Moves the curve points between anchors (non-curve points and the points
// chanalign fixed) proportionally from c0 (before the pass) into c1. A
// point never moves farther than the farther of its run's anchors or the
// tolerance: where the anchors lay nearly on one value and the ratio would
// fling the points, the run follows its anchors' shifts instead.
int chanfinish(const int16_t *types, const float *c0, const float *o, const int *n, float *c1,
               const int16_t *table, const float *tolerance);
