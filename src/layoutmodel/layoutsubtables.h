#pragma once
// Per-type subtable decoders and per-format releases that the format table
// (layoutformats.cpp) points to. Callers go through the table; these are not
// entry points of their own.
#include "layoutformats.h"

// ---- GPOS decoders (one per lookup type; the format is sub->SubstFormat) ----
SfntStatus fillSinglePosSubtable(LayoutDecodeContext *ctx, size_t offset, SubTableStruct *sub);
SfntStatus fillPairPosSubtable(LayoutDecodeContext *ctx, size_t offset, SubTableStruct *sub);
SfntStatus fillCursivePosSubtable(LayoutDecodeContext *ctx, size_t offset, SubTableStruct *sub);
SfntStatus fillMarkToBaseSubTab(LayoutDecodeContext *ctx, size_t offset, SubTableStruct *sub);
SfntStatus fillMarkToLigatureSubTab(LayoutDecodeContext *ctx, size_t offset, SubTableStruct *sub);
SfntStatus fillContextualPositioningSubtable(LayoutDecodeContext *ctx, size_t offset, SubTableStruct *sub);
SfntStatus fillChainedContextualPositioningSubtable(LayoutDecodeContext *ctx, size_t offset, SubTableStruct *sub);
SfntStatus fillPosTableExtension(LayoutDecodeContext *ctx, size_t offset, SubTableStruct *sub);

// ---- GSUB decoders ----
SfntStatus fillSingleSubstSubtable(LayoutDecodeContext *ctx, size_t offset, SubTableStruct *sub);
SfntStatus fillMultipleSubstSubtable(LayoutDecodeContext *ctx, size_t offset, SubTableStruct *sub);
SfntStatus fillSubTableAlternate(LayoutDecodeContext *ctx, size_t offset, SubTableStruct *sub);
SfntStatus fillLigatureSubstSubtable(LayoutDecodeContext *ctx, size_t offset, SubTableStruct *sub);
SfntStatus fillContextSubstSubtable(LayoutDecodeContext *ctx, size_t offset, SubTableStruct *sub);
SfntStatus fillChainContextSubstSubtable(LayoutDecodeContext *ctx, size_t offset, SubTableStruct *sub);
SfntStatus fillSubTableExtension(LayoutDecodeContext *ctx, size_t offset, SubTableStruct *sub);
SfntStatus fillReverseChainSingleSubstSubtable(LayoutDecodeContext *ctx, size_t offset, SubTableStruct *sub);

// ---- Context subtables kept as their bytes (GPOS 7/8, GSUB 5/6) ----
SfntStatus fillRawContextFormat1(LayoutDecodeContext *ctx, size_t offset, SubTableStruct *sub);
SfntStatus fillRawContextFormat3(LayoutDecodeContext *ctx, size_t offset, SubTableStruct *sub);
SfntStatus fillRawChainContextFormat1(LayoutDecodeContext *ctx, size_t offset, SubTableStruct *sub);

// ---- Releases (one per record kind) ----
void freeSinglePosSubtable(SubTableStruct *sub);
void freePairPosFormat1Subtable(SubTableStruct *sub);
void freePairPosFormat2Subtable(SubTableStruct *sub);
void freeCursivePosSubtable(SubTableStruct *sub);
void freeMarkBasePosSubtable(SubTableStruct *sub);
void freeMarkLigPosSubtable(SubTableStruct *sub);
void freeContextFormat2Subtable(SubTableStruct *sub);
void freeChainContextFormat2Subtable(SubTableStruct *sub);
void freeChainContextPosFormat3Subtable(SubTableStruct *sub);
void freeChainContextSubstFormat3Subtable(SubTableStruct *sub);
void freeGposExtensionSubtable(SubTableStruct *sub);
void freeGsubExtensionSubtable(SubTableStruct *sub);
void freeSingleSubstFormat1Subtable(SubTableStruct *sub);
void freeSingleSubstFormat2Subtable(SubTableStruct *sub);
void freeMultipleSubstSubtable(SubTableStruct *sub);
void freeAlternateSubstSubtable(SubTableStruct *sub);
void freeLigatureSubstSubtable(SubTableStruct *sub);
void freeReverseChainSingleSubstSubtable(SubTableStruct *sub);
void freeRawSubtable(SubTableStruct *sub);

// ---- Lookup records (the lookups context subtables apply) ----
void contextFormat2LookupRecords(const SubTableStruct *sub, LayoutLookupRecordVisit visit, void *context);
void chainContextFormat2LookupRecords(const SubTableStruct *sub, LayoutLookupRecordVisit visit, void *context);
void chainContextPosFormat3LookupRecords(const SubTableStruct *sub, LayoutLookupRecordVisit visit, void *context);
void chainContextSubstFormat3LookupRecords(const SubTableStruct *sub, LayoutLookupRecordVisit visit, void *context);
void gposExtensionLookupRecords(const SubTableStruct *sub, LayoutLookupRecordVisit visit, void *context);
void gsubExtensionLookupRecords(const SubTableStruct *sub, LayoutLookupRecordVisit visit, void *context);
void rawSubtableLookupRecords(const SubTableStruct *sub, LayoutLookupRecordVisit visit, void *context);

// ---- Shared by the decoders ----

// Decodes the subtable at pos (from the table start) as one of lookupType:
// reads its format into sub->SubstFormat and calls the decoder of its row,
// or prints what the lookup kind says of a format without one.
SfntStatus LayoutDecodeSubtable(LayoutDecodeContext *ctx, size_t pos, uint16_t lookupType, SubTableStruct *sub);
