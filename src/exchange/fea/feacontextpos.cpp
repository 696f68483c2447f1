// GPOS contextual and chaining contextual subtables as glyph classes and
// contextual "pos" rules whose marked positions call other lookups.
#include "feaframe.h"
#include "feawriter.h"

#include <cstdlib>
#include <cstring>
#include <vector>

bool feaClassStatement(FILE *file, const char *head, const uint16_t *members, int32_t count,
                       const FeaGlyphs &glyphs)
{
    // The glyphs are filtered before anything is printed, so a class that loses all its members
    // leaves no half-written statement. False tells the caller that the name stays undefined; a
    // class that had no members to begin with is still written, with empty brackets.
    const std::vector<uint16_t> kept = feaWritableGlyphs(file, glyphs, members, count);
    if (kept.empty() && count > 0)
        return false;
    fputs(head, file);
    for (size_t i = 0; i < kept.size(); ++i) {
        feaPutGlyph(file, glyphs, kept[i]);
        fputc(' ', file);
        // The line breaks after each fifth glyph to keep long classes readable.
        if ((i + 1) % 5 == 0)
            fputs("\n        ", file);
    }
    fputs("];\n", file);
    return true;
}

bool feaCoverageKept(FILE *file, const CoverageTable *coverage, const FeaGlyphs &glyphs, std::vector<uint16_t> &kept)
{
    int32_t count = 0;
    uint16_t *list = CoverageGlyphList(coverage, &count);
    kept = feaWritableGlyphs(file, glyphs, list, count);
    free(list);
    // False means that the coverage had glyphs and none was kept. A null or empty coverage returns
    // true with an empty list, so callers can tell "nothing there" from "everything lost".
    return !kept.empty() || count <= 0;
}

std::vector<bool> feaEmptiedClasses(const ExpandedClassDef *expanded, const FeaGlyphs &glyphs)
{
    // The result has one entry for each class from 0 to maxClass, and a single false entry for a
    // null definition.
    const int32_t top = expanded && expanded->maxClass > 0 ? expanded->maxClass : 0;
    std::vector<bool> any(size_t(top) + 1, false), sayable(size_t(top) + 1, false);
    for (int32_t i = 0; expanded && i < expanded->numGIDsClass0; ++i) {
        any[0] = true;
        // One sayable glyph settles class 0, so the walk can stop there.
        if (feaGlyphSayable(glyphs, expanded->pGIDsClass0[i])) {
            sayable[0] = true;
            break;
        }
    }
    for (int32_t i = 0; expanded && i < expanded->numGIDs; ++i) {
        const uint16_t c = expanded->pClassValues[i];
        any[c] = true;
        sayable[c] = sayable[c] || feaGlyphSayable(glyphs, expanded->pGIDs[i]);
    }
    std::vector<bool> emptied(size_t(top) + 1, false);
    // A class counts as emptied only when it had glyphs and none is sayable. A class number
    // without glyphs stays false, in line with feaClassStatement, which still writes an empty
    // class.
    for (size_t c = 0; c < emptied.size(); ++c)
        emptied[c] = any[c] && !sayable[c];
    return emptied;
}

