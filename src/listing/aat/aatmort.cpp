// 'mort': the chains of glyph metamorphosis subtables.
#include "aatlister.h"

#include <cstdlib>

namespace {

const char *subtableName(uint16_t type)
{
    static const char *const names[5] = {"Indic-style rearrangement", "Contextual glyph substitution",
                                         "Ligature substitution", "unknown type",
                                         "Non-Contextual glyph substitution"};
    return type < 5 ? names[type] : "unknown";
}

// A subtable lies within its chain, a chain within the table: chains and
// subtables follow one another, so the whole table is read once at most.
SfntStatus readSubtable(const uint8_t *chain, size_t chainLength, size_t at, MortSubtable *s)
{
    SfntCursor c = sfntCursor(chain, chainLength, at);
    s->length = sfntU16(&c);
    s->coverage = sfntU16(&c);
    s->subFeatureFlags = sfntU32(&c);
    s->type = s->coverage & 7;
    if (c.failed || s->length < 8 || !sfntRangeFits(&c, at, s->length))
        return 7006;
    const uint8_t *body = chain + at;
    if (s->type == 1) {
        SfntCursor st = sfntCursor(body, s->length, 8);
        SfntCursor word = sfntCursor(body, s->length, 16);
        s->substitutionTable = sfntU16(&word);
        if (word.failed)
            return 7006;
        if (const SfntStatus status = aatStateTableRead(&st, &s->stateTable, 0, s->substitutionTable))
            return status;
        s->substitution = aatArray<uint16_t>(4);
        if (!s->substitution)
            return 7002;
        SfntCursor sub = sfntCursor(body, s->length, 8 + size_t(s->substitutionTable));
        for (int i = 0; i < 4; ++i)
            s->substitution[i] = sfntU16(&sub);
        return sub.failed ? 7006 : 0;
    }
    if (s->type == 4) {
        SfntCursor l = sfntCursor(body, s->length, 8);
        s->lookupFormat = sfntU16(&l);
        if (l.failed)
            return 7006;
        return aatLookupTableRead(&l, s->lookupFormat, &s->lookup);
    }
    return 0;
}

SfntStatus readChain(const uint8_t *bytes, uint32_t length, size_t at, MortChain *m)
{
    SfntCursor c = sfntCursor(bytes, length, at);
    m->defaultFlags = sfntU32(&c);
    m->chainLength = sfntU32(&c);
    const uint16_t features = sfntU16(&c);
    const uint16_t subtables = sfntU16(&c);
    if (c.failed || m->chainLength < 12 || !sfntRangeFits(&c, at, m->chainLength))
        return 7006;
    SfntCursor body = sfntCursor(bytes + at, m->chainLength, 12);
    if (!aatRoom(&body, features, 12))
        return 7006;
    m->features = aatArray<MortFeature>(features);
    if (!m->features)
        return 7002;
    m->nFeatureEntries = features;
    for (uint32_t i = 0; i < features; ++i) {
        m->features[i].featureType = sfntU16(&body);
        m->features[i].featureSetting = sfntU16(&body);
        m->features[i].enableFlags = sfntU32(&body);
        m->features[i].disableFlags = sfntU32(&body);
    }
    if (!aatRoom(&body, subtables, 8))
        return 7006;
    m->subtables = aatArray<MortSubtable>(subtables);
    if (!m->subtables)
        return 7002;
    size_t sub = body.pos;
    for (uint32_t i = 0; i < subtables; ++i) {
        m->nSubtables = uint16_t(i + 1);
        if (const SfntStatus s = readSubtable(bytes + at, m->chainLength, sub, &m->subtables[i]))
            return s;
        sub += m->subtables[i].length;
    }
    return 0;
}

void writeMort(FILE *f, SfntFont *font, const SfntTableEntry *entry, const MortTable *t)
{
    aatBanner(f, "   *** 'mort' - glyph metamorphosis     ***", entry);
    aatLine(f, "   Glyph metamorphosis header");
    aatLine(f, "   --------------------------");
    aatEmpty(f);
    aatLine(f, "   Version:          %6.4f", aatFixed(int32_t(t->version)));
    aatLine(f, "   NChains:     %6d", int(t->nChains));
    aatEmpty(f);
    for (uint32_t i = 0; t->chains && i < t->nChains && !ferror(f); ++i) {
        const MortChain &m = t->chains[i];
        aatLine(f, "   %3d. Chain", int(i + 1));
        aatLine(f, "   ----------------------------------------");
        aatEmpty(f);
        aatLine(f, "   Chain header");
        aatLine(f, "   ------------");
        aatEmpty(f);
        aatLine(f, "   DefaultFlags:    %6d", int(int32_t(m.defaultFlags)));
        aatLine(f, "   ChainLength:     %6d", int(int32_t(m.chainLength)));
        aatLine(f, "   NFeatureEntries: %6d", int(m.nFeatureEntries));
        aatLine(f, "   NSubtables:      %6d", int(m.nSubtables));
        aatEmpty(f);
        aatLine(f, "   Feature array");
        aatLine(f, "   -------------");
        aatEmpty(f);
        for (uint32_t k = 0; m.features && k < m.nFeatureEntries; ++k) {
            const MortFeature &e = m.features[k];
            aatLine(f, "   %3d. Feature", int(k + 1));
            aatLine(f, "   ------------");
            aatEmpty(f);
            ttdumpAatFeatureSetting(f, e.featureType, e.featureSetting);
            aatLine(f, "   EnableFlags:    %8x", unsigned(e.enableFlags));
            aatLine(f, "   DisableFlags:   %8x", unsigned(e.disableFlags));
            aatEmpty(f);
        }
        for (uint32_t k = 0; m.subtables && k < m.nSubtables && !ferror(f); ++k) {
            const MortSubtable &s = m.subtables[k];
            aatLine(f, "   %3d. Metamorphosis subtable", int(k + 1));
            aatLine(f, "   ---------------------------");
            aatEmpty(f);
            aatLine(f, "   Subtable header");
            aatLine(f, "   ---------------");
            aatEmpty(f);
            aatLine(f, "      Length:          %8d", int(s.length));
            aatLine(f, "      Coverage:        %8x", unsigned(s.coverage));
            aatLine(f, "      SubFeatureFlags: %8x", unsigned(s.subFeatureFlags));
            aatEmpty(f);
            aatLine(f, (s.coverage & 0x8000) ? "   - Subtable of vertical text !" : "   - Subtable of horizontal text !");
            aatLine(f, (s.coverage & 0x4000) ? "   - Glyph array in descending order !"
                                              : "   - Glyph array in ascending order !");
            aatLine(f, "   - Subtable Format: %d", int(s.coverage & 7));
            aatLine(f, "   - (%s)", subtableName(s.type));
            aatEmpty(f);
            if (s.type == 1 && s.stateTable) {
                ttdumpAatStateTable(f, s.stateTable, s.substitutionTable);
                aatLine(f, "   Substitution Table");
                aatLine(f, "   ------------------");
                aatEmpty(f);
                const uint16_t *w = s.substitution;
                aatLine(f, "   NewState:      %6d", w ? int(w[0]) : 0);
                aatLine(f, "   Flags:         %6x", w ? unsigned(w[1]) : 0u);
                aatLine(f, "   MarkOffset:    %6d", w ? int(w[2]) : 0);
                aatLine(f, "   CurrentOffset: %6d", w ? int(w[3]) : 0);
                aatEmpty(f);
            } else if (s.type == 4) {
                ttdumpMortLookupTable(font, f, nullptr, &s.lookup, 0);
            } else if (s.type != 1) {
                aatLine(f, "      Subtable Format %6d not implemented yet", int(s.type));
                aatEmpty(f);
            }
        }
    }
    aatEmpty(f, 2);
}

} // namespace

