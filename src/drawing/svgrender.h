#pragma once
// The render engine of the SVG import: the callbacks that the SVG walker
// calls turn paths and rectangles into contours of an outline record
// through the path builder, keep a transform stack for drawings of Adobe
// Illustrator, and note which kinds of segment were seen. Everything else
// that SVG draws is dropped; elliptical arcs are dropped and noted.
#include "rwbcharacter.h"
#include "svgwalk.h"

#include <cstddef>

struct SvgImportContext {
    RwbCharacter *record; // target, from rwb_new
    int cubic; // a cubic segment was seen
    int quadratic; // a quadratic segment was seen
    int unknown; // an element was left out (an arc)
    int applyTransforms; // set by the reader for drawings of Adobe Illustrator
};

// Point type of a quadratic control point until the reader settles the
// record's format.
constexpr int SVG_QUADRATIC_CONTROL = 16;

enum { SVG_STACK_ENTRIES = 20, SVG_MAX_NESTING = 18 };

// Each entry a full matrix (x' = a x + c y + e, y' = b x + d y + f) and its
// kind: 0 base, 1 group, 2 element. Levels past the nesting limit have no
// entry; they are counted in overflow, so that their ends pop nothing.
struct SvgTransformStack {
    int count;
    int overflow;
    struct Entry {
        int kind;
        float a, b, c, d, e, f;
    } entries[SVG_STACK_ENTRIES];
};

extern const svg_render_engine_t svg_import_engine;

// Process-wide, reset by every svg_render_buffer.
SvgTransformStack *svg_transform_stack();
void svg_reset_transform_stack();
// A point through every entry in use, the innermost first, as SVG nests
// its coordinate systems.
void svg_apply_transform(float *x, float *y);

// Renders text into context->record (emptied first). 0, or the walker's
// non-zero status; after a failure the record keeps what was drawn and is
// not closed.
int svg_render_buffer(const char *text, size_t length, SvgImportContext *context);
