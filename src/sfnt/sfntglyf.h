#pragma once
// TrueType glyph data: one 'glyf' glyph decoded into a native record and
// encoded back, read-only accessors of raw big-endian glyph bytes, the 'loca'
// codec with its choice of the short or long format, and the byte-buffer
// splice used by table encoders. Every reader is given the byte count it may
// read and refuses a glyph whose counts overrun it.
#include "sfntstatus.h"

#include <cstdint>

struct GlyfContour {
    int16_t first;
    int16_t last;
};

// x and y are the deltas stored in the file; flags is the byte as read, the
// same byte for every point of a repeated run.
struct GlyfPoint {
    int16_t x;
    int16_t y;
    uint8_t flags;
};

// Instructions are kept as their raw bytes; the mnemonic lines are made from
// them elsewhere.
struct GlyfSimple {
    uint16_t contourCount;
    GlyfContour *contours;
    uint16_t pointCount;
    GlyfPoint *points;
    uint16_t instructionLength;
    uint8_t *instructions;
};

struct GlyfComponent {
    uint16_t flags;
    uint16_t glyphIndex;
    int16_t argument1;
    int16_t argument2;
    int16_t xscale; // 2.14; 0x4000 is 1.0
    int16_t scale01;
    int16_t scale10;
    int16_t yscale;
};

struct GlyfComposite {
    uint16_t componentCount;
    GlyfComponent *components;
    uint16_t instructionLength;
    uint8_t *instructions;
};

struct GlyfGlyph {
    int16_t numberOfContours;
    int16_t xMin, yMin, xMax, yMax;
    void *data; // GlyfSimple (>= 1 contour), GlyfComposite (< 0), null when empty
};

inline GlyfSimple *glyfSimple(const GlyfGlyph *g)
{
    return g && g->numberOfContours > 0 ? static_cast<GlyfSimple *>(g->data) : nullptr;
}
inline GlyfComposite *glyfComposite(const GlyfGlyph *g)
{
    return g && g->numberOfContours < 0 ? static_cast<GlyfComposite *>(g->data) : nullptr;
}

enum : uint16_t {
    GLYF_ARG_1_AND_2_ARE_WORDS = 0x0001,
    GLYF_ARGS_ARE_XY_VALUES = 0x0002,
    GLYF_WE_HAVE_A_SCALE = 0x0008,
    GLYF_MORE_COMPONENTS = 0x0020,
    GLYF_WE_HAVE_AN_X_AND_Y_SCALE = 0x0040,
    GLYF_WE_HAVE_A_TWO_BY_TWO = 0x0080,
    GLYF_WE_HAVE_INSTRUCTIONS = 0x0100,
};

// Resets the record and, with bytes and a length above 0, decodes the glyph.
// 7006 without a record or when a count, flag run, coordinate, component or
// instruction length reaches past length; 7002 without memory. On failure
// the record is left reset.
SfntStatus SfntExtIntGlyf(GlyfGlyph *glyph, const uint8_t *bytes, uint32_t length);
void SfntFreeGlyf(GlyfGlyph *glyph);
SfntStatus SfntExtIntGlyphRecord(const uint8_t *bytes, uint32_t length, GlyfGlyph **out);
void SfntFreeGlyphRecord(GlyfGlyph **glyph);

// Encodes a decoded glyph: flags of repeated runs are written once with their
// count, coordinates in the width their flags give, so a glyph decoded from
// a font comes back byte for byte (without the padding after it; a run whose
// count reached past the last point comes back with the count cut to fit). An
// empty glyph gives length 0 and a null buffer. 7006 when a record is
// inconsistent (contour count, point count against the last contour, a delta
// that does not fit its flag's width, a byte argument out of range, a
// MORE_COMPONENTS chain against the component count); 7002 without memory.
SfntStatus SfntIntExtGlyf(const GlyfGlyph *glyph, uint8_t **out, uint32_t *length);

