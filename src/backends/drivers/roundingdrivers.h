#pragma once
// The rounding back-end of the glyph functions: an outline record's points
// handed to the corner rounding (ZR directly, BE and QQ through a ZR working
// copy). Messages go to standard output.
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
// was. Debug level 99 (which rwb_rounding never passes) writes the points
// of each step into test font files in the current folder: "beold.be" or
// "qqold.qq" before, "zrold.zr" after the conversion, "zrnew.zr" after the
// rounding and "benew.be" or "qqnew.qq" at the end.
int lgron1be(RwbCharacter *rec, const int32_t *flags, const RoundingParam *param, int debugLevel = 0);
int lgron1qq(RwbCharacter *rec, const int32_t *flags, const RoundingParam *param, int debugLevel = 0);
