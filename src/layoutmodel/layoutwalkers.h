#pragma once
// Walkers over the layout model: each visits every element of a coverage,
// class definition, device table or subtable in a fixed order and hands it
// to a callback with one opaque target (the list being built). The counters
// say in advance how many elements a walk reports, so that a list is
// allocated once with its exact size.
#include "layoutmodel.h"
#include "sfntstatus.h"

#include <cstdint>

// A packed value record holds one int16_t per bit set in the low eight bits
// of its value format; nothing is done for a null record or array.
void ValueRecordUnpack(ValueRecord *record, uint16_t valueFormat, const int16_t *packed);
void ValueRecordPack(int16_t *packed, uint16_t valueFormat, const ValueRecord *record);

// The glyph at a coverage index, quietly 65535 (no real glyph) for an index
// outside, where GetSingleCoverageValue prints a line.
uint16_t LayoutCoverageGlyphAt(const CoverageTable *coverage, uint32_t index);

typedef void (*LayoutGlyphCallback)(void *target, uint16_t glyph);
typedef void (*LayoutGlyphClassCallback)(void *target, uint16_t glyph, uint16_t classValue);
typedef void (*LayoutDeltaCallback)(void *target, uint16_t size, int8_t delta);
typedef void (*LayoutValueCallback)(void *target, uint16_t glyph, uint16_t valueFormat, const int16_t *packed);
typedef void (*LayoutPairCallback)(void *target, uint16_t first, uint16_t valueFormat1, const int16_t *packed1,
                                   uint16_t second, uint16_t valueFormat2, const int16_t *packed2);
// Device tables are null outside format 3, anchorPoint 65535 outside format 2.
typedef SfntStatus (*LayoutAnchorCallback)(void *target, uint16_t classValue, const AnchorTable *anchor,
                                           uint16_t anchorPoint);
typedef void (*LayoutSubstCallback)(void *target, uint16_t glyph, uint16_t substitute);
typedef SfntStatus (*LayoutLigatureCallback)(void *target, uint16_t ligatureGlyph, uint16_t firstComponent,
                                             uint16_t furtherCount, const uint16_t *furtherComponents);
typedef SfntStatus (*LayoutClassRuleCallback)(void *target, uint16_t glyphCount, uint16_t setIndex,
                                              const uint16_t *inputClasses, uint16_t lookupCount);
typedef SfntStatus (*LayoutChainClassRuleCallback)(void *target, const ChainContextClassRule *rule, uint16_t setIndex);
typedef SfntStatus (*LayoutLookupRecordCallback)(void *target, uint16_t sequenceIndex, uint16_t lookupListIndex);

// Format 2 ranges in stored order; a range ending at 65535 ends there.
void LayoutWalkCoverage(const CoverageTable *coverage, void *target, LayoutGlyphCallback callback);
// Glyphs whose class lies in lowest..highest; format is the word kept beside
// the definition and must match the record's own.
void LayoutWalkClassDef(const ClassDefTable *classDef, uint16_t format, uint16_t lowest, uint16_t highest,
                        void *target, LayoutGlyphClassCallback callback);
// 7006 for a delta format other than 1 to 3 when the table has sizes.
SfntStatus LayoutWalkDeviceDeltas(const DeviceTable *device, void *target, LayoutDeltaCallback callback);
SfntStatus LayoutWalkSinglePos(const SubTableStruct *sub, void *target, LayoutValueCallback callback);
// Format 2 reports class pairs in row order.
SfntStatus LayoutWalkPairPos(const void *subtable, uint16_t format, void *target, LayoutPairCallback callback);
// Classes whose anchor offset is not 0; the first non-zero status ends the walk.
SfntStatus LayoutWalkAnchors(uint16_t classCount, const ComponentRecord *component, void *target,
                             LayoutAnchorCallback callback);
SfntStatus LayoutWalkSingleSubst(const SubTableStruct *sub, void *target, LayoutSubstCallback callback);
SfntStatus LayoutWalkLigatures(const LigatureSubstSubtable *subtable, void *target, LayoutLigatureCallback callback);
// Records are reported after their rule, only when the rule's callback gave 0.
SfntStatus LayoutWalkContextClassRules(uint16_t setCount, const ContextClassSet *sets, void *target,
                                       LayoutClassRuleCallback ruleCallback,
                                       LayoutLookupRecordCallback recordCallback);
SfntStatus LayoutWalkChainContextClassRules(uint16_t setCount, const ChainContextClassSet *sets, void *target,
                                            LayoutChainClassRuleCallback ruleCallback,
                                            LayoutLookupRecordCallback recordCallback);

// 0 without delta words; a 32-bit result so that an end below the start
// shows as a count that no list can hold.
uint32_t DeviceTableSizeCount(const DeviceTable *device);
uint32_t SinglePosEntryCount(const SubTableStruct *sub);
uint32_t PairPosEntryCount(const void *subtable, uint16_t format);
uint32_t SingleSubstEntryCount(const SubTableStruct *sub);
uint32_t LigatureEntryCount(const LigatureSubstSubtable *subtable);

// Dynamic-array accessors (dynarray.h) of member 0. layoutArray36Enum: the
// pair entries of a GPOSLut2PairList, ordered by first and then second
// value, as glyph names when the compare context is a SidTable.
// layoutArray8Enum: the lists of a CoverageIndexListList, whose glyph arrays
// are its child member 0. Element sizes are the records' own, and a
// write-back of a count the owner's field cannot hold is refused (null).
struct dynArray;
dynArray *layoutArray36Enum(void *owner, int index, dynArray *d, int mode);
dynArray *layoutArray8Enum(void *owner, int index, dynArray *d, int mode);