namespace {

// The glyphs of class c (c > 0) in the definition's order.
struct ClassGlyphs {
    uint16_t *glyphs = nullptr;
    int32_t count = 0;
    ClassGlyphs(const ExpandedClassDef *e, int32_t c)
    {
        // One class may hold all listed glyphs, so the buffer is sized for the whole definition.
        // If the allocation fails, count stays 0 and the object reads as an empty class.
        glyphs = static_cast<uint16_t *>(calloc(size_t(e->numGIDs > 0 ? e->numGIDs : 1), sizeof(uint16_t)));
        for (int32_t i = 0; glyphs && i < e->numGIDs; ++i)
            if (e->pClassValues[i] == c)
                glyphs[count++] = e->pGIDs[i];
    }
    ~ClassGlyphs() { free(glyphs); }
    // The destructor frees the buffer, so a copy would free it a second time.
    ClassGlyphs(const ClassGlyphs &) = delete;
    ClassGlyphs &operator=(const ClassGlyphs &) = delete;
};

void classStatement(FILE *file, const ExpandedClassDef *e, int32_t c, const char *headFormat, uint32_t L,
                    uint32_t S, const char *kind, const FeaGlyphs &glyphs)
{
    // headFormat has to fit the arguments: two unsigned numbers, a string only when kind is given,
    // then the class number. The longest head in use stays well below 96 characters.
    char head[96];
    if (kind)
        snprintf(head, sizeof head, headFormat, L, S, kind, c);
    else
        snprintf(head, sizeof head, headFormat, L, S, c);
    // Class 0 comes from the separate list of unlisted glyphs; the other classes are picked out of
    // the listed entries.
    if (c == 0) {
        feaClassStatement(file, head, e->pGIDsClass0, e->numGIDsClass0 > 0 ? e->numGIDsClass0 : 0, glyphs);
        return;
    }
    ClassGlyphs members(e, c);
    feaClassStatement(file, head, members.glyphs, members.count, glyphs);
}

void coverageList(FILE *file, const std::vector<uint16_t> &list, const char *close, const FeaGlyphs &glyphs)
{
    // The caller's closing text decides the role of the position: "] " leaves it as context, while
    // "]' " marks it as input that can call lookups.
    fputs(" [", file);
    for (uint16_t g : list) {
        feaPutGlyph(file, glyphs, g);
        fputc(' ', file);
    }
    fputs(close, file);
}

} // namespace

void dumpContextPos2fea(uint32_t L, uint32_t S, const LookupListTable *lookups, const SubTableStruct *sub,
                        const FeaGlyphs &glyphs, FILE *file)
{
    // Formats 1 and 3 have no class definitions to name, so the raw dumper writes them; 2 stands
    // for GPOS and 7 is its contextual lookup type.
    if (sub->SubstFormat == 1 || sub->SubstFormat == 3) {
        dumpRawContext2fea(2, 7, L, S, lookups, sub, glyphs, file);
        return;
    }
    const auto *st = static_cast<const ContextFormat2Subtable *>(sub->subtable);
    if (sub->SubstFormat != 2 || !st)
        return;
    ExpandedClassDef *e = ExpandClassDefinitionTable(st->classDefFormat, st->classDef, glyphs.count);
    if (!e) {
        feaNote(file, "ERROR: class definition of format %d cannot be read\n", st->classDefFormat);
        return;
    }
    // Class 0 gets its statement when a rule uses it, so that no rule names an undefined class.
    bool zeroUsed = false;
    for (uint32_t j = 0; j < st->classSetCount && !zeroUsed; ++j) {
        if (!st->classSetOffsets[j])
            continue;
        const ContextClassSet &set = st->classSets[j];
        // The index of a set is the class of the rule's first glyph, so any rule in set 0 uses
        // class 0 without naming it in inputClasses.
        if (j == 0 && set.ruleCount)
            zeroUsed = true;
        // inputClasses leaves out the first position. A rule of 3 glyphs stores two classes, read
        // here at indexes 0 and 1.
        for (uint32_t r = 0; r < set.ruleCount && !zeroUsed; ++r)
            for (uint32_t m = 1; m < set.rules[r].glyphCount && !zeroUsed; ++m)
                zeroUsed = set.rules[r].inputClasses[m - 1] == 0;
    }
    // Rules that name an emptied class would refer to a statement that was never written, so the
    // rule writer gets this list.
    const std::vector<bool> emptied = feaEmptiedClasses(e, glyphs);
    if (zeroUsed)
        classStatement(file, e, 0, "    @cc_%u_%u_match_%d = [", L, S, nullptr, glyphs);
    for (int32_t c = 1; c <= e->maxClass; ++c)
        classStatement(file, e, c, "    @cc_%u_%u_match_%d = [", L, S, nullptr, glyphs);
    feaContextClassRules(file, 2, L, S, st, lookups, emptied);
    FreeExpandedClassDef(&e);
}

