/*
 * Builds one block of bytes from numbered segments that lie back to back in ascending order. A
 * write reserves room at the end of a segment, moving later bytes up, and a commit adds the used
 * part to the segment's length; one reservation at most is open at a time. Offsets between
 * segments are noted as fixups and filled in by ttOutBufferFinish, when the lengths are final. The
 * first error stays in status, so callers can write on and check once at the end.
 */
#include "ttoutbuffer.h"

#include "zovalloc.h"

#include <cstdlib>
#include <cstring>

namespace {

// Far beyond any table's block count; a segment number above it is a fault
// of the caller, not a request for millions of empty segments.
const uint32_t kMaxSegments = 1u << 20;

void fail(ttOutBuffer *b, SfntStatus st)
{
    if (b->status == 0)
        b->status = st;
}

// Only lack of memory stops further writes. After another error writing goes on, but
// ttOutBufferFinish still returns that first status.
bool usable(const ttOutBuffer *b)
{
    return b && b->status != SFNT_NO_MEMORY;
}

// Doubles from 16 or the present capacity: with 16 in place and 100 needed it takes 128. If
// doubling passes 32 bits, exactly the needed count is tried. On failure the old block and
// capacity stay valid.
bool growBlock(void **block, uint32_t *capacity, uint64_t needed, size_t unit)
{
    if (needed <= *capacity)
        return true;
    uint64_t cap = *capacity ? *capacity : 16;
    while (cap < needed)
        cap *= 2;
    if (cap > UINT32_MAX)
        cap = needed;
    if (cap > UINT32_MAX)
        return false;
    void *p = zovrealloc(*block, size_t(cap) * unit);
    if (!p)
        return false;
    *block = p;
    *capacity = uint32_t(cap);
    return true;
}

bool ensureSegment(ttOutBuffer *b, int32_t seg)
{
    if (seg < 0 || uint32_t(seg) >= kMaxSegments) {
        fail(b, SFNT_INVALID);
        return false;
    }
    if (uint32_t(seg) < b->segmentCount)
        return true;
    if (!growBlock(reinterpret_cast<void **>(&b->segments), &b->segmentCapacity, uint64_t(seg) + 1,
                   sizeof(ttOutSegment))) {
        fail(b, SFNT_NO_MEMORY);
        return false;
    }
    // Skipped numbers become empty segments: asking for 5 when two exist adds 2 to 5. A mark of -1
    // means not marked.
    for (uint32_t i = b->segmentCount; i <= uint32_t(seg); ++i)
        b->segments[i] = ttOutSegment{-1, 0};
    b->segmentCount = uint32_t(seg) + 1;
    return true;
}

// Counts committed lengths only, not an open reservation. A segment number past the last one gives
// the total length.
uint64_t offsetOf(const ttOutBuffer *b, uint32_t seg)
{
    uint64_t off = 0;
    for (uint32_t i = 0; i < seg && i < b->segmentCount; ++i)
        off += b->segments[i].length;
    return off;
}

uint64_t totalLength(const ttOutBuffer *b)
{
    return offsetOf(b, b->segmentCount);
}

// Inserts n zero bytes at pos, first filling the data with zeros up to pos.
bool insertZeros(ttOutBuffer *b, uint64_t pos, uint32_t n)
{
    // pos can lie beyond the stored data, because a commit may record length without storing
    // bytes. With n = 0 the call only fills that gap.
    const uint64_t start = pos > b->dataLength ? pos : b->dataLength;
    const uint64_t needed = start + n;
    if (needed > UINT32_MAX || !growBlock(reinterpret_cast<void **>(&b->data), &b->dataCapacity, needed, 1)) {
        fail(b, needed > UINT32_MAX ? SFNT_INVALID : SFNT_NO_MEMORY);
        return false;
    }
    if (pos > b->dataLength) {
        memset(b->data + b->dataLength, 0, size_t(pos - b->dataLength));
        b->dataLength = uint32_t(pos);
    }
    memmove(b->data + pos + n, b->data + pos, size_t(b->dataLength - pos));
    memset(b->data + pos, 0, n);
    b->dataLength += n;
    return true;
}

// Cuts the unused rest of the reservation out again, so that the stored bytes match the committed
// lengths. Anything written there but not committed is lost.
void closeOpen(ttOutBuffer *b)
{
    if (b->openSegment < 0)
        return;
    if (b->reserved && b->data) {
        const uint64_t at = uint64_t(b->writePointer - b->data);
        memmove(b->data + at, b->data + at + b->reserved, size_t(b->dataLength - at - b->reserved));
        b->dataLength -= b->reserved;
    }
    b->openSegment = -1;
    b->reserved = 0;
    b->writePointer = nullptr;
}

// Writes the low width bytes, highest first: 0x1234 with width 2 gives 12 34.
void put(ttOutBuffer *b, int32_t seg, uint32_t v, uint32_t width)
{
    uint8_t *p = ttOutBufferReserve(b, seg, width);
    if (!p)
        return;
    for (uint32_t i = 0; i < width; ++i)
        p[i] = uint8_t(v >> (8 * (width - 1 - i)));
    ttOutBufferCommit(b, seg, width);
}

} // namespace

