#pragma once
// Flattened lists of the GPOS and GSUB lookup types: one entry per covered
// glyph, pair, anchor holder, rule or ligature, in the order of the walkers
// of layoutwalkers.h. The rules of layoutlists.h hold here too: snapshots,
// zero-filled arrays, each list released only by its own free, and on
// failure the caller holds an empty list (or, for the lists allocated as a
// whole, a null pointer). Statuses: 7002 without memory, or that of a device
// table expansion (7006).
#include "layoutlists.h"

#include <cstdint>

// Format 0 when the anchor is absent; anchorPoint is 65535 outside format 2,
// the device lists are empty outside format 3.
struct LayoutAnchorEntry {
    uint16_t anchorFormat;
    int16_t xCoordinate;
    int16_t yCoordinate;
    DeviceDeltaList xDevice;
    DeviceDeltaList yDevice;
    uint16_t anchorPoint;
};

struct ClassAnchor {
    uint16_t classValue;
    LayoutAnchorEntry anchor;
};

// The anchors of one base glyph or of one ligature component.
struct ClassAnchorList {
    uint32_t count;
    ClassAnchor *entries;
};

// The values are unpacked by the list's value format; device words are the
// references as the packed record holds them, numbers of the tables in the
// subtable's store, which the list points to (not owned).
struct GPOSLut1GIDValue {
    uint16_t glyph;
    ValueRecord values;
};

struct GPOSLut1GIDValueList {
    uint32_t count;
    uint16_t ValueFormat; // 0 for a format other than 1 and 2
    uint16_t PosFormat;
    GPOSLut1GIDValue *entries;
    const ValueDeviceStore *devices;
};

// Glyphs for format 1, classes for format 2.
struct GPOSLut2Pair {
    uint16_t first;
    ValueRecord values1;
    uint16_t second;
    ValueRecord values2;
};

struct GPOSLut2PairList {
    uint32_t count;
    uint16_t ValueFormat1;
    uint16_t ValueFormat2;
    GPOSLut2Pair *entries;
    const ValueDeviceStore *devices;
};

struct GPOSLut3Entry {
    uint16_t glyph;
    LayoutAnchorEntry entryAnchor;
    LayoutAnchorEntry exitAnchor;
};

struct GPOSLut3List {
    uint16_t count;
    GPOSLut3Entry *entries;
};

struct GPOSMarkArrayEntry {
    uint16_t glyph;
    uint16_t classValue;
    LayoutAnchorEntry anchor;
};

struct GPOSMarkArrayList {
    uint32_t count;
    GPOSMarkArrayEntry *entries;
};

struct GPOSBaseArrayEntry {
    uint16_t glyph;
    ClassAnchorList anchors; // one per class, absent ones of format 0
};

struct GPOSBaseArrayList {
    uint32_t count;
    GPOSBaseArrayEntry *entries;
};

struct GPOSLigArrayEntry {
    uint16_t glyph;
    uint32_t componentCount;
    ClassAnchorList *components; // the present anchors only
};

struct GPOSLigArrayList {
    uint32_t count;
    GPOSLigArrayEntry *entries;
};

struct LookupRecordList {
    uint16_t count;
    SequenceLookupRecord *records;
};

// classes: place 0 the class set's index (the first glyph's class), then the
// rule's input classes.
struct ContextRule {
    CoverageIndexList classes;
    LookupRecordList lookups;
};

struct ContextRuleList {
    uint32_t count;
    ContextRule *entries;
};

// Backtrack classes as stored, not reversed; input as in ContextRule.
struct ChainContextRule {
    CoverageIndexList backtrack;
    CoverageIndexList input;
    CoverageIndexList lookahead;
    LookupRecordList lookups;
};

struct ChainContextRuleList {
    uint32_t count;
    ChainContextRule *entries;
};

struct ChainContextFmt3Lists {
    CoverageIndexListList Backtrack;
    CoverageIndexListList Input;
    CoverageIndexListList Lookahead;
    uint16_t LookupCount;
    SequenceLookupRecord *lookupRecords;
};

