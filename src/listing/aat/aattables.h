#pragma once
// The AAT and variation tables as their listers read them, with the readers
// and free operations. Each reader takes the table's bytes and length,
// stores its record through the caller's pointer before reading anything,
// and returns 0, 7002 (no memory) or 7006 (the table runs short of what it
// states); what was read stays attached for the free operation, which takes
// the owner's pointer and nulls it. Counts are bounded by the bytes left
// before anything is allocated for them.
#include "aatcommon.h"

#include <cstdint>

struct BslnTable {
    uint32_t version;
    uint16_t format;
    uint16_t defaultBaseline;
    int16_t deltas[32];
    AatLookupTable mapping; // formats 1 and 3; not read
};
SfntStatus SfntExtIntBsln(const uint8_t *bytes, BslnTable **out, uint32_t length);
void SfntFreeBsln(BslnTable **table);

struct FdscDescriptor {
    uint32_t tag;
    int32_t value; // 16.16
};
struct FdscTable {
    uint32_t version;
    uint32_t descriptorCount;
    FdscDescriptor *descriptors;
};
SfntStatus SfntExtIntFdsc(const uint8_t *bytes, FdscTable **out, uint32_t length);
void SfntFreeFdsc(FdscTable **table);

struct FeatSettingName {
    uint16_t setting;
    int16_t nameIndex;
};
struct FeatName {
    uint16_t feature;
    uint16_t nSettings;
    uint32_t settingTable;
    uint16_t featureFlags;
    int16_t nameIndex;
    FeatSettingName *settings;
};
struct FeatPair {
    uint16_t type;
    uint16_t setting;
};
struct FeatSet {
    uint16_t pairCount;
    int16_t nameIndex;
    uint32_t offset;
    FeatPair *pairs;
};
struct FeatTable {
    uint32_t version;
    uint16_t featureNameCount;
    uint16_t featureSetCount;
    uint32_t featureSetOffset;
    FeatName *featureNames; // featureNameCount, cleared
    FeatSet *featureSets;   // featureSetCount, cleared
};
SfntStatus SfntExtIntFeat(const uint8_t *bytes, FeatTable **out, uint32_t length);
void SfntFreeFeat(FeatTable **table);

struct JustWidthDeltaPair {
    int32_t beforeGrowLimit, beforeShrinkLimit, afterGrowLimit, afterShrinkLimit; // 16.16
    uint16_t growFlags, shrinkFlags;
};
struct JustCluster {
    uint32_t justClass;
    JustWidthDeltaPair *pair;
};
struct JustClusters {
    uint32_t count;
    JustCluster *clusters;
};
struct JustAction {
    uint16_t actionClass;
    uint16_t actionType;
    uint32_t actionLength;
    // Type 0: lowerLimit, upperLimit, order, glyphCount and glyphs; type 1:
    // addGlyph; type 2: substThreshold, addGlyph, substGlyph.
    int32_t lowerLimit, upperLimit, substThreshold;
    uint16_t order, glyphCount, addGlyph, substGlyph;
    uint16_t *glyphs;
};
struct JustActions {
    uint32_t actionCount;
    JustAction *actions;
};
struct JustPostcompensation {
    uint16_t lookupFormat;
    AatLookupTable lookup;
    JustActions *actions;
};
struct JustData {
    uint16_t justClassTableOffset;
    uint16_t wdcTableOffset;
    uint16_t pcTableOffset;
    uint16_t lookupFormat;
    AatLookupTable lookup;
    JustClusters *clusters;
    JustPostcompensation *postcompensation;
};
struct JustTable {
    uint32_t version;
    uint16_t format;
    uint16_t horizOffset;
    uint16_t vertOffset;
    JustData *horizontal;
    JustData *vertical;
};
SfntStatus SfntExtIntJust(const uint8_t *bytes, JustTable **out, uint32_t length);
void SfntFreeJust(JustTable **table);

// 'lcar' and 'opbd': a header, a lookup table, one record per unit.
struct LcarRecord {
    uint16_t count;
    int16_t *partials;
};
struct LcarTable {
    uint32_t version;
    uint16_t format;
    uint16_t lookupFormat;
    AatLookupTable lookup;
    LcarRecord *records; // lookup.nUnits, cleared
};
SfntStatus SfntExtIntLcar(const uint8_t *bytes, LcarTable **out, uint32_t length);
void SfntFreeLcar(LcarTable **table);

