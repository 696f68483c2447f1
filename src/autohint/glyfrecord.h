#pragma once
// The working record of one TrueType glyph description and the statuses of
// the glyph program and glyph data code.
#include <cstdint>

enum {
    TT_VALUES_FULL = 3000, // the value list or the pushes do not fit
    TT_CODE_FULL = 3010, // the code buffer or the program does not fit
    GLYF_OUT_OF_RANGE = 3020, // a coordinate, delta, box or point count outside the description's fields
    GLYF_NO_MEMORY = 7002,
};

struct GlyfRecord {
    uint32_t number;
    uint8_t *bytes; // owned until handed over
    uint32_t length; // padded to even
    int16_t advance, lsb;
    int16_t xMin, yMin, xMax, yMax;
    uint16_t pointCount, contourCount;
    uint16_t stackDepth, instructionLength;
    uint16_t reserved[2];
    char *hintText; // mode other than 0 only; no terminating zero
    uint32_t hintTextLength;
    int glyphClass;
    // Code records naming points the glyph does not hold, passed over.
    uint32_t skippedRecords;
};
