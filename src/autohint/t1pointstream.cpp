/*
 * Packs a glyph's points into a byte stream and unpacks them again, with the rounding, sorting and
 * byte-order helpers this needs. intbs2extbs merges each closing point into its contour start,
 * rounds and shifts the coordinates, then writes an entry per remaining point through
 * extbs_point_flags and extbs_put_point; the length goes into the first two bytes last.
 * extbs_decode reads the deltas back with extbs_get_delta and recreates the closing points. Both
 * sides share the flag byte: 0x01 and 0x02 for a zero delta, 0x04 and 0x08 for two bytes, 0x10 and
 * 0x20 for minus, 0x40 for an extension, 0x80 for off-curve.
 */
#include "t1pointstream.h"

#include "zovalloc.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A start is recognised by the absence of both curve bits, so code that merges flags into a start
// must not carry these bits over.
bool startsContour(uint16_t flags)
{
    return !(flags & (T1F_OFF_CURVE | T1F_ON_CURVE));
}

uint16_t bad(uint16_t status)
{
    std::printf("intbs2extbs: returning bad status %d\n", int(status));
    return status;
}

} // namespace

// flags and references are changed in place, as a start takes over the marks of its closing point.
// A failure in step 1 can leave earlier contours already merged.
uint16_t intbs2extbs(const float *x, const float *y, uint16_t *flags, int32_t *references, int n,
                     uint8_t *buffer, int capacity, uint16_t firstCode, int wide, int16_t *xr, int16_t *yr)
{
    // The smallest buffer holds the two length bytes and the pad byte.
    if (capacity < 3)
        return bad(T1S_STREAM_FULL);
    // An empty glyph is a stream of length 2, since the length counts its own two bytes.
    if (n < 1) {
        bs_put_u16(buffer, 2);
        return 0;
    }
    // 1. Each contour's closing point handed to its start, which is
    // written in its place.
    for (int i = 0; i < n; ++i)
        if (flags[i] & 0x1F00)
            return bad(T1S_BAD_FLAGS);
    int start = 0;
    auto close = [&](int closing) -> uint16_t {
        // A contour of one point is its own closing point and has nothing to merge.
        if (closing <= start)
            return 0;
        // The mask drops the two curve bits, which would otherwise stop startsContour from
        // recognising the start.
        flags[start] |= uint16_t(flags[closing] & 0x3FFF);
        // The start's reference wins over none: 0 and 7 give 7, 7 and 0 stay 7, but 7 and 9 are
        // refused because one stored point cannot carry both.
        if (references[start] <= 0)
            references[start] = references[closing];
        else if (references[closing] > 0 && references[closing] != references[start])
            return T1S_REFERENCES_DIFFER;
        return 0;
    };
    for (int i = 1; i < n; ++i)
        if (startsContour(flags[i])) {
            if (const uint16_t s = close(i - 1))
                return bad(s);
            start = i;
        }
    // The last contour has no following start to trigger its merge.
    if (const uint16_t s = close(n - 1))
        return bad(s);

    // 2. Rounded, the leftmost at x = 0; a value that would wrap is refused.
    int32_t minX = 32765;
    for (int i = 0; i < n; ++i) {
        if (!bs_round_float_short(x[i], &xr[i]) || !bs_round_float_short(y[i], &yr[i]))
            return bad(T1S_OUT_OF_RANGE);
        if (xr[i] < minX)
            minX = xr[i];
    }
    for (int i = 0; i < n; ++i) {
        // Computed in 32 bits so that a wide glyph is noticed: x from -300 to 500 becomes 0 to
        // 800, while -20000 to 20000 would need 40000 and is refused.
        const int32_t moved = xr[i] - minX;
        if (moved > 32767 || moved < -32768)
            return bad(T1S_OUT_OF_RANGE);
        xr[i] = int16_t(moved);
    }

    // 3, 4. The points; the first is always a contour start, relative to (0, 0).
    uint8_t *out = buffer + 2;
    const uint8_t *end = buffer + capacity - 1; // room for the pad byte
    int status = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (i == n - 1 || startsContour(flags[i + 1])))
            continue; // a closing point
        // Deltas run over all points, the skipped ones included. A start is therefore measured
        // from the previous closing point, which has to lie at its own contour's start: after a
        // contour closed at (100, 0), a start at (150, 20) is written as 50, 20.
        int dx = i ? xr[i] - xr[i - 1] : xr[0], dy = i ? yr[i] - yr[i - 1] : yr[0];
        // Point 0 is written as a contour start whatever its curve bits say, because the decoder
        // expects one there.
        const uint16_t f = i ? flags[i] : uint16_t(flags[0] & ~(T1F_OFF_CURVE | T1F_ON_CURVE));
        const int word = extbs_point_flags(f, &dx, &dy);
        out = extbs_put_point(word, f & 0xFF, dx, dy, references[i], wide, out, int(end - out), firstCode,
                              &status);
        if (!out)
            return bad(uint16_t(status));
    }
    // 5. The length, and a pad byte it does not count.
    const long length = long(out - buffer);
    if (length > 0xFFFF)
        return bad(T1S_STREAM_FULL);
    bs_put_u16(buffer, uint16_t(length));
    if (length & 1)
        *out = 0;
    return 0;
}

