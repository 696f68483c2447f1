#pragma once
// The feature-file writer: the decoded layout tables of one font written as a
// feature file in the syntax of Adobe's feature compiler, so that a user can
// edit it and compile it back. Lookups are named by their index
// (GPOS_LOOKUP_00007), glyphs by a backslash and their name; a glyph id the
// name array does not reach is written as GID and the id, a glyph whose name
// the syntax cannot say is left out with a loss, a lookup index past the
// lookup list is left out (with a loss where a rule calls it). Reports about the
// tables go into the file as comment lines.
#include "feaclasses.h"
#include "layoutmodel.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

struct BaseTables;
struct GdefTables;
struct NameTable;

// The glyph-name array (one text per glyph id) and its count.
struct FeaGlyphs {
    char **names;
    int32_t count;
};

// Whether the syntax needs a backslash before the name where it stands
// bare: a leading period (but .notdef) or a keyword.
bool feaNameNeedsBackslash(const char *name);
// Whether the compiler reads the name, written with a backslash or bare, as
// this glyph: not one that begins with a digit (read as a number or a CID)
// or a hyphen, nor one with another character than letters, digits, periods
// and underscores (a hyphen makes a range).
bool feaNameSayable(const char *name);
// The same without a word about it.
bool feaGlyphSayable(const FeaGlyphs &glyphs, uint32_t gid);
// Whether the glyph can stand in the file (an id past the names is written
// GID and the id, as ever). One that cannot is left out of every rule and
// class, which the first question about it says as a loss: callers ask
// before they begin a statement.
bool feaGlyphWritable(FILE *file, const FeaGlyphs &glyphs, uint32_t gid);
// Whether every glyph can stand in the file; each is asked, so that every
// loss is said.
bool feaAllWritable(FILE *file, const FeaGlyphs &glyphs, std::initializer_list<uint32_t> gids);
bool feaAllWritable(FILE *file, const FeaGlyphs &glyphs, const uint16_t *list, int32_t count);
// The glyphs of the list that can stand in the file, in order.
std::vector<uint16_t> feaWritableGlyphs(FILE *file, const FeaGlyphs &glyphs, const uint16_t *list, int32_t count);
// Writes the name bare, with a backslash only where the syntax needs one.
void feaPutBareGlyph(FILE *file, const FeaGlyphs &glyphs, uint32_t gid);
// Writes "\name", or "\GID%d" for an id past the names.
void feaPutGlyph(FILE *file, const FeaGlyphs &glyphs, uint32_t gid);
// The name, or "GID%d" in buf for an id past the names.
const char *feaGlyphName(const FeaGlyphs &glyphs, uint32_t gid, char buf[16]);
// Writes the format with "GPOS_LOOKUP_%05d" or "GSUB_LOOKUP_%05d" (kind
// 2 or 1) filled in, or nothing and a line on standard error when the index
// is past the lookup list; false then.
bool feaPutLookup(FILE *file, uint16_t kind, uint32_t index, uint32_t lookupCount, const char *format);
// A report written into the file: "# " before the text.
void feaNote(FILE *file, const char *format, ...) __attribute__((format(printf, 2, 3)));
// A loss: "# " and the text (without line feed) and a line feed into the
// file, and the text into the list of the export that runs.
void feaLoss(FILE *file, const char *format, ...) __attribute__((format(printf, 2, 3)));

// ---- Language systems

struct LangSysPair {
    char script[5];
    char language[5];
};

struct LangSysList {
    uint32_t count;
    LangSysPair *pairs;
};

LangSysList *NewLangSysList();
void FreeLangSysList(LangSysList **list);
void FreeLangSysItems(LangSysList *list);
// The new count, or 0 when the pair was present.
uint32_t AddLangSys(LangSysList *list, const char *script, const char *language);
void collectLanguageSystems(LangSysList *list, const ScriptListTable *scripts);
LangSysList *MergeLangSysLists(const LangSysList *first, const LangSysList *second);
int CompareLangSys(const void *a, const void *b);
void SortLangSysList(LangSysList *list);
bool EqualLangSysLists(const LangSysList *a, const LangSysList *b);
void dumpLanguageSystems2fea(FILE *file, const LangSysList *list);

