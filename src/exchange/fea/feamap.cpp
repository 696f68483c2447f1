// The feature map of a layout table, the check whether a feature is
// registered alike in every language system, and the feature blocks.
#include "feaframe.h"
#include "feawriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Builds a tree of feature tag, script, language and lookup indices from a layout table and writes
// it out as feature blocks. collectFeatureMap fills the tree through enterSystem and
// AddFeatureLookups, which merge repeated entries. CheckFeatureRegistration must run after that
// and before the blocks are written, because its registeredInAll flag selects between a plain
// lookup list and one spelled out by script and language. A tag found in both GSUB and GPOS is
// gathered into one block, written in the GSUB pass. The script outline at the end reads the
// tables directly and needs no map.
FeatureMap *NewFeatureMap(uint32_t kind)
{
    // Zeroed memory is a valid empty map: growOne starts from a null array and a count of 0, and
    // realloc on null allocates afresh.
    auto *map = static_cast<FeatureMap *>(calloc(1, sizeof(FeatureMap)));
    if (map)
        map->kind = kind;
    return map;
}

namespace {

// Appends one zeroed element and returns it, or returns null with the old array and count
// untouched. The array may move, so pointers to its earlier elements must not be kept across a
// call. Elements are moved bytewise, so T has to be a plain C struct or number.
template <class T> T *growOne(T *&array, uint32_t &count)
{
    auto *grown = static_cast<T *>(realloc(array, sizeof(T) * (count + 1)));
    if (!grown)
        return nullptr;
    // Stored only after the null test; assigning the result of realloc straight to array would
    // lose the old block on failure.
    array = grown;
    memset(&array[count], 0, sizeof(T));
    return &array[count++];
}

void enterSystem(FeatureMap *map, const LangSysTable &system, const FeatureListTable *features, const char *script,
                 const char *language)
{
    // A bad index leaves out just that feature; the rest of the language system is still entered.
    auto enter = [&](uint16_t index, bool required) {
        if (!features || index >= features->featureCount) {
            fprintf(stderr, "script %s language %s lists feature %u past the feature list: left out\n", script,
                    language, index);
            return;
        }
        const FeatureRecord &feature = features->featureRecords[index];
        // Four characters of the tag and the terminator.
        char tag[5];
        feaTagText(feature.featureTag, tag);
        AddFeatureLookups(map, tag, script, language, feature.lookupIndexCount, feature.lookupListIndices, required);
    };
    // 0xFFFF is the OpenType value for no required feature. The required one has to be entered
    // before the ordinary ones, since AddFeatureLookups detects a mix only when the required flag
    // is already set.
    if (system.requiredFeatureIndex != 0xFFFF)
        enter(system.requiredFeatureIndex, true);
    for (uint32_t f = 0; f < system.featureIndexCount; ++f)
        enter(system.featureIndices[f], false);
}

} // namespace

// Finds or adds the entry, then the script, then the language, so repeated calls for the same
// three tags extend one lookup list. If memory runs out it returns quietly and the levels already
// added stay in the map. The pointers held here remain good because each step grows only the array
// below the element just found.
void AddFeatureLookups(FeatureMap *map, const char *featureTag, const char *scriptTag, const char *languageTag,
                       uint32_t count, const uint16_t *lookups, bool required)
{
    FeatureEntry *entry = nullptr;
    for (uint32_t i = 0; i < map->count && !entry; ++i)
        if (strcmp(map->entries[i].tag, featureTag) == 0)
            entry = &map->entries[i];
    // The assignment inside the condition leaves entry null when growing fails, which the next
    // test catches. The script and language steps work the same way.
    if (!entry && (entry = growOne(map->entries, map->count)))
        strncpy(entry->tag, featureTag, 7);
    if (!entry)
        return;
    FeatureScript *script = nullptr;
    for (uint32_t i = 0; i < entry->count && !script; ++i)
        if (strcmp(entry->scripts[i].tag, scriptTag) == 0)
            script = &entry->scripts[i];
    if (!script && (script = growOne(entry->scripts, entry->count)))
        strncpy(script->tag, scriptTag, 7);
    if (!script)
        return;
    FeatureLanguage *language = nullptr;
    for (uint32_t i = 0; i < script->count && !language; ++i)
        if (strcmp(script->languages[i].tag, languageTag) == 0)
            language = &script->languages[i];
    if (!language && (language = growOne(script->languages, script->count)))
        strncpy(language->tag, languageTag, 7);
    if (!language)
        return;
    // A required feature entered first and then listed again, or another
    // record of its tag: the file can mark only the whole tag as required.
    if (required)
        language->required = 1;
    else if (language->required)
        language->mixed = 1;
    // Duplicates are dropped and first arrival sets the order: a language holding 4, 7 that is
    // given 7, 2 ends with 4, 7, 2. CheckFeatureRegistration compares these lists element by
    // element, so the order matters there.
    for (uint32_t k = 0; k < count; ++k) {
        bool present = false;
        for (uint32_t j = 0; j < language->count && !present; ++j)
            present = language->lookups[j] == lookups[k];
        if (present)
            continue;
        if (uint16_t *slot = growOne(language->lookups, language->count))
            *slot = lookups[k];
    }
}