struct OpbdRecord {
    int16_t left, top, right, bottom;
};
struct OpbdTable {
    uint32_t version;
    uint16_t format;
    uint16_t lookupFormat;
    AatLookupTable lookup;
    OpbdRecord *records;
};
SfntStatus SfntExtIntOpbd(const uint8_t *bytes, OpbdTable **out, uint32_t length);
void SfntFreeOpbd(OpbdTable **table);

struct PropTable {
    uint32_t version;
    uint16_t format;
    uint16_t defaultProperties;
    uint16_t lookupFormat;
    AatLookupTable lookup; // read when format is not 0
};
SfntStatus SfntExtIntProp(const uint8_t *bytes, PropTable **out, uint32_t length);
void SfntFreeProp(PropTable **table);

struct TrakEntry {
    int32_t track; // 16.16
    uint16_t nameIndex;
    uint16_t offset;
    int16_t *values; // nSizes
};
struct TrakData {
    uint16_t nTracks;
    uint16_t nSizes;
    uint32_t sizeTableOffset;
    TrakEntry *tracks;
    int32_t *sizes; // 16.16
};
struct TrakTable {
    uint32_t version;
    uint16_t format;
    uint16_t horizOffset;
    uint16_t vertOffset;
    uint16_t reserved;
    TrakData *horizontal;
    TrakData *vertical;
};
SfntStatus SfntExtIntTrak(const uint8_t *bytes, TrakTable **out, uint32_t length);
void SfntFreeTrak(TrakTable **table);

struct MortFeature {
    uint16_t featureType;
    uint16_t featureSetting;
    uint32_t enableFlags;
    uint32_t disableFlags;
};
struct MortSubtable {
    uint16_t length;
    uint16_t coverage;
    uint32_t subFeatureFlags;
    uint16_t type;
    uint16_t lookupFormat;   // type 4
    AatLookupTable lookup;   // type 4
    AatStateTable *stateTable; // type 1
    uint16_t substitutionTable; // type 1
    uint16_t *substitution;     // type 1: four words
};
struct MortChain {
    uint32_t defaultFlags;
    uint32_t chainLength;
    uint16_t nFeatureEntries;
    uint16_t nSubtables;
    MortFeature *features;
    MortSubtable *subtables; // cleared
};
struct MortTable {
    uint32_t version;
    uint32_t nChains;
    MortChain *chains; // cleared
};
SfntStatus SfntExtIntMort(const uint8_t *bytes, MortTable **out, uint32_t length);
void SfntFreeMort(MortTable **table);

// 'cvar' in the published layout: tuple variation headers with embedded
// peaks (axisCount from 'fvar'), then the serialised point numbers and deltas.
struct CvarTuple {
    uint16_t variationDataSize;
    uint16_t tupleIndex; // flags in the top four bits
    int16_t *peak;       // axisCount F2DOT14 values
    int16_t *start;      // with an intermediate region, else null
    int16_t *end;
    uint32_t pointCount; // the CVT entries the deltas are for
    uint16_t *points;    // null: every entry, 0 to pointCount - 1
    int16_t *deltas;     // pointCount values
};
struct CvarTable {
    uint16_t majorVersion;
    uint16_t minorVersion;
    uint16_t tupleVariationCount; // flags in the top four bits
    uint16_t dataOffset;
    uint16_t axisCount; // of 'fvar'
    uint32_t cvtCount;  // FWORDs of 'cvt ', which "all points" stands for
    CvarTuple *tuples;  // tupleVariationCount & 0x0FFF, cleared
};
// axisCount and cvtCount come from 'fvar' and 'cvt '; without 'cvt ' a tuple
// of all points takes as many deltas as its data holds.
SfntStatus SfntExtIntCvar(const uint8_t *bytes, CvarTable **out, uint32_t length, uint16_t axisCount,
                          uint32_t cvtCount);
void SfntFreeCvar(CvarTable **table);

