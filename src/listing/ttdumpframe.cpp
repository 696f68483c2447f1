// The GSUB and GPOS listing frame: header, script list, features and lookups.
#include "layoutdecode.h"
#include "layoutrelease.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "ttdumplayout.h"
#include "ttdumpreaders.h"
#include "ttdumpwrite.h"

#include <cstdio>
#include <cstring>

namespace {

// Four characters, most significant first; a NUL byte ends the text.
const char *tagText(uint32_t tag, char *out)
{
    // The shift runs through 24, 16, 8 and 0, so 0x47504F53 becomes "GPOS". The caller's buffer
    // needs five bytes, four for the tag and one for the terminator.
    for (int k = 0; k < 4; ++k)
        out[k] = char((tag >> (24 - 8 * k)) & 0xFF);
    out[4] = '\0';
    return out;
}

// Prints the banner, the place of the table in the font and the offsets stored in its own header.
// Offset and Length come from the font's directory entry, the rest from the decoded table.
void header(FILE *f, const SfntTableEntry *entry, const LayoutTable *t, bool gsub)
{
    if (gsub) {
        ttLine(f, 0, "    ***************************************");
        ttLine(f, 0, "    *  'GSUB' - Glyph Substitution Table  *");
        ttLine(f, 0, "    ***************************************");
    } else {
        ttLine(f, 0, "    **************************************");
        ttLine(f, 0, "    *  'GPOS' - Glyph Positioning Table  *");
        ttLine(f, 0, "    **************************************");
    }
    ttEnd(f);
    ttLine(f, 0, "    Offset: %8d", int(entry->offset));
    ttLine(f, 0, "    Length: %8d", int(entry->length));
    ttEnd(f);
    double version = 0;
    // The version is a 16.16 fixed-point number: 0x00010000 prints as 1.00.
    SfntFixedToDouble(int32_t(t->version), &version);
    ttLine(f, 0, "    version:       %6.2f", version);
    ttLine(f, 0, "    Offset to ScriptList table: %d", t->scriptListOffset);
    ttLine(f, 0, "    Offset to FeatureList table: %d", t->featureListOffset);
    ttLine(f, 0, "    Offset to LookupList table: %d", t->lookupListOffset);
}

// The lookup a feature names, or null (with a line) for an index past the list.
const LookupTable *featureLookup(const LookupListTable *lookups, uint16_t index, FILE *f)
{
    // Indices come from the font and may exceed the list. With a lookupCount of 4 the last usable
    // index is 3, and index 4 prints the line and yields null, which callers must test for.
    if (!lookups->lookups || index >= lookups->lookupCount) {
        ttLine(f, 0, "LookupList index %d out of range", index);
        return nullptr;
    }
    // This points into the list itself, so the caller must not free it and may use it only while
    // the layout table lives.
    return &lookups->lookups[index];
}

// One body serves the default and the named language systems; isDefault changes the wording only.
void langSys(const LangSysTable *l, FILE *f, bool isDefault)
{
    ttLine(f, 16, "%s", isDefault ? "List of DefaultLangSys table" : "Dump of LangSys table");
    ttLine(f, 16, "%s", isDefault ? "----------------------------" : "---------------------");
    ttLine(f, 16, "LookupOrder: %d", l->lookupOrderOffset);
    // 0xFFFF is the reserved value for "no required feature" and would be misleading if printed as
    // an index.
    if (l->requiredFeatureIndex == 0xFFFF)
        ttLine(f, 16, "Index of a feature required for this language system: (none)");
    else
        ttLine(f, 16, "Index of a feature required for this language system: %d", l->requiredFeatureIndex);
    ttLine(f, 16, "Number of FeatureIndex values for this language system: %d", l->featureIndexCount);
    for (int k = 0; l->featureIndices && k < l->featureIndexCount; ++k) {
        ttLine(f, 20, "Feature index # %d: %d", k, l->featureIndices[k]);
        // The number printed is the feature index itself, not k, because the feature headings
        // further down are numbered by their place in the feature list.
        ttLine(f, 20, "---> see \"List of FeatureRecord # %d\" below", l->featureIndices[k]);
        ttEnd(f);
    }
    ttLine(f, 16, "%s", isDefault ? "(End dump of DefaultLangSys table)" : "(End dump of LangSys table");
}

// Prints each feature with its lookups expanded in place. A lookup shared by three features
// therefore appears three times in full, which can make this listing much longer than the table.
void featureList(const FeatureListTable *features, const LookupListTable *lookups, FILE *f, bool gsub)
{
    ttEnd(f);
    ttEnd(f);
    ttLine(f, 0, "%s", gsub ? "    List of the GSUB Features and Lookups" : "    List of the GPOS Features and Lookups");
    ttLine(f, 0, "    -------------------------------------");
    ttEnd(f);
    ttLine(f, 0, "    Number of FeatureRecords in this table: %d", features->featureCount);
    ttEnd(f);
    char tag[5];
    // Checking for a failed listing on each round stops the work early, for instance on a full
    // disk, since the nested output can be large.
    for (int i = 0; features->featureRecords && i < features->featureCount && !ttListingFailed(f); ++i) {
        const FeatureRecord &r = features->featureRecords[i];
        ttLine(f, 0, "        List of FeatureRecord # %d", i);
        ttLine(f, 0, "        ------------------------------");
        ttLine(f, 0, "        FeatureTag: %s", tagText(r.featureTag, tag));
        // Parameters are optional, and offset 0 means the feature has none; r.featureParams is not
        // passed on in that case.
        if (r.featureParamsOffset)
            dumpFeatureParams(r.featureTag, &r.featureParams, 8, f);
        else
            ttEnd(f);
        if (gsub)
            dumpGsubFeatureLookups(&r, lookups, f);
        else
            dumpGposFeatureLookups(&r, lookups, f);
    }
}

// Prints every lookup once, in list order, independently of the features that use it. The number
// in the line is the index by which features and contextual rules refer to the lookup.
void lookupList(const LookupListTable *lookups, FILE *f, bool gsub)
{
    ttEnd(f);
    ttEnd(f);
    ttLine(f, 0, "    List of the LookupListTable");
    ttLine(f, 0, "    ----------------------------");
    ttEnd(f);
    ttLine(f, 0, "    Number of Lookups in this table: %d", lookups->lookupCount);
    ttEnd(f);
    for (int i = 0; lookups->lookups && i < lookups->lookupCount && !ttListingFailed(f); ++i) {
        ttLine(f, 0, "        Offset to Lookup Table # %d: %d", i, lookups->lookupOffsets ? lookups->lookupOffsets[i] : 0);
        if (gsub)
            dumpGsubLookup(&lookups->lookups[i], f);
        else
            dumpGposLookup(&lookups->lookups[i], f);
    }
}

// The file is closed even when status already holds an error. That error is kept; 40 is returned
// only if the status was 0 and fclose failed, which is also where buffered output that could not
// be written shows up.
uint16_t closeListing(FILE *f, uint16_t status)
{
    const int rc = fclose(f);
    return status ? status : rc == 0 ? 0 : 40;
}

// Carries out both listings from lookup to close. A null font or missing table gives 49 for GSUB
// and 48 for GPOS; a decoder error is passed on; a path that cannot be opened gives 10.
uint16_t layoutListing(SfntFont *font, const char *path, bool gsub)
{
    SfntTableEntry *entry = nullptr;
    if (!font || !SfntFindTable(font, SfntStringToTag(gsub ? "GSUB" : "GPOS"), &entry))
        return gsub ? 49 : 48;
    LayoutTable *t = nullptr;
    const SfntStatus status = gsub ? SfntExtIntGsub(entry->data, entry->length, &t)
                                   : SfntExtIntGpos(entry->data, entry->length, &t);
    // Success without a table is reported as 7006, so the code below can rely on t. The path has
    // not been opened yet, so a table that fails to decode adds nothing to the listing.
    if (status || !t)
        return status ? status : 7006;
    FILE *f = ttOpenListing(path);
    if (!f) {
        // The subtables differ between the two kinds of table, so t has to go to the release
        // function that matches the decoder used.
        if (gsub)
            freeGsubTable(&t);
        else
            freeGposTable(&t);
        return 10;
    }
    header(f, entry, t, gsub);
    // The two listings are built differently. GSUB prints scripts and then the plain lookup list,
    // without a feature section; GPOS prints scripts and then features with their lookups
    // expanded, so a GPOS lookup that no feature names does not appear.
    if (gsub) {
        ttEnd(f);
        ttEnd(f);
        ttEnd(f);
        ttLine(f, 0, "========================================================");
        ttEnd(f);
        dumpScriptList(&t->scriptList, f);
        ttEnd(f);
        ttEnd(f);
        ttLine(f, 0, "========================================================");
        ttEnd(f);
        dumpGsubLookupList(&t->lookupList, f);
        freeGsubTable(&t);
    } else {
        ttEnd(f);
        dumpScriptList(&t->scriptList, f);
        dumpGposFeatureList(&t->featureList, &t->lookupList, f);
        freeGposTable(&t);
    }
    ttEnd(f);
    return closeListing(f, 0);
}

} // namespace

