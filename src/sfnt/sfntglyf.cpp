/*
 * Converts single glyph outlines and the table of glyph offsets between their big-endian file form
 * and heap records, and answers questions about raw glyph bytes without decoding them. Decoding
 * goes through a bounds-checked cursor; encoding first measures a record and checks that it can be
 * expressed, then writes exactly that many bytes. The raw-byte functions start from the offsets: a
 * glyph number becomes a pointer into the glyph table, and components, instructions and point
 * counts are read from there. The component size rule is shared by the encoder and the raw walks,
 * so both agree on where the next component starts. Composite glyphs refer to other glyphs, and
 * the statistics at the end follow these references with marks against cycles and a memo of
 * finished subtrees.
 */
#include "sfntglyf.h"

#include "sfntcause.h"

#include "sfntcursor.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// Releases the arrays and the payload but leaves the fields of g dangling, so the caller has to
// reset the record afterwards. It also works on a half-read glyph: payloads come from calloc, so
// arrays not reached yet are null and free ignores them.
void freeData(GlyfGlyph *g)
{
    if (GlyfSimple *s = glyfSimple(g)) {
        free(s->contours);
        free(s->points);
        free(s->instructions);
    } else if (GlyfComposite *c = glyfComposite(g)) {
        free(c->components);
        free(c->instructions);
    }
    free(g->data);
}

// Reads a 16-bit byte count and copies that many bytes into a new buffer. With a count of zero
// *bytes is left untouched, which is null in a freshly zeroed payload. No cause is set here; the
// callers word it for their kind of glyph.
SfntStatus readInstructions(SfntCursor *c, uint16_t *length, uint8_t **bytes)
{
    const uint16_t n = sfntU16(c);
    // The fit is tested before malloc and memcpy, since the copy below reads the cursor's data
    // directly and has no check of its own.
    if (c->failed || !sfntFits(c, n))
        return SFNT_INVALID;
    *length = n;
    if (n == 0)
        return SFNT_OK;
    *bytes = static_cast<uint8_t *>(malloc(n));
    if (!*bytes)
        return SFNT_NO_MEMORY;
    memcpy(*bytes, c->data + c->pos, n);
    sfntSkip(c, n);
    return SFNT_OK;
}

// Reads the body in file order: contour ends, instructions, flags, x deltas, y deltas. On failure
// the arrays read so far stay in s, and SfntExtIntGlyf releases them. The contour count must be
// above zero.
SfntStatus readSimple(SfntCursor *c, uint16_t contourCount, GlyfSimple *s)
{
    s->contourCount = contourCount;
    s->contours = static_cast<GlyfContour *>(calloc(contourCount, sizeof(GlyfContour)));
    if (!s->contours)
        return SFNT_NO_MEMORY;
    // Starting at -1 makes the first contour begin at point 0 and lets it end there too. Ends of 3
    // and 7 give the contours 0 to 3 and 4 to 7, and a point count of 8.
    int32_t previous = -1;
    for (uint16_t i = 0; i < contourCount; ++i) {
        const uint16_t end = sfntU16(c);
        // Ends must rise, or the contours would overlap and the count lie.
        if (c->failed) {
            SfntSetCause("the contour ends run past the glyph's %u bytes", unsigned(c->length));
            return SFNT_INVALID;
        }
        if (int32_t(end) <= previous) {
            SfntSetCause("contour %u ends at point %u, not after the end of the contour before it", unsigned(i),
                         unsigned(end));
            return SFNT_INVALID;
        }
        s->contours[i] = {int16_t(previous + 1), int16_t(end)};
        previous = end;
    }
    // An end of 65535 would mean 65536 points, which the 16-bit point count cannot hold.
    if (previous + 1 > 0xFFFF)
        return SFNT_INVALID;
    s->pointCount = uint16_t(previous + 1);
    if (SfntStatus st = readInstructions(c, &s->instructionLength, &s->instructions)) {
        if (st == SFNT_INVALID)
            SfntSetCause("its instructions run past the glyph's %u bytes", unsigned(c->length));
        return st;
    }
    // A flag byte with its repeat count stands for up to 256 points: refuse
    // a count the bytes cannot hold before allocating for it.
    if (!sfntFits(c, (uint32_t(s->pointCount) + 255) / 256)) {
        SfntSetCause("the flags of its %u points run past the glyph's %u bytes", unsigned(s->pointCount),
                     unsigned(c->length));
        return SFNT_INVALID;
    }
    s->points = static_cast<GlyfPoint *>(calloc(s->pointCount ? s->pointCount : 1, sizeof(GlyfPoint)));
    if (!s->points)
        return SFNT_NO_MEMORY;
    // Bit 0x08 says that the next byte counts further points with the same flags. The bit stays in
    // the stored flags, because the encoder uses it to decide where a run may be written.
    for (uint32_t i = 0; i < s->pointCount;) {
        const uint8_t flag = sfntU8(c);
        uint32_t repeat = (flag & 0x08) ? sfntU8(c) : 0;
        if (c->failed) {
            SfntSetCause("the flags of its %u points run past the glyph's %u bytes", unsigned(s->pointCount),
                         unsigned(c->length));
            return SFNT_INVALID;
        }
        s->points[i++].flags = flag;
        // A repeat count reaching past the last point is cut off there, which keeps the writes
        // inside the array.
        for (; repeat > 0 && i < s->pointCount; --repeat)
            s->points[i++].flags = flag;
    }
    // The file holds the x values of the whole glyph before the first y value, hence two passes
    // over the points. The stored numbers are deltas from the point before, not absolute
    // positions.
    for (int axis = 0; axis < 2; ++axis) {
        const uint8_t shortBit = axis ? 0x04 : 0x02, sameBit = axis ? 0x20 : 0x10;
        for (uint32_t i = 0; i < s->pointCount; ++i) {
            const uint8_t f = s->points[i].flags;
            int16_t v = 0;
            // The second bit has two meanings. Beside the short bit it is the sign of a one-byte
            // magnitude, set for positive; without the short bit it means a delta of zero that
            // takes no bytes. With both clear a signed 16-bit delta follows.
            if (f & shortBit) {
                const uint8_t b = sfntU8(c);
                v = (f & sameBit) ? int16_t(b) : int16_t(-int(b));
            } else if (!(f & sameBit)) {
                v = sfntS16(c);
            }
            (axis ? s->points[i].y : s->points[i].x) = v;
        }
    }
    // The cursor remembers a failed read, so one test after both passes covers the coordinates.
    if (c->failed) {
        SfntSetCause("the coordinates of its %u points run past the glyph's %u bytes", unsigned(s->pointCount),
                     unsigned(c->length));
        return SFNT_INVALID;
    }
    return SFNT_OK;
}