// 'gvar' in the published layout.
struct GvarTuple {
    uint16_t variationDataSize;
    uint16_t tupleIndex; // flags in the top four bits, a shared tuple index below
    const int16_t *peak; // axisCount F2DOT14 values: the embedded ones, or the shared tuple's
    int16_t *embedded;   // the embedded peak, owned
    int16_t *start;      // with an intermediate region, else null
    int16_t *end;
};
struct GvarGlyph {
    uint16_t tupleVariationCount; // flags in the top four bits
    uint16_t dataOffset;
    GvarTuple *tuples;            // tupleVariationCount & 0x0FFF
};
struct GvarTable {
    uint16_t majorVersion;
    uint16_t minorVersion;
    uint16_t axisCount;
    uint16_t sharedTupleCount;
    uint32_t sharedTuplesOffset;
    uint16_t glyphCount;
    uint16_t flags; // bit 0: 32-bit offsets
    uint32_t glyphVariationDataArrayOffset;
    int16_t *sharedTuples; // sharedTupleCount × axisCount
    uint32_t *offsets;     // glyphCount + 1, in bytes from the data array
    GvarGlyph *glyphs;     // glyphCount, cleared
};
SfntStatus SfntExtIntGvar(const uint8_t *bytes, GvarTable **out, uint32_t length);
void SfntFreeGvar(GvarTable **table);

// 'fvar' in the published layout.
struct FvarAxis {
    uint32_t axisTag;
    int32_t minValue, defaultValue, maxValue; // 16.16
    uint16_t flags;
    uint16_t nameID;
};
struct FvarInstance {
    uint16_t nameID;
    uint16_t flags;
    int32_t *coordinates;      // axisCount, sign-extended
    uint16_t postScriptNameID; // 0xFFFF when the record has none
    bool hasPostScriptName;
};
struct FvarTable {
    uint32_t version;
    uint16_t offsetToData;
    uint16_t countSizePairs;
    uint16_t axisCount, axisSize;
    uint16_t instanceCount, instanceSize;
    // Bytes per instance coordinate (1, 2 or 4; 0 when none is read).
    uint16_t coordinateSize;
    FvarAxis *axes;
    FvarInstance *instances; // cleared
};
SfntStatus SfntExtIntFvar(const uint8_t *bytes, FvarTable **out, uint32_t length);
void SfntFreeFvar(FvarTable **table);

// The listers: the font and the listing path in, a status out (0, 10, 40,
// the reader's status, or the missing-table status given).
uint16_t ttdumpBsln(SfntFont *font, const char *path); // 27
uint16_t ttdumpFdsc(SfntFont *font, const char *path); // 28
uint16_t ttdumpFeat(SfntFont *font, const char *path); // 29
uint16_t ttdumpJust(SfntFont *font, const char *path); // 41
uint16_t ttdumpLcar(SfntFont *font, const char *path); // 39
uint16_t ttdumpOpbd(SfntFont *font, const char *path); // 38
uint16_t ttdumpProp(SfntFont *font, const char *path); // 34
uint16_t ttdumpTrak(SfntFont *font, const char *path); // 33
uint16_t ttdumpMort(SfntFont *font, const char *path); // 25
uint16_t ttdumpCvar(SfntFont *font, const char *path); // 31
uint16_t ttdumpGvar(SfntFont *font, const char *path); // 33
uint16_t ttdumpFvar(SfntFont *font, const char *path); // 33
uint16_t ttdumpVhea(SfntFont *font, const char *path); // 36
uint16_t ttdumpVmtx(SfntFont *font, const char *path); // 35 'vmtx', 36 'vhea', 5 'maxp'
// The lookup table of a non-contextual 'mort' subtable, with the numbers of
// each glyph of a format 6 table.
uint16_t ttdumpMortLookupTable(SfntFont *font, FILE *file, const char *path, const AatLookupTable *table,
                               uint16_t valueCount);
// A new listing of the title block and every table above but 'mort', one
// after the other; each lister's failure is a line on standard output.
uint16_t ttdumpAatListAll(SfntFont *font, const char *path);

// Adds the listers above to the table from tag to lister.
void ttdumpAatRegisterListers();
