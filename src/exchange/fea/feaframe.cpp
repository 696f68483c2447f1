// The frame of the feature file: glyph and lookup names, language systems,
// lookup information, the header, the lookup blocks of both tables and the
// order of the sections.
#include "feaframe.h"
#include "feawriter.h"

#include "layoutcoverage.h"
#include "layoutformats.h"

#include "metricsfeaturenames.h"
#include "sfntbase.h"
#include "sfntgdef.h"
#include "sfntname.h"

#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

void feaTagText(uint32_t tag, char out[5])
{
    // The first letter sits in the highest byte: 0x6B65726E gives 'k', 'e', 'r', 'n'. The fifth
    // byte ends the text.
    out[0] = char(tag >> 24);
    out[1] = char(tag >> 16);
    out[2] = char(tag >> 8);
    out[3] = char(tag);
    out[4] = 0;
}

// Returns either the font's own string or buf, so buf must live as long as the result is used.
// Callers that need two names at once pass two buffers.
const char *feaGlyphName(const FeaGlyphs &glyphs, uint32_t gid, char buf[16])
{
    // A negative count is taken as 0 before the conversion; as an unsigned number it would let any
    // index through.
    if (glyphs.names && gid < uint32_t(glyphs.count > 0 ? glyphs.count : 0) && glyphs.names[gid])
        return glyphs.names[gid];
    // The longest result, "GID4294967295", has 13 characters and fits with its terminator.
    snprintf(buf, 16, "GID%u", gid);
    return buf;
}

// Tells whether a bare name would be read as a keyword. The comparison is exact in case, so "mark"
// needs the backslash and "Mark" does not. A name that begins with a period needs it too, except
// ".notdef".
bool feaNameNeedsBackslash(const char *name)
{
    static const char *const keywords[] = {
        "anchor", "anchorDef", "anon", "anonymous", "Attach", "by", "contour", "cursive", "device", "enum",
        "enumerate", "exclude_dflt", "excludeDFLT", "feature", "from", "GlyphClassDef", "ignore",
        "IgnoreBaseGlyphs", "IgnoreLigatures", "IgnoreMarks", "include", "include_dflt", "includeDFLT",
        "language", "languagesystem", "LigatureCaretByDev", "LigatureCaretByIndex", "LigatureCaretByPos",
        "lookup", "lookupflag", "mark", "MarkAttachmentType", "markClass", "nameid", "NULL", "parameters", "pos",
        "position", "required", "reversesub", "RightToLeft", "rsub", "script", "sub", "substitute", "subtable",
        "table", "useExtension", "UseMarkFilteringSet", "valueRecordDef"};
    if (!name)
        return false;
    if (name[0] == '.')
        return strcmp(name, ".notdef") != 0;
    for (const char *k : keywords)
        if (strcmp(name, k) == 0)
            return true;
    return false;
}

bool feaNameSayable(const char *name)
{
    // The compiler's glyph names: letters, digits, periods and underscores,
    // no digit first (a backslash and digits are a CID), and with the
    // backslash at most 63 characters.
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.'; };
    // The first character may not be a digit. An empty name fails here as well, since its
    // terminator is no letter.
    if (!name || !letter(name[0]))
        return false;
    size_t n = 0;
    for (; name[n]; ++n)
        if (!letter(name[n]) && !(name[n] >= '0' && name[n] <= '9'))
            return false;
    // 62 characters plus the backslash make the 63 allowed.
    return n <= 62;
}

// Escapes the name only where feaNameNeedsBackslash asks for it, whereas feaPutGlyph puts the
// backslash before any name. Neither checks that the name can be written at all; feaGlyphSayable
// does that.
void feaPutBareGlyph(FILE *file, const FeaGlyphs &glyphs, uint32_t gid)
{
    char buf[16];
    const char *name = feaGlyphName(glyphs, gid, buf);
    if (feaNameNeedsBackslash(name))
        fputc('\\', file);
    fputs(name, file);
}

void feaPutGlyph(FILE *file, const FeaGlyphs &glyphs, uint32_t gid)
{
    char buf[16];
    fputc('\\', file);
    fputs(feaGlyphName(glyphs, gid, buf), file);
}

// The format must hold exactly one %s, which receives the lookup's name, such as
// GSUB_LOOKUP_00012. An index past the list writes nothing into the file and returns false, so a
// reference to an undefined lookup cannot get in.
bool feaPutLookup(FILE *file, uint16_t kind, uint32_t index, uint32_t lookupCount, const char *format)
{
    const char *table = kind == 2 ? "GPOS" : "GSUB";
    if (index >= lookupCount) {
        fprintf(stderr, "%s lookup index %u is past the lookup list of %u lookups: left out\n", table, index,
                lookupCount);
        return false;
    }
    // Twelve characters of prefix and at most ten digits fit with room to spare.
    char name[32];
    snprintf(name, sizeof name, "%s_LOOKUP_%05u", table, index);
    fprintf(file, format, name);
    return true;
}

// Writes the lookups that a rule applies at one glyph position and returns how many. With a null
// file it counts by the same test without writing or reporting, which is how feaLookupsWritten
// looks ahead. When all is false, the first record at the position settles it, even if its index
// is past the list.
uint32_t feaPutLookupsAt(FILE *file, uint16_t kind, uint32_t position, const SequenceLookupRecord *records,
                         uint32_t count, const LookupListTable *lookups, bool all)
{
    const uint32_t lookupCount = lookups ? lookups->lookupCount : 0;
    uint32_t written = 0;
    // The records need not be sorted by position, so the whole array is searched; several at one
    // position are written in array order.
    for (uint32_t r = 0; r < count; ++r) {
        if (records[r].sequenceIndex != position)
            continue;
        if (file ? feaPutLookup(file, kind, records[r].lookupListIndex, lookupCount, "lookup %s ")
                 : records[r].lookupListIndex < lookupCount)
            ++written;
        if (!all)
            break;
    }
    return written;
}

// Counts what feaPutLookupsAt would write over positions 0 to positions - 1. Records for a later
// position do not count, so a rule that has nothing else comes out as applying nothing.
uint32_t feaLookupsWritten(uint16_t kind, uint32_t positions, const SequenceLookupRecord *records, uint32_t count,
                           const LookupListTable *lookups, bool all)
{
    uint32_t written = 0;
    for (uint32_t p = 0; p < positions; ++p)
        written += feaPutLookupsAt(nullptr, kind, p, records, count, lookups, all);
    return written;
}

bool feaLookupPastList(const SequenceLookupRecord *records, uint32_t count, const LookupListTable *lookups)
{
    const uint32_t lookupCount = lookups ? lookups->lookupCount : 0;
    for (uint32_t r = 0; r < count; ++r)
        if (records[r].lookupListIndex >= lookupCount)
            return true;
    return false;
}

void feaSayLookupPastList(FILE *file, uint16_t kind, uint32_t L, uint32_t S)
{
    feaLoss(file, "subtable %u of lookup %s_LOOKUP_%05u applies a lookup past the lookup list: that is left out", S,
            kind == 2 ? "GPOS" : "GSUB", L);
}