void collectFeatureMap(FeatureMap *map, const ScriptListTable *scripts, const FeatureListTable *features)
{
    for (uint32_t s = 0; scripts && s < scripts->scriptCount; ++s) {
        const ScriptRecord &rec = scripts->scriptRecords[s];
        char script[5];
        feaTagText(rec.scriptTag, script);
        // An offset of 0 means the script has no default language system. Where there is one it is
        // entered under the language name "dflt", which the writers below look for.
        if (rec.script.defaultLangSysOffset)
            enterSystem(map, rec.script.defaultLangSys, features, script, "dflt");
        // For the DFLT script only the default language system enters the map.
        if (strcmp(script, "DFLT") == 0)
            continue;
        for (uint32_t l = 0; l < rec.script.langSysCount; ++l) {
            char language[5];
            feaTagText(rec.script.langSysRecords[l].langSysTag, language);
            enterSystem(map, rec.script.langSysRecords[l].langSys, features, script, language);
        }
    }
}

// Frees from the innermost arrays outwards, as each level holds the only pointers to the next. The
// caller's pointer is set to null, so a second call does nothing.
void FreeFeatureMap(FeatureMap **map)
{
    if (!map || !*map)
        return;
    for (uint32_t e = 0; e < (*map)->count; ++e) {
        FeatureEntry &entry = (*map)->entries[e];
        for (uint32_t s = 0; s < entry.count; ++s) {
            for (uint32_t l = 0; l < entry.scripts[s].count; ++l)
                free(entry.scripts[s].languages[l].lookups);
            free(entry.scripts[s].languages);
        }
        free(entry.scripts);
    }
    free((*map)->entries);
    free(*map);
    *map = nullptr;
}

void CheckFeatureRegistration(const LangSysList *all, FeatureMap *map)
{
    // Lookups written before any script statement go to every declared
    // language system: the compact form is right only for a feature found
    // in exactly those, each with the same lookups and none required.
    for (uint32_t e = 0; e < map->count; ++e) {
        FeatureEntry &entry = map->entries[e];
        // Collects the language systems this feature is registered in, for comparison with the
        // full list. It lives on the stack, so only its items are freed below.
        LangSysList own{};
        // The first language is the reference for all others. It is null only when there is none,
        // and it is then not dereferenced in an entry without scripts.
        const FeatureLanguage *first =
            entry.count && entry.scripts[0].count ? &entry.scripts[0].languages[0] : nullptr;
        bool differs = false;
        for (uint32_t s = 0; s < entry.count && !differs; ++s)
            for (uint32_t l = 0; l < entry.scripts[s].count && !differs; ++l) {
                const FeatureLanguage &language = entry.scripts[s].languages[l];
                AddLangSys(&own, entry.scripts[s].tag, language.tag);
                // Tested before the comparison with first, so that a required flag on the
                // reference language itself also rules out the compact form.
                if (language.required)
                    differs = true;
                else if (&language == first)
                    continue;
                else if (language.count != first->count) {
                    // Differing counts are settled first, which keeps the memcmp below within both
                    // arrays. That comparison is of 2-byte indices in order, so 3, 5 and 5, 3
                    // count as different.
                    printf("feature %s IS NOT reg. in all langsystems -> different Num LookupIndices:\n", entry.tag);
                    differs = true;
                } else if (language.count && memcmp(language.lookups, first->lookups, 2 * language.count) != 0) {
                    differs = true;
                }
            }
        // The loops stop at the first difference and leave own incomplete, so the list comparison
        // is made only when nothing differed.
        entry.registeredInAll = !differs && EqualLangSysLists(all, &own) ? 1 : 0;
        FreeLangSysItems(&own);
    }
}