void dumpChainClassDefinitions2fea(const ExpandedClassDef *expanded, uint32_t L, uint32_t S, const char *kind,
                                   const FeaGlyphs &glyphs, FILE *file, bool withZero)
{
    // Class numbers without members are written too, so a rule may name any class up to maxClass.
    // Class 0 is added only on request. The definition must not be null.
    for (int32_t c = withZero ? 0 : 1; c <= expanded->maxClass; ++c)
        classStatement(file, expanded, c, "    @cc_%u_%u_%s_%d = [", L, S, kind, glyphs);
}

namespace {

// Every class rule as it stands, as GSUB's are written.
void chainPosFormat2(uint32_t L, uint32_t S, const LookupListTable *lookups, const ChainContextFormat2Subtable *st,
                     const FeaGlyphs &glyphs, FILE *file)
{
    fputs("\n", file);
    ExpandedClassDef *defs[3] = {nullptr, nullptr, nullptr};
    feaChainClassRules2fea(2, L, S, lookups, st, defs, glyphs, file);
    // Definitions that the subtable lacks are still null here, which FreeExpandedClassDef accepts.
    for (ExpandedClassDef *&d : defs)
        FreeExpandedClassDef(&d);
}

} // namespace

void dumpChainingContextPos2fea(uint32_t L, uint32_t S, const LookupListTable *lookups, const SubTableStruct *sub,
                                const FeaGlyphs &glyphs, FILE *file)
{
    if (sub->SubstFormat == 1) {
        dumpRawContext2fea(2, 8, L, S, lookups, sub, glyphs, file);
        return;
    }
    if (sub->SubstFormat == 2 && sub->subtable) {
        chainPosFormat2(L, S, lookups, static_cast<const ChainContextFormat2Subtable *>(sub->subtable), glyphs, file);
        return;
    }
    if (sub->SubstFormat != 3 || !sub->subtable)
        return;
    const auto *st = static_cast<const ChainContextPosFormat3Subtable *>(sub->subtable);
    std::vector<std::vector<uint16_t>> back, input, ahead;
    // This check comes before any output, so a refused rule leaves no fragment behind.
    if (!feaChainCoveragesKept(file, st, glyphs, back, input, ahead))
        return;
    // A context without lookups still has an effect: when it matches, later rules of the lookup
    // are not tried at that glyph. The "ignore" form keeps that behaviour.
    const uint32_t calls = feaLookupsWritten(2, st->inputGlyphCount, st->posLookupRecords, st->posCount, lookups, true);
    fputs(calls ? "    pos " : "    ignore pos ", file);
    // The font stores the backtrack nearest glyph first, while the feature file wants text order.
    // With two coverages, back[1] is written before back[0]. The decrement inside the test also
    // handles a count of 0 without wrapping.
    for (uint32_t b = st->backtrackGlyphCount; b-- > 0;)
        coverageList(file, back[b], "] ", glyphs);
    for (uint32_t k = 0; k < st->inputGlyphCount; ++k) {
        coverageList(file, input[k], "]' ", glyphs);
        // Lookup calls have to follow directly after the marked position they apply to.
        feaPutLookupsAt(file, 2, k, st->posLookupRecords, st->posCount, lookups, true);
    }
    for (uint32_t a = 0; a < st->lookaheadGlyphCount; ++a)
        coverageList(file, ahead[a], "] ", glyphs);
    fputs(";\n", file);
    // Reported only after the closing semicolon, so that the message cannot land inside the rule.
    if (feaLookupPastList(st->posLookupRecords, st->posCount, lookups))
        feaSayLookupPastList(file, 2, L, S);
}