ttOutBuffer *ttOutBufferNew()
{
    auto *b = static_cast<ttOutBuffer *>(zovmalloc(int(sizeof(ttOutBuffer))));
    // Segment 0 is a valid number, so "none open" has to be -1.
    if (b)
        b->openSegment = -1;
    return b;
}

void ttOutBufferDelete(ttOutBuffer **buffer)
{
    if (!buffer || !*buffer)
        return;
    free((*buffer)->data);
    free((*buffer)->segments);
    free((*buffer)->fixups);
    free(*buffer);
    *buffer = nullptr;
}

// The pointer is good only until the block is next moved or the reservation closed. A request that
// fits the open reservation of the same segment gets the same place back; otherwise the old one is
// closed first, since offsetOf does not count its bytes.
uint8_t *ttOutBufferReserve(ttOutBuffer *b, int32_t seg, uint32_t len)
{
    if (!usable(b) || seg < 0)
        return nullptr;
    if (b->openSegment != seg)
        closeOpen(b);
    else if (b->reserved >= len)
        return b->writePointer;
    else
        closeOpen(b);
    if (!ensureSegment(b, seg))
        return nullptr;
    const uint64_t end = offsetOf(b, uint32_t(seg)) + b->segments[seg].length;
    if (!insertZeros(b, end, len))
        return nullptr;
    b->openSegment = seg;
    b->reserved = len;
    b->writePointer = b->data + end;
    return b->writePointer;
}

void ttOutBufferCommit(ttOutBuffer *b, int32_t seg, uint32_t len)
{
    if (!usable(b) || !ensureSegment(b, seg))
        return;
    if (b->openSegment != seg || b->reserved < len) {
        const uint64_t end = offsetOf(b, uint32_t(seg)) + b->segments[seg].length;
        // With no stored bytes behind this segment's end, recording the length is enough, and the
        // zeros are filled in later by insertZeros. Otherwise room has to be made in the middle,
        // which goes through a reservation.
        const bool lengthOnly = b->openSegment != seg
                                && (b->dataLength == 0 || uint32_t(seg) + 1 == b->segmentCount
                                    || end >= b->dataLength);
        if (!lengthOnly && !ttOutBufferReserve(b, seg, len))
            return;
        if (lengthOnly) {
            closeOpen(b);
            if (uint64_t(b->segments[seg].length) + len > UINT32_MAX) {
                fail(b, SFNT_INVALID);
                return;
            }
            b->segments[seg].length += len;
            return;
        }
    }
    if (uint64_t(b->segments[seg].length) + len > UINT32_MAX) {
        fail(b, SFNT_INVALID);
        return;
    }
    b->segments[seg].length += len;
    // The rest stays open, so one large reservation can take several small commits without moving
    // bytes each time.
    b->reserved -= len;
    b->writePointer += len;
}

void ttOutBufferSkip(ttOutBuffer *b, int32_t seg, uint32_t len)
{
    ttOutBufferCommit(b, seg, len);
}

void ttOutBufferPutByte(ttOutBuffer *b, int32_t seg, uint8_t v) { put(b, seg, v, 1); }
// Negative values go out in two's complement: -2 as a short becomes FF FE.
void ttOutBufferPutChar(ttOutBuffer *b, int32_t seg, int8_t v) { put(b, seg, uint8_t(v), 1); }
void ttOutBufferPutUShort(ttOutBuffer *b, int32_t seg, uint16_t v) { put(b, seg, v, 2); }
void ttOutBufferPutShort(ttOutBuffer *b, int32_t seg, int16_t v) { put(b, seg, uint16_t(v), 2); }
void ttOutBufferPutULong(ttOutBuffer *b, int32_t seg, uint32_t v) { put(b, seg, v, 4); }
void ttOutBufferPutLong(ttOutBuffer *b, int32_t seg, int32_t v) { put(b, seg, uint32_t(v), 4); }

