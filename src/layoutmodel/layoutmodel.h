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
// the format (DeviceDeltaWordCount). Null when there are none. A variation
// index (deltaFormat 0x8000) holds its outer and inner index in startSize and
// endSize and no words.
struct DeviceTable {
    uint16_t startSize;
    uint16_t endSize;
    uint16_t deltaFormat;
    uint16_t *deltaValues;
};

// An anchor; the device tables exist in format 3 only (always both there,
// all zero where the offset is 0).
struct AnchorTable {
    uint16_t anchorFormat;
    int16_t xCoordinate;
    int16_t yCoordinate;
    uint16_t anchorPoint; // format 2
    uint16_t xDeviceOffset; // format 3, from the anchor
    uint16_t yDeviceOffset;
    DeviceTable *xDevice;
    DeviceTable *yDevice;
};

struct SequenceLookupRecord {
    uint16_t sequenceIndex;
    uint16_t lookupListIndex;
};

// A value record is held packed: one int16_t per bit set in the low eight
// bits of its value format, in bit order. This is the unpacked form. The four
// device words are keys into the subtable's ValueDeviceStore.
struct ValueRecord {
    int16_t xPlacement;
    int16_t yPlacement;
    int16_t xAdvance;
    int16_t yAdvance;
    int16_t xPlaDevice;
    int16_t yPlaDevice;
    int16_t xAdvDevice;
    int16_t yAdvDevice;
};

// ---- Scripts ----

struct LangSysTable {
    uint16_t lookupOrderOffset;
    uint16_t requiredFeatureIndex; // 0xFFFF = none
    uint16_t featureIndexCount;
    uint16_t *featureIndices;
};

struct LangSysRecord {
    uint32_t langSysTag;
    uint16_t langSysOffset; // from the script table
    LangSysTable langSys;
};

struct ScriptTable {
    uint16_t defaultLangSysOffset; // 0 = none
    uint16_t langSysCount;
    LangSysRecord *langSysRecords;
    LangSysTable defaultLangSys; // all zero without a default
};

struct ScriptRecord {
    uint32_t scriptTag;
    uint16_t scriptOffset; // from the script list
    ScriptTable script;
};

struct ScriptListTable {
    uint16_t scriptCount;
    ScriptRecord *scriptRecords;
};

// ---- Features ----

// One group is filled by the feature tag ('cv01'..'cv99', 'size',
// 'ss01'..'ss20'); the others stay zero.
struct FeatureParams {
    // character variant
    uint16_t format;
    uint16_t featUiLabelNameId;
    uint16_t featUiTooltipTextNameId;
    uint16_t sampleTextNameId;
    uint16_t numNamedParameters;
    uint16_t firstParamUiLabelNameId;
    uint16_t charCount;
    uint32_t *characters; // charCount 24-bit code points
    // optical size
    uint16_t designSize;
    uint16_t subfamilyIdentifier;
    uint16_t subfamilyNameId;
    uint16_t rangeStart;
    uint16_t rangeEnd;
    // stylistic set
    uint16_t version;
    uint16_t uiNameId;
};

struct FeatureRecord {
    uint32_t featureTag;
    uint16_t featureOffset; // from the feature list
    uint16_t featureParamsOffset; // from the feature table; 0 = none
    FeatureParams featureParams;
    uint16_t lookupIndexCount;
    uint16_t *lookupListIndices;
};

struct FeatureListTable {
    uint16_t featureCount;
    FeatureRecord *featureRecords;
};

// ---- Lookups ----

// subtable points to the record that (table, lookup type, SubstFormat)
// selects in the format table (layoutformats.h); null when none was decoded.
struct SubTableStruct {
    uint16_t subtableOffset; // from the lookup table
    uint16_t SubstFormat;
    void *subtable;
};

struct LookupTable {
    uint16_t lookupType;
    uint16_t lookupFlag;
    uint16_t markFilteringSet; // only with lookupFlag bit 0x0010
    uint16_t subTableCount;
    SubTableStruct *subTables;
};

struct LookupListTable {
    uint16_t lookupCount;
    uint16_t *lookupOffsets; // from the lookup list
    LookupTable *lookups;
};