SfntStatus SfntExtIntMort(const uint8_t *bytes, MortTable **out, uint32_t length)
{
    auto *t = aatArray<MortTable>(1);
    *out = t;
    if (!t)
        return 7002;
    SfntCursor c = sfntCursor(bytes, length);
    t->version = sfntU32(&c);
    const uint32_t chains = sfntU32(&c);
    if (c.failed || !aatRoom(&c, chains, 12))
        return 7006;
    t->chains = aatArray<MortChain>(chains);
    if (!t->chains)
        return 7002;
    size_t at = 8;
    for (uint32_t i = 0; i < chains; ++i) {
        t->nChains = i + 1;
        if (const SfntStatus s = readChain(bytes, length, at, &t->chains[i]))
            return s;
        at += t->chains[i].chainLength;
    }
    return 0;
}

void SfntFreeMort(MortTable **table)
{
    if (!table || !*table)
        return;
    MortTable *t = *table;
    for (uint32_t i = 0; t->chains && i < t->nChains; ++i) {
        MortChain &m = t->chains[i];
        free(m.features);
        for (uint32_t k = 0; m.subtables && k < m.nSubtables; ++k) {
            aatLookupTableFree(&m.subtables[k].lookup);
            aatStateTableFree(&m.subtables[k].stateTable);
            free(m.subtables[k].substitution);
        }
        free(m.subtables);
    }
    free(t->chains);
    free(t);
    *table = nullptr;
}