// Returns the language systems to declare, in the order of the full list: those where aalt is
// registered, or all of them without an aalt. The aalt block names no script, so it applies to
// whatever is declared. With DFLT dflt, latn dflt and latn TRK in the font and aalt in the first
// two, only those two are returned. The caller owns the list; it is null when it could not be
// allocated.
LangSysList *DeclaredLangSysList(const LangSysList *all, const FeatureMap *gsubMap)
{
    const FeatureEntry *aalt = nullptr;
    for (uint32_t e = 0; gsubMap && e < gsubMap->count && !aalt; ++e)
        if (strcmp(gsubMap->entries[e].tag, "aalt") == 0)
            aalt = &gsubMap->entries[e];
    LangSysList *declared = NewLangSysList();
    if (!declared)
        return nullptr;
    LangSysList of{};
    for (uint32_t s = 0; aalt && s < aalt->count; ++s)
        for (uint32_t l = 0; l < aalt->scripts[s].count; ++l)
            AddLangSys(&of, aalt->scripts[s].tag, aalt->scripts[s].languages[l].tag);
    for (uint32_t i = 0; all && i < all->count; ++i) {
        // Starts true without an aalt, which skips the search and takes every pair.
        bool take = !aalt;
        for (uint32_t k = 0; k < of.count && !take; ++k)
            take = CompareLangSys(&of.pairs[k], &all->pairs[i]) == 0;
        if (take)
            AddLangSys(declared, all->pairs[i].script, all->pairs[i].language);
    }
    FreeLangSysItems(&of);
    return declared;
}

// Pairs missing from the declared list are still recorded, but behind a # so that a compiler reads
// them as comments.
void dumpDeclaredLanguageSystems2fea(FILE *file, const LangSysList *all, const LangSysList *declared)
{
    dumpLanguageSystems2fea(file, declared);
    for (uint32_t i = 0; all && declared && i < all->count; ++i) {
        bool present = false;
        for (uint32_t k = 0; k < declared->count && !present; ++k)
            present = CompareLangSys(&declared->pairs[k], &all->pairs[i]) == 0;
        if (!present)
            fprintf(file, "# languagesystem %s %s; (not declared: aalt is not registered there; its features name it)\n",
                    all->pairs[i].script, all->pairs[i].language);
    }
}