// The FeatureVariations of a version 1.1 table are kept as the bytes read:
// every offset inside them is relative to their own start, so they can be
// written back as they are behind the other parts. featureVariationsKept is
// 0 when the table had none (version 1.0 or offset 0), 1 when the bytes are
// held, 2 when an offset was present but the bytes could not be kept.
struct LayoutTable {
    uint32_t version;
    uint16_t scriptListOffset;
    ScriptListTable scriptList;
    uint16_t featureListOffset;
    FeatureListTable featureList;
    uint16_t lookupListOffset;
    LookupListTable lookupList;
    uint32_t featureVariationsOffset; // as read; 0 = none
    uint32_t featureVariationsLength;
    uint8_t *featureVariations;
    uint16_t featureVariationsKept;
};

// ---- GPOS subtables ----

// The device tables that the device words of a subtable's value records
// refer to: a word holds the number of its table here, counting from 1 (0
// for none), each table read once however many words named it. The encoder
// writes the tables behind the records and points the words at them.
struct ValueDeviceStore {
    uint16_t count;
    DeviceTable *devices; // count
    // Non-zero words as read whose table would lie past the table's end: no
    // bytes to keep, so they hold 0, and the reader is told.
    uint32_t pastEnd;
};

struct SinglePosSubtable {
    uint16_t coverageOffset;
    CoverageTable *coverage;
    uint16_t valueFormat;
    uint16_t valueCount; // format 2 only
    // Format 1: one entry; format 2: valueCount entries, one per coverage
    // index (entries beyond the coverage's glyphs stay null).
    int16_t **valueRecords;
    ValueDeviceStore devices;
};

// A separately allocated holder of one packed value record.
struct ValueRecordCell {
    int16_t *values;
};

struct PairValueRecord {
    uint16_t secondGlyph;
    ValueRecordCell *value1; // under valueFormat1
    ValueRecordCell *value2; // under valueFormat2
};

struct PairSetTable {
    uint16_t pairValueCount;
    PairValueRecord *pairValueRecords;
};

struct PairPosFormat1Subtable {
    uint16_t coverageOffset;
    CoverageTable *coverage;
    uint16_t valueFormat1;
    uint16_t valueFormat2;
    uint16_t pairSetCount;
    uint16_t *pairSetOffsets;
    PairSetTable *pairSets;
    ValueDeviceStore devices;
};

struct Class2Record {
    int16_t *value1; // null when valueFormat1 is 0
    int16_t *value2; // null when valueFormat2 is 0
};

struct PairPosFormat2Subtable {
    uint16_t format; // 2
    uint16_t coverageOffset;
    CoverageTable *coverage;
    uint16_t valueFormat1;
    uint16_t valueFormat2;
    uint16_t classDef1Offset;
    uint16_t classDef2Offset;
    uint16_t class1Count;
    uint16_t class2Count;
    Class2Record **class1Records; // class1Count arrays of class2Count
    uint16_t classDef1Format;
    ClassDefTable *classDef1;
    uint16_t classDef2Format;
    ClassDefTable *classDef2;
    ValueDeviceStore devices;
};

struct EntryExitRecord {
    uint16_t entryAnchorOffset; // from the subtable; 0 = none
    uint16_t exitAnchorOffset;
    AnchorTable entryAnchor;
    AnchorTable exitAnchor;
};

struct CursivePosSubtable {
    uint16_t format; // 1
    uint16_t coverageOffset;
    CoverageTable coverage;
    uint16_t entryExitCount;
    EntryExitRecord *entryExitRecords;
};

struct MarkRecord {
    uint16_t markClass;
    uint16_t markAnchorOffset; // from the mark array
    AnchorTable markAnchor;
};

struct MarkArrayTable {
    uint16_t MarkCount;
    MarkRecord *markRecords;
};

struct BaseAnchorRecord {
    uint16_t anchorOffset; // from the base array; 0 = none
    AnchorTable anchor;
};

struct BaseArrayTable {
    uint16_t BaseCount;
    BaseAnchorRecord **baseRecords; // BaseCount arrays of classCount
};