// Reads components until one lacks GLYF_MORE_COMPONENTS, then the instructions if a component
// announced them. On failure the components gathered so far remain owned by comp for the caller to
// free.
SfntStatus readComposite(SfntCursor *c, GlyfComposite *comp)
{
    uint32_t capacity = 0;
    bool instructions = false;
    uint16_t flags;
    do {
        flags = sfntU16(c);
        GlyfComponent k{};
        k.flags = flags;
        k.glyphIndex = sfntU16(c);
        // Arguments are x and y offsets or point numbers. As bytes, offsets are signed and point
        // numbers unsigned: the byte 0xFD is -3 as an offset but 253 as a point.
        if (flags & GLYF_ARG_1_AND_2_ARE_WORDS) {
            k.argument1 = sfntS16(c);
            k.argument2 = sfntS16(c);
        } else if (flags & GLYF_ARGS_ARE_XY_VALUES) {
            k.argument1 = int8_t(sfntU8(c));
            k.argument2 = int8_t(sfntU8(c));
        } else {
            k.argument1 = sfntU8(c);
            k.argument2 = sfntU8(c);
        }
        // 0x4000 is 1.0 in 2.14 fixed point, so a component without a scale gets the identity
        // matrix; the off-diagonal terms are already zero.
        k.xscale = k.yscale = 0x4000;
        // When several scale flags are set the first in this order wins. componentSize and the
        // encoder test them in the same order, and the three have to stay in step.
        if (flags & GLYF_WE_HAVE_A_SCALE) {
            k.xscale = k.yscale = sfntS16(c);
        } else if (flags & GLYF_WE_HAVE_AN_X_AND_Y_SCALE) {
            k.xscale = sfntS16(c);
            k.yscale = sfntS16(c);
        } else if (flags & GLYF_WE_HAVE_A_TWO_BY_TWO) {
            k.xscale = sfntS16(c);
            k.scale01 = sfntS16(c);
            k.scale10 = sfntS16(c);
            k.yscale = sfntS16(c);
        }
        // Tested before the component is stored, so a truncated one is not kept, and the count
        // stops at 0xFFFF instead of wrapping to 0. This test also ends the loop when the bytes
        // run out.
        if (c->failed || comp->componentCount == 0xFFFF) {
            SfntSetCause("component %u runs past the glyph's %u bytes", unsigned(comp->componentCount),
                         unsigned(c->length));
            return SFNT_INVALID;
        }
        // Capacity goes 4, 8, 16 and so on. If realloc fails, the old array is still held by comp
        // and is freed with the glyph.
        if (comp->componentCount == capacity) {
            capacity = capacity ? capacity * 2 : 4;
            auto *grown = static_cast<GlyfComponent *>(realloc(comp->components, capacity * sizeof(GlyfComponent)));
            if (!grown)
                return SFNT_NO_MEMORY;
            comp->components = grown;
        }
        comp->components[comp->componentCount++] = k;
        // The flag counts on whichever component carries it, not just on the last; the
        // instructions themselves follow the whole chain once.
        instructions = instructions || (flags & GLYF_WE_HAVE_INSTRUCTIONS);
    } while (flags & GLYF_MORE_COMPONENTS);
    if (!instructions)
        return SFNT_OK;
    const SfntStatus st = readInstructions(c, &comp->instructionLength, &comp->instructions);
    if (st == SFNT_INVALID)
        SfntSetCause("its instructions run past the glyph's %u bytes", unsigned(c->length));
    return st;
}

} // namespace

// Overwrites the record without freeing what it held, so pass a new or already freed one. Empty
// input is a valid empty glyph and gives a zeroed record with SFNT_OK. A failure while reading the
// body leaves the record empty again.
SfntStatus SfntExtIntGlyf(GlyfGlyph *glyph, const uint8_t *bytes, uint32_t length)
{
    if (!glyph)
        return SFNT_INVALID;
    *glyph = GlyfGlyph{};
    if (!bytes || length == 0)
        return SFNT_OK;
    SfntCursor c = sfntCursor(bytes, length);
    const int16_t contours = sfntS16(&c);
    const int16_t xMin = sfntS16(&c), yMin = sfntS16(&c), xMax = sfntS16(&c), yMax = sfntS16(&c);
    if (c.failed) {
        SfntSetCause("its %u bytes are too few for the glyph header of 10", unsigned(length));
        return SFNT_INVALID;
    }
    glyph->numberOfContours = contours;
    glyph->xMin = xMin;
    glyph->yMin = yMin;
    glyph->xMax = xMax;
    glyph->yMax = yMax;
    // The bounding box is kept, but bytes after the header are ignored and there is no payload.
    if (contours == 0)
        return SFNT_OK;
    SfntStatus st;
    if (contours > 0) {
        auto *s = static_cast<GlyfSimple *>(calloc(1, sizeof(GlyfSimple)));
        // The payload is attached before it is filled, so that SfntFreeGlyf below can find and
        // release a partly read one.
        glyph->data = s;
        st = s ? readSimple(&c, uint16_t(contours), s) : SfntStatus(SFNT_NO_MEMORY);
    } else {
        // A negative contour count marks a composite. The number is stored as found, so -1 and
        // other negative values survive a round trip.
        auto *k = static_cast<GlyfComposite *>(calloc(1, sizeof(GlyfComposite)));
        glyph->data = k;
        st = k ? readComposite(&c, k) : SfntStatus(SFNT_NO_MEMORY);
    }
    if (st)
        SfntFreeGlyf(glyph);
    return st;
}

// Frees the contents and zeroes the record, but not the record itself, which the caller may hold
// by value. SfntFreeGlyphRecord is the counterpart for records from the heap.
void SfntFreeGlyf(GlyfGlyph *glyph)
{
    if (!glyph)
        return;
    freeData(glyph);
    *glyph = GlyfGlyph{};
}

