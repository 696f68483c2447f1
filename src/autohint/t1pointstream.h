#pragma once
// The compact point stream of the Type 1 hinter: a glyph's points rounded,
// moved so that the leftmost lies at x = 0, with each contour's closing
// point left out and the reference-line marks carried along; and the byte
// utilities that go with it. Multi-byte values are little-endian.
#include <cstddef>
#include <cstdint>

// Point stream statuses.
enum {
    T1S_BAD_FLAGS = 11, // a point's stream flags have a bit of 0x1F00
    T1S_REFERENCES_DIFFER = 13, // a contour's start and closing point carry different references
    T1S_ZERO_REFERENCE = 15, // a point marked for a reference has the value 0
    T1S_OUT_OF_RANGE = 19, // a coordinate does not fit 16 bits, or is not a number
    T1S_STREAM_FULL = 21, // the buffer cannot hold the stream
};

// Stream flags of a point.
enum {
    T1F_OFF_CURVE = 0x8000,
    T1F_ON_CURVE = 0x4000,
    T1F_REFERENCE = 0x48, // low byte of a point marked with a reference line
};

// Types of a decoded record: 12 contour start, 13 on-curve, 14 off-curve,
// -1 contour end (the closing point, at the contour's start).
enum { T1P_END = -1 };

struct T1Point {
    int16_t dx, dy; // to the previous point
    int16_t x, y;
    int16_t type;
    int16_t hstem, vstem; // 1-based stem numbers, 0 none
    uint16_t reference; // 0 none
    int16_t hgroup, vgroup; // 1-based group numbers, 0 none
};

// Encodes n points (x, y in the stream's units; flags and references one per
// point) into buffer (capacity bytes); xr, yr receive the rounded, shifted
// coordinates. firstCode is the smallest reference-line code: a reference
// below it is written minus one. wide: references take two bytes. 0, or a
// status above after "intbs2extbs: returning bad status %d\n" on standard
// output (the stream is then incomplete, its length not written).
uint16_t intbs2extbs(const float *x, const float *y, uint16_t *flags, int32_t *references, int n,
                     uint8_t *buffer, int capacity, uint16_t firstCode, int wide, int16_t *xr, int16_t *yr);

// The flag word of a point with stream flags and deltas: 0x80 off-curve, 0
// on-curve, 0xFF00 contour start, plus the zero, sign and two-byte bits;
// 0x40 when the low byte of flags is set. The deltas become magnitudes.
int extbs_point_flags(uint16_t flags, int *dx, int *dy);
// One entry at out (room bytes left there); the position after it, or null
// with *status set (15 a zero reference, 21 no room).
uint8_t *extbs_put_point(int word, int extension, int dx, int dy, int reference, int wide, uint8_t *out, int room,
                         uint16_t firstCode, int *status);

// Reading state of the decoder: the running contour start and current point.
struct ExtbsState {
    int startX, startY, x, y;
    int count; // records written
};

// Decodes the stream (length bytes, as its first two bytes give) into at
// most capacity records, from the flag byte of its first point. n: the
// glyph's point count (references below it are point indices, the stream
// narrow when n + 4 < 256). 0.
int extbs_decode(const uint8_t *stream, T1Point *records, ExtbsState *state, int n, int capacity, int length);
// One delta of the flag byte at flagPos: 0 for the zero bit, else the two or
// one byte(s) at *cursor (below length), negated for the sign bit.
void extbs_get_delta(const uint8_t *stream, int zeroBit, int wideBit, int signBit, int flagPos, int *cursor,
                     int length, int *value);

// Byte utilities. Blocks come from zovmalloc (zero-filled).
void *bs_malloc(size_t size);
void *bs_calloc(size_t count, size_t size);
// Frees through the owner's pointer and nulls it; nothing for null.
void bs_free_block(void **p);
template <class T> void bs_free(T **p)
{
    void *v = p ? static_cast<void *>(*p) : nullptr;
    bs_free_block(&v);
    if (p)
        *p = nullptr;
}
// Halves away from zero, through single precision; false (value 0) when the
// result leaves the type's range or the input is not a number.
bool bs_round_short(double v, int16_t *out);
bool bs_round_int(double v, int32_t *out);
bool bs_round_float_short(float v, int16_t *out);
bool bs_round_float_int(float v, int32_t *out);
// Smallest and largest of n values; both 0 when n is 0.
void bs_float_range(const float *v, int n, float *low, float *high);
// Decimal text of value into buffer (room bytes with its terminator); any
// radix other than 10 prints " not supported radix !" and writes nothing.
// The length written, or -1.
int bs_format_long(int32_t value, char *buffer, int room, int radix);
int bs_format_short(int16_t value, char *buffer, int room, int radix);
int bs_get_u16(const uint8_t *p);
int32_t bs_get_i32(const uint8_t *p);
const uint8_t *bs_read_i16(const uint8_t *p, int16_t *value);
const uint8_t *bs_read_i32(const uint8_t *p, int32_t *value);
uint8_t *bs_put_u16(uint8_t *p, uint16_t value);
uint8_t *bs_put_i32(uint8_t *p, int32_t value);
uint8_t *bs_put_float(uint8_t *p, float value);
// The 16-bit value at p times factor, rounded, written back (clamped to 16
// bits).
void bs_scale_u16(uint8_t *p, double factor);
// Low byte of v, with bit 7 set when v is negative.
uint8_t bs_sign_byte(int16_t v);
// Insertion sort of n bytes ascending; other moves along.
void bs_sort_bytes(uint8_t *bytes, uint8_t *other, int n);