// ---- Lookup information

struct LookupInfo {
    uint16_t lookupType;
    char typeName[80];
    uint16_t lookupFlag;
    uint16_t subTableCount;
    uint32_t featureTag; // 0: no feature refers to the lookup
    char featureTagText[8];
    uint32_t scriptCount;
    char (*scripts)[5];
};

struct LookupInfoList {
    uint32_t count;
    uint16_t kind; // 1 GSUB, 2 GPOS
    LookupInfo *lookups;
};

LookupInfoList *NewLookupInfo(uint16_t kind, uint32_t count);
void collectLookupInfo(const FeatureListTable *features, const LookupListTable *lookups,
                       const ScriptListTable *scripts, LookupInfoList *info);
void FreeLookupInfo(LookupInfoList **info);
const char *LookupTypeName(uint16_t kind, uint16_t type);

// ---- Feature map

struct FeatureLanguage {
    char tag[8];
    uint32_t count;
    uint16_t *lookups;
    uint32_t required; // 1: the language system's required feature
    uint32_t mixed;    // 1: required and also listed as an ordinary feature
};

struct FeatureScript {
    char tag[8];
    uint32_t count;
    FeatureLanguage *languages;
};

struct FeatureEntry {
    char tag[8];
    uint32_t registeredInAll;
    uint32_t count;
    FeatureScript *scripts;
};

struct FeatureMap {
    uint32_t kind;
    uint32_t count;
    FeatureEntry *entries;
};

FeatureMap *NewFeatureMap(uint32_t kind);
void collectFeatureMap(FeatureMap *map, const ScriptListTable *scripts, const FeatureListTable *features);
void AddFeatureLookups(FeatureMap *map, const char *featureTag, const char *scriptTag, const char *languageTag,
                       uint32_t count, const uint16_t *lookups, bool required = false);
void FreeFeatureMap(FeatureMap **map);
void CheckFeatureRegistration(const LangSysList *all, FeatureMap *map);
void dumpFeatureBlocks2fea(const FeatureMap *map, const LookupListTable *lookups, const FeaGlyphs &glyphs,
                           FILE *file);
// The same beside the other table's map (companion, may be null): a
// compiler keeps one lookup list per feature and language system for both
// tables, so a tag of both is written in one block, after the lookups of
// both. A GPOS map leaves such tags out; a GSUB map writes them with the
// GPOS lookups (companionLookupCount) merged in.
void dumpFeatureBlocksWith2fea(const FeatureMap *map, const LookupListTable *lookups, const FeatureMap *companion,
                               uint32_t companionLookupCount, const FeaGlyphs &glyphs, FILE *file);
// The language systems a file declares: those of aalt when the GSUB map
// has one (the compilers register aalt in every declared language system
// and nothing else there, as every other feature names its own), else all.
LangSysList *DeclaredLangSysList(const LangSysList *all, const FeatureMap *gsubMap);
void dumpDeclaredLanguageSystems2fea(FILE *file, const LangSysList *all, const LangSysList *declared);
// The script list as nested blocks of scripts, languages and features; not
// feature-file syntax, for reading only.
void dumpScriptList2fea(const ScriptListTable *scripts, const FeatureListTable *features, FILE *file);

// ---- Header

// Line feeds and carriage returns become blanks.
void BlankControlChars(char *text);
void dumpHeader2fea(FILE *file, const LookupInfoList *gposInfo, const FeatureMap *gposMap,
                    const LookupInfoList *gsubInfo, const FeatureMap *gsubMap, const char *fontFileName,
                    const char *generator, const char *postScriptName, const char *version, const char *copyright);

// ---- GPOS

void dumpLookupListGPOS2fea(const LayoutTable *gpos, FILE *file, const FeaGlyphs &glyphs,
                            const LookupInfoList *info, bool dflt);