// Writes the rules of a class-based context subtable, one statement per rule. Set k holds the
// rules whose first glyph is of class k, so that class comes from the set's index and the rule
// stores just the classes after it. The @cc_ classes used here must already stand in the file
// under the same lookup and subtable numbers.
void feaContextClassRules(FILE *file, uint16_t kind, uint32_t L, uint32_t S, const ContextFormat2Subtable *st,
                          const LookupListTable *lookups, const std::vector<bool> &emptied)
{
    const char *verb = kind == 2 ? "pos" : "sub";
    bool past = false;
    for (uint32_t k = 0; k < st->classSetCount; ++k) {
        // A zero offset means that no rule starts with class k.
        if (!st->classSetOffsets[k])
            continue;
        const ContextClassSet &set = st->classSets[k];
        for (uint32_t r = 0; r < set.ruleCount; ++r) {
            const ContextClassRule &rule = set.rules[r];
            // A rule is dropped whole if any of its classes was emptied. Leaving out just that
            // position would make the rule match a shorter, different sequence.
            bool lost = feaEmptiedClass(emptied, k);
            for (uint32_t p = 1; p < rule.glyphCount; ++p)
                lost = lost || feaEmptiedClass(emptied, rule.inputClasses[p - 1]);
            if (lost)
                continue;
            // Gathered over the rules that are written and said once after the loop, so a subtable
            // with many such rules gives one loss.
            past = past || feaLookupPastList(rule.lookupRecords, rule.lookupCount, lookups);
            // Position 0 exists even if the rule's glyph count is 0, because the set's class is
            // written regardless.
            const uint32_t positions = rule.glyphCount > 1 ? rule.glyphCount : 1;
            // A rule that applies nothing only stops later rules from matching.
            const bool applies = feaLookupsWritten(kind, positions, rule.lookupRecords, rule.lookupCount, lookups, true);
            // For kind 1, lookup 3, subtable 0 and set 2, a rule of one glyph that applies nothing
            // reads "ignore sub @cc_3_0_match_2' ;". Lookups follow the marked glyph they apply
            // to, which is why they are written between the classes.
            fprintf(file, "    %s%s @cc_%u_%u_match_%u' ", applies ? "" : "ignore ", verb, L, S, k);
            feaPutLookupsAt(file, kind, 0, rule.lookupRecords, rule.lookupCount, lookups, true);
            for (uint32_t p = 1; p < rule.glyphCount; ++p) {
                fprintf(file, " @cc_%u_%u_match_%u' ", L, S, rule.inputClasses[p - 1]);
                feaPutLookupsAt(file, kind, p, rule.lookupRecords, rule.lookupCount, lookups, true);
            }
            fputs(";\n", file);
        }
    }
    if (past)
        feaSayLookupPastList(file, kind, L, S);
}

// For remarks that are not losses: nothing is added to the export's list. Unlike feaLoss it adds
// no line end, so the format must carry one; otherwise the next statement would become part of the
// comment.
void feaNote(FILE *file, const char *format, ...)
{
    fputs("# ", file);
    va_list args;
    va_start(args, format);
    vfprintf(file, format, args);
    va_end(args);
}

namespace {
// The losses of the export that runs (one at a time, on the GUI thread),
// and the language systems whose required feature it has marked.
std::vector<std::string> *g_losses = nullptr;
// Keys have the form script/language. writeFeatureFile2fea clears them, so a claim lasts for one
// export.
std::vector<std::string> g_required;
// The glyphs whose loss it has said.
std::vector<uint32_t> g_leftOut;
// Why the file has no class for a mark attachment type (1 to 255) or a mark
// filtering set that a lookup names; an empty text: the class is written.
// Only types and sets that lookups name are listed.
std::vector<std::pair<uint32_t, std::string>> g_markClasses[2];
// Serves both as the reason stored when there is no GDEF and as the answer for a number that was
// not listed.
const char kNoGdef[] = "the export has no GDEF table to take its glyphs from";

// Index 0 of g_markClasses holds attachment types, index 1 filtering sets. Null means the class
// stands in the file. Otherwise the text is the reason, and it stays valid only until the lists
// change, so use it at once.
const char *markClassMissing(int which, uint32_t n)
{
    for (const auto &[index, why] : g_markClasses[which])
        if (index == n)
            return why.empty() ? nullptr : why.c_str();
    return kNoGdef;
}
} // namespace

// Both the class definitions and the lookupflag lines build their names from these two prefixes;
// the references resolve because they share them.
const char kMarkAttachClassName[] = "MARK_ATTACH_CLASS_";
const char kMarkSetName[] = "MARK_FILTERING_SET_";

const char *feaMarkAttachClassMissing(uint32_t type) { return markClassMissing(0, type); }
const char *feaMarkSetMissing(uint32_t set) { return markClassMissing(1, set); }

// Defines a class for each attachment type and filtering set that lookups of either table name,
// and records in g_markClasses whether that worked. It has to run before the lookup blocks:
// writeLookupFlag relies on the record, and a class must be defined above its use.
void feaWriteMarkClasses(FILE *file, const GdefTables *gdef, const LookupListTable *const lists[2],
                         const FeaGlyphs &glyphs)
{
    for (auto &m : g_markClasses)
        m.clear();
    std::vector<uint32_t> types, sets;
    for (int t = 0; t < 2; ++t)
        for (uint32_t i = 0; lists[t] && lists[t]->lookups && i < lists[t]->lookupCount; ++i) {
            const LookupTable &l = lists[t]->lookups[i];
            // The high byte of the flag is the attachment type, and bit 0x10 says that
            // markFilteringSet counts. A flag of 0x0210 therefore asks for type 2 and for a set.
            // The find calls keep a number that many lookups share from being defined twice.
            if ((l.lookupFlag >> 8) && std::find(types.begin(), types.end(), l.lookupFlag >> 8u) == types.end())
                types.push_back(l.lookupFlag >> 8u);
            if ((l.lookupFlag & 0x10) && std::find(sets.begin(), sets.end(), l.markFilteringSet) == sets.end())
                sets.push_back(l.markFilteringSet);
        }
    // Sorted, the classes come out in number order, whichever lookup names them first.
    std::sort(types.begin(), types.end());
    std::sort(sets.begin(), sets.end());
    if (types.empty() && sets.empty())
        return;
    // The reasons are recorded even though nothing is written, so each lookup concerned can report
    // its own loss later.
    if (!gdef) {
        for (uint32_t n : types)
            g_markClasses[0].emplace_back(n, kNoGdef);
        for (uint32_t n : sets)
            g_markClasses[1].emplace_back(n, kNoGdef);
        return;
    }
    fputs("# The mark attachment classes and mark filtering sets of GDEF that lookups name.\n", file);
    char head[64];
    // Expanded once and searched for each type below. Without a class definition it stays null,
    // the member lists stay empty, and each type gets the reason that GDEF gives it no glyph.
    ExpandedClassDef *attach = gdef->markAttachClassDefOffset && gdef->markAttachClassDef
                                   ? ExpandClassDefinitionTable(gdef->markAttachClassDefFormat,
                                                                gdef->markAttachClassDef, glyphs.count)
                                   : nullptr;
    for (uint32_t n : types) {
        std::vector<uint16_t> members;
        for (int32_t k = 0; attach && k < attach->numGIDs; ++k)
            if (uint32_t(attach->pClassValues[k]) == n)
                members.push_back(attach->pGIDs[k]);
        snprintf(head, sizeof head, "@%s%u = [", kMarkAttachClassName, n);
        // The order of the tests matters: feaClassStatement writes the class as it is called, so
        // it must not run for an empty list. The empty text records success.
        const char *why = members.empty() ? "GDEF gives no glyph that mark attachment class"
                          : !feaClassStatement(file, head, members.data(), int32_t(members.size()), glyphs)
                              ? "none of its glyphs can stand in the file"
                              : "";
        g_markClasses[0].emplace_back(n, why);
    }
    FreeExpandedClassDef(&attach);
    const GdefMarkGlyphSets *markSets = gdef->markGlyphSetsDefOffset ? gdef->markGlyphSets : nullptr;
    for (uint32_t n : sets) {
        // Stands if GDEF has no sets or the number is past the last one; the branch below replaces
        // it.
        const char *why = "GDEF has no such mark filtering set";
        if (markSets && markSets->coverages && n < markSets->markSetCount) {
            int32_t count = 0;
            // The list belongs to this function and is freed once the statement is written.
            uint16_t *members = CoverageGlyphList(&markSets->coverages[n], &count);
            snprintf(head, sizeof head, "@%s%u = [", kMarkSetName, n);
            why = count <= 0 ? "the mark filtering set has no glyph"
                  : !feaClassStatement(file, head, members, count, glyphs) ? "none of its glyphs can stand in the file"
                                                                          : "";
            free(members);
        }
        g_markClasses[1].emplace_back(n, why);
    }
    fputs("\n", file);
}