// Returns 0 once the listing is written and closed, and the codes of layoutListing otherwise.
uint16_t ttdumpGSUB(SfntFont *font, const char *path)
{
    return layoutListing(font, path, true);
}

uint16_t ttdumpGPOS(SfntFont *font, const char *path)
{
    return layoutListing(font, path, false);
}

// Walks the hierarchy from scripts to language systems: each record goes to dumpScriptTable, which
// in turn lists its language systems. GSUB and GPOS share this structure, so both listings use it
// unchanged.
void dumpScriptList(const ScriptListTable *list, FILE *f)
{
    ttLine(f, 0, "    List of the ScriptListTable");
    ttLine(f, 0, "    ---------------------------");
    ttEnd(f);
    ttLine(f, 0, "    Number of Script Records: %d", list->scriptCount);
    ttEnd(f);
    // One buffer is refilled for each record. That works because the text is printed before the
    // next tagText call overwrites it.
    char tag[5];
    for (int i = 0; list->scriptRecords && i < list->scriptCount; ++i) {
        const ScriptRecord &r = list->scriptRecords[i];
        ttEnd(f);
        ttEnd(f);
        ttLine(f, 0, "        List of ScriptRecord # %d", i);
        ttLine(f, 0, "        ------------------------------");
        ttEnd(f);
        ttEnd(f);
        ttLine(f, 0, "        ScriptTag: %s", tagText(r.scriptTag, tag));
        ttEnd(f);
        dumpScriptTable(&r.script, f);
    }
}

