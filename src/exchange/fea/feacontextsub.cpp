// GSUB contextual and chaining contextual subtables as glyph classes and
// contextual "sub" rules whose marked positions call other lookups.
#include "feaframe.h"
#include "feawriter.h"

#include "layoutcoverage.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Whether a position of the rule applies more lookups than its first, which
// a chaining rule leaves out.
bool severalAtOnePosition(const SequenceLookupRecord *records, uint32_t count)
{
    // Each record is compared with those before it, so no record or a single one gives false.
    // Sequence indexes 0, 2, 0 give true when the third record meets the first.
    for (uint32_t r = 1; r < count; ++r)
        for (uint32_t e = 0; e < r; ++e)
            if (records[e].sequenceIndex == records[r].sequenceIndex)
                return true;
    return false;
}

void sayLaterLookupsLost(FILE *file, uint32_t L, uint32_t S)
{
    // The arguments follow the text, subtable first and then lookup, the reverse of the parameter
    // order. Lookup 12 appears as GSUB_LOOKUP_00012.
    feaLoss(file,
            "subtable %u of lookup GSUB_LOOKUP_%05u applies several lookups at one position of a rule: the file "
            "keeps the first of them there",
            S, L);
}

void classHead(char *head, size_t size, uint32_t L, uint32_t S, int32_t c)
{
    // For lookup 3, subtable 1 and class 2 the head reads "@cc_3_1_match_2 = [". Lookup and
    // subtable are part of the name, so classes of different subtables do not collide. The bracket
    // stays open for feaClassStatement to close.
    snprintf(head, size, "    @cc_%u_%u_match_%d = [", L, S, c);
}

} // namespace

void dumpSubTableContext2fea(uint32_t L, uint32_t S, const LookupListTable *lookups, const SubTableStruct *sub,
                             const FeaGlyphs &glyphs, FILE *file)
{
    // The raw dumper handles the formats without class definitions; 1 stands for GSUB and 5 is its
    // contextual lookup type.
    if (sub->SubstFormat == 1 || sub->SubstFormat == 3) {
        dumpRawContext2fea(1, 5, L, S, lookups, sub, glyphs, file);
        return;
    }
    const auto *st = static_cast<const ContextFormat2Subtable *>(sub->subtable);
    if (sub->SubstFormat != 2 || !st)
        return;
    // Passing the font's glyph count makes the expansion fill in class 0 as well, which the
    // statement below may need.
    ExpandedClassDef *e = ExpandClassDefinitionTable(st->classDefFormat, st->classDef, glyphs.count);
    if (!e) {
        feaNote(file, "ERROR: class definition of format %d cannot be read\n", st->classDefFormat);
        return;
    }
    // Class 0 can cover most of a font, so its statement is written only if some rule depends on
    // it. The search stops at the first such rule.
    bool zeroUsed = false;
    for (uint32_t k = 0; k < st->classSetCount && !zeroUsed; ++k) {
        if (!st->classSetOffsets[k])
            continue;
        const ContextClassSet &set = st->classSets[k];
        // Rules in set 0 start with a class-0 glyph, though their inputClasses only describe the
        // positions from the second on.
        if (k == 0 && set.ruleCount)
            zeroUsed = true;
        for (uint32_t r = 0; r < set.ruleCount && !zeroUsed; ++r)
            for (uint32_t m = 1; m < set.rules[r].glyphCount && !zeroUsed; ++m)
                zeroUsed = set.rules[r].inputClasses[m - 1] == 0;
    }
    char head[96];
    if (zeroUsed) {
        // The progress lines go to standard output, not into the feature file.
        printf("need to print class 0 to feature file .....be patient.\n");
        classHead(head, sizeof head, L, S, 0);
        feaClassStatement(file, head, e->pGIDsClass0, e->numGIDsClass0 > 0 ? e->numGIDsClass0 : 0, glyphs);
        printf("Done printing  class 0.\n");
    }
    // Computed while the expanded definition still exists, and used by the rule writer to
    // recognise classes that have no statement.
    const std::vector<bool> emptied = feaEmptiedClasses(e, glyphs);
    // One buffer serves all classes in turn. It has room for each listed glyph, because a single
    // class may hold them all.
    uint16_t *members = static_cast<uint16_t *>(calloc(size_t(e->numGIDs > 0 ? e->numGIDs : 1), sizeof(uint16_t)));
    for (int32_t c = 1; members && c <= e->maxClass; ++c) {
        int32_t n = 0;
        // Members keep the order of the definition, and n starts again at 0 for each class.
        for (int32_t i = 0; i < e->numGIDs; ++i)
            if (e->pClassValues[i] == c)
                members[n++] = e->pGIDs[i];
        classHead(head, sizeof head, L, S, c);
        feaClassStatement(file, head, members, n, glyphs);
    }
    free(members);
    // The rules come after the class statements because a feature file has to define a class
    // before a rule uses it.
    feaContextClassRules(file, 1, L, S, st, lookups, emptied);
    fflush(file);
    FreeExpandedClassDef(&e);
}