// Heap variant of SfntExtIntGlyf. On failure that function has left nothing allocated inside, so
// freeing the shell is enough, and *out is null.
SfntStatus SfntExtIntGlyphRecord(const uint8_t *bytes, uint32_t length, GlyfGlyph **out)
{
    if (!out)
        return SFNT_INVALID;
    *out = static_cast<GlyfGlyph *>(calloc(1, sizeof(GlyfGlyph)));
    if (!*out)
        return SFNT_NO_MEMORY;
    const SfntStatus st = SfntExtIntGlyf(*out, bytes, length);
    if (st) {
        free(*out);
        *out = nullptr;
    }
    return st;
}

void SfntFreeGlyphRecord(GlyfGlyph **glyph)
{
    if (!glyph || !*glyph)
        return;
    SfntFreeGlyf(*glyph);
    free(*glyph);
    *glyph = nullptr;
}

namespace {

// Size of the encoded glyph, or 0 when the record cannot be written as is.
uint64_t simpleSize(const GlyfSimple *s)
{
    // Zero can serve as the refusal because a real simple glyph takes at least 12 bytes. A count
    // whose array is missing is refused here, before anything is dereferenced.
    if (s->contourCount == 0 || !s->contours || (s->pointCount && !s->points)
        || (s->instructionLength && !s->instructions))
        return 0;
    // The same rule as in reading: ends must rise, and the last one plus 1 must equal the point
    // count, since the file stores no point count of its own.
    int32_t previous = -1;
    for (uint16_t i = 0; i < s->contourCount; ++i) {
        if (s->contours[i].last <= previous)
            return 0;
        previous = s->contours[i].last;
    }
    if (uint32_t(previous + 1) != s->pointCount)
        return 0;
    // The header of 10, two bytes per contour end, the two-byte instruction count and the
    // instructions.
    uint64_t n = 10 + 2ull * s->contourCount + 2 + s->instructionLength;
    for (uint32_t i = 0; i < s->pointCount;) {
        const uint8_t f = s->points[i].flags;
        uint32_t j = i + 1;
        // Equal neighbours are merged only where the repeat bit is set, at the cost of one count
        // byte even for a run of one. A run grows to at most 256 points: 300 equal flags become
        // runs of 256 and 44, four bytes together. The writing loop in SfntIntExtGlyf must split
        // in the same way.
        if (f & 0x08) {
            while (j < s->pointCount && s->points[j].flags == f && j - i <= 255)
                ++j;
            n += 1;
        }
        n += 1;
        i = j;
    }
    for (uint32_t i = 0; i < s->pointCount; ++i) {
        const GlyfPoint &p = s->points[i];
        for (int axis = 0; axis < 2; ++axis) {
            const uint8_t shortBit = axis ? 0x04 : 0x02, sameBit = axis ? 0x20 : 0x10;
            const int v = axis ? p.y : p.x;
            if (p.flags & shortBit) {
                // A one-byte delta keeps its sign in the flag, so the range is 0 to 255 with the
                // bit set and -255 to 0 with it clear. The flags are not adjusted to the value; a
                // mismatch refuses the glyph.
                if ((p.flags & sameBit) ? (v < 0 || v > 255) : (v > 0 || v < -255))
                    return 0;
                n += 1;
            } else if (p.flags & sameBit) {
                // These flags promise that the delta is zero and write no byte, so another value
                // would be lost.
                if (v != 0)
                    return 0;
            } else {
                n += 2;
            }
        }
    }
    return n;
}

// Size of one component from its flags alone: four bytes of flags and glyph index, two or four of
// arguments, then the scale. Word arguments with a two-by-two matrix give 8 + 8 = 16.
uint64_t componentSize(uint16_t flags)
{
    uint64_t n = (flags & GLYF_ARG_1_AND_2_ARE_WORDS) ? 8 : 6;
    if (flags & GLYF_WE_HAVE_A_SCALE)
        n += 2;
    else if (flags & GLYF_WE_HAVE_AN_X_AND_Y_SCALE)
        n += 4;
    else if (flags & GLYF_WE_HAVE_A_TWO_BY_TWO)
        n += 8;
    return n;
}

// Returns the encoded size, or 0 when the record cannot be written. *instructions tells the
// encoder whether an instruction count follows the components.
uint64_t compositeSize(const GlyfComposite *k, bool *instructions)
{
    if (k->componentCount == 0 || !k->components || (k->instructionLength && !k->instructions))
        return 0;
    uint64_t n = 10;
    *instructions = false;
    for (uint16_t i = 0; i < k->componentCount; ++i) {
        const GlyfComponent &c = k->components[i];
        const bool last = i + 1 == k->componentCount;
        // The chain of MORE_COMPONENTS is the component count.
        if (bool(c.flags & GLYF_MORE_COMPONENTS) == last)
            return 0;
        if (!(c.flags & GLYF_ARG_1_AND_2_ARE_WORDS)) {
            const bool xy = c.flags & GLYF_ARGS_ARE_XY_VALUES;
            // Byte arguments must fit the signed or unsigned range that the decoder will assume
            // for the same flags.
            for (int a : {c.argument1, c.argument2})
                if (xy ? (a < -128 || a > 127) : (a < 0 || a > 255))
                    return 0;
        }
        *instructions = *instructions || (c.flags & GLYF_WE_HAVE_INSTRUCTIONS);
        n += componentSize(c.flags);
    }
    // Instructions that no component announces would not be found again on reading. The reverse is
    // accepted: a flag with length 0 writes a count of zero.
    if (!*instructions && k->instructionLength)
        return 0;
    return n + (*instructions ? 2u + k->instructionLength : 0u);
}

} // namespace