void dumpScriptTable(const ScriptTable *script, FILE *f)
{
    ttLine(f, 0, "            List of Script Table");
    ttLine(f, 0, "            --------------------");
    ttLine(f, 0, "            Offset to DefaultLangSysTable: %d", script->defaultLangSysOffset);
    // Offset 0 means the script has no default language system, so the decoded member is not
    // listed.
    if (script->defaultLangSysOffset) {
        ttEnd(f);
        dumpDefaultLangSysTable(&script->defaultLangSys, f);
    }
    ttLine(f, 0, "            Number of LangSysRecords for this script: %d", script->langSysCount);
    char tag[5];
    for (int i = 0; script->langSysRecords && i < script->langSysCount; ++i) {
        const LangSysRecord &r = script->langSysRecords[i];
        ttLine(f, 0, "            LangSysRec %d LangSysTag %s Offset to LangSysTable %d", i,
               tagText(r.langSysTag, tag), r.langSysOffset);
        ttEnd(f);
        dumpLangSysTable(&r.langSys, f);
    }
}

void dumpLangSysTable(const LangSysTable *l, FILE *f)
{
    langSys(l, f, false);
}

void dumpDefaultLangSysTable(const LangSysTable *l, FILE *f)
{
    langSys(l, f, true);
}

// The lookup list is needed as well because features hold indices into it, and this listing prints
// the lookups behind them.
void dumpGposFeatureList(const FeatureListTable *features, const LookupListTable *lookups, FILE *f)
{
    featureList(features, lookups, f, false);
}