void ttOutBufferPutBytes(ttOutBuffer *b, int32_t seg, const uint8_t *v, uint32_t n)
{
    uint8_t *p = ttOutBufferReserve(b, seg, n);
    if (!p)
        return;
    // A null v still commits n bytes, which are zeros in a fresh reservation.
    if (v)
        memcpy(p, v, n);
    ttOutBufferCommit(b, seg, n);
}

void ttOutBufferPutUShorts(ttOutBuffer *b, int32_t seg, const uint16_t *v, uint32_t n)
{
    // Checked before n * 2 is formed in 32 bits, where 0x80000000 elements would wrap to a length
    // of 0.
    if (uint64_t(n) * 2 > UINT32_MAX) {
        if (b)
            fail(b, SFNT_INVALID);
        return;
    }
    uint8_t *p = ttOutBufferReserve(b, seg, n * 2);
    if (!p)
        return;
    for (uint32_t i = 0; v && i < n; ++i) {
        p[2 * i] = uint8_t(v[i] >> 8);
        p[2 * i + 1] = uint8_t(v[i]);
    }
    ttOutBufferCommit(b, seg, n * 2);
}

void ttOutBufferPutULongs(ttOutBuffer *b, int32_t seg, const uint32_t *v, uint32_t n)
{
    if (uint64_t(n) * 4 > UINT32_MAX) {
        if (b)
            fail(b, SFNT_INVALID);
        return;
    }
    uint8_t *p = ttOutBufferReserve(b, seg, n * 4);
    if (!p)
        return;
    for (uint32_t i = 0; v && i < n; ++i)
        for (int k = 0; k < 4; ++k)
            p[4 * i + k] = uint8_t(v[i] >> (24 - 8 * k));
    ttOutBufferCommit(b, seg, n * 4);
}

// Stores segment numbers, not offsets, so the segments may still grow afterwards. The arguments
// are checked only in ttOutBufferFinish.
void ttOutBufferAddFixup(ttOutBuffer *b, int32_t target, int32_t referenced, int32_t base, uint32_t position,
                         int32_t width)
{
    if (!usable(b))
        return;
    if (!growBlock(reinterpret_cast<void **>(&b->fixups), &b->fixupCapacity, uint64_t(b->fixupCount) + 1,
                   sizeof(ttOutFixup))) {
        fail(b, SFNT_NO_MEMORY);
        return;
    }
    b->fixups[b->fixupCount++] = ttOutFixup{target, referenced, base, position, width};
}

uint32_t ttOutBufferSegmentOffset(const ttOutBuffer *b, int32_t seg)
{
    if (!b || seg < 0)
        return 0;
    const uint64_t off = offsetOf(b, uint32_t(seg));
    return off > UINT32_MAX ? UINT32_MAX : uint32_t(off);
}

uint32_t ttOutBufferSegmentLength(const ttOutBuffer *b, int32_t seg)
{
    if (!b || seg < 0 || uint32_t(seg) >= b->segmentCount)
        return 0;
    return b->segments[seg].length;
}

uint32_t ttOutBufferSize(const ttOutBuffer *b)
{
    if (!b)
        return 0;
    const uint64_t n = totalLength(b);
    return n > UINT32_MAX ? UINT32_MAX : uint32_t(n);
}

uint32_t ttOutBufferSegmentCount(const ttOutBuffer *b)
{
    return b ? b->segmentCount : 0;
}

void ttOutBufferMark(ttOutBuffer *b, int32_t seg)
{
    if (!usable(b) || !ensureSegment(b, seg))
        return;
    // The first call sets 0 and each further one adds 1, so the mark is the number of calls minus
    // one.
    b->segments[seg].mark = b->segments[seg].mark < 0 ? 0 : b->segments[seg].mark + 1;
}

int32_t ttOutBufferMarkOf(const ttOutBuffer *b, int32_t seg)
{
    if (!b || seg < 0 || uint32_t(seg) >= b->segmentCount)
        return -1;
    return b->segments[seg].mark;
}

void ttOutBufferResetMarks(ttOutBuffer *b)
{
    if (!b)
        return;
    for (uint32_t i = 0; i < b->segmentCount; ++i)
        b->segments[i].mark = -1;
}

