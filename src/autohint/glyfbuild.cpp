/*
 * Turns a hinting glyph into the bytes of a simple TrueType glyph description. glyf_assemble
 * counts the contours, rounds the metrics, gets the glyph program or the hint text, and then
 * writes header, contour ends, instructions, flags and coordinates through one moving pointer. Its
 * result lands in a GlyfRecord whose bytes pass to the caller. glyf_build wraps it in mode 0 and
 * hands out just bytes and length; glyf_build_for_record first makes the hinting glyph from an
 * outline record.
 */
#include "glyfbuild.h"

#include "hinttext.h"
#include "rwbhintglyph.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Half away from zero; false when the value has no signed 16-bit form.
bool round16(float v, int32_t *out)
{
    // NaN and infinity must go before the cast below, which has no defined result for them.
    if (!std::isfinite(v))
        return false;
    // 2.5 gives 3 and -2.5 gives -3. At the upper limit 32767.4 still fits, while 32767.5 becomes
    // 32768 and is refused.
    const double r = v >= 0 ? std::floor(double(v) + 0.5) : std::ceil(double(v) - 0.5);
    if (r < -32768 || r > 32767)
        return false;
    *out = int32_t(r);
    return true;
}

bool fits16(int64_t v)
{
    return v >= -32768 && v <= 32767;
}

// High byte first, as TrueType stores it; -2 goes out as FF FE. p moves on by two bytes.
void put16(uint8_t *&p, int32_t v)
{
    *p++ = uint8_t((uint32_t(v) >> 8) & 0xFF);
    *p++ = uint8_t(uint32_t(v) & 0xFF);
}

// Frees both delta arrays on each way out of glyf_assemble, so the returns there only free the
// buffers not held here.
struct Deltas {
    int32_t *x = nullptr, *y = nullptr;
    ~Deltas()
    {
        std::free(x);
        std::free(y);
    }
};

} // namespace