void dumpGsubFeatureList(const FeatureListTable *features, const LookupListTable *lookups, FILE *f)
{
    featureList(features, lookups, f, true);
}

// The tag decides which fields of p are meaningful: "cv" tags are character variants, "size" is
// the optical size feature and "ss" tags are stylistic sets. Output starts at indent w. A null p
// prints nothing, and the result is 0 either way.
uint16_t dumpFeatureParams(uint32_t tag, const FeatureParams *p, int w, FILE *f)
{
    if (!p)
        return 0;
    char text[5];
    tagText(tag, text);
    char lead[64];
    snprintf(lead, sizeof lead, "FeatureParams: %s ", text);
    ttPart(f, w, "%s", lead);
    // The first field follows the lead on the same line, and v lines the later ones up beneath it.
    // For "cv01" the lead is 20 characters, so with w = 8 they start at column 28. The length is
    // measured because a NUL in the tag shortens the text.
    const int v = w + int(strlen(lead));
    int number = 0;
    // The number must lie between 1 and 99: "cv07" gives 7 and matches, while "cv00" gives 0 and
    // falls through to the tests below.
    if (sscanf(text, "cv%d", &number) == 1 && number >= 1 && number <= 99) {
        ttLine(f, 0, "format = %d", p->format);
        ttLine(f, v, "featUiLabelNameId = %d", p->featUiLabelNameId);
        ttLine(f, v, "featUiTooltipTextNameId = %d", p->featUiTooltipTextNameId);
        ttLine(f, v, "sampleTextNameId = %d", p->sampleTextNameId);
        ttLine(f, v, "numNamedParameters = %d", p->numNamedParameters);
        ttLine(f, v, "firstParamUiLabelNameId = %d", p->firstParamUiLabelNameId);
        ttLine(f, v, "charCount = %d", p->charCount);
        if (p->characters) {
            ttPart(f, v, "list of characters with glyph variants (unicodes):");
            for (int k = 0; k < p->charCount; ++k) {
                // Starts a new line before characters 0, 8, 16 and so on, where ttPart with an
                // empty text supplies just the indent. Ten characters make one row of eight and
                // one of two.
                if (k % 8 == 0) {
                    ttEnd(f);
                    ttPart(f, v, "%s", "");
                }
                ttPart(f, 0, " %03x", unsigned(p->characters[k]));
            }
            ttEnd(f);
            ttEnd(f);
        }
    } else if (strcmp(text, "size") == 0) {
        // Design size and range limits are stored in tenths of a point and printed raw, so 100
        // means 10 points.
        ttLine(f, 0, "design_size = %d", p->designSize);
        ttLine(f, v, "subfamily_id = %d", p->subfamilyIdentifier);
        ttLine(f, v, "subfamily_name_id = %d", p->subfamilyNameId);
        ttLine(f, v, "min_size = %d", p->rangeStart);
        ttLine(f, v, "max_size = %d", p->rangeEnd);
        ttEnd(f);
    } else if (sscanf(text, "ss%d", &number) == 1 && number >= 1 && number <= 20) {
        // Stylistic sets run from ss01 to ss20; a tag such as "ss21" fails the range test and ends
        // in the unsupported branch.
        ttLine(f, 0, "Version = %d", p->version);
        ttLine(f, v, "UINameID = %d", p->uiNameId);
        ttEnd(f);
    } else {
        ttLine(f, v, "dump not supported for this feature)");
        ttEnd(f);
    }
    return 0;
}