namespace {

// One lookup of either table.
struct FeaLookupRef {
    // The table the index belongs to. Lookup 3 of GSUB and lookup 3 of GPOS are different lookups,
    // so equality needs both fields.
    uint16_t kind;
    uint16_t index;
    bool operator==(const FeaLookupRef &o) const { return kind == o.kind && index == o.index; }
};

// One language of a feature with the lookups of both tables together; its flags are set if either
// table sets them.
struct FeaSystem {
    std::string language;
    std::vector<FeaLookupRef> lookups;
    bool required = false;
    bool mixed = false;
};

struct FeaScriptSystems {
    std::string script;
    std::vector<FeaSystem> languages;
};

// Adds one table's entry to out, so calling it once per table on the same vector gives their
// union. Scripts, languages and lookups keep the order of first arrival, and what is already there
// is not added again.
void gather(std::vector<FeaScriptSystems> &out, const FeatureEntry &entry, uint16_t kind)
{
    for (uint32_t s = 0; s < entry.count; ++s) {
        const FeatureScript &fs = entry.scripts[s];
        auto script = std::find_if(out.begin(), out.end(), [&](const FeaScriptSystems &x) { return x.script == fs.tag; });
        // insert may move the elements, so the iterator it returns replaces the old one. The
        // language step below does the same.
        if (script == out.end())
            script = out.insert(out.end(), FeaScriptSystems{fs.tag, {}});
        for (uint32_t l = 0; l < fs.count; ++l) {
            const FeatureLanguage &fl = fs.languages[l];
            auto lang = std::find_if(script->languages.begin(), script->languages.end(),
                                     [&](const FeaSystem &x) { return x.language == fl.tag; });
            if (lang == script->languages.end())
                lang = script->languages.insert(script->languages.end(), FeaSystem{fl.tag, {}, false, false});
            lang->required = lang->required || fl.required;
            lang->mixed = lang->mixed || fl.mixed;
            for (uint32_t k = 0; k < fl.count; ++k) {
                const FeaLookupRef ref{kind, fl.lookups[k]};
                if (std::find(lang->lookups.begin(), lang->lookups.end(), ref) == lang->lookups.end())
                    lang->lookups.push_back(ref);
            }
        }
    }
    // The script's default first: a language that includes it copies the
    // lookups it has at that point.
    for (FeaScriptSystems &script : out)
        std::stable_partition(script.languages.begin(), script.languages.end(),
                              [](const FeaSystem &x) { return x.language == "dflt"; });
}

// The tag as the syntax can write it: without blanks. Empty when nothing
// is left.
std::string writableTag(const char *tag)
{
    // Trailing, leading and inner blanks all go: "ss1 " gives "ss1" and "a b " gives "ab". The
    // caller decides whether that counts as a loss.
    std::string out;
    for (const char *c = tag; *c; ++c)
        if (*c != ' ')
            out += *c;
    return out;
}

struct LookupLines {
    FILE *file;
    // Three slots so that the kind can be the index directly; slot 0 is unused.
    uint32_t counts[3]; // by kind: 1 GSUB, 2 GPOS
    void put(const FeaLookupRef &ref) const
    {
        feaPutLookup(file, ref.kind, ref.index, counts[ref.kind], "        lookup %s;\n");
    }
};

// Writes the lookups under explicit script and language statements. Each script's default must
// come first in its list, as gather arranges it, because the other languages are written relative
// to it.
void writeExpanded(const std::vector<FeaScriptSystems> &scripts, const char *tag, const LookupLines &lines)
{
    FILE *file = lines.file;
    for (const FeaScriptSystems &script : scripts) {
        fprintf(file, "    script %s ; \n", script.script.c_str());
        // Looking at the first element is enough because gather moves "dflt" to the front. Without
        // a default this stays null and nothing is inherited.
        const FeaSystem *dflt =
            !script.languages.empty() && script.languages[0].language == "dflt" ? &script.languages[0] : nullptr;
        for (const FeaSystem &language : script.languages) {
            if (language.mixed)
                feaLoss(file,
                        "feature %s of script %s language %s is both its required feature and an ordinary one: "
                        "all its lookups come back as the required feature",
                        tag, script.script.c_str(), language.language.c_str());
            const bool isDefault = &language == dflt;
            bool required = language.required;
            // The claim is tried only for a language that is required, and a refusal turns it into
            // an ordinary feature before the language statement is printed.
            if (required && !feaClaimRequired(script.script.c_str(), language.language.c_str())) {
                feaLoss(file,
                        "feature %s is the second required feature of script %s language %s (one of each table): "
                        "the syntax marks one, so it comes back as an ordinary feature",
                        tag, script.script.c_str(), language.language.c_str());
                required = false;
            }
            // The language's own statement copies the default's lookups
            // (include_dflt) when it holds all of them, else it starts empty.
            bool inherits = false;
            // With default lookups 1, 2 a language holding 1, 2, 5 gets include_dflt and lists
            // only 5. One holding 2, 5 lacks lookup 1, so it gets exclude_dflt and lists both.
            if (!isDefault && dflt && !dflt->lookups.empty()) {
                inherits = true;
                for (const FeaLookupRef &ref : dflt->lookups)
                    inherits = inherits && std::find(language.lookups.begin(), language.lookups.end(), ref)
                                               != language.lookups.end();
            }
            // The keyword is left out when the default has no lookups, as there is nothing to
            // include or exclude. The default itself needs no language statement unless it has to
            // be marked required.
            if (!isDefault)
                fprintf(file, "    language %s%s%s ; \n", language.language.c_str(),
                        !dflt || dflt->lookups.empty() ? "" : inherits ? " include_dflt" : " exclude_dflt",
                        required ? " required" : "");
            else if (required)
                fputs("    language dflt required ; \n", file);
            // Skips what include_dflt already brings in. inherits is true only when dflt is set,
            // so testing it first also guards the dereference.
            for (const FeaLookupRef &ref : language.lookups)
                if (!inherits || std::find(dflt->lookups.begin(), dflt->lookups.end(), ref) == dflt->lookups.end())
                    lines.put(ref);
        }
    }
}

void writeFeature(const FeatureEntry &entry, const FeatureEntry *other, uint16_t kind, const LookupListTable *lookups,
                  const FeaGlyphs &glyphs, const LookupLines &lines)
{
    FILE *file = lines.file;
    // The size feature gets a comment in the output in place of a block.
    if (strcmp(entry.tag, "size") == 0) {
        printf("feature size ignored.\n");
        fputs("#\n# feature size ignored.\n#\n", file);
        return;
    }
    const std::string tag = writableTag(entry.tag);
    if (tag.empty()) {
        feaLoss(file, "feature '%s' is lost: its tag has no character the syntax can write", entry.tag);
        return;
    }
    // Trailing blanks are mere padding and cause no loss message. "ss1 " leaves 3 characters plus
    // 1 blank after them, equal to its length of 4. For "a b " the 2 characters left are followed
    // by no blank at that position, and 2 is not 4, so the change is reported.
    if (tag != entry.tag && tag.size() + strspn(entry.tag + tag.size(), " ") != strlen(entry.tag))
        feaLoss(file, "feature '%s' is written as '%s': the syntax has no tag with a leading or inner blank", entry.tag,
                tag.c_str());
    std::vector<FeaScriptSystems> scripts;
    // The entry's own table goes in first, so its lookups precede the other table's in a language
    // system that both share.
    gather(scripts, entry, kind);
    if (other)
        gather(scripts, *other, kind == 2 ? 1 : 2);
    if (kind == 1 && strcmp(entry.tag, "aalt") == 0) {
        // One aalt for the whole file: the alternates of every language
        // system's lookups, registered in the declared language systems.
        fprintf(file, "feature %s {\n", tag.c_str());
        // Language systems often share lookups; each index is expanded once for the whole block,
        // at its first appearance.
        std::vector<uint16_t> seen;
        for (const FeaScriptSystems &script : scripts)
            for (const FeaSystem &language : script.languages) {
                if (language.required)
                    feaLoss(file, "aalt is the required feature of script %s language %s: the syntax cannot mark it",
                            script.script.c_str(), language.language.c_str());
                for (const FeaLookupRef &ref : language.lookups) {
                    if (ref.kind != 1 || std::find(seen.begin(), seen.end(), ref.index) != seen.end())
                        continue;
                    seen.push_back(ref.index);
                    // The return value guards the access to lookups->lookups[ref.index]. Rules are
                    // copied in only when it is nonzero.
                    if (feaPutLookup(file, 1, ref.index, lines.counts[1], "### import of lookup %s;\n"))
                        dumpLookupRulesGSUB2fea(lookups, &lookups->lookups[ref.index], glyphs, file);
                }
            }
        fprintf(file, "} %s;\n\n", tag.c_str());
        return;
    }
    fprintf(file, "feature %s {\n", tag.c_str());
    const FeatureLanguage *first = entry.count && entry.scripts[0].count ? &entry.scripts[0].languages[0] : nullptr;
    // The flag says every language system has the same lookups, so the first language can stand
    // for all. It was computed for one table alone, so a feature with a counterpart in the other
    // table is always spelled out.
    if (entry.registeredInAll == 1 && !other) {
        for (uint32_t k = 0; first && k < first->count; ++k)
            lines.put({kind, first->lookups[k]});
    } else {
        writeExpanded(scripts, tag.c_str(), lines);
    }
    fprintf(file, "} %s;\n\n", tag.c_str());
}

// Accepts a null map and then finds nothing, which is how a missing companion table is handled.
const FeatureEntry *entryOf(const FeatureMap *map, const char *tag)
{
    for (uint32_t e = 0; map && e < map->count; ++e)
        if (strcmp(map->entries[e].tag, tag) == 0)
            return &map->entries[e];
    return nullptr;
}

} // namespace