// True for the first call with a given script and language in an export, false afterwards. The
// pair is remembered as one text, so "latn" with "TRK " becomes "latn/TRK ".
bool feaClaimRequired(const char *script, const char *language)
{
    const std::string key = std::string(script) + "/" + language;
    if (std::find(g_required.begin(), g_required.end(), key) != g_required.end())
        return false;
    g_required.push_back(key);
    return true;
}

// Says a loss twice: as a comment line in the file and, if the caller gave a list, as an entry
// there. The line end is added here, so formats come without one. Text past 1023 characters is
// cut.
void feaLoss(FILE *file, const char *format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text goes through "%s", so a percent sign in a glyph name is not taken for a
    // format.
    fprintf(file, "# %s\n", text);
    if (g_losses)
        g_losses->push_back(text);
}

bool feaGlyphSayable(const FeaGlyphs &glyphs, uint32_t gid)
{
    char buf[16];
    const char *name = feaGlyphName(glyphs, gid, buf);
    // Equal pointers mean that the font gave no name and GID plus a number was made up, which the
    // syntax can write.
    return name == buf || feaNameSayable(name);
}

// The first refusal of a glyph puts a comment line into the file at once; later ones are silent
// because g_leftOut remembers it. Check glyphs before starting a statement, or that line lands in
// the middle of it.
bool feaGlyphWritable(FILE *file, const FeaGlyphs &glyphs, uint32_t gid)
{
    if (feaGlyphSayable(glyphs, gid))
        return true;
    char buf[16];
    const char *name = feaGlyphName(glyphs, gid, buf);
    if (std::find(g_leftOut.begin(), g_leftOut.end(), gid) == g_leftOut.end()) {
        g_leftOut.push_back(gid);
        feaLoss(file, "glyph '%s' is left out of every rule and class: the syntax cannot write its name", name);
    }
    return false;
}

bool feaAllWritable(FILE *file, const FeaGlyphs &glyphs, std::initializer_list<uint32_t> gids)
{
    bool all = true;
    // The call stands left of && on purpose: the other way round, the first bad glyph would hide
    // the losses of those after it.
    for (uint32_t gid : gids)
        all = feaGlyphWritable(file, glyphs, gid) && all;
    return all;
}

bool feaAllWritable(FILE *file, const FeaGlyphs &glyphs, const uint16_t *list, int32_t count)
{
    // An empty or null list counts as writable.
    bool all = true;
    for (int32_t i = 0; list && i < count; ++i)
        all = feaGlyphWritable(file, glyphs, list[i]) && all;
    return all;
}

// Keeps the order and any duplicates of the input. The result can be empty, in which case the
// caller has nothing to put between the brackets of a class.
std::vector<uint16_t> feaWritableGlyphs(FILE *file, const FeaGlyphs &glyphs, const uint16_t *list, int32_t count)
{
    std::vector<uint16_t> kept;
    kept.reserve(size_t(count > 0 ? count : 0));
    for (int32_t i = 0; list && i < count; ++i)
        if (feaGlyphWritable(file, glyphs, list[i]))
            kept.push_back(list[i]);
    return kept;
}

// ---- Language systems

LangSysList *NewLangSysList() { return static_cast<LangSysList *>(calloc(1, sizeof(LangSysList))); }

// Frees the pairs but not the list itself, so it also suits lists on the stack, as in
// EqualLangSysLists. The list is empty afterwards and can be filled again.
void FreeLangSysItems(LangSysList *list)
{
    if (!list)
        return;
    free(list->pairs);
    list->pairs = nullptr;
    list->count = 0;
}

void FreeLangSysList(LangSysList **list)
{
    if (!list || !*list)
        return;
    FreeLangSysItems(*list);
    free(*list);
    *list = nullptr;
}

// Returns the new number of pairs, or 0 if the pair was already there or memory ran out. In both
// cases the list is unchanged. The list itself must not be null.
uint32_t AddLangSys(LangSysList *list, const char *script, const char *language)
{
    for (uint32_t i = 0; i < list->count; ++i)
        if (strcmp(list->pairs[i].script, script) == 0 && strcmp(list->pairs[i].language, language) == 0)
            return 0;
    // The result is kept apart from list->pairs because a failed realloc leaves the old array in
    // place, still owned by the list.
    auto *grown = static_cast<LangSysPair *>(realloc(list->pairs, sizeof(LangSysPair) * (list->count + 1)));
    if (!grown)
        return 0;
    list->pairs = grown;
    LangSysPair &p = list->pairs[list->count];
    // strncpy adds no terminator to a four-letter tag, so the cleared bytes after it must end the
    // text.
    memset(&p, 0, sizeof p);
    strncpy(p.script, script, 4);
    strncpy(p.language, language, 4);
    return ++list->count;
}

// Adds the language systems of one table to the list, in the order the script list has them and
// without duplicates.
void collectLanguageSystems(LangSysList *list, const ScriptListTable *scripts)
{
    // DFLT dflt goes first whether or not the font has it, since the syntax wants it ahead of the
    // other languagesystem statements.
    AddLangSys(list, "DFLT", "dflt");
    for (uint32_t s = 0; scripts && s < scripts->scriptCount; ++s) {
        const ScriptRecord &rec = scripts->scriptRecords[s];
        char script[5];
        feaTagText(rec.scriptTag, script);
        // The script's default is added even if the script has no default language system of its
        // own, so it precedes the script's languages.
        AddLangSys(list, script, "dflt");
        for (uint32_t l = 0; l < rec.script.langSysCount; ++l) {
            char language[5];
            feaTagText(rec.script.langSysRecords[l].langSysTag, language);
            // The syntax allows the script DFLT no language but dflt. unwritableSystems later
            // reports the same pairs as losses in the file.
            if (strcmp(script, "DFLT") == 0 && strcmp(language, "dflt") != 0) {
                printf("Skipping prohibited pair script_tag: %s language_tag: %s\n", script, language);
                continue;
            }
            AddLangSys(list, script, language);
        }
    }
}

// Pairs keep the order in which they first appear, those of first before those of second. Either
// list may be null. The result belongs to the caller, who frees it with FreeLangSysList.
LangSysList *MergeLangSysLists(const LangSysList *first, const LangSysList *second)
{
    LangSysList *merged = NewLangSysList();
    if (!merged)
        return nullptr;
    for (const LangSysList *l : {first, second})
        for (uint32_t i = 0; l && i < l->count; ++i)
            AddLangSys(merged, l->pairs[i].script, l->pairs[i].language);
    return merged;
}

// Orders by script, then by language. strcmp puts capitals first, so DFLT sorts before latn, but
// within a script "TRK " sorts before dflt.
int CompareLangSys(const void *a, const void *b)
{
    const auto *x = static_cast<const LangSysPair *>(a);
    const auto *y = static_cast<const LangSysPair *>(b);
    const int c = strcmp(x->script, y->script);
    return c ? c : strcmp(x->language, y->language);
}

void SortLangSysList(LangSysList *list)
{
    if (list && list->count > 1)
        qsort(list->pairs, list->count, sizeof(LangSysPair), CompareLangSys);
}

// Compares two lists without regard to order. A null list equals nothing, not even another null
// one.
bool EqualLangSysLists(const LangSysList *a, const LangSysList *b)
{
    if (!a || !b || a->count != b->count)
        return false;
    // AddLangSys builds these copies, so duplicates vanish and sorting leaves the caller's lists
    // alone. The counts are compared again because lists of equal length may hold different
    // numbers of distinct pairs.
    LangSysList ca{}, cb{};
    for (uint32_t i = 0; i < a->count; ++i) {
        AddLangSys(&ca, a->pairs[i].script, a->pairs[i].language);
        AddLangSys(&cb, b->pairs[i].script, b->pairs[i].language);
    }
    SortLangSysList(&ca);
    SortLangSysList(&cb);
    bool equal = ca.count == cb.count;
    for (uint32_t i = 0; equal && i < ca.count; ++i)
        equal = CompareLangSys(&ca.pairs[i], &cb.pairs[i]) == 0;
    FreeLangSysItems(&ca);
    FreeLangSysItems(&cb);
    return equal;
}

