#pragma once
// A drawing file read into a new character outline record. The record is
// the caller's, freed with rwb_delete; the outcome is its status. Its
// contour table holds the contours' ranges only (RWB_RANGES_ONLY): the
// caller takes the points out.
#include "rwbcharacter.h"

#include <cstddef>

// An SVG file: an SVG font document, a drawing of Adobe Illustrator or any
// other drawing. User status 100 mixed cubic and quadratic segments (the
// outline empty), 101 an element was left out (the outline kept), another
// status of the reader with an empty outline. Null without memory for a
// record.
RwbCharacter *rwb_import_svg(const char *path);
// The same for a text in memory.
RwbCharacter *rwb_import_svg_text(const char *text, size_t length);
