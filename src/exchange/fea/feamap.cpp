// The feature map of a layout table, the check whether a feature is
// registered alike in every language system, and the feature blocks.
#include "feaframe.h"
#include "feawriter.h"

#include <cstdlib>
#include <cstring>

FeatureMap *NewFeatureMap(uint32_t kind)
{
    auto *map = static_cast<FeatureMap *>(calloc(1, sizeof(FeatureMap)));
    if (map)
        map->kind = kind;
    return map;
}

namespace {

template <class T> T *growOne(T *&array, uint32_t &count)
{
    auto *grown = static_cast<T *>(realloc(array, sizeof(T) * (count + 1)));
    if (!grown)
        return nullptr;
    array = grown;
    memset(&array[count], 0, sizeof(T));
    return &array[count++];
}

void enterSystem(FeatureMap *map, const LangSysTable &system, const FeatureListTable *features, const char *script,
                 const char *language)
{
    auto enter = [&](uint16_t index) {
        if (!features || index >= features->featureCount) {
            fprintf(stderr, "script %s language %s lists feature %u past the feature list: left out\n", script,
                    language, index);
            return;
        }
        const FeatureRecord &feature = features->featureRecords[index];
        char tag[5];
        feaTagText(feature.featureTag, tag);
        AddFeatureLookups(map, tag, script, language, feature.lookupIndexCount, feature.lookupListIndices);
    };
    if (system.requiredFeatureIndex != 0xFFFF)
        enter(system.requiredFeatureIndex);
    for (uint32_t f = 0; f < system.featureIndexCount; ++f)
        enter(system.featureIndices[f]);
}

} // namespace

void AddFeatureLookups(FeatureMap *map, const char *featureTag, const char *scriptTag, const char *languageTag,
                       uint32_t count, const uint16_t *lookups)
{
    FeatureEntry *entry = nullptr;
    for (uint32_t i = 0; i < map->count && !entry; ++i)
        if (strcmp(map->entries[i].tag, featureTag) == 0)
            entry = &map->entries[i];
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
        if (rec.script.defaultLangSysOffset)
            enterSystem(map, rec.script.defaultLangSys, features, script, "dflt");
        if (strcmp(script, "DFLT") == 0)
            continue;
        for (uint32_t l = 0; l < rec.script.langSysCount; ++l) {
            char language[5];
            feaTagText(rec.script.langSysRecords[l].langSysTag, language);
            enterSystem(map, rec.script.langSysRecords[l].langSys, features, script, language);
        }
    }
}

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
    for (uint32_t e = 0; e < map->count; ++e) {
        FeatureEntry &entry = map->entries[e];
        LangSysList own{};
        AddLangSys(&own, "DFLT", "dflt");
        const FeatureLanguage *first =
            entry.count && entry.scripts[0].count ? &entry.scripts[0].languages[0] : nullptr;
        bool differs = false;
        for (uint32_t s = 0; s < entry.count && !differs; ++s)
            for (uint32_t l = 0; l < entry.scripts[s].count && !differs; ++l) {
                const FeatureLanguage &language = entry.scripts[s].languages[l];
                AddLangSys(&own, entry.scripts[s].tag, language.tag);
                if (&language == first)
                    continue;
                if (language.count != first->count) {
                    printf("feature %s IS NOT reg. in all langsystems -> different Num LookupIndices:\n", entry.tag);
                    differs = true;
                } else if (language.count && memcmp(language.lookups, first->lookups, 2 * language.count) != 0) {
                    differs = true;
                }
            }
        if (differs) {
            entry.registeredInAll = 0;
            FreeLangSysItems(&own);
            return;
        }
        entry.registeredInAll = EqualLangSysLists(all, &own) ? 1 : 0;
        FreeLangSysItems(&own);
    }
}

void dumpFeatureBlocks2fea(const FeatureMap *map, const LookupListTable *lookups, const FeaGlyphs &glyphs,
                           FILE *file)
{
    const uint16_t kind = map->kind == 2 ? 2 : 1;
    const uint32_t lookupCount = lookups ? lookups->lookupCount : 0;
    for (uint32_t e = 0; e < map->count; ++e) {
        const FeatureEntry &entry = map->entries[e];
        if (strcmp(entry.tag, "size") == 0) {
            printf("feature size ignored.\n");
            fputs("#\n# feature size ignored.\n#\n", file);
            continue;
        }
        fprintf(file, "feature %s {\n", entry.tag);
        const FeatureLanguage *first =
            entry.count && entry.scripts[0].count ? &entry.scripts[0].languages[0] : nullptr;
        if (strcmp(entry.tag, "aalt") == 0) {
            for (uint32_t k = 0; first && k < first->count; ++k) {
                const uint16_t index = first->lookups[k];
                if (!feaPutLookup(file, 1, index, lookupCount, "### import of lookup %s;\n"))
                    continue;
                dumpLookupRulesGSUB2fea(lookups, &lookups->lookups[index], glyphs, file);
            }
        } else if (entry.registeredInAll == 1) {
            for (uint32_t k = 0; first && k < first->count; ++k)
                feaPutLookup(file, kind, first->lookups[k], lookupCount, "        lookup %s;\n");
        } else {
            for (uint32_t s = 0; s < entry.count; ++s) {
                const FeatureScript &script = entry.scripts[s];
                const bool defaultScript = strcmp(script.tag, "DFLT") == 0 || strcmp(script.tag, "dflt") == 0;
                if (!defaultScript)
                    fprintf(file, "    script %s ; \n", script.tag);
                for (uint32_t l = 0; l < script.count; ++l) {
                    const FeatureLanguage &language = script.languages[l];
                    if (!defaultScript && strcmp(language.tag, "DFLT") != 0 && strcmp(language.tag, "dflt") != 0)
                        fprintf(file, "    language %s ; \n", language.tag);
                    for (uint32_t k = 0; k < language.count; ++k)
                        feaPutLookup(file, kind, language.lookups[k], lookupCount, "        lookup %s;\n");
                }
            }
        }
        fprintf(file, "} %s;\n\n", entry.tag);
    }
}