// An on-curve point with deltas -300 and 5 yields 0x10 | 0x04 = 0x14 and leaves 300 and 5 behind,
// to be written in two bytes and one byte.
int extbs_point_flags(uint16_t flags, int *dx, int *dy)
{
    // The high byte asks extbs_put_point for a marker 255. The flag byte itself cannot be 255, as
    // a zero bit excludes the sign and width bits of the same delta, so the decoder can tell a
    // marker from a flag.
    int word = (flags & T1F_OFF_CURVE) ? 0x80 : (flags & T1F_ON_CURVE) ? 0 : 0xFF00;
    if (*dx == 0) {
        word |= 0x01;
    } else {
        if (*dx < 0) {
            word |= 0x10;
            *dx = -*dx;
        }
        if (*dx >= 256)
            word |= 0x04;
    }
    if (*dy == 0) {
        word |= 0x02;
    } else {
        // With the sign in the flag, even the largest y delta, 32767 + 32768 = 65535, fits two
        // unsigned bytes.
        if (*dy < 0) {
            word |= 0x20;
            *dy = -*dy;
        }
        if (*dy >= 256)
            word |= 0x08;
    }
    if (flags & 0xFF)
        word |= 0x40;
    return word;
}

uint8_t *extbs_put_point(int word, int extension, int dx, int dy, int reference, int wide, uint8_t *out, int room,
                         uint16_t firstCode, int *status)
{
    // At most marker, flag, 2 + 2 delta bytes, extension and 2 reference bytes.
    if (room < 9) {
        *status = T1S_STREAM_FULL;
        // The full nine bytes are demanded even for a shorter entry, so a stream with a single
        // point needs a capacity of 2 + 9 + 1 = 12.
        return nullptr;
    }
    if (word & 0xFF00)
        *out++ = 255;
    *out++ = uint8_t(word);
    auto delta = [&](int value, int zeroBit, int wideBit) {
        if (word & zeroBit)
            return;
        if (word & wideBit)
            out = bs_put_u16(out, uint16_t(value));
        else
            *out++ = uint8_t(value);
    };
    // dx goes before dy; the decoder reads them in this order.
    delta(dx, 0x01, 0x04);
    delta(dy, 0x02, 0x08);
    if (extension) {
        *out++ = uint8_t(extension);
        if (extension & 0x08) {
            if (reference <= 0) {
                *status = T1S_ZERO_REFERENCE;
                return nullptr;
            }
            // A reference below firstCode is a 1-based point number and is stored 0-based, 5 as 4,
            // while a code is stored unchanged. A narrow stream keeps just the low byte.
            const int v = reference < firstCode ? reference - 1 : reference;
            if (wide)
                out = bs_put_u16(out, uint16_t(v));
            else
                *out++ = uint8_t(v);
        }
    }
    return out;
}

void extbs_get_delta(const uint8_t *stream, int zeroBit, int wideBit, int signBit, int flagPos, int *cursor,
                     int length, int *value)
{
    const int flag = stream[flagPos];
    *value = 0;
    if (flag & zeroBit)
        return;
    const int bytes = (flag & wideBit) ? 2 : 1;
    // A delta cut off by the end of the stream reads as 0 and moves the cursor to the end, which
    // also stops the reads that follow.
    if (*cursor + bytes > length) {
        *cursor = length;
        return;
    }
    *value = bytes == 2 ? bs_get_u16(stream + *cursor) : stream[*cursor];
    *cursor += bytes;
    if (flag & signBit)
        *value = -*value;
}

