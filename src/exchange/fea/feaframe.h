#pragma once
// What the writer's own sources share beyond the public writer.
#include "feawriter.h"

// The four characters of a tag, big-endian, and a terminator.
void feaTagText(uint32_t tag, char out[5]);
// Both passes over a table's lookups, each block with its banner, flag,
// subtable lines and statements.
void feaDumpLookupBlocks(const LookupListTable *lookups, const LookupInfoList *info, const FeaGlyphs &glyphs,
                         bool dflt, FILE *file);
// A mark attachment lookup (types 4 to 6, also inside extensions) of more
// than one subtable, which the compiler can only build as one; *type is the
// lookup's type with extensions unwrapped.
bool feaMarkLookupNeedsMerge(const LookupTable &lookup, uint16_t *type);
void feaDumpMergedMarkLookup(uint16_t type, uint32_t L, const LookupTable &lookup, const FeaGlyphs &glyphs,
                             FILE *file);
// The classes of GDEF's glyphs that lookupflag statements name: every mark
// attachment class and mark filtering set that a lookup of either list
// uses, written as @MARK_ATTACH_CLASS_n and @MARK_FILTERING_SET_n.
extern const char kMarkAttachClassName[];
extern const char kMarkSetName[];
void feaWriteMarkClasses(FILE *file, const GdefTables *gdef, const LookupListTable *const lists[2],
                         const FeaGlyphs &glyphs);
// Why the file has no class for the mark attachment type or the mark
// filtering set (a lookupflag then drops it), or null when it has one.
const char *feaMarkAttachClassMissing(uint32_t type);
const char *feaMarkSetMissing(uint32_t set);
// Whether the file may still mark a required feature for this language
// system: a compiler takes one per language system for both tables.
bool feaClaimRequired(const char *script, const char *language);
// The glyphs of a coverage that can stand in the file, in kept; false when
// it had some and lost them all (its rule is lost then).
bool feaCoverageKept(FILE *file, const CoverageTable *coverage, const FeaGlyphs &glyphs, std::vector<uint16_t> &kept);
// The kept glyphs of every position of a format 3 chaining rule (GSUB or
// GPOS, which share the coverage fields), in text order; false when a
// position lost all its glyphs, and with it the rule.
template <class ChainFormat3>
bool feaChainCoveragesKept(FILE *file, const ChainFormat3 *st, const FeaGlyphs &glyphs,
                           std::vector<std::vector<uint16_t>> &back, std::vector<std::vector<uint16_t>> &input,
                           std::vector<std::vector<uint16_t>> &ahead)
{
    back.assign(st->backtrackGlyphCount, {});
    input.assign(st->inputGlyphCount, {});
    ahead.assign(st->lookaheadGlyphCount, {});
    bool kept = true;
    for (uint32_t b = st->backtrackGlyphCount; b-- > 0;)
        kept = feaCoverageKept(file, &st->backtrackCoverages[b], glyphs, back[b]) && kept;
    for (uint32_t i = 0; i < st->inputGlyphCount; ++i)
        kept = feaCoverageKept(file, &st->inputCoverages[i], glyphs, input[i]) && kept;
    for (uint32_t a = 0; a < st->lookaheadGlyphCount; ++a)
        kept = feaCoverageKept(file, &st->lookaheadCoverages[a], glyphs, ahead[a]) && kept;
    return kept;
}
// Whether class c is one that feaEmptiedClasses found emptied.
inline bool feaEmptiedClass(const std::vector<bool> &emptied, uint32_t c) { return c < emptied.size() && emptied[c]; }
// The lookups that records apply at one position of a rule, each as
// "lookup NAME " (every one, or only the first at the position when all is
// false); how many it wrote. A lookup past the lookup list is not written
// (feaLookupPastList finds it, for the loss). A null file only counts.
uint32_t feaPutLookupsAt(FILE *file, uint16_t kind, uint32_t position, const SequenceLookupRecord *records,
                         uint32_t count, const LookupListTable *lookups, bool all);
// How many lookups a rule of that many positions calls in the file: none,
// and it is written as an ignore rule, which applies nothing as well.
uint32_t feaLookupsWritten(uint16_t kind, uint32_t positions, const SequenceLookupRecord *records, uint32_t count,
                           const LookupListTable *lookups, bool all);
bool feaLookupPastList(const SequenceLookupRecord *records, uint32_t count, const LookupListTable *lookups);
// The loss of the lookups past the list that subtable S of lookup L applies.
void feaSayLookupPastList(FILE *file, uint16_t kind, uint32_t L, uint32_t S);
// The rules of a context subtable of class sets (kind 1 GSUB, 2 GPOS) over its
// @cc_L_S_match_c classes; a rule naming a class emptied of its glyphs is left out.
void feaContextClassRules(FILE *file, uint16_t kind, uint32_t L, uint32_t S, const ContextFormat2Subtable *st,
                          const LookupListTable *lookups, const std::vector<bool> &emptied);
// A context subtable kept as its bytes (GSUB 5 and GPOS 7 formats 1 and 3,
// GSUB 6 and GPOS 8 format 1; kind 1 GSUB, 2 GPOS) as contextual rules;
// false, and the loss said, when its bytes cannot be read.
bool dumpRawContext2fea(uint16_t kind, uint16_t lookupType, uint32_t L, uint32_t S, const LookupListTable *lookups,
                        const SubTableStruct *sub, const FeaGlyphs &glyphs, FILE *file);
// The classes (defs receives their expansions, for the caller to free) and
// the class rules of a chaining format 2 subtable of GSUB (kind 1) or GPOS
// (2), one rule per class rule, its first position the covered glyphs of
// its set's class.
void feaChainClassRules2fea(uint16_t kind, uint32_t L, uint32_t S, const LookupListTable *lookups,
                            const ChainContextFormat2Subtable *st, ExpandedClassDef *defs[3], const FeaGlyphs &glyphs,
                            FILE *file);