struct GSUBLut1GIDSUB {
    uint16_t glyph;
    uint16_t substitute;
};

struct GSUBLut1GIDSUBList {
    uint32_t count;
    GSUBLut1GIDSUB *entries;
};

// components: the covered first glyph, then the further ones as stored.
struct GSUBLut4Ligature {
    uint16_t LigGlyph;
    uint16_t CompCount;
    uint16_t *components;
};

struct GSUBLut4LigatureList {
    uint32_t count;
    GSUBLut4Ligature *entries;
};

// The builders below that take the address of a list pointer allocate the
// list record itself, also for a null model record (then empty).
SfntStatus GPOSLut1GIDValueListAlloc(const SubTableStruct *sub, GPOSLut1GIDValueList **out);
void GPOSLut1GIDValueListFree(GPOSLut1GIDValueList **list);

SfntStatus GPOSLut2PairListAlloc(const void *subtable, uint16_t format, GPOSLut2PairList **out);
void GPOSLut2PairListFree(GPOSLut2PairList **list);
// Index of the first entry with these two values, or -1.
int32_t GPOSLut2PairListFind(const GPOSLut2PairList *list, uint16_t first, uint16_t second);

SfntStatus GPOSLut3ListAlloc(const CursivePosSubtable *subtable, GPOSLut3List **out);
void GPOSLut3ListFree(GPOSLut3List **list);

SfntStatus GPOSMarkArrayListAlloc(const CoverageTable *markCoverage, const MarkArrayTable *marks,
                                  GPOSMarkArrayList **out);
void GPOSMarkArrayListFree(GPOSMarkArrayList **list);

SfntStatus GPOSBaseArrayListAlloc(const CoverageTable *baseCoverage, uint16_t classCount, const BaseArrayTable *bases,
                                  GPOSBaseArrayList **out);
void GPOSBaseArrayListFree(GPOSBaseArrayList **list);

SfntStatus GPOSLigArrayListAlloc(const CoverageTable *ligatureCoverage, uint16_t classCount,
                                 const LigatureArrayTable *ligatures, GPOSLigArrayList **out);
void GPOSLigArrayListFree(GPOSLigArrayList **list);

// A null subtable leaves out untouched.
SfntStatus GPOSLut7Fmt2ContextRuleListAlloc(const ContextFormat2Subtable *subtable, ContextRuleList *out);
SfntStatus GSUBLut5Fmt2ContextRuleListAlloc(const ContextFormat2Subtable *subtable, ContextRuleList *out);
void ContextRuleListFree(ContextRuleList *list);

SfntStatus GPOSLut8Fmt2ChainContextRuleListAlloc(const ChainContextFormat2Subtable *subtable, ChainContextRuleList *out);
SfntStatus GSUBLut6Fmt2ChainContextRuleListAlloc(const ChainContextFormat2Subtable *subtable, ChainContextRuleList *out);
void ChainContextRuleListFree(ChainContextRuleList *list);

SfntStatus GPOSLut8Fmt3ChainContextAlloc(const ChainContextPosFormat3Subtable *subtable, ChainContextFmt3Lists *out);
SfntStatus GSUBLut6Fmt3ChainContextAlloc(const ChainContextSubstFormat3Subtable *subtable, ChainContextFmt3Lists *out);
void ChainContextFmt3Free(ChainContextFmt3Lists *lists);
// Frees each of count lists and then the array.
void ChainContextFmt3ArrayFree(uint32_t count, ChainContextFmt3Lists **array);

SfntStatus GSUBLut1GIDSUBListAlloc(const SubTableStruct *sub, GSUBLut1GIDSUBList **out);
void GSUBLut1GIDSUBListFree(GSUBLut1GIDSUBList **list);

SfntStatus GSUBLut4LigatureListAlloc(const LigatureSubstSubtable *subtable, GSUBLut4LigatureList **out);
void GSUBLut4LigatureListFree(GSUBLut4LigatureList **list);