uint16_t ttdumpMortLookupTable(SfntFont *font, FILE *file, const char *path, const AatLookupTable *t, uint16_t)
{
    FILE *f = file;
    if (!f) {
        f = path ? fopen(path, "a+") : nullptr;
        if (!f)
            return 10;
    }
    const uint16_t format = t->format;
    aatLine(f, "   Lookup Table Format %d ('%s')", int(format),
            format == 8 ? "Trimmed array format" : aatLookupFormatName(format));
    aatLine(f, "   ------------------------------------------------");
    aatEmpty(f);
    if (format == 0) {
        aatLine(f, "   Glyph:    Value:");
        aatLine(f, "   ----------------");
        aatEmpty(f);
    } else if ((format == 2 || format == 4 || format == 6) && t->header) {
        aatLine(f, "   Binary Search Header");
        aatLine(f, "   --------------------");
        aatEmpty(f);
        aatLine(f, "   UnitSize:       %6d", int(t->header[0]));
        aatLine(f, "   NUnits:         %6d", int(t->header[1]));
        aatLine(f, "   SearchRange:    %6d", int(t->header[2]));
        aatLine(f, "   EntrySelector:  %6d", int(t->header[3]));
        aatLine(f, "   RangeShift:     %6d", int(t->header[4]));
        aatEmpty(f);
    } else if (format == 8 && t->header) {
        aatLine(f, "   firstGlyph %d ", int(t->header[0]));
        aatLine(f, "   glyphCount %d ", int(t->header[1]));
        for (uint32_t i = 0; i < t->header[1] && i + 2 < t->headerCount; ++i)
            aatLine(f, "   Value number %6d:       %6d", int(i), int(t->header[i + 2]));
        aatEmpty(f);
    } else {
        aatEmpty(f);
        aatLine(f, "   LookupTable Format %d not supported !", int(format));
        aatEmpty(f);
    }
    if ((format == 2 || format == 4) && t->header) {
        aatListSegmentUnits(f, t, format);
    } else if (format == 6 && t->header) {
        aatLine(f, "   Entry:   Glyph:   UNICode:     ZOVNumber:    ZOVVNumber: Value:");
        aatLine(f, "   ------------------------------------------------------------------");
        aatEmpty(f);
        for (uint32_t i = 0; t->units && i < t->nUnits && !ferror(f); ++i) {
            uint16_t glyph = t->units[i].first, sjis = 0;
            int32_t zov = 0, uni = 0, vzov = 0;
            int16_t qd = 0;
            aatGlyphNumbers(font, &glyph, &zov, &qd, &sjis, &uni, &vzov);
            aatLine(f, "   %6d   %6d       %4x         %6d    %6d    %6d", int(i), int(t->units[i].first),
                    unsigned(uni), int(zov), int(vzov), int(t->units[i].value));
        }
    }
    aatEmpty(f, 2);
    return file ? 0 : aatClose(f, 0);
}

uint16_t ttdumpMort(SfntFont *font, const char *path)
{
    return aatList<MortTable>(font, path, "mort", 25, SfntExtIntMort, SfntFreeMort, writeMort);
}
