#pragma once
// A small 'GDEF' table with every part, built for the GDEF tests. Its parts:
//  glyph classes (format 2): 10-12 class 1, 20 class 3, 30-31 class 2
//  attachment points: glyph 40 points 5 9, glyph 41 point 3 (coverage format 1)
//  ligature carets (coverage format 2, glyphs 50 51):
//    50: format 1 coordinate 300
//    51: format 2 point 7; format 3 coordinate -20 with a format 3 device
//        table for sizes 11-13 of deltas -128 -1 1; format 4 (unknown)
//  mark attachment classes (format 1 from 60): 60 class 2, 62 class 1
//  mark glyph sets (version 1.2 and up): {60 62}, {70 71 72}
// The last bytes always belong to a part the decoders must read.
#include "sfntbytes.h"

#include <cstdint>

struct GdefWriter {
    Bytes b;
    size_t here() const { return b.size(); }
    size_t u16(uint16_t v)
    {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
        return b.size() - 2;
    }
    size_t u32(uint32_t v)
    {
        u16(uint16_t(v >> 16));
        u16(uint16_t(v));
        return b.size() - 4;
    }
    // Points the 16-bit offset field at `field` from `base` to here.
    void link16(size_t field, size_t base) { put16(b, field, uint16_t(here() - base)); }
    void link32(size_t field, size_t base) { put32(b, field, uint32_t(here() - base)); }
};

// Offsets of the header fields.
enum { GdefClassDefAt = 4, GdefAttachAt = 6, GdefLigCaretAt = 8, GdefMarkClassAt = 10, GdefMarkSetsAt = 12 };

inline Bytes gdefBytes(uint32_t version = 0x00010002)
{
    GdefWriter w;
    w.u32(version);
    const size_t classDef = w.u16(0), attach = w.u16(0), ligCaret = w.u16(0), markClass = w.u16(0);
    const size_t markSets = version > 0x00010001 ? w.u16(0) : 0;

    w.link16(classDef, 0);
    for (uint16_t v : {2, 3, 10, 12, 1, 20, 20, 3, 30, 31, 2})
        w.u16(v);

    w.link16(attach, 0);
    const size_t attachList = w.here();
    const size_t attachCoverage = w.u16(0);
    w.u16(2);
    const size_t point0 = w.u16(0), point1 = w.u16(0);
    w.link16(point0, attachList);
    for (uint16_t v : {2, 5, 9})
        w.u16(v);
    w.link16(point1, attachList);
    for (uint16_t v : {1, 3})
        w.u16(v);
    w.link16(attachCoverage, attachList);
    for (uint16_t v : {1, 2, 40, 41})
        w.u16(v);

    w.link16(ligCaret, 0);
    const size_t caretList = w.here();
    const size_t caretCoverage = w.u16(0);
    w.u16(2);
    const size_t lig0 = w.u16(0), lig1 = w.u16(0);
    w.link16(caretCoverage, caretList);
    for (uint16_t v : {2, 1, 50, 51, 0})
        w.u16(v);
    w.link16(lig0, caretList);
    size_t glyph = w.here();
    w.u16(1);
    const size_t caret00 = w.u16(0);
    w.link16(caret00, glyph);
    w.u16(1);
    w.u16(300);
    w.link16(lig1, caretList);
    glyph = w.here();
    w.u16(3);
    const size_t caret10 = w.u16(0), caret11 = w.u16(0), caret12 = w.u16(0);
    w.link16(caret10, glyph);
    w.u16(2);
    w.u16(7);
    w.link16(caret11, glyph);
    const size_t format3 = w.u16(3);
    w.u16(uint16_t(-20));
    const size_t device = w.u16(0);
    w.link16(caret12, glyph);
    w.u16(4);
    w.u16(99);
    w.link16(device, format3);
    // Sizes 11-13, 8-bit deltas -128 -1 1.
    for (uint16_t v : {11, 13, 3, 0x80FF, 0x0100})
        w.u16(v);

    w.link16(markClass, 0);
    for (uint16_t v : {1, 60, 3, 2, 0, 1})
        w.u16(v);

    if (markSets) {
        w.link16(markSets, 0);
        const size_t sets = w.here();
        w.u16(1);
        w.u16(2);
        const size_t set0 = w.u32(0), set1 = w.u32(0);
        w.link32(set0, sets);
        for (uint16_t v : {1, 2, 60, 62})
            w.u16(v);
        w.link32(set1, sets);
        for (uint16_t v : {2, 1, 70, 72, 0})
            w.u16(v);
    }
    return w.b;
}