namespace {

// The target of a nested single or multiple substitution, for a pattern rule
// (which goes into the file as a comment).
int dumpGsubLookupTarget2fea(const LookupTable *x, const FeaGlyphs &glyphs, FILE *file)
{
    // The output is a single target, so a lookup split over several subtables is refused with -1.
    // The other paths return 1.
    if (x->subTableCount != 1) {
        fputs("\n", file);
        feaNote(file, "<dumpGsubLookupTarget2fea> SubTableCount = 1 expected, got %d\n", x->subTableCount);
        return -1;
    }
    const SubTableStruct *sub = &x->subTables[0];
    // Two name buffers, because the original and the substitute glyph appear in the same fprintf
    // call.
    char a[16], b[16];
    switch (x->lookupType) {
    case 1:
        if (sub->SubstFormat == 1 && sub->subtable) {
            const auto *st = static_cast<const SingleSubstFormat1Subtable *>(sub->subtable);
            int32_t n = 0;
            uint16_t *list = CoverageGlyphList(&st->coverage, &n);
            // The caller has opened a bracket for one replacement, so exactly one covered glyph is
            // expected. The delta is added modulo 65536 through the 16-bit cast: glyph 5 with a
            // delta of -3 gives glyph 2.
            if (n != 1)
                fprintf(file, "ERROR: NumVals == 1 expected, got %d", n);
            else
                feaPutGlyph(file, glyphs, uint16_t(list[0] + st->deltaGlyphId));
            free(list);
            return n != 1 ? 1 : 1;
        }
        if (sub->SubstFormat == 2 && sub->subtable) {
            const auto *st = static_cast<const SingleSubstFormat2Subtable *>(sub->subtable);
            int32_t n = 0;
            uint16_t *list = CoverageGlyphList(&st->coverage, &n);
            // Coverage and substitutes pair up by index, so the shorter of the two lists sets the
            // limit.
            for (int32_t i = 0; i < st->glyphCount && i < n; ++i)
                fprintf(file, "                # %d: sub GID %d <%s> by GID %d <%s>", i, list[i],
                        feaGlyphName(glyphs, list[i], a), st->substituteGlyphIds[i],
                        feaGlyphName(glyphs, st->substituteGlyphIds[i], b));
            free(list);
            return 1;
        }
        fprintf(stderr, "unknown format identifier for single subst subtable !\n");
        return 1;
    case 2:
        feaNote(file, "<dumpLookupTableGSUB2fea> sorry, GSUB Lookup type GSUB_LOOKUP_TYPE_MULTIPLE not yet supported !\n");
        if (sub->SubstFormat == 1 && sub->subtable) {
            const auto *st = static_cast<const MultipleSubstSubtable *>(sub->subtable);
            for (uint32_t i = 0; i < st->sequenceCount; ++i) {
                // A missing offset array prints as 0; the glyphs themselves come from sequences
                // and do not need it.
                feaNote(file, "    Sequence[%d] = %d\n", i, st->sequenceOffsets ? st->sequenceOffsets[i] : 0);
                fputs("# ", file);
                for (uint32_t k = 0; k < st->sequences[i].glyphCount; ++k) {
                    feaPutGlyph(file, glyphs, st->sequences[i].substituteGlyphIds[k]);
                    fputc(' ', file);
                }
            }
        } else {
            feaNote(file, "unknown format identifier for multiple substitution subtable !\n");
        }
        return 1;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: feaNote(file, "<dumpGsubLookupTarget2fea> Unexpected GPOS Lookup %d\n", x->lookupType); return 1;
    default: fprintf(stderr, "<dumpGsubLookupTarget2fea> unknown Lookup Type %d \n", x->lookupType); return 1;
    }
}

// The pattern rules of chaining format 2, all as comments: the
// backtrack-and-input ones repeat the class rules, the input-and-lookahead
// ones would substitute the lookahead glyph, which the font never does.
int chainPatternRules(uint32_t L, uint32_t S, const LookupListTable *lookups, const ChainContextFormat2Subtable *st,
                      ExpandedClassDef *const defs[3], const FeaGlyphs &glyphs, FILE *file)
{
    // The pattern form applies only when set 0 has no rules and set 1 holds one rule for each
    // combination of the defined classes. These checks add notes to the file and return 1 as soon
    // as that shape is broken.
    const uint32_t R0 = st->chainClassSetCount > 0 ? st->chainClassSets[0].ruleCount : 0;
    const uint32_t R1 = st->chainClassSetCount > 1 ? st->chainClassSets[1].ruleCount : 0;
    if (R0 != 0) {
        feaNote(file, "    ERROR: pCCS->pChainSubClassSetTable[0].ChainSubClassRuleCnt != 0 \n");
        return 1;
    }
    if (R1 == 0) {
        feaNote(file, "    ERROR: pCCS->pChainSubClassSetTable[1].ChainSubClassRuleCnt == 0 \n");
        return 1;
    }
    // The products are 64 bits wide because three class numbers of up to 65535 would overflow 32
    // bits.
    const int64_t B = defs[0] ? defs[0]->maxClass : 0, I = defs[1] ? defs[1]->maxClass : 0,
                  A = defs[2] ? defs[2]->maxClass : 0;
    int64_t expected;
    // Only definitions that exist take part in the product. With 2 backtrack classes, 3 input
    // classes and no lookahead, 6 rules are expected. An input definition on its own, or none at
    // all, is not a pattern.
    if (defs[0] && defs[1] && defs[2])
        expected = B * I * A;
    else if (defs[0] && defs[1])
        expected = B * I;
    else if (defs[1] && defs[2])
        expected = I * A;
    else {
        feaNote(file, "    ERROR: strange combination \n");
        return 1;
    }
    // This equality also keeps the loops below within bounds: they step through set.rules by
    // combination and never look at ruleCount again.
    if (expected != R1) {
        feaNote(file, "    ERROR: numexpected != pCCS->pChainSubClassSetTable[1].ChainSubClassRuleCnt \n");
        feaNote(file, "numexpected %lld, pCCS->pChainSubClassSetTable[1].ChainSubClassRuleCnt %u\n",
                (long long)expected, R1);
        return 1;
    }
    // With all three definitions present the rule count is checked, but no pattern comments are
    // written.
    if (defs[0] && defs[1] && defs[2])
        return 0;
    const ChainContextClassSet &set = st->chainClassSets[1];
    const uint32_t count = lookups ? lookups->lookupCount : 0;
    // r is not reset for each outer class; it numbers the combinations row by row. With 3 input
    // classes, the pair b = 2, i = 1 is rule 3.
    uint32_t r = 0;
    if (defs[0]) {
        for (int64_t b = 1; b <= B; ++b)
            for (int64_t i = 1; i <= I; ++i, ++r) {
                const ChainContextClassRule &rule = set.rules[r];
                // Skipping a rule without lookups still advances r, because the increment sits in
                // the loop header, so later pairs stay matched to their rules.
                if (!rule.lookupCount)
                    continue;
                fprintf(file, "#     sub @cc_%u_%u_back_%lld ", L, S, (long long)b);
                fprintf(file, "@cc_%u_%u_input_%lld' ", L, S, (long long)i);
                feaPutLookup(file, 1, rule.lookupRecords[0].lookupListIndex, count, "lookup %s; ");
                fputs("\n", file);
            }
        return 0;
    }
    for (int64_t i = 1; i <= I; ++i)
        for (int64_t a = 1; a <= A; ++a, ++r) {
            const ChainContextClassRule &rule = set.rules[r];
            fprintf(file, "#     sub @cc_%u_%u_input_%lld ", L, S, (long long)i);
            fprintf(file, "@cc_%u_%u_ahead_%lld' by [", L, S, (long long)a);
            // A rule without lookups is given the first index past the list, so one test catches
            // both it and a bad index. A null lookup list has count 0 and therefore also ends
            // there, before lookups is dereferenced.
            const uint32_t x = rule.lookupCount ? rule.lookupRecords[0].lookupListIndex : count;
            if (x >= count) {
                // The comment line is already half written, so it is ended before the function
                // gives up. The remaining pattern comments are then left out.
                fputs("\n", file);
                fprintf(stderr, "GSUB lookup index %u is past the lookup list of %u lookups: left out\n", x, count);
                return 1;
            }
            const LookupTable &target = lookups->lookups[x];
            // Tested here because dumpGsubLookupTarget2fea would refuse such a lookup, and its
            // return value is not looked at below.
            if (target.subTableCount != 1) {
                fputs("\n", file);
                printf("pLookupTable->SubTableCount = 1  expected !!!, got %d \n", target.subTableCount);
                return 1;
            }
            dumpGsubLookupTarget2fea(&target, glyphs, file);
            fputs(" ]; \n", file);
        }
    return 0;
}

// GSUB (kind 1) keeps the first lookup at a position, GPOS every one.
// Whether the rule was written (not lost with an emptied class).
bool dumpChainSubClassRule2fea(uint16_t kind, const ChainContextClassRule &rule, uint32_t L, uint32_t S,
                               const uint16_t *firstGlyphs, int32_t firstCount, const LookupListTable *lookups,
                               const std::vector<bool> emptied[3], const FeaGlyphs &glyphs, FILE *file)
{
    // All class references are checked before the first character is written, so a rule that names
    // an emptied class disappears as a whole.
    bool lost = false;
    for (uint32_t b = 0; b < rule.backtrackGlyphCount; ++b)
        lost = lost || feaEmptiedClass(emptied[0], rule.backtrackClasses[b]);
    // The first input position is skipped: it is written as a glyph list from firstGlyphs and
    // names no class.
    for (uint32_t p = 1; p < rule.inputGlyphCount; ++p)
        lost = lost || feaEmptiedClass(emptied[1], rule.inputClasses[p - 1]);
    for (uint32_t a = 0; a < rule.lookaheadGlyphCount; ++a)
        lost = lost || feaEmptiedClass(emptied[2], rule.lookaheadClasses[a]);
    if (lost)
        return false;
    const char *verb = kind == 2 ? "pos" : "sub";
    // The first position is written even if the rule gives an input count of 0, so at least one
    // position is considered for lookups.
    const uint32_t positions = rule.inputGlyphCount > 1 ? rule.inputGlyphCount : 1;
    // If no lookup would be written, the rule becomes an "ignore" statement. It still stops later
    // rules at the glyphs it matches, as the font's rule does.
    fprintf(file,
            feaLookupsWritten(kind, positions, rule.lookupRecords, rule.lookupCount, lookups, kind == 2)
                ? "\n    %s "
                : "\n    ignore %s ",
            verb);
    // Backtrack classes are stored from the nearest glyph outwards and are reversed here into text
    // order: stored classes 4, 7 are written as 7, 4.
    for (uint32_t b = rule.backtrackGlyphCount; b-- > 0;)
        fprintf(file, "@cc_%u_%u_back_%u ", L, S, rule.backtrackClasses[b]);
    // The glyphs are written inline instead of as an input class, because the position matches
    // only those glyphs of the class that the coverage also holds.
    fputc('[', file);
    for (int32_t i = 0; i < firstCount; ++i) {
        feaPutGlyph(file, glyphs, firstGlyphs[i]);
        fputc(' ', file);
    }
    fputs("]' ", file);
    feaPutLookupsAt(file, kind, 0, rule.lookupRecords, rule.lookupCount, lookups, kind == 2);
    // inputClasses begins with the second position, hence p - 1, while the lookup records count
    // positions from the first, hence p.
    for (uint32_t p = 1; p < rule.inputGlyphCount; ++p) {
        fprintf(file, "@cc_%u_%u_input_%u' ", L, S, rule.inputClasses[p - 1]);
        feaPutLookupsAt(file, kind, p, rule.lookupRecords, rule.lookupCount, lookups, kind == 2);
    }
    for (uint32_t a = 0; a < rule.lookaheadGlyphCount; ++a)
        fprintf(file, "@cc_%u_%u_ahead_%u ", L, S, rule.lookaheadClasses[a]);
    fputs(";\n\n", file);
    fflush(file);
    // True lets the caller count this rule's lookups when it looks for indexes past the lookup
    // list.
    return true;
}

} // namespace