// Encodes a record into a malloc buffer that the caller frees. A glyph with zero contours succeeds
// with a null buffer and length 0, so its bounding box is not written. On refusal the outputs are
// null and 0 too.
SfntStatus SfntIntExtGlyf(const GlyfGlyph *glyph, uint8_t **out, uint32_t *length)
{
    if (!glyph || !out || !length)
        return SFNT_INVALID;
    *out = nullptr;
    *length = 0;
    if (glyph->numberOfContours == 0)
        return SFNT_OK;
    const GlyfSimple *s = glyfSimple(glyph);
    const GlyfComposite *k = glyfComposite(glyph);
    bool compositeInstructions = false;
    uint64_t size = 0;
    // The contour count is held both in the header and in the payload; when they disagree the size
    // stays 0 and the glyph is refused.
    if (s && s->contourCount == uint16_t(glyph->numberOfContours))
        size = simpleSize(s);
    else if (k)
        size = compositeSize(k, &compositeInstructions);
    if (size == 0 || size > 0xFFFFFFFFu)
        return SFNT_INVALID;
    auto *buffer = static_cast<uint8_t *>(malloc(size_t(size)));
    if (!buffer)
        return SFNT_NO_MEMORY;
    SfntWriter w = sfntWriter(buffer, size_t(size));
    sfntPutU16(&w, uint16_t(glyph->numberOfContours));
    // The bounding box is written as stored and not computed from the points, so whoever edits
    // points has to update it first.
    for (int16_t v : {glyph->xMin, glyph->yMin, glyph->xMax, glyph->yMax})
        sfntPutU16(&w, uint16_t(v));
    auto putInstructions = [&](uint16_t n, const uint8_t *bytes) {
        sfntPutU16(&w, n);
        for (uint16_t i = 0; i < n; ++i)
            sfntPutU8(&w, bytes[i]);
    };
    if (s) {
        for (uint16_t i = 0; i < s->contourCount; ++i)
            sfntPutU16(&w, uint16_t(s->contours[i].last));
        putInstructions(s->instructionLength, s->instructions);
        // Splits runs exactly as simpleSize counted them.
        for (uint32_t i = 0; i < s->pointCount;) {
            const uint8_t f = s->points[i].flags;
            uint32_t j = i + 1;
            sfntPutU8(&w, f);
            if (f & 0x08) {
                while (j < s->pointCount && s->points[j].flags == f && j - i <= 255)
                    ++j;
                // The byte counts the repeats after the first point: five equal flags store 4, and
                // a full run of 256 stores 255.
                sfntPutU8(&w, uint8_t(j - i - 1));
            }
            i = j;
        }
        for (int axis = 0; axis < 2; ++axis) {
            const uint8_t shortBit = axis ? 0x04 : 0x02, sameBit = axis ? 0x20 : 0x10;
            for (uint32_t i = 0; i < s->pointCount; ++i) {
                const GlyfPoint &p = s->points[i];
                const int v = axis ? p.y : p.x;
                // Just the magnitude is written; simpleSize has already checked that the sign bit
                // in the flags agrees with v.
                if (p.flags & shortBit)
                    sfntPutU8(&w, uint8_t(v < 0 ? -v : v));
                else if (!(p.flags & sameBit))
                    sfntPutU16(&w, uint16_t(int16_t(v)));
            }
        }
    } else {
        for (uint16_t i = 0; i < k->componentCount; ++i) {
            const GlyfComponent &c = k->components[i];
            sfntPutU16(&w, c.flags);
            sfntPutU16(&w, c.glyphIndex);
            if (c.flags & GLYF_ARG_1_AND_2_ARE_WORDS) {
                sfntPutU16(&w, uint16_t(c.argument1));
                sfntPutU16(&w, uint16_t(c.argument2));
            } else {
                // The cast keeps the low byte, so -3 becomes 0xFD and is read back as -3 when the
                // flags say offsets.
                sfntPutU8(&w, uint8_t(c.argument1));
                sfntPutU8(&w, uint8_t(c.argument2));
            }
            if (c.flags & GLYF_WE_HAVE_A_SCALE) {
                sfntPutU16(&w, uint16_t(c.xscale));
            } else if (c.flags & GLYF_WE_HAVE_AN_X_AND_Y_SCALE) {
                sfntPutU16(&w, uint16_t(c.xscale));
                sfntPutU16(&w, uint16_t(c.yscale));
            } else if (c.flags & GLYF_WE_HAVE_A_TWO_BY_TWO) {
                for (int16_t v : {c.xscale, c.scale01, c.scale10, c.yscale})
                    sfntPutU16(&w, uint16_t(v));
            }
        }
        if (compositeInstructions)
            putInstructions(k->instructionLength, k->instructions);
    }
    // The measuring and writing passes must agree to the byte. If a change to one misses the
    // other, the buffer is dropped here.
    if (w.failed || w.pos != size) {
        free(buffer);
        return SFNT_INVALID;
    }
    *out = buffer;
    *length = uint32_t(size);
    return SFNT_OK;
}

// Reads two big-endian bytes, 0x01 0x2C giving 300. Null gives 0, but there is no length to check
// against, so callers make sure that both bytes exist.
uint16_t ttGetUInt16(const uint8_t *p) { return p ? uint16_t((p[0] << 8) | p[1]) : 0; }

// Reads the stored box from bytes 2 to 9 of the header. Null outputs are skipped, and a missing or
// too short glyph gives zeros.
void ttGlyphBBox(const uint8_t *glyph, uint32_t length, int16_t *xMin, int16_t *yMin, int16_t *xMax, int16_t *yMax)
{
    const bool ok = glyph && length >= 10;
    int16_t *outs[4] = {xMin, yMin, xMax, yMax};
    for (int i = 0; i < 4; ++i)
        if (outs[i])
            *outs[i] = ok ? int16_t(ttGetUInt16(glyph + 2 + 2 * i)) : 0;
}

// The point count is the last contour end plus 1: a last end of 7 means 8 points. Composites,
// empty glyphs and contour ends running past the length give 0.
uint16_t ttGlyphPointCount(const uint8_t *glyph, uint32_t length)
{
    if (!glyph || length < 10)
        return 0;
    const int16_t contours = int16_t(ttGetUInt16(glyph));
    if (contours < 1 || 10u + 2u * uint32_t(contours) > length)
        return 0;
    return uint16_t(ttGetUInt16(glyph + 10 + 2 * (contours - 1)) + 1);
}

uint16_t ttComponentFlags(const uint8_t *component) { return ttGetUInt16(component); }
uint16_t ttComponentGid(const uint8_t *component) { return component ? ttGetUInt16(component + 2) : 0; }
uint32_t ttComponentSize(const uint8_t *component)
{
    return component ? uint32_t(componentSize(ttComponentFlags(component))) : 0;
}