// Stores the zeros that were so far only counted as length, so that the block really holds every
// committed byte. Only -1, the whole buffer, is accepted.
SfntStatus ttOutBufferAllocate(ttOutBuffer *b, int32_t seg)
{
    if (!b || seg != -1)
        return SFNT_INVALID;
    closeOpen(b);
    const uint64_t total = totalLength(b);
    if (total > b->dataLength && !insertZeros(b, total, 0))
        return SfntStatus(b->status);
    return SfntStatus(b->status);
}

SfntStatus ttOutBufferFinish(ttOutBuffer *b)
{
    if (!b)
        return SFNT_INVALID;
    if (b->status)
        return SfntStatus(b->status);
    closeOpen(b);
    const uint64_t total = totalLength(b);
    // A total of 10 is padded to 12. The padding belongs to no segment, so ttOutBufferSize still
    // gives 10.
    const uint64_t rounded = (total + 3) & ~uint64_t(3);
    if (rounded > UINT32_MAX) {
        fail(b, SFNT_INVALID);
        return SFNT_INVALID;
    }
    if (rounded > b->dataLength && !insertZeros(b, rounded, 0))
        return SfntStatus(b->status);
    // A fixup's width is an index into this table, not a byte count: 0 means 4 bytes, 1 means 2
    // and 2 means 1.
    static const uint32_t widths[] = {4, 2, 1};
    for (uint32_t i = 0; i < b->fixupCount; ++i) {
        const ttOutFixup &f = b->fixups[i];
        if (f.width < 0 || f.width > 2 || f.target < 0 || f.referenced < 0 || f.base < 0) {
            fail(b, SFNT_INVALID);
            break;
        }
        const uint32_t width = widths[f.width];
        const uint64_t ref = offsetOf(b, uint32_t(f.referenced));
        const uint64_t base = offsetOf(b, uint32_t(f.base));
        uint64_t value = 0;
        // A reference to an empty segment is written as 0. Otherwise the value is the distance
        // from base: a segment at 300 with its base at 0 and a 2-byte field gives 01 2C.
        if (ttOutBufferSegmentLength(b, f.referenced) != 0) {
            if (ref < base) {
                fail(b, SFNT_INVALID);
                break;
            }
            value = ref - base;
        }
        const uint64_t limit = width == 4 ? UINT32_MAX : width == 2 ? 0xFFFF : 0xFF;
        // position counts from the start of the target segment. A value too big for its field or a
        // place outside the block ends the loop with an error.
        const uint64_t at = offsetOf(b, uint32_t(f.target)) + f.position;
        if (value > limit || at + width > b->dataLength) {
            fail(b, SFNT_INVALID);
            break;
        }
        for (uint32_t k = 0; k < width; ++k)
            b->data[at + k] = uint8_t(value >> (8 * (width - 1 - k)));
    }
    return SfntStatus(b->status);
}

// The length is that of the committed bytes, so ttOutBufferFinish or ttOutBufferAllocate has to
// run first for the block to hold them all.
uint8_t *ttOutBufferTake(ttOutBuffer *b, int32_t seg, uint8_t **data, uint32_t *length)
{
    if (data)
        *data = nullptr;
    if (length)
        *length = 0;
    if (!b || seg != -1 || !data || !length)
        return nullptr;
    closeOpen(b);
    *data = b->data;
    *length = ttOutBufferSize(b);
    // The block now belongs to the caller; clearing the pointer keeps ttOutBufferDelete from
    // freeing it.
    b->data = nullptr;
    b->dataLength = 0;
    b->dataCapacity = 0;
    return *data;
}

// Passes an earlier error in st through without finishing. On failure *data and *length are not
// touched, and the buffer is deleted in either case.
SfntStatus ttOutBufferHandOver(ttOutBuffer **buffer, SfntStatus st, uint8_t **data, uint32_t *length)
{
    if (!st)
        st = ttOutBufferFinish(*buffer);
    if (!st)
        ttOutBufferTake(*buffer, -1, data, length);
    ttOutBufferDelete(buffer);
    return st;
}

uint8_t *ttOutBufferData(const ttOutBuffer *b, int32_t seg)
{
    return b && seg == -1 ? b->data : nullptr;
}

SfntStatus ttOutBufferStatus(const ttOutBuffer *b)
{
    return b ? SfntStatus(b->status) : SfntStatus(SFNT_INVALID);
}