void feaChainClassRules2fea(uint16_t kind, uint32_t L, uint32_t S, const LookupListTable *lookups,
                            const ChainContextFormat2Subtable *st, ExpandedClassDef *defs[3], const FeaGlyphs &glyphs,
                            FILE *file)
{
    // Index 0 is the backtrack, 1 the input and 2 the lookahead in each of the parallel arrays
    // here, including defs, zeroUsed and emptied.
    const uint16_t formats[3] = {st->backtrackClassDefFormat, st->inputClassDefFormat, st->lookaheadClassDefFormat};
    const ClassDefTable *records[3] = {st->backtrackClassDef, st->inputClassDef, st->lookaheadClassDef};
    const char *kinds[3] = {"back", "input", "ahead"};
    // Class 0 of a definition is written when a rule names it (the first
    // input position lists glyphs, not a class).
    bool zeroUsed[3] = {false, false, false};
    // All rules are scanned first, because the class statements go out before the rules and have
    // to know by then whether class 0 is needed.
    for (uint32_t k = 0; k < st->chainClassSetCount; ++k)
        for (uint32_t r = 0; r < st->chainClassSets[k].ruleCount; ++r) {
            const ChainContextClassRule &rule = st->chainClassSets[k].rules[r];
            for (uint32_t i = 0; i < rule.backtrackGlyphCount; ++i)
                zeroUsed[0] = zeroUsed[0] || rule.backtrackClasses[i] == 0;
            for (uint32_t i = 1; i < rule.inputGlyphCount; ++i)
                zeroUsed[1] = zeroUsed[1] || rule.inputClasses[i - 1] == 0;
            for (uint32_t i = 0; i < rule.lookaheadGlyphCount; ++i)
                zeroUsed[2] = zeroUsed[2] || rule.lookaheadClasses[i] == 0;
        }
    std::vector<bool> emptied[3];
    // Format 0 means that the subtable has no such definition: its defs entry stays as the caller
    // set it and its emptied list stays empty. The expanded definitions belong to the caller,
    // which frees them.
    for (int k = 0; k < 3; ++k)
        if (formats[k] && (defs[k] = ExpandClassDefinitionTable(formats[k], records[k], glyphs.count))) {
            dumpChainClassDefinitions2fea(defs[k], L, S, kinds[k], glyphs, file, zeroUsed[k]);
            emptied[k] = feaEmptiedClasses(defs[k], glyphs);
        }
    int32_t covered = 0;
    uint16_t *coverage = CoverageGlyphList(st->coverage, &covered);
    uint16_t *first = static_cast<uint16_t *>(calloc(size_t(covered > 0 ? covered : 1), sizeof(uint16_t)));
    // The input class of every glyph, so that a set's first position lists
    // only the covered glyphs of its own class.
    uint16_t *inputClass = static_cast<uint16_t *>(calloc(65536, sizeof(uint16_t)));
    bool several = false, past = false;
    // Glyphs that the definition does not list keep the 0 from calloc and so fall into class 0.
    // Without an input definition, all covered glyphs belong to set 0.
    if (defs[1] && inputClass)
        for (int32_t i = 0; i < defs[1]->numGIDs; ++i)
            inputClass[defs[1]->pGIDs[i]] = defs[1]->pClassValues[i];
    // Set k holds the rules whose first glyph has input class k. With coverage 10, 11, 12 in
    // classes 1, 2, 1, set 1 is written with glyphs 10 and 12, and set 2 with glyph 11.
    for (uint32_t k = 0; first && inputClass && covered > 0 && k < st->chainClassSetCount; ++k) {
        int32_t n = 0;
        for (int32_t i = 0; i < covered; ++i)
            if (inputClass[coverage[i]] == k && feaGlyphWritable(file, glyphs, coverage[i]))
                first[n++] = coverage[i];
        // Without a glyph for the first position no rule of this set can be written.
        if (!n)
            continue;
        const ChainContextClassSet &set = st->chainClassSets[k];
        for (uint32_t r = 0; r < set.ruleCount; ++r) {
            // Lookups past the list are noted only for rules that reached the file; a dropped rule
            // has no call to miss.
            if (dumpChainSubClassRule2fea(kind, set.rules[r], L, S, first, n, lookups, emptied, glyphs, file))
                past = past || feaLookupPastList(set.rules[r].lookupRecords, set.rules[r].lookupCount, lookups);
            several = several || severalAtOnePosition(set.rules[r].lookupRecords, set.rules[r].lookupCount);
        }
    }
    // Only GSUB keeps just the first lookup at a position. GPOS writes them all, so it has no loss
    // to report.
    if (several && kind == 1)
        sayLaterLookupsLost(file, L, S);
    // Said once for the subtable, after all its rules, however many of them are affected.
    if (past)
        feaSayLookupPastList(file, kind, L, S);
    free(inputClass);
    free(first);
    free(coverage);
}