void dumpLanguageSystems2fea(FILE *file, const LangSysList *list)
{
    for (uint32_t i = 0; list && i < list->count; ++i)
        fprintf(file, "languagesystem %s %s;\n", list->pairs[i].script, list->pairs[i].language);
}

// ---- Lookup information

const char *LookupTypeName(uint16_t kind, uint16_t type)
{
    // Lookup types start at 1, hence the type - 1 below; 0 and numbers past the end get the
    // UNKNOWN text.
    static const char *const gpos[] = {"GPOS_LOOKUP_TYPE_SINGLE_ADJUSTMENT",
                                       "GPOS_LOOKUP_TYPE_PAIR_ADJUSTMENT",
                                       "GPOS_LOOKUP_TYPE_CURSIVE_ATTACHMENT",
                                       "GPOS_LOOKUP_TYPE_MARK_TO_BASE_ATTACHMENT",
                                       "GPOS_LOOKUP_TYPE_MARK_TO_LIGATURE_ATTACHMENT",
                                       "GPOS_LOOKUP_TYPE_MARK_TO_MARK_ATTACHMENT",
                                       "GPOS_LOOKUP_TYPE_CONTEXT_POSITIONING",
                                       "GPOS_LOOKUP_TYPE_CHAINED_CONTEXT_POSITIONING",
                                       "GPOS_LOOKUP_TYPE_EXTENSION"};
    // Ends at type 7. Type 8, reverse chaining, therefore has no name here, and writeBlock spells
    // it out itself.
    static const char *const gsub[] = {"GSUB_LOOKUP_TYPE_SINGLE",    "GSUB_LOOKUP_TYPE_MULTIPLE",
                                       "GSUB_LOOKUP_TYPE_ALTERNATE", "GSUB_LOOKUP_TYPE_LIGATURE",
                                       "GSUB_LOOKUP_TYPE_CONTEXT",   "GSUB_LOOKUP_TYPE_CHAINING_CONTEXT",
                                       "GSUB_LOOKUP_TYPE_EXTENSION"};
    if (kind == 2)
        return type >= 1 && type <= 9 ? gpos[type - 1] : "UNKNOWN_lookup_type_gpos";
    return type >= 1 && type <= 7 ? gsub[type - 1] : "UNKNOWN_lookup_type_gsub";
}

LookupInfoList *NewLookupInfo(uint16_t kind, uint32_t count)
{
    // Zeroed memory matters: a featureTag that stays 0 later means that no feature lists the
    // lookup.
    auto *info = static_cast<LookupInfoList *>(calloc(1, sizeof(LookupInfoList)));
    if (!info)
        return nullptr;
    // At least one entry is requested, because calloc may return null for a size of 0 and that
    // would look like a failure.
    info->lookups = static_cast<LookupInfo *>(calloc(count ? count : 1, sizeof(LookupInfo)));
    if (!info->lookups) {
        free(info);
        return nullptr;
    }
    info->count = count;
    info->kind = kind;
    return info;
}

namespace {

// Records a script once per lookup, however many of its languages or features lead there. If
// memory runs out the script is missing from the block's comment and nothing else changes.
void addLookupScript(LookupInfo &lookup, const char *script)
{
    for (uint32_t i = 0; i < lookup.scriptCount; ++i)
        if (strcmp(lookup.scripts[i], script) == 0)
            return;
    auto *grown = static_cast<char(*)[5]>(realloc(lookup.scripts, 5 * (lookup.scriptCount + 1)));
    if (!grown)
        return;
    lookup.scripts = grown;
    // Copies five bytes whatever the length, so script must be a buffer as feaTagText fills it.
    memcpy(lookup.scripts[lookup.scriptCount++], script, 5);
}

// Follows one language system through its features to their lookups and marks those with the
// script. Indices past the feature list or the lookup list are passed over without a message.
void addSystemScripts(const LangSysTable &system, const FeatureListTable *features, const char *script,
                      LookupInfoList *info)
{
    for (uint32_t f = 0; f < system.featureIndexCount; ++f) {
        const uint16_t index = system.featureIndices[f];
        if (!features || index >= features->featureCount)
            continue;
        const FeatureRecord &feature = features->featureRecords[index];
        for (uint32_t k = 0; k < feature.lookupIndexCount; ++k)
            if (feature.lookupListIndices[k] < info->count)
                addLookupScript(info->lookups[feature.lookupListIndices[k]], script);
    }
}

} // namespace

// Fills info in three steps: which feature lists each lookup, which scripts reach it, and what the
// lookup table says of itself. Any of the three tables may be null, but info must exist and be
// sized for the same lookup list.
void collectLookupInfo(const FeatureListTable *features, const LookupListTable *lookups,
                       const ScriptListTable *scripts, LookupInfoList *info)
{
    for (uint32_t f = 0; features && f < features->featureCount; ++f) {
        const FeatureRecord &feature = features->featureRecords[f];
        for (uint32_t k = 0; k < feature.lookupIndexCount; ++k) {
            const uint16_t index = feature.lookupListIndices[k];
            // Reported on standard error, not as a loss in the file; writing the entry would go
            // past the end of info.
            if (index >= info->count) {
                char tag[5];
                feaTagText(feature.featureTag, tag);
                fprintf(stderr, "feature %s lists lookup %u past the lookup list of %u lookups: left out\n", tag,
                        index, info->count);
                continue;
            }
            // A later feature replaces an earlier one: if features 0 (kern) and 1 (mark) both list
            // lookup 4, its block names mark.
            info->lookups[index].featureTag = feature.featureTag;
            feaTagText(feature.featureTag, info->lookups[index].featureTagText);
        }
    }
    for (uint32_t s = 0; scripts && s < scripts->scriptCount; ++s) {
        const ScriptRecord &rec = scripts->scriptRecords[s];
        char script[5];
        feaTagText(rec.scriptTag, script);
        // An offset of 0 means that the script has no default language system, so there is nothing
        // to follow.
        if (rec.script.defaultLangSysOffset)
            addSystemScripts(rec.script.defaultLangSys, features, script, info);
        for (uint32_t l = 0; l < rec.script.langSysCount; ++l)
            addSystemScripts(rec.script.langSysRecords[l].langSys, features, script, info);
    }
    // Bounded by both counts, so entries without a lookup keep their zeros.
    for (uint32_t i = 0; lookups && i < info->count && i < lookups->lookupCount; ++i) {
        LookupInfo &lookup = info->lookups[i];
        lookup.lookupType = lookups->lookups[i].lookupType;
        lookup.lookupFlag = lookups->lookups[i].lookupFlag;
        lookup.subTableCount = lookups->lookups[i].subTableCount;
        snprintf(lookup.typeName, sizeof lookup.typeName, "%s", LookupTypeName(info->kind, lookup.lookupType));
    }
}

// Each entry owns its script array, so those go before the array of entries. The caller's pointer
// becomes null, and a second call does nothing.
void FreeLookupInfo(LookupInfoList **info)
{
    if (!info || !*info)
        return;
    for (uint32_t i = 0; i < (*info)->count; ++i)
        free((*info)->lookups[i].scripts);
    free((*info)->lookups);
    free(*info);
    *info = nullptr;
}

// ---- Header

void BlankControlChars(char *text)
{
    // The header puts font texts into comment lines. A line break inside one would end the comment
    // and leave the rest to be read as feature code.
    for (char *c = text; c && *c; ++c)
        if (*c == '\n' || *c == '\r') {
            *c = ' ';
            printf("control substituted by blank.\n");
        }
}