// Meant to run once per table, with the other table's map as companion. A tag in both is written
// in the GSUB pass with the lookups of both and skipped in the GPOS pass, so leaving out the GSUB
// pass would lose it. A tag in one table only is written in that table's pass.
void dumpFeatureBlocksWith2fea(const FeatureMap *map, const LookupListTable *lookups, const FeatureMap *companion,
                               uint32_t companionLookupCount, const FeaGlyphs &glyphs, FILE *file)
{
    // Any kind but 2 is treated as GSUB, which keeps the index into counts within its slots.
    const uint16_t kind = map->kind == 2 ? 2 : 1;
    LookupLines lines{file, {0, 0, 0}};
    lines.counts[kind] = lookups ? lookups->lookupCount : 0;
    lines.counts[kind == 2 ? 1 : 2] = companionLookupCount;
    for (uint32_t e = 0; e < map->count; ++e) {
        const FeatureEntry &entry = map->entries[e];
        // size and aalt are never merged: size gets no block, and the GSUB aalt is written as
        // copied rules instead of lookup references.
        const FeatureEntry *other = strcmp(entry.tag, "size") != 0 && strcmp(entry.tag, "aalt") != 0
                                        ? entryOf(companion, entry.tag)
                                        : nullptr;
        if (other && kind == 2)
            continue;
        writeFeature(entry, other, kind, lookups, glyphs, lines);
    }
}