// Mark-to-base and mark-to-mark (the base fields then hold the second marks).
struct MarkBasePosSubtable {
    uint16_t markCoverageOffset;
    CoverageTable *markCoverage;
    uint16_t baseCoverageOffset;
    CoverageTable *baseCoverage;
    uint16_t classCount;
    uint16_t markArrayOffset;
    uint16_t baseArrayOffset;
    MarkArrayTable markArray;
    BaseArrayTable baseArray;
};

struct ComponentRecord {
    uint16_t *ligatureAnchorOffsets; // classCount, from the attach table
    AnchorTable *ligatureAnchors; // classCount
};

struct LigatureAttachTable {
    uint16_t componentCount;
    ComponentRecord *componentRecords;
};

struct LigatureArrayTable {
    uint16_t LigCount;
    uint16_t *ligatureAttachOffsets; // from the ligature array
    LigatureAttachTable *ligatureAttaches;
};

struct MarkLigPosSubtable {
    uint16_t markCoverageOffset;
    CoverageTable *markCoverage;
    uint16_t ligatureCoverageOffset;
    CoverageTable *ligatureCoverage;
    uint16_t classCount;
    uint16_t markArrayOffset;
    uint16_t ligatureArrayOffset;
    MarkArrayTable markArray;
    LigatureArrayTable ligatureArray;
};

struct ChainContextPosFormat3Subtable {
    uint16_t format; // 3
    uint16_t backtrackGlyphCount;
    uint16_t *backtrackCoverageOffsets; // null when 0
    CoverageTable *backtrackCoverages; // null when 0
    uint16_t inputGlyphCount;
    uint16_t *inputCoverageOffsets;
    CoverageTable *inputCoverages;
    uint16_t lookaheadGlyphCount;
    uint16_t *lookaheadCoverageOffsets;
    CoverageTable *lookaheadCoverages;
    uint16_t posCount;
    SequenceLookupRecord *posLookupRecords;
};

// ---- Context records shared by GPOS and GSUB (format 2) ----

struct ContextClassRule {
    uint16_t glyphCount; // including the first glyph
    uint16_t lookupCount;
    uint16_t *inputClasses; // glyphCount - 1
    SequenceLookupRecord *lookupRecords;
};

struct ContextClassSet {
    uint16_t ruleCount;
    uint16_t *ruleOffsets; // from the class set
    ContextClassRule *rules;
};

struct ContextFormat2Subtable {
    uint16_t format; // 2
    uint16_t coverageOffset;
    CoverageTable *coverage;
    uint16_t classDefOffset;
    uint16_t classDefFormat;
    ClassDefTable *classDef;
    uint16_t classSetCount;
    uint16_t *classSetOffsets;
    ContextClassSet *classSets;
};

struct ChainContextClassRule {
    uint16_t backtrackGlyphCount;
    uint16_t *backtrackClasses; // null when 0
    uint16_t inputGlyphCount; // including the first glyph
    uint16_t *inputClasses; // inputGlyphCount - 1, null below 2
    uint16_t lookaheadGlyphCount;
    uint16_t *lookaheadClasses; // null when 0
    uint16_t lookupCount;
    SequenceLookupRecord *lookupRecords;
};

struct ChainContextClassSet {
    uint16_t ruleCount;
    uint16_t *ruleOffsets;
    ChainContextClassRule *rules;
};

// A class definition whose offset is 0 has format 0 and a null pointer.
struct ChainContextFormat2Subtable {
    uint16_t format; // 2
    uint16_t coverageOffset;
    CoverageTable *coverage;
    uint16_t backtrackClassDefOffset;
    uint16_t backtrackClassDefFormat;
    ClassDefTable *backtrackClassDef;
    uint16_t inputClassDefOffset;
    uint16_t inputClassDefFormat;
    ClassDefTable *inputClassDef;
    uint16_t lookaheadClassDefOffset;
    uint16_t lookaheadClassDefFormat;
    ClassDefTable *lookaheadClassDef;
    uint16_t chainClassSetCount;
    uint16_t *chainClassSetOffsets;
    ChainContextClassSet *chainClassSets;
};