namespace {

// Walks the components of a composite glyph; n is the one wanted, or
// 0xFFFFFFFF to count them. A component that does not fit ends the walk.
const uint8_t *walkComponents(const uint8_t *glyph, uint32_t length, uint32_t n, uint16_t *count)
{
    *count = 0;
    if (!glyph || length < 10 || int16_t(ttGetUInt16(glyph)) >= 0)
        return nullptr;
    uint32_t pos = 10;
    // Flags and glyph index must fit before the size can be worked out from the flags; then the
    // whole component has to fit.
    while (pos + 4 <= length) {
        const uint8_t *c = glyph + pos;
        const uint32_t size = ttComponentSize(c);
        if (pos + size > length)
            break;
        // At this point the count equals the index of c. It is a 16-bit number, so it cannot equal
        // 0xFFFFFFFF, and a counting walk goes on to the end.
        if (*count == n)
            return c;
        ++*count;
        if (!(ttComponentFlags(c) & GLYF_MORE_COMPONENTS) || *count == 0xFFFF)
            break;
        pos += size;
    }
    return nullptr;
}

} // namespace

// Counts the components that lie wholly inside the glyph, so a truncated chain gives a smaller
// number and no error.
uint16_t ttComponentCount(const uint8_t *glyph, uint32_t length)
{
    uint16_t count;
    walkComponents(glyph, length, 0xFFFFFFFFu, &count);
    return count;
}

// Walks from the first component on each call. To visit a long chain in order, ttNextComponent
// does less work.
const uint8_t *ttGlyphComponent(const uint8_t *glyph, uint32_t length, uint16_t n)
{
    uint16_t count;
    return walkComponents(glyph, length, n, &count);
}

// There is one offset more than there are glyphs; glyph n lies between offsets n and n + 1. The
// result points into glyf and is not a copy, so it lives as long as that buffer.
const uint8_t *ttGlyphData(const uint8_t *glyf, uint32_t glyfLength, const uint32_t *offsets, uint32_t count,
    uint32_t n, uint32_t *glyphLength)
{
    if (glyphLength)
        *glyphLength = 0;
    // Entries that run backwards hold no glyph, however small the
    // difference: a start near 2^32 would wrap to a short length.
    if (!glyf || !offsets || count < 1 || n >= count - 1 || offsets[n + 1] > glyfLength
        || offsets[n] > offsets[n + 1])
        return nullptr;
    const uint32_t size = offsets[n + 1] - offsets[n];
    // Ten bytes are a bare header with no outline behind it, so such an entry counts as empty.
    if (size <= 10)
        return nullptr;
    if (glyphLength)
        *glyphLength = size;
    return glyf + offsets[n];
}

namespace {

// Fills loca only when the table is accepted, possibly with a warning; on error it is untouched
// and nothing stays allocated. A glyfLength of 0xFFFFFFFF means that the length is not known and
// skips the bound check.
SfntStatus readLoca(LocaTable *loca, const uint8_t *bytes, uint32_t length, int16_t format, uint32_t glyfLength)
{
    const uint32_t entry = format ? 4 : 2;
    if (length % entry)
        return SFNT_INVALID;
    uint32_t count = length / entry;
    SfntStatus st = SFNT_OK;
    // Glyph ids are 16 bits wide, so entries past 65536 are dropped with a warning and not
    // refused.
    if (count > 65536) {
        count = 65536;
        st = SFNT_WARN_LOCA_EXTRA;
    }
    // Even a single glyph needs two entries, its start and its end.
    if (count < 2)
        return SFNT_INVALID;
    auto *offsets = static_cast<uint32_t *>(malloc(count * sizeof(uint32_t)));
    if (!offsets)
        return SFNT_NO_MEMORY;
    SfntCursor c = sfntCursor(bytes, length);
    // The short format stores half the offset: 0x0123 stands for 0x0246. In memory the offsets are
    // byte offsets in both formats.
    for (uint32_t i = 0; i < count; ++i)
        offsets[i] = format ? sfntU32(&c) : 2u * sfntU16(&c);
    for (uint32_t i = 1; i < count; ++i) {
        if (offsets[i] >= offsets[i - 1])
            continue;
        // A last long entry that falls back is raised to the one before, which makes the last
        // glyph empty. A fall anywhere earlier refuses the table.
        if (i == count - 1 && format) {
            offsets[i] = offsets[i - 1];
        } else if (i == count - 1 && length % 4 == 0 && count > 2) {
            // Four glyphs need 5 short entries, or 10 bytes. Padded to 12, the table seems to have
            // a sixth entry of 0, which falls below the fifth and is dropped.
            --count; // a short table padded to 4 with one entry
        } else {
            free(offsets);
            return SFNT_INVALID;
        }
    }
    // The offsets no longer fall at this point, so checking the last one bounds them all.
    if (glyfLength != 0xFFFFFFFFu && offsets[count - 1] > glyfLength) {
        free(offsets);
        return SFNT_INVALID;
    }
    loca->count = count;
    loca->offsets = offsets;
    loca->format = format;
    return st;
}

} // namespace

// With a format other than 0 or 1 the short reading is tried first, then the long one. Offsets
// already in loca are not freed before they are overwritten. An empty table succeeds with no
// entries.
SfntStatus SfntExtIntLoca(LocaTable *loca, const uint8_t *bytes, uint32_t length, int16_t format, uint32_t glyfLength)
{
    if (!loca)
        return SFNT_INVALID;
    *loca = LocaTable{0, nullptr, format};
    if (!bytes || length == 0)
        return SFNT_OK;
    if (format == 0 || format == 1)
        return readLoca(loca, bytes, length, format, glyfLength);
    const SfntStatus st = readLoca(loca, bytes, length, 0, glyfLength);
    // A warning is not good enough for a guessed format. Such a reading has allocated offsets,
    // which are freed before the long attempt.
    if (st == SFNT_OK)
        return st;
    SfntFreeLoca(loca);
    *loca = LocaTable{0, nullptr, format};
    const SfntStatus lst = readLoca(loca, bytes, length, 1, glyfLength);
    if (SfntFailed(lst))
        loca->format = format;
    return lst;
}

