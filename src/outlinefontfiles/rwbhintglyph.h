#pragma once
// The hinting glyph of the outline font files made from an outline record,
// with the pair of point-index lists the hinting code fills. Statuses of the
// outline library: 0, or 100 when memory is short.
#include "hintchar.h"

struct RwbCharacter;

// Both outputs optional and first set to null; on failure nothing stays
// allocated and both are null. The record's header must be current.
int rwb_hint_glyph_new(RwbCharacter *rec, QjLists **lists, HintGlyph **glyph);
// Each optional; the pointers become null.
void rwb_hint_glyph_delete(QjLists **lists, HintGlyph **glyph);
// Number, points, metrics and box from the record's header, the points and
// one contour range per contour start; 0, and nothing for a null argument.
int rwb_fill_hint_glyph(RwbCharacter *rec, HintGlyph *glyph);
