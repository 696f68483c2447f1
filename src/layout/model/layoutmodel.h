#pragma once
// Records of the OpenType layout model shared by the layout tables: coverage,
// class definition and device tables, in native byte order. Each array is a
// block owned by the record that points to it and goes back with the C free.
#include <cstdint>

struct RangeRecord {
    uint16_t startGlyphId;
    uint16_t endGlyphId;
    uint16_t startCoverageIndex;
};

struct CoverageFormat1 {
    uint16_t glyphCount;
    uint16_t *glyphArray; // glyphCount, in table order
};

struct CoverageFormat2 {
    uint16_t rangeCount;
    RangeRecord *rangeRecords; // rangeCount
};

// The format part is a CoverageFormat1 or CoverageFormat2 by coverageFormat,
// null for any other format.
struct CoverageTable {
    uint16_t coverageFormat;
    void *format;
};

// Held through a pointer to one of the two format records; both begin with
// the format, so a user reads it first.
struct ClassDefTable {
    uint16_t format;
};

struct ClassDefFormat1 : ClassDefTable {
    uint16_t startGlyphId;
    uint16_t glyphCount;
    uint16_t *classValueArray; // glyphCount
};

struct ClassRangeRecord {
    uint16_t startGlyphId;
    uint16_t endGlyphId;
    uint16_t classValue;
};

struct ClassDefFormat2 : ClassDefTable {
    uint16_t classRangeCount;
    ClassRangeRecord *classRangeRecords; // classRangeCount
};

// The packed delta words exactly as stored (2, 4 or 8 bits per size, first
// size in the most significant bits); their number follows from the sizes and
// the format (DeviceDeltaWordCount). Null when there are none.
struct DeviceTable {
    uint16_t startSize;
    uint16_t endSize;
    uint16_t deltaFormat;
    uint16_t *deltaValues;
};