// May change loca->format, and the format stored in the font has to follow it. Long stays long;
// other values become short unless an offset is odd or does not fit halved.
SfntStatus SfntIntExtLoca(LocaTable *loca, uint8_t **out, uint32_t *length)
{
    if (!loca || !out || !length || (loca->count && !loca->offsets))
        return SFNT_INVALID;
    *out = nullptr;
    *length = 0;
    if (loca->format != 1) {
        loca->format = 0;
        // The largest short offset is 0x1FFFE, stored as 0xFFFF; from 0x20000 on the half no
        // longer fits in 16 bits.
        for (uint32_t i = 0; i < loca->count; ++i)
            if ((loca->offsets[i] & 1) || loca->offsets[i] >= 0x20000)
                loca->format = 1;
    }
    const uint64_t size = uint64_t(loca->count) * (loca->format ? 4 : 2);
    if (size > 0xFFFFFFF0u)
        return SFNT_INVALID;
    // The buffer is zero-filled up to a multiple of four, while *length reports the unpadded size:
    // five short entries give length 10 in a 12-byte buffer.
    const size_t padded = size_t((size + 3) & ~uint64_t(3));
    auto *buffer = static_cast<uint8_t *>(calloc(padded ? padded : 4, 1));
    if (!buffer)
        return SFNT_NO_MEMORY;
    SfntWriter w = sfntWriter(buffer, padded);
    for (uint32_t i = 0; i < loca->count; ++i) {
        if (loca->format)
            sfntPutU32(&w, loca->offsets[i]);
        else
            sfntPutU16(&w, uint16_t(loca->offsets[i] / 2));
    }
    *out = buffer;
    *length = uint32_t(size);
    return SFNT_OK;
}

// Keeps the format, so an emptied table still remembers how it was stored.
void SfntFreeLoca(LocaTable *loca)
{
    if (!loca)
        return;
    free(loca->offsets);
    *loca = LocaTable{0, nullptr, loca->format};
}

// Inserts delta zero bytes at position, or removes -delta bytes from there. Use the returned
// pointer in place of buffer, since realloc may move it. Null means failure, and the old buffer
// then still belongs to the caller.
uint8_t *memSplice(uint8_t *buffer, uint32_t size, uint32_t position, int32_t delta)
{
    if (!buffer && size > 0)
        return nullptr;
    if (delta == 0 || (delta < 0 && position >= size)) {
        // An empty result is still given one byte, so that null keeps meaning failure.
        if (size == 0)
            return static_cast<uint8_t *>(realloc(buffer, 1));
        return buffer;
    }
    if (delta < 0) {
        // Removal is cut to the bytes behind position: size 10, position 8 and delta -5 remove 2.
        // Negating in 64 bits keeps the lowest 32-bit value from overflowing.
        const uint32_t n = uint32_t(-int64_t(delta)) < size - position ? uint32_t(-int64_t(delta)) : size - position;
        memmove(buffer + position, buffer + position + n, size - position - n);
        const uint32_t left = size - n;
        uint8_t *b = static_cast<uint8_t *>(realloc(buffer, left ? left : 1));
        return b ? b : buffer; // shrinking in place is still a valid result
    }
    // An insertion past the end becomes an append.
    if (position > size)
        position = size;
    if (uint64_t(size) + uint32_t(delta) > 0xFFFFFFFFu)
        return nullptr;
    auto *b = static_cast<uint8_t *>(realloc(buffer, size_t(size) + uint32_t(delta)));
    if (!b)
        return nullptr;
    // The tail has to move before the gap is cleared, or the zeros would overwrite it.
    memmove(b + position + delta, b + position, size - position);
    memset(b + position, 0, uint32_t(delta));
    return b;
}

const uint8_t *ttNextComponent(const uint8_t *glyph, uint32_t length, const uint8_t *component)
{
    // The given component's flags and glyph index must lie inside the glyph.
    if (!glyph || !component || length < 14 || component < glyph + 10 || component > glyph + (length - 4)
        || !(ttComponentFlags(component) & GLYF_MORE_COMPONENTS))
        return nullptr;
    // The next component starts where this one ends. The test below first makes sure that its
    // flags can be read, then that the whole of it fits.
    const uint32_t pos = uint32_t(component - glyph) + ttComponentSize(component);
    if (uint64_t(pos) + 4 > length || uint64_t(pos) + ttComponentSize(glyph + pos) > length)
        return nullptr;
    return glyph + pos;
}

// Finds the first direct component with this glyph index; components nested deeper are not
// searched.
const uint8_t *ttFindComponentGid(const uint8_t *glyph, uint32_t length, uint16_t glyphIndex)
{
    const uint16_t count = ttComponentCount(glyph, length);
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t *c = ttGlyphComponent(glyph, length, i);
        if (ttComponentGid(c) == glyphIndex)
            return c;
    }
    return nullptr;
}

SfntStatus ttSetComponentGid(uint8_t *glyph, uint32_t length, uint16_t n, uint16_t glyphIndex)
{
    const uint8_t *c = ttGlyphComponent(glyph, length, n);
    if (!c)
        return SFNT_INVALID;
    // Rebuilds a writable pointer from the offset of the const result. The glyph index follows the
    // two flag bytes and has a fixed width, so the glyph keeps its size.
    uint8_t *p = glyph + (c - glyph) + 2;
    p[0] = uint8_t(glyphIndex >> 8);
    p[1] = uint8_t(glyphIndex);
    return SFNT_OK;
}

namespace {

// Position of the instruction count, or 0 when the glyph has none.
uint32_t instructionsAt(const uint8_t *glyph, uint32_t length, uint32_t *lastComponentEnd)
{
    *lastComponentEnd = 0;
    if (!glyph || length < 10)
        return 0;
    const int16_t contours = int16_t(ttGetUInt16(glyph));
    if (contours > 0) {
        // In a simple glyph the instruction count follows the contour ends directly.
        // *lastComponentEnd stays 0, as there are no components.
        const uint32_t at = 10 + 2 * uint32_t(contours);
        return at + 2 <= length ? at : 0;
    }
    const uint16_t count = ttComponentCount(glyph, length);
    bool instructions = false;
    // One walk down the chain: asking for each component by its number walks
    // it again from the first, which a long chain makes quadratic.
    const uint8_t *c = count ? ttGlyphComponent(glyph, length, 0) : nullptr;
    for (uint16_t i = 0; c;) {
        instructions = instructions || (ttComponentFlags(c) & GLYF_WE_HAVE_INSTRUCTIONS);
        // Leaving here keeps c on the last counted component, whose end is needed below.
        if (++i == count)
            break;
        c = ttNextComponent(glyph, length, c);
    }
    // A chain cut short by the length has no place for instructions.
    if (!c || (ttComponentFlags(c) & GLYF_MORE_COMPONENTS))
        return 0;
    *lastComponentEnd = uint32_t(c - glyph) + ttComponentSize(c);
    // The end of the components is reported even when there are no instructions; ttGlyphDataEnd
    // relies on that.
    return instructions && *lastComponentEnd + 2 <= length ? *lastComponentEnd : 0;
}

} // namespace

