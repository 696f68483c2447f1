#pragma once
// Codecs of 'gasp' (grid-fitting behaviour per size range) and 'cvt ' (the
// control values of the TrueType instructions). Decoders take the table
// length and refuse (7006) a table shorter than its counts imply; encoders
// return a zero-filled buffer of the length rounded up to 4 and the exact
// length. Everything goes back with the C free, through the free functions.
#include "sfntfields.h"
#include "sfntstatus.h"

#include <cstdint>

struct GaspRange {
    uint16_t rangeMaxPPEM;
    uint16_t rangeGaspBehavior;
};

struct GaspTable {
    uint16_t version; // as in the file, not checked
    uint16_t numRanges;
    GaspRange *ranges; // numRanges entries, null when there are none
};

struct CvtTable {
    uint32_t count;
    int16_t *values; // count entries, null when there are none
};

// The 4-byte header ahead of the ranges.
extern const SfntField sfntGaspHeaderFields[];
extern const int sfntGaspHeaderFieldCount;

SfntStatus SfntExtIntGasp(const uint8_t *bytes, GaspTable **out, uint32_t length);
// Ranges are written in their current order.
SfntStatus SfntIntExtGasp(const GaspTable *table, uint8_t **data, uint32_t *length);
void SfntFreeGasp(GaspTable **table);
// qsort comparator on rangeMaxPPEM, ascending.
int SfntGaspRangeCompare(const void *a, const void *b);

// One value per two bytes; an odd last byte is ignored.
SfntStatus SfntExtIntCvt(const uint8_t *bytes, CvtTable **out, uint32_t length);
SfntStatus SfntIntExtCvt(const CvtTable *table, uint8_t **data, uint32_t *length);
void SfntFreeCvt(CvtTable **table);
