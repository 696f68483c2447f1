#pragma once
// A byte buffer of numbered segments that grow independently, with offset
// fixups resolved once every segment is written: the multi-block encoders
// write each block into its own segment in any order and finish the buffer
// into one contiguous big-endian table. The first failure sticks in status.
#include "sfntstatus.h"

#include <cstdint>

struct ttOutSegment {
    int32_t mark; // -1 until marked
    uint32_t length;
};

enum : int {
    TT_FIXUP_32 = 0,
    TT_FIXUP_16 = 1,
    TT_FIXUP_8 = 2,
};

struct ttOutFixup {
    int32_t target;
    int32_t referenced;
    int32_t base;
    uint32_t position; // inside the target segment
    int32_t width; // TT_FIXUP_32, TT_FIXUP_16 or TT_FIXUP_8
};

struct ttOutBuffer {
    int32_t status;
    uint32_t dataLength;
    uint8_t *data;
    int32_t openSegment; // -1 for none
    uint32_t reserved; // bytes reserved at the end of the open segment
    uint8_t *writePointer;
    uint32_t segmentCount;
    ttOutSegment *segments;
    uint32_t fixupCount;
    ttOutFixup *fixups;
    // Capacities of the three blocks above, beyond what is counted.
    uint32_t dataCapacity;
    uint32_t segmentCapacity;
    uint32_t fixupCapacity;
};

// Null when out of memory.
ttOutBuffer *ttOutBufferNew();
void ttOutBufferDelete(ttOutBuffer **buffer);

uint8_t *ttOutBufferReserve(ttOutBuffer *b, int32_t seg, uint32_t len);
void ttOutBufferCommit(ttOutBuffer *b, int32_t seg, uint32_t len);
void ttOutBufferSkip(ttOutBuffer *b, int32_t seg, uint32_t len);

void ttOutBufferPutByte(ttOutBuffer *b, int32_t seg, uint8_t v);
void ttOutBufferPutChar(ttOutBuffer *b, int32_t seg, int8_t v);
void ttOutBufferPutUShort(ttOutBuffer *b, int32_t seg, uint16_t v);
void ttOutBufferPutShort(ttOutBuffer *b, int32_t seg, int16_t v);
void ttOutBufferPutULong(ttOutBuffer *b, int32_t seg, uint32_t v);
void ttOutBufferPutLong(ttOutBuffer *b, int32_t seg, int32_t v);
// A null array writes that many zeros.
void ttOutBufferPutBytes(ttOutBuffer *b, int32_t seg, const uint8_t *v, uint32_t n);
void ttOutBufferPutUShorts(ttOutBuffer *b, int32_t seg, const uint16_t *v, uint32_t n);
void ttOutBufferPutULongs(ttOutBuffer *b, int32_t seg, const uint32_t *v, uint32_t n);

void ttOutBufferAddFixup(ttOutBuffer *b, int32_t target, int32_t referenced, int32_t base, uint32_t position,
                         int32_t width);

uint32_t ttOutBufferSegmentOffset(const ttOutBuffer *b, int32_t seg);
uint32_t ttOutBufferSegmentLength(const ttOutBuffer *b, int32_t seg);
uint32_t ttOutBufferSize(const ttOutBuffer *b);
uint32_t ttOutBufferSegmentCount(const ttOutBuffer *b);

void ttOutBufferMark(ttOutBuffer *b, int32_t seg);
int32_t ttOutBufferMarkOf(const ttOutBuffer *b, int32_t seg);
void ttOutBufferResetMarks(ttOutBuffer *b);

// Only segment -1 (the whole buffer) is accepted; anything else gives 7006.
SfntStatus ttOutBufferAllocate(ttOutBuffer *b, int32_t seg);
// 0, 7002 or 7006.
SfntStatus ttOutBufferFinish(ttOutBuffer *b);
// Hands the data (padded to a multiple of 4 after finishing) and the summed
// segment lengths over; the buffer forgets them. Needs segment -1.
uint8_t *ttOutBufferTake(ttOutBuffer *b, int32_t seg, uint8_t **data, uint32_t *length);
// The end of an encoder: while st is 0 the buffer is finished and its data
// handed over; the buffer is deleted either way. Gives the final status.
SfntStatus ttOutBufferHandOver(ttOutBuffer **buffer, SfntStatus st, uint8_t **data, uint32_t *length);
uint8_t *ttOutBufferData(const ttOutBuffer *b, int32_t seg);
SfntStatus ttOutBufferStatus(const ttOutBuffer *b);