// Expands the lookups of one feature in the order of its index list. An index past the lookup list
// leaves a line from featureLookup and the loop goes on with the next one.
void dumpGposFeatureLookups(const FeatureRecord *feature, const LookupListTable *lookups, FILE *f)
{
    ttLine(f, 0, "            Number of LookupList indices for this feature: %d", feature->lookupIndexCount);
    for (int k = 0; feature->lookupListIndices && k < feature->lookupIndexCount && !ttListingFailed(f); ++k)
        if (const LookupTable *lookup = featureLookup(lookups, feature->lookupListIndices[k], f))
            dumpGposLookup(lookup, f);
}

// Works like the GPOS version but also prints each index before its lookup, so an index that is
// out of range is shown with its position in the feature.
void dumpGsubFeatureLookups(const FeatureRecord *feature, const LookupListTable *lookups, FILE *f)
{
    ttLine(f, 0, "            Number of LookupList indices for this feature: %d", feature->lookupIndexCount);
    for (int k = 0; feature->lookupListIndices && k < feature->lookupIndexCount && !ttListingFailed(f); ++k) {
        ttLine(f, 0, "            LookupList index # %d: %d", k, feature->lookupListIndices[k]);
        if (const LookupTable *lookup = featureLookup(lookups, feature->lookupListIndices[k], f))
            dumpGsubLookup(lookup, f);
    }
}

void dumpGsubLookupList(const LookupListTable *lookups, FILE *f)
{
    lookupList(lookups, f, true);
}

void dumpGposLookupList(const LookupListTable *lookups, FILE *f)
{
    lookupList(lookups, f, false);
}

// Prints the lookup header and then sends each subtable to the function for the lookup's type. All
// subtables of a lookup share that type; their formats may differ and are examined by the
// functions called.
void dumpGsubLookup(const LookupTable *lookup, FILE *f)
{
    ttEnd(f);
    ttEnd(f);
    ttLine(f, 0, "            List of the LookupTable");
    ttLine(f, 0, "            ----------------------------");
    ttLine(f, 0, "            LookupType: %d", lookup->lookupType);
    ttLine(f, 0, "            LookupFlag: %x", lookup->lookupFlag);
    // Bit 0x0010 says that a mark filtering set is in use; without it the table stores no such
    // value.
    if (lookup->lookupFlag & 0x0010)
        ttLine(f, 0, "            MarkFilteringSet: %d", lookup->markFilteringSet);
    ttLine(f, 0, "            Number of subtables for this lookup: %d", lookup->subTableCount);
    for (int j = 0; lookup->subTables && j < lookup->subTableCount && !ttListingFailed(f); ++j) {
        const SubTableStruct *sub = &lookup->subTables[j];
        ttLine(f, 0, "            Offset to SubTable # %d: %d", j, sub->subtableOffset);
        // GSUB and GPOS number their lookup types independently: type 5 is contextual substitution
        // here but mark-to-ligature in GPOS, and extensions are 7 here and 9 there. Cases must not
        // be copied between the two switches.
        switch (lookup->lookupType) {
        case 1: dumpSingleSubstSubTab(sub, f); break;
        case 2: dumpMultipleSubstSubTab(sub, f); break;
        case 3: dumpAlternateSubstSubTab(sub, f); break;
        case 4: dumpLigatureSubstSubTab(sub, f); break;
        case 5: dumpContextSubstSubTab(sub, f); break;
        case 6: dumpChainContextSubstSubTab(sub, f); break;
        case 7: dumpExtensionSubstSubTab(sub, f); break;
        default: ttLine(f, 0, "unknown Lookup Type !"); break;
        }
    }
}