int glyf_assemble(const HintLists *lists, HintGlyph *glyph, int mode, GlyfRecord *record)
{
    if (int rc = tt_contours_fit(glyph))
        return rc;
    // 1. The contours that reach the description.
    int64_t nc = 0, np = 0;
    for (uint32_t k = 0; k < glyph->contourCount; ++k) {
        const int c = hintglyph_contour_points(glyph, int(k));
        // One point per contour is dropped, as the closing point stands in for the first. The
        // loops over contours below must use the same test, or ends and points no longer match
        // these counts.
        if (c >= 2) {
            ++nc;
            np += c - 1;
        }
    }
    if (np > 0xFFFF || nc > 0x7FFF)
        return GLYF_OUT_OF_RANGE;
    // 2. Metrics.
    int32_t lsb = 0, advance = 0, xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    // The chain stops at the first metric that does not round, leaving it and the later ones 0.
    // That is an error only when there is a contour to describe.
    if (!round16(glyph->lsb, &lsb) || !round16(glyph->width, &advance) || !round16(glyph->xMin, &xMin) ||
        !round16(glyph->xMax, &xMax) || !round16(glyph->yMin, &yMin) || !round16(glyph->yMax, &yMax))
        if (nc > 0)
            return GLYF_OUT_OF_RANGE;
    // 3. Instructions.
    uint8_t *program = nullptr;
    // Stays 0 when hint text is asked for, since the text goes into the record and not into the
    // bytes.
    uint32_t L = 0;
    if (nc >= 1) {
        int rc = 0;
        if (mode == 0) {
            rc = tt_program_build(lists, glyph, &program, record);
            L = record->instructionLength;
        } else {
            rc = hint_text_build(lists, glyph, record);
        }
        if (rc) {
            std::free(program);
            return rc;
        }
    }
    // An upper bound: 10 header bytes and 2 for the instruction length, 2 per contour end, then
    // per point a flag and at most two bytes for each coordinate. One contour of 3 points without
    // instructions gives 29, rounded up to 30 to leave room for the padding byte.
    const int64_t size = nc == 0 ? 0 : ((12 + 2 * nc + L + 5 * np) + 1) / 2 * 2;
    // 4, 5. The record.
    if (size == 0) {
        lsb = 0;
        record->instructionLength = 0;
    }
    // The box moves with the outline: lsb 30, xMin 50 and xMax 450 give 430.
    const int64_t boxMax = int64_t(lsb) + xMax - xMin;
    if (size && !fits16(boxMax)) {
        std::free(program);
        return GLYF_OUT_OF_RANGE;
    }
    record->number = glyph->number;
    record->advance = int16_t(advance);
    record->lsb = int16_t(lsb);
    record->xMin = int16_t(lsb);
    record->yMin = int16_t(size ? yMin : 0);
    record->xMax = int16_t(size ? boxMax : 0);
    record->yMax = int16_t(size ? yMax : 0);
    record->pointCount = uint16_t(np);
    record->contourCount = uint16_t(nc);
    record->reserved[0] = record->reserved[1] = 0;
    if (size == 0) {
        std::free(program);
        return 0;
    }
    // 6. Buffers.
    auto *out = static_cast<uint8_t *>(std::calloc(size_t(size), 1));
    Deltas d;
    d.x = static_cast<int32_t *>(std::malloc(size_t(np ? np : 1) * sizeof(int32_t)));
    d.y = static_cast<int32_t *>(std::malloc(size_t(np ? np : 1) * sizeof(int32_t)));
    if (!out || !d.x || !d.y) {
        std::free(out);
        std::free(program);
        return GLYF_NO_MEMORY;
    }
    // 7. Header, contour ends, instructions.
    uint8_t *p = out;
    put16(p, int32_t(nc));
    put16(p, lsb);
    put16(p, yMin);
    put16(p, int32_t(boxMax));
    put16(p, yMax);
    // Starts at -1 because an end is the index of a last point: contours held with 5 and 4 points
    // end at 3 and 6.
    int32_t running = -1;
    for (uint32_t k = 0; k < glyph->contourCount; ++k) {
        const int c = hintglyph_contour_points(glyph, int(k));
        if (c < 2)
            continue;
        running += c - 1;
        put16(p, running);
    }
    put16(p, int32_t(L));
    if (L) {
        std::memcpy(p, program, L);
        p += L;
    }
    std::free(program);
    // 8, 9, 10. Flags as they are made, deltas kept for after them.
    uint8_t *lastFlag = nullptr;
    int repeats = 0;
    // Ends a run of equal flags. One repeat is written out as a second flag; two or more set the
    // repeat bit and add a count byte, so a run never takes more than a byte per point.
    const auto close = [&]() {
        if (repeats == 1) {
            *p++ = *lastFlag;
        } else if (repeats >= 2) {
            *lastFlag |= 0x08;
            *p++ = uint8_t(repeats);
        }
        repeats = 0;
    };
    // This start value does the shift: with xMin 50 and lsb 30 it is 20, so a point at 50 gets a
    // first delta of 30. Later deltas are unaffected.
    int32_t px = xMin - lsb, py = 0;
    int64_t at = 0;
    int status = 0;
    for (uint32_t k = 0; k < glyph->contourCount && !status; ++k) {
        const int c = hintglyph_contour_points(glyph, int(k));
        if (c < 2)
            continue;
        const int s = k == 0 ? 0 : glyph->contours[k - 1].last + 1, e = glyph->contours[k].last;
        for (int i = 0; i < c - 1 && !status; ++i) {
            // The closing point e comes first and s itself is never written; s + 1 to e - 1
            // follow.
            const int h = i == 0 ? e : s + i;
            const HintPoint &hp = glyph->points[h];
            int32_t x = 0, y = 0;
            if (!round16(hp.x, &x) || !round16(hp.y, &y)) {
                status = GLYF_OUT_OF_RANGE;
                break;
            }
            const int64_t dx = int64_t(x) - px, dy = int64_t(y) - py;
            // The x written is x + lsb - xMin; it must fit as well.
            if (!fits16(dx) || !fits16(dy) || !fits16(int64_t(x) + lsb - xMin)) {
                status = GLYF_OUT_OF_RANGE;
                break;
            }
            px = x;
            py = y;
            d.x[at] = int32_t(dx);
            d.y[at] = int32_t(dy);
            ++at;
            uint8_t flag = hp.type == 14 ? 0x00 : 0x01;
            // A zero delta takes no byte, one within 255 takes one byte with its sign in the flag,
            // and a larger one takes two: -40 sets 0x02 and stores 40, 300 sets neither bit.
            if (dx == 0)
                flag |= 0x10;
            else if (dx >= -255 && dx <= 255)
                flag |= uint8_t(0x02 | (dx > 0 ? 0x10 : 0));
            if (dy == 0)
                flag |= 0x20;
            else if (dy >= -255 && dy <= 255)
                flag |= uint8_t(0x04 | (dy > 0 ? 0x20 : 0));
            // The repeat bit is set only when the run closes, so this compares plain flags. The
            // limit of 255 keeps the count in one byte.
            if (lastFlag && *lastFlag == flag && repeats < 255) {
                ++repeats;
            } else {
                close();
                lastFlag = p;
                *p++ = flag;
            }
        }
    }
    if (status) {
        std::free(out);
        return status;
    }
    // The last run is still pending and must be written before the first coordinate byte.
    close();
    // 11. x bytes, then y bytes.
    for (int axis = 0; axis < 2; ++axis) {
        const int32_t *v = axis ? d.y : d.x;
        for (int64_t i = 0; i < np; ++i) {
            const int32_t delta = v[i];
            if (delta == 0)
                continue;
            if (delta >= -255 && delta <= 255)
                *p++ = uint8_t(delta < 0 ? -delta : delta);
            else
                put16(p, delta);
        }
    }
    // 12. Even length.
    uint32_t length = uint32_t(p - out);
    if (length & 1)
        *p++ = 0, ++length;
    record->bytes = out;
    record->length = length;
    return 0;
}

int glyf_build(const HintLists *lists, HintGlyph *glyph, uint8_t **bytes, uint32_t *length)
{
    if (bytes)
        *bytes = nullptr;
    if (length)
        *length = 0;
    GlyfRecord record{};
    const int rc = glyf_assemble(lists, glyph, 0, &record);
    // Without a place for the bytes they are freed here, and *length stays 0.
    if (rc || !bytes) {
        std::free(record.bytes);
        return rc;
    }
    *bytes = record.bytes;
    if (length)
        *length = record.length;
    return 0;
}

int glyf_build_for_record(RwbCharacter *rec, uint8_t **bytes, uint32_t *length)
{
    if (bytes)
        *bytes = nullptr;
    if (length)
        *length = 0;
    QjLists *lists = nullptr;
    HintGlyph *glyph = nullptr;
    int rc = rwb_hint_glyph_new(rec, &lists, &glyph);
    if (rc == 0)
        rc = glyf_build(lists, glyph, bytes, length);
    // Reached on failure too; both pointers start out null.
    rwb_hint_glyph_delete(&lists, &glyph);
    return rc;
}
