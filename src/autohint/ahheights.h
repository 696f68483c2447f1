#pragma once
// The lines at the top and bottom of an autohinted glyph anchored on their
// own. The stems the autohinter finds place a glyph's top from its nearest
// stem, so H, E and I (or x, z and v) would round to different heights;
// a line anchored where it lies rounds the same in every glyph that shares
// the height.
#include "hintchar.h"

// For the highest and the lowest level of the glyph that holds a
// horizontal segment (two on-curve points in a row at the same y): an
// ABSHORIZLINE record on the segment's first point unless one is already
// at that level, and every RELHORIZLINE record whose point lies there turned
// round so that the line is the stem's reference. Returns the number of
// records added; -1 without memory.
int autohint_height_lines(HintGlyph *glyph);
