#pragma once
// The listings of GSUB, GPOS and VORG, down to every subtable with glyph
// names, and the nested listers of their parts. Listers take the font and the
// path of a listing file that already holds the title block, append to it,
// and return 0, 10 (file not openable), 40 (close failed), the decoder's
// status, or 48 (no GPOS) / 49 (no GSUB).
#include "layoutmodel.h"

#include <cstdint>
#include <cstdio>

struct SfntFont;

// The program-wide table of 65536 glyph names of 32 bytes that the layout
// listings print from; filled by the font node before a GDEF, GPOS or GSUB
// listing and freed after it. A glyph id outside it prints as "?".
extern char (*ttdumpGlyphNames)[32];

uint16_t ttdumpGSUB(SfntFont *font, const char *path);
uint16_t ttdumpGPOS(SfntFont *font, const char *path);
uint16_t ttdumpVORG(SfntFont *font, const char *path);
// GPOS with its feature and lookup lists apart, then GDEF and VORG in short.
uint16_t ttdumpGPOSCombined(SfntFont *font, const char *path);

// ---- The frame ----
void dumpScriptList(const ScriptListTable *list, FILE *f);
void dumpScriptTable(const ScriptTable *script, FILE *f);
void dumpLangSysTable(const LangSysTable *langSys, FILE *f);
void dumpDefaultLangSysTable(const LangSysTable *langSys, FILE *f);
void dumpGposFeatureList(const FeatureListTable *features, const LookupListTable *lookups, FILE *f);
void dumpGsubFeatureList(const FeatureListTable *features, const LookupListTable *lookups, FILE *f);
uint16_t dumpFeatureParams(uint32_t tag, const FeatureParams *params, int indent, FILE *f);
void dumpGposFeatureLookups(const FeatureRecord *feature, const LookupListTable *lookups, FILE *f);
void dumpGsubFeatureLookups(const FeatureRecord *feature, const LookupListTable *lookups, FILE *f);
void dumpGsubLookupList(const LookupListTable *lookups, FILE *f);
void dumpGposLookupList(const LookupListTable *lookups, FILE *f);
void dumpGsubLookup(const LookupTable *lookup, FILE *f);
void dumpGposLookup(const LookupTable *lookup, FILE *f);
void dumpFeatureListTable(const FeatureListTable *features, FILE *f);
void dumpFeatureTable(const FeatureRecord *feature, FILE *f);
// Four characters and a NUL into out.
void featureRecordTagString(const FeatureRecord *records, int n, char *out);

// ---- Coverage, class definition, device and anchor ----
void dumpCoverageTable(const CoverageTable *coverage, FILE *f, int indent);
void dumpCoverageTableIndent8(const CoverageTable *coverage, FILE *f);
uint16_t dumpClassDefinitionTableIndent(uint16_t format, const ClassDefTable *classDef, FILE *f, int indent);
uint16_t dumpClassDefinitionTableFixed(uint16_t format, const ClassDefTable *classDef, FILE *f);
uint16_t dumpChainContextClassDefTab(const ClassDefTable *classDef, FILE *f, int indent);
uint16_t dumpDeviceTable(const DeviceTable *device, FILE *f, int indent);
void dumpAnchorTable(const AnchorTable *anchor, FILE *f, int indent);

// ---- GSUB subtables ----
void dumpSingleSubstSubTab(const SubTableStruct *sub, FILE *f);
void dumpMultipleSubstSubTab(const SubTableStruct *sub, FILE *f);
void dumpSequenceTable(const SequenceTable *sequence, FILE *f);
uint16_t dumpAlternateSubstSubTab(const SubTableStruct *sub, FILE *f);
uint16_t dumpLigatureSubstSubTab(const SubTableStruct *sub, FILE *f);
uint16_t dumpChainContextSubstSubTab(const SubTableStruct *sub, FILE *f);
void dumpExtensionSubstSubTab(const SubTableStruct *sub, FILE *f);

// ---- GPOS subtables ----
uint16_t dumpSingleAdjPosSubTab(const SubTableStruct *sub, FILE *f);
uint16_t dumpPairPosSubTab(const SubTableStruct *sub, FILE *f);
uint16_t dumpCursivePosSubTab(const SubTableStruct *sub, FILE *f);
uint16_t dumpMarkToBaseSubTab(const SubTableStruct *sub, FILE *f);
uint16_t dumpMarkToLigatureSubTab(const SubTableStruct *sub, FILE *f);
uint16_t dumpExtensionPosSubTab(const SubTableStruct *sub, FILE *f);
void dumpValueRecord(FILE *f, const char *prefix, uint16_t valueFormat, const int16_t *values);

// ---- Contextual and chaining rules ----
uint16_t dumpContextPosSubTab(const SubTableStruct *sub, FILE *f);
uint16_t dumpContextSubstSubTab(const SubTableStruct *sub, FILE *f);
uint16_t dumpPosClassSetTab(const ContextClassSet *set, FILE *f, int indent);
uint16_t dumpSubClassSetTab(const ContextClassSet *set, FILE *f, int indent);
uint16_t dumpPosClassRuleTab(const ContextClassRule *rule, FILE *f, int indent);
uint16_t dumpSubClassRuleTab(const ContextClassRule *rule, FILE *f, int indent);
uint16_t dumpChainContextPosSubTab(const SubTableStruct *sub, FILE *f);
uint16_t dumpChainPosClassSetTab(const ChainContextClassSet *set, FILE *f, int indent);
uint16_t dumpChainPosClassRuleSubTab(const ChainContextClassRule *rule, FILE *f, int indent);
uint16_t dumpChainContextSubstFormat2SubTab(const ChainContextFormat2Subtable *table, FILE *f, int indent);
uint16_t dumpChainSubClassSetSubTab(const ChainContextClassSet *set, int n, FILE *f, int indent);
uint16_t dumpChainSubClassRuleSubTab(const ChainContextClassRule *rule, int n, FILE *f, int indent);
