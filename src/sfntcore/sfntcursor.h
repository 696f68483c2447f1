/*
 * Steps through a block of memory as big-endian integers, with one struct for reading and one for
 * writing, each holding a position and a failure flag. A read or write first checks through
 * sfntFits or sfntWriterFits that its bytes remain, then moves the position past them. Neither
 * struct owns its bytes, so the block must outlive it.
 */
#pragma once
// The one bounds-checked way of reading and writing big-endian file bytes.
// Every read or write either fits inside (data, length) or fails without
// touching anything; a failed cursor stays failed, so a codec may read a whole
// record and test ok() once at the end.
#include <cstddef>
#include <cstdint>

struct SfntCursor {
    const uint8_t *data;
    size_t length;
    // Stays at or below length while failed is false.
    size_t pos;
    bool failed;
};

struct SfntWriter {
    uint8_t *data;
    size_t length;
    size_t pos;
    bool failed;
};

// Null data or a start beyond the end gives a cursor that has already failed. A start equal to
// length is valid and leaves nothing to read.
inline SfntCursor sfntCursor(const void *data, size_t length, size_t pos = 0)
{
    SfntCursor c{static_cast<const uint8_t *>(data), data ? length : 0, pos, pos > length || !data};
    return c;
}

inline bool sfntFits(const SfntCursor *c, size_t n)
{
    // Compares n with the bytes left instead of adding it to pos, so a huge n cannot wrap round:
    // with length 10 and pos 8, n = 2 fits and n = 3 does not. The pos test must come first, or
    // the subtraction itself could wrap.
    return !c->failed && c->pos <= c->length && n <= c->length - c->pos;
}

// Whether [offset, offset + n) lies inside the cursor's bytes.
inline bool sfntRangeFits(const SfntCursor *c, uint64_t offset, uint64_t n)
{
    // Ignores pos and failed; 64-bit arguments let a caller pass products of 32-bit file fields
    // without cutting them.
    return offset <= c->length && n <= c->length - offset;
}

inline bool sfntSeek(SfntCursor *c, size_t pos)
{
    if (c->failed || pos > c->length) {
        c->failed = true;
        return false;
    }
    c->pos = pos;
    return true;
}

inline bool sfntSkip(SfntCursor *c, size_t n)
{
    if (!sfntFits(c, n)) {
        c->failed = true;
        return false;
    }
    c->pos += n;
    return true;
}

// A failed read gives 0, which is also a valid value; the failed flag tells them apart.
inline uint8_t sfntU8(SfntCursor *c)
{
    if (!sfntFits(c, 1)) {
        c->failed = true;
        return 0;
    }
    return c->data[c->pos++];
}

inline uint16_t sfntU16(SfntCursor *c)
{
    if (!sfntFits(c, 2)) {
        c->failed = true;
        return 0;
    }
    const uint8_t *p = c->data + c->pos;
    c->pos += 2;
    return uint16_t((p[0] << 8) | p[1]);
}

inline uint32_t sfntU24(SfntCursor *c)
{
    if (!sfntFits(c, 3)) {
        c->failed = true;
        return 0;
    }
    const uint8_t *p = c->data + c->pos;
    c->pos += 3;
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

inline uint32_t sfntU32(SfntCursor *c)
{
    if (!sfntFits(c, 4)) {
        c->failed = true;
        return 0;
    }
    const uint8_t *p = c->data + c->pos;
    c->pos += 4;
    // Widened before shifting, since a byte of 0x80 or more shifted by 24 as an int would reach
    // the sign bit.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Reads the same bytes as two's complement: 0xFFFE becomes -2.
inline int16_t sfntS16(SfntCursor *c) { return int16_t(sfntU16(c)); }
inline int32_t sfntS32(SfntCursor *c) { return int32_t(sfntU32(c)); }

inline SfntWriter sfntWriter(void *data, size_t length, size_t pos = 0)
{
    SfntWriter w{static_cast<uint8_t *>(data), data ? length : 0, pos, pos > length || !data};
    return w;
}

inline bool sfntWriterFits(const SfntWriter *w, size_t n)
{
    return !w->failed && w->pos <= w->length && n <= w->length - w->pos;
}

inline bool sfntPutU8(SfntWriter *w, uint8_t v)
{
    // The assignment yields true, so its negation sets the flag and returns false at once.
    if (!sfntWriterFits(w, 1))
        return !(w->failed = true);
    w->data[w->pos++] = v;
    return true;
}

inline bool sfntPutU16(SfntWriter *w, uint16_t v)
{
    if (!sfntWriterFits(w, 2))
        return !(w->failed = true);
    w->data[w->pos++] = uint8_t(v >> 8);
    w->data[w->pos++] = uint8_t(v);
    return true;
}

inline bool sfntPutU32(SfntWriter *w, uint32_t v)
{
    if (!sfntWriterFits(w, 4))
        return !(w->failed = true);
    w->data[w->pos++] = uint8_t(v >> 24);
    w->data[w->pos++] = uint8_t(v >> 16);
    w->data[w->pos++] = uint8_t(v >> 8);
    w->data[w->pos++] = uint8_t(v);
    return true;
}

// Moving back is allowed, so an earlier field can be overwritten once its value is known.
inline bool sfntWriterSeek(SfntWriter *w, size_t pos)
{
    if (w->failed || pos > w->length)
        return !(w->failed = true);
    w->pos = pos;
    return true;
}