// Raw glyph bytes. Each accessor takes the byte count of the glyph and gives
// 0 or null where a count or component would lie outside it.
uint16_t ttGetUInt16(const uint8_t *p);
void ttGlyphBBox(const uint8_t *glyph, uint32_t length, int16_t *xMin, int16_t *yMin, int16_t *xMax, int16_t *yMax);
uint16_t ttGlyphPointCount(const uint8_t *glyph, uint32_t length);
uint16_t ttComponentFlags(const uint8_t *component);
uint16_t ttComponentGid(const uint8_t *component);
uint32_t ttComponentSize(const uint8_t *component);
uint16_t ttComponentCount(const uint8_t *glyph, uint32_t length);
const uint8_t *ttGlyphComponent(const uint8_t *glyph, uint32_t length, uint16_t n);
// The component after the given one, when MORE_COMPONENTS is set and it fits.
const uint8_t *ttNextComponent(const uint8_t *glyph, uint32_t length, const uint8_t *component);
const uint8_t *ttFindComponentGid(const uint8_t *glyph, uint32_t length, uint16_t glyphIndex);
// 7006 when there is no component n.
SfntStatus ttSetComponentGid(uint8_t *glyph, uint32_t length, uint16_t n, uint16_t glyphIndex);
// The instruction bytes and their count: after endPtsOfContours of a simple
// glyph, after the last component of a composite glyph when one has
// WE_HAVE_INSTRUCTIONS; null and 0 otherwise or when they do not fit.
const uint8_t *ttGlyphInstructions(const uint8_t *glyph, uint32_t length, uint16_t *count);
// Removes the instructions in place: a simple glyph's bytes move up and its
// count becomes 0; a composite glyph loses WE_HAVE_INSTRUCTIONS in every
// component and ends after its last one. An odd result gets one zero byte.
// 7006 (nothing changed) when the instructions reach past *length.
SfntStatus ttStripInstructions(uint8_t *glyph, uint32_t *length);
// Where a glyph's own data end, before any padding: a simple glyph's
// header, contour ends, instructions, flags and coordinates, a composite's
// records and their instructions. 0 when the bytes do not hold them.
uint32_t ttGlyphDataEnd(const uint8_t *glyph, uint32_t length);
// The data end of a glyph whose range runs on past it by more than the three
// bytes of padding that readers allow; 0 for any other glyph.
uint32_t ttGlyphOverrunEnd(const uint8_t *glyph, uint32_t length);
// Pointer to glyph n of 'glyf' and its length; null when n is not below
// count - 1, when offsets[n + 1] exceeds the glyf length or lies below
// offsets[n], or when the glyph has 10 bytes or fewer.
const uint8_t *ttGlyphData(const uint8_t *glyf, uint32_t glyfLength, const uint32_t *offsets, uint32_t count,
    uint32_t n, uint32_t *glyphLength);

// Adds glyph n's contour, point and instruction-byte counts to the counters
// that are given, recursing into components (each adds 1 to components; a
// composite adds 1 to composites and first sets components to 0), and reads
// its box. visits holds one byte per glyph: non-zero while that glyph is
// being visited; a component reaching such a glyph only raises its byte and
// is not counted.
// Recursion stops 64 levels down, so a chain through many glyphs, or cycles
// without visit bytes, cannot exhaust the stack. Glyphs ttGlyphData does not
// give add nothing. A subtree shared by several components is walked once per
// call.
void ttGlyphStatistics(const uint8_t *glyf, uint32_t glyfLength, const uint32_t *offsets, uint32_t count, uint32_t n,
    uint8_t *visits, uint32_t *contours, uint32_t *points, uint32_t *instructionBytes, uint32_t *components,
    uint32_t *composites, int16_t *xMin, int16_t *yMin, int16_t *xMax, int16_t *yMax);

// One glyph's contours, points and components through its components, kept
// between ttGlyphStatistics calls over one table; walked is 0 until known.
struct GlyfTreeTotals {
    uint32_t contours;
    uint32_t points;
    uint32_t components;
    uint8_t walked;
};
// The same with known holding count - 1 entries, zero at first, kept between
// calls: a subtree is walked once, however many glyphs and components share
// it. Sums stop at UINT32_MAX.
void ttGlyphStatistics(const uint8_t *glyf, uint32_t glyfLength, const uint32_t *offsets, uint32_t count, uint32_t n,
    uint8_t *visits, GlyfTreeTotals *known, uint32_t *contours, uint32_t *points, uint32_t *instructionBytes,
    uint32_t *components, uint32_t *composites, int16_t *xMin, int16_t *yMin, int16_t *xMax, int16_t *yMax);

struct LocaTable {
    uint32_t count; // number of glyphs + 1
    uint32_t *offsets;
    int16_t format; // 0 short, 1 long
};

// Format 0 or 1 checks that format; any other value detects it. 7006 without
// a record, when the bytes fit no format or when offsets decrease (beyond the
// tolerated last entry), or when glyfLength is given (not 0xFFFFFFFF) and an
// offset lies past it; 8002 when more than 65536 entries were present.
SfntStatus SfntExtIntLoca(
    LocaTable *loca, const uint8_t *bytes, uint32_t length, int16_t format, uint32_t glyfLength = 0xFFFFFFFFu);
// Unless format is 1, chooses long when an offset is odd or at least 0x20000.
// The buffer is zero-padded to a multiple of 4; *length is the exact size.
SfntStatus SfntIntExtLoca(LocaTable *loca, uint8_t **out, uint32_t *length);
void SfntFreeLoca(LocaTable *loca);
// The decoder for callers that hold only a pointer: *out is null on failure.
SfntStatus SfntExtIntLocaRecord(
    const uint8_t *bytes, uint32_t length, int16_t format, LocaTable **out, uint32_t glyfLength = 0xFFFFFFFFu);
void SfntFreeLocaRecord(LocaTable **loca);

// Inserts delta zero bytes at position (delta > 0) or removes -delta bytes
// there; the new buffer, or null when reallocation fails (the old one then
// stays valid) or a null buffer with a size above 0 is given.
uint8_t *memSplice(uint8_t *buffer, uint32_t size, uint32_t position, int32_t delta);