int extbs_decode(const uint8_t *stream, T1Point *records, ExtbsState *state, int n, int capacity, int length)
{
    // Four byte values stay free above the point indices for the line codes, so 251 points are
    // narrow and 252 wide. The encoder's wide argument must have been chosen by the same rule, or
    // the reading falls out of step after the first reference.
    const bool narrow = n + 4 < 256;
    *state = ExtbsState{};
    // Bytes 0 and 1 are the length and byte 2 is the first contour's marker. An empty stream of
    // length 2 ends the loop before it starts.
    int pos = 3;
    // One point at pos: its deltas added to (*px, *py), its extension read.
    auto point = [&](int16_t type, int baseX, int baseY) -> T1Point * {
        const int flagPos = pos;
        int cursor = pos + 1, dx = 0, dy = 0;
        extbs_get_delta(stream, 0x01, 0x04, 0x10, flagPos, &cursor, length, &dx);
        extbs_get_delta(stream, 0x02, 0x08, 0x20, flagPos, &cursor, length, &dy);
        int reference = 0;
        if ((stream[flagPos] & 0x40) && cursor < length) {
            const int extension = stream[cursor++];
            // The reference bytes are stepped over whenever 0x08 is set, but their value is kept
            // only if 0x40 is set too. An index below n gets its 1 back, so that 0 can mean no
            // reference.
            if (extension & 0x08) {
                const int bytes = narrow ? 1 : 2;
                if (cursor + bytes <= length) {
                    const int v = bytes == 2 ? bs_get_u16(stream + cursor) : stream[cursor];
                    if ((extension & 0x48) == 0x48)
                        reference = v < n ? v + 1 : v;
                }
                cursor = cursor + bytes <= length ? cursor + bytes : length;
            }
        }
        pos = cursor;
        state->x = baseX + dx;
        state->y = baseY + dy;
        if (state->count >= capacity)
            return nullptr;
        T1Point &r = records[state->count++];
        r = T1Point{};
        r.dx = int16_t(dx);
        r.dy = int16_t(dy);
        r.x = int16_t(state->x);
        r.y = int16_t(state->y);
        r.type = type;
        r.reference = uint16_t(reference);
        return &r;
    };
    auto atEnd = [&] { return pos >= length || stream[pos] == 255; };
    while (pos < length && state->count < capacity) {
        // 1. The start, relative to the previous contour's start.
        point(12, state->startX, state->startY);
        // Kept for the closing record and as the base of the next start, matching the way the
        // encoder measures starts.
        state->startX = state->x;
        state->startY = state->y;
        // Tells step 3 that the last curve has already put a record at the contour's start. That
        // record is then only retagged: a start with one closing curve decodes to types 12, 14,
        // 14, -1 rather than ending in two records at the same place.
        bool restored = false;
        // 2. Points and curves up to the next marker.
        while (!atEnd() && state->count < capacity) {
            restored = false;
            // An on-curve entry met here is a line's end; an off-curve one opens a curve of two
            // controls and an end point.
            if (!(stream[pos] & 0x80)) {
                point(13, state->x, state->y);
                continue;
            }
            point(14, state->x, state->y);
            if (atEnd())
                break;
            point(14, state->x, state->y);
            if (atEnd()) {
                // The curve ends at the contour's start, which is not stored.
                if (state->count < capacity) {
                    T1Point &r = records[state->count++];
                    r = T1Point{};
                    r.x = int16_t(state->startX);
                    r.y = int16_t(state->startY);
                    r.type = 13;
                    state->x = state->startX;
                    state->y = state->startY;
                    restored = true;
                }
                break;
            }
            point(13, state->x, state->y);
        }
        // 3. The contour end at the start's place.
        if (restored) {
            records[state->count - 1].type = T1P_END;
        } else if (state->count < capacity) {
            T1Point &r = records[state->count++];
            r = T1Point{};
            r.x = int16_t(state->startX);
            r.y = int16_t(state->startY);
            r.type = T1P_END;
        }
        state->x = state->startX;
        state->y = state->startY;
        // Steps over the marker, so that the next turn begins at a flag byte as the first one did.
        if (pos < length && stream[pos] == 255)
            ++pos;
    }
    return 0;
}

void *bs_malloc(size_t size)
{
    return size > 0x7FFFFFFF ? nullptr : zovmalloc(int(size));
}

void *bs_calloc(size_t count, size_t size)
{
    // Dividing avoids a product that could wrap before it is compared; a count of 0 skips the
    // division.
    if (count && size > 0x7FFFFFFF / count)
        return nullptr;
    return zovmalloc(int(count * size)); // zero-filled
}

