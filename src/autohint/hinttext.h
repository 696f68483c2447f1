#pragma once
// The instruction codes of one hinting glyph as hint text: anchors,
// distances and links per axis, one command a line, each line ending with a
// carriage return, control value numbers from a layout the glyph class
// chooses, and a closing "Smooth()".
#include "glyfrecord.h"
#include "ttprogram.h"

// 0, or 7002 without memory (nothing stored). Nothing is written for a
// glyph without code blocks or points.
int hint_text_build(const HintLists *lists, HintGlyph *glyph, GlyfRecord *record);
// The run of contours related to contour c by their family values.
void contour_family_range(const HintGlyph *glyph, int c, int *first, int *last);
