#pragma once
// Flattened lists built from the layout model: plain counted arrays that
// nodes and codecs index item by item. A list is a snapshot; building never
// changes the model. Arrays come zero-filled and go back with the C free
// through the list's own free, which leaves count 0 and a null array.
// Every builder first empties its output and, on failure, frees what it
// built: the caller holds a complete list or an empty one.
#include "layoutmodel.h"
#include "sfntstatus.h"

#include <cstdint>

// Glyph ids (also contour point indices) in coverage-index order.
struct CoverageIndexList {
    uint16_t count;
    uint16_t *glyphs;
};

// 32-bit count: the class lists of a class definition that uses class 65535
// are 65536, one per class value.
struct CoverageIndexListList {
    uint32_t count;
    CoverageIndexList *lists;
};

struct ClassDefGlyph {
    uint16_t glyph;
    uint16_t classValue;
};

// 32-bit count: a class definition may name every one of 65536 glyph ids.
struct ClassDefGlyphList {
    uint32_t count;
    ClassDefGlyph *entries;
};

struct DeviceDelta {
    uint16_t size; // pixels per em
    int8_t delta;
};

// A variation index has no sizes: deltaFormat 0x8000 and its two indices.
struct DeviceDeltaList {
    uint16_t count;
    DeviceDelta *entries;
    uint16_t deltaFormat; // of the device table; 0 without one
    uint16_t outerIndex; // variation index only
    uint16_t innerIndex;
};

// A null coverage or an unknown format gives an empty list. 7006 when the
// ranges cover more than 65535 glyphs, which no 16-bit count can hold.
SfntStatus CoverageIndexListAlloc(const CoverageTable *coverage, CoverageIndexList *out);
void CoverageIndexListFree(CoverageIndexList *list);
// Index of glyph in an ascending list by binary search, or -1.
int32_t CoverageIndexListFind(const CoverageIndexList *list, uint16_t glyph);

// One list per coverage, in array order; the first failing coverage ends the
// build with its status.
SfntStatus CoverageIndexListListAlloc(uint16_t count, const CoverageTable *coverages, CoverageIndexListList *out);
// One glyph list per class value 0 .. highest, each in class definition
// order; list 0 holds the glyphs below glyphCount that no class names,
// ascending (empty when glyphCount is 0).
SfntStatus GlyphClassDefinitionLayoutIndexListListAlloc(const ClassDefTable *classDef, uint16_t format,
                                                        uint16_t glyphCount, CoverageIndexListList *out);
// Frees every contained list and the array.
void GlyphClassDefinitionLayoutIndexListListFree(CoverageIndexListList *list);

// (glyph, class) of every glyph of class 1 or more, in class definition
// order, built in one pass over the glyphs. format is the word kept beside
// the class definition; one that differs from the record's gives 7006, as do
// ranges naming more than 65536 glyphs in all (they overlap).
SfntStatus ClassDefGlyphListAlloc(const ClassDefTable *classDef, uint16_t format, ClassDefGlyphList *out);
void ClassDefGlyphListFree(ClassDefGlyphList *list);

// One (size, delta) per size from startSize to endSize, the deltas
// sign-extended from their 2-, 4- or 8-bit fields. A null table, one without
// words or one whose end lies below its start gives an empty list, and so
// does a variation index, whose indices the list keeps; 7006 for another
// delta format or more than 65535 sizes.
SfntStatus DeviceDeltaListAlloc(const DeviceTable *device, DeviceDeltaList *out);
void DeviceDeltaListFree(DeviceDeltaList *list);
