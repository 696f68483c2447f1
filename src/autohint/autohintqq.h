#pragma once
// TrueType autohinting of one quadratic glyph: its stems found on the
// cubic form of its points and turned into instruction codes of a hinting
// glyph that holds the glyph's own points, with the lists that go with it.
#include "ahstems.h"
#include "hintchar.h"

#include <cstdint>

// The pair of lists handed out with the hinting glyph: stem widths and
// control values, then the font's heights.
using HintLists = QjLists;

// Number, header value 16 and point count (header 3, 16, 7, truncated
// toward zero) and the eight metrics (header 8 to 15). 0.
int hintglyph_set_header(const float *header, HintGlyph *glyph);
// A 0-based point p of a contour whose reversal mark is set becomes its
// place in the contour read backwards. 0.
int hintglyph_map_point(int *p, const int *marks, const int16_t *table);

// The codes of the recognised stems in the format glyph of r recognition
// points: per horizontal (vertical) straight stem of non-zero width with
// flag 1 a RELHORIZLINE (RELVERTLINE) record {P1, P3} and, when that was
// taken, an ABSHORIZLINE (ABSVERTLINE) {P3}; with flag 2 a RELHORCURVE per
// pair of the first list and a RELVERTCURVE per pair of the second. Points
// of contours marked as reversed are mapped back. A record refused as a
// repeat is passed over; 1 when one is lost otherwise, else 0.
int autohint_stem_codes(HintGlyph *format, int r, int stems, const int *kinds, const float *widths,
                        const int *points, const CurveStemPairs *pairs, uint32_t flags, const int *marks,
                        const int16_t *table);

// Autohints the glyph of header (100 floats; 7 the point count), contour
// table (capacity words) and n points, at 15000 units. Smooth points become
// on-curve points, contours are restarted at a corner and put into their
// nesting order (kept in the stored order when that cannot be found), in
// the arrays given. Both result addresses may be null; each is first set to
// null. Status 0: *glyph the hinting glyph (its codes in its own points),
// *lists a block from zovmalloc with the two list heads; the caller owns
// both. Status 1 on any failure, with both left null.
int autohintqq_glyph(float *header, int16_t *table, const int *tableCapacity, int16_t *types, float *x, float *y,
                     const float *unit, const AutohintParams *params, HintLists **lists, HintGlyph **glyph);
