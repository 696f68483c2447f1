#pragma once
// What only some glyphs need, kept in a block a glyph makes on first use:
// its guidelines, points a glyph function marks, an attached glyph list and
// selections drawn highlighted.
#include "qzovffcharacter.h"
#include "qzovffcharset.h"
#include "qzovoutlineselection.h"

#include "rwbguidelines.h"

#include <cstdint>
#include <vector>

struct QZOVMarkerPoints {
    float *x;
    float *y;
    int32_t *values; // one per point for the function that fills the buffer
    int capacity;
    int count;
};

struct QZOVffCharacter::SupData {
    enum { MarkerCapacity = 1000 };

    SupData();
    ~SupData();
    // The marker header points into the block and the guidelines own their
    // list: a block is never copied.
    SupData(const SupData &) = delete;
    SupData &operator=(const SupData &) = delete;

    // Words 28-34, always copied.
    void setGridData(const int32_t words[7]);
    // Words 0-7 and 8-27; true when they differed and were copied.
    bool setHorizontalLines(const int32_t words[8]);
    bool setGuidelines(const int32_t words[20]);
    // True when the list differed and the block took its own copy of it.
    bool setGuideLineList(uint32_t count, const ZovGuideline *entries);
    void initGuidelines();
    void resetGuidelines();

    ZovGuidelines guidelines;
    float markerX[MarkerCapacity];
    float markerY[MarkerCapacity];
    int32_t markerValues[MarkerCapacity];
    QZOVMarkerPoints markers;
    QZOVffCharset charset;
    // Not owned; null entries are allowed.
    std::vector<QZOVOutlineSelection *> highlights;
};