// The GPOS counterpart of dumpGsubLookup, indented by 8 instead of 12. It is used both for
// expanded features and for the plain lookup list.
void dumpGposLookup(const LookupTable *lookup, FILE *f)
{
    ttEnd(f);
    ttEnd(f);
    ttLine(f, 0, "        List of the LookupTable");
    ttLine(f, 0, "        ----------------------------");
    ttLine(f, 0, "        LookupType: %d", lookup->lookupType);
    ttLine(f, 0, "        LookupFlag: %x", lookup->lookupFlag);
    if (lookup->lookupFlag & 0x0010)
        ttLine(f, 0, "        MarkFilteringSet: %d", lookup->markFilteringSet);
    ttLine(f, 0, "        Number of subtables for this lookup: %d", lookup->subTableCount);
    for (int j = 0; lookup->subTables && j < lookup->subTableCount && !ttListingFailed(f); ++j) {
        const SubTableStruct *sub = &lookup->subTables[j];
        ttLine(f, 0, "        Offset to SubTable # %d: %d", j, sub->subtableOffset);
        switch (lookup->lookupType) {
        case 1: dumpSingleAdjPosSubTab(sub, f); break;
        case 2: dumpPairPosSubTab(sub, f); break;
        case 3: dumpCursivePosSubTab(sub, f); break;
        case 4: dumpMarkToBaseSubTab(sub, f); break;
        case 5: dumpMarkToLigatureSubTab(sub, f); break;
        // Mark-to-mark subtables get this one line each, and the loop carries on with the next
        // subtable.
        case 6: ttLine(f, 0, "Sorry, GPOS Lookup Type %d cannot be listed yet !", lookup->lookupType); break;
        case 7: dumpContextPosSubTab(sub, f); break;
        case 8: dumpChainContextPosSubTab(sub, f); break;
        case 9: dumpExtensionPosSubTab(sub, f); break;
        default: ttLine(f, 0, "unknown Lookup Type !"); break;
        }
    }
}

// Lists features with their lookup indices only, without expanding the lookups, so it needs no
// lookup list. The combined GPOS listing uses it because the full lookup list follows separately
// and the indices refer to that.
void dumpFeatureListTable(const FeatureListTable *features, FILE *f)
{
    ttEnd(f);
    ttEnd(f);
    ttLine(f, 4, "List of the FeatureListTable");
    ttLine(f, 4, "----------------------------");
    ttEnd(f);
    ttLine(f, 4, "Number of FeatureRecords in this table: %d", features->featureCount);
    ttEnd(f);
    char tag[5];
    for (int i = 0; features->featureRecords && i < features->featureCount; ++i) {
        const FeatureRecord &r = features->featureRecords[i];
        ttLine(f, 8, "List of FeatureRecord # %d", i);
        ttLine(f, 8, "------------------------------");
        ttEnd(f);
        ttLine(f, 8, "FeatureTag: %s", tagText(r.featureTag, tag));
        ttLine(f, 8, "Offset to Feature table: %d", r.featureOffset);
        ttEnd(f);
        dumpFeatureTable(&r, f);
    }
}

// Prints the stored indices as they are, without checking them against the lookup list, so an
// index out of range shows up here as a plain number.
void dumpFeatureTable(const FeatureRecord *feature, FILE *f)
{
    ttLine(f, 0, "            List of Feature Table");
    ttLine(f, 0, "            ---------------------");
    ttLine(f, 0, "            Offset to FeatureParams (MUST BE 0): %d", feature->featureParamsOffset);
    ttLine(f, 0, "            Number of LookupList indices for this feature: %d", feature->lookupIndexCount);
    for (int k = 0; feature->lookupListIndices && k < feature->lookupIndexCount; ++k)
        ttLine(f, 0, "            LookupList index # %d: %d", k, feature->lookupListIndices[k]);
}

// Writes the tag of record n as text. The buffer must hold five bytes and n must be a valid index,
// since neither is checked here.
void featureRecordTagString(const FeatureRecord *records, int n, char *out)
{
    const uint32_t tag = records[n].featureTag;
    for (int k = 0; k < 4; ++k)
        out[k] = char((tag >> (24 - 8 * k)) & 0xFF);
    out[4] = '\0';
}