namespace {

int dumpChainContextClassRules2fea(uint32_t L, uint32_t S, const LookupListTable *lookups,
                                   const ChainContextFormat2Subtable *st, const FeaGlyphs &glyphs, FILE *file)
{
    // chainPatternRules reads the definitions that feaChainClassRules2fea expands into defs, so
    // the calls have to keep this order and the definitions are freed only after both.
    fputs("\n", file);
    ExpandedClassDef *defs[3] = {nullptr, nullptr, nullptr};
    feaChainClassRules2fea(1, L, S, lookups, st, defs, glyphs, file);
    const int result = chainPatternRules(L, S, lookups, st, defs, glyphs, file);
    for (ExpandedClassDef *&d : defs)
        FreeExpandedClassDef(&d);
    return result;
}

void coverageItem(FILE *file, const std::vector<uint16_t> &list, const char *close, const FeaGlyphs &glyphs)
{
    // An empty list writes nothing at all, not even brackets, so the position is absent from the
    // rule.
    if (!list.empty()) {
        fputc('[', file);
        for (uint16_t g : list) {
            feaPutGlyph(file, glyphs, g);
            fputc(' ', file);
        }
        fputs(close, file);
    }
}

} // namespace

void dumpSubTableChainingContext2fea(uint32_t L, uint32_t S, const LookupListTable *lookups,
                                     const SubTableStruct *sub, const FeaGlyphs &glyphs, FILE *file)
{
    // Format 1 lists its rules by glyph and goes to the raw dumper; 6 is the chaining contextual
    // lookup type of GSUB.
    if (sub->SubstFormat == 1) {
        dumpRawContext2fea(1, 6, L, S, lookups, sub, glyphs, file);
        return;
    }
    if (sub->SubstFormat == 2 && sub->subtable) {
        // The result of the pattern check is dropped here. It affects only the comments, and the
        // class rules are already written by then.
        dumpChainContextClassRules2fea(L, S, lookups, static_cast<const ChainContextFormat2Subtable *>(sub->subtable),
                                       glyphs, file);
        return;
    }
    if (sub->SubstFormat != 3 || !sub->subtable)
        return;
    const auto *st = static_cast<const ChainContextSubstFormat3Subtable *>(sub->subtable);
    std::vector<std::vector<uint16_t>> back, input, ahead;
    // On false the subtable is left without a rule, and nothing of it has been started yet.
    if (!feaChainCoveragesKept(file, st, glyphs, back, input, ahead))
        return;
    // The last argument is false because a GSUB rule keeps only the first lookup at each position,
    // so the count has to follow the same choice as the calls written below.
    const uint32_t calls = feaLookupsWritten(1, st->inputGlyphCount, st->substLookupRecords, st->substCount, lookups, false);
    fputs(calls ? "    sub " : "    ignore sub ", file);
    // Counting down turns the nearest-first backtrack into text order: of three coverages, back[2]
    // is written first.
    for (uint32_t b = st->backtrackGlyphCount; b-- > 0;)
        coverageItem(file, back[b], "] ", glyphs);
    // The closing "]' " marks each input position, and the lookup calls for position i follow it
    // at once. Backtrack and lookahead stay unmarked, so they are matched but not changed.
    for (uint32_t i = 0; i < st->inputGlyphCount; ++i) {
        coverageItem(file, input[i], "]' ", glyphs);
        feaPutLookupsAt(file, 1, i, st->substLookupRecords, st->substCount, lookups, false);
    }
    for (uint32_t a = 0; a < st->lookaheadGlyphCount; ++a)
        coverageItem(file, ahead[a], "] ", glyphs);
    fputs(";\n", file);
    // Both messages wait until the rule is closed by its semicolon, so they cannot split it.
    if (severalAtOnePosition(st->substLookupRecords, st->substCount))
        sayLaterLookupsLost(file, L, S);
    if (feaLookupPastList(st->substLookupRecords, st->substCount, lookups))
        feaSayLookupPastList(file, 1, L, S);
}