void dumpValueRecord2fea(uint16_t valueFormat, const int16_t *values, FILE *file);
int IsNullValueRecord(uint16_t valueFormat, const int16_t *values);
void dumpDeviceTable2fea(const DeviceTable *device, FILE *file, int indentation);
void dumpAnchor2fea(const AnchorTable *anchor, FILE *file, int indentation);
void dumpClassMembers2fea(const ExpandedClassDef *expanded, int32_t cls, const FeaGlyphs &glyphs, FILE *file);
// One GPOS subtable of lookup L, subtable S (also used inside extensions).
void dumpSubtableGPOS2fea(uint16_t type, uint32_t L, uint32_t S, const LookupListTable *lookups,
                          const SubTableStruct *sub, const FeaGlyphs &glyphs, FILE *file);
void dumpContextPos2fea(uint32_t L, uint32_t S, const LookupListTable *lookups, const SubTableStruct *sub,
                        const FeaGlyphs &glyphs, FILE *file);
void dumpChainingContextPos2fea(uint32_t L, uint32_t S, const LookupListTable *lookups, const SubTableStruct *sub,
                                const FeaGlyphs &glyphs, FILE *file);
// Class 0 (every glyph the definition does not list, often most of the
// font) only when withZero is set: when a rule names it.
void dumpChainClassDefinitions2fea(const ExpandedClassDef *expanded, uint32_t L, uint32_t S, const char *kind,
                                   const FeaGlyphs &glyphs, FILE *file, bool withZero);
// A class statement: head, members as "\name ", a break after every fifth.
// Members that cannot stand in the file are left out; a class that loses
// them all is not written (false then).
bool feaClassStatement(FILE *file, const char *head, const uint16_t *members, int32_t count,
                       const FeaGlyphs &glyphs);
// Per class of the definition (0 to its highest), whether it has glyphs and
// none of them can stand in the file: a rule that names it is left out.
std::vector<bool> feaEmptiedClasses(const ExpandedClassDef *expanded, const FeaGlyphs &glyphs);

// ---- GSUB

void dumpLookupListGSUB2fea(const LayoutTable *gsub, FILE *file, const FeaGlyphs &glyphs,
                            const LookupInfoList *info, bool dflt);
void dumpSubtableGSUB2fea(uint16_t type, uint32_t L, uint32_t S, const LookupListTable *lookups,
                          const SubTableStruct *sub, const FeaGlyphs &glyphs, FILE *file);
void dumpLookupRulesGSUB2fea(const LookupListTable *lookups, const LookupTable *lookup, const FeaGlyphs &glyphs,
                             FILE *file);
void dumpSubTableContext2fea(uint32_t L, uint32_t S, const LookupListTable *lookups, const SubTableStruct *sub,
                             const FeaGlyphs &glyphs, FILE *file);
void dumpSubTableChainingContext2fea(uint32_t L, uint32_t S, const LookupListTable *lookups,
                                     const SubTableStruct *sub, const FeaGlyphs &glyphs, FILE *file);

// ---- GDEF, BASE, name

void dumpGDEF2fea(const GdefTables *gdef, FILE *file, const FeaGlyphs &glyphs);
void dumpBASE2fea(const BaseTables *base, FILE *file);
void dumpName2fea(const NameTable *name, FILE *file);

// ---- The whole file

struct FeaExportTables {
    const BaseTables *base;
    const GdefTables *gdef;
    const LayoutTable *gpos;
    const LayoutTable *gsub;
    const NameTable *name;
};

struct FeaExportTexts {
    const char *fontFileName;
    const char *generator;
    const char *postScriptName;
    const char *version;
    const char *copyright;
};

// Writes every section into the open file. 0, or 1 when memory ran out on
// the way (what was written stays).
// What the file cannot say (a required feature the syntax cannot mark, a
// language system without features, a tag with a blank) is written into it
// as a comment and, when losses is given, appended there as a sentence.
int writeFeatureFile2fea(FILE *file, const FeaExportTables &tables, const FeaGlyphs &glyphs,
                         const FeaExportTexts &texts, std::vector<std::string> *losses = nullptr);