namespace {

// The kind test guards against information of the other table. A null argument just drops its
// lines, so the header still works after a failed allocation.
void headerTableLines(FILE *file, const char *table, uint16_t kind, const LookupInfoList *info,
                      const FeatureMap *map)
{
    if (info && info->kind == kind)
        fprintf(file, "# %s lookups found: %u\n", table, info->count);
    if (map && map->kind == kind) {
        fprintf(file, "# %s features found: %u\n", table, map->count);
        if (map->count) {
            fprintf(file, "# %s features: ", table);
            // A comma follows each tag but the last, which ends the line: "# GPOS features: kern,
            // mark".
            for (uint32_t i = 0; i < map->count; ++i)
                fprintf(file, i + 1 < map->count ? "%s, " : "%s\n", map->entries[i].tag);
        }
    }
    fputs("#\n", file);
}

// The format needs exactly one %s. BlankControlChars edits in place, so it gets a copy and the
// caller's text stays as it is. A null text prints as empty, and so does a copy that could not be
// made.
void headerText(FILE *file, const char *format, const char *text)
{
    char *copy = strdup(text ? text : "");
    BlankControlChars(copy);
    fprintf(file, format, copy ? copy : "");
    free(copy);
}

} // namespace

// The unnamed parameter receives the font file name from writeFeatureFile2fea and is not written.
void dumpHeader2fea(FILE *file, const LookupInfoList *gposInfo, const FeatureMap *gposMap,
                    const LookupInfoList *gsubInfo, const FeatureMap *gsubMap, const char *, const char *generator,
                    const char *postScriptName, const char *version, const char *copyright)
{
    fputs("#\n", file);
    fputs("# OpenType Layout feature definitions\n", file);
    fputs("# Format: Adobe FDK for OpenType (AFDKO) version 2.5\n", file);
    const time_t now = time(nullptr);
    struct tm local;
    // If the time cannot be converted, the line is left out.
    if (localtime_r(&now, &local))
        fprintf(file, "# Generated on: %d-%02d-%02d %02d:%02d:%02d\n", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    headerText(file, "# Generated by: %s\n", generator);
    headerText(file, "# Font PostScript name: %s\n", postScriptName);
    headerText(file, "# Font version: %s\n", version);
    headerText(file, "# Font copyright: %s\n", copyright);
    fputs("#\n", file);
    headerTableLines(file, "GPOS", 2, gposInfo, gposMap);
    headerTableLines(file, "GSUB", 1, gsubInfo, gsubMap);
}

// ---- Lookup blocks of both tables

namespace {

// The format of a pair subtable, inside an extension that of the one it wraps.
uint16_t pairSubtableFormat(uint16_t lookupType, const SubTableStruct &sub)
{
    // Type 9 is the GPOS extension. An extension that wraps nothing, or is not of format 1, gives
    // 0, which is no pair format, so it does not count as a class pair subtable.
    if (lookupType != 9)
        return sub.SubstFormat;
    const auto *ext = sub.SubstFormat == 1 ? static_cast<const ExtensionSubtable *>(sub.subtable) : nullptr;
    return ext && ext->subtable ? ext->subtable->SubstFormat : 0;
}

// Writes lookup blocks in an order in which references resolve. emit decides the order, calls
// tells it what a lookup refers to, and writeBlock produces the text. The state vector is what
// keeps a block from being written twice and a cycle from running forever.
struct BlockWriter {
    const LookupListTable *lookups;
    const LookupInfoList *info;
    const FeaGlyphs &glyphs;
    FILE *file;
    std::vector<uint8_t> state; // 0 to write, 1 being written, 2 written

    void writeBlock(uint32_t i);

    // The lookups that lookup i's contextual rules call.
    std::vector<uint16_t> calls(uint32_t i) const
    {
        const LookupTable &lookup = lookups->lookups[i];
        std::vector<uint16_t> called;
        for (uint32_t s = 0; s < lookup.subTableCount; ++s) {
            const SubTableStruct &sub = lookup.subTables[s];
            // The layout model knows where a format keeps its lookup records. Formats without any,
            // or that it does not know, contribute no calls.
            const LayoutFormat *row = sub.subtable ? LayoutFindFormat(info->kind == 2 ? LAYOUT_GPOS : LAYOUT_GSUB,
                                                                      lookup.lookupType, sub.SubstFormat)
                                                   : nullptr;
            if (row && row->lookupRecords)
                row->lookupRecords(
                    &sub,
                    [](void *context, const SequenceLookupRecord *record) {
                        // The callback captures nothing, so the vector reaches it through the
                        // context pointer. Duplicates may collect here; emit ignores them by
                        // state.
                        static_cast<std::vector<uint16_t> *>(context)->push_back(record->lookupListIndex);
                    },
                    &called);
        }
        return called;
    }

    // A lookup that contextual rules call is written before its callers:
    // the compiler knows only the lookups defined above a reference. The
    // walk keeps its own stack, as lookups may call each other thousands deep.
    void emit(uint32_t root)
    {
        // Lookups already written as callees of an earlier one end here.
        if (state[root])
            return;
        struct Frame {
            uint32_t lookup;
            std::vector<uint16_t> called;
            size_t next;
        };
        std::vector<Frame> stack;
        state[root] = 1;
        stack.push_back({root, calls(root), 0});
        while (!stack.empty()) {
            // This reference is invalid once a frame is pushed, since the vector may move. That is
            // why the loop goes round again right after the push.
            Frame &top = stack.back();
            if (top.next < top.called.size()) {
                const uint16_t j = top.called[top.next++];
                // Indices past the list are dropped. A lookup in state 1 is still on the stack, so
                // it is part of a cycle and is not entered again. If 5 calls 2 and 2 calls 7, the
                // blocks come out as 7, 2, 5.
                if (j < state.size() && !state[j]) {
                    state[j] = 1;
                    stack.push_back({j, calls(j), 0});
                }
                continue;
            }
            // Reached when the calls of the top lookup have all been handled.
            writeBlock(top.lookup);
            state[top.lookup] = 2;
            stack.pop_back();
        }
    }
};

// Why the export leaves a subtable out (null: it writes it); type and format
// are those of the subtable an extension wraps.
const char *leftOutReason(uint16_t kind, uint16_t lookupType, const SubTableStruct *sub, uint16_t *type,
                          uint16_t *format)
{
    *type = lookupType;
    *format = sub->SubstFormat;
    // Both results are set before the first return, so writeBlock can name type and format even
    // for a subtable it leaves out. From here on sub is the wrapped subtable.
    if (lookupType == (kind == 2 ? 9 : 7)) {
        const auto *ext = sub->SubstFormat == 1 ? static_cast<const ExtensionSubtable *>(sub->subtable) : nullptr;
        if (!ext || !ext->subtable)
            return "the extension subtable cannot be read";
        *type = ext->extensionLookupType;
        sub = ext->subtable;
        *format = sub->SubstFormat;
    }
    if (kind == 1 && *type == 8)
        return "the export does not write reverse chaining substitutions";
    // For GPOS this also stops an extension wrapped in another extension, as 9 is past 8.
    if (*type == 0 || *type > 8)
        return "the lookup type is not one of the table's";
    // Asks the model about the wrapped type and format, not those of the extension around them.
    if (!sub->subtable || !LayoutFindFormat(kind == 2 ? LAYOUT_GPOS : LAYOUT_GSUB, *type, *format))
        return "the layout model does not read this format";
    return nullptr;
}

// Whether the text holds a rule (a statement a subtable break may follow),
// not only classes and comments.
bool holdsRule(const char *text, size_t length)
{
    // The blank after each verb matters: "subtable;" must not count as a rule, though it begins
    // with sub.
    static const char *const verbs[] = {"sub ", "pos ", "ignore ", "rsub ", "enum ", "substitute ", "position ",
                                        "reversesub "};
    size_t at = 0;
    // Looks at the start of each line after its blanks. A comment such as "# pos ..." does not
    // match, so a subtable of which only loss remarks remain counts as empty. The length bounds
    // each step.
    while (at < length) {
        while (at < length && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        for (const char *v : verbs)
            if (length - at >= strlen(v) && strncmp(text + at, v, strlen(v)) == 0)
                return true;
        const char *end = static_cast<const char *>(memchr(text + at, '\n', length - at));
        at = end ? size_t(end - text) + 1 : length;
    }
    return false;
}

// The lookupflag line. A mark attachment type or a mark filtering set is
// written with the class of GDEF's glyphs that the file defines for it; one
// the file has no class for is dropped, the lookup then taking every mark,
// and the loss is said.
void writeLookupFlag(FILE *file, const char *table, uint32_t i, const LookupTable &lookup)
{
    // Works on a copy: bits whose class is missing are cleared from it, and what remains decides
    // the form of the line.
    uint16_t flag = lookup.lookupFlag;
    if (flag >> 8) {
        if (const char *why = feaMarkAttachClassMissing(flag >> 8)) {
            feaLoss(file, "the mark attachment type %d of lookup %s_LOOKUP_%05u is lost: %s, and the lookup takes every mark",
                    flag >> 8, table, i, why);
            flag &= 0xFF;
        }
    }
    if (flag & 0x10) {
        if (const char *why = feaMarkSetMissing(lookup.markFilteringSet)) {
            feaLoss(file, "the mark filtering set %d of lookup %s_LOOKUP_%05u is lost: %s, and the lookup takes every mark",
                    lookup.markFilteringSet, table, i, why);
            flag &= uint16_t(~0x10u);
        }
    }
    // The mask covers the attachment type and the filtering set bit. Without them a number says it
    // all, reserved bits included: 0x0009 gives "lookupflag 9;".
    if (!(flag & 0xFF10)) {
        fprintf(file, " lookupflag %d;\n", flag);
        return;
    }
    // The syntax names a class only in the list of named flags.
    if (flag & 0xE0)
        feaLoss(file, "the reserved lookup flag bits 0x%02X of lookup %s_LOOKUP_%05u are lost: the syntax names them "
                      "only as a number, which cannot name a class",
                flag & 0xE0, table, i);
    fputs(" lookupflag", file);
    // In bit order from bit 0. A flag of 0x0208 with its class present gives "lookupflag
    // IgnoreMarks MarkAttachmentType @MARK_ATTACH_CLASS_2;".
    static const char *const names[4] = {"RightToLeft", "IgnoreBaseGlyphs", "IgnoreLigatures", "IgnoreMarks"};
    for (int bit = 0; bit < 4; ++bit)
        if (flag & (1u << bit))
            fprintf(file, " %s", names[bit]);
    if (flag >> 8)
        fprintf(file, " MarkAttachmentType @%s%d", kMarkAttachClassName, flag >> 8);
    if (flag & 0x10)
        fprintf(file, " UseMarkFilteringSet @%s%d", kMarkSetName, lookup.markFilteringSet);
    fputs(";\n", file);
}

// Writes what dump writes into text (for the caller to free); false when
// that cannot be done. A pass whose stream fails on closing loses its text,
// and the losses it said are taken back, so that the caller's pass straight
// into the file says each once.
template <class Dump>
bool writeAside(const Dump &dump, char **text, size_t *length)
{
    *text = nullptr;
    *length = 0;
    // The stream sets text and length when it is closed, so neither is to be read before that.
    FILE *aside = open_memstream(text, length);
    if (!aside)
        return false;
    // The sizes before the pass mark how far to roll back. Both lists need it: a glyph left in
    // g_leftOut would keep the second pass from reporting its loss.
    const size_t losses = g_losses ? g_losses->size() : 0, leftOut = g_leftOut.size();
    dump(aside);
    // Closing flushes the text, so running out of memory can show up here.
    if (fclose(aside) == 0)
        return true;
    if (g_losses)
        g_losses->erase(g_losses->begin() + std::ptrdiff_t(losses), g_losses->end());
    g_leftOut.erase(g_leftOut.begin() + std::ptrdiff_t(leftOut), g_leftOut.end());
    free(*text);
    *text = nullptr;
    *length = 0;
    return false;
}

// Compilers take no call of a lookup without rules (feaLib stops, others
// point at no lookup): one rule that changes nothing keeps it.
void keepRulelessLookup(FILE *file, uint16_t kind, const FeaGlyphs &glyphs)
{
    uint32_t any = 0;
    // Finds the first glyph whose name can be written. The search stops at the last glyph at the
    // latest, and stays at 0 if there are none.
    while (any + 1 < uint32_t(glyphs.count > 0 ? glyphs.count : 0) && !feaGlyphSayable(glyphs, any))
        ++any;
    fputs("    # No rule of this lookup is written; this one, which changes nothing, keeps it.\n", file);
    fputs(kind == 2 ? "    pos " : "    sub ", file);
    feaPutGlyph(file, glyphs, any);
    // Moving a glyph by zero and replacing a glyph by itself both leave the text unchanged.
    if (kind == 2) {
        fputs(" <0 0 0 0>;\n", file);
    } else {
        fputs(" by ", file);
        feaPutGlyph(file, glyphs, any);
        fputs(";\n", file);
    }
}

void BlockWriter::writeBlock(uint32_t i)
{
    const uint16_t kind = info->kind;
    const char *table = kind == 2 ? "GPOS" : "GSUB";
    const uint16_t extension = kind == 2 ? 9 : 7;
    const char *stars = "#*************************************************************************\n";
    const LookupInfo &li = info->lookups[i];
    printf(kind == 2 ? "dumping lookup GPOS_LOOKUP_%05u \n" : "Exporting lookup GSUB_LOOKUP_%05u \n", i);
    fputs(stars, file);
    // No feature lists this lookup, so a contextual rule is the likely user.
    if (li.featureTag == 0) {
        fputs("#   This lookup is not used directly by any feature. \n", file);
        fputs("#   but probably referenced by other lookup(s).\n", file);
        fprintf(file, "#   Created from a lookup of type %s \n", li.typeName);
    } else {
        fprintf(file, "#   Feature \"%s\": %s \n", li.featureTagText, featureFriendlyName(li.featureTagText));
        for (uint32_t s = 0; s < li.scriptCount; ++s)
            fprintf(file, "#   used in script: %s \n", li.scripts[s]);
        fprintf(file, "#   from a lookup of type %s \n", li.typeName);
    }
    fputs(stars, file);
    const LookupTable &lookup = lookups->lookups[i];
    fprintf(file, "lookup %s_LOOKUP_%05u %s\n{\n", table, i, lookup.lookupType == extension ? "useExtension" : "");
    // Lookup types that get no break between subtables. Pair lookups, plain or wrapped, follow the
    // class pair test below instead.
    const bool noBreaks = kind == 2 ? (lookup.lookupType == 1 || lookup.lookupType == 8 || lookup.lookupType == 9)
                                    : (lookup.lookupType == 6 || lookup.lookupType == 7);
    uint16_t unwrapped = lookup.lookupType;
    // For GPOS the call can change unwrapped to the type inside an extension, and the pair test
    // further down uses that. For GSUB the call is skipped and unwrapped stays the lookup's type.
    if (kind == 2 && feaMarkLookupNeedsMerge(lookup, &unwrapped)) {
        writeLookupFlag(file, table, i, lookup);
        // Written aside, as the subtables below, to see whether it holds a rule.
        char *text = nullptr;
        size_t length = 0;
        const auto merged = [&](FILE *into) { feaDumpMergedMarkLookup(unwrapped, i, lookup, glyphs, into); };
        const bool written = writeAside(merged, &text, &length);
        if (written)
            fwrite(text, 1, length, file);
        else
            merged(file);
        // The text is there to be examined only if the aside pass worked; otherwise the lookup is
        // assumed to have rules.
        if (written && !holdsRule(text, length))
            keepRulelessLookup(file, kind, glyphs);
        free(text);
        fprintf(file, "} %s_LOOKUP_%05u;\n\n\n", table, i);
        return;
    }
    // Both look at all subtables before the current one, not just the previous one, so an empty
    // subtable in between does not suppress a needed break.
    bool rulesBefore = false, classPairsBefore = false;
    for (uint32_t s = 0; s < lookup.subTableCount; ++s) {
        const SubTableStruct *sub = &lookup.subTables[s];
        // Must come ahead of the rules it governs. It is written even if the first subtable is
        // then left out, so the later ones still have it.
        if (s == 0)
            writeLookupFlag(file, table, i, lookup);
        uint16_t type = 0, format = 0;
        // A subtable left out changes neither of the two flags, so it causes no break.
        if (const char *why = leftOutReason(kind, lookup.lookupType, sub, &type, &format)) {
            char what[96];
            if (kind == 1 && type == 8)
                snprintf(what, sizeof what, "GSUB_LOOKUP_TYPE_REVERSE_CHAINING_SINGLE, format %u", format);
            else if (type >= 1 && type <= 8)
                snprintf(what, sizeof what, "%s, format %u", LookupTypeName(kind, type), format);
            else
                snprintf(what, sizeof what, "lookup type %u", type);
            feaLoss(file, "subtable %u of lookup %s_LOOKUP_%05u (%s) is left out: %s", s, table, i, what, why);
            continue;
        }
        // The subtable is written aside first: a break goes only between
        // subtables that hold rules (a compiler has no lookup to break
        // before the first rule).
        // Without memory for that, it is taken to hold rules.
        char *text = nullptr;
        size_t length = 0;
        auto dump = [&](FILE *into) {
            if (kind == 2)
                dumpSubtableGPOS2fea(lookup.lookupType, i, s, lookups, sub, glyphs, into);
            else
                dumpSubtableGSUB2fea(lookup.lookupType, i, s, lookups, sub, glyphs, into);
        };
        const bool written = writeAside(dump, &text, &length);
        // Rules decide about this subtable's break and, through rulesBefore, about those after it.
        const bool rules = !written || holdsRule(text, length);
        // The compiler puts glyph pairs before class pairs and starts a
        // class pair subtable at a break: a break only between two class
        // pair subtables keeps them apart.
        const bool classPairs = kind == 2 && unwrapped == 2 && pairSubtableFormat(lookup.lookupType, *sub) == 2;
        // For pair subtables of formats 1, 2, 2, all with rules, the break goes before the third
        // alone. For other types it goes before any subtable with rules that follows one with
        // rules, unless noBreaks forbids it.
        if (rules && (kind == 2 && unwrapped == 2 ? classPairs && classPairsBefore : !noBreaks && rulesBefore))
            fputs(" subtable;\n", file);
        if (written)
            fwrite(text, 1, length, file);
        else
            dump(file);
        free(text);
        rulesBefore = rulesBefore || rules;
        classPairsBefore = classPairsBefore || (classPairs && rules);
    }
    // All subtables were left out or held nothing but classes and comments.
    if (lookup.subTableCount && !rulesBefore)
        keepRulelessLookup(file, kind, glyphs);
    fprintf(file, "} %s_LOOKUP_%05u;\n\n\n", table, i);
}

} // namespace

// Writes the lookups in two passes, first those that no feature lists, then the rest. Within a
// pass they go by index, except that emit pulls callees forward.
void feaDumpLookupBlocks(const LookupListTable *lookups, const LookupInfoList *info, const FeaGlyphs &glyphs,
                         bool dflt, FILE *file)
{
    const uint16_t kind = info->kind;
    if (dflt)
        fputs("languagesystem DFLT dflt;\n\n", file);
    // The smaller count bounds both arrays. It also sizes the state vector, so emit drops calls to
    // anything beyond it.
    const uint32_t count = lookups ? std::min(uint32_t(lookups->lookupCount), info->count) : 0;
    BlockWriter writer{lookups, info, glyphs, file, std::vector<uint8_t>(count, 0)};
    for (int pass = 0; pass < 2; ++pass)
        for (uint32_t i = 0; i < count; ++i) {
            const LookupInfo &li = info->lookups[i];
            // With featureTag 0 both sides are true in pass 0 and the lookup is written; in pass 1
            // they differ and it is passed over.
            if ((li.featureTag == 0) != (pass == 0)) {
                if (kind == 1 && pass == 1)
                    printf("skipping lookup GSUB_LOOKUP_%05u : not referenced by any feature.\n", i);
                continue;
            }
            // Skips a lookup whose recorded feature is aalt. It still gets its block if a lookup
            // that is written calls it, because emit does not look at the tag.
            if (kind == 1 && pass == 1 && strcmp(li.featureTagText, "aalt") == 0) {
                printf("Skipping aalt Lookup.\n");
                continue;
            }
            writer.emit(i);
        }
}

// The table must exist; its info must have been collected from the same lookup list.
void dumpLookupListGPOS2fea(const LayoutTable *gpos, FILE *file, const FeaGlyphs &glyphs,
                            const LookupInfoList *info, bool dflt)
{
    feaDumpLookupBlocks(&gpos->lookupList, info, glyphs, dflt, file);
    fputs("\n\n\n#***** Done. ******\n", file);
}

void dumpLookupListGSUB2fea(const LayoutTable *gsub, FILE *file, const FeaGlyphs &glyphs,
                            const LookupInfoList *info, bool dflt)
{
    feaDumpLookupBlocks(&gsub->lookupList, info, glyphs, dflt, file);
}

// ---- The whole file

namespace {

// Language systems that the file cannot declare as they are: under the
// script DFLT (the syntax has only its default), and those without a feature
// that has lookups (a compiler makes a language system only for a feature
// with lookups, and without it a shaper falls back to the script's default).
// The second kind is kept by a placeholder feature that changes nothing
// (writePlaceholderFeature); they are returned as (script, language).
std::vector<std::pair<std::string, std::string>> unwritableSystems(FILE *file, const char *table, const char *tag,
                                                                   const ScriptListTable &scripts,
                                                                   const FeatureListTable &features)
{
    // True if the system reaches a feature that has lookups, the required feature included. The
    // value 0xFFFF, which stands for no required feature, fails the range test by itself.
    auto hasLookups = [&](const LangSysTable &system) {
        if (system.requiredFeatureIndex < features.featureCount
            && features.featureRecords[system.requiredFeatureIndex].lookupIndexCount)
            return true;
        for (uint32_t f = 0; f < system.featureIndexCount; ++f)
            if (system.featureIndices[f] < features.featureCount
                && features.featureRecords[system.featureIndices[f]].lookupIndexCount)
                return true;
        return false;
    };
    // An empty language system matters only where a shaper would find
    // lookups in its stead: the script's default for a language, any other
    // script (DFLT, the older tag of the script) for a script's default.
    bool anyLookups = false;
    for (uint32_t s = 0; s < scripts.scriptCount && !anyLookups; ++s) {
        const ScriptTable &sc = scripts.scriptRecords[s].script;
        anyLookups = sc.defaultLangSysOffset && hasLookups(sc.defaultLangSys);
        for (uint32_t l = 0; l < sc.langSysCount && !anyLookups; ++l)
            anyLookups = hasLookups(sc.langSysRecords[l].langSys);
    }
    std::vector<std::pair<std::string, std::string>> empty;
    // An empty system that matters is reported as a loss and queued for the placeholder. One that
    // does not matter just gets a note.
    auto keep = [&](const char *script, const char *language, bool matters) {
        if (!matters) {
            feaNote(file, "%s script %s language %s has no feature with lookups and is left out: a shaper finds "
                          "nothing in its stead either\n",
                    table, script, language);
            return;
        }
        feaLoss(file,
                "%s script %s language %s has no feature with lookups: the feature %s, which changes no glyph, "
                "keeps it (else a shaper would use the script's default there)",
                table, script, language, tag);
        empty.emplace_back(script, language);
    };
    for (uint32_t s = 0; s < scripts.scriptCount; ++s) {
        const ScriptRecord &rec = scripts.scriptRecords[s];
        char script[5];
        feaTagText(rec.scriptTag, script);
        const bool defaultHasLookups = rec.script.defaultLangSysOffset && hasLookups(rec.script.defaultLangSys);
        // A script's empty default matters as soon as any system of the table has lookups, since a
        // shaper could turn to another script.
        if (rec.script.defaultLangSysOffset && !defaultHasLookups)
            keep(script, "dflt", anyLookups);
        // An empty language matters only if its script's default has lookups. If latn's default
        // has kerning and its language "TRK " has no feature, the pair latn and "TRK " is kept.
        // Languages under DFLT are lost whatever they hold.
        for (uint32_t l = 0; l < rec.script.langSysCount; ++l) {
            char language[5];
            feaTagText(rec.script.langSysRecords[l].langSysTag, language);
            if (strcmp(script, "DFLT") == 0 && strcmp(language, "dflt") != 0)
                feaLoss(file, "%s script DFLT language %s is lost: the syntax gives the script DFLT no language but dflt",
                        table, language);
            else if (!hasLookups(rec.script.langSysRecords[l].langSys))
                keep(script, language, defaultHasLookups);
        }
    }
    return empty;
}

// One lookup that matches glyph 0 and changes nothing, registered as its own
// feature (a private tag no shaper applies by itself) in each language
// system that would be lost.
void writePlaceholderFeature(FILE *file, uint16_t kind, const char *tag,
                             const std::vector<std::pair<std::string, std::string>> &systems, const FeaGlyphs &glyphs)
{
    // Without systems to keep, neither the lookup nor the feature is written.
    if (systems.empty())
        return;
    const char *name = kind == 2 ? "GPOS_KEEP_LANGSYS" : "GSUB_KEEP_LANGSYS";
    // Any glyph does; the first one the file can name.
    uint32_t any = 0;
    // The same search as in keepRulelessLookup, so the glyph exists unless the font has none.
    while (any + 1 < uint32_t(glyphs.count > 0 ? glyphs.count : 0) && !feaGlyphSayable(glyphs, any))
        ++any;
    // The lookup is defined ahead of the feature, which refers to it by name once per system.
    fprintf(file, "# Keeps the language systems that have no feature in the font (see the notes above).\n"
                  "lookup %s {\n",
            name);
    if (kind == 2) {
        fputs("    pos ", file);
        feaPutGlyph(file, glyphs, any);
        fputs(" <0 0 0 0>;\n", file);
    } else {
        fputs("    sub ", file);
        feaPutGlyph(file, glyphs, any);
        fputs(" by ", file);
        feaPutGlyph(file, glyphs, any);
        fputs(";\n", file);
    }
    fprintf(file, "} %s;\n\nfeature %s {\n", name, tag);
    // The script line is repeated for each system and already selects the default language, so
    // dflt needs no language line. For other languages exclude_dflt keeps the default's lookups
    // from being added, which would undo the point of an empty system.
    for (const auto &[script, language] : systems) {
        fprintf(file, "    script %s ; \n", script.c_str());
        if (language != "dflt")
            fprintf(file, "    language %s exclude_dflt ; \n", language.c_str());
        fprintf(file, "        lookup %s;\n", name);
    }
    fprintf(file, "} %s;\n\n", tag);
}

} // namespace

// Runs the whole export: collect from both tables, then write header, language systems, mark
// classes, notes, lookups with features, and finally the GDEF, BASE and name tables. Returns 0, or
// 1 if a list could not be allocated; even then it goes on and writes what it can. It works
// through file-wide state, so two exports must not run at once.
int writeFeatureFile2fea(FILE *file, const FeaExportTables &tables, const FeaGlyphs &glyphs,
                         const FeaExportTexts &texts, std::vector<std::string> *losses)
{
    // Reset first, since feaLoss, feaClaimRequired and feaGlyphWritable depend on this state from
    // the first line on.
    g_losses = losses;
    g_required.clear();
    g_leftOut.clear();
    int status = 0;
    LangSysList *langSys[2] = {nullptr, nullptr};
    LookupInfoList *info[2] = {nullptr, nullptr};
    FeatureMap *maps[2] = {nullptr, nullptr};
    // In all these pairs index 0 is GPOS and index 1 is GSUB, while the kinds are 2 and 1.
    const LayoutTable *layout[2] = {tables.gpos, tables.gsub};
    const uint16_t kinds[2] = {2, 1};
    for (int t = 0; t < 2; ++t) {
        if (!layout[t])
            continue;
        langSys[t] = NewLangSysList();
        info[t] = NewLookupInfo(kinds[t], layout[t]->lookupList.lookupCount);
        maps[t] = NewFeatureMap(kinds[t]);
        // Whatever was allocated stays in the arrays and is freed at the end. The writing loop
        // tests info and maps again before it uses them.
        if (!langSys[t] || !info[t] || !maps[t]) {
            status = 1;
            continue;
        }
        collectLanguageSystems(langSys[t], &layout[t]->scriptList);
        collectLookupInfo(&layout[t]->featureList, &layout[t]->lookupList, &layout[t]->scriptList, info[t]);
        collectFeatureMap(maps[t], &layout[t]->scriptList, &layout[t]->featureList);
    }
    dumpHeader2fea(file, info[0], maps[0], info[1], maps[1], texts.fontFileName, texts.generator,
                   texts.postScriptName, texts.version, texts.copyright);
    // The GSUB list goes first, so its order decides where both tables have a pair.
    LangSysList *all = MergeLangSysLists(langSys[1], langSys[0]);
    LangSysList *declared = all ? DeclaredLangSysList(all, maps[1]) : nullptr;
    if (!all || !declared)
        status = 1;
    dumpDeclaredLanguageSystems2fea(file, all, declared);
    const LookupListTable *lists[2] = {layout[0] ? &layout[0]->lookupList : nullptr,
                                       layout[1] ? &layout[1]->lookupList : nullptr};
    // Has to precede the lookup blocks, which name these classes in their lookupflag lines.
    feaWriteMarkClasses(file, tables.gdef, lists, glyphs);
    const char *placeholderTags[2] = {"Zpos", "Zsub"};
    std::vector<std::pair<std::string, std::string>> empty[2];
    // Done for both tables before any block, so the notes stand above the placeholder feature that
    // refers to them. The queued systems wait in empty until then.
    for (int t = 0; t < 2; ++t)
        if (layout[t])
            empty[t] = unwritableSystems(file, t == 0 ? "GPOS" : "GSUB", placeholderTags[t], layout[t]->scriptList,
                                         layout[t]->featureList);
    // GPOS goes first, lookups before features, because a feature can refer only to lookups
    // defined above it.
    for (int t = 0; t < 2; ++t) {
        if (!layout[t] || !info[t] || !maps[t])
            continue;
        if (declared)
            CheckFeatureRegistration(declared, maps[t]);
        if (t == 0)
            dumpLookupListGPOS2fea(layout[t], file, glyphs, info[t], false);
        else
            dumpLookupListGSUB2fea(layout[t], file, glyphs, info[t], false);
        // A tag of both tables is written once, with the GSUB blocks, after
        // the lookups of both.
        if (t == 0)
            dumpFeatureBlocksWith2fea(maps[0], &layout[0]->lookupList, maps[1], 0, glyphs, file);
        else
            dumpFeatureBlocksWith2fea(maps[1], &layout[1]->lookupList, maps[0],
                                      layout[0] ? layout[0]->lookupList.lookupCount : 0, glyphs, file);
        // Comes after the table's own features and writes nothing if no system was queued.
        writePlaceholderFeature(file, kinds[t], placeholderTags[t], empty[t], glyphs);
    }
    // Runs whatever the status is; the free functions shown here accept a null entry.
    for (int t = 0; t < 2; ++t) {
        FreeLookupInfo(&info[t]);
        FreeFeatureMap(&maps[t]);
        FreeLangSysList(&langSys[t]);
    }
    FreeLangSysList(&all);
    FreeLangSysList(&declared);
    if (tables.gdef)
        dumpGDEF2fea(tables.gdef, file, glyphs);
    if (tables.base)
        dumpBASE2fea(tables.base, file);
    if (tables.name)
        dumpName2fea(tables.name, file);
    // Cleared last, so that the table dumps above could still report losses. The vector belongs to
    // the caller and may be gone after the return.
    g_losses = nullptr;
    for (auto &m : g_markClasses)
        m.clear();
    return status;
}