// Returns the first instruction byte inside the glyph. A stored count of zero gives a non-null
// pointer with *count 0, unlike a glyph without a count, which gives null. Code running past the
// length gives null too.
const uint8_t *ttGlyphInstructions(const uint8_t *glyph, uint32_t length, uint16_t *count)
{
    if (count)
        *count = 0;
    uint32_t end;
    const uint32_t at = instructionsAt(glyph, length, &end);
    if (at == 0)
        return nullptr;
    const uint16_t n = ttGetUInt16(glyph + at);
    if (uint64_t(at) + 2 + n > length)
        return nullptr;
    if (count)
        *count = n;
    return glyph + at + 2;
}

// Finds where the glyph's own data stops, ahead of padding or leftover bytes. Coordinates are not
// decoded, just added up from the flags. Returns 0 when the data would run past the length.
uint32_t ttGlyphDataEnd(const uint8_t *glyph, uint32_t length)
{
    if (!glyph || length < 10)
        return 0;
    const int16_t contours = int16_t(ttGetUInt16(glyph));
    if (contours < 0) {
        uint32_t end = 0;
        const uint32_t at = instructionsAt(glyph, length, &end);
        if (end == 0)
            return 0;
        if (at == 0)
            return end;
        const uint64_t withCode = uint64_t(at) + 2 + ttGetUInt16(glyph + at);
        return withCode <= length ? uint32_t(withCode) : 0;
    }
    uint64_t at = 10 + 2 * uint64_t(contours);
    if (at + 2 > length)
        return 0;
    // The two bytes before the instruction count are the last contour end, which gives the number
    // of flags to walk.
    const uint32_t points = contours ? uint32_t(ttGetUInt16(glyph + at - 2)) + 1 : 0;
    at += 2 + uint64_t(ttGetUInt16(glyph + at));
    uint64_t coordinates = 0;
    for (uint32_t i = 0; i < points;) {
        if (at >= length)
            return 0;
        const uint8_t f = glyph[at++];
        uint32_t run = 1;
        if (f & 0x08) {
            if (at >= length)
                return 0;
            run += glyph[at++];
        }
        // Cut to the remaining points, as in readSimple, so that both agree on an overlong run.
        const uint32_t n = run < points - i ? run : points - i;
        // Bytes per point: one for a short delta, none for an unchanged one, else two. Flag 0x3A
        // with repeat count 4 covers five points with short x and unchanged y, so it adds 5.
        coordinates += uint64_t(n) * ((f & 0x02) ? 1 : (f & 0x10) ? 0 : 2);
        coordinates += uint64_t(n) * ((f & 0x04) ? 1 : (f & 0x20) ? 0 : 2);
        i += n;
    }
    at += coordinates;
    return at <= length ? uint32_t(at) : 0;
}

// Up to three trailing bytes pass as alignment padding and give 0. With data ending at 45, a
// length of 48 gives 0 and a length of 49 gives 45.
uint32_t ttGlyphOverrunEnd(const uint8_t *glyph, uint32_t length)
{
    const uint32_t end = ttGlyphDataEnd(glyph, length);
    return end && length - end > 3 ? end : 0;
}

// Removes the instructions in place and updates *length; the buffer itself is not reallocated. A
// glyph without instructions is a success and stays unchanged.
SfntStatus ttStripInstructions(uint8_t *glyph, uint32_t *length)
{
    if (!glyph || !length)
        return SFNT_INVALID;
    uint32_t end;
    const uint32_t at = instructionsAt(glyph, *length, &end);
    if (at == 0)
        return SFNT_OK;
    const uint16_t n = ttGetUInt16(glyph + at);
    if (n == 0)
        return SFNT_OK;
    if (uint64_t(at) + 2 + n > *length)
        return SFNT_INVALID;
    uint32_t newLength;
    if (int16_t(ttGetUInt16(glyph)) > 0) {
        // The flags and coordinates close up over the removed code, and the count remains as zero
        // because a simple glyph must have one.
        memmove(glyph + at + 2, glyph + at + 2 + n, *length - at - 2 - n);
        glyph[at] = glyph[at + 1] = 0;
        newLength = *length - n;
    } else {
        const uint16_t count = ttComponentCount(glyph, *length);
        for (uint16_t i = 0; i < count; ++i) {
            uint8_t *c = glyph + (ttGlyphComponent(glyph, *length, i) - glyph);
            // The flag sits in the high byte, which comes first in the file. The other flags stay
            // as they were, so the walk to the next component still works.
            c[0] &= uint8_t(~(GLYF_WE_HAVE_INSTRUCTIONS >> 8));
        }
        // The instructions come after the components, so cutting there drops the count and the
        // code together.
        newLength = end;
    }
    // Removing at least one byte leaves room for the padding byte.
    if (newLength & 1)
        glyph[newLength++] = 0;
    *length = newLength;
    return SFNT_OK;
}

SfntStatus SfntExtIntLocaRecord(
    const uint8_t *bytes, uint32_t length, int16_t format, LocaTable **out, uint32_t glyfLength)
{
    if (!out)
        return SFNT_INVALID;
    *out = static_cast<LocaTable *>(calloc(1, sizeof(LocaTable)));
    if (!*out)
        return SFNT_NO_MEMORY;
    const SfntStatus st = SfntExtIntLoca(*out, bytes, length, format, glyfLength);
    // A warning keeps the record, so a table with surplus entries is still returned along with its
    // status.
    if (SfntFailed(st)) {
        SfntFreeLoca(*out);
        free(*out);
        *out = nullptr;
    }
    return st;
}

