#pragma once
// Reader of the 'GDEF' table (glyph definitions for OpenType layout). GDEF is
// read-only here: there is no encoder, the table node writes the bytes back
// as read. Two decoders: SfntExtIntGdefTables keeps the file's structure
// (offsets, decoded coverages and class definitions, raw arrays) for the
// listing and the feature-file export; SfntExtIntGdef turns it into the
// display record of plain lists keyed by glyph id that the node tree shows.
//
// Both take the table length. An offset past the end, an array running past
// it, a truncated table or shared subtables that would expand to more than
// 2^21 carets, points, deltas and coverage entries in all reject the whole
// decode with 7006. An unknown class definition, coverage, caret or delta
// format is printed and that part left empty; a variation index is no such
// format, its two indices are kept in the device table. A coverage holding
// fewer glyphs than its attachment or ligature glyph count gives the surplus
// entries the glyph id 0xFFFF. Reading the ligature caret
// list traces each glyph's caret count, caret offsets and caret formats on
// standard output.
#include "layoutlists.h"
#include "layoutmodel.h"
#include "sfntstatus.h"

#include <cstdint>

enum : uint16_t { GDEF_NO_GLYPH = 0xFFFF };

// ---- file structure

struct GdefCaretValueTable {
    uint16_t format;
    int16_t coordinate;    // formats 1 and 3
    uint16_t pointIndex;   // format 2
    uint16_t deviceOffset; // format 3, from the caret value; 0 = none
    DeviceTable device;    // format 3
};

struct GdefLigGlyphTable {
    uint16_t caretCount;
    uint16_t *caretValueOffsets; // from the ligature glyph table
    GdefCaretValueTable *caretValues;
};

struct GdefLigCaretList {
    uint16_t coverageOffset; // from the list
    CoverageTable coverage;  // not decoded when ligGlyphCount is 0
    uint16_t ligGlyphCount;
    uint16_t *ligGlyphOffsets; // from the list
    GdefLigGlyphTable *ligGlyphs;
};

struct GdefAttachPoint {
    uint16_t pointCount;
    uint16_t *pointIndices;
};

struct GdefMarkGlyphSets {
    uint16_t format;
    uint16_t markSetCount;
    uint32_t *coverageOffsets; // from the mark glyph sets table
    CoverageTable *coverages;
};

// Offsets count from the table start unless told; 0 marks an absent part.
struct GdefTables {
    uint32_t version; // 0x00010000 for 1.0, 0x00010002 for 1.2
    uint16_t glyphClassDefOffset;
    uint16_t glyphClassDefFormat;
    ClassDefTable *glyphClassDef;
    uint16_t attachListOffset;
    uint16_t attachCoverageOffset; // from the attachment list
    CoverageTable attachCoverage;
    uint16_t attachGlyphCount;
    uint16_t *attachPointOffsets; // from the attachment list
    GdefAttachPoint *attachPoints;
    uint16_t ligCaretListOffset;
    GdefLigCaretList *ligCaretList;
    uint16_t markAttachClassDefOffset;
    uint16_t markAttachClassDefFormat;
    ClassDefTable *markAttachClassDef;
    uint16_t markGlyphSetsDefOffset; // read only above version 1.1
    GdefMarkGlyphSets *markGlyphSets;
};

// ---- display record

struct GdefAttachGlyph {
    uint16_t glyphID;
    CoverageIndexList points; // contour point indices
};

struct GdefAttachGlyphList {
    uint16_t count;
    GdefAttachGlyph *entries;
};

struct GdefCaretValue {
    uint16_t format;              // as stored
    int16_t coordinate;           // formats 1 and 3, else 0
    DeviceDeltaList deviceDeltas; // format 3, else empty
    uint16_t pointIndex;          // format 2, else 0xFFFF
};

struct GdefCaretValueList {
    uint16_t count;
    GdefCaretValue *entries;
};

struct GdefLigCaretGlyph {
    uint16_t glyphID;
    GdefCaretValueList carets;
};

struct GdefLigCaretGlyphList {
    uint16_t count;
    GdefLigCaretGlyph *entries;
};

struct GdefTable {
    uint32_t version;
    ClassDefGlyphList glyphClasses;
    GdefAttachGlyphList attachGlyphs;
    GdefLigCaretGlyphList ligCaretGlyphs;
    ClassDefGlyphList markAttachClasses;
    CoverageIndexListList markGlyphSets;
};

// *out is null on failure.
SfntStatus SfntExtIntGdefTables(const uint8_t *bytes, uint32_t length, GdefTables **out);
// Frees the whole record and nulls the pointer; a null record is accepted.
void SfntFreeGdefClassDefs(GdefTables **tables);

// *out is null on failure.
SfntStatus SfntExtIntGdef(const uint8_t *bytes, uint32_t length, GdefTable **out);
void SfntFreeGdef(GdefTable **table);
