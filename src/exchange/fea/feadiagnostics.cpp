/*
 * Turns in-memory layout records into plain text a person can read while stepping through an
 * export. The functions share no state and can be called in any order. Their loops test the
 * pointers they walk along with the count, so a null list prints as an empty one. Glyph names come
 * from feaGlyphName and lookup type names from LookupTypeName, so they match what the feature file
 * shows. The listings on standard output flush it at the end, so the text is there even if the
 * program stops soon after.
 */
#include "feadiagnostics.h"

#include <cstring>

void PrintLangSysList(const LangSysList *list)
{
    for (uint32_t i = 0; list && list->pairs && i < list->count; ++i)
        printf("%d languagesystem ---> %s / %s\n", int(i), list->pairs[i].script, list->pairs[i].language);
    fflush(stdout);
}

void PrintLangSysComments(const LangSysList *list)
{
    for (uint32_t i = 0; list && list->pairs && i < list->count; ++i)
        printf("# %d: %s / %s\n", int(i), list->pairs[i].script, list->pairs[i].language);
    fflush(stdout);
}

void PrintLookupInfo(const LookupInfoList *info)
{
    const uint32_t count = info && info->lookups ? info->count : 0;
    printf("Number of lookups %d\n", int(count));
    for (uint32_t i = 0; i < count; ++i) {
        const LookupInfo &l = info->lookups[i];
        printf("Lookup %05d LookupType %d LookupTypeString %s LookupFlag %d SubTableCount %d lTag %d feature %s\n",
               int(i), int(l.lookupType), l.typeName, int(l.lookupFlag), int(l.subTableCount), int(l.featureTag),
               l.featureTagText);
    }
    fflush(stdout);
}

void PrintValueRecordLines(FILE *file, uint16_t valueFormat, const int16_t *values)
{
    // The values are packed: n advances only for a bit that is set. With valueFormat 0x0005, bits
    // 0 and 2 print values[0] and values[1], so the array must hold one value per set bit among
    // the low eight.
    int n = 0;
    for (int bit = 0; bit < 8 && values; ++bit)
        if (valueFormat & (1u << bit))
            fprintf(file, "%d;\n", int(values[n++]));
}

int CompareStringPointers(const void *a, const void *b)
{
    // qsort hands over the addresses of the array elements, which are pointers themselves, hence
    // the extra dereference.
    return strcmp(*static_cast<const char *const *>(a), *static_cast<const char *const *>(b));
}

void dumpClassDefinitionTableIndentWithNames2fea(uint16_t format, const ClassDefTable *record,
                                                 const FeaGlyphs &glyphs, FILE *file, int indent)
{
    // A negative width in "%*s" would pad on the right by its absolute value, so a negative indent
    // counts as 0.
    const int i = indent > 0 ? indent : 0;
    // A range line names two glyphs in one call. Two buffers are needed, as a made-up name lives
    // in the buffer passed.
    char a[16], b[16];
    fprintf(file, "%*sDump of the ClassDefinition Table\n", i, "");
    fprintf(file, "%*s---------------------------------\n", i, "");
    if (!record || (format != 1 && format != 2)) {
        fprintf(file, "%*s******* ClassDefinition Table  other than format 1/2 not supported ************\n", i, "");
        return;
    }
    // The format argument, not the record's own field, selects the cast, so the two must agree.
    if (format == 1) {
        const auto *f = static_cast<const ClassDefFormat1 *>(record);
        fprintf(file, "%*sClassFormat %d \n", i + 4, "", int(f->format));
        fprintf(file, "%*sStartGlyph  %d <%s>\n", i + 4, "", int(f->startGlyphId),
                feaGlyphName(glyphs, f->startGlyphId, a));
        fprintf(file, "%*sGlyphCount  %d \n", i + 4, "", int(f->glyphCount));
        // Format 1 lists consecutive glyphs: with startGlyphId 10, entry 2 belongs to glyph 12.
        for (uint32_t k = 0; f->classValueArray && k < f->glyphCount; ++k)
            fprintf(file, "%*sClassValueArray[%d] = %d <%s>\n", i + 8, "", int(k), int(f->classValueArray[k]),
                    feaGlyphName(glyphs, uint32_t(f->startGlyphId) + k, a));
    } else {
        const auto *f = static_cast<const ClassDefFormat2 *>(record);
        fprintf(file, "%*sClassRangeCount %d \n", i + 4, "", int(f->classRangeCount));
        for (uint32_t k = 0; f->classRangeRecords && k < f->classRangeCount; ++k) {
            const ClassRangeRecord &r = f->classRangeRecords[k];
            fprintf(file, "%*sClassRange %d Start %d <%s> End %d <%s> Class %d \n", i + 8, "", int(k),
                    int(r.startGlyphId), feaGlyphName(glyphs, r.startGlyphId, a), int(r.endGlyphId),
                    feaGlyphName(glyphs, r.endGlyphId, b), int(r.classValue));
        }
    }
    fprintf(file, "%*s(End Dump of the ClassDefinition Table)\n\n", i, "");
}

void printGsubLookupList(const LookupListTable *lookups, const char *label)
{
    const char *in = label ? label : " ";
    for (uint32_t n = 0; lookups && lookups->lookups && n < lookups->lookupCount; ++n) {
        const LookupTable &l = lookups->lookups[n];
        // A lookup without subtables has no first one; its format is then listed as 0.
        const SubTableStruct *first = l.subTables && l.subTableCount ? &l.subTables[0] : nullptr;
        const int format = first ? first->SubstFormat : 0;
        if (l.lookupType >= 1 && l.lookupType <= 6) {
            // The listing names single lookups without the table's letter, as it always has.
            const char *type = l.lookupType == 1 ? "SUB_LOOKUP_TYPE_SINGLE" : LookupTypeName(1, l.lookupType);
            printf("LookupType %s, Format %d Index %d Flags %x in %s\n", type, format, int(n),
                   unsigned(l.lookupFlag), in);
        } else if (l.lookupType == 7) {
            printf("LookupType GSUB_LOOKUP_TYPE_EXTENSION:, Format %d Index %d Flags %x in %s\n", format, int(n),
                   unsigned(l.lookupFlag), in);
            // What an extension wraps is taken from its first subtable. Without one, wrapped stays
            // 0 and the UNKNOWN line is printed.
            const auto *x = first ? static_cast<const ExtensionSubtable *>(first->subtable) : nullptr;
            const int wrapped = x ? x->extensionLookupType : 0;
            if (wrapped >= 1 && wrapped <= 6)
                printf("LookupType GSUB_LOOKUP_TYPE_EXTENSION->%s, Index %d in %s\n", LookupTypeName(1, uint16_t(wrapped)),
                       int(n), in);
            else
                printf("LookupType GSUB_LOOKUP_TYPE_EXTENSION->UNKNOWN %d in %s\n", wrapped, in);
        } else {
            printf("LookupType UNKNOWN %d in %s\n", int(l.lookupType), in);
        }
    }
    fflush(stdout);
}