void SfntFreeLocaRecord(LocaTable **loca)
{
    if (!loca || !*loca)
        return;
    SfntFreeLoca(*loca);
    free(*loca);
    *loca = nullptr;
}

namespace {

// A sum that stays at the top: a tree shared many times over can hold more
// points than 32 bits count.
void addSaturated(uint32_t *to, uint32_t v)
{
    *to = v > UINT32_MAX - *to ? UINT32_MAX : *to + v;
}

// The arguments that stay the same through the recursion of treeTotals. The known array needs
// count - 1 entries, zeroed before its first use.
struct Walk {
    const uint8_t *glyf;
    uint32_t glyfLength;
    const uint32_t *offsets;
    uint32_t count;
    // May be null. Otherwise one byte per glyph, nonzero while the glyph is on the path being
    // walked.
    uint8_t *visits;
    // One entry per glyph: a subtree shared by many components is walked
    // once, not once per reference.
    GlyfTreeTotals *known;
};

// Glyph n's contours, points and components through its components into
// sum; g and length are its bytes.
void treeTotals(const Walk &w, const uint8_t *g, uint32_t length, int depth, GlyfTreeTotals *sum)
{
    if (!g)
        return;
    const int16_t numberOfContours = int16_t(ttGetUInt16(g));
    if (numberOfContours > 0) {
        addSaturated(&sum->contours, uint32_t(numberOfContours));
        addSaturated(&sum->points, ttGlyphPointCount(g, length));
        return;
    }
    if (numberOfContours == 0)
        return;
    const uint16_t parts = ttComponentCount(g, length);
    for (uint16_t i = 0; i < parts; ++i) {
        const uint16_t gid = ttComponentGid(ttGlyphComponent(g, length, i));
        // The last offset only closes the last glyph, so count offsets describe count - 1 glyphs.
        // Both per-glyph arrays are indexed behind this test.
        const bool inTable = w.count > 0 && gid < w.count - 1;
        // The component leads back to a glyph on the current path. It is skipped and not counted,
        // which breaks the cycle. The mark stops at 0xFF, since wrapping to 0 would make the glyph
        // look unvisited.
        if (w.visits && inTable && w.visits[gid]) {
            if (w.visits[gid] < 0xFF)
                ++w.visits[gid];
            continue;
        }
        // Bounds the recursion even without marks. A component at the limit is still counted
        // itself, but what lies below it is not.
        if (depth < 64) {
            GlyfTreeTotals nested{};
            if (inTable && w.known[gid].walked) {
                nested = w.known[gid];
            } else {
                if (w.visits && inTable)
                    w.visits[gid] = 1;
                uint32_t childLength = 0;
                const uint8_t *child = ttGlyphData(w.glyf, w.glyfLength, w.offsets, w.count, gid, &childLength);
                treeTotals(w, child, childLength, depth + 1, &nested);
                // Cleared on the way back up, so the mark means "on this path" and not "seen
                // before"; a glyph used twice side by side counts twice.
                if (w.visits && inTable)
                    w.visits[gid] = 0;
                if (inTable) {
                    w.known[gid] = nested;
                    w.known[gid].walked = 1;
                }
            }
            addSaturated(&sum->contours, nested.contours);
            addSaturated(&sum->points, nested.points);
            addSaturated(&sum->components, nested.components);
        }
        // Counts the component itself on top of those below it: two components, one of them built
        // from three simple glyphs, make 5.
        addSaturated(&sum->components, 1);
    }
}

} // namespace

// Outputs differ in kind: contours, points, instructionBytes and composites are added to, so a
// caller can total a font, while components and the box are set. The component count is written
// for composites alone. Passing the same known array for glyph after glyph of one table saves
// repeated walks; instruction bytes are the glyph's own, without those of its components.
void ttGlyphStatistics(const uint8_t *glyf, uint32_t glyfLength, const uint32_t *offsets, uint32_t count, uint32_t n,
    uint8_t *visits, GlyfTreeTotals *known, uint32_t *contours, uint32_t *points, uint32_t *instructionBytes,
    uint32_t *components, uint32_t *composites, int16_t *xMin, int16_t *yMin, int16_t *xMax, int16_t *yMax)
{
    const bool marked = visits && count > 0 && n < count - 1;
    // Marking the starting glyph lets the walk notice a component that refers back to it.
    if (marked && visits[n] == 0)
        visits[n] = 1;
    uint32_t length = 0;
    const uint8_t *g = ttGlyphData(glyf, glyfLength, offsets, count, n, &length);
    // Runs for an empty glyph too, whose box becomes zeros while the totals stay as they were.
    ttGlyphBBox(g, length, xMin, yMin, xMax, yMax);
    if (g) {
        uint16_t code = 0;
        ttGlyphInstructions(g, length, &code);
        if (instructionBytes)
            *instructionBytes += code;
        GlyfTreeTotals sum{};
        const bool composite = int16_t(ttGetUInt16(g)) < 0;
        if (marked && known[n].walked) {
            sum = known[n];
        } else {
            treeTotals(Walk{glyf, glyfLength, offsets, count, visits, known}, g, length, 0, &sum);
            if (marked) {
                known[n] = sum;
                known[n].walked = 1;
            }
        }
        if (contours)
            addSaturated(contours, sum.contours);
        if (points)
            addSaturated(points, sum.points);
        if (composite) {
            if (components)
                *components = sum.components;
            if (composites)
                *composites += 1;
        }
    }
    if (marked)
        visits[n] = 0;
}

// Variant with a memo that lives for one call. Over a whole font the other overload with a shared
// memo avoids walking the same subtrees again.
void ttGlyphStatistics(const uint8_t *glyf, uint32_t glyfLength, const uint32_t *offsets, uint32_t count, uint32_t n,
    uint8_t *visits, uint32_t *contours, uint32_t *points, uint32_t *instructionBytes, uint32_t *components,
    uint32_t *composites, int16_t *xMin, int16_t *yMin, int16_t *xMax, int16_t *yMax)
{
    std::vector<GlyfTreeTotals> known(count > 0 ? count - 1 : 0);
    ttGlyphStatistics(glyf, glyfLength, offsets, count, n, visits, known.data(), contours, points, instructionBytes,
        components, composites, xMin, yMin, xMax, yMax);
}
