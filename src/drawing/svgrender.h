#pragma once
// The render engine of the SVG import: the callbacks that the SVG walker
// calls turn paths and rectangles into contours of an outline record
// through the path builder, keep a transform stack for the drawings whose
// transforms the reader applies, and note which kinds of segment were seen.
// Styles, the viewport and images draw nothing; what SVG would draw but the
// import leaves out (arcs, circles, ellipses, lines, references, text) is
// dropped and noted by its kind.
#include "rwbcharacter.h"
#include "svgwalk.h"

#include <cstddef>

// What was left out, one bit per kind (SvgImportContext::unknown).
enum SvgLeftOut {
    SVG_LEFT_OUT_ARC = 1,
    SVG_LEFT_OUT_CIRCLE = 2,
    SVG_LEFT_OUT_ELLIPSE = 4,
    SVG_LEFT_OUT_LINE = 8,
    SVG_LEFT_OUT_USE = 16,
    SVG_LEFT_OUT_TEXT = 32,
    SVG_LEFT_OUT_IMAGE = 64,
};

struct SvgImportContext {
    RwbCharacter *record; // target, from rwb_new
    int cubic; // a cubic segment was seen
    int quadratic; // a quadratic segment was seen
    int unknown; // the SvgLeftOut kinds of the elements left out, 0 when none
    int applyTransforms; // set by the reader for the drawings whose transforms count
    // Set by the reader for the drawings of other programs: each element's contours are turned so
    // that its fill, by its own fill rule, comes out of the nonzero rule of the glyph, and
    // elements that overlap add up instead of cancelling.
    int orientElements;
    // The root element's viewBox (x, y, width, height) and viewport (width,
    // height), each when it was given with a positive size.
    int viewBoxSet;
    double viewBox[4];
    int viewportSet;
    double viewport[2];
    int depth; // svg, g, a and switch levels open
};

// The kinds of mask, by their element names, in the order of SvgLeftOut and
// separated by ", ", into text (at most size bytes with the terminator).
void svg_left_out_names(int mask, char *text, size_t size);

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

// The contours of points first..end - 1 of a record (each from a point of type RWB_FIRST, closed
// by its start) turned so that the nonzero rule fills what the element's rule filled, each
// outermost contour of negative area (clockwise were y upwards; counterclockwise once a drawing
// whose y counts downwards is turned up): by nesting (even depth negative, odd positive) for the
// even-odd rule; for the nonzero rule each outermost contour of positive area is turned with
// every contour inside it. An element of more contours than the nesting is worth sorting keeps
// its contours as they are.
void svg_orient_element(RwbCharacter *rec, int first, int end, int evenOdd);

// Renders text into context->record (emptied first). 0, or the walker's
// non-zero status; after a failure the record keeps what was drawn and is
// not closed.
int svg_render_buffer(const char *text, size_t length, SvgImportContext *context);
