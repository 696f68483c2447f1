#pragma once
// A drawing file read into a new character outline record. The record is
// the caller's, freed with rwb_delete; the outcome is its status. Its
// contour table holds the contours' ranges only (RWB_RANGES_ONLY): the
// caller takes the points out.
#include "rwbcharacter.h"

#include <cstddef>

// What a drawing file holds, by its first bytes: a PostScript program ("%!", or the header of a DOS
// EPS file), an SVG document (XML whose first element is svg), neither, or the file cannot be read.
enum RwbDrawingKind { RWB_DRAWING_UNREADABLE = -1, RWB_DRAWING_NEITHER = 0, RWB_DRAWING_EPS = 1, RWB_DRAWING_SVG = 2 };
RwbDrawingKind rwb_drawing_kind(const char *path);
RwbDrawingKind rwb_drawing_kind_text(const char *bytes, size_t length);

// An SVG file: an SVG font document, a drawing of Adobe Illustrator or any
// other drawing, the last two turned the right way up. User status 100 mixed
// cubic and quadratic segments (the outline empty), 101 an element was left
// out (the outline kept; leftOut, when given, receives the SvgLeftOut kinds,
// which svg_left_out_names names), another status of the reader with an
// empty outline. Null without memory for a record.
RwbCharacter *rwb_import_svg(const char *path, int *leftOut = nullptr);
// The same for a text in memory.
RwbCharacter *rwb_import_svg_text(const char *text, size_t length, int *leftOut = nullptr);

// An EPS file run through the PostScript interpreter: every path it fills or strokes, grouped by
// colour and nested by containment, moved to the origin and scaled from points to hundredths of
// a millimetre (BE points). unit is the font's units per em (15000 without a font). A status n
// of the interpreter is the user status (1 too many points or contours, 3 the run took more
// steps, time or memory than allowed, 4 a painted coordinate that is not a number, or a drawing too
// large to scale). Null without
// memory for a record. report, when given, receives what the run's PostScript program raised.
struct RwbEpsReport {
    int errors; // errors that no stopped context caught
    char error[32]; // the first one's name
    char command[64]; // its offending command, empty when it left no name
};
RwbCharacter *rwb_import_eps(const char *path, double unit, RwbEpsReport *report = nullptr);
