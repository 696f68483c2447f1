/*
 * Writes big-endian values at freely chosen positions of a growing block. Each write goes through
 * layoutReserve, which enlarges the block or records a failure in the writer, and later writes
 * then do nothing. Callers can therefore issue many writes and check the status once.
 */
#include "layoutwriter.h"

#include "zovalloc.h"

#include <cstring>

// May replace w->data, so pointers into the block must not be kept across a write.
bool layoutReserve(LayoutWriter *w, uint64_t end)
{
    if (w->status)
        return false;
    if (end <= w->capacity)
        return true;
    if (end > kLayoutBlockLimit) {
        w->status = SFNT_NO_MEMORY;
        return false;
    }
    // Doubling keeps repeated small writes from reallocating each time. Capacity 100 with end 250
    // doubles to 200, is raised to 250 and rounded up to 252.
    uint64_t grown = uint64_t(w->capacity) * 2;
    if (grown < end)
        grown = end;
    if (grown > kLayoutBlockLimit)
        grown = kLayoutBlockLimit;
    // The limit is itself a multiple of four, so rounding cannot exceed it.
    grown = (grown + 3) & ~uint64_t(3);
    auto *data = static_cast<uint8_t *>(zovrealloc(w->data, size_t(grown)));
    if (!data) {
        w->status = SFNT_NO_MEMORY;
        return false;
    }
    // The encoders step over bytes that must read as zero.
    std::memset(data + w->capacity, 0, size_t(grown - w->capacity));
    w->data = data;
    w->capacity = uint32_t(grown);
    return true;
}

void layoutPutU16(LayoutWriter *w, uint32_t pos, uint16_t value)
{
    // The end is computed in 64 bits, so a position near the 32-bit maximum cannot wrap to a small
    // one.
    if (!layoutReserve(w, uint64_t(pos) + 2))
        return;
    w->data[pos] = uint8_t(value >> 8);
    w->data[pos + 1] = uint8_t(value);
}

void layoutPutU24(LayoutWriter *w, uint32_t pos, uint32_t value)
{
    if (!layoutReserve(w, uint64_t(pos) + 3))
        return;
    w->data[pos] = uint8_t(value >> 16);
    w->data[pos + 1] = uint8_t(value >> 8);
    w->data[pos + 2] = uint8_t(value);
}

void layoutPutU32(LayoutWriter *w, uint32_t pos, uint32_t value)
{
    if (!layoutReserve(w, uint64_t(pos) + 4))
        return;
    w->data[pos] = uint8_t(value >> 24);
    w->data[pos + 1] = uint8_t(value >> 16);
    w->data[pos + 2] = uint8_t(value >> 8);
    w->data[pos + 3] = uint8_t(value);
}

uint32_t layoutPutU16s(LayoutWriter *w, uint32_t pos, const uint16_t *values, uint32_t count)
{
    const uint64_t end = uint64_t(pos) + 2 * uint64_t(count);
    if (!layoutReserve(w, end))
        return pos;
    // A null array leaves the reserved bytes as they are.
    if (values)
        for (uint32_t i = 0; i < count; ++i)
            layoutPutU16(w, pos + 2 * i, values[i]);
    return uint32_t(end);
}

uint32_t layoutPutBytes(LayoutWriter *w, uint32_t pos, const uint8_t *bytes, uint32_t count)
{
    const uint64_t end = uint64_t(pos) + count;
    if (!layoutReserve(w, end))
        return pos;
    if (count)
        std::memcpy(w->data + pos, bytes, count);
    return uint32_t(end);
}

bool layoutPutOffset(LayoutWriter *w, uint32_t fieldPos, uint32_t base, uint32_t target, SfntStatus *status,
                     uint16_t *model)
{
    // With target below base this wraps, hence the separate comparison.
    const uint32_t offset = target - base;
    if (target < base || offset > 0xFFFF) {
        *status = SFNT_OFFSET_OVERFLOW;
        return false;
    }
    layoutPutU16(w, fieldPos, uint16_t(offset));
    if (model)
        *model = uint16_t(offset);
    return true;
}