void bs_free_block(void **p)
{
    if (p && *p) {
        std::free(*p);
        *p = nullptr;
    }
}

namespace {

template <class T> bool roundTo(float v, T *out, double low, double high)
{
    *out = 0;
    if (!std::isfinite(v))
        return false;
    const float r = v >= 0 ? std::floor(v + 0.5f) : std::ceil(v - 0.5f);
    if (r < low || r > high)
        return false;
    *out = T(r);
    return true;
}

} // namespace

bool bs_round_float_short(float v, int16_t *out)
{
    return roundTo(v, out, -32768.0, 32767.0);
}

bool bs_round_float_int(float v, int32_t *out)
{
    // The largest float below 2^31 is the bound.
    return roundTo(v, out, -2147483648.0, 2147483520.0);
}

bool bs_round_short(double v, int16_t *out)
{
    return bs_round_float_short(float(v), out);
}

bool bs_round_int(double v, int32_t *out)
{
    // Narrowing to float loses digits above 2^24: 16777217 comes back as 16777216.
    return bs_round_float_int(float(v), out);
}

void bs_float_range(const float *v, int n, float *low, float *high)
{
    *low = *high = 0;
    for (int i = 0; i < n; ++i) {
        // The first value seeds both bounds, so 5 and 7 give a range of 5 to 7 and not 0 to 7.
        if (i == 0 || v[i] < *low)
            *low = v[i];
        if (i == 0 || v[i] > *high)
            *high = v[i];
    }
}

int bs_format_long(int32_t value, char *buffer, int room, int radix)
{
    if (radix != 10) {
        std::printf(" not supported radix !");
        return -1;
    }
    // snprintf returns the length the whole text needs, so a result of room or more means it was
    // cut: 12345 with a room of 5 returns -1.
    const int written = std::snprintf(buffer, size_t(room > 0 ? room : 0), "%ld", long(value));
    return written < room ? written : -1;
}

int bs_format_short(int16_t value, char *buffer, int room, int radix)
{
    return bs_format_long(value, buffer, room, radix);
}

int bs_get_u16(const uint8_t *p)
{
    // Assembled byte by byte, so neither the alignment of p nor the machine's byte order matters:
    // 0x34, 0x12 gives 0x1234.
    return p[0] | (p[1] << 8);
}

int32_t bs_get_i32(const uint8_t *p)
{
    // The bytes are widened to unsigned first, because shifting a byte of 128 or more by 24 would
    // overflow an int.
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

const uint8_t *bs_read_i16(const uint8_t *p, int16_t *value)
{
    *value = int16_t(bs_get_u16(p));
    return p + 2;
}

const uint8_t *bs_read_i32(const uint8_t *p, int32_t *value)
{
    *value = bs_get_i32(p);
    return p + 4;
}

uint8_t *bs_put_u16(uint8_t *p, uint16_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    return p + 2;
}

uint8_t *bs_put_i32(uint8_t *p, int32_t value)
{
    const uint32_t v = uint32_t(value);
    for (int k = 0; k < 4; ++k)
        p[k] = uint8_t(v >> (8 * k));
    return p + 4;
}

uint8_t *bs_put_float(uint8_t *p, float value)
{
    uint32_t v = 0;
    // Copies the bit pattern, which a cast to an integer would convert instead.
    std::memcpy(&v, &value, 4);
    return bs_put_i32(p, int32_t(v));
}

void bs_scale_u16(uint8_t *p, double factor)
{
    int32_t r = 0;
    bs_round_int(bs_get_u16(p) * factor, &r);
    // 40000 times 2 is written as 65535, and a negative product as 0.
    bs_put_u16(p, uint16_t(r < 0 ? 0 : r > 0xFFFF ? 0xFFFF : r));
}

uint8_t bs_sign_byte(int16_t v)
{
    // -200 is 0xFF38, so its low byte 0x38 becomes 0xB8.
    return uint8_t((v & 0xFF) | (v < 0 ? 0x80 : 0));
}

void bs_sort_bytes(uint8_t *bytes, uint8_t *other, int n)
{
    for (int i = 1; i < n; ++i) {
        const uint8_t b = bytes[i], o = other ? other[i] : 0;
        int j = i - 1;
        // The strict comparison leaves equal bytes in their order, and with them their companions
        // in other.
        for (; j >= 0 && bytes[j] > b; --j) {
            bytes[j + 1] = bytes[j];
            if (other)
                other[j + 1] = other[j];
        }
        bytes[j + 1] = b;
        if (other)
            other[j + 1] = o;
    }
}