// Without a companion no tag has a counterpart, so every feature is written from this table alone
// and the count of 0 is not used.
void dumpFeatureBlocks2fea(const FeatureMap *map, const LookupListTable *lookups, const FeaGlyphs &glyphs,
                           FILE *file)
{
    dumpFeatureBlocksWith2fea(map, lookups, nullptr, 0, glyphs, file);
}

// ---- Script outline

void dumpScriptList2fea(const ScriptListTable *scripts, const FeatureListTable *features, FILE *file)
{
    // Prints the listed features of one language system straight from the table, so a tag or
    // lookup that occurs twice is printed twice, unlike in the feature map.
    auto system = [&](const LangSysTable &ls) {
        for (uint32_t f = 0; f < ls.featureIndexCount; ++f) {
            const uint16_t index = ls.featureIndices[f];
            if (!features || index >= features->featureCount) {
                fprintf(stderr, "feature index %u past the feature list: left out\n", index);
                continue;
            }
            const FeatureRecord &feature = features->featureRecords[index];
            char tag[5];
            feaTagText(feature.featureTag, tag);
            fprintf(file, "\n           feature %s\n           {\n", tag);
            // Lookups are named by their table index padded to five digits: index 12 becomes
            // LOOKUP_00012.
            for (uint32_t k = 0; k < feature.lookupIndexCount; ++k)
                fprintf(file, "                lookup LOOKUP_%05u;\n", feature.lookupListIndices[k]);
            fprintf(file, "           } %s;\n", tag);
        }
    };
    for (uint32_t s = 0; scripts && s < scripts->scriptCount; ++s) {
        const ScriptRecord &rec = scripts->scriptRecords[s];
        char script[5];
        feaTagText(rec.scriptTag, script);
        fprintf(file, "    script %s;\n    {\n", script);
        // As in collectFeatureMap, offset 0 means there is no default. The outline labels it DFLT,
        // while the map calls it "dflt".
        if (rec.script.defaultLangSysOffset) {
            fputs("       language DFLT\n       {\n", file);
            system(rec.script.defaultLangSys);
            fputs("       }\n", file);
        }
        for (uint32_t l = 0; l < rec.script.langSysCount; ++l) {
            char language[5];
            feaTagText(rec.script.langSysRecords[l].langSysTag, language);
            fprintf(file, "       language %s\n       {\n", language);
            system(rec.script.langSysRecords[l].langSys);
            fputs("       }\n", file);
        }
        fputs("    }\n", file);
    }
}