// The record of an extension lookup's subtable (GPOS 9, GSUB 7) until the
// extensions are resolved; the inner subtableOffset is 0.
struct ExtensionSubtable {
    uint16_t extensionLookupType;
    uint32_t extensionOffset; // from the extension subtable
    SubTableStruct *subtable;
};

// ---- GSUB subtables ----

struct SingleSubstFormat1Subtable {
    uint16_t coverageOffset;
    CoverageTable coverage;
    int16_t deltaGlyphId;
};

struct SingleSubstFormat2Subtable {
    uint16_t coverageOffset;
    CoverageTable coverage;
    uint16_t glyphCount;
    uint16_t *substituteGlyphIds;
};

struct SequenceTable {
    uint16_t glyphCount;
    uint16_t *substituteGlyphIds; // null when 0
};

struct MultipleSubstSubtable {
    uint16_t format; // 1
    uint16_t coverageOffset;
    CoverageTable coverage;
    uint16_t sequenceCount;
    uint16_t *sequenceOffsets;
    SequenceTable *sequences;
};

struct AlternateSetTable {
    uint16_t glyphCount;
    uint16_t *alternateGlyphIds;
};

struct AlternateSubstSubtable {
    uint16_t coverageOffset;
    CoverageTable *coverage;
    uint16_t alternateSetCount;
    uint16_t *alternateSetOffsets;
    AlternateSetTable *alternateSets;
};

struct LigatureTable {
    uint16_t ligatureGlyph;
    uint16_t componentCount; // including the first component
    uint16_t *componentGlyphIds; // componentCount - 1 used, room for componentCount
};

struct LigatureSetTable {
    uint16_t ligatureCount;
    uint16_t *ligatureOffsets; // from the ligature set
    LigatureTable *ligatures;
};

struct LigatureSubstSubtable {
    uint16_t coverageOffset;
    CoverageTable *coverage;
    uint16_t ligatureSetCount;
    uint16_t *ligatureSetOffsets;
    LigatureSetTable *ligatureSets;
};

// Unlike its GPOS twin no leading copy of the format.
struct ChainContextSubstFormat3Subtable {
    uint16_t backtrackGlyphCount;
    uint16_t *backtrackCoverageOffsets;
    CoverageTable *backtrackCoverages; // null when 0
    uint16_t inputGlyphCount;
    uint16_t *inputCoverageOffsets;
    CoverageTable *inputCoverages;
    uint16_t lookaheadGlyphCount;
    uint16_t *lookaheadCoverageOffsets;
    CoverageTable *lookaheadCoverages;
    uint16_t substCount;
    SequenceLookupRecord *substLookupRecords;
};

// Reverse chaining contextual single substitution (GSUB 8, format 1): one
// input glyph, its context as coverages (backtrack in stored order, the
// nearest glyph first) and one substitute per input coverage index.
struct ReverseChainSingleSubstSubtable {
    uint16_t coverageOffset;
    CoverageTable *coverage;
    uint16_t backtrackGlyphCount;
    uint16_t *backtrackCoverageOffsets; // null when 0
    CoverageTable *backtrackCoverages; // null when 0
    uint16_t lookaheadGlyphCount;
    uint16_t *lookaheadCoverageOffsets;
    CoverageTable *lookaheadCoverages;
    uint16_t glyphCount;
    uint16_t *substituteGlyphIds; // null when 0
};

// ---- Subtables kept as read ----

// A context subtable of a format the model does not break up (GPOS 7 and
// GSUB 5 formats 1 and 3, GPOS 8 and GSUB 6 format 1): its bytes from the
// format word to the end of the furthest part it references. Every offset
// inside is relative to the subtable or to a part behind it, so the block is
// written back as it is. The lookup records are copies of those in the
// bytes, for the check of the lookup graph; changing them changes nothing
// that is written.
struct RawSubtable {
    uint16_t format;
    uint32_t length;
    uint8_t *bytes; // length
    uint32_t lookupRecordCount;
    SequenceLookupRecord *lookupRecords; // null when 0
};
