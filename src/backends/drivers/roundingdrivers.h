#pragma once
// The rounding and channelize back-ends of the glyph functions: an outline
// record's points handed to the corner rounding (ZR directly, BE and QQ
// through a ZR working copy) and to the channelize kernels. Messages go to
// standard output.
#include "channelize.h"
#include "cornerrounding.h"

#include <cstdint>

struct RwbCharacter;

// Rounds the selected corners (flags: one int per point, all when none is
// set). 0 on success, else 1 with the outline as it was.
int rwb_rounding(RwbCharacter *rec, const int32_t *flags, const RoundingParam *param);

// The BE and QQ wrappers: the record converted to ZR, rounded, and
// converted back; every contour the rounding left alone comes back as it
// was (smooth points as corners), and so does every segment of a rounded
// contour that the rounding did not touch. 0, or 1 with the outline as it
// was.
int lgron1be(RwbCharacter *rec, const int32_t *flags, const RoundingParam *param);
int lgron1qq(RwbCharacter *rec, const int32_t *flags, const RoundingParam *param);

// Channelizes the count points (0-based record arrays) of format 1 ZR, 2 BE
// or 4 QQ; selection: one int per point (all take part when none is set).
// 0 after a run, 2 for another format, 3 (nothing moved) when there are more
// groups than the lists hold.
int pivra_channelize(int format, float *header, const int16_t *table, int *count,
                     int16_t *types, float *x, float *y, int capacity, const float *tolerance,
                     const float *angle, const int32_t *selection);
